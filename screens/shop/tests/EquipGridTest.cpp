// The equipment grid without a server: its list rules over the session's records (bad records
// included), the scrolling by wheel and thumb, the branch keys, the preview soldier's life, and the
// input it ignores.
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <string>
#include <vector>

#include "game/tables/ItemTable.h"
#include "net/session/ClientSession.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "screens/shop/tests/EquipGridTestSupport.h"
#include "soldier/chars/Char.h"
#include "ui/manager/UIRows.h"

namespace equip_grid_list_test {

using equip_grid_test::CLaidOutGrid;

// An inventory position of the session's list: the code, kind 1, one piece, a far expiry, no branch.
std::string Position(const char* szCode) {
    return std::string(szCode) + "-1-1-29123123-0-0-0-0-0";
}

std::string Inventory(std::initializer_list<const char*> codes) {
    std::string out;
    for (const char* sz : codes) out += (out.empty() ? "" : ",") + Position(sz);
    return out;
}

class EquipGridTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        ASSERT_TRUE(equip_grid_test::LoadDemoTables());
        UI::ClearRows();
        g_pClientSession = new CClientSession();
        g_pClientSession->ParseSlotFlags("F,F,F,F");
        ASSERT_EQ(m_grid.Create(&m_renderer), 1);
        // The grid draws through the application object's renderer.
        ASSERT_EQ(room_fakes::Renderer().BeginScene(), D3D_OK);
        (void)m_grid.MoveWindow(100, 50, CEquipGrid::kWidth, CEquipGrid::kHeight);
        (void)m_grid.SetState(CGUIWindow::kStateShown);
        Frame();  // the window's rectangle follows the move
        m_grid.LayOut(1024, 768);
    }
    void TearDown() override {
        (void)m_grid.SetState(CGUIWindow::kStateHidden);
        (void)room_fakes::Renderer().EndScene();
        UI::ClearRows();
        delete g_pClientSession;
        g_pClientSession = nullptr;
        LobbyBoxFixture::TearDown();
    }
    // Slot nSlot of the current branch selected and its list slid out and drawn.
    void OpenList(int nSlot) {
        ASSERT_EQ(m_grid.LeftClick(m_grid.SlotAt(nSlot)), 2);
        ASSERT_EQ(m_grid.GetSelectedSlot(), nSlot);
        m_grid.SetListSlide(200.0f);
        (void)m_grid.BuildList();
    }

    CLaidOutGrid m_grid;
};

TEST_F(EquipGridTest, ListHoldsTheBasicItemAndTheAccountWeaponsTheSlotAccepts) {
    // Branch 0: slot 0 takes B, C and G; slot 1 G; slot 2 A; slots 3 to 7 nothing.
    g_pClientSession->ParseItemList(Inventory({"DB04", "CA01", "DA01", "DC01", "DG03", "DZ99", "DB05"}).c_str(), -1);
    struct Case {
        int nSlot;
        std::vector<int> rows;  // row 0 the slot (or -1 the information box), then account indexes
    };
    // Account list: DB04 0, DA01 1, DC01 2, DG03 3, DB05 4 (CA01 is no weapon, DZ99 unknown).
    const Case cases[] = {
        {0, {0, 0, 2, 3, 4}},
        {1, {1, 3}},
        {2, {2, 1}},
        {3, {3}},    // a basic item, and an empty string of types
    };
    for (const Case& c : cases) {
        m_grid.SetSelectedSlot(c.nSlot);
        const int nRows = m_grid.BuildList();
        ASSERT_EQ(nRows, static_cast<int>(c.rows.size())) << "slot " << c.nSlot;
        for (int r = 0; r < nRows; ++r) EXPECT_EQ(m_grid.GetListRow(r), c.rows[r]) << "slot " << c.nSlot << " row " << r;
    }
    // Without a basic item row 0 is the information box, and it still counts.
    g_pClientSession->ParseSlotFlags("T,F,F,F");
    m_grid.SetSelectedSlot(4);
    EXPECT_EQ(m_grid.BuildList(), 1);
    EXPECT_EQ(m_grid.GetListRow(0), CEquipGrid::kRowInfoBox);
}

TEST_F(EquipGridTest, BadRecordsGiveEmptyRowsAndNoIndexOutsideATable) {
    // An account count beyond the list (entries without records) and below zero, and a branch or
    // slot outside the grid.
    g_pClientSession->ParseItemList(Inventory({"DB04"}).c_str(), -1);
    g_pClientSession->defaultItemCount = 1000;
    m_grid.SetSelectedSlot(0);
    EXPECT_EQ(m_grid.BuildList(), 2);
    EXPECT_EQ(m_grid.GetListRow(1), 0);
    EXPECT_EQ(m_grid.GetListRow(2), CEquipGrid::kRowInfoBox);
    EXPECT_EQ(m_grid.GetListRow(-1), CEquipGrid::kRowInfoBox);
    g_pClientSession->defaultItemCount = -5;
    EXPECT_EQ(m_grid.BuildList(), 1);
    // An out-of-range branch or slot never lists anything.
    m_grid.SetCurrentBranch(7);
    EXPECT_EQ(m_grid.GetCurrentBranch(), 0);
    m_grid.SetSelectedSlot(9);
    EXPECT_EQ(m_grid.GetSelectedSlot(), -1);
    EXPECT_EQ(m_grid.BuildList(), 0);
}

TEST_F(EquipGridTest, WheelAndThumbScrollWithinTheList) {
    struct Case {
        std::initializer_list<const char*> inventory;
        int nRows;
        int nLastFirstRow;
    };
    const Case cases[] = {
        {{"DB04", "DB05", "DC01", "DC02", "DG03"}, 6, 2},
        {{"DB04", "DB05"}, 3, 0},
    };
    for (const Case& c : cases) {
        g_pClientSession->ParseItemList(Inventory(c.inventory).c_str(), -1);
        ASSERT_NO_FATAL_FAILURE(OpenList(0));
        ASSERT_EQ(m_grid.GetRowCount(), c.nRows);
        std::vector<int> seen;
        for (int i = 0; i < 5; ++i) {
            (void)m_grid.Wheel(-120);
            seen.push_back(m_grid.GetFirstRow());
        }
        EXPECT_EQ(m_grid.GetFirstRow(), c.nLastFirstRow) << c.nRows << " rows";
        for (int v : seen) EXPECT_LE(v, c.nLastFirstRow);
        for (int i = 0; i < 5; ++i) (void)m_grid.Wheel(120);
        EXPECT_EQ(m_grid.GetFirstRow(), 0) << c.nRows << " rows";
        // The thumb: one row per move past a step (438 / rows), kept within the list.
        (void)m_grid.LeftClick(m_grid.EmptyAt());  // closes the list
        ASSERT_NO_FATAL_FAILURE(OpenList(0));
        const equip_grid_test::CLayoutPoint thumb = m_grid.ThumbAt();
        (void)m_grid.Move(thumb);
        ASSERT_EQ(m_grid.MsgProc(WM_LBUTTONDOWN, 0, toolkit_test::MouseAt(thumb.x, thumb.y)), 2);
        ASSERT_TRUE(m_grid.IsThumbDragged());
        for (int i = 1; i <= 6; ++i) (void)m_grid.Move({thumb.x, thumb.y + 500 * i});
        EXPECT_EQ(m_grid.GetFirstRow(), c.nLastFirstRow);
        for (int i = 1; i <= 12; ++i) (void)m_grid.Move({thumb.x, thumb.y - 500 * i});
        EXPECT_EQ(m_grid.GetFirstRow(), 0);
        (void)m_grid.MsgProc(WM_LBUTTONUP, 0, toolkit_test::MouseAt(thumb.x, thumb.y));
        EXPECT_FALSE(m_grid.IsThumbDragged());
        (void)m_grid.LeftClick(m_grid.EmptyAt());
    }
}

TEST_F(EquipGridTest, AListNotDrawnYetScrollsWithoutDividingByZero) {
    m_grid.SetSelectedSlot(0);
    m_grid.SetListRows(0, 0);  // as before the first frame with a session
    for (int nDelta : {120, -120, 0, 32767, -32768}) {
        (void)m_grid.Wheel(nDelta);
        EXPECT_EQ(m_grid.GetFirstRow(), 0) << nDelta;
    }
}

TEST_F(EquipGridTest, BranchKeysSwitchTheBranchAndAreNeverConsumed) {
    m_grid.SetCurrentBranch(2);
    ASSERT_EQ(m_grid.RebuildPreview(), 1);
    ASSERT_NE(m_grid.GetPreview(), nullptr);
    m_grid.GetPreview()->m_nSlot = 77;  // a fresh soldier has -1
    m_grid.SetSelectedSlot(3);
    EXPECT_NE(m_grid.Key('3'), 2);
    EXPECT_EQ(m_grid.GetCurrentBranch(), 2);
    EXPECT_EQ(m_grid.GetPreview()->m_nSlot, 77) << "the same branch is not rebuilt";
    EXPECT_EQ(m_grid.GetSelectedSlot(), -1);

    m_grid.SetSelectedSlot(3);
    EXPECT_NE(m_grid.Key('1'), 2);
    EXPECT_EQ(m_grid.GetCurrentBranch(), 0);
    EXPECT_EQ(m_grid.GetSelectedSlot(), -1);
    ASSERT_NE(m_grid.GetPreview(), nullptr);
    EXPECT_EQ(m_grid.GetPreview()->m_nSlot, -1) << "a new soldier of the new branch";
    EXPECT_EQ(m_grid.GetPreview()->m_nBranch, 0);
    for (WPARAM vk : {WPARAM('0'), WPARAM('6'), WPARAM(VK_F1)}) {
        (void)m_grid.Key(vk);
        EXPECT_EQ(m_grid.GetCurrentBranch(), 0) << vk;
    }
    // Branch buttons switch as the keys do, and are consumed.
    EXPECT_EQ(m_grid.LeftClick(m_grid.BranchAt(4)), 2);
    EXPECT_EQ(m_grid.GetCurrentBranch(), 4);
    EXPECT_EQ(m_grid.GetPreview()->m_nBranch, 4);
}

TEST_F(EquipGridTest, ThePreviewSoldierLivesOnlyWhileTheGridIsShown) {
    ASSERT_NE(m_grid.GetPreview(), nullptr) << "shown in SetUp";
    EXPECT_EQ(m_grid.GetPreview()->m_nView, CChar::kViewThirdPerson);
    (void)m_grid.SetState(CGUIWindow::kStateHidden);
    EXPECT_EQ(m_grid.GetPreview(), nullptr);
    EXPECT_EQ(m_grid.IsVisible(), 0);
    (void)m_grid.SetState(CGUIWindow::kStateShown);
    ASSERT_NE(m_grid.GetPreview(), nullptr);
    // The first equipped weapon of the branch is the one the soldier holds.
    g_pClientSession->ParseEquipment("^,DB01,DF01,^,^,^,^,^", 0);
    ASSERT_EQ(m_grid.RebuildPreview(), 1);
    EXPECT_EQ(m_grid.GetPreview()->m_nWeapon, g_pClientSession->equipment[0][1].item->Index);
    // Without a session: team 0, weapon 0.
    delete g_pClientSession;
    g_pClientSession = nullptr;
    ASSERT_EQ(m_grid.RebuildPreview(), 1);
    EXPECT_EQ(m_grid.GetPreview()->m_nWeapon, 0);
    EXPECT_EQ(m_grid.FreePreview(), 1);
    EXPECT_EQ(m_grid.GetPreview(), nullptr);
    // A grid that goes with its soldier frees it.
    {
        CEquipGrid grid;
        EXPECT_EQ(grid.RebuildPreview(), 1);
        EXPECT_NE(grid.GetPreview(), nullptr);
    }
    g_pClientSession = new CClientSession();
}

TEST_F(EquipGridTest, SelectionFollowsClicksOnOpenSlotsOnly) {
    // Slots 4 to 7 are closed: neither selected nor hovered.
    EXPECT_EQ(m_grid.LeftClick(m_grid.SlotAt(5)), 2);
    EXPECT_EQ(m_grid.GetSelectedSlot(), -1);
    (void)m_grid.Move(m_grid.SlotAt(5));
    EXPECT_EQ(m_grid.GetHoveredSlot(), -1);
    (void)m_grid.Move(m_grid.SlotAt(2));
    EXPECT_EQ(m_grid.GetHoveredSlot(), 2);
    // Another slot restarts the slide; the same slot clicked outside the panel is selected anew.
    ASSERT_NO_FATAL_FAILURE(OpenList(1));
    EXPECT_EQ(m_grid.LeftClick(m_grid.SlotAt(1)), 2);
    EXPECT_EQ(m_grid.GetSelectedSlot(), 1);
    EXPECT_EQ(m_grid.GetListSlide(), 0.0f);
    // Rows cannot be hovered or clicked before the slide reaches 190.
    m_grid.SetListSlide(189.0f);
    (void)m_grid.Move(m_grid.ListRowAt(0));
    EXPECT_EQ(m_grid.GetHoveredRow(), -1);
    m_grid.SetListSlide(190.0f);
    (void)m_grid.Move(m_grid.ListRowAt(0));
    EXPECT_EQ(m_grid.GetHoveredRow(), 0);
    // A click outside the panel ends the selection; a right click on a slot too.
    EXPECT_EQ(m_grid.LeftClick(m_grid.EmptyAt()), 2);
    EXPECT_EQ(m_grid.GetSelectedSlot(), -1);
    ASSERT_NO_FATAL_FAILURE(OpenList(2));
    EXPECT_EQ(m_grid.RightDown(m_grid.SlotAt(2)), 2);  // an empty slot: nothing asked
    EXPECT_EQ(m_grid.GetSelectedSlot(), -1);
    // Tabs: the chosen one is remembered; tab 0 opens the inventory unless the room's game runs.
    EXPECT_EQ(m_grid.LeftClick(m_grid.TabAt(2)), 2);
    EXPECT_EQ(m_grid.GetChosenTab(), 2);
    CGUIWindow inventory;
    CRectangle rc(0, 0, 10, 10);
    ASSERT_EQ(inventory.Create("", 0, &rc, nullptr, 0), 1);
    (void)inventory.SetState(CGUIWindow::kStateHidden);
    UI::SetRowWindow(UI::EUIRow::InventoryDlg, &inventory);
    g_pClientSession->room.roomState = 2;
    EXPECT_EQ(m_grid.LeftClick(m_grid.TabAt(0)), 2);
    EXPECT_EQ(inventory.IsVisible(), 0);
    g_pClientSession->room.roomState = 1;
    EXPECT_EQ(m_grid.LeftClick(m_grid.TabAt(0)), 2);
    EXPECT_EQ(inventory.IsVisible(), 1);
    EXPECT_EQ(m_grid.GetChosenTab(), 0);
    UI::SetRowWindow(UI::EUIRow::InventoryDlg, nullptr);
}

TEST_F(EquipGridTest, RightPressOnThePreviewTurnsItUntilRelease) {
    EXPECT_EQ(m_grid.RightDown(m_grid.PreviewAt()), 2);
    EXPECT_TRUE(m_grid.IsRotating());
    (void)m_grid.Move(m_grid.SlotAt(0));
    EXPECT_EQ(m_grid.GetHoveredSlot(), -1) << "nothing is hovered while the preview turns";
    (void)m_grid.MsgProc(WM_RBUTTONUP, 0, 0);
    EXPECT_FALSE(m_grid.IsRotating());
    // Without a preview soldier the press still only turns nothing.
    (void)m_grid.FreePreview();
    EXPECT_EQ(m_grid.RightDown(m_grid.PreviewAt()), 2);
    (void)m_grid.MsgProc(WM_RBUTTONUP, 0, 0);
}

TEST_F(EquipGridTest, InputIsIgnoredWhileTheInventoryOrTheWebPageIsShownOrTheGridHidden) {
    CGUIWindow shown;
    CRectangle rc(0, 0, 10, 10);
    ASSERT_EQ(shown.Create("", 0, &rc, nullptr, 0), 1);
    for (UI::EUIRow key : {UI::EUIRow::InventoryDlg, UI::EUIRow::WebPageDlg}) {
        UI::SetRowWindow(key, &shown);
        EXPECT_EQ(m_grid.Key('4'), 1);
        EXPECT_EQ(m_grid.LeftClick(m_grid.SlotAt(0)), 1);
        EXPECT_EQ(m_grid.GetCurrentBranch(), 0);
        EXPECT_EQ(m_grid.GetSelectedSlot(), -1);
        UI::SetRowWindow(key, nullptr);
    }
    (void)m_grid.SetState(CGUIWindow::kStateHidden);
    EXPECT_EQ(m_grid.Key('4'), 1);
    EXPECT_EQ(m_grid.GetCurrentBranch(), 0);
}

// Other fixtures of this program clear the item table in their tear-down: the grid's tables come back
// on the next load, not only on the first of the run.
TEST(EquipGridTables, TheDemoTablesLoadAgainAfterAnotherTestClearedThem) {
    for (int nRound = 0; nRound < 2; ++nRound) {
        SCOPED_TRACE(nRound);
        g_ItemTable.Clear();
        ASSERT_EQ(g_ItemTable.FindItem("DA02"), nullptr);
        ASSERT_TRUE(equip_grid_test::LoadDemoTables());
        EXPECT_NE(g_ItemTable.FindItem("DA02"), nullptr);
        EXPECT_NE(g_ItemTable.FindItem("DB01"), nullptr);
    }
}

}  // namespace equip_grid_list_test
