#pragma once
// The draw groups of a geometry block: per material group, batches of primitive groups (strips,
// lists or fans) whose indices address the block's draw vertex set. Each record owns its arrays.
#include <kv/tristrip/NvTriStrip.h>

#include <cstdint>

// One batch of a material group. The bone and blend fields belong to hardware vertex blending,
// which the client never uses: they stay zero and null unless a copied source carried them.
struct DrawBatch {
    DrawBatch() = default;
    ~DrawBatch();
    DrawBatch(const DrawBatch&) = delete;
    DrawBatch& operator=(const DrawBatch&) = delete;

    std::int32_t m_nBoneCount = 0;
    std::int32_t* m_pBones = nullptr;
    std::int32_t m_nVertexCount = 0;  // built batches: the size of the vertex set the strips index
    std::int32_t* m_pVertexList = nullptr;
    std::int32_t m_nVertexBytes = 0;
    std::uint8_t* m_pBlendVertices = nullptr;
    std::uint16_t m_nPrimitiveCount = 0;
    PrimitiveGroup* m_pPrimitives = nullptr;  // new[] array (GenerateStrips' or the reader's)
};

struct DrawGroup {
    DrawGroup() = default;
    ~DrawGroup();
    DrawGroup(const DrawGroup&) = delete;
    DrawGroup& operator=(const DrawGroup&) = delete;

    std::uint16_t m_nBatchCount = 0;
    DrawBatch* m_pBatches = nullptr;
};

// The record of the dynamic vertex buffers of prefabs, characters and part models (vertex format
// 0x11A: position, three blend weights, normal, one 2D coordinate); the weights stay zero.
struct BlendVertex {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float weights[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 0.0f};
    float u = 0.0f;
    float v = 0.0f;
};
static_assert(sizeof(BlendVertex) == 44);
constexpr std::uint32_t kBlendVertexFvf = 0x11A;
