/*
 * Holds an animated mesh of nodes and bones, read from a file or built from a parsed ASE model,
 * and draws it from one vertex and one index buffer. Both ways of filling it work on a temporary
 * object, resolve names to pointers, swap the result in and create the buffers. For a moving
 * prefab the order is AdvanceTime, Animate, which also skins, UpdateVertices with a mode of 0 or
 * more, then Render. No table of buffer offsets is kept: counting, filling and drawing walk the
 * nodes and their primitives in the same order and have to change together.
 */
#include "models/prefab/PrefabMesh.h"
#include "models/mesh/SkinChecks.h"

#include <kv/crt/StrCompat.h>
#include <kv/win32/MessageBox.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "models/ase/AseModel.h"
#include "models/mesh/DrawPrimitiveGroup.h"
#include "models/mesh/MeshMaterial.h"
#include "models/mesh/RecordReader.h"
#include "models/part/AseBoneSelection.h"
#include "models/renderstate/MeshTextureStages.h"

namespace {

// Callers in Load drop the false through a comma expression: the message is printed, then -1 is
// returned.
bool Refuse(FILE* pFile, const char* szReason) {
    std::fprintf(stderr, "prefab file damaged at byte %ld: %s\n", pFile ? std::ftell(pFile) : -1L, szReason);
    return false;
}

// Number of slots a node takes in the vertex buffer. With texture channel 0 there is one slot per
// channel entry, since a corner with several coordinates has to be repeated: 8 vertices with 24
// coordinates take 24 slots. Buffer size, index offsets and draw ranges all rest on this count.
std::int32_t PackedVertexCount(const CMeshGeometry& g) {
    return g.m_bChannelPresent[0] ? g.m_Channels[0].m_nCount : g.m_nVertexCount;
}

// The sum is 64 bits wide so that many large 32-bit counts cannot wrap round and slip under the
// vertex limit.
std::int64_t TotalVertices(const std::vector<std::unique_ptr<CMeshNode>>& nodes) {
    std::int64_t n = 0;
    for (const auto& node : nodes) n += PackedVertexCount(*node);
    return n;
}

std::int64_t TotalIndices(const std::vector<std::unique_ptr<CMeshNode>>& nodes) {
    std::int64_t n = 0;
    for (const auto& node : nodes)
        for (int g = 0; node->m_pDrawGroups != nullptr && g < node->m_nGroupCount; ++g)
            for (int b = 0; b < node->m_pDrawGroups[g].m_nBatchCount; ++b) {
                const DrawBatch& batch = node->m_pDrawGroups[g].m_pBatches[b];
                for (int p = 0; p < batch.m_nPrimitiveCount; ++p) n += batch.m_pPrimitives[p].indexCount;
            }
    return n;
}

int FindObject(const CAseModel& model, const char* szName) {
    for (std::size_t i = 0; i < model.m_Objects.size(); ++i)
        if (_strnicmp(model.m_Objects[i]->m_szName, szName, kAseNameSize) == 0) return static_cast<int>(i);
    return -1;
}

// The material stage a material adds over its own; true when it set one.
bool ApplyWithStage(CRenderer* pRenderer, CMeshMaterial* pMaterial, const CMatrix4& world) {
    pMaterial->Apply(pRenderer, 0);
    // Both effects use texture stage 1, so a material gets one of them and reflection wins over
    // specular. On true the caller has to reset that stage after drawing, or the next material
    // would inherit it.
    if (pMaterial->m_nReflective) {
        (void)SetEnvironmentMapStage(pRenderer, pMaterial, 1);
        return true;
    }
    if (pMaterial->m_nSpecular) {
        (void)SetSpecularCubeMapStage(pRenderer, &world, 1);
        return true;
    }
    return false;
}

}  // namespace

// Decides in steps. An object without faces or with keys is a bone; a skinned one is not. Any
// other mesh object counts if it has a child and an animated ancestor: an unkeyed hub between a
// turning mast and its blades becomes a bone, so that the chain of parents is not broken there.
bool PrefabObjectIsBone(const CAseModel* pModel, std::size_t nObject) {
    if (pModel == nullptr || nObject >= pModel->m_Objects.size()) return false;
    const AseGeomObject& object = *pModel->m_Objects[nObject];
    if (object.m_nFaceCount == 0 || AseObjectHasKeys(pModel, nObject)) return true;
    if (object.m_pSkin != nullptr) return false;
    bool bHasChild = false;
    for (std::size_t i = 0; i < pModel->m_Objects.size() && !bHasChild; ++i)
        bHasChild = i != nObject && _stricmp(pModel->m_Objects[i]->m_szParentName, object.m_szName) == 0;
    if (!bHasChild) return false;
    // The ancestors' names, from the parent upward; a cycle of parent names ends with the count.
    std::vector<std::array<char, 128>> names;
    const char* szName = object.m_szParentName;
    for (std::size_t nSteps = 0; nSteps < pModel->m_Objects.size() && szName[0] != '\0'; ++nSteps) {
        std::array<char, 128> entry{};
        AseCopyName(entry.data(), static_cast<int>(entry.size()), szName);
        names.push_back(entry);
        const int nParent = FindObject(*pModel, szName);
        if (nParent < 0) break;
        szName = pModel->m_Objects[static_cast<std::size_t>(nParent)]->m_szParentName;
    }
    // The list is closed by an empty name, which is included in the size passed on. For an object
    // without a parent it is the sole entry. The cast relies on the entries lying back to back as
    // arrays of 128 chars.
    names.push_back({});
    return AseHasAnimatedObject(pModel, reinterpret_cast<const char(*)[128]>(names.data()), names.size());
}

CPrefabMesh::CPrefabMesh() = default;
CPrefabMesh::~CPrefabMesh() = default;

// Bones and nodes are held through unique_ptr, so the objects stay where they are and the raw
// parent and bone pointers remain valid after the exchange. A new data member needs a line here,
// or Load and BuildFromAse would lose its value together with the temporary.
void CPrefabMesh::Swap(CPrefabMesh& other) noexcept {
    std::swap(m_Transform, other.m_Transform);
    std::swap(m_fTime, other.m_fTime);
    std::swap(m_fSpeed, other.m_fSpeed);
    std::swap(m_fLength, other.m_fLength);
    m_Bones.swap(other.m_Bones);
    m_Nodes.swap(other.m_Nodes);
    m_Controllers.swap(other.m_Controllers);
    std::swap(m_BoundingSphere, other.m_BoundingSphere);
    m_pVertexBuffer.swap(other.m_pVertexBuffer);
    m_pIndexBuffer.swap(other.m_pIndexBuffer);
}

// Reads nodes, bones, controllers, then sphere and clock into a temporary. The swap comes after
// the last check, so a refused file leaves this mesh as it was. The result is 1 even when no
// buffers could be made, for example without a renderer; Render then returns -1.
int CPrefabMesh::Load(FILE* pFile, CRenderer* pRenderer, CTextureManager* pTextures) {
    if (pFile == nullptr) return -1;
    char szMagic[kPrefabFileMagicSize] = {};
    if (std::fread(szMagic, 1, sizeof szMagic, pFile) != sizeof szMagic ||
        std::strncmp(szMagic, kPrefabFileMagic, sizeof szMagic) != 0) {
        MessageBoxA(nullptr, "Invalid PrefabMesh file version.", "Error", MB_ICONWARNING);
        return -1;
    }
    CPrefabMesh fresh;
    std::int32_t nCount = 0;
    {
        CRecordReader in(pFile);
        if (!in.Count(nCount, 1, std::numeric_limits<std::int32_t>::max()))
            return Refuse(pFile, "node count"), -1;
    }
    for (std::int32_t i = 0; i < nCount; ++i) {
        auto node = std::make_unique<CMeshNode>();
        if (!node->Read(pFile)) return Refuse(pFile, "node"), -1;
        fresh.m_Nodes.push_back(std::move(node));
    }
    {
        CRecordReader in(pFile);
        if (!in.Count(nCount, kBoneRecordSize, std::numeric_limits<std::int32_t>::max()))
            return Refuse(pFile, "bone count"), -1;
    }
    for (std::int32_t i = 0; i < nCount; ++i) {
        auto bone = std::make_unique<CMeshBone>();
        if (!bone->Read(pFile)) return Refuse(pFile, "bone"), -1;
        fresh.m_Bones.push_back(std::move(bone));
    }
    // Controllers have no count of their own: the file holds one for each bone, in bone order.
    // Animate relies on that pairing by index.
    for (std::int32_t i = 0; i < nCount; ++i) {
        auto controller = std::make_unique<CNodeController>();
        if (!controller->Read(pFile)) return Refuse(pFile, "controller"), -1;
        fresh.m_Controllers.push_back(std::move(controller));
    }
    CRecordReader in(pFile);
    float sphere[4] = {};
    float clock[3] = {};
    if (!in.Bytes(sphere, sizeof sphere) || !in.Bytes(clock, sizeof clock))
        return Refuse(pFile, "sphere and clock"), -1;
    for (const auto& node : fresh.m_Nodes)
        if (!NodeInfluencesFit(*node, fresh.m_Bones.size()))
            return Refuse(pFile, "skin influence names no bone of the file"), -1;
    // UpdateVertices narrows each index to 16 bits after adding the node's offset; past the limit
    // it would wrap and name a vertex of another node.
    if (TotalVertices(fresh.m_Nodes) > kPrefabMaxVertices)
        return Refuse(pFile, "more vertices than 16-bit indices reach"), -1;
    fresh.m_BoundingSphere = CSphere(CVector3(sphere[0], sphere[1], sphere[2]), sphere[3]);
    fresh.m_fTime = clock[0];
    fresh.m_fSpeed = clock[1];
    fresh.m_fLength = clock[2];
    for (const auto& node : fresh.m_Nodes)
        if (node->m_pMaterial != nullptr) (void)node->m_pMaterial->LoadTextures(pRenderer, pTextures);
    // Runs once the nodes and bones are complete, as it looks names up in the finished list.
    // BindNodeSkins is not called here: the influences keep the bone indices and positions they
    // came with.
    fresh.LinkBones();
    Swap(fresh);
    (void)CreateBuffers(pRenderer);
    return 1;
}

int CPrefabMesh::BuildFromAse(const CAseModel* pModel, CRenderer* pRenderer, CTextureManager* pTextures) {
    if (pModel == nullptr) return -1;
    const CAseModel& model = *pModel;
    CPrefabMesh fresh;
    const std::size_t nObjects = std::min(model.m_Objects.size(), model.m_Nodes.size());
    for (std::size_t i = 0; i < nObjects; ++i) {
        AseGeomObject& object = *model.m_Objects[i];
        if (object.m_nFaceCount <= 0) continue;
        const AseMaterial* pMaterial = nullptr;
        if (object.m_nMaterialRef >= 0 &&
            static_cast<std::size_t>(object.m_nMaterialRef) < model.m_Materials.size())
            pMaterial = model.m_Materials[static_cast<std::size_t>(object.m_nMaterialRef)].get();
        // Prefab nodes carry one texture channel: the mapping channel is left out of the build
        // (and handed back to the export afterwards, which stays as it was).
        const std::uint8_t bMapping = object.m_bChannelPresent[1];
        // The switch is made on the caller's object itself, so the flag must be restored before
        // anything can leave this pass of the loop, the continue for a failed build included.
        object.m_bChannelPresent[1] = 0;
        auto node = std::make_unique<CMeshNode>();
        const bool bBuilt = node->FromAse(&object, pMaterial, 0);
        object.m_bChannelPresent[1] = bMapping;
        if (!bBuilt) continue;
        // A keyed object is a bone itself, so its node is hung on the bone of its own name. A
        // keyed Rotor under Body gets Rotor as parent here, and the bone Rotor in turn follows
        // Body.
        if (AseObjectHasKeys(&model, i)) AseCopyName(node->m_szParentName, kNodeNameSize, node->m_szName);
        if (node->m_pMaterial != nullptr) (void)node->m_pMaterial->LoadTextures(pRenderer, pTextures);
        fresh.m_Nodes.push_back(std::move(node));
    }
    if (TotalVertices(fresh.m_Nodes) > kPrefabMaxVertices) {
        std::fprintf(stderr, "prefab export: more vertices than 16-bit indices reach\n");
        return -1;
    }
    for (std::size_t j = 0; j < nObjects; ++j) {
        if (!PrefabObjectIsBone(&model, j)) continue;
        auto bone = std::make_unique<CMeshBone>();
        // A bone that cannot be built is skipped before its controller is made, which keeps both
        // lists equal in length and matched by index.
        if (!bone->FromAse(model.m_Nodes[j].get())) continue;
        auto controller = std::make_unique<CNodeController>();
        controller->InitFromAse(model.m_Nodes[j].get(), 0);
        fresh.m_Bones.push_back(std::move(bone));
        fresh.m_Controllers.push_back(std::move(controller));
    }
    fresh.m_fLength = model.m_fLastFrame;
    fresh.LinkBones();
    fresh.BindNodeSkins();
    fresh.CalcBoundingSphere();
    Swap(fresh);
    (void)CreateBuffers(pRenderer);
    return 1;
}

// Compares with case, unlike the object lookups above, and returns the first of several bones with
// the same name. A null or unknown name gives -1.
int CPrefabMesh::FindBone(const char* szName) const {
    if (szName == nullptr) return -1;
    for (std::size_t i = 0; i < m_Bones.size(); ++i)
        if (std::strcmp(m_Bones[i]->m_szName, szName) == 0) return static_cast<int>(i);
    return -1;
}

// Turns parent names into pointers for bones and nodes. A name that matches no bone is passed
// over, so that bone acts as a root and that node stays unattached.
void CPrefabMesh::LinkBones() {
    for (const auto& bone : m_Bones) {
        if (bone->m_szParentName[0] == '\0') continue;
        const int nParent = FindBone(bone->m_szParentName);
        if (nParent >= 0) bone->m_pParent = m_Bones[static_cast<std::size_t>(nParent)].get();
    }
    for (const auto& node : m_Nodes) {
        // Skinned nodes get no bone: SkinVertices already moves their vertices, and a bone matrix
        // in Render would move them a second time.
        if (node->m_pSkin != nullptr || node->m_szParentName[0] == '\0') continue;
        const int nBone = FindBone(node->m_szParentName);
        if (nBone < 0 || nBone > std::numeric_limits<std::int16_t>::max()) continue;
        node->m_nBoneIndex = static_cast<std::int16_t>(nBone);
        node->m_pBone = m_Bones[static_cast<std::size_t>(nBone)].get();
    }
}

void CPrefabMesh::BindNodeSkins() {
    for (const auto& node : m_Nodes) {
        UpdateNodeSkin(node.get());
        for (CMeshGeometry* pLod : node->m_Lods)
            if (pLod != nullptr) UpdateNodeSkin(pLod);
    }
}

// Stores each vertex in the space of the bones that pull it, by way of the inverse bind matrix.
// With a bone bound at x = 10, a vertex at 12 is stored as 2; when the bone moves to 15,
// SkinVertices puts it at 17. An influence whose bone is unknown keeps the index -1 and is skipped
// there.
void CPrefabMesh::UpdateNodeSkin(CMeshGeometry* pGeometry) {
    if (pGeometry == nullptr || pGeometry->m_nFaceCount <= 0 || pGeometry->m_pSkin == nullptr) return;
    for (int v = 0; v < pGeometry->m_nVertexCount; ++v) {
        SkinVertex& skin = pGeometry->m_pSkin[v];
        const MeshVertex& vertex = pGeometry->m_pVertices[v];
        for (int k = 0; k < skin.m_nInfluenceCount; ++k) {
            SkinInfluence& influence = skin.m_pInfluences[k];
            influence.m_nBoneIndex = FindBone(influence.m_szBoneName);
            if (influence.m_nBoneIndex < 0) continue;
            const CMatrix4 inverse =
                m_Bones[static_cast<std::size_t>(influence.m_nBoneIndex)]->m_BindMatrix.InverseAffine();
            const CVector4 p =
                inverse.Transform(CVector3(vertex.position[0], vertex.position[1], vertex.position[2]));
            const CVector3 n =
                inverse.TransformNormal(CVector3(vertex.normal[0], vertex.normal[1], vertex.normal[2]));
            influence.position[0] = p.x;
            influence.position[1] = p.y;
            influence.position[2] = p.z;
            influence.normal[0] = n.x;
            influence.normal[1] = n.y;
            influence.normal[2] = n.z;
        }
    }
}

// The centre is the mean of the vertices and the radius the distance to the farthest one, so the
// sphere encloses them but need not be the smallest. For x values 0, 0, 0 and 4 the centre is 1
// and the radius 3.
void CPrefabMesh::CalcBoundingSphere() {
    double sum[3] = {0, 0, 0};
    long long nVertices = 0;
    for (const auto& node : m_Nodes) {
        for (int v = 0; v < node->m_nVertexCount; ++v)
            for (int k = 0; k < 3; ++k) sum[k] += node->m_pVertices[v].position[k];
        nVertices += node->m_nVertexCount;
    }
    if (nVertices == 0) {
        m_BoundingSphere = CSphere();
        return;
    }
    const CVector3 mean(static_cast<float>(sum[0] / static_cast<double>(nVertices)),
                        static_cast<float>(sum[1] / static_cast<double>(nVertices)),
                        static_cast<float>(sum[2] / static_cast<double>(nVertices)));
    float fMaxSq = 0.0f;
    for (const auto& node : m_Nodes)
        for (int v = 0; v < node->m_nVertexCount; ++v) {
            const float* p = node->m_pVertices[v].position;
            fMaxSq = std::max(fMaxSq, CVector3(p[0], p[1], p[2]).Subtract(mean).LengthSq());
        }
    // The centre has y and z exchanged, as Render does with the geometry. Exchanging axes keeps
    // lengths, so the radius needs no change.
    m_BoundingSphere = CSphere(CVector3(mean.x, mean.z, mean.y), std::sqrt(fMaxSq));
}

// Moves the clock alone; the pose follows with the next Animate. With length 100, speed 30 and
// time 99, an elapsed 0.1 gives 102 and thus 0, not 2, while a time of exactly 100 is kept.
int CPrefabMesh::AdvanceTime(float fElapsed) {
    m_fTime += fElapsed * m_fSpeed;
    if (m_fTime > m_fLength) m_fTime = 0.0f;  // the remainder is dropped
    return 1;
}

// Builds a local matrix per bone from the keys at the current time, multiplies in the parents and
// then skins. A bone without keys takes its bind pose, and a missing kind of key falls back to the
// bone's own position, rotation or scale. Without bones it returns -1 and skins nothing.
int CPrefabMesh::Animate() {
    if (m_Bones.empty()) return -1;
    for (std::size_t i = 0; i < m_Bones.size(); ++i) {
        CMeshBone& bone = *m_Bones[i];
        const CNodeController* pController = i < m_Controllers.size() ? m_Controllers[i].get() : nullptr;
        if (pController == nullptr ||
            (pController->m_PositionKeys.empty() && pController->m_RotationKeys.empty() &&
             pController->m_ScaleKeys.empty())) {
            bone.m_Matrix = bone.m_BindLocalMatrix;
            continue;
        }
        const CVector3 vPos =
            pController->m_PositionKeys.empty() ? bone.m_vPosition : pController->GetPosition(m_fTime);
        const CQuaternion qRot =
            pController->m_RotationKeys.empty() ? bone.m_qRotation : pController->GetRotation(m_fTime);
        const CVector3 vScale =
            pController->m_ScaleKeys.empty() ? bone.m_vScale : pController->GetScale(m_fTime);
        CMatrix4 matrix = CMatrix4::Identity();
        matrix.SetRotationQuaternion(qRot);
        const float s[3] = {vScale.x, vScale.y, vScale.z};
        // The factors go on the columns. Vectors are rows here, with the translation in row 3, so
        // the scale acts after the rotation, along the parent's axes.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) matrix.m[r][c] *= s[c];
        matrix.m[3][0] = vPos.x;
        matrix.m[3][1] = vPos.y;
        matrix.m[3][2] = vPos.z;
        bone.m_Matrix = matrix;
    }
    // Parents have to stand before their children in m_Bones: the child then multiplies by a
    // parent matrix that already includes the parent's own ancestors.
    for (const auto& bone : m_Bones)
        if (bone->m_pParent != nullptr)
            CMatrix4::Multiply(bone->m_Matrix, bone->m_Matrix, bone->m_pParent->m_Matrix);
    (void)SkinVertices();
    return 1;
}

// Writes the posed positions and normals into the skin records and leaves m_pVertices in the bind
// pose, so errors do not build up from frame to frame. The vertex buffer sees the result after
// UpdateVertices.
int CPrefabMesh::SkinVertices() {
    if (m_Nodes.empty()) return -1;
    const std::size_t nBones = m_Bones.size();
    for (const auto& node : m_Nodes) {
        if (node->m_pSkin == nullptr) continue;
        for (int v = 0; v < node->m_nVertexCount; ++v) {
            SkinVertex& skin = node->m_pSkin[v];
            CVector3 vPos, vNormal;
            bool bAny = false;
            for (int k = 0; k < skin.m_nInfluenceCount; ++k) {
                const SkinInfluence& influence = skin.m_pInfluences[k];
                const std::int32_t b = influence.m_nBoneIndex;
                if (b < 0 || static_cast<std::size_t>(b) >= nBones) continue;
                const CMatrix4& m = m_Bones[static_cast<std::size_t>(b)]->m_Matrix;
                const CVector4 p = m.Transform(
                    CVector3(influence.position[0], influence.position[1], influence.position[2]));
                const CVector3 n = m.TransformNormal(
                    CVector3(influence.normal[0], influence.normal[1], influence.normal[2]));
                // Kind 0 follows its first usable bone completely and ignores the weight. Other
                // kinds add up weighted results: x values 4 and 8 with weights 0.75 and 0.25 give
                // 3 + 2 = 5. The sum is not normalised, so the weights have to add up to 1.
                if (skin.m_nKind == 0) {
                    vPos = CVector3(p.x, p.y, p.z);
                    vNormal = n;
                    bAny = true;
                    break;
                }
                vPos = vPos.Add(CVector3(p.x, p.y, p.z).Scale(influence.m_fWeight));
                vNormal = vNormal.Add(n.Scale(influence.m_fWeight));
                bAny = true;
            }
            // With no usable influence the vertex keeps its previous skinned position instead of
            // dropping to the origin.
            if (!bAny) continue;
            skin.position[0] = vPos.x;
            skin.position[1] = vPos.y;
            skin.position[2] = vPos.z;
            skin.normal[0] = vNormal.x;
            skin.normal[1] = vNormal.y;
            skin.normal[2] = vNormal.z;
        }
    }
    return 1;
}

// The buffers live in the default pool, which Direct3D requires to be released before a device
// reset; CreateBuffers makes and fills them again afterwards.
int CPrefabMesh::ReleaseBuffers() {
    m_pVertexBuffer.reset();
    m_pIndexBuffer.reset();
    return 1;
}

int CPrefabMesh::CreateBuffers(CRenderer* pRenderer) {
    (void)ReleaseBuffers();
    if (pRenderer == nullptr) return -1;
    const std::int64_t nVertices = TotalVertices(m_Nodes);
    const std::int64_t nIndices = TotalIndices(m_Nodes);
    if (nVertices > kPrefabMaxVertices || nIndices * 2 > std::numeric_limits<UINT>::max()) return -1;
    // Both buffers are held locally until the second one exists, so the members are either both
    // set or both empty.
    auto pVertices = std::make_unique<CVertexBuffer>();
    auto pIndices = std::make_unique<CIndexBuffer>();
    constexpr DWORD kUsage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;
    if (FAILED(pRenderer->CreateVertexBuffer(static_cast<UINT>(nVertices * sizeof(BlendVertex)), kUsage,
                                             kBlendVertexFvf, D3DPOOL_DEFAULT, pVertices.get())) ||
        FAILED(pRenderer->CreateIndexBuffer(static_cast<UINT>(nIndices * 2), kUsage, D3DFMT_INDEX16,
                                            D3DPOOL_DEFAULT, pIndices.get())))
        return -1;
    m_pVertexBuffer = std::move(pVertices);
    m_pIndexBuffer = std::move(pIndices);
    (void)UpdateVertices(-1);
    return 1;
}

// A negative mode rewrites everything, indices included. Mode 0 and above refreshes the skinned
// nodes alone, and so locks without discard: the vertices of the other nodes must survive in the
// buffer.
int CPrefabMesh::UpdateVertices(int nMode) {
    if (m_pVertexBuffer == nullptr || m_pIndexBuffer == nullptr) return -1;
    BYTE* pBytes = nullptr;
    if (FAILED(m_pVertexBuffer->Lock(0, 0, &pBytes, nMode < 0 ? D3DLOCK_DISCARD : 0)) || pBytes == nullptr)
        return -1;
    auto* pOut = reinterpret_cast<BlendVertex*>(pBytes);
    std::int64_t nOffset = 0;
    for (const auto& node : m_Nodes) {
        const CMeshGeometry& g = *node;
        const std::int32_t nCount = PackedVertexCount(g);
        if (nMode >= 0 && g.m_pSkin == nullptr) {
            // A skipped node still takes up its slots, so the offset has to move past them.
            nOffset += nCount;
            continue;
        }
        const bool bChannel0 = g.m_bChannelPresent[0] != 0;
        for (std::int32_t i = 0; i < nCount; ++i) {
            BlendVertex& out = pOut[nOffset + i];
            out = BlendVertex{};  // the blend weights stay 0: blending is off when prefabs draw
            std::int32_t v = i;
            if (bChannel0) {
                const UvChannel& channel = g.m_Channels[0];
                // The slot number picks the texture coordinate and the map picks the vertex: if
                // entry 10 maps to 3, slot 10 gets coordinate 10 with the position and normal of
                // vertex 3.
                if (channel.m_pVertexMap != nullptr) v = channel.m_pVertexMap[i];
                if (channel.m_pCoordinates != nullptr) {
                    out.u = channel.m_pCoordinates[i][0];
                    out.v = channel.m_pCoordinates[i][1];
                }
            }
            // An entry that names no vertex leaves a slot at the origin; the slot still counts, so
            // the ones after it do not shift.
            if (v < 0 || v >= g.m_nVertexCount) continue;
            const float* pPos = g.m_pSkin != nullptr ? g.m_pSkin[v].position : g.m_pVertices[v].position;
            const float* pNormal = g.m_pSkin != nullptr ? g.m_pSkin[v].normal : g.m_pVertices[v].normal;
            std::memcpy(out.position, pPos, sizeof out.position);
            std::memcpy(out.normal, pNormal, sizeof out.normal);
        }
        nOffset += nCount;
    }
    m_pVertexBuffer->Unlock();
    if (nMode >= 0) return 1;
    if (FAILED(m_pIndexBuffer->Lock(0, 0, &pBytes, D3DLOCK_DISCARD)) || pBytes == nullptr) return -1;
    auto* pIndices = reinterpret_cast<std::uint16_t*>(pBytes);
    std::int64_t nIndex = 0;
    nOffset = 0;
    for (const auto& node : m_Nodes) {
        for (int gi = 0; node->m_pDrawGroups != nullptr && gi < node->m_nGroupCount; ++gi) {
            const DrawGroup& group = node->m_pDrawGroups[gi];
            for (int b = 0; b < group.m_nBatchCount; ++b)
                for (int p = 0; p < group.m_pBatches[b].m_nPrimitiveCount; ++p) {
                    const PrimitiveGroup& primitive = group.m_pBatches[b].m_pPrimitives[p];
                    // Primitive indices count from the start of their node. Adding the node's
                    // offset makes them absolute: index 5 of a node that follows 24 slots becomes
                    // 29. Render can therefore bind the index buffer with a base of 0.
                    for (unsigned i = 0; i < primitive.indexCount; ++i)
                        pIndices[nIndex++] = static_cast<std::uint16_t>(nOffset + primitive.indices[i]);
                }
        }
        nOffset += PackedVertexCount(*node);
    }
    m_pIndexBuffer->Unlock();
    return 1;
}

// Returns the number of triangles drawn, -1 without buffers and 0 without a renderer.
int CPrefabMesh::Render(CRenderer* pRenderer) {
    if (m_pVertexBuffer == nullptr || m_pIndexBuffer == nullptr) return -1;
    if (pRenderer == nullptr) return 0;
    CMatrix4 swap;
    // Exchanges y and z, turning (1, 2, 3) into (1, 3, 2). It stands in front of the world matrix
    // because the vertices must be turned before they are placed.
    swap.m[1][1] = swap.m[2][2] = 0.0f;
    swap.m[1][2] = swap.m[2][1] = 1.0f;
    const CMatrix4 place = swap.Multiply(m_Transform.world);
    pRenderer->SetStreamSource(0, m_pVertexBuffer.get(), sizeof(BlendVertex));
    pRenderer->SetVertexShader(kBlendVertexFvf);
    pRenderer->SetIndices(m_pIndexBuffer.get(), 0);
    std::int64_t nFirst = 0;
    std::int64_t nStart = 0;
    int nTriangles = 0;
    for (const auto& node : m_Nodes) {
        const CMeshGeometry& g = *node;
        const std::int32_t nCount = PackedVertexCount(g);
        CMeshMaterial* pMaterial = node->m_pMaterial.get();
        bool bNodeStage = false;
        bool bBlend = false;
        // An enabled material is applied once for the whole node. A disabled one acts as a
        // container, and ChooseGroupMaterial picks a material for each draw group below.
        if (pMaterial != nullptr && pMaterial->m_bEnabled) {
            bBlend = pMaterial->m_nAlphaBlendEnable != 0;
            bNodeStage = ApplyWithStage(pRenderer, pMaterial, m_Transform.world);
        }
        const bool bBoned = node->m_pBone != nullptr && node->m_nBoneIndex >= 0 &&
                            static_cast<std::size_t>(node->m_nBoneIndex) < m_Bones.size();
        for (int gi = 0; g.m_pDrawGroups != nullptr && gi < g.m_nGroupCount; ++gi) {
            bool bGroupStage = false;
            if (pMaterial != nullptr && !pMaterial->m_bEnabled) {
                auto* pSub = const_cast<CMeshMaterial*>(ChooseGroupMaterial(pMaterial, g, gi));
                bBlend = pSub != nullptr && pSub->m_nAlphaBlendEnable != 0;
                if (pSub != nullptr) bGroupStage = ApplyWithStage(pRenderer, pSub, m_Transform.world);
            }
            const DrawGroup& group = g.m_pDrawGroups[gi];
            for (int b = 0; b < group.m_nBatchCount; ++b) {
                // The world matrix is set afresh for each batch because the bone matrices are
                // multiplied onto it and would otherwise pile up.
                pRenderer->SetTransform(D3DTS_WORLD, &place);
                if (bBoned) {
                    // Direct3D puts each further matrix in front of the current one, so the calls
                    // read backwards: a vertex first goes through the inverse bind matrix into
                    // bone space, then through the animated bone, then through the placement.
                    pRenderer->MultiplyTransform(D3DTS_WORLD, &m_Bones[node->m_nBoneIndex]->m_Matrix);
                    pRenderer->MultiplyTransform(D3DTS_WORLD, &node->m_pBone->m_InverseBindMatrix);
                }
                for (int p = 0; p < group.m_pBatches[b].m_nPrimitiveCount; ++p) {
                    const PrimitiveGroup& primitive = group.m_pBatches[b].m_pPrimitives[p];
                    D3DPRIMITIVETYPE type{};
                    const int nDrawn = static_cast<int>(PrimitiveGroupDrawCount(primitive, type));
                    (void)DrawPrimitiveGroup(pRenderer, primitive, static_cast<UINT>(nFirst),
                                             static_cast<UINT>(nCount), static_cast<UINT>(nStart));
                    nTriangles += nDrawn;
                    // Blended primitives are drawn a second time with clockwise culling and
                    // counted again, so 12 triangles add 24 to the result.
                    if (bBlend) {
                        pRenderer->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
                        (void)DrawPrimitiveGroup(pRenderer, primitive, static_cast<UINT>(nFirst),
                                                 static_cast<UINT>(nCount), static_cast<UINT>(nStart));
                        nTriangles += nDrawn;
                    }
                    // Advances by the full index count whatever was drawn, in the order in which
                    // UpdateVertices wrote the indices; a primitive left out here would shift the
                    // ones after it.
                    nStart += primitive.indexCount;
                }
            }
            if (bGroupStage) (void)ResetEnvironmentMapStage(pRenderer, 1);
        }
        // The next node's vertices begin after this node's slots, even if it had no draw groups.
        nFirst += nCount;
        if (bNodeStage) (void)ResetEnvironmentMapStage(pRenderer, 1);
    }
    pRenderer->SetRenderState(D3DRS_VERTEXBLEND, 0);
    CIndexBuffer none;
    pRenderer->SetIndices(&none, 0);
    return nTriangles;
}
