// Bytes as one stored mesh node through CMeshNode::Read, then a deep copy, the expansion of every
// index of every primitive group into its draw vertex, and the material of every group.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "models/mesh/DrawVertexSet.h"
#include "models/mesh/MeshNode.h"

namespace {

void Exercise(const CMeshGeometry& geometry, const CMeshMaterial* pMaterial) {
    if (geometry.m_pDrawGroups == nullptr) return;
    for (std::int32_t g = 0; g < geometry.m_nGroupCount; ++g) {
        (void)ChooseGroupMaterial(pMaterial, geometry, g);
        const DrawGroup& group = geometry.m_pDrawGroups[g];
        for (std::uint16_t b = 0; b < group.m_nBatchCount; ++b) {
            const DrawBatch& batch = group.m_pBatches[b];
            for (std::uint16_t p = 0; p < batch.m_nPrimitiveCount; ++p) {
                const PrimitiveGroup& primitive = batch.m_pPrimitives[p];
                for (std::uint32_t i = 0; i < primitive.indexCount; ++i) {
                    DrawVertex vertex;
                    for (bool bSkinned : {false, true})
                        (void)ExpandDrawVertex(geometry, primitive.indices[i], bSkinned, vertex);
                }
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    bytes.push_back(0);  // fmemopen wants a buffer even for an empty file; the size leaves it out
    FILE* pFile = fmemopen(bytes.data(), size == 0 ? 1 : size, "rb");
    if (pFile == nullptr) return 0;
    if (size == 0) (void)std::fgetc(pFile);
    CMeshNode node;
    const bool bRead = node.Read(pFile);
    std::fclose(pFile);
    if (!bRead) return 0;
    CMeshNode copy;
    if (!copy.CopyFrom(&node)) return 0;
    for (const CMeshNode* pNode : {&node, &copy}) {
        Exercise(*pNode, pNode->m_pMaterial.get());
        for (const CMeshGeometry* pLod : pNode->m_Lods)
            if (pLod != nullptr) Exercise(*pLod, pNode->m_pMaterial.get());
    }
    return 0;
}
