/*
 * Builds the item list screen and its three boxes as fixture members, points the client's globals
 * at them, and lets tests fill the global entry table directly. Input then goes through the
 * screen's own message and command handlers, and combo contents are read back as one string.
 */
#include "screens/shop/tests/ItemListTestSupport.h"

#include <kv/win32/Message.h>

#include <cstdio>

#include "game/services/UIManager.h"
#include "net/session/ItemListOwnEntry.h"
#include "screens/shop/tests/EquipGridTestSupport.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace item_list_test {

void CItemListFixture::SetUp() {
    CLobbyServerFixture::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so the failure has to
    // be checked here.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(equip_grid_test::LoadDemoTables());
    ClearAccountEntryList();
    ClearItemListOwnEntry();
    ASSERT_EQ(m_screen.Create(nullptr), 1);
    ASSERT_EQ(UI::MoveWindowTo(&m_screen, kLeft, kTop), 1);
    m_screen.SetStateImmediate(CGUIWindow::kStateShown);
    for (CBaseDlg* pBox : {static_cast<CBaseDlg*>(&m_join), static_cast<CBaseDlg*>(&m_announce),
                           static_cast<CBaseDlg*>(&m_create)}) {
        // The base pointer only tells which box this is; Create is called on the concrete member.
        const int nMade = pBox == &m_join       ? m_join.Create(nullptr)
                          : pBox == &m_announce ? m_announce.Create(nullptr)
                                                : m_create.Create(nullptr);
        ASSERT_EQ(nMade, 1);
        ASSERT_EQ(UI::MoveWindowTo(pBox, 396, 270), 1);
        pBox->SetStateImmediate(CGUIWindow::kStateHidden);
    }
    g_pItemListDlg = &m_screen;
    g_pItemListJoinDlg = &m_join;
    g_pAnnounceDlg = &m_announce;
    g_pItemListCreateDlg = &m_create;
}

void CItemListFixture::TearDown() {
    // The globals point at members that die with the fixture, so they are cleared before it is
    // destroyed.
    g_pItemListDlg = nullptr;
    g_pItemListJoinDlg = nullptr;
    g_pAnnounceDlg = nullptr;
    g_pItemListCreateDlg = nullptr;
    ClearAccountEntryList();
    ClearItemListOwnEntry();
    CLobbyServerFixture::TearDown();
}

void CItemListFixture::PutEntry(int nRow, const char* szCode, int nItemIndex, bool bLocked) {
    // nRow is not range-checked, so it must be a valid index of the table.
    CItemListEntry& e = g_ItemListEntries[nRow];
    e.entryId = 1000u + static_cast<unsigned>(nRow);
    e.listIndex = nRow;
    std::snprintf(e.label, sizeof e.label, "title%d", nRow);
    std::snprintf(e.itemCode, sizeof e.itemCode, "%s", szCode);
    e.itemKind = static_cast<int16_t>(nItemIndex);
    e.locked = bLocked ? 1 : 0;
    e.cost = 10u * static_cast<unsigned>(nRow);
}

int CItemListFixture::PressAt(int x, int y) {
    // A frame first, as the client draws before it dispatches: the screen knows where it stands.
    (void)m_screen.Render(&m_renderer);
    // With the corner at (674, 59), PressAt(10, 20) sends the point (684, 79).
    return m_screen.MsgProc(WM_LBUTTONDOWN, 0, toolkit_test::MouseAt(kLeft + x, kTop + y));
}

// The command's id is kCategoryId + nCombo, so the combo ids must run consecutively in GetCombo's
// order.
void CItemListFixture::Choose(int nCombo, int nLine) {
    (void)m_screen.GetCombo(nCombo).SetCurSel(nLine);
    (void)m_screen.OnCommand(CGUIWindow::kCommandComboChosen, CItemListDlg::kCategoryId + nCombo, nLine, 0);
}

std::string CItemListFixture::Lines(int nCombo) {
    std::string out;
    // The first null text ends the list, so an empty combo gives "" and lines a, b give "a|b".
    for (int n = 0; const char* sz = m_screen.GetCombo(nCombo).GetItemText(n); ++n) out += (n ? "|" : "") + std::string(sz);
    return out;
}

}  // namespace item_list_test
