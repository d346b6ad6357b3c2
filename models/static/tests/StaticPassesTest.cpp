// The opaque and alpha passes over the shared buffers, on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/texture/tests/RecordRenderer.h"
#include "models/anim/tests/RecordStream.h"
#include "models/renderstate/SharedRenderStates.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/StaticObjectRenderer.h"
#include "models/static/TreeMesh.h"
#include "models/static/TreeMeshObject.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"

namespace {

// ASSERT_EQ returns from this helper alone, not from the test that called it, so a failed load is
// reported while SetUp carries on with the next mesh.
template <class Mesh>
void LoadMeshInto(Mesh& mesh, const std::string& bytes) {
    anim_test::CRecordStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_EQ(mesh.Load(stream.File(), nullptr, nullptr, 0), 1);
}

// Loads three demo meshes afresh for each test. m_Standard and m_Trees hold plain pointers to
// objects that live on the test's stack, so a test fills them just before Fill and the fixture
// deletes none of them. The usual order is Fill, Opaque, SortAlphaObjects, Alpha: the opaque pass
// queues the blended items that the alpha pass later draws.
class StaticPasses : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        LoadMeshInto(m_Crate, formats::WriteSmf(formats::MakeDemoCrateSmf()));
        LoadMeshInto(m_Pane, formats::WriteSmf(formats::MakeDemoPaneSmf()));
        LoadMeshInto(m_Pine, formats::WriteTmf(formats::MakeDemoPineTmf()));
    }
    void TearDown() override {
        // The environment texture is a local of the test that sets it and is gone by now, so the
        // shared pointer is cleared before the base tears down.
        SetEnvironmentMap(nullptr);
        D3DCAPS8 caps{};
        // The light-map test raises this to 4 in state that outlives the fixture; putting 2 back
        // keeps later tests independent of the order they run in.
        caps.MaxSimultaneousTextures = 2;
        (void)StoreDeviceCaps(&caps);
        texture_test::RecordRendererTest::TearDown();
    }
    // The loader's steps: sizes, create, lock, standard objects then trees, unlock.
    void Fill() {
        // The buffers are created once for everything, so the sizes of both object kinds are
        // summed before Create.
        int nV = 0, nI = 0;
        for (CStandardMeshObject* p : m_Standard) {
            int v = 0, i = 0;
            ASSERT_EQ(p->GetGeometrySize(&v, &i), 1);
            nV += v;
            nI += i;
        }
        for (CTreeMeshObject* p : m_Trees) {
            int v = 0, i = 0;
            ASSERT_EQ(p->GetGeometrySize(&v, &i), 1);
            nV += v;
            nI += i;
        }
        ASSERT_EQ(m_Renderer.Create(&m_renderer, kStaticVertexFormat, 40, nV, 2, nI), 0);
        BYTE* pVertexBytes = nullptr;
        BYTE* pIndexBytes = nullptr;
        ASSERT_EQ(m_Renderer.Lock(&pVertexBytes, &pIndexBytes), 0);
        auto* pV = reinterpret_cast<StaticVertex*>(pVertexBytes);
        auto* pI = reinterpret_cast<std::uint16_t*>(pIndexBytes);
        // Each FillBuffers call gets the start of the whole buffers plus its own first vertex and
        // first index. Both offsets must advance by exactly what the object wrote, or the next
        // object would overlap it or leave a gap.
        int nBase = 0, nStart = 0;
        for (CStandardMeshObject* p : m_Standard) {
            ASSERT_EQ(p->FillBuffers(nBase, pV, nStart, pI, &m_Renderer, 0), 1);
            nBase += p->m_nVertexCount;
            nStart += p->m_nIndexCount;
        }
        for (CTreeMeshObject* p : m_Trees) {
            ASSERT_EQ(p->FillBuffers(nBase, pV, nStart, pI, &m_Renderer), 1);
            // A tree writes a solid and a pass part, so both counts move the offsets.
            nBase += p->m_nSolidVertexCount + p->m_nPassVertexCount;
            nStart += p->m_nSolidIndexCount + p->m_nPassIndexCount;
        }
        ASSERT_EQ(m_Renderer.Unlock(), 0);
        // Every item of every batch could be queued in one frame, so the queue needs room for the
        // sum over the batches; that is what lets the passes run without allocating.
        std::size_t nItems = 0;
        for (const auto& pBatch : m_Renderer.m_Batches) nItems += pBatch->m_Items.size();
        ASSERT_GE(m_Renderer.m_AlphaItems.capacity(), nItems) << "sized when the buffers are filled";
    }
    // Returns the triangle count that Render reports, not the number of draws. It also leaves the
    // blended items in m_AlphaItems for SortAlphaObjects and Alpha.
    int Opaque() {
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        const int n = m_Renderer.Render(&m_renderer, &m_Colour, -1, -1);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        return n;
    }
    int Alpha() {
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        const int n = m_Renderer.RenderAlpha(&m_renderer, &m_Colour, -1, -1);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        return n;
    }

    CStandardMesh m_Crate, m_Pane;
    CTreeMesh m_Pine;
    std::vector<CStandardMeshObject*> m_Standard;
    std::vector<CTreeMeshObject*> m_Trees;
    CStaticObjectRenderer m_Renderer;
    CVector3 m_Colour{0.5f, 0.25f, 2.0f};
};

// Walks one tree over the fade range. Up to 3500 its 3 items are drawn opaque; beyond that they
// are queued with alpha 255 * (1 - (d - 3500) / 1500), truncated. At 4250 that is 127.5, so 127.
// At 5000 the alpha is 0 but the items are still queued; at 5000.5 nothing is.
TEST_F(StaticPasses, TreesFadeBetween3500And5000) {
    CTreeMeshObject pine(&m_Pine);
    pine.m_nVisible = 1;
    m_Trees = {&pine};
    Fill();
    struct Row {
        float fDistance;
        int nVisible;
        std::size_t nOpaqueDraws;
        std::size_t nQueued;
        DWORD dwAlpha;  // texture-factor alpha of the alpha pass's draws
    };
    const Row rows[] = {
        {3500.0f, 1, 3, 0, 0},   {3500.5f, 1, 0, 3, static_cast<DWORD>(255.0f * (1.0f - 0.5f / 1500.0f))},
        {4250.0f, 1, 0, 3, 127}, {5000.0f, 1, 0, 3, 0},
        {5000.5f, 1, 0, 0, 0},   {100.0f, 0, 0, 0, 0},
    };
    // Taken after Fill, which does the sizing; each row then checks that queueing and emptying
    // left the capacity alone.
    const std::size_t nCapacity = m_Renderer.m_AlphaItems.capacity();
    for (const Row& row : rows) {
        pine.m_fCameraDistance = row.fDistance;
        pine.m_nVisible = row.nVisible;
        // The log keeps growing across the rows, so draws are counted as differences from a mark
        // taken before each pass.
        const std::size_t nBefore = m_pLog->DrawCount();
        const int nOpaque = Opaque();
        EXPECT_EQ(m_pLog->DrawCount() - nBefore, row.nOpaqueDraws) << row.fDistance;
        EXPECT_EQ(nOpaque, row.nOpaqueDraws == 0 ? 0 : 16) << row.fDistance;  // 8 trunk + 2 x 4 leaves
        EXPECT_EQ(m_Renderer.m_AlphaItems.size(), row.nQueued) << row.fDistance;
        const CVector3 camera(0, 0, 0), view(0, 0, 1);
        EXPECT_EQ(m_Renderer.SortAlphaObjects(&camera, &view), static_cast<int>(row.nQueued));
        const std::size_t nAlphaFirst = m_pLog->DrawCount();
        // Each queued item is drawn twice, once per cull mode: 16 triangles become 32, and 3 items
        // become 6 draws.
        EXPECT_EQ(Alpha(), row.nQueued == 0 ? 0 : 32) << row.fDistance;
        ASSERT_EQ(m_pLog->DrawCount() - nAlphaFirst, 2 * row.nQueued) << row.fDistance;
        for (std::size_t k = nAlphaFirst; k < m_pLog->DrawCount(); ++k) {
            const auto& state = m_pLog->StateAtDraw(k).state;
            EXPECT_EQ(state.rs[D3DRS_TEXTUREFACTOR] >> 24, row.dwAlpha) << row.fDistance;
            // From m_Colour: 0.5 * 255 truncates to 127 (7F), 0.25 * 255 to 63 (3F), and 2.0 is
            // limited to 255 (FF).
            EXPECT_EQ(state.rs[D3DRS_TEXTUREFACTOR] & 0xFFFFFFu, 0x7F3FFFu) << "colour clamped, not wrapped";
            EXPECT_EQ(state.tss[0][D3DTSS_ALPHAARG1], D3DTA_TFACTOR);
            // 3 is D3DCULL_CCW and 2 is D3DCULL_CW. The two draws of an item are adjacent, so even
            // offsets are its first side and odd ones its second.
            EXPECT_EQ(state.rs[D3DRS_CULLMODE], (k - nAlphaFirst) % 2 == 0 ? 3u : 2u) << "back faces first";
            EXPECT_EQ(state.rs[D3DRS_ZWRITEENABLE], 0u);
        }
        EXPECT_TRUE(m_Renderer.m_AlphaItems.empty());
        EXPECT_EQ(m_Renderer.m_AlphaItems.capacity(), nCapacity) << "no pass allocates";
    }
}

// Covers the sort key: depth along the view direction less the item's radius, held at 0 when the
// sphere reaches round the camera. The camera's height of 5 does not change it, because the view
// has no y part.
TEST_F(StaticPasses, BlendedItemsAreSortedFarthestFirstAndNoKeyCrossesTheCamera) {
    CStandardMeshObject near(&m_Pane), far(&m_Pane), around(&m_Pane), crate(&m_Crate);
    near.m_Transform.SetPosition(0, 0, 100);
    far.m_Transform.SetPosition(0, 0, 900);
    around.m_Transform.SetPosition(3, 0, 0);  // the camera stands inside its sphere
    for (CStandardMeshObject* p : {&near, &far, &around, &crate}) p->m_nVisible = 1;
    // The list order differs from the expected result, so a sort that did nothing would fail. The
    // crate adds no queued item, which is why 3 are expected from 4 objects.
    m_Standard = {&crate, &near, &around, &far};
    Fill();
    Opaque();
    ASSERT_EQ(m_Renderer.m_AlphaItems.size(), 3u);
    const CVector3 camera(0, 5, 0), view(0, 0, 1);
    ASSERT_EQ(m_Renderer.SortAlphaObjects(&camera, &view), 3);
    // A reference to the renderer's own list, so it shows the second sort as well. Alpha empties
    // that list, so the items must be read before it runs.
    const auto& items = m_Renderer.m_AlphaItems;
    EXPECT_EQ(items[0].m_pItem->m_pObject, &far);
    EXPECT_EQ(items[1].m_pItem->m_pObject, &near);
    EXPECT_EQ(items[2].m_pItem->m_pObject, &around);
    EXPECT_EQ(items[2].m_fSortKey, 0.0f);
    EXPECT_FLOAT_EQ(items[1].m_fSortKey, 100.0f - items[1].m_pItem->m_fRadius);
    const CVector3 back(0, 0, -1);
    ASSERT_EQ(m_Renderer.SortAlphaObjects(&camera, &back), 3);
    EXPECT_EQ(items[0].m_pItem->m_pObject, &around);
    // With the view turned round, near and far both lie behind the camera. Their keys must stay
    // different; cutting both to 0 would lose their order.
    EXPECT_LT(items[2].m_fSortKey, items[1].m_fSortKey);
    // The pane's items are drawn with alpha from the current colour, not the texture factor.
    const std::size_t nFirst = m_pLog->DrawCount();
    // 3 items, 2 triangles in a pane, 2 sides: 12 triangles in 6 draws.
    EXPECT_EQ(Alpha(), 3 * 2 * 2);
    ASSERT_EQ(m_pLog->DrawCount() - nFirst, 6u);
    EXPECT_EQ(m_pLog->StateAtDraw(nFirst).state.tss[0][D3DTSS_ALPHAARG1], D3DTA_CURRENT);
}

TEST_F(StaticPasses, LightMapsTakeStageOneOnlyWhenTheyChangeAndReflectionsMoveToStageTwo) {
    D3DCAPS8 caps{};
    // A light-mapped lid needs stages 0, 1 and 2 together, more than the 2 textures that TearDown
    // restores.
    caps.MaxSimultaneousTextures = 4;
    (void)StoreDeviceCaps(&caps);
    CTexture lightMap, environment;
    ASSERT_EQ(m_renderer.CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &lightMap), D3D_OK);
    ASSERT_EQ(m_renderer.CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &environment), D3D_OK);
    SetEnvironmentMap(&environment);
    CStandardMeshObject a(&m_Crate), b(&m_Crate), plain(&m_Crate);
    a.m_pLightMap = &lightMap;
    // a and b share one texture and stand next to each other in m_Standard, so b needs no new
    // binding; plain, without a light map, then forces stage 1 to change.
    b.m_pLightMap = &lightMap;
    b.m_Transform.SetPosition(50, 0, 0);
    plain.m_Transform.SetPosition(-50, 0, 0);
    for (CStandardMeshObject* p : {&a, &b, &plain}) p->m_nVisible = 1;
    m_Standard = {&a, &b, &plain};
    Fill();
    ASSERT_EQ(m_Renderer.m_Batches.size(), 2u);  // the crate's plain sides and its shiny lid
    // Marked after Fill, so that calls made while building the buffers do not enter the counts
    // below.
    const std::size_t nCallsBefore = m_pLog->Calls().size();
    const std::size_t nFirst = m_pLog->DrawCount();
    EXPECT_EQ(Opaque(), 3 * 12);
    ASSERT_EQ(m_pLog->DrawCount() - nFirst, 6u);
    for (std::size_t k = nFirst; k < m_pLog->DrawCount(); ++k) {
        const auto& snapshot = m_pLog->StateAtDraw(k);
        // The 6 draws come batch by batch with the objects in list order: offsets 0 to 2 are the
        // sides and 3 to 5 the lid. Offset 4 is therefore b's lid.
        const std::size_t nItem = (k - nFirst) % 3;  // a, b, plain within each batch
        const bool bLightMapped = nItem < 2;
        const bool bLid = k - nFirst >= 3;
        EXPECT_EQ(snapshot.state.tss[0][D3DTSS_COLORARG1], bLightMapped ? D3DTA_TFACTOR : D3DTA_CURRENT) << k;
        if (bLightMapped || !bLid) {  // plain's lid reflects on stage 1 itself
            EXPECT_EQ(snapshot.state.tss[1][D3DTSS_COLOROP],
                      static_cast<DWORD>(bLightMapped ? D3DTOP_MODULATE2X : D3DTOP_MODULATE))
                << k;
            EXPECT_EQ(snapshot.textures[1] != nullptr, bLightMapped) << k;
        }
        if (bLid) {
            const int nStage = bLightMapped ? 2 : 1;
            EXPECT_NE(snapshot.textures[static_cast<std::size_t>(nStage)], nullptr) << k;
            EXPECT_EQ(snapshot.state.tss[nStage][D3DTSS_TEXCOORDINDEX], 0x30000u) << k;
        }
    }
    // Stage 1: emptied at the start, bound for a, emptied for plain, bound again for the lid
    // batch's a, emptied for plain, then plain's reflection sets and resets it: b never rebinds
    // what a bound.
    std::size_t nStageOne = 0, nMaterials = 0;
    for (std::size_t i = nCallsBefore; i < m_pLog->Calls().size(); ++i) {
        const auto& call = m_pLog->Calls()[i];
        if (std::string(call.szMethod) == "SetTexture" && call.a == 1) ++nStageOne;
        // Writes of D3DRS_ZENABLE count the material setups. With three objects in each batch, a
        // setup per object would give 6 instead of 2.
        if (std::string(call.szMethod) == "SetRenderState" && call.a == D3DRS_ZENABLE) ++nMaterials;
    }
    EXPECT_EQ(nStageOne, 7u);
    EXPECT_EQ(nMaterials, 2u) << "each batch's material once";
}

TEST_F(StaticPasses, AnEmptyAlphaListStillSetsAndResetsTheStates) {
    CStandardMeshObject crate(&m_Crate);
    crate.m_nVisible = 1;
    m_Standard = {&crate};
    Fill();
    // Run for its effect on the queue: the crate has no blended item, so the alpha pass starts
    // with an empty list.
    Opaque();
    const CVector3 camera(0, 0, 0), view(1, 0, 0);
    EXPECT_EQ(m_Renderer.SortAlphaObjects(&camera, &view), 0);
    const std::size_t nCalls = m_pLog->Calls().size();
    const std::size_t nDraws = m_pLog->DrawCount();
    EXPECT_EQ(Alpha(), 0);
    EXPECT_EQ(m_pLog->DrawCount(), nDraws);
    std::vector<DWORD> zWrites;
    for (std::size_t i = nCalls; i < m_pLog->Calls().size(); ++i) {
        const auto& call = m_pLog->Calls()[i];
        if (std::string(call.szMethod) == "SetRenderState" && call.a == D3DRS_ZWRITEENABLE)
            zWrites.push_back(call.b);
    }
    // Depth writes go off once and on again once, so a frame without blended items still hands
    // later drawing a device that writes depth.
    EXPECT_EQ(zWrites, (std::vector<DWORD>{0, 1}));
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), 1u);
    // Without buffers neither pass touches the device.
    CStaticObjectRenderer none;
    // This renderer never had Create called. Both passes are called outside a scene here and must
    // return 0.
    EXPECT_EQ(none.Render(&m_renderer, &m_Colour, -1, -1), 0);
    EXPECT_EQ(none.RenderAlpha(&m_renderer, &m_Colour, -1, -1), 0);
}

}  // namespace
