// The shared static buffers and the material batches, on the recording device.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/texture/tests/RecordRenderer.h"
#include "models/mesh/DrawGroup.h"
#include "models/mesh/MeshMaterial.h"
#include "models/static/StaticObjectRenderer.h"

namespace {

// Checks how draw items are grouped into batches by material, and how the shared vertex and index
// buffers are created, locked, filled, drawn from and released. The batch test needs no device,
// because GetBatch only files items in the renderer's own lists. The buffer tests run on a
// recording device, whose log shows which calls arrived. They follow the order the renderer
// expects: Create, then Lock, fill and Unlock, then draw, then Release, after which Lock fails
// again. Materials are built by a helper that leaves ownership with the caller's vector.
CMeshMaterial* Material(std::vector<std::unique_ptr<CMeshMaterial>>& owner, CBaseTexture* pTexture,
                        int nBlend, int nTest, int nReflective) {
    auto p = std::make_unique<CMeshMaterial>();
    p->m_bEnabled = 1;
    p->m_pTexture = pTexture;
    p->m_nAlphaBlendEnable = nBlend;
    p->m_nAlphaTestEnable = nTest;
    p->m_nReflective = static_cast<std::int16_t>(nReflective);
    // The vector moves its unique_ptrs when it grows, not the materials, so pointers handed out
    // earlier stay valid.
    owner.push_back(std::move(p));
    return owner.back().get();
}

TEST(StaticObjectRendererBatches, MaterialsShareABatchByTextureBlendTestAndReflection) {
    std::vector<std::unique_ptr<CMeshMaterial>> owner;
    CTexture stone, wood;  // only their addresses matter here
    CMeshMaterial* a = Material(owner, &stone, 0, 0, 0);
    // Equal fields at a different address: this lands in batch 0 only if materials are compared by
    // their values and not by pointer.
    CMeshMaterial* aTwin = Material(owner, &stone, 0, 0, 0);
    CMeshMaterial* aCull = Material(owner, &stone, 0, 0, 0);
    aCull->m_nCullMode = 1;
    aCull->m_nSpecular = 1;  // kept as it is: neither cull nor specular splits a batch
    aCull->m_nAlphaRef = 0x80;
    CMeshMaterial* blended = Material(owner, &stone, 1, 0, 0);
    CMeshMaterial* tested = Material(owner, &stone, 0, 1, 0);
    CMeshMaterial* shiny = Material(owner, &stone, 0, 0, 1);
    CMeshMaterial* other = Material(owner, &wood, 0, 0, 0);
    struct Row {
        const CMeshMaterial* pMaterial;
        std::size_t nBatch;  // expected batch position
    };
    // New keys take the next position in order of first use, and a repeated key goes back to its
    // old batch. The null material is a key of its own, so both null rows share batch 1.
    const Row rows[] = {
        {a, 0},      {nullptr, 1}, {aTwin, 0}, {blended, 2}, {aCull, 0},
        {tested, 3}, {shiny, 4},   {other, 5}, {nullptr, 1}, {a, 0},
    };
    CStaticObjectRenderer renderer;
    DrawBatch strips;
    std::vector<CStaticDrawItem*> items;
    int nStart = 0;
    for (const Row& row : rows) {
        CStaticDrawItem* pItem =
            renderer.GetBatch(row.pMaterial, &strips, nStart, nStart / 3, 7, nStart % 2, nullptr);
        ASSERT_NE(pItem, nullptr);
        EXPECT_EQ(pItem->m_nStartIndex, nStart);
        EXPECT_EQ(pItem->m_nBaseVertex, nStart / 3);
        EXPECT_EQ(pItem->m_nVertexCount, 7);
        EXPECT_EQ(pItem->m_nKind, nStart % 2);
        EXPECT_EQ(pItem->m_pBatch, &strips);
        // A fresh item starts with these bounds at zero; GetBatch does not work them out.
        EXPECT_EQ(pItem->m_fRadius, 0.0f);
        EXPECT_EQ(pItem->m_fMaximum[2], 0.0f);
        items.push_back(pItem);
        nStart += 10;
    }
    ASSERT_EQ(renderer.m_Batches.size(), 6u);
    EXPECT_EQ(renderer.m_Batches[0]->m_pMaterial, a);
    EXPECT_EQ(renderer.m_Batches[1]->m_pMaterial, nullptr);
    // Items filed in order, each carrying its batch's material (the twin's item draws with a's).
    std::vector<std::size_t> nextInBatch(6, 0);
    // Replays the rows with one cursor per batch. Rows 0, 2, 4 and 9 must sit at positions 0 to 3
    // of batch 0, and comparing addresses also shows that items did not move while later ones were
    // added.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const CStaticBatch& batch = *renderer.m_Batches[rows[i].nBatch];
        ASSERT_LT(nextInBatch[rows[i].nBatch], batch.m_Items.size()) << i;
        EXPECT_EQ(batch.m_Items[nextInBatch[rows[i].nBatch]++].get(), items[i]) << i;
        EXPECT_EQ(items[i]->m_pMaterial, batch.m_pMaterial) << i;
    }
    EXPECT_EQ(renderer.m_Batches[0]->m_Items.size(), 4u);
    EXPECT_EQ(items[4]->m_pMaterial, a) << "the cull-mode variant is drawn with the first material";
    // The batches own the items, so the raw pointers collected above must not be used after this.
    renderer.Release();
    EXPECT_TRUE(renderer.m_Batches.empty());
}

class StaticBuffers : public texture_test::RecordRendererTest {};

TEST_F(StaticBuffers, LockNeedsBothBuffers) {
    CStaticObjectRenderer renderer;
    // Starting from a non-null value proves that a failing Lock clears both outputs itself.
    BYTE* pVertices = reinterpret_cast<BYTE*>(1);
    BYTE* pIndices = reinterpret_cast<BYTE*>(1);
    EXPECT_EQ(renderer.Lock(&pVertices, &pIndices), E_FAIL);
    EXPECT_EQ(pVertices, nullptr);
    EXPECT_EQ(pIndices, nullptr);
    ASSERT_EQ(renderer.Create(&m_renderer, kStaticVertexFormat, 40, 12, 2, 30), 0);
    // With only the vertex buffer left, Lock must fail before it touches the device, so the log
    // below holds no lock at all.
    renderer.m_pIndexBuffer.reset();
    EXPECT_EQ(renderer.Lock(&pVertices, &pIndices), E_FAIL);
    EXPECT_EQ(Calls("Lock"), 0u);
}

TEST_F(StaticBuffers, BuffersAreManagedWriteOnlyWithTheAskedIndexSize) {
    struct Row {
        int nIndexSize;
        D3DFORMAT format;
    };
    for (const Row& row : {Row{2, D3DFMT_INDEX16}, Row{4, D3DFMT_INDEX32}}) {
        CStaticObjectRenderer renderer;
        ASSERT_EQ(renderer.Create(&m_renderer, kStaticVertexFormat, 40, 12, row.nIndexSize, 30), 0);
        D3DVERTEXBUFFER_DESC vb{};
        ASSERT_EQ(renderer.m_pVertexBuffer->m_pBuffer->GetDesc(&vb), D3D_OK);
        // 12 vertices of 40 bytes each.
        EXPECT_EQ(vb.Size, 480u);
        EXPECT_EQ(vb.FVF, 0x212u);
        EXPECT_EQ(vb.Pool, D3DPOOL_MANAGED);
        EXPECT_EQ(vb.Usage, D3DUSAGE_WRITEONLY);
        D3DINDEXBUFFER_DESC ib{};
        ASSERT_EQ(renderer.m_pIndexBuffer->m_pBuffer->GetDesc(&ib), D3D_OK);
        EXPECT_EQ(ib.Format, row.format);
        // The index argument is a count, not a byte size: 30 indices take 60 bytes at size 2 and
        // 120 at size 4.
        EXPECT_EQ(ib.Size, static_cast<UINT>(30 * row.nIndexSize));
        EXPECT_EQ(ib.Pool, D3DPOOL_MANAGED);
        EXPECT_EQ(ib.Usage, D3DUSAGE_WRITEONLY);
        EXPECT_EQ(renderer.m_dwVertexFormat, 0x212u);
        EXPECT_EQ(renderer.m_nVertexStride, 40);
    }
}

// The loading thread creates and fills; the main thread draws after the done flag.
TEST_F(StaticBuffers, FilledOnTheLoadingThreadDrawnOnTheMainThread) {
    CStaticObjectRenderer renderer;
    DrawBatch strips;
    std::atomic<bool> bLoaded{false};
    // Plain variables are enough here: the loader writes them before the flag is set and the main
    // thread reads them after seeing it.
    HRESULT hrCreate = E_FAIL, hrLock = E_FAIL, hrUnlock = E_FAIL;
    std::thread loader([&] {
        hrCreate = renderer.Create(&m_renderer, kStaticVertexFormat, 40, 4, 2, 6);
        BYTE* pVertices = nullptr;
        BYTE* pIndices = nullptr;
        hrLock = renderer.Lock(&pVertices, &pIndices);
        // A failed lock skips the fill but still reaches the flag, so the waiting main thread
        // cannot spin forever.
        if (SUCCEEDED(hrLock)) {
            StaticVertex quad[4] = {};
            for (int i = 0; i < 4; ++i) {
                // Bit 0 of i gives x and bit 1 gives y, so corner 3 is (1, 1).
                quad[i].x = static_cast<float>(i & 1);
                quad[i].y = static_cast<float>(i >> 1);
                quad[i].nz = -1;
            }
            std::memcpy(pVertices, quad, sizeof quad);
            // Two triangles share the edge between corners 1 and 2 and wind the same way.
            const std::uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
            std::memcpy(pIndices, indices, sizeof indices);
            hrUnlock = renderer.Unlock();
        }
        (void)renderer.GetBatch(nullptr, &strips, 0, 0, 4, 0, nullptr);
        // The release store must come last: paired with the acquire load, it makes the buffers,
        // batch and results visible to the main thread.
        bLoaded.store(true, std::memory_order_release);
    });
    while (!bLoaded.load(std::memory_order_acquire)) std::this_thread::yield();
    ASSERT_EQ(hrCreate, 0);
    ASSERT_EQ(hrLock, 0);
    ASSERT_EQ(hrUnlock, 0);
    const CStaticDrawItem& item = *renderer.m_Batches[0]->m_Items[0];
    EXPECT_EQ(m_renderer.SetVertexShader(renderer.m_dwVertexFormat), D3D_OK);
    EXPECT_EQ(m_renderer.SetStreamSource(0, renderer.m_pVertexBuffer.get(),
                                         static_cast<UINT>(renderer.m_nVertexStride)),
              D3D_OK);
    // In Direct3D 8 the base vertex is passed with the index buffer, not with the draw call.
    EXPECT_EQ(m_renderer.SetIndices(renderer.m_pIndexBuffer.get(), static_cast<UINT>(item.m_nBaseVertex)),
              D3D_OK);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    // Six indices make the two triangles.
    EXPECT_EQ(m_renderer.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(item.m_nVertexCount),
                                              static_cast<UINT>(item.m_nStartIndex), 2),
              D3D_OK);
    EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
    EXPECT_EQ(m_pLog->DrawCount(), 1u);
    loader.join();
    renderer.Release();
    EXPECT_EQ(renderer.m_pVertexBuffer, nullptr);
    BYTE* p1 = nullptr;
    BYTE* p2 = nullptr;
    EXPECT_EQ(renderer.Lock(&p1, &p2), E_FAIL);
}

}  // namespace
