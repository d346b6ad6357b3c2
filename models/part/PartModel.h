#pragma once
// One unit's instance of a part mesh: its placement, which nodes and shadow nodes are shown, the
// level of detail, one matrix per bone (animated, or set by the unit's physics), the animation
// state and the seat node groups. Each model skins its nodes into its own arrays, so the models of
// one mesh never share a pose. Main thread. Derived models may change device state around their
// draws in BeginRender and EndRender.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"
#include "models/char/CharModelRecords.h"

class CMeshGeometry;
class CPartMesh;
class CRenderer;

// Seat numbers 0..kPartSeatGroups-1 have node groups.
constexpr int kPartSeatGroups = 20;
// Flag bits of AdvanceAnimation (channel 0).
constexpr int kPartAnimationEndBit = 8;
constexpr int kPartAnimationEventBit = 512;

// The skinned position and normal of one vertex of a model's node.
struct PartSkinnedVertex {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 0.0f};
};

// A model's skinned copy of one skinned geometry (a node's own or one of its levels).
struct PartSkinBuffer {
    const CMeshGeometry* geometry = nullptr;
    std::vector<PartSkinnedVertex> vertices;  // one per vertex of the geometry
};

class CPartModel {
public:
    // The mesh is not owned and must outlive the model.
    explicit CPartModel(CPartMesh* pMesh);
    virtual ~CPartModel();
    CPartModel(const CPartModel&) = delete;
    CPartModel& operator=(const CPartModel&) = delete;

    // Called by the batch around every draw of the model; the base does nothing.
    virtual void BeginRender(CRenderer* pRenderer);
    virtual void EndRender(CRenderer* pRenderer);

    // Frees the node instances, skin arrays and animation records; not the mesh.
    void Destroy();

    // Starts the mesh's animation (from its length when reversed, else from 0), or with play 0
    // stops it where it is. Clears the end flag. 1.
    int PlayAnimation(std::int16_t nPlay, std::int16_t nReverse);
    // Advances the playing animation by fElapsed seconds: *pFlags gets kPartAnimationEndBit for a
    // wrap or the (first) end of a play-once animation and kPartAnimationEventBit for a passed
    // event time. 0.
    int AdvanceAnimation(float fElapsed, int* pFlags);
    // Poses the bones from the animation (overridden bones keep their matrices) and skins the
    // visible nodes. 1.
    int Animate();
    // The mesh bones' composed matrices into the bones that are not overridden.
    void CopyBoneMatrices();
    // Skins the visible nodes' current geometries with the model's bone matrices. 1.
    int UpdateSkin();

    // Selects every node's level-of-detail geometry (negative: its own). The level, or 0 when it
    // was already selected. No buffer is written.
    std::int16_t SetLodLevel(std::int16_t nLevel);
    int SetNodeVisible(std::int16_t nNode, std::int16_t nFlag);           // 1, or -1 for an invalid node
    [[nodiscard]] std::int16_t GetNodeVisible(std::int16_t nNode) const;  // the flag, or -1
    std::int16_t SetShadowNodeVisible(std::int16_t nNode, std::int16_t nFlag);  // 1, or -1
    [[nodiscard]] std::int16_t GetShadowNodeVisible(std::int16_t nNode) const;  // the flag, or -1
    // 1, or -1 for an invalid index or unknown name (the output is then untouched).
    std::int16_t GetBoneMatrix(std::int16_t nBone, CMatrix4* pOut) const;
    int GetBoneMatrixByName(const char* szName, CMatrix4* pOut) const;
    int SetBoneMatrix(std::int16_t nBone, const CMatrix4& matrix);
    std::int16_t SetBoneOverride(std::int16_t nBone, std::int16_t nFlag);
    // Hides every seat node, then shows the nodes of seat nSeat (the two rotor blade nodes that
    // list every seat stay hidden). 1, or 0 for a negative seat.
    std::int16_t ShowSeatNodes(std::int16_t nSeat);

    // The skinned vertices of a node's current geometry, or null when it is not skinned.
    [[nodiscard]] const PartSkinnedVertex* SkinnedVertices(std::size_t nNode) const;

    CMatrix4 m_WorldMatrix;
    CVector3 m_vPosition;
    CVector3 m_vRotation;
    CVector3 m_vScale{1.0f, 1.0f, 1.0f};
    std::int32_t m_nLastFlags = 0;
    CPartMesh* m_pMesh = nullptr;
    std::vector<std::unique_ptr<NodeInstance>> m_NodeInstances;
    std::vector<std::int16_t> m_ShadowNodeFlags;
    std::vector<CMatrix4> m_BoneMatrices;
    std::vector<std::int16_t> m_BoneOverrides;
    std::unique_ptr<MotionEntry> m_pMotion;
    std::unique_ptr<MotionChannel> m_pState;
    std::int16_t m_nLodLevel = -1;
    std::int16_t m_nReverse = 0;
    std::int16_t m_nEnd = 0;
    std::vector<int> m_SeatGroups[kPartSeatGroups];
    // Per node instance: the skinned copies of its skinned geometries.
    std::vector<std::vector<PartSkinBuffer>> m_Skins;
};

// The seat numbers a node name lists: "Seat[" then decimal numbers separated by commas, closed by
// "]". Numbers 0..kPartSeatGroups-1 are appended to out; a list that is not of that form lists
// nothing. Never reads past the name's terminator.
void ParseSeatList(const char* szName, std::vector<int>& out);
