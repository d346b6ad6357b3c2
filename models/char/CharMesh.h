#pragma once
// The shared data of one skinned character: skeleton, skinned and rigid nodes, motions, links,
// morphs, a bounding sphere and one hit volume per bone, read from a character mesh file (and
// hit volumes from a hit-volume file). Many models share one mesh, which is also the scratch space
// their poses are evaluated in: one model's evaluation and vertex write must finish before the
// next model of the same mesh is evaluated. Main thread, except the loaders (loading thread).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"
#include "models/anim/MeshBone.h"
#include "models/anim/Morph.h"
#include "models/anim/NodeAnimation.h"
#include "models/char/CharModelRecords.h"
#include "models/mesh/MeshNode.h"

class CCharModelBase;
class CRenderer;
class CTextureManager;

// The stored version text, compared as a zero-terminated string.
constexpr char kCharFileMagic[] = "V.e.r.0.0.0.1.";
constexpr int kCharFileMagicSize = 15;
// Stored channel counts run 0..5: a model has at most six channels.
constexpr int kCharMaxChannels = 6;
// One hit-volume file entry: name, box matrix, half extents.
constexpr int kHitVolumeEntrySize = 204;
// Influences below this weight do not widen a bone's default box.
constexpr float kHitVolumeMinWeight = 0.3f;

class CCharMesh {
public:
    CCharMesh();
    virtual ~CCharMesh();
    CCharMesh(const CCharMesh&) = delete;
    CCharMesh& operator=(const CCharMesh&) = delete;

    // Reads a character mesh file from the caller's open stream. 1; 0 for a null stream; -1 for a
    // wrong version text (after the box "Invalid character file version.") or a damaged file
    // (reason on stderr, no box), a count larger than the bytes left among them. On any failure
    // the mesh keeps its earlier content.
    [[nodiscard]] int Load(FILE* pFile);
    // Reads a hit-volume file into the bones of the same names; unknown names are skipped. 1, or
    // -1 for a null stream or a damaged file (the bones keep their earlier volumes).
    [[nodiscard]] int LoadHitVolumes(FILE* pFile);
    // Deep copy of bones, nodes, motions, links, channel count and sphere; no morphs, and default
    // hit volumes (the caller loads the hit-volume file again). 1, or 0 for null.
    int CopyFrom(const CCharMesh* pSource);
    // Loads every node material's textures through the cache. 1.
    int LoadTextures(CRenderer* pRenderer, CTextureManager* pTextures);
    void Clear();

    // First index whose name equals szName without regard to case; -1 when none. FindMorph skips
    // empty slots.
    [[nodiscard]] int FindBone(const char* szName) const;
    [[nodiscard]] int FindNode(const char* szName) const;
    [[nodiscard]] int FindLink(const char* szName) const;
    [[nodiscard]] int FindMorph(const char* szName) const;

    // The derivation steps run after loading and copying.
    void ResolveLinks();
    // Centre and radius over the skinned nodes' vertices, or over every node's when none is
    // skinned; centre 0 and radius 0 without any vertex. The centre is stored with y and z
    // exchanged: the shot test places it with the world matrix alone.
    void CalcBoundingSphere();
    void CalcDefaultHitVolumes();
    // Puts every motion whose controller count differs from the bone count into bone order by
    // name; returns the number of motions reordered.
    int MatchMotionsToBones();

    // Evaluates one channel into the local matrices of its bones and into poses (one per bone).
    // 1, or -1 for a null channel or poses.
    int ApplyMotion(const MotionChannel* pChannel, BonePose* pPoses);
    // Composes the hierarchy in list order. 1.
    int UpdateBoneMatrices();
    // Skins the visible nodes of pModel with the mesh's bone matrices and remembers pModel as the
    // model the skin records now belong to. 1, or -1 for null.
    int UpdateSkin(const CCharModelBase* pModel);
    // The current morph weights of a state: -1 without state or weights, 0 without a current
    // animation, else 1.
    int SampleMorph(const MorphState* pState, CMorphWeights* pCurrent, const CMorphWeights* pSaved) const;

    std::int32_t m_nChannelCount = 0;                 // channels minus one, 0..5
    std::vector<std::unique_ptr<CMeshBone>> m_Bones;  // parents stand before their children
    std::vector<std::unique_ptr<CMeshNode>> m_Nodes;
    std::vector<std::unique_ptr<CNodeAnimation>> m_Motions;  // controller i animates bone i
    std::vector<std::unique_ptr<CMeshLink>> m_Links;
    std::vector<std::unique_ptr<CNodeMorph>> m_Morphs;  // null entries are empty slots
    std::vector<std::unique_ptr<CMorphAnimation>> m_MorphAnimations;
    CVector3 m_vSphereCentre;
    float m_fSphereRadius = 0.0f;
    // The model whose pose the skin records hold, for the scratch check of the vertex write.
    const CCharModelBase* m_pSkinOwner = nullptr;

private:
    // Load after the version text, into a fresh mesh swapped in at the end; -1 for a damaged file.
    // An allocation failure leaves it by throwing, which Load turns into -1.
    [[nodiscard]] int LoadFresh(FILE* pFile);
    void Swap(CCharMesh& other) noexcept;
};
