#pragma once
// One animated, drawable instance of a character mesh: which nodes are shown and at which level
// of detail, up to six motion channels with cross-fades, the pose and matrices of every bone, and
// the dynamic buffers the skinned vertices of the visible nodes are written into every frame.
// Main thread. The soldier models derive from it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/BoundBox.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"
#include "models/anim/Morph.h"
#include "models/char/CharModelRecords.h"

class CCharMesh;
class CIndexBuffer;
class CRenderer;
class CTextureManager;
class CVertexBuffer;

// Flag bits of AdvanceMotions.
constexpr int kMotionEndBit = 8;      // << channel: wrapped (loop) or reached its end (once)
constexpr int kMotionEventBit = 512;  // << channel: passed one of the motion's event times
constexpr int kMorphEndBit = 32768;

// Rows (1,0,0,0), (0,0,1,0), (0,1,0,0), (0,0,0,1): mesh data keep z up; this exchanges y and z.
[[nodiscard]] CMatrix4 CharAxisSwapMatrix();

class CCharModelBase {
public:
    // The mesh is not owned and must outlive the model. Capacities are in vertices and in 16-bit
    // indices. Loads the mesh's textures and creates the buffers.
    CCharModelBase(CCharMesh* pMesh, CRenderer* pRenderer, CTextureManager* pTextures, int nVertexCapacity,
                   int nIndexCapacity);
    virtual ~CCharModelBase();
    CCharModelBase(const CCharModelBase&) = delete;
    CCharModelBase& operator=(const CCharModelBase&) = delete;

    // Called by Update after the channels wrote the local bone matrices into the mesh, before the
    // hierarchy is composed: a derived class may turn bones here. The base does nothing.
    virtual void AdjustPose();
    // Called after the composed matrices were copied into the model. The base does nothing.
    virtual void OnBonesUpdated();

    // Frees instances, entries, channels, the morph state and both buffers; not the mesh.
    void Destroy();

    // Starts motion nMotion on one channel, or on every channel for a negative one, fading over
    // fBlend seconds. 1, or -1 for an invalid motion or channel.
    int SetMotion(int nMotion, float fBlend, int nChannel);
    // Copies the current pose of the channel's bones (every bone for a negative one) into the
    // saved pose a fade starts from.
    void SaveBlendPose(int nChannel);
    // The motion whose animation has this name (without regard to case), or -1. An entry without
    // animation shows "Handle is NULL" and ends the search with -1.
    int FindMotion(const char* szName);
    // Advances the channels by fElapsed seconds; *pFlags gets the flag bits. 0.
    int AdvanceMotions(float fElapsed, int* pFlags);
    // Evaluates the pose and the skin of this frame in the mesh and copies the bone matrices. 1.
    int Update();

    // 1, or -1 for an invalid node. The caller then rewrites the buffers (UpdateAllVertices).
    int SetNodeVisible(int nNode, int nVisible);
    // Selects every node's level-of-detail geometry (negative: the own geometry) and rewrites the
    // buffers; nothing when the level is unchanged.
    void SetLodLevel(int nLevel);
    // Releases, then creates both dynamic buffers and writes them in full. 1, or -1 when a buffer
    // cannot be created (both stay released then).
    int CreateBuffers(CRenderer* pRenderer);
    int ReleaseBuffers();
    // Mode -1 writes every visible node and the indices (discard lock); mode 0 or above rewrites
    // the skinned and morphed nodes only. Writing stops at the capacities. 1, or -1 when a buffer
    // is missing or cannot be locked, or (with the scratch check built in) when the mesh's skin
    // records hold another model's pose.
    int UpdateVertices(int nMode);
    int UpdateAllVertices();
    // Draws the visible nodes with the fixed-function pipeline; placement 1 draws in the mesh's
    // own axes (identity world). Only callers passing -1 for the pixel shader are served. Nodes
    // that did not fit the buffers are skipped (reported once on stderr). The triangle count.
    int Render(CRenderer* pRenderer, int nPixelShader, int nPlacement);
    // The attachment point's matrix in the mesh's axes; the identity for an invalid link.
    CMatrix4* GetLinkMatrix(CMatrix4* pOut, int nLink) const;
    // The world box around every bone's hit volume. 1, or -1 without mesh or output.
    int CalcBoundingBox(CBoundBox* pOut) const;
    // Tests the shot segment against the posed hit volumes: 1 hit (the nearest hit point and its
    // bone written; only the bone for a segment wholly inside a box), 0 none (nothing written),
    // -1 without mesh.
    int HitTest(CVector3 vStart, CVector3 vEnd, CVector3* pHitPoint, int* pHitBone) const;
    // The bounding sphere HitTest turns a segment away with: its world centre and its radius (the
    // mesh's radius times the x scale, as the test squares it). false, nothing written, without mesh.
    bool HitSphere(CVector3* pCentre, float* pRadius) const;

    CMatrix4 m_WorldMatrix;
    CVector3 m_vScale{1.0f, 1.0f, 1.0f};  // only x is read, by the shot test
    std::vector<std::unique_ptr<NodeInstance>> m_NodeInstances;
    std::vector<std::unique_ptr<MotionEntry>> m_Motions;
    std::vector<std::unique_ptr<MotionChannel>> m_Channels;  // at most kCharMaxChannels
    CMorphWeights m_MorphWeights[2];                         // current, saved
    std::unique_ptr<MorphState> m_pMorphState;
    std::int32_t m_nMorphEnd = 0;
    CCharMesh* m_pMesh = nullptr;
    std::unique_ptr<CVertexBuffer> m_pVertexBuffer;
    std::unique_ptr<CIndexBuffer> m_pIndexBuffer;
    std::int32_t m_nLodLevel = -1;
    std::int32_t m_nRandom = 0;  // drawn once, for the derived classes
    std::int32_t m_nVertexCapacity = 0;
    std::int32_t m_nIndexCapacity = 0;
    std::int16_t m_nEventCounts[6] = {};
    std::int32_t m_nEndFlags[6] = {};
    std::vector<CMatrix4> m_BoneMatrices;  // composed, in the mesh's axes
    std::vector<BonePose> m_BonePoses;

private:
    CRenderer* m_pRenderer = nullptr;
    bool m_bReportedCut = false;
};
