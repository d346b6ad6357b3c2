#pragma once
// Moves a body through the level: sweeps an upright cylinder (or a point) against the solid hulls
// of the candidate objects, rests it on the terrain, slides it along what it hits, steps it up
// ledges and reports whether it stands on walkable ground (1) or touched something steep (2).
// The caller sets the box, the terrain and the candidates (from the scene tree's sphere query)
// before each use. Main thread only; the one instance is shared and not re-entrant.
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"

class CBrushPlane;
class CBspBrush;
class CTerrain;

struct ColisionCandidate {
    static constexpr std::int32_t kKindStandardMesh = 0;  // a CStandardMeshObject
    static constexpr std::int32_t kKindTreeMesh = 1;      // a CTreeMeshObject
    static constexpr std::int32_t kKindTerrainCell = 2;   // takes no part in the sweep
    std::int32_t kind = kKindStandardMesh;
    void* object = nullptr;
};

class CColision {
public:
    static constexpr std::int32_t kShapePoint = 0;
    static constexpr std::int32_t kShapeCylinder = 2;
    static constexpr int kWalkable = 1;
    static constexpr int kSteep = 2;
    static constexpr int kWedged = 7;
    static constexpr float kMaxWalkableDegrees = 50.0f;
    static constexpr float kMaxStepDegrees = 20.0f;
    static constexpr float kStepHeight = 10.0f;
    static constexpr float kMargin = 0.01f;  // how far a swept body stays off a surface

    CColision() = default;
    virtual ~CColision() = default;
    CColision(const CColision&) = delete;
    CColision& operator=(const CColision&) = delete;

    // An upright cylinder of radius max.x from min.y to max.y about the position.
    void SetBoundingBox(CVector3 vMin, CVector3 vMax);
    // Sweeps the stored segment against one brush, lowering the fraction.
    void CheckBrush(const CBspBrush& brush);
    // The trace result reset, the segment stored and swept against brush alone: all solid.
    [[nodiscard]] bool TestBrush(CVector3 vStart, CVector3 vEnd, const CBspBrush& brush);
    // Sweeps against every solid hull of the candidates and rests on the terrain; true when the
    // terrain rest applied.
    bool Trace(CVector3 vStart, CVector3 vEnd);
    // out = in - normal x ((in . normal) x overbounce).
    static void ClipVelocity(CVector3 vIn, CVector3 vNormal, CVector3& vOut, float fOverbounce);
    int MoveEntity(CVector3& vPosition, float dx, float dy, float dz);
    int SlideMove(CVector3& vPosition, CVector3& vVelocity, float fTime);
    // One frame of walking; velocity is the frame's displacement.
    int moveEntityHF(CVector3& vPosition, CVector3& vVelocity);
    // The terrain triangle's plane under a point at or below the ground. False without terrain,
    // outside its heights and above the ground; beyond the patch grid the plane is y = 0.
    bool CheckHeightField(CVector3 vPoint, CBrushPlane& plane);

    std::int32_t m_nShape = kShapePoint;
    CVector3 m_vBoxMin, m_vBoxMax;
    std::int32_t m_nResultFlags = 0;
    float m_fFraction = 0.0f;
    CVector3 m_vEndPosition;
    const CBrushPlane* m_pHitPlane = nullptr;
    std::int32_t m_nHitBrushKind = 0;
    bool m_bAllSolid = false;
    CVector3 m_vStart, m_vEnd;
    std::vector<ColisionCandidate> m_Candidates;
    const CTerrain* m_pTerrain = nullptr;
    float m_fSlideTime = 0.0f;  // kept for the movement code

private:
    void ResetTrace();
    // 1 for a plane at most 50 degrees from horizontal, 2 for a steeper one.
    [[nodiscard]] static int SlopeFlag(const CBrushPlane& plane);
};

// The one collider of the program, created at start and destroyed at exit.
extern CColision g_Colision;
