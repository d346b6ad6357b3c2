/*
 * Fills a part mesh from its binary file or from an ASE export, and poses its bones. Both ways
 * build a separate fresh mesh, link parents by name, build the collision tree from the node
 * triangles and swap the result in last, so a failure leaves the old contents in place. Animation
 * controllers belong to bones by index, so the order of m_Bones matters. To pose, ApplyAnimation
 * writes each bone's local matrix and UpdateBoneMatrices then multiplies in the parents, once and
 * in that order.
 */
#include "models/part/PartMesh.h"
#include "models/mesh/SkinChecks.h"

#include <kv/crt/StrCompat.h>
#include <kv/win32/MessageBox.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <limits>
#include <utility>

#include "Collision/obb/ObbTreeModel.h"
#include "models/ase/AseModel.h"
#include "models/char/CharModelRecords.h"
#include "models/mesh/RecordReader.h"
#include "models/part/AseBoneSelection.h"

namespace {

// Returns false in every case, so a bool function can return the call itself, while Load writes
// "Refuse(...), -1" to drop the false and return -1. The byte printed is where reading stopped,
// which may lie after the start of the bad record.
bool Refuse(FILE* pFile, const char* szReason) {
    std::fprintf(stderr, "part mesh file damaged at byte %ld: %s\n", pFile ? std::ftell(pFile) : -1L,
                 szReason);
    return false;
}

// A list of records behind an int32 count; a fresh reader per count, so the bytes left are
// those after the records read so far.
template <typename T, typename ReadFn>
bool ReadList(FILE* pFile, std::vector<std::unique_ptr<T>>& out, std::size_t nMinSize, const char* szWhat,
              ReadFn read) {
    CRecordReader in(pFile);
    std::int32_t nCount = 0;
    if (!in.Count(nCount, nMinSize, std::numeric_limits<std::int32_t>::max())) return Refuse(pFile, szWhat);
    out.reserve(static_cast<std::size_t>(nCount));
    for (std::int32_t i = 0; i < nCount; ++i) {
        auto record = std::make_unique<T>();
        // On failure the records read so far stay in the list; the caller has to discard the whole
        // list, as Load does with its fresh mesh.
        if (!read(*record)) return Refuse(pFile, szWhat);
        out.push_back(std::move(record));
    }
    return true;
}

// Gives null for a negative reference or one past the material list, and the node is then built
// with no material from the export.
const AseMaterial* ObjectMaterial(const CAseModel& model, const AseGeomObject& object) {
    const int nRef = object.m_nMaterialRef;
    if (nRef < 0 || static_cast<std::size_t>(nRef) >= model.m_Materials.size()) return nullptr;
    return model.m_Materials[static_cast<std::size_t>(nRef)].get();
}

void LoadNodeTextures(CMeshNode& node, CRenderer* pRenderer, CTextureManager* pTextures) {
    if (node.m_pMaterial != nullptr) (void)node.m_pMaterial->LoadTextures(pRenderer, pTextures);
}

void ResolveNodeParent(CPartMesh& mesh, CMeshNode& node) {
    // A skinned node is not attached to a single bone, since its vertices name their own bones
    // through their influences.
    if (node.m_pSkin != nullptr || node.m_szParentName[0] == '\0') return;
    const int nBone = mesh.FindBone(node.m_szParentName);
    // Node bone indices are 16-bit; a bone past that range is not attached.
    if (nBone < 0 || nBone > std::numeric_limits<std::int16_t>::max()) return;
    node.m_nBoneIndex = static_cast<std::int16_t>(nBone);
    node.m_pBone = mesh.m_Bones[static_cast<std::size_t>(nBone)].get();
}

}  // namespace

// Accepts "LOD", an optional sign, digits, an underscore and at least one more character.
// "LOD2_body" gives 2 and "body", and "LOD-1_body" gives -1; "LOD_body" and "LOD2_" are refused.
// The outputs are written only on success, and szRest points into szName, so it lasts no longer
// than that string.
bool ParsePartLodName(const char* szName, int& nLevel, const char*& szRest) {
    if (szName == nullptr || std::strncmp(szName, "LOD", 3) != 0) return false;
    const char* p = szName + 3;
    bool bNegative = false;
    if (*p == '-' || *p == '+') {
        bNegative = *p == '-';
        ++p;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    int nValue = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        nValue = nValue * 10 + (*p - '0');
        // Checked after each digit, so the value cannot overflow however many digits follow: it is
        // at most 255 * 10 + 9 = 2559 when tested.
        if (nValue > 255) return false;  // no level list is sized by a large number from a file
        ++p;
    }
    if (*p != '_' || p[1] == '\0') return false;
    nLevel = bNegative ? -nValue : nValue;
    szRest = p + 1;
    return true;
}

CPartMesh::CPartMesh() = default;
CPartMesh::~CPartMesh() = default;

// Bones are separate heap records, so swapping the lists does not move them, and the bone pointers
// held by nodes and child bones stay valid. The old contents go to the other mesh and are
// destroyed with it.
void CPartMesh::Swap(CPartMesh& other) noexcept {
    std::swap(m_szName, other.m_szName);
    m_Nodes.swap(other.m_Nodes);
    m_ShadowNodes.swap(other.m_ShadowNodes);
    m_Bones.swap(other.m_Bones);
    m_pObbTree.swap(other.m_pObbTree);
    m_pAnimation.swap(other.m_pAnimation);
}

// Returns 0 without a file, -1 for a wrong magic or damaged content, and 1 once the new mesh is in
// place.
int CPartMesh::Load(FILE* pFile, CRenderer* pRenderer, CTextureManager* pTextures) {
    if (pFile == nullptr) return 0;
    char szMagic[kPartFileMagicSize] = {};
    // The buffer is filled completely and may have no terminator, so the comparison is bounded by
    // its size.
    if (std::fread(szMagic, 1, sizeof szMagic, pFile) != sizeof szMagic ||
        std::strncmp(szMagic, kPartFileMagic, sizeof szMagic) != 0) {
        MessageBoxA(nullptr, "Invalid partmesh file version.", "Error", MB_ICONWARNING);
        return -1;
    }
    // Everything is read into a fresh mesh and committed only when the whole file is good.
    CPartMesh fresh;
    {
        CRecordReader in(pFile);
        if (!in.Name(fresh.m_szName, sizeof fresh.m_szName)) return Refuse(pFile, "part name"), -1;
    }
    // The order of these calls is the order of the lists in the file, and the first failure stops
    // the reads after it.
    if (!ReadList(pFile, fresh.m_Bones, kBoneRecordSize, "bones",
                  [&](CMeshBone& bone) { return bone.Read(pFile); }) ||
        !ReadList(pFile, fresh.m_Nodes, 1, "nodes", [&](CMeshNode& node) { return node.Read(pFile); }) ||
        !ReadList(pFile, fresh.m_ShadowNodes, 1, "shadow nodes",
                  [&](CMeshNode& node) { return node.Read(pFile); }))
        return -1;
    fresh.m_pAnimation = std::make_unique<CNodeAnimation>();
    if (!fresh.m_pAnimation->Read(pFile)) return Refuse(pFile, "animation"), -1;
    // Load keeps the bone indices stored in the file and does not look influences up by name as
    // BuildFromAse does, so they must be checked against the bone count before the mesh is used.
    for (const auto& node : fresh.m_Nodes)
        if (!NodeInfluencesFit(*node, fresh.m_Bones.size()))
            return Refuse(pFile, "skin influence names no bone of the file"), -1;
    for (const auto& node : fresh.m_ShadowNodes)
        if (!NodeInfluencesFit(*node, fresh.m_Bones.size()))
            return Refuse(pFile, "shadow skin influence names no bone of the file"), -1;
    // Textures wait until all checks have passed, so a refused file loads none. Shadow nodes get
    // no textures here.
    for (const auto& node : fresh.m_Nodes) LoadNodeTextures(*node, pRenderer, pTextures);
    fresh.ResolveBoneParents();
    fresh.BuildObbTree();
    Swap(fresh);
    return 1;
}

// Works in three passes over the objects: bones, then nodes and levels, then controllers. Bones
// come first because skins and controllers find them by name. Objects that cannot be converted are
// skipped, so -1 is returned only for a null model.
int CPartMesh::BuildFromAse(const CAseModel* pModel, const char* szName, CRenderer* pRenderer,
                            CTextureManager* pTextures) {
    if (pModel == nullptr) return -1;
    const CAseModel& model = *pModel;
    CPartMesh fresh;
    AseCopyName(fresh.m_szName, sizeof fresh.m_szName, szName != nullptr ? szName : "");
    // Each pass uses one index for both lists, so it stops at the shorter: 12 objects with 10
    // nodes give 10 usable pairs.
    const std::size_t nObjects = std::min(model.m_Objects.size(), model.m_Nodes.size());

    for (std::size_t i = 0; i < nObjects; ++i) {
        const AseGeomObject& object = *model.m_Objects[i];
        bool bBone = object.m_nFaceCount == 0 || AseObjectHasKeys(&model, i);
        // An unskinned mesh without keys still becomes a bone when its parent has no faces or has
        // keys. The object is itself in the list searched, so the name test fails only for an
        // empty name.
        if (!bBone && object.m_pSkin == nullptr && AseListHasName(&model, object.m_szName)) {
            // The second name stays empty and ends the walk, so only the parent's name is tested;
            // an empty parent name gives false.
            char names[2][128] = {};
            AseCopyName(names[0], sizeof names[0], object.m_szParentName);
            bBone = AseHasAnimatedObject(&model, names, 2);
        }
        if (!bBone) continue;
        auto bone = std::make_unique<CMeshBone>();
        if (bone->FromAse(model.m_Nodes[i].get())) fresh.m_Bones.push_back(std::move(bone));
    }

    for (std::size_t i = 0; i < nObjects; ++i) {
        const AseGeomObject& object = *model.m_Objects[i];
        if (object.m_nFaceCount <= 0) continue;
        const char* szNodeName = object.m_szName;
        int nLevel = 0;
        const char* szRest = nullptr;
        // A positive level is stored with its base node and makes no node of its own. Level 0 or a
        // negative level becomes an ordinary node under the shortened name, so "LOD0_body" creates
        // the "body" that a later "LOD2_body" looks for.
        if (std::strstr(object.m_szName, "LOD") != nullptr &&
            ParsePartLodName(object.m_szName, nLevel, szRest)) {
            if (nLevel > 0) {
                const int nBase = fresh.FindNode(szRest);
                if (nBase < 0) continue;  // a level must follow its base object in the export
                auto geometry = std::make_unique<CMeshGeometry>();
                if (!geometry->FromAse(&object)) continue;
                (void)fresh.ResolveSkinBones(geometry.get());
                CMeshNode& base = *fresh.m_Nodes[static_cast<std::size_t>(nBase)];
                // Level n lives in slot n - 1. If level 3 comes first, the list grows to three
                // slots and the first two stay null until their levels arrive.
                if (base.m_Lods.size() < static_cast<std::size_t>(nLevel))
                    base.m_Lods.resize(static_cast<std::size_t>(nLevel), nullptr);
                // The list holds raw owning pointers, so a repeated level must free the earlier
                // geometry before taking its slot; deleting a null slot does nothing.
                delete base.m_Lods[static_cast<std::size_t>(nLevel - 1)];
                base.m_Lods[static_cast<std::size_t>(nLevel - 1)] = geometry.release();
                continue;
            }
            szNodeName = szRest;
        }
        auto node = std::make_unique<CMeshNode>();
        if (!node->FromAse(&object, ObjectMaterial(model, object), 16)) continue;
        AseCopyName(node->m_szName, sizeof node->m_szName, szNodeName);
        // The test uses the object's full name, not the shortened one. A shadow node skips the
        // texture load and keeps its exported parent name even when it has keys.
        if (std::strstr(object.m_szName, "SHADOW") != nullptr) {
            (void)fresh.ResolveNodeSkinBones(node.get());
            fresh.m_ShadowNodes.push_back(std::move(node));
            continue;
        }
        LoadNodeTextures(*node, pRenderer, pTextures);
        // An animated object hangs from the bone made from its own node.
        if (AseObjectHasKeys(&model, i))
            AseCopyName(node->m_szParentName, sizeof node->m_szParentName, node->m_szName);
        (void)fresh.ResolveNodeSkinBones(node.get());
        fresh.m_Nodes.push_back(std::move(node));
    }

    fresh.m_pAnimation = std::make_unique<CNodeAnimation>();
    CNodeAnimation& animation = *fresh.m_pAnimation;
    AseCopyName(animation.m_szName, sizeof animation.m_szName, kPartAseAnimationName);
    // One slot per bone, in bone order. A bone without a controller keeps a null slot, which
    // ApplyAnimation takes as the bind pose.
    animation.m_Controllers.resize(fresh.m_Bones.size());
    for (std::size_t i = 0; i < nObjects; ++i) {
        const AseGeomObject& object = *model.m_Objects[i];
        const AseNode& aseNode = *model.m_Nodes[i];
        if (object.m_nFaceCount > 0 && AseObjectHasKeys(&model, i) &&
            _stricmp(object.m_szName, kPartEventObjectName) == 0) {
            // The times of the scale keys become the animation's values, without the first key:
            // keys at 0, 400 and 900 give 400 and 900. With fewer than two keys the values are
            // left alone. The object gets no controller either way.
            if (aseNode.m_ScaleKeys.size() >= 2) {
                animation.m_Values.clear();
                for (std::size_t k = 1; k < aseNode.m_ScaleKeys.size(); ++k)
                    animation.m_Values.push_back(aseNode.m_ScaleKeys[k].time);
            }
            continue;
        }
        const int nBone = fresh.FindBone(object.m_szName);
        if (nBone < 0) continue;
        auto controller = std::make_unique<CNodeController>();
        controller->InitFromAse(&aseNode, 0);
        // The animation lasts as long as its longest controller, so lengths 800 and 1200 give
        // 1200.
        animation.m_fLength = std::max(animation.m_fLength, controller->m_fLength);
        animation.m_Controllers[static_cast<std::size_t>(nBone)] = std::move(controller);
    }
    fresh.ResolveBoneParents();
    fresh.BuildObbTree();
    Swap(fresh);
    return 1;
}

// Stores plain pointers to records owned by m_Bones, so it has to run again if that list is
// rebuilt. A bone whose parent name is not found becomes a root; one with an empty parent name
// keeps the pointer it has.
void CPartMesh::ResolveBoneParents() {
    for (const auto& bone : m_Bones) {
        if (bone->m_szParentName[0] == '\0') continue;
        const int nParent = FindBone(bone->m_szParentName);
        bone->m_pParent = nParent >= 0 ? m_Bones[static_cast<std::size_t>(nParent)].get() : nullptr;
    }
    for (const auto& node : m_Nodes) ResolveNodeParent(*this, *node);
    for (const auto& node : m_ShadowNodes) ResolveNodeParent(*this, *node);
}

// Finds each influence's bone and stores the vertex as seen from that bone in the bind pose.
// Returns -1 without geometry or faces, 0 without a skin and 1 otherwise, even if some bones were
// not found.
int CPartMesh::ResolveSkinBones(CMeshGeometry* pGeometry) {
    if (pGeometry == nullptr || pGeometry->m_nFaceCount <= 0) return -1;
    if (pGeometry->m_pSkin == nullptr) return 0;
    for (int v = 0; v < pGeometry->m_nVertexCount; ++v) {
        SkinVertex& skin = pGeometry->m_pSkin[v];
        const MeshVertex& vertex = pGeometry->m_pVertices[v];
        for (int k = 0; k < skin.m_nInfluenceCount; ++k) {
            SkinInfluence& influence = skin.m_pInfluences[k];
            const int nBone = FindBone(influence.m_szBoneName);
            // Written even when the lookup fails, so a negative index marks an influence without a
            // bone; its position and normal are then left as they were.
            influence.m_nBoneIndex = nBone;
            if (nBone < 0) continue;
            // Uses the bind matrix and not the current one, so the result does not depend on the
            // pose. With an unrotated, unscaled bone bound at (10, 0, 0), a vertex at (12, 1, 0)
            // is stored as (2, 1, 0).
            const CMatrix4 inverse = m_Bones[static_cast<std::size_t>(nBone)]->m_BindMatrix.InverseAffine();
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
    return 1;
}

int CPartMesh::ResolveNodeSkinBones(CMeshNode* pNode) {
    if (pNode == nullptr || pNode->m_nFaceCount <= 0) return -1;
    (void)ResolveSkinBones(pNode);
    // A level that was never supplied is a null slot and is passed over.
    for (CMeshGeometry* pLod : pNode->m_Lods)
        if (pLod != nullptr) (void)ResolveSkinBones(pLod);
    return 1;
}

// Collects the triangles of the ordinary nodes, at their stored positions and without bone
// matrices. Shadow nodes are left out.
void CPartMesh::BuildObbTree() {
    m_pObbTree = std::make_unique<CObbTreeModel>();
    (void)m_pObbTree->BeginModel();
    for (std::size_t i = 0; i < m_Nodes.size(); ++i) {
        const CMeshNode& node = *m_Nodes[i];
        for (int k = 0; k < node.m_nFaceCount; ++k) {
            // Face 5 of node 2 gets the id 2 * kPartTriangleIdStride + 5, which can be split back
            // only while k stays below the stride. The product is formed in 64 bits so that the
            // range test sees the real value.
            const long long nId = static_cast<long long>(i) * kPartTriangleIdStride + k;
            if (nId > INT_MAX) return;  // ids past the int range cannot be told apart
            const MeshFace& face = node.m_pFaces[k];
            const std::uint16_t corners[3] = {face.a, face.b, face.c};
            double p[3][3];
            bool bInside = true;
            for (int c = 0; c < 3; ++c) {
                // A corner past the vertex array drops the whole triangle. Ids come from the face
                // index, so the other triangles keep theirs.
                if (corners[c] >= node.m_nVertexCount) {
                    bInside = false;
                    break;
                }
                for (int a = 0; a < 3; ++a) p[c][a] = node.m_pVertices[corners[c]].position[a];
            }
            if (bInside) (void)m_pObbTree->AddTri(p[0], p[1], p[2], static_cast<int>(nId));
        }
    }
    (void)m_pObbTree->EndModel();
}

// Sets every bone's matrix relative to its parent at the channel's time. Without a current motion
// or animation all bones go to the bind pose. The controller list may be shorter than the bone
// list, and bones past its end are treated the same way.
int CPartMesh::ApplyAnimation(const MotionChannel* pState) {
    if (pState == nullptr) return -1;
    const CNodeAnimation* pAnimation = pState->current != nullptr ? pState->current->animation : nullptr;
    for (std::size_t i = 0; i < m_Bones.size(); ++i) {
        CMeshBone& bone = *m_Bones[i];
        const CNodeController* pController = pAnimation != nullptr && i < pAnimation->m_Controllers.size()
                                                 ? pAnimation->m_Controllers[i].get()
                                                 : nullptr;
        if (pController == nullptr) {
            bone.m_Matrix = bone.m_BindLocalMatrix;
            continue;
        }
        const float t = pState->time;
        // Each channel falls back on its own: a controller with only rotation keys still takes
        // position and scale from the bone.
        const CVector3 vPos =
            pController->m_PositionKeys.empty() ? bone.m_vPosition : pController->GetPosition(t);
        const CQuaternion qRot =
            pController->m_RotationKeys.empty() ? bone.m_qRotation : pController->GetRotation(t);
        const CVector3 vScale = pController->m_ScaleKeys.empty() ? bone.m_vScale : pController->GetScale(t);
        CMatrix4 matrix = CMatrix4::Identity();
        matrix.SetRotationQuaternion(qRot);
        const float s[3] = {vScale.x, vScale.y, vScale.z};
        // Scales by column, so with the translation in row 3 the scale acts after the rotation: a
        // scale of (2, 1, 1) doubles m[0][0], m[1][0] and m[2][0]. The translation row is outside
        // the loop and stays unscaled.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) matrix.m[r][c] *= s[c];
        matrix.m[3][0] = vPos.x;
        matrix.m[3][1] = vPos.y;
        matrix.m[3][2] = vPos.z;
        bone.m_Matrix = matrix;
    }
    return 1;
}

// Turns local matrices into model space in place, in list order, so a parent has to stand before
// its children for them to get its finished matrix. Call it once after each ApplyAnimation; a
// second call would apply the parents again.
void CPartMesh::UpdateBoneMatrices() {
    for (const auto& bone : m_Bones)
        if (bone->m_pParent != nullptr)
            CMatrix4::Multiply(bone->m_Matrix, bone->m_Matrix, bone->m_pParent->m_Matrix);
}

int CPartMesh::FindBone(const char* szName) const {
    return FindRecordByName(m_Bones, szName);
}
int CPartMesh::FindNode(const char* szName) const {
    return FindRecordByName(m_Nodes, szName);
}
int CPartMesh::FindShadowNode(const char* szName) const {
    return FindRecordByName(m_ShadowNodes, szName);
}

// Returns the first match in list order, with regard to case. An empty text matches the first
// node, and -1 means no match or a null text.
int CPartMesh::FindNodeContaining(const char* szText) const {
    if (szText == nullptr) return -1;
    for (std::size_t i = 0; i < m_Nodes.size(); ++i)
        if (std::strstr(m_Nodes[i]->m_szName, szText) != nullptr) return static_cast<int>(i);
    return -1;
}

// The output list is cleared first, so it holds no older results even when -1 is returned. Indices
// come out in ascending order.
int CPartMesh::FindBonesContaining(const char* szText, std::vector<int>& out) const {
    out.clear();
    if (szText == nullptr) return -1;
    for (std::size_t i = 0; i < m_Bones.size(); ++i)
        if (std::strstr(m_Bones[i]->m_szName, szText) != nullptr) out.push_back(static_cast<int>(i));
    return out.empty() ? -1 : 1;
}
