#pragma once
// The shared mesh of one part of a vehicle (a body, a wheel, a turret, a rotor, a cockpit): bones,
// drawable nodes with their materials and levels of detail, shadow nodes, one animation and a
// segment-test tree over the drawable triangles. Read from a part mesh file or built from an
// export on the loading thread, kept by the unit loader and read by every part model of it. A
// model's Animate uses the mesh's bone matrices as scratch and copies the pose out before it
// returns; the skinned vertices live in the models, so several models of one mesh may be posed and
// written in any order on the main thread.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "models/anim/MeshBone.h"
#include "models/anim/NodeAnimation.h"
#include "models/mesh/MeshNode.h"

class CAseModel;
class CObbTreeModel;
class CRenderer;
class CTextureManager;
struct MotionChannel;

// The stored version text, compared as a zero-terminated string.
constexpr char kPartFileMagic[] = "V.e.r.0.0.0.1.";
constexpr int kPartFileMagicSize = 15;
constexpr int kPartNameSize = 128;
// Triangle ids of the segment-test tree: node index times this, plus the face index.
constexpr int kPartTriangleIdStride = 20000;
// The name of the animation built from an export.
constexpr char kPartAseAnimationName[] = "PhysicBaseMeshPart";
// The export object whose scale keys give the animation's event times.
constexpr char kPartEventObjectName[] = "Node_Nodification";

class CPartMesh {
public:
    CPartMesh();
    virtual ~CPartMesh();
    CPartMesh(const CPartMesh&) = delete;
    CPartMesh& operator=(const CPartMesh&) = delete;

    // Reads a part mesh file from the caller's open stream. 1; 0 for a null stream; -1 for a
    // wrong version text (after the box "Invalid partmesh file version.") or a damaged file (the
    // reason on stderr, no box). On any failure the mesh keeps its earlier content.
    [[nodiscard]] int Load(FILE* pFile, CRenderer* pRenderer, CTextureManager* pTextures);
    // Builds the mesh from an export: bones, nodes, levels of detail, shadow nodes and the
    // animation. 1, or -1 for a null model (nothing changes). The model is only read.
    [[nodiscard]] int BuildFromAse(const CAseModel* pModel, const char* szName, CRenderer* pRenderer,
                                   CTextureManager* pTextures);

    // Bone parents, and the bones of unskinned nodes, from their parent names.
    void ResolveBoneParents();
    // Each influence's bone index from its bone name, and its position and normal in that bone's
    // bind space. -1 for null or a block without faces, 0 without skin, else 1.
    int ResolveSkinBones(CMeshGeometry* pGeometry);
    // ResolveSkinBones on the node's geometry and its present levels. -1 for null or no faces.
    int ResolveNodeSkinBones(CMeshNode* pNode);
    // Rebuilds the segment-test tree from the drawable nodes' own faces, with ids
    // node * kPartTriangleIdStride + face. Positions are taken as stored.
    void BuildObbTree();

    // Every bone's local matrix for the state's motion and time (the bind pose where the state has
    // no motion or the animation no controller for the bone). -1 for a null state, else 1.
    int ApplyAnimation(const MotionChannel* pState);
    // Composes the hierarchy in list order.
    void UpdateBoneMatrices();

    // First index whose name equals szName without regard to case; -1 when none.
    [[nodiscard]] int FindBone(const char* szName) const;
    [[nodiscard]] int FindNode(const char* szName) const;
    [[nodiscard]] int FindShadowNode(const char* szName) const;
    // First drawable node whose name contains szText (case-sensitive); -1 when none.
    [[nodiscard]] int FindNodeContaining(const char* szText) const;
    // Empties out and appends every bone whose name contains szText (case-sensitive). 1 when
    // something was found, else -1.
    int FindBonesContaining(const char* szText, std::vector<int>& out) const;

    char m_szName[kPartNameSize] = {};
    std::vector<std::unique_ptr<CMeshNode>> m_Nodes;
    std::vector<std::unique_ptr<CMeshNode>> m_ShadowNodes;
    std::vector<std::unique_ptr<CMeshBone>> m_Bones;  // parents stand before their children
    std::unique_ptr<CObbTreeModel> m_pObbTree;
    std::unique_ptr<CNodeAnimation> m_pAnimation;  // controller i animates bone i

private:
    void Swap(CPartMesh& other) noexcept;
};

// "LOD<n>_<name>" with n from -255 to 255 and a non-empty name: true with the level and where the
// rest starts. Any other name (also one that merely contains "LOD") is an ordinary name.
[[nodiscard]] bool ParsePartLodName(const char* szName, int& nLevel, const char*& szRest);
