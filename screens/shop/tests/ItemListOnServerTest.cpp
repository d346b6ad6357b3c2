// The item list's requests against the local test servers on loopback: each click's 0x7700 line as
// the lobby server received it, and the server's answer read back by the client's handler into
// the entry table, the own entry and the inventory marks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/tables/ItemTable.h"
#include "net/session/ClientSession.h"
#include "net/session/ItemListOwnEntry.h"
#include "screens/lobby/RoomListDlg.h"
#include "screens/lobby/UserListDlg.h"
#include "net/services/EquipGrid.h"
#include "screens/shop/tests/ItemListTestSupport.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/ReceivedTraffic.h"

namespace {

class ItemListOnServerTest : public item_list_test::CItemListFixture {
protected:
    void SetUp() override {
        CItemListFixture::SetUp();
        if (HasFatalFailure()) return;
        kvserver::Account* pAccount = m_server.Core().AccountNamed("walker");
        ASSERT_NE(pAccount, nullptr);
        pAccount->strInventory = kvserver::DemoInventory();
        for (const char* szCode : {"DA01", "DC01", "DG03"})
            m_server.Core().Settings().itemIndexes[szCode] = g_ItemTable.FindItem(szCode)->Index;
        ASSERT_NO_FATAL_FAILURE(EnterLobby(1));
        m_server.RecordInto(&m_traffic);
    }
    void TearDown() override {
        m_server.RecordInto(nullptr);
        CItemListFixture::TearDown();
    }
    // The item list requests (0x7700) the lobby server received, in order, without trailing blanks.
    [[nodiscard]] std::vector<std::string> ListLines() const {
        std::vector<std::string> lines;
        for (const kvserver::ReceivedLine& line : m_traffic.lines)
            if (line.kind == kvserver::ConnectionKind::kLobby && line.text.rfind("30464 ", 0) == 0)
                lines.push_back(line.text.substr(0, line.text.find_last_not_of(' ') + 1));
        return lines;
    }
    // Runs the action and pumps until the server has the expected lines after the ones it had, and
    // until done() holds.
    template <class F>
    void Expect(const char* szWhat, const std::function<void()>& action, const std::vector<std::string>& expected,
                F done) {
        SCOPED_TRACE(szWhat);
        const std::size_t nBefore = ListLines().size();
        action();
        ASSERT_TRUE(Pump([&] { return ListLines().size() >= nBefore + expected.size() && done(); }));
        const std::vector<std::string> lines = ListLines();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(nBefore), lines.end()), expected);
    }
    void Register(int nSlot, const char* szTitle, const char* szCost, bool bChecked, const char* szPassword) {
        m_create.SetStateImmediate(CGUIWindow::kStateShown);
        m_create.m_nSlot = nSlot;
        (void)m_create.GetTitleField().SetEditText(szTitle);
        (void)m_create.GetCostField().SetEditText(szCost);
        (void)m_create.GetPasswordCheck().SetCheck(bChecked ? 1 : 0);
        (void)m_create.GetPasswordField().SetEditText(szPassword);
        (void)m_create.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
    }
    void Click(CBaseDlg& box, int nId) { (void)box.OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0); }

    kvserver::ReceivedTraffic m_traffic;
};

TEST_F(ItemListOnServerTest, EveryRequestGoesOutExactAndItsAnswerIsReadBack) {
    CClientSession& session = *g_pClientSession;
    const int nMarksman = session.FindAccountItem("DC01");
    const int nScout = session.FindAccountItem("DG03");
    ASSERT_GE(nMarksman, 0);
    ASSERT_GE(nScout, 0);
    const ItemData* pMarksman = g_ItemTable.FindItem("DC01");

    // Offering an item: the register request carries the password flag and the password; the answer
    // gives the own entry its number and item and locks the item in the inventory.
    Expect("register with a password", [&] { Register(nMarksman, "Deal", "250", true, "pw 1"); },
           {"30464 1213 Deal 1 pw\x1D" "1 250 3 " + std::to_string(nMarksman)},
           [&] { return g_ItemListOwnEntry.number != 0; });
    EXPECT_EQ(session.itemRecords[nMarksman]->locked, 1);
    EXPECT_EQ(g_ItemListOwnEntry.item, pMarksman);
    EXPECT_STREQ(g_ItemListOwnEntry.itemCode, "DC01");
    EXPECT_EQ(g_ItemListOwnEntry.itemIndex, pMarksman->Index);
    const unsigned nDeal = g_ItemListOwnEntry.number;
    Expect("register without a password", [&] { Register(nScout, "Scope deal", "10", false, "typed"); },
           {"30464 1213 Scope\x1D" "deal 0 NULL 10 3 " + std::to_string(nScout)},
           [&] { return session.itemRecords[nScout]->locked == 1; });
    EXPECT_NE(g_ItemListOwnEntry.number, nDeal);
    EXPECT_STREQ(g_ItemListOwnEntry.itemCode, "DG03");

    // The search boxes down to the marksman rifle ask for its entries.
    Choose(0, 3);
    Choose(1, 2);
    Expect("an item chosen", [&] { Choose(2, 0); }, {"30464 1210 0 DC01"},
           [] { return CItemListDlg::CountUsedEntries() == 1; });
    const CItemListEntry& deal = g_ItemListEntries[0];
    EXPECT_EQ(deal.entryId, nDeal);
    EXPECT_STREQ(deal.label, "Deal");
    EXPECT_STREQ(deal.itemCode, "DC01");
    EXPECT_EQ(deal.itemKind, pMarksman->Index);
    EXPECT_EQ(deal.locked, 1);
    EXPECT_EQ(deal.cost, 250u);

    Expect("a row clicked", [&] { (void)PressAt(100, 364); }, {"30464 1212 " + std::to_string(nDeal) + " 0 0 DC01"},
           [] { return true; });
    EXPECT_EQ(m_screen.GetSelectedEntry(), 0);
    // Answering the selected entry with the own one (the last registered, the scope deal): the join
    // box in its own-entry mode sends the own entry's number and code with the selected row.
    Click(m_screen, CItemListDlg::kAnswerId);
    ASSERT_EQ(m_join.GetState(), CGUIWindow::kStateShown);
    Expect("answered with the own entry", [&] { Click(m_join, CBaseDlg::kOkId); },
           {"30464 1215 " + std::to_string(g_ItemListOwnEntry.number) + " 0 DG03"}, [] { return true; });
    EXPECT_EQ(m_join.GetFadeMode(), CBaseDlg::kFadeOut);

    // The gallery asks for every entry; joining cell 1 (the scope deal, the player's own) takes it
    // back: the row is freed and the item unlocked.
    Expect("the gallery tab", [&] { Click(m_screen, CItemListDlg::kGalleryTabId); },
           {"30464 1211", "30464 1210 1"}, [] { return CItemListDlg::CountUsedEntries() == 2; });
    EXPECT_STREQ(g_ItemListEntries[1].label, "Scope deal");
    EXPECT_EQ(g_ItemListEntries[1].locked, 0);
    Click(m_screen, CItemListDlg::kFirstJoinId + 1);
    ASSERT_EQ(m_join.GetState(), CGUIWindow::kStateShown);
    Expect("joined", [&] { Click(m_join, CBaseDlg::kOkId); },
           {"30464 1214 " + std::to_string(g_ItemListEntries[1].entryId) + " 1"},
           [&] { return g_ItemListEntries[1].listIndex == -1 && session.itemRecords[nScout]->locked == 0; });
    EXPECT_EQ(g_ItemListEntries[0].listIndex, 0);

    // A join box for no entry sends nothing and hides all the same.
    m_join.Fill("q", "s", false, 5, -1, "");
    m_join.SetStateImmediate(CGUIWindow::kStateShown);
    const std::size_t nBefore = ListLines().size();
    Click(m_join, CBaseDlg::kOkId);
    EXPECT_EQ(m_join.GetFadeMode(), CBaseDlg::kFadeOut);
    // A row click without a chosen item selects but asks for nothing.
    m_screen.SetTab(CItemListDlg::kSearchTab);
    Choose(1, 0);  // knives: the item box has no chosen line
    PutEntry(0, "DC01", pMarksman->Index);
    (void)PressAt(100, 364);
    EXPECT_EQ(m_screen.GetSelectedEntry(), 0);

    // Closing hides the screen and the grid, shows the lists and leaves the list.
    CRoomListDlg rooms;
    CUserListDlg users;
    ASSERT_EQ(users.Create(nullptr), 1);
    ASSERT_EQ(rooms.Create(&m_renderer), 1);
    rooms.SetStateImmediate(CGUIWindow::kStateHidden);
    users.SetStateImmediate(CGUIWindow::kStateHidden);
    g_pRoomListDlg = &rooms;
    g_pUserListDlg = &users;
    (void)g_EquipGrid.CGUIWindow::SetState(CGUIWindow::kStateShown);
    Expect("closed", [&] { Click(m_screen, CBaseDlg::kCloseButtonId); }, {"30464 1211"}, [] { return true; });
    g_pRoomListDlg = nullptr;
    g_pUserListDlg = nullptr;
    EXPECT_EQ(ListLines().size(), nBefore + 1) << "only the close's request after the refused join";
    EXPECT_EQ(m_screen.GetFadeMode(), CBaseDlg::kFadeOut);
    EXPECT_EQ(rooms.IsVisible(), 1);
    EXPECT_EQ(users.IsVisible(), 1);
    EXPECT_EQ(g_EquipGrid.IsVisible(), 0);
    EXPECT_EQ(CItemListDlg::CountUsedEntries(), 0);
    EXPECT_EQ(m_screen.GetSelectedEntry(), -1);
}

}  // namespace
