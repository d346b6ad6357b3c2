/*
 * Tests the bone indices of skin influences against a bone count, for one geometry or for a node
 * with its levels of detail, stopping at the first that does not fit.
 */
#include "models/mesh/SkinChecks.h"

#include <cstdint>

#include "models/mesh/MeshGeometry.h"
#include "models/mesh/MeshNode.h"

bool InfluencesFit(const CMeshGeometry* pGeometry, std::size_t nBones) {
    if (pGeometry == nullptr || pGeometry->m_pSkin == nullptr) return true;
    for (int v = 0; v < pGeometry->m_nVertexCount; ++v) {
        const SkinVertex& skin = pGeometry->m_pSkin[v];
        for (int k = 0; k < skin.m_nInfluenceCount; ++k) {
            const std::int32_t b = skin.m_pInfluences[k].m_nBoneIndex;
            // With nBones 2, the indices -1, 0 and 1 pass; 2 and -2 fail.
            if (b != -1 && (b < 0 || static_cast<std::size_t>(b) >= nBones)) return false;
        }
    }
    return true;
}

bool NodeInfluencesFit(const CMeshNode& node, std::size_t nBones) {
    if (!InfluencesFit(&node, nBones)) return false;
    for (const CMeshGeometry* pLod : node.m_Lods)
        if (!InfluencesFit(pLod, nBones)) return false;
    return true;
}
