/*
 * Builds mesh nodes from a stored record, from another node or from an export object, and settles
 * who frees their levels of detail. All three paths fill a temporary node first and swap it in
 * only when it is complete, so a failure leaves the target untouched and the old contents die with
 * the temporary. Just before that swap, bone index, bone and morph are exchanged on their own, so
 * the full swap hands the target its own values back.
 */
#include "models/mesh/MeshNode.h"

#include <cstring>
#include <utility>

#include "models/mesh/AseRecords.h"
#include "models/mesh/RecordReader.h"

namespace {

// At most 127 characters are taken, so the terminator fits; a longer name is cut without an error.
void CopyNodeName(char (&szDest)[kNodeNameSize], const char* szSource) {
    std::size_t n = 0;
    while (n + 1 < kNodeNameSize && szSource[n] != '\0') ++n;
    std::memcpy(szDest, szSource, n);
    szDest[n] = '\0';
}

}  // namespace

CMeshNode::CMeshNode() = default;

CMeshNode::~CMeshNode() {
    FreeLods();
}

// With m_bSharedLods set, only the pointers are dropped, since the geometries are another node's
// to delete.
void CMeshNode::FreeLods() {
    if (m_bSharedLods == 0)
        for (CMeshGeometry* pLod : m_Lods) delete pLod;
    m_Lods.clear();
}

void CMeshNode::SwapNode(CMeshNode& other) noexcept {
    SwapGeometry(other);
    // The flag travels with m_Lods, so the temporary's destructor frees the old levels only if
    // this node owned them.
    std::swap(m_bSharedLods, other.m_bSharedLods);
    std::swap(m_szName, other.m_szName);
    std::swap(m_szParentName, other.m_szParentName);
    std::swap(m_nBoneIndex, other.m_nBoneIndex);
    std::swap(m_pBone, other.m_pBone);
    std::swap(m_pMorph, other.m_pMorph);
    std::swap(m_pMaterial, other.m_pMaterial);
    std::swap(m_Lods, other.m_Lods);
}

bool CMeshNode::Read(FILE* pFile) {
    if (pFile == nullptr) return false;
    return RefusingAllocationFailure(false, [&] {
        CMeshNode node;
        {
            CRecordReader in(pFile);
            if (!in.CutName(node.m_szName, sizeof node.m_szName) ||
                !in.CutName(node.m_szParentName, sizeof node.m_szParentName))
                return false;
        }
        // Qualified to reach the geometry's reader; a plain Read would call this method again.
        if (!node.CMeshGeometry::Read(pFile)) return false;
        node.m_pMaterial = std::make_unique<CMeshMaterial>();
        if (node.m_pMaterial->Read(pFile) != 1) return false;
        // A new reader, because the first measured the bytes left before geometry and material
        // moved the file position.
        CRecordReader in(pFile);
        std::int32_t nLods = 0;
        // An entry takes at least its one flag byte, so a count of 11 with 10 bytes left is
        // refused.
        if (!in.Count(nLods, 1, INT32_MAX)) return false;
        // With room reserved, push_back cannot throw after release() and leak the level.
        node.m_Lods.reserve(static_cast<std::size_t>(nLods));
        for (std::int32_t i = 0; i < nLods; ++i) {
            std::uint8_t bAbsent = 0;
            if (!in.Value(bAbsent)) return false;
            if (bAbsent != 0) {
                node.m_Lods.push_back(nullptr);
                continue;
            }
            auto pLod = std::make_unique<CMeshGeometry>();
            if (!pLod->Read(pFile)) return false;
            node.m_Lods.push_back(pLod.release());
        }
        // The bone, morph and shared flags belong to the owner and stay as they were.
        std::swap(node.m_nBoneIndex, m_nBoneIndex);
        std::swap(node.m_pBone, m_pBone);
        std::swap(node.m_pMorph, m_pMorph);
        SwapNode(node);
        return true;
    });
}

bool CMeshNode::CopyFrom(const CMeshNode* pSource) {
    if (pSource == nullptr) return false;
    if (pSource == this) return true;
    CMeshNode copy;
    std::memcpy(copy.m_szName, pSource->m_szName, sizeof copy.m_szName);
    std::memcpy(copy.m_szParentName, pSource->m_szParentName, sizeof copy.m_szParentName);
    (void)copy.CMeshGeometry::CopyFrom(pSource);
    copy.m_pMaterial = std::make_unique<CMeshMaterial>();
    if (pSource->m_pMaterial && pSource->m_nFaceCount > 0)
        (void)copy.m_pMaterial->CopyFrom(*pSource->m_pMaterial);
    copy.m_Lods.reserve(pSource->m_Lods.size());
    for (const CMeshGeometry* pLod : pSource->m_Lods) {
        // Absent levels keep their place, so entry i stays level i + 1.
        if (pLod == nullptr) {
            copy.m_Lods.push_back(nullptr);
            continue;
        }
        auto pLevel = std::make_unique<CMeshGeometry>();
        (void)pLevel->CopyFrom(pLod);
        copy.m_Lods.push_back(pLevel.release());
    }
    std::swap(copy.m_nBoneIndex, m_nBoneIndex);
    std::swap(copy.m_pBone, m_pBone);
    std::swap(copy.m_pMorph, m_pMorph);
    SwapNode(copy);
    return true;
}

bool CMeshNode::FromAse(const AseGeomObject* pObject, const AseMaterial* pMaterial, int nMaterialFlags) {
    if (pObject == nullptr) return false;
    CMeshNode node;
    CopyNodeName(node.m_szName, pObject->m_szName);
    CopyNodeName(node.m_szParentName, pObject->m_szParentName[0] != '\0' ? pObject->m_szParentName : "NULL");
    if (!node.CMeshGeometry::FromAse(pObject)) return false;
    node.m_pMaterial = std::make_unique<CMeshMaterial>();
    if (pMaterial != nullptr) (void)node.m_pMaterial->FromAse(pMaterial, 0, nMaterialFlags);
    std::swap(node.m_nBoneIndex, m_nBoneIndex);
    std::swap(node.m_pBone, m_pBone);
    std::swap(node.m_pMorph, m_pMorph);
    SwapNode(node);
    return true;
}
