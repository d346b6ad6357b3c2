// The sprite pack on the recording device: what a pack grants and refuses, the indices and
// triangles of each batch kind, the room an overflowing batch leaves, and the draw order of
// ungrouped batches and of groups by their distance from the near plane.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/math/Plane.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "render/effects/SpritePack.h"

namespace {

using SpritePackDraw = texture_test::RecordRendererTest;

// Exercises CSpritePack by locking vertex room, committing it as batches and reading back offsets,
// indices and counts, then by rendering into the recording device. LockVertices comes before
// AddBatch, batches added between BeginGroup and EndGroup belong to that group, SortGroups
// precedes Render where depth order matters, and Reset opens the next frame. Tests on the fixture
// read the recorded calls and states from m_pLog, while the others need no device. Overflow
// messages are captured from stderr and counted by CountLines, which counts occurrences of the
// text and not lines.
int CountLines(const std::string& text, const std::string& needle) {
    int n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// Locks and commits n vertices of the kind; the batch number or -1.
int AddPiece(CSpritePack& pack, std::uint32_t n, int nType, int nSrc = D3DBLEND_SRCALPHA,
             int nDest = D3DBLEND_INVSRCALPHA) {
    // The locked vertices are never filled, because these tests look at counts, offsets and device
    // states and not at what is drawn.
    if (pack.LockVertices(n) == nullptr) return -1;
    return pack.AddBatch(n, nType, nullptr, nSrc, nDest);
}

// z is the near face and the box reaches 10 units further, so distances from the near plane are
// expected from z itself.
CBoundBox BoxAtDepth(float z) {
    return CBoundBox(CVector3(-1.0f, -1.0f, z), CVector3(1.0f, 1.0f, z + 10.0f));
}

TEST(SpritePackRoom, GrantsBelowTheCapacityOnly) {
    struct Row {
        std::uint32_t nUsed;
        std::uint32_t nRequest;
        bool bGranted;
    };
    // Used plus requested must stay below the capacity: 39000 + 999 = 39999 is granted, 39000 +
    // 1000 = 40000 is not. A request for 0 is refused as well.
    const Row rows[] = {
        {0, 39999, true}, {0, 40000, false}, {0, 0, false},        {0, 40001, false},
        {39000, 999, true}, {39000, 1000, false}, {0, 0xFFFFFFFFu, false},
    };
    for (const Row& row : rows) {
        CSpritePack pack(40000, 60000);
        if (row.nUsed > 0) {
            // Type 99 is no known kind, so it takes vertices but no indices and only the vertex
            // room is under test.
            ASSERT_EQ(AddPiece(pack, row.nUsed, 99), 0);
        }
        ::testing::internal::CaptureStderr();
        SpriteVertex* pRoom = pack.LockVertices(row.nRequest);
        (void)::testing::internal::GetCapturedStderr();
        EXPECT_EQ(pRoom != nullptr, row.bGranted) << row.nUsed << " used, " << row.nRequest << " asked";
        if (pRoom != nullptr) {
            // Granted room starts right behind the committed vertices, with no gap.
            EXPECT_EQ(pRoom, pack.GetVertices() + row.nUsed);
        }
    }
}

TEST(SpritePackRoom, RefusalIsLoggedOnceOverManyFrames) {
    CSpritePack pack(40000, 60000);
    ::testing::internal::CaptureStderr();
    // Reset clears the frame but must not re-arm the message, or a pack that is too small would
    // log on each frame.
    for (int nFrame = 0; nFrame < 20; ++nFrame) {
        EXPECT_EQ(pack.LockVertices(40000), nullptr);
        EXPECT_EQ(pack.AddBatch(40000, kSpriteQuads, nullptr, 0, 0), -1);  // nothing was locked
        pack.Reset();
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(log, "vertex overflow"), 1) << log;
    // The text names as many free as requested, and the request still fails because the capacity
    // itself is out of reach.
    EXPECT_NE(log.find("40000 vertices requested, 40000 free"), std::string::npos) << log;
}

TEST(SpritePackBatches, IndicesAndTrianglesByKind) {
    struct Row {
        const char* szCase;
        int nType;
        std::uint32_t nVertices;
        std::uint32_t nTriangles;
        std::vector<std::uint16_t> indices;  // all of them, or the first six when there are more
        std::uint32_t nIndexCount;
    };
    // Quads take 4 vertices, 2 triangles and 6 indices each: 48 vertices make 12 quads, 24
    // triangles and 72 indices. Leftover vertices are committed but get no index. Strips and fans
    // use one index per vertex and make n - 2 triangles, never fewer than 0.
    const Row rows[] = {
        {"12 quads", kSpriteQuads, 48, 24, {0, 1, 2, 1, 2, 3}, 72},
        {"one quad", kSpriteQuads, 4, 2, {0, 1, 2, 1, 2, 3}, 6},
        {"quads with 2 extra vertices", kSpriteQuads, 6, 2, {0, 1, 2, 1, 2, 3}, 6},
        {"too few for a quad", kSpriteQuads, 3, 0, {}, 0},
        {"strip of 4", kSpriteStrip, 4, 2, {0, 1, 2, 3}, 4},
        {"strip of 2", kSpriteStrip, 2, 0, {0, 1}, 2},
        {"strip of 1", kSpriteStrip, 1, 0, {0}, 1},
        {"fan of 6", kSpriteFan, 6, 4, {0, 1, 2, 3, 4, 5}, 6},
        {"unknown type", 3, 4, 0, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szCase);
        CSpritePack pack(1000, 1000);
        ASSERT_EQ(AddPiece(pack, 2, kSpriteStrip), 0);  // a batch before, so offsets are not 0
        ASSERT_EQ(AddPiece(pack, row.nVertices, row.nType), 1);
        const SpriteBatch& batch = pack.GetBatches().at(1);
        EXPECT_EQ(batch.nType, row.nType);
        EXPECT_EQ(batch.nPrimitiveCount, row.nTriangles);
        EXPECT_EQ(batch.nVertexCount, row.nVertices);
        // The vertex offset is in bytes, the index offset below in elements.
        EXPECT_EQ(batch.nFirstVertex, 2 * kSpriteVertexStride);
        EXPECT_EQ(batch.nFirstIndex, 2);
        EXPECT_EQ(pack.GetUsedVertices(), 2 + row.nVertices);  // every vertex is committed
        EXPECT_EQ(pack.GetUsedIndices(), 2 + row.nIndexCount);
        const std::uint16_t* pFirst = pack.GetIndices() + batch.nFirstIndex;
        // Indices count from the batch's own first vertex, so they start at 0 although two
        // vertices lie before it.
        EXPECT_EQ(std::vector<std::uint16_t>(pFirst, pFirst + row.indices.size()), row.indices);
    }
}

TEST(SpritePackBatches, QuadIndicesPastHalfTheSixteenBitRangeStayPositive) {
    CSpritePack pack(40000, 60000);
    // 9000 quads need 54000 indices, which stays below the 60000 available.
    ASSERT_EQ(AddPiece(pack, 36000, kSpriteQuads), 0);
    EXPECT_EQ(pack.GetBatches()[0].nPrimitiveCount, 18000u);
    // The last index is above 32767, so passing through a signed 16-bit value would turn it into
    // 35999 - 65536 = -29537.
    EXPECT_EQ(pack.GetIndices()[53999], 35999);
    // The last quad is number 8999: its indices start at 8999 x 6 = 53994 and its vertices at 8999
    // x 4 = 35996.
    EXPECT_EQ(pack.GetIndices()[53994], 35996);
}

TEST(SpritePackBatches, IndexOverflowLeavesAnEmptyBatchWhoseRoomTheNextReuses) {
    CSpritePack pack(100, 12);
    ::testing::internal::CaptureStderr();
    for (int nFrame = 0; nFrame < 3; ++nFrame) {
        pack.BeginGroup(BoxAtDepth(10.0f));
        SpriteVertex* pFirst = pack.LockVertices(8);
        ASSERT_NE(pFirst, nullptr);
        EXPECT_EQ(pack.AddBatch(8, kSpriteQuads, nullptr, 0, 0), -1);  // 12 indices reach the capacity
        // The refused batch keeps its record with no triangles, so it holds number 0 and the next
        // batch gets number 1.
        ASSERT_EQ(pack.GetBatches().size(), 1u);
        EXPECT_EQ(pack.GetBatches()[0].nPrimitiveCount, 0u);
        EXPECT_EQ(pack.GetUsedVertices(), 0u);
        EXPECT_EQ(pack.GetUsedIndices(), 0u);
        // The same address comes back, since the refused vertices were never counted as used.
        EXPECT_EQ(pack.LockVertices(3), pFirst);
        EXPECT_EQ(pack.AddBatch(3, kSpriteStrip, nullptr, 0, 0), 1);
        EXPECT_EQ(pack.GetBatches()[1].nFirstVertex, 0);
        pack.EndGroup();
        ASSERT_EQ(pack.GetGroupCount(), 1);
        EXPECT_EQ(pack.GetGroup(0)->batches, std::vector<int>{1});  // the refused batch joins no group
        pack.Reset();
    }
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(CountLines(log, "index overflow"), 1) << log;
    EXPECT_NE(log.find("12 indices requested, 12 free"), std::string::npos) << log;
}

TEST_F(SpritePackDraw, UngroupedFirstThenFarGroupsFirstAndNotANumberLast) {
    CSpritePack pack(1000, 1000);
    const float fNan = std::numeric_limits<float>::quiet_NaN();
    // Each piece has its own triangle count, so the draw order shows which one was drawn.
    pack.BeginGroup(CBoundBox(CVector3(fNan, 0.0f, 0.0f), CVector3(1.0f, fNan, 1.0f)));
    ASSERT_GE(AddPiece(pack, 7, kSpriteFan), 0);  // 5 triangles
    pack.EndGroup();
    pack.BeginGroup(BoxAtDepth(100.0f));
    ASSERT_GE(AddPiece(pack, 6, kSpriteFan, D3DBLEND_ONE, D3DBLEND_ONE), 0);  // 4
    pack.EndGroup();
    ASSERT_GE(AddPiece(pack, 4, kSpriteQuads, D3DBLEND_SRCCOLOR, D3DBLEND_ONE), 0);  // 2, ungrouped
    pack.BeginGroup(BoxAtDepth(300.0f));
    ASSERT_GE(AddPiece(pack, 5, kSpriteStrip), 0);  // 3
    ASSERT_GE(AddPiece(pack, 2, kSpriteStrip), 0);  // 0: skipped
    pack.EndGroup();
    ASSERT_GE(AddPiece(pack, 4, 9), 0);  // no triangles: never reaches the device

    // This plane measures z - 1, so the boxes at 300 and 100 lie at 299 and 99. The group added
    // first has a NaN distance and must still end up last, although NaN compares false with
    // everything.
    pack.SortGroups(CPlane(0.0f, 0.0f, 1.0f, -1.0f));
    EXPECT_FLOAT_EQ(pack.GetGroup(0)->fDistance, 299.0f);
    EXPECT_FLOAT_EQ(pack.GetGroup(1)->fDistance, 99.0f);
    EXPECT_TRUE(std::isnan(pack.GetGroup(2)->fDistance));
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    // Render returns the number of triangles drawn.
    EXPECT_EQ(pack.Render(&m_renderer), 2 + 3 + 4 + 5);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);

    // Six batches were added, but the strip of 2 and the unknown type have no triangles and make
    // no draw.
    ASSERT_EQ(m_pLog->DrawCount(), 4u);
    const UINT expected[] = {2, 3, 4, 5};
    const D3DPRIMITIVETYPE types[] = {D3DPT_TRIANGLELIST, D3DPT_TRIANGLESTRIP, D3DPT_TRIANGLEFAN, D3DPT_TRIANGLEFAN};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(m_pLog->Draw(k).nPrimitives, expected[k]) << k;
        EXPECT_EQ(m_pLog->Draw(k).type, types[k]) << k;
        EXPECT_STREQ(m_pLog->Draw(k).szMethod, "DrawIndexedPrimitiveUP");
        // Sprites are drawn without writing depth, so one cannot hide another drawn after it. The
        // state is TRUE again once Render is done.
        EXPECT_EQ(m_pLog->StateAtDraw(k).state.rs[D3DRS_ZWRITEENABLE], static_cast<DWORD>(FALSE));
        EXPECT_EQ(m_pLog->StateAtDraw(k).state.rs[D3DRS_FOGENABLE], static_cast<DWORD>(FALSE));
        EXPECT_EQ(m_pLog->StateAtDraw(k).state.fvf, kSpriteVertexFvf);
    }
    EXPECT_EQ(m_pLog->StateAtDraw(0).state.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCCOLOR));
    // Draw 2 is the group at depth 100, the one added with ONE for both factors, so each batch
    // brings its own blend.
    EXPECT_EQ(m_pLog->StateAtDraw(2).state.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(m_pLog->StateAtDraw(2).state.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(DeviceRenderState(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));

    pack.Reset();
    EXPECT_EQ(pack.GetGroupCount(), 0);
    EXPECT_EQ(pack.GetUsedVertices(), 0u);
    EXPECT_TRUE(pack.GetBatches().empty());
}

TEST_F(SpritePackDraw, AnEmptyPackMakesNoDeviceCall) {
    CSpritePack pack(1000, 1000);
    pack.BeginGroup(BoxAtDepth(10.0f));  // a group without batches is still no batch
    pack.EndGroup();
    pack.SortGroups(CPlane(0.0f, 0.0f, 1.0f, -1.0f));
    // Taken right before Render, so that only its own calls count. Even setting and restoring
    // states would show up here.
    const size_t nCalls = m_pLog->Calls().size();
    EXPECT_EQ(pack.Render(&m_renderer), 0);
    EXPECT_EQ(m_pLog->Calls().size(), nCalls);
}

TEST_F(SpritePackDraw, GroupRecordsAreReusedFromFrameToFrame) {
    CSpritePack pack(1000, 1000);
    // Holds addresses and not contents: the records must survive Reset and be filled again in
    // place.
    std::vector<const SpriteGroup*> firstFrame;
    for (int nFrame = 0; nFrame < 3; ++nFrame) {
        for (int n = 0; n < 5; ++n) {
            pack.BeginGroup(BoxAtDepth(10.0f * static_cast<float>(n)));
            ASSERT_GE(AddPiece(pack, 4, kSpriteQuads), 0);
            pack.EndGroup();
        }
        std::vector<const SpriteGroup*> groups;
        // Collected after all five groups exist, so growth within the first frame cannot leave old
        // addresses in the list.
        for (int n = 0; n < pack.GetGroupCount(); ++n) groups.push_back(pack.GetGroup(n));
        if (nFrame == 0) firstFrame = groups;
        EXPECT_EQ(groups, firstFrame);
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        // Five groups of one quad each make 10 triangles.
        EXPECT_EQ(pack.Render(&m_renderer), 10);
        ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
        pack.Reset();
    }
}

}  // namespace
