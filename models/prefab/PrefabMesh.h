#pragma once
// A small self-contained animated model with its own dynamic vertex and index buffers: the capture
// flags (read from prefab files), and the placed explosives, grenades, shots and shell casings
// (built from exports). It animates its bones, skins its nodes on the processor and draws each
// node through the device wrapper. Geometry is authored z up; every draw exchanges y and z before
// the placement. Main thread, except Load and BuildFromAse (loading thread).
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/math/Sphere.h"
#include "engine/math/Transform.h"
#include "models/anim/MeshBone.h"
#include "models/anim/NodeController.h"
#include "models/mesh/MeshNode.h"

class CAseModel;
class CIndexBuffer;
class CRenderer;
class CTextureManager;
class CVertexBuffer;

constexpr char kPrefabFileMagic[] = "V.e.r.0.0.0.1.";
constexpr int kPrefabFileMagicSize = 15;
// 16-bit indices reach this many vertices: a prefab holding more is refused.
constexpr std::int64_t kPrefabMaxVertices = 65536;

class CPrefabMesh {
public:
    CPrefabMesh();
    virtual ~CPrefabMesh();
    CPrefabMesh(const CPrefabMesh&) = delete;
    CPrefabMesh& operator=(const CPrefabMesh&) = delete;

    // Reads a prefab file from the caller's open stream, then creates the buffers (a failure there
    // is not reported). 1; -1 for a null stream, a wrong version text (after the box "Invalid
    // PrefabMesh file version.") or a damaged file (reason on stderr, no box), leaving the prefab
    // as it was.
    [[nodiscard]] int Load(FILE* pFile, CRenderer* pRenderer, CTextureManager* pTextures);
    // Builds the prefab from an export (nodes without the second texture channel, bones for the
    // animated and marker objects and the objects that carry children under them) and creates the
    // buffers. 1, or -1 for a null model or one over kPrefabMaxVertices (nothing changes).
    [[nodiscard]] int BuildFromAse(const CAseModel* pModel, CRenderer* pRenderer, CTextureManager* pTextures);

    // The clock: time += elapsed * speed; past the length it restarts at 0. 1.
    int AdvanceTime(float fElapsed);
    // Bone matrices at the current time, composed, then SkinVertices. 1, or -1 without bones.
    int Animate();
    // The skinned nodes' positions and normals from the bone matrices. 1, or -1 without nodes.
    int SkinVertices();
    // A negative mode rewrites every vertex and the indices (discard lock); otherwise only the
    // skinned nodes' vertices. 1, or -1 without buffers or when a lock fails.
    int UpdateVertices(int nMode);
    // Draws every node; alpha-blended groups a second time with clockwise culling. The number of
    // triangles drawn (both passes), or -1 without buffers.
    int Render(CRenderer* pRenderer);
    // Releases, creates both buffers and writes them in full. 1, or -1 when one cannot be created.
    int CreateBuffers(CRenderer* pRenderer);
    int ReleaseBuffers();  // 1
    // The first bone of that exact name, or -1.
    [[nodiscard]] int FindBone(const char* szName) const;

    void LinkBones();
    void BindNodeSkins();
    void UpdateNodeSkin(CMeshGeometry* pGeometry);
    void CalcBoundingSphere();

    CTransform m_Transform;
    float m_fTime = 0.0f;
    float m_fSpeed = 1.0f;
    float m_fLength = 0.0f;
    std::vector<std::unique_ptr<CMeshBone>> m_Bones;  // parents stand before their children
    std::vector<std::unique_ptr<CMeshNode>> m_Nodes;
    std::vector<std::unique_ptr<CNodeController>> m_Controllers;  // controller i animates bone i
    CSphere m_BoundingSphere;                                     // centre with y and z exchanged
    std::unique_ptr<CVertexBuffer> m_pVertexBuffer;
    std::unique_ptr<CIndexBuffer> m_pIndexBuffer;

private:
    void Swap(CPrefabMesh& other) noexcept;
};

// Whether an export object becomes a prefab bone: animated objects, markers (no faces), and mesh
// objects that carry children under an animated or marker ancestor. The ancestor walk stops after
// as many steps as the export has objects.
[[nodiscard]] bool PrefabObjectIsBone(const CAseModel* pModel, std::size_t nObject);
