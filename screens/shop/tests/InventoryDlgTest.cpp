// The inventory screen on the recording device: which slot clicks choose an entry, tabs that keep
// the choice, the scroll range, the right button passing through, the heads-up display rule run
// on every frame (hidden or not), the use button's item kinds and what a frame draws of the
// entries: locked icons tinted, rating bars, branch and equipped marks.
#include <kv/d3d8/CallLog.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUISkin.h"
#include "game/services/UIManager.h"
#include "game/tables/ItemData.h"
#include "net/session/ClientSession.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "screens/shop/InventoryDlg.h"
#include "screens/shop/services/BattleHud.h"
#include "screens/shop/tests/InventoryTestSupport.h"
#include "screens/shop/tests/ShopTestSupport.h"
#include "screens/shop/tests/SpriteQuads.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"
#include "ui/font/tests/FontFileFixture.h"
#include "ui/manager/UIRows.h"
#include "ui/toolkit/IconTextures.h"
#include "ui/toolkit/WindowManager.h"

namespace {

int g_nHudRuleCalls = 0;

}  // namespace

// The recording answer of the in-game screens: counts the frames that ran the rule.
void BattleHud::ApplyHudRule() {
    ++g_nHudRuleCalls;
}

namespace {

using inventory_test::CEntries;

constexpr int kLeft = 200, kTop = 50;  // where the UI manager puts the screen
constexpr const char* kAtlasName = "UI\\Temp\\InventoryTest.dds";

using shop_test::CQuad;
using shop_test::FindQuad;

class InventoryDlgTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        g_nHudRuleCalls = 0;
        std::string script;
        for (const char* szId : {"tex1", "tex14", "tex11", "tex10"})
            script += std::string(szId) + " = '" + shop_test::LuaEscaped(kAtlasName) + "' ";
        for (const char* szId : {"m945", "m714", "m134_6", "m945_1", "m274_7", "m274_8", "m703", "m408_1"})
            script += std::string(szId) + " = '" + szId + "' ";
        ASSERT_STREQ(RunScriptString(script.c_str()), "::PROCESS SUCCESS");
        std::vector<font_test::TestGlyph> glyphs;
        for (uint16_t c = 0x20; c <= 0x7E; ++c) glyphs.push_back({c, 5, 13, 1});
        m_strSavedDir = platform::fs::GetThreadDirectory();
        ASSERT_NO_FATAL_FAILURE(toolkit_test::MakeSkinFontsFrom(font_test::FontFileBytes(glyphs)));
        (void)g_DataManager.finalize();
        // One opaque white atlas stands for every picture the screen looks up by name.
        m_tree.emplace();
        ASSERT_TRUE(m_tree->WriteFile(
            "Texture/UI/Temp/InventoryTest.dds",
            formats::WriteSpriteDds(512, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFFFu; })));
        ASSERT_EQ(SetupDataFolders(), 1);
        ASSERT_EQ(m_screen.Create(&m_renderer), 1);
        ASSERT_EQ(UI::MoveWindowTo(&m_screen, kLeft, kTop), 1);
        m_screen.SetStateImmediate(CGUIWindow::kStateShown);
        g_pInventoryDlg = &m_screen;
        CBaseTexture* pAtlas = GUI::GetTexture(GUI::FindTexture(kAtlasName));
        ASSERT_NE(pAtlas, nullptr) << "the screen loads its atlases";
        g_WeaponIconTextures.assign(1, pAtlas);
        g_ItemIconTextures.assign(2, pAtlas);
        g_pClientSession = new CClientSession();
        ASSERT_EQ(room_fakes::Renderer().BeginScene(), D3D_OK);
        m_pLog = platform::d3d::GetMutableCallLog(room_fakes::Renderer().m_pd3dDevice.get());
        ASSERT_NE(m_pLog, nullptr);
    }
    void TearDown() override {
        (void)room_fakes::Renderer().EndScene();
        (void)room_fakes::Renderer().SetTexture(0, nullptr);
        g_WeaponIconTextures.clear();
        g_ItemIconTextures.clear();
        delete g_pClientSession;
        g_pClientSession = nullptr;
        g_pInventoryDlg = nullptr;
        UI::SetRowWindow(UI::EUIRow::ChangeNickDlg, nullptr);
        (void)g_GUISkin.CreateFonts(nullptr, nullptr);
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
        m_tree.reset();
        LobbyBoxFixture::TearDown();
    }
    // One frame of the screen; the quads the application object drew in it.
    std::vector<CQuad> Frame() {
        const std::size_t nFirst = m_pLog->DrawCount();
        (void)m_screen.Render(&m_renderer);
        return shop_test::QuadsSince(*m_pLog, nFirst);
    }
    // A left press over slot k, as the pointer gives it: the slot takes its selected look and tells
    // the screen.
    void PressSlot(int k) {
        (void)Frame();  // the controls take their screen places when drawn
        const int x = kLeft + 37 + 137 * (k % 3) + 68;
        const int y = kTop + 125 + 103 * (k / 3) + 51;
        (void)m_screen.MsgProc(WM_MOUSEMOVE, 0, toolkit_test::MouseAt(x, y));
        (void)m_screen.MsgProc(WM_LBUTTONDOWN, 0, toolkit_test::MouseAt(x, y));
        (void)m_screen.MsgProc(WM_LBUTTONUP, 0, toolkit_test::MouseAt(x, y));
    }
    std::vector<int> SlotLooks() {
        std::vector<int> looks;
        for (int k = 0; k < CInventoryDlg::kSlots; ++k) looks.push_back(m_screen.GetSlot(k).GetButtonState());
        return looks;
    }
    static std::vector<int> SelectedLook(int k) {
        std::vector<int> looks(CInventoryDlg::kSlots, CPictureButton::kButtonNormal);
        if (k >= 0) looks[static_cast<std::size_t>(k)] = CPictureButton::kButtonPressed;
        return looks;
    }

    std::string m_strSavedDir;
    std::optional<platform::testing::TempInstallTree> m_tree;
    CInventoryDlg m_screen;
    CEntries m_entries;
    platform::d3d::CCallLog* m_pLog = nullptr;
};

TEST_F(InventoryDlgTest, OnlyChoosableEntriesAreSelected) {
    CEntries& e = m_entries;
    e.Add(CInventoryDlg::kWeaponTab, e.weapon);  // 0
    e.Add(CInventoryDlg::kWeaponTab, e.weapon).locked = 1;
    e.Add(CInventoryDlg::kWeaponTab, nullptr);  // no item record
    e.Add(CInventoryDlg::kWeaponTab, e.badIndex);
    e.Add(CInventoryDlg::kWeaponTab, e.weapon);  // 4
    EXPECT_EQ(m_screen.GetSelectedIndex(), 0);
    EXPECT_EQ(SlotLooks(), SelectedLook(0)) << "slot 830 starts selected";

    struct CCase {
        const char* szWhat;
        int nSlot;
        int nSelected;  // the selected index afterwards
        int nLook;      // the slot in the selected look, -1 none
    };
    const CCase cases[] = {
        {"a valid entry", 4, 4, 4},
        {"a locked entry", 1, 4, -1},
        {"an entry without its item", 2, 4, -1},
        {"a negative item index", 3, 4, -1},
        {"past the list's count", 5, 4, -1},
        {"the first entry", 0, 0, 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szWhat);
        PressSlot(c.nSlot);
        EXPECT_EQ(m_screen.GetSelectedIndex(), c.nSelected);
        EXPECT_EQ(SlotLooks(), SelectedLook(c.nLook));
    }

    // A list claiming more than 30 entries is read as 30; scrolled to its last rows, slots 3 to 5
    // stand for indexes 30 to 32, which are refused.
    for (int i = e.Count(CInventoryDlg::kWeaponTab); i < CInventoryDlg::kListCapacity; ++i)
        e.Add(CInventoryDlg::kWeaponTab, e.weapon);
    g_pClientSession->defaultItemCount = 99;
    (void)Frame();
    (void)m_screen.GetScrollBar().SetPos(INT_MAX);  // the thumb dragged to the end
    PressSlot(2);
    EXPECT_EQ(m_screen.GetSelectedIndex(), 29);
    PressSlot(3);
    EXPECT_EQ(m_screen.GetSelectedIndex(), 29);
    EXPECT_EQ(SlotLooks(), SelectedLook(-1));
}

TEST_F(InventoryDlgTest, TabsKeepTheSelectedIndexAndOtherValuesChangeNothing) {
    for (int i = 0; i < 3; ++i) m_entries.Add(CInventoryDlg::kWeaponTab, m_entries.weapon);
    PressSlot(2);
    ASSERT_EQ(m_screen.GetSelectedIndex(), 2);
    EXPECT_EQ(m_screen.OnCommand(CGUIWindow::kCommandClicked, CInventoryDlg::kItemTabId, 0, 0), 0);
    EXPECT_EQ(m_screen.GetCurrentTab(), CInventoryDlg::kItemTab);
    EXPECT_EQ(m_screen.GetSelectedIndex(), 2) << "it now points into the other list";
    EXPECT_EQ(m_screen.GetTabButton(CInventoryDlg::kWeaponTab).GetPicture(0).y, 232);
    EXPECT_EQ(m_screen.GetTabButton(CInventoryDlg::kItemTab).GetPicture(3).x, 115);
    m_screen.SetTab(2);
    m_screen.SetTab(-1);
    EXPECT_EQ(m_screen.GetCurrentTab(), CInventoryDlg::kItemTab);
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CInventoryDlg::kWeaponTabId, 0, 0);
    EXPECT_EQ(m_screen.GetCurrentTab(), CInventoryDlg::kWeaponTab);
    EXPECT_EQ(m_screen.GetTabButton(CInventoryDlg::kWeaponTab).GetPicture(0).y, 183);
    EXPECT_EQ(m_screen.GetSelectedIndex(), 2);

    // Hidden, the screen takes no clicks.
    m_screen.SetStateImmediate(CGUIWindow::kStateHidden);
    EXPECT_EQ(m_screen.OnCommand(CGUIWindow::kCommandClicked, CInventoryDlg::kItemTabId, 0, 0), 1);
    EXPECT_EQ(m_screen.GetCurrentTab(), CInventoryDlg::kWeaponTab);
}

TEST_F(InventoryDlgTest, ScrollRangeByRowsOfThree) {
    const int nBar = 351 - 106;
    struct CCase {
        int nCount;
        int nMaximum;
    };
    const CCase cases[] = {{0, 0}, {3, 0}, {4, 0}, {7, nBar + 103}, {30, nBar + 9 * 103}};
    for (const CCase& c : cases) {
        m_entries.Clear();
        for (int i = 0; i < c.nCount; ++i) m_entries.Add(CInventoryDlg::kWeaponTab, m_entries.weapon);
        (void)Frame();
        int nMinimum = -1, nMaximum = -1;
        (void)m_screen.GetScrollBar().GetRange(&nMinimum, &nMaximum);
        EXPECT_EQ(nMinimum, 0) << c.nCount;
        EXPECT_EQ(nMaximum, c.nMaximum) << c.nCount;
    }
    // Seven entries scroll by one row: dragged to the end, the second row's first entry is in slot 0.
    m_entries.Clear();
    for (int i = 0; i < 7; ++i) m_entries.Add(CInventoryDlg::kWeaponTab, m_entries.weapon);
    (void)Frame();
    (void)m_screen.GetScrollBar().SetPos(INT_MAX);
    PressSlot(0);
    EXPECT_EQ(m_screen.GetSelectedIndex(), 3);
}

TEST_F(InventoryDlgTest, TheRightButtonReachesTheWindowsBehind) {
    const LPARAM lInside = toolkit_test::MouseAt(kLeft + 100, kTop + 300);
    EXPECT_EQ(m_screen.MsgProc(WM_RBUTTONDOWN, 0, lInside), -1);
    EXPECT_EQ(m_screen.MsgProc(WM_LBUTTONDOWN, 0, lInside), 2) << "the left one is the screen's";
    m_screen.SetStateImmediate(CGUIWindow::kStateHidden);
    EXPECT_EQ(m_screen.MsgProc(WM_RBUTTONDOWN, 0, lInside), 1);
}

TEST_F(InventoryDlgTest, TheHudRuleRunsEveryFrameAlsoWhileHidden) {
    (void)Frame();
    EXPECT_EQ(g_nHudRuleCalls, 1);
    m_screen.SetStateImmediate(CGUIWindow::kStateHidden);
    EXPECT_EQ(m_screen.Render(&m_renderer), 3);
    EXPECT_EQ(m_screen.Render(&m_renderer), 3);
    EXPECT_EQ(g_nHudRuleCalls, 3);
    // The window manager visits hidden windows too, so the rule runs from the frame's window pass.
    (void)GUI::RenderAll(&m_renderer);
    EXPECT_EQ(g_nHudRuleCalls, 4);
}

TEST_F(InventoryDlgTest, LockedIconsRatingsAndBranchMarks) {
    CEntries& e = m_entries;
    CAccountItem& first = e.Add(CInventoryDlg::kWeaponTab, e.weapon);
    first.equippedIn[3] = 1;
    e.Add(CInventoryDlg::kWeaponTab, e.weapon).locked = 1;
    const std::vector<CQuad> quads = Frame();

    // Slot 0's icon opaque, slot 1's red and translucent; both from cell 7 of the first atlas
    // (column 1, row 2), at half size.
    const CQuad* pOpen = FindQuad(quads, kLeft + 47, kTop + 135, 121, 51);
    const CQuad* pLocked = FindQuad(quads, kLeft + 184, kTop + 135, 121, 51);
    ASSERT_NE(pOpen, nullptr);
    ASSERT_NE(pLocked, nullptr);
    EXPECT_EQ(pOpen->argb, 0xFFFFFFFFu);
    EXPECT_EQ(pLocked->argb, CInventoryDlg::kLockedTint);
    EXPECT_EQ(pOpen->u, 242.0f);
    EXPECT_EQ(pOpen->v, 204.0f);

    // The chosen weapon: ratings 0, 50, 100 and a bad 250 (drawn as 100) as bars 1.13 per point.
    const float fWidths[4] = {0.0f, 56.5f, 113.0f, 113.0f};
    const int nTops[4] = {487, 509, 531, 554};
    for (int j = 0; j < 4; ++j) {
        const CQuad* pBar = nullptr;
        for (const CQuad& q : quads)
            if (q.x == kLeft + 131 && q.y == kTop + nTops[j] && q.h == 6.0f) pBar = &q;
        ASSERT_NE(pBar, nullptr) << j;
        EXPECT_NEAR(pBar->w, fWidths[j], 0.01f) << j;
        EXPECT_EQ(pBar->u, 176.0f);
    }
    // Type letter 'D': branches 0, 1 and 3 may carry it, 2 and 4 not; it is equipped in branch 3.
    for (int i = 0; i < CInventoryDlg::kBranches; ++i) {
        const float y = static_cast<float>(kTop + 381 + 38 * i);
        const bool bUsable = i != 2 && i != 4;
        const CQuad* pBranch = FindQuad(quads, kLeft + 325, y, 51, 37);
        EXPECT_EQ(pBranch != nullptr, bUsable) << i;
        if (pBranch != nullptr) {
            EXPECT_EQ(pBranch->v, static_cast<float>(20 + 38 * i)) << i;
        }
        int nMarks = 0;
        for (const CQuad& q : quads)
            if (q.x == kLeft + 384 && q.y == y && q.w == 51 && q.h == 37) {
                ++nMarks;
                EXPECT_EQ(q.u, 174.0f);
                EXPECT_EQ(q.v, i == 3 ? 58.0f : 20.0f) << i;
            }
        EXPECT_EQ(nMarks, bUsable ? (i == 3 ? 1 : 0) : 1) << i;
    }
    EXPECT_EQ(m_screen.GetStatPanel().IsVisible(), 1);
    EXPECT_EQ(m_screen.GetBranchPanel().IsVisible(), 1);
    EXPECT_EQ(m_screen.GetUseButton().IsVisible(), 0);
}

TEST_F(InventoryDlgTest, AListRebuiltBetweenFramesIsReadAgain) {
    CEntries& e = m_entries;
    for (int i = 0; i < 3; ++i) e.Add(CInventoryDlg::kWeaponTab, e.weapon);
    PressSlot(2);
    ASSERT_EQ(m_screen.GetSelectedIndex(), 2);
    // The reply empties the list: the chosen entry is gone, nothing of it is drawn.
    e.Clear();
    std::vector<CQuad> quads = Frame();
    EXPECT_EQ(FindQuad(quads, kLeft + 55, kTop + 365, 121, 51), nullptr);
    // Hostile counts and holes: a negative count, a null pointer inside the count.
    g_pClientSession->defaultItemCount = -4;
    quads = Frame();
    EXPECT_EQ(FindQuad(quads, kLeft + 47, kTop + 135, 121, 51), nullptr);
    g_pClientSession->defaultItemCount = 3;
    quads = Frame();
    EXPECT_EQ(FindQuad(quads, kLeft + 47, kTop + 135, 121, 51), nullptr);
}

TEST_F(InventoryDlgTest, OtherItemsShowTheUseButtonForUsableOnes) {
    CEntries& e = m_entries;
    e.Add(CInventoryDlg::kItemTab, e.nameChange);  // usage 2
    e.Add(CInventoryDlg::kItemTab, e.plain);       // usage 0
    m_screen.SetTab(CInventoryDlg::kItemTab);
    std::vector<CQuad> quads = Frame();
    EXPECT_EQ(m_screen.GetUseButton().IsVisible(), 1);
    EXPECT_EQ(m_screen.GetStatPanel().IsVisible(), 0);
    EXPECT_EQ(m_screen.GetBranchPanel().IsVisible(), 0);
    // The full-size icon of item 11: the second atlas, cell 1 (column 1, row 0).
    const CQuad* pIcon = FindQuad(quads, kLeft + 56, kTop + 365, 242, 102);
    ASSERT_NE(pIcon, nullptr);
    EXPECT_EQ(pIcon->u, 242.0f);
    EXPECT_EQ(pIcon->v, 0.0f);
    PressSlot(1);
    (void)Frame();
    EXPECT_EQ(m_screen.GetUseButton().IsVisible(), 0);
}

TEST_F(InventoryDlgTest, TheNameChangeItemOpensTheNicknameBoxInItsItemMode) {
    inventory_test::CNickBox box(&m_renderer);
    ASSERT_TRUE(box.Created());
    m_entries.Add(CInventoryDlg::kItemTab, m_entries.plain);
    m_entries.Add(CInventoryDlg::kItemTab, m_entries.nameChange);
    m_screen.SetTab(CInventoryDlg::kItemTab);
    PressSlot(1);
    EXPECT_EQ(m_screen.GetSelectedItemPosition(), 1);
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CInventoryDlg::kUseButtonId, 0, 0);
    EXPECT_EQ(box.Text(), "m134_6");
    EXPECT_EQ(box.Box().IsVisible(), 1);
    EXPECT_EQ(box.Box().GetMode(), CChangeNickDlg::kModeItem);
    EXPECT_EQ(box.Box().GetNameInput().IsFocused(), 1) << "typing goes to the name";
    // Chosen in the weapon tab, the use button still acts on the other items' list.
    box.Reset();
    m_screen.SetTab(CInventoryDlg::kWeaponTab);
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CInventoryDlg::kUseButtonId, 0, 0);
    EXPECT_EQ(box.Text(), "m134_6");
    EXPECT_EQ(box.Box().GetMode(), CChangeNickDlg::kModeItem);
    // Without the entry (the list was rebuilt) nothing opens.
    box.Reset();
    m_entries.Clear();
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CInventoryDlg::kUseButtonId, 0, 0);
    EXPECT_EQ(box.Text(), "");
    EXPECT_EQ(box.Box().IsVisible(), 0);
    EXPECT_EQ(m_screen.GetSelectedItemPosition(), -1);
    // Before the UI manager made the box (or after it went) the use opens nothing and faults in
    // nothing.
    m_entries.Add(CInventoryDlg::kItemTab, m_entries.nameChange);
    m_screen.SetTab(CInventoryDlg::kItemTab);
    PressSlot(0);
    ASSERT_EQ(m_screen.GetSelectedItemPosition(), 0);
    g_pChangeNickDlg = nullptr;
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CInventoryDlg::kUseButtonId, 0, 0);
    g_pChangeNickDlg = &box.Box();
    EXPECT_EQ(box.Text(), "");
    EXPECT_EQ(box.Box().IsVisible(), 0);
}

}  // namespace
