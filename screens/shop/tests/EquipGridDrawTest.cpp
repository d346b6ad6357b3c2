// The equipment grid's drawing on the recording device: the hit rectangles at three back-buffer
// sizes, the thumb's size, the slot looks, the list's row backgrounds and time lines, the money
// line, the window's place, the list's slide, and the preview soldier's states and buffers.
#include <kv/d3d8/CallLog.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/FakeClock.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/tables/ItemData.h"
#include "models/char/CharMesh.h"
#include "models/char/tests/CharTestSupport.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomSlots.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "screens/shop/tests/EquipGridTestSupport.h"
#include "screens/shop/tests/SpriteQuads.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharMeshes.h"
#include "soldier/chars/models/CharModel.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"
#include "ui/font/GUIText.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/manager/UIRows.h"
#include "ui/toolkit/IconTextures.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace equip_grid_draw_test {
namespace {

using equip_grid_test::CLaidOutGrid;
using shop_test::CQuad;
using shop_test::FindQuad;

// Written with backslashes, as the texture lookup gets it; Escaped doubles them for the script,
// and the file on disk stands under Texture with forward slashes.
constexpr const char* kAtlasName = "UI\\Temp\\EquipGridTest.dds";
constexpr DWORD kWhite = 0xFFFFFFFFu;
// Direct3D colours are ARGB: the top byte 0x7F is about half opacity over unchanged white.
constexpr DWORD kHalfWhite = 0x7FFFFFFFu;
constexpr DWORD kTimeGrey = 0xFF737373u;
// Where the grid stands at 1024 x 768: in the lobby and while a map is loaded.
constexpr float kLobbyX = 8, kLobbyY = 59, kBattleX = 16, kBattleY = 55;

// An inventory position of the session's list: the code, kind 1, one piece, the expiry (year,
// month, day and hour as two digits each), no branch.
std::string Position(const char* szCode, const char* szExpiry = "29123123") {
    // Position("DB04") gives "DB04-1-1-29123123-0-0-0-0-0"; several positions are joined with
    // commas before ParseItemList reads them.
    return std::string(szCode) + "-1-1-" + szExpiry + "-0-0-0-0-0";
}

// Fixture with a shown grid, laid out for 1024 x 768, a client session with four open slots and a
// white texture standing in for the pictures. Tests change the session or the grid, call Frame and
// look for quads by place and size. Much of what SetUp fills is global, so TearDown has to put it
// back before the next test.
class EquipGridDrawTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        ASSERT_TRUE(equip_grid_test::LoadDemoTables());
        UI::ClearRows();
        std::string script;
        // The three texture ids share one atlas, so a test tells pictures apart by their source
        // coordinates u and v and not by their texture.
        for (const char* szId : {"tex11", "tex14", "tex15"})
            script += std::string(szId) + " = '" + Escaped(kAtlasName) + "' ";
        // Each text id is given itself as its text, so an expected line can be spelled with ids:
        // "1m274_7 1m274_8" is one day and one hour.
        for (const char* szId : {"m882", "m949", "m949_1", "m274_7", "m274_8", "m703", "m408_1"})
            script += std::string(szId) + " = '" + szId + "' ";
        script += "m220 = 'R'";
        ASSERT_STREQ(RunScriptString(script.c_str()), "::PROCESS SUCCESS");
        // Taken before the temporary tree is made, so that TearDown can return the thread to the
        // directory it had.
        m_strSavedDir = platform::fs::GetThreadDirectory();
        std::vector<font_test::TestGlyph> glyphs;
        for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, 5, 13, 1});
        // Fonts on the device, so every text leaves a quad of its own colour.
        ASSERT_NO_FATAL_FAILURE(toolkit_test::MakeSkinFontsFrom(font_test::FontFileBytes(glyphs), &App()));
        (void)g_DataManager.finalize();
        m_tree.emplace();
        // The atlas has to be on disk before the data folders are set up and before the grid is
        // created, because its texture is asked for right after Create. Its pixels are all opaque
        // white.
        ASSERT_TRUE(m_tree->WriteFile(
            "Texture/UI/Temp/EquipGridTest.dds",
            formats::WriteSpriteDds(512, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFFFu; })));
        ASSERT_EQ(SetupDataFolders(), 1);
        g_pClientSession = new CClientSession();
        g_pClientSession->ParseSlotFlags("F,F,F,F");  // slots 0 to 3 open
        (void)m_grid.Create(&App());
        CBaseTexture* pAtlas = GUI::GetTexture(GUI::FindTexture(kAtlasName));
        ASSERT_NE(pAtlas, nullptr);
        // The tables borrow the texture pointer and do not own it; TearDown empties them so that
        // no later test finds it there.
        g_WeaponIconTextures.assign(10, pAtlas);  // every demo weapon has its atlas
        g_VehicleIconTextures.assign(1, pAtlas);
        (void)m_grid.SetState(CGUIWindow::kStateShown);
        m_grid.LayOut(1024, 768);
        // The scene stays open for the whole test, which lets the tests call Render directly;
        // TearDown ends it.
        ASSERT_EQ(App().BeginScene(), D3D_OK);
        m_pAppLog = platform::d3d::GetMutableCallLog(App().m_pd3dDevice.get());
        ASSERT_NE(m_pAppLog, nullptr);
    }
    // Undoes SetUp after hiding the grid: the mesh, level flag, icon tables and session are
    // globals that outlive the fixture. The saved directory comes back before the temporary tree
    // is destroyed, and the base fixture is torn down last.
    void TearDown() override {
        (void)App().EndScene();
        (void)App().SetTexture(0, nullptr);
        (void)m_grid.SetState(CGUIWindow::kStateHidden);
        g_pThirdPersonMesh[0] = nullptr;
        g_bLevelLoaded.store(0);
        g_WeaponIconTextures.clear();
        g_VehicleIconTextures.clear();
        delete g_pClientSession;
        g_pClientSession = nullptr;
        (void)g_GUISkin.CreateFonts(nullptr, nullptr);
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        m_tree.reset();
        UI::ClearRows();
        LobbyBoxFixture::TearDown();
    }
    static CRenderer& App() { return room_fakes::Renderer(); }
    // Doubles each backslash, since the script reads a single one as the start of an escape:
    // UI\Temp becomes UI\\Temp in the script text and UI\Temp again in the string it defines.
    static std::string Escaped(const char* sz) {
        std::string out;
        for (const char* p = sz; *p != '\0'; ++p)
            out += *p == '\\' ? std::string("\\\\") : std::string(1, *p);
        return out;
    }
    // One frame of the grid; the quads it drew.
    std::vector<CQuad> Frame() {
        // The log grows over the whole test, so the count before Render marks where this frame's
        // draws begin.
        const std::size_t nFirst = m_pAppLog->DrawCount();
        (void)m_grid.Render(&App());
        return shop_test::QuadsSince(*m_pAppLog, nFirst);
    }

    std::string m_strSavedDir;
    std::optional<platform::testing::TempInstallTree> m_tree;
    CLaidOutGrid m_grid;
    // Borrowed from the renderer's device; it is null until the end of SetUp.
    platform::d3d::CCallLog* m_pAppLog = nullptr;
};

// Left, top, right, bottom.
struct CRect4 {
    int l, t, r, b;
};

// Uses EXPECT and not ASSERT, so one wrong side does not hide the other three.
void ExpectRect(const CRectangle& rc, const CRect4& want, const char* szWhat) {
    EXPECT_EQ(rc.left, want.l) << szWhat;
    EXPECT_EQ(rc.top, want.t) << szWhat;
    EXPECT_EQ(rc.right, want.r) << szWhat;
    EXPECT_EQ(rc.bottom, want.b) << szWhat;
}

// The expected rectangles are relative to the window's corner and rounded to whole pixels after
// scaling. Slot 7 begins at 82 + 63 * 7 = 523 rows. At 1280 x 1024 that is 523 * 1.25 = 653.75, so
// 654; at 1600 x 900 the factor is 900 / 768 = 1.171875, which gives 612.9, so 613.
TEST_F(EquipGridDrawTest, HitRectanglesFollowTheLayoutAtEveryBackBufferSize) {
    struct CCase {
        unsigned nWidth, nHeight;
        CRect4 branch0, branch4, slot7, tab2, row3, thumb, panel;
    };
    // The list slid out (200), five rows with the first row 1.
    const CCase cases[] = {
        {1024,
         768,
         {16, 37, 102, 71},
         {360, 37, 446, 71},
         {246, 523, 438, 585},
         {302, 596, 434, 622},
         {463, 447, 599, 557},
         {602, 213, 608, 563},
         {431, 78, 629, 592}},
        // 1024 rows count as 960: both factors are 1.25.
        {1280,
         1024,
         {20, 46, 128, 89},
         {450, 46, 558, 89},
         {308, 654, 548, 731},
         {378, 745, 543, 778},
         {579, 559, 749, 696},
         {753, 266, 760, 704},
         {539, 98, 786, 740}},
        {1600,
         900,
         {25, 43, 159, 83},
         {563, 43, 697, 83},
         {384, 613, 684, 686},
         {472, 698, 678, 729},
         {723, 524, 936, 653},
         {941, 249, 950, 660},
         {673, 91, 983, 694}},
    };
    // One grid is laid out again for each size, so the cases also show that nothing of the
    // previous size remains in the rectangles.
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.nWidth) + " x " + std::to_string(c.nHeight));
        m_grid.SetListRows(5, 1);
        m_grid.LayOut(c.nWidth, c.nHeight);
        m_grid.SetListSlide(200.0f);
        ExpectRect(m_grid.BranchRect(0), c.branch0, "branch 0");
        ExpectRect(m_grid.BranchRect(4), c.branch4, "branch 4");
        ExpectRect(m_grid.SlotRect(7), c.slot7, "slot 7");
        ExpectRect(m_grid.TabRect(2), c.tab2, "tab 2");
        ExpectRect(m_grid.ListRowRect(3), c.row3, "list row 3");
        ExpectRect(m_grid.ThumbRect(), c.thumb, "thumb");
        ExpectRect(m_grid.ListPanelRect(), c.panel, "list panel");
    }
}

// The thumb's track is 438 long and four rows are visible. With five rows the thumb is 438 * 4 / 5
// = 350.4 long, and with first row 1 it starts at 438 * 1 / 5 = 87.6. Both together fill the track
// exactly, because row 1 is the last possible first row.
TEST_F(EquipGridDrawTest, ThumbSizeByRowCount) {
    m_grid.SetListRows(5, 0);
    EXPECT_FLOAT_EQ(m_grid.ThumbLength(), 350.4f);
    m_grid.SetListRows(5, 1);
    EXPECT_FLOAT_EQ(m_grid.ThumbTop(), 87.6f);
    m_grid.SetListRows(4, 0);
    EXPECT_FLOAT_EQ(m_grid.ThumbLength(), 0.0f) << "four rows fit: no thumb";
    // Before the first drawing the count is 0, which counts as 1.
    m_grid.SetListRows(0, 1);
    EXPECT_FLOAT_EQ(m_grid.ThumbTop(), 438.0f);
    m_grid.LayOut(1024, 768);
    // 125 is the track's top, 78 for the panel plus 47. The thumb's top adds 438, which leaves
    // four more track lengths down to the expected bottom: 125 + 438 + 1752 = 2315.
    EXPECT_EQ(m_grid.ThumbRect().bottom, 125 + 5 * 438);
}

TEST_F(EquipGridDrawTest, SlotLooksSelectedHoveredOpenAndClosed) {
    m_grid.SetSelectedSlot(1);
    m_grid.SetHover(2, -1, -1);
    std::vector<CQuad> quads = Frame();
    struct CCase {
        int nSlot;
        float v;
        DWORD argb;
    };
    // The three looks lie 62 rows apart in the atlas, one frame height: 308 plain, 370
    // highlighted, 432 closed. Selection and hover share the highlighted picture and differ in
    // opacity alone.
    const CCase cases[] = {
        {0, 308, kWhite}, {1, 370, kWhite}, {2, 370, kHalfWhite},
        {3, 308, kWhite}, {4, 432, kWhite}, {7, 432, kWhite},  // closed
    };
    for (const CCase& c : cases) {
        // Slots are 62 high and stand 63 apart, so slot 2 is looked for at 82 + 126 = 208 rows
        // below the window's corner.
        const CQuad* q = FindQuad(quads, kLobbyX + 246, kLobbyY + 82 + 63 * c.nSlot, 192, 62);
        ASSERT_NE(q, nullptr) << "slot " << c.nSlot;
        EXPECT_EQ(q->v, c.v) << "slot " << c.nSlot;
        EXPECT_EQ(q->argb, c.argb) << "slot " << c.nSlot;
    }
    // The arrow: the selected one's picture for slot 1 only; a closed slot has none.
    ASSERT_NE(FindQuad(quads, kLobbyX + 421, kLobbyY + 82 + 63 + 22, 9, 17), nullptr);
    // The arrow's two pictures are 17 rows apart, its own height: 384 for the selected slot, 401
    // for an open one that is not selected. Hovering slot 2 does not change its arrow.
    EXPECT_EQ(FindQuad(quads, kLobbyX + 421, kLobbyY + 82 + 63 + 22, 9, 17)->v, 384);
    EXPECT_EQ(FindQuad(quads, kLobbyX + 421, kLobbyY + 82 + 63 * 2 + 22, 9, 17)->v, 401);
    EXPECT_EQ(FindQuad(quads, kLobbyX + 421, kLobbyY + 82 + 63 * 4 + 22, 9, 17), nullptr);

    // Both selected and hovered: opaque.
    m_grid.SetHover(1, -1, -1);
    quads = Frame();
    ASSERT_NE(FindQuad(quads, kLobbyX + 246, kLobbyY + 82 + 63, 192, 62), nullptr);
    EXPECT_EQ(FindQuad(quads, kLobbyX + 246, kLobbyY + 82 + 63, 192, 62)->argb, kWhite);
}

TEST_F(EquipGridDrawTest, EquippedWeaponShowsItsIconAndAnItemWithoutIconOnlyItsFrame) {
    // Puts the weapon in slot 0 of branch 0. Its icon stands 43 right of and 6 below the frame's
    // corner (289 - 246 and 88 - 82), and the icon of the next slot would be 63 rows lower.
    g_pClientSession->ParseEquipment("DB04", 0);
    ASSERT_TRUE(g_pClientSession->HasEquippedItem(0, 0));
    std::vector<CQuad> quads = Frame();
    EXPECT_NE(FindQuad(quads, kLobbyX + 289, kLobbyY + 88, 121, 51), nullptr);
    EXPECT_EQ(FindQuad(quads, kLobbyX + 289, kLobbyY + 88 + 63, 121, 51), nullptr) << "an empty slot";
    // Without its icon atlas the weapon's slot keeps its frame and draws no icon.
    g_WeaponIconTextures.clear();
    quads = Frame();
    EXPECT_EQ(FindQuad(quads, kLobbyX + 289, kLobbyY + 88, 121, 51), nullptr);
    EXPECT_NE(FindQuad(quads, kLobbyX + 246, kLobbyY + 82, 192, 62), nullptr);
}

TEST_F(EquipGridDrawTest, ScrolledListKeepsTheRowZeroBackgroundAndDrawsTheThumb) {
    // Slot 0 of branch 0 takes B, C and G: its basic item and four account weapons, five rows.
    g_pClientSession->ParseItemList(
        (Position("DB04") + "," + Position("DC01") + "," + Position("DG03") + "," + Position("DB05")).c_str(),
        -1);
    m_grid.SetSelectedSlot(0);
    m_grid.SetListSlide(200.0f);
    (void)Frame();
    // The rows are counted while the grid draws, so a frame has to come before this check and
    // before the wheel, which needs the count to know how far it may scroll.
    ASSERT_EQ(m_grid.GetRowCount(), 5);
    (void)m_grid.Wheel(-120);
    // -120 is one notch of the wheel towards the user and moves the list by one row. With five
    // rows and four visible, 1 is as far as it goes.
    ASSERT_EQ(m_grid.GetFirstRow(), 1);
    const std::vector<CQuad> quads = Frame();
    const float px = kLobbyX + 431, py = kLobbyY + 78;
    const CQuad* pTop = FindQuad(quads, px + 32, py + 46, 136, 106);
    ASSERT_NE(pTop, nullptr);
    EXPECT_EQ(pTop->u, 0);
    EXPECT_EQ(pTop->v, 210) << "the top row of a scrolled list has row 0's background";
    // Backgrounds go by the place on the screen and not by the list index: the top place takes
    // source column 0, the three below it column 359, each 110 rows further down.
    for (int i = 1; i < 4; ++i) {
        const CQuad* pRow = FindQuad(quads, px + 32, py + 46 + 110 * i, 136, 106);
        ASSERT_NE(pRow, nullptr) << i;
        EXPECT_EQ(pRow->u, 359) << i;
    }
    EXPECT_EQ(FindQuad(quads, px + 32, py + 46, 136, 106)->u, 0);
    // The account weapon stands in the top row; the information box is not drawn.
    EXPECT_NE(FindQuad(quads, px + 40, py + 52, 121, 51), nullptr);
    for (const CQuad& q : quads) EXPECT_FALSE(q.u == 222 && q.v == 309) << "information box";
    const CQuad* pThumb = nullptr;
    // The thumb has no fixed height to search by, so it is recognised by its x and its source
    // column 199.
    for (const CQuad& q : quads)
        if (q.x == px + 171 && q.u == 199) pThumb = &q;
    ASSERT_NE(pThumb, nullptr);
    EXPECT_FLOAT_EQ(pThumb->y, py + 47 + 87.6f);
    EXPECT_FLOAT_EQ(pThumb->h, 350.4f);
}

TEST_F(EquipGridDrawTest, InformationBoxTimeLineOnlyWhileTimeIsLeft) {
    platform::testing::FakeClock clock;  // local time 2026-01-01 00:00
    struct CCase {
        const char* szExpiry;
        const char* szLine;  // the time line, or null for none
    };
    // The clock stands at midnight, so 26010201 (2 January, 01 hours) is 90000 seconds away. That
    // is more than 86400 and splits into day 1, hour 1. An expiry equal to the clock leaves 0
    // seconds, below the minimum of 1, and gives no line.
    const CCase cases[] = {
        {"26010201", "* 1m274_7 1m274_8"},  // 25 hours left
        {"26010100", nullptr},              // expired this very second
        {"25123123", nullptr},              // expired
        {"00000000", nullptr},              // month and day 0, long past
        {"bad", nullptr},                   // no expiry read: undated
    };
    const float py = kLobbyY + 78;
    for (const CCase& c : cases) {
        g_pClientSession->ParseItemList(Position("CA01", c.szExpiry).c_str(), -1);
        const std::vector<CQuad> quads = Frame();
        float fWidth = 0.0f;
        int nQuads = 0;
        // Picks the time line's glyphs by colour and by a band of 24 rows, then adds their widths.
        // All glyphs of the test font have the same measures, so the sum tells how many characters
        // were drawn.
        for (const CQuad& q : quads)
            if (q.argb == kTimeGrey && q.y >= py + 127 && q.y < py + 127 + 24) fWidth += q.w, ++nQuads;
        if (c.szLine == nullptr) {
            EXPECT_EQ(nQuads, 0) << c.szExpiry;
        } else {
            EXPECT_GT(nQuads, 0) << c.szExpiry;
            EXPECT_FLOAT_EQ(fWidth, static_cast<float>(GUI::GetTextWidth(g_GUISkin.GetBoldFont(), c.szLine)))
                << c.szExpiry;
        }
    }
}

TEST_F(EquipGridDrawTest, AccountRowsShowTheirTimeLeftAndAnExpiredRowNone) {
    platform::testing::FakeClock clock;  // local time 2026-01-01 00:00
    // Slot 0 lists its basic item, then DB04 (one hour left) and DC01 (expired).
    g_pClientSession->ParseItemList(
        (Position("DB04", "26010101") + "," + Position("DC01", "25010100")).c_str(), -1);
    m_grid.SetSelectedSlot(0);
    m_grid.SetListSlide(200.0f);
    (void)Frame();
    // The first frame builds the list; this second one is drawn with the rows in place and is the
    // one examined.
    const std::vector<CQuad> quads = Frame();
    ASSERT_EQ(m_grid.GetRowCount(), 3);
    const float py = kLobbyY + 78;
    // Sums the widths of the white quads that begin within 20 rows of fTop. The row backgrounds
    // begin higher up, so what falls in the band is the text.
    auto whiteIn = [&](float fTop) {
        float fWidth = 0.0f;
        for (const CQuad& q : quads)
            if (q.argb == kWhite && q.y >= fTop && q.y < fTop + 20) fWidth += q.w;
        return fWidth;
    };
    // One hour is exactly 3600 seconds, which is not more than 3600, so the text is 60 minutes and
    // 0 seconds. The line stands 78 below its row: 46 + 110 + 78 = 234 for row 1, and 344 for row
    // 2.
    EXPECT_FLOAT_EQ(whiteIn(py + 234),
                    static_cast<float>(GUI::GetTextWidth(g_GUISkin.GetBoldFont(), "* 60m703 0m408_1")));
    EXPECT_FLOAT_EQ(whiteIn(py + 344), 0.0f) << "an expired row has no time line";
}

TEST_F(EquipGridDrawTest, MoneyPrintsTheWholeSixtyFourBitBalanceOutsideBattleOnly) {
    // Larger than 2147483647, the highest signed 32-bit number, so a balance narrowed on its way
    // to the text would print other digits.
    g_pClientSession->ownSlot.ridoz = 3000000000LL;
    std::vector<CQuad> quads = Frame();
    const float fTop = kLobbyY + 634;
    float fWidth = 0.0f;
    for (const CQuad& q : quads)
        if (q.argb == kWhite && q.y >= fTop && q.y < fTop + 20 && q.x >= kLobbyX + 133) fWidth += q.w;
    EXPECT_FLOAT_EQ(fWidth, static_cast<float>(GUI::GetTextWidth(g_GUISkin.GetBoldFont(), "R3000000000")));
    // Without this the comparison above would also hold if neither the text nor its measure had
    // any width.
    ASSERT_GT(fWidth, 0.0f);

    // While a map is loaded the grid stands elsewhere and shows no money.
    g_bLevelLoaded.store(1);
    // The slot frame is found at the battle position and no longer at the lobby position, which
    // shows that the window's place is chosen anew when drawing.
    quads = Frame();
    EXPECT_NE(FindQuad(quads, kBattleX + 246, kBattleY + 82, 192, 62), nullptr);
    EXPECT_EQ(FindQuad(quads, kLobbyX + 246, kLobbyY + 82, 192, 62), nullptr);
    EXPECT_EQ(m_grid.DrawMoney(&App(), kBattleX, kBattleY, 1.0f, 1.0f), 0);
}

TEST_F(EquipGridDrawTest, ListSlidesAtAThousandPixelsASecondWithinItsRange) {
    // At 1000 pixels a second, 0.05 seconds move the list by 50 pixels. Six frames would make 300,
    // and the slide stops at 200; on the way back one frame leaves 150, and five more stop at 0.
    g_fFrameTime = 0.05f;
    m_grid.SetSelectedSlot(0);
    (void)Frame();
    EXPECT_FLOAT_EQ(m_grid.GetListSlide(), 50.0f);
    for (int i = 0; i < 5; ++i) (void)Frame();
    EXPECT_FLOAT_EQ(m_grid.GetListSlide(), 200.0f);
    m_grid.SetSelectedSlot(-1);
    (void)Frame();
    EXPECT_FLOAT_EQ(m_grid.GetListSlide(), 150.0f);
    for (int i = 0; i < 5; ++i) (void)Frame();
    EXPECT_FLOAT_EQ(m_grid.GetListSlide(), 0.0f);
}

TEST_F(EquipGridDrawTest, HiddenGridDrawsNothing) {
    (void)m_grid.SetState(CGUIWindow::kStateHidden);
    const std::size_t nBefore = m_pAppLog->DrawCount();
    // A hidden grid answers 3; the unchanged draw count shows that it also sent nothing to the
    // device.
    EXPECT_EQ(m_grid.Render(&App()), 3);
    EXPECT_EQ(m_pAppLog->DrawCount(), nBefore);
}

// Adds a preview soldier to the grid fixture. The mesh belongs to the fixture, while the global
// table and the soldier's model merely point to it, so it has to outlive both.
class EquipGridPreviewTest : public EquipGridDrawTest {
protected:
    void SetUp() override {
        EquipGridDrawTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the code below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        m_pMesh = char_test::MeshOf(formats::MakeThirdPersonSoldier());
        // Has to be set before RebuildPreview, which gives the soldier's model the mesh found in
        // this table.
        g_pThirdPersonMesh[0] = m_pMesh.get();
        ASSERT_EQ(m_grid.RebuildPreview(), 1);
        ASSERT_NE(m_grid.GetPreview(), nullptr);
        ASSERT_NE(m_grid.GetPreview()->m_pModel, nullptr);
    }
    // The order matters: the preview goes first because its model points to the mesh, then the
    // base fixture clears the global pointer, and the mesh itself is released last.
    void TearDown() override {
        (void)m_grid.FreePreview();
        EquipGridDrawTest::TearDown();
        m_pMesh.reset();
    }
    std::unique_ptr<CCharMesh> m_pMesh;
};

// In a battle the preview wears the mesh of the team the player fights for, as the room's record
// of his slot says; in the lobby (no level) always the first team's. The slot is taken as the room
// answers make the player take it.
TEST_F(EquipGridPreviewTest, InABattleThePreviewWearsTheMeshOfThePlayersTeam) {
    // A second mesh object of the same shape. The test compares addresses, so the two sides can be
    // told apart although the soldiers look alike.
    const std::unique_ptr<CCharMesh> pSecond = char_test::MeshOf(formats::MakeThirdPersonSoldier());
    g_pThirdPersonMesh[1] = pSecond.get();
    CClientSession& session = *g_pClientSession;
    session.room.playerLimit = 16;
    const struct {
        const char* name;
        int nSlot;
        bool bLevel;
        int nSide;
    } cases[] = {{"team B's slot in a battle", 9, true, 1},
                 {"team A's slot in a battle", 2, true, 0},
                 {"team B's slot in the lobby", 9, false, 0},
                 {"an observer's entry", 33, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TakeOwnSlot(&session, c.nSlot, 0));
        g_bLevelLoaded.store(c.bLevel ? 1 : 0);
        // The mesh is chosen when the preview is built, so the slot and the level flag have to be
        // set before this call, and each case builds the preview again.
        ASSERT_EQ(m_grid.RebuildPreview(), 1);
        ASSERT_NE(m_grid.GetPreview()->m_pModel, nullptr);
        EXPECT_EQ(m_grid.GetPreview()->m_pModel->m_pMesh, g_pThirdPersonMesh[c.nSide]);
        // Empties the slot again, so that the next case's slot is the one the player holds.
        ASSERT_TRUE(ClearSlot(&session, c.nSlot));
    }
    (void)m_grid.FreePreview();
    // pSecond is destroyed at the end of this test, and the base TearDown resets entry 0 alone, so
    // entry 1 has to be cleared here.
    g_pThirdPersonMesh[1] = nullptr;
}

TEST_F(EquipGridPreviewTest, SoldierIsDrawnLitAndDepthTestedAndTheStatesComeBack) {
    const std::size_t nFirst = m_pAppLog->DrawCount();
    ASSERT_EQ(m_grid.RenderPreview(&App(), kLobbyX, kLobbyY, 1.0f, 1.0f), 1);
    std::size_t nModelDraw = m_pAppLog->DrawCount();
    // The soldier is the first draw with an index buffer. nModelDraw starts at the draw count, one
    // past the last draw, and keeps that value if none is found, which the ASSERT below catches.
    for (std::size_t k = nFirst; k < m_pAppLog->DrawCount(); ++k)
        if (m_pAppLog->Draw(k).pIndexBuffer != nullptr) nModelDraw = std::min(nModelDraw, k);
    ASSERT_LT(nModelDraw, m_pAppLog->DrawCount()) << "the soldier was drawn";
    // The states as they were at the soldier's draw; the device itself has already been given the
    // interface's states back by now.
    const platform::d3d::CDeviceState& s = m_pAppLog->StateAtDraw(nModelDraw).state;
    EXPECT_EQ(s.rs[D3DRS_ZENABLE], static_cast<DWORD>(TRUE));
    EXPECT_EQ(s.rs[D3DRS_LIGHTING], static_cast<DWORD>(TRUE));
    EXPECT_EQ(s.tss[0][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_MODULATE2X));
    EXPECT_EQ(s.lightEnabled & 1u, 1u);
    EXPECT_EQ(s.lights[0].Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(s.lights[0].Diffuse.r, 0.53f);
    EXPECT_FLOAT_EQ(s.lights[0].Ambient.g, 0.35f);
    EXPECT_FLOAT_EQ(s.lights[0].Direction.z, 1.0f);
    // The model's origin stands 158 right of and 560 below the corner, at depth 500, upright.
    const CMatrix4& world = m_grid.GetPreview()->m_pModel->m_WorldMatrix;
    EXPECT_FLOAT_EQ(world.m[3][0], kLobbyX + 158);
    EXPECT_FLOAT_EQ(world.m[3][1], kLobbyY + 560);
    EXPECT_FLOAT_EQ(world.m[3][2], 500.0f);
    // The projection maps a screen pixel to itself, shifted half a pixel.
    const D3DMATRIX& p = s.projection;
    // Undoes the viewport by hand: a clip coordinate times half the width plus half the width is a
    // pixel column, with 512 for a width of 1024. Rows use -384, because clip space points up and
    // the screen down. Pixel 100 is expected at 99.5, Direct3D 8's half-pixel shift between pixels
    // and texels.
    EXPECT_NEAR((100.0f * p.m[0][0] + p.m[3][0]) * 512.0f + 512.0f, 100.0f - 0.5f, 1e-3f);
    EXPECT_NEAR((200.0f * p.m[1][1] + p.m[3][1]) * -384.0f + 384.0f, 200.0f - 0.5f, 1e-3f);

    DWORD v = 0;
    // Asks the device itself and not the log, to see what the next interface draw would start
    // with.
    ASSERT_EQ(App().m_pd3dDevice->GetRenderState(D3DRS_ZENABLE, &v), D3D_OK);
    EXPECT_EQ(v, static_cast<DWORD>(FALSE));
    ASSERT_EQ(App().m_pd3dDevice->GetRenderState(D3DRS_LIGHTING, &v), D3D_OK);
    EXPECT_EQ(v, static_cast<DWORD>(FALSE));
    ASSERT_EQ(App().m_pd3dDevice->GetTextureStageState(0, D3DTSS_COLOROP, &v), D3D_OK);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_MODULATE));
    ASSERT_EQ(App().m_pd3dDevice->GetRenderState(D3DRS_ALPHABLENDENABLE, &v), D3D_OK);
    EXPECT_EQ(v, static_cast<DWORD>(TRUE));
    ASSERT_EQ(App().m_pd3dDevice->GetRenderState(D3DRS_CULLMODE, &v), D3D_OK);
    EXPECT_EQ(v, static_cast<DWORD>(D3DCULL_NONE)) << "the interface drawing that follows";
}

// The soldier is placed in screen pixels at every screen size, also where the interface counts 1024
// rows as 960: the projection maps a pixel to itself (half a pixel shifted) over the whole back
// buffer, so his feet stand 560 layout rows below the window's corner and not in the tab strip.
TEST_F(EquipGridPreviewTest, TheProjectionMapsScreenPixelsAtEverySize) {
    const struct {
        // The horizontal factor is the width over 1024 and the vertical one the counted height
        // over 768: 960 / 768 = 1.25 for 1024 rows.
        UINT nWidth, nHeight;
        float sx, sy;  // the grid's own factors
    } cases[] = {{1024, 768, 1.0f, 1.0f}, {1280, 1024, 1.25f, 1.25f}, {1600, 900, 1.5625f, 1.171875f}};
    CRenderer& r = App();
    // The renderer is shared by the tests, so its back-buffer description is kept here and put
    // back at the end. The loop changes the description alone; the device keeps its real size.
    const D3DSURFACE_DESC saved = r.m_d3dsdBackBuffer;
    for (const auto& c : cases) {
        r.m_d3dsdBackBuffer.Width = c.nWidth;
        r.m_d3dsdBackBuffer.Height = c.nHeight;
        const std::size_t nFirst = m_pAppLog->DrawCount();
        ASSERT_EQ(m_grid.RenderPreview(&r, kLobbyX * c.sx, kLobbyY * c.sy, c.sx, c.sy), 1);
        std::size_t nModelDraw = m_pAppLog->DrawCount();
        for (std::size_t k = nFirst; k < m_pAppLog->DrawCount(); ++k)
            if (m_pAppLog->Draw(k).pIndexBuffer != nullptr) nModelDraw = std::min(nModelDraw, k);
        ASSERT_LT(nModelDraw, m_pAppLog->DrawCount()) << c.nWidth << "x" << c.nHeight;
        const D3DMATRIX& p = m_pAppLog->StateAtDraw(nModelDraw).state.projection;
        const float fHalfW = static_cast<float>(c.nWidth) / 2.0f;
        const float fHalfH = static_cast<float>(c.nHeight) / 2.0f;
        // At 1280 x 1024 the feet stand at (59 + 560) * 1.25 = 773.75. The projection has to
        // divide by the true 1024 rows; using the counted 960 would place them at another row.
        const float fFeetY = kLobbyY * c.sy + 560.0f * c.sy;
        EXPECT_NEAR((100.0f * p.m[0][0] + p.m[3][0]) * fHalfW + fHalfW, 100.0f - 0.5f, 1e-2f) << c.nWidth;
        EXPECT_NEAR((fFeetY * p.m[1][1] + p.m[3][1]) * -fHalfH + fHalfH, fFeetY - 0.5f, 1e-2f)
            << c.nWidth << "x" << c.nHeight;
    }
    r.m_d3dsdBackBuffer = saved;
}

TEST_F(EquipGridPreviewTest, SelectedSlotsWeaponIsShownAndNoSoldierNoDrawing) {
    g_pClientSession->ParseEquipment("DB04", 0);
    const CEquipSlot& slot = g_pClientSession->equipment[0][0];
    ASSERT_NE(slot.item, nullptr);
    m_grid.SetSelectedSlot(0);
    (void)m_grid.RenderPreview(&App(), 0, 0, 1.0f, 1.0f);
    // The soldier is handed the weapon while the preview is drawn, so the test calls RenderPreview
    // before it looks at the index.
    EXPECT_EQ(m_grid.GetPreview()->m_nWeapon, slot.item->Index);

    (void)m_grid.FreePreview();
    // 0 means that there was no soldier to draw; with one the call answers 1.
    EXPECT_EQ(m_grid.RenderPreview(&App(), 0, 0, 1.0f, 1.0f), 0);
}

TEST_F(EquipGridPreviewTest, DeviceLossReleasesOnlyTheBuffersAndResetRebuildsThem) {
    // Kept to compare addresses after the restore: a soldier built anew could have valid buffers
    // as well, but losing the device must not replace him.
    CChar* pSoldier = m_grid.GetPreview();
    ASSERT_NE(pSoldier->m_pModel->m_pVertexBuffer, nullptr);
    // The soldier and his model stay alive without buffers between this call and
    // RestoreDeviceObjects, which has to fill both again before he can be drawn.
    EXPECT_EQ(m_grid.InvalidateDeviceObjects(), 1);
    EXPECT_EQ(pSoldier->m_pModel->m_pVertexBuffer, nullptr);
    EXPECT_EQ(pSoldier->m_pModel->m_pIndexBuffer, nullptr);
    EXPECT_EQ(m_grid.RestoreDeviceObjects(&App()), 1);
    EXPECT_EQ(m_grid.GetPreview(), pSoldier) << "the soldier is kept";
    EXPECT_NE(pSoldier->m_pModel->m_pVertexBuffer, nullptr);
    EXPECT_NE(pSoldier->m_pModel->m_pIndexBuffer, nullptr);
    // Without a soldier both are harmless.
    (void)m_grid.FreePreview();
    EXPECT_EQ(m_grid.InvalidateDeviceObjects(), 1);
    EXPECT_EQ(m_grid.RestoreDeviceObjects(&App()), 1);
}

}  // namespace
}  // namespace equip_grid_draw_test
