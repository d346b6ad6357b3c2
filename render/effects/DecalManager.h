#pragma once
// Flat marks on the level's surfaces: bullet holes, scorch marks, blood and the burn mark of a
// destroyed vehicle. A decal is a square of random size about a hit point, clipped against the
// face that was hit and spread over the neighbouring faces of the same surface (a placed standard
// mesh or a terrain cell), so that it follows the ground or the mesh. Every decal lives in one
// dynamic vertex buffer used as a ring, lasts ten seconds, fades during its last second and is drawn
// in one pass, where its surface was seen by the frame's culling.
//
// One object for the program (g_pDecalManager), made with the game managers on the loading thread
// during the engine-data load; every other call is main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Plane.h"
#include "engine/math/Vector3.h"
#include "render/effects/DecalList.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;
class CVertexBuffer;
struct CSceneItem;
struct DecalSurface;

// One decal kind: its picture and the range of its half-size.
struct DecalKind {
    char szFile[128] = {};
    CBaseTexture* pTexture = nullptr;  // belongs to the texture manager; null draws untextured
    float fSize = 0.0f;                // largest half-size
    float fMinSize = 0.0f;             // smallest half-size
    float fMaxDistance = 2000.0f;      // the farthest from the eye at which one is added
};

// A row of the kind table.
struct DecalKindRow {
    const char* szFile;
    float fSize;
    float fMinSize;
    float fMaxDistance;
};

// The square of one decal: four planes about its centre and what its fans are written with.
struct DecalSquare {
    CPlane planes[4];  // t1, -t1, t2, -t2: value s at the centre, 0 on the edge
    CVector3 vNormal;  // unit
    float fHalfSize = 0.0f;
    int nKind = 0;
    float fLife = 0.0f;
};

// The square of half-size fHalfSize about vPosition on the unit normal, turned by the unit
// tangents t1 and t2 = normal x t1.
[[nodiscard]] DecalSquare MakeDecalSquare(const CVector3& vPosition, const CVector3& vNormal, const CVector3& t1,
                                          const CVector3& t2, float fHalfSize, int nKind, float fLife);

class CDecalManager {
public:
    static constexpr int kKindCount = 24;
    static constexpr int kMaxVertices = 24000;
    static constexpr int kVertexSize = 20;  // x, y, z, u, v
    static constexpr unsigned kBufferBytes = kMaxVertices * kVertexSize;
    static constexpr int kMaxPolygonPoints = 9;
    static constexpr float kLife = 10.0f;
    static constexpr float kLift = 0.01f;  // along the normal, off the surface
    static constexpr int kBulletHoleBase = 4;
    static constexpr int kScorchBase = 14;
    static constexpr int kLastBloodKind = 2;

    // Empty list, no buffer, every kind nameless with the default distance.
    CDecalManager();
    // Releases the buffer and every decal.
    ~CDecalManager();
    CDecalManager(const CDecalManager&) = delete;
    CDecalManager& operator=(const CDecalManager&) = delete;

    // Creates the vertex ring and fills the 24 kinds, their pictures loaded through pTextures
    // (null: none) with the Texture folder as the calling thread's folder (the root afterwards).
    // Returns 1.
    int LoadTextures(CRenderer* pRenderer, CTextureManager* pTextures);
    // Fills one kind: its name (cut to the field), picture and three numbers.
    static void LoadKind(CRenderer* pRenderer, CTextureManager* pTextures, DecalKind& kind, const char* szFile,
                         float fSize, float fMinSize, float fMaxDistance);

    // AddDecal of the kind base + rnd mod 2 + the material code's group offset.
    std::int16_t AddSurfaceDecal(const CVector3& vPosition, const CVector3& vNormal, int nFace,
                                 const CSceneItem* pSurface, int nBaseKind, int nMaterial, float fScale);
    // -1 without a vertex ring; 0 when refused (kind outside 0 to 23, a blood kind with gore off,
    // beyond the kind's distance from the camera's eye, a zero or non-finite normal or position, a
    // scale of 0 or below); else 1, also when nothing could be built on the surface.
    int AddDecal(const CVector3& vPosition, const CVector3& vNormal, int nFace, const CSceneItem* pSurface,
                 int nKind, float fScale);
    // Builds the square from the face nFace of the surface on: clipped against each face it reaches,
    // spread depth first over the neighbours of every face it covers, one fan a face in the ring.
    void BuildSquare(int nFace, const DecalSquare& square, const CSceneItem& surface);
    // Ages every decal and removes those whose life is no longer above 0. Returns 1.
    int Update(float fFrameTime);
    // Draws every decal whose surface this frame's culling marked visible, faded by its life in
    // the level's ambient colour; the number of triangles drawn.
    int Render(CRenderer* pRenderer);
    // Device lost: the ring goes and every decal with it. Returns 1.
    int InvalidateDeviceObjects(CRenderer* pRenderer);
    // Device reset: a new ring. Returns 1.
    int RestoreDeviceObjects(CRenderer* pRenderer);
    // Removes every decal and keeps the ring: the level's surfaces they point at are going.
    void RemoveAll();

    [[nodiscard]] const std::deque<Decal>& Decals() const { return m_List.Items(); }
    [[nodiscard]] CVertexBuffer* Buffer() const { return m_pVertexBuffer.get(); }
    [[nodiscard]] const DecalKind& Kind(int n) const { return m_Kinds[n]; }
    DecalKind m_Kinds[kKindCount];

private:
    struct Spread {
        int nFace;
        int neighbours[3];
        int nNext;
    };
    // One ring vertex as it is written: position, then texture coordinates.
    struct RingVertex {
        float f[5];
    };
    static_assert(sizeof(RingVertex) == kVertexSize);
    void CreateBuffer(CRenderer* pRenderer);
    // Clips face nFace to the square and keeps the fan's vertices for the ring; false when nothing
    // is left of it. Fills the face's neighbours.
    bool ClipFace(int nFace, const DecalSquare& square, const DecalSurface& surface, int neighbours[3]);
    // Writes the kept fans into the ring, one lock for the fans that follow one another there, and
    // lists one decal a fan.
    void WriteFans(const DecalSquare& square, const CSceneItem& surface);

    std::unique_ptr<CVertexBuffer> m_pVertexBuffer;
    CDecalList m_List{kMaxVertices};  // in the order they were added
    // Per face of the surface being spread over: the face was clipped for the decal whose stamp it
    // holds (whether anything was left of it or not), so the marks need no clearing between decals.
    std::vector<std::uint32_t> m_VisitStamps;
    std::uint32_t m_nVisitStamp = 0;
    std::vector<Spread> m_Stack;
    // The decal being built: its fans' vertices in the order they go into the ring, and each fan's
    // vertex count. Kept between decals, so that they grow only past the largest decal so far.
    std::vector<RingVertex> m_FanVertices;
    std::vector<int> m_FanSizes;
    CVector3 m_Clip[2][kMaxPolygonPoints];  // the clipping's two polygon buffers
};

// The 24 kinds: 0 to 2 blood (largest first), 3 the burn mark of a destroyed vehicle, 4 to 13
// bullet holes and 14 to 23 scorch marks, each five surface groups of two variants.
[[nodiscard]] const DecalKindRow& DecalKindTableRow(int nKind);
// The offset from a base kind of the surface group a material code selects: glass 0, metal 2,
// wood 4, concrete 6, dirt 8.
[[nodiscard]] int DecalGroupOffset(int nMaterial);
// Keeps the part of the polygon where the plane's value is at least 0 (Sutherland-Hodgman),
// writing at most nCapacity points to pOut; the number written, 0 when nothing is left or the
// result would not fit.
[[nodiscard]] int ClipPolygonByPlane(const CVector3* pIn, int nIn, const CPlane& plane, CVector3* pOut,
                                     int nCapacity);

// Casts count + rnd mod extra (no extra rays when extra is below 1) scattered rays from the
// origin along the direction, range long, through the level's scene tree, and leaves a blood
// decal of the size class where a ray meets a standard mesh or terrain (class 0 kinds 2 or 3,
// class 1 kinds 1 or 2, any other kinds 0 or 1). Nothing without a tree or a manager.
void SprayBloodDecals(const CVector3& vOrigin, const CVector3& vDirection, float fRange, int nCount, int nExtra,
                      int nSizeClass);

// The program's decal manager (the game managers make it; game/world defines it); null before the
// engine data are loaded and after release.
extern CDecalManager* g_pDecalManager;
