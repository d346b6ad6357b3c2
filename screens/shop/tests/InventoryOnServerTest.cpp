// The use button against the local test servers on loopback: by the chosen item's code, the
// nickname box opens, nothing happens, or the use request reaches the lobby server as its line and
// the server's answer updates the account's items.
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "game/services/UIManager.h"
#include "net/session/ClientSession.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "screens/shop/InventoryDlg.h"
#include "screens/shop/TimeLeft.h"
#include "screens/shop/tests/EquipGridTestSupport.h"
#include "screens/shop/tests/InventoryTestSupport.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/ReceivedTraffic.h"
#include "tools/kvserver/Rentals.h"

#include <kv/win32/Time.h>

#include <cstring>

namespace {

class InventoryOnServerTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(m_screen.Create(nullptr), 1);
        ASSERT_EQ(UI::MoveWindowTo(&m_screen, 200, 50), 1);
        m_screen.SetStateImmediate(CGUIWindow::kStateShown);
        g_pInventoryDlg = &m_screen;
        m_pBox = std::make_unique<inventory_test::CNickBox>(nullptr);
        ASSERT_TRUE(m_pBox->Created());
    }
    void TearDown() override {
        m_server.RecordInto(nullptr);
        m_pBox.reset();
        g_pInventoryDlg = nullptr;
        CLobbyServerFixture::TearDown();
    }
    // The item requests (0x7800) the lobby server received, in order, without their trailing blanks.
    [[nodiscard]] std::vector<std::string> ItemLines() const {
        std::vector<std::string> lines;
        for (const kvserver::ReceivedLine& line : m_traffic.lines)
            if (line.kind == kvserver::ConnectionKind::kLobby && line.text.rfind("30720 ", 0) == 0)
                lines.push_back(line.text.substr(0, line.text.find_last_not_of(' ') + 1));
        return lines;
    }
    void Use(int nIndex) {
        m_screen.SetTab(CInventoryDlg::kItemTab);
        (void)m_screen.Render(&m_renderer);
        const int x = 200 + 37 + 137 * (nIndex % 3) + 68, y = 50 + 125 + 103 * (nIndex / 3) + 51;
        (void)m_screen.MsgProc(WM_LBUTTONDOWN, 0, toolkit_test::MouseAt(x, y));
        ASSERT_EQ(m_screen.GetSelectedIndex(), nIndex);
        (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CInventoryDlg::kUseButtonId, 0, 0);
    }

    CInventoryDlg m_screen;
    std::unique_ptr<inventory_test::CNickBox> m_pBox;
    kvserver::ReceivedTraffic m_traffic;
};

TEST_F(InventoryOnServerTest, TheUseButtonActsByTheItemsCode) {
    // The account owns the demo items: the three usable ones sit behind its weapons, and the login
    // answer lists them in the item tab in the inventory's order CB01, CB02, CB03.
    ASSERT_TRUE(equip_grid_test::LoadDemoTables());
    kvserver::Account* pAccount = m_server.Core().AccountNamed("walker");
    ASSERT_NE(pAccount, nullptr);
    pAccount->strInventory = kvserver::DemoInventory();
    ASSERT_NO_FATAL_FAILURE(EnterLobby(1));
    m_server.RecordInto(&m_traffic);
    const int nUsePosition = g_pClientSession->FindAccountItem("CB03");
    ASSERT_GE(nUsePosition, 0);
    ASSERT_EQ(g_pClientSession->ownedItemCount, 3);
    g_pClientSession->ownSlot.statH = 7;
    g_pClientSession->ownSlot.statI = 9;

    const std::string strBoxText = m_pBox->Text();
    ASSERT_NO_FATAL_FAILURE(Use(1));  // CB02: nothing
    EXPECT_EQ(m_pBox->Text(), strBoxText);
    EXPECT_EQ(m_pBox->Box().IsVisible(), 0);
    ASSERT_NO_FATAL_FAILURE(Use(0));  // CB01: the nickname box, which sends later with the typed name
    EXPECT_EQ(m_pBox->Text(), GetScriptString("m134_6"));
    EXPECT_EQ(m_pBox->Box().IsVisible(), 1);
    EXPECT_EQ(m_pBox->Box().GetMode(), CChangeNickDlg::kModeItem);
    ASSERT_NO_FATAL_FAILURE(Use(2));  // CB03: used at once
    ASSERT_TRUE(Pump([&] { return !ItemLines().empty(); }));
    std::string strText = GetScriptString("m945_1");
    for (char& c : strText) c = c == ' ' ? '\x1D' : c;
    const std::string strPosition = std::to_string(nUsePosition);
    EXPECT_EQ(ItemLines(), (std::vector<std::string>{"30720 1111 " + strPosition + " " + strPosition +
                                                     " CB03 " + strText}))
        << "one line: the first two buttons sent nothing";

    // The server's answer comes back through the item reply's handler: the used item is gone from
    // the lists and the record is reset.
    ASSERT_TRUE(Pump([&] { return g_pClientSession->FindAccountItem("CB03") < 0; }));
    EXPECT_EQ(g_pClientSession->ownedItemCount, 2);
    EXPECT_GE(g_pClientSession->FindAccountItem("CB01"), 0);
    EXPECT_EQ(g_pClientSession->ownSlot.statH, 0);
    EXPECT_EQ(g_pClientSession->ownSlot.statI, 0);

    // Without a session the button sends nothing and fails in nothing.
    CClientSession* pSession = g_pClientSession;
    g_pClientSession = nullptr;
    (void)m_screen.OnCommand(CGUIWindow::kCommandClicked, CInventoryDlg::kUseButtonId, 0, 0);
    EXPECT_EQ(m_screen.GetSelectedItemPosition(), -1);
    g_pClientSession = pSession;
}

// The demo's short rental runs out while the player is in the lobby: at its hour the server
// takes it and says so (0x7900), and the client's handler drops it from the inventory and keeps its
// code for the notice.
TEST_F(InventoryOnServerTest, TheDemosShortRentalRunsOutAndTheClientIsTold) {
    ASSERT_TRUE(equip_grid_test::LoadDemoTables());
    kvserver::Account* pAccount = m_server.Core().AccountNamed("walker");
    ASSERT_NE(pAccount, nullptr);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    pAccount->strInventory = kvserver::DemoInventory() + "," + kvserver::DemoShortRental(now);
    ASSERT_NO_FATAL_FAILURE(EnterLobby(1));
    const int nPosition = g_pClientSession->FindAccountItem("DG01");
    ASSERT_GE(nPosition, 0);
    const int nLeft = SecondsLeft(g_pClientSession->itemRecords[nPosition]->expiry);
    EXPECT_GE(nLeft, 5 * 60) << "a few minutes at least";
    EXPECT_LE(nLeft, 65 * 60) << "and within the hour after them";

    m_clock.AdvanceMs(static_cast<uint64_t>(nLeft) * 1000 - 2000);
    int nRounds = 0;
    (void)Pump([&] { return ++nRounds > 50; });
    EXPECT_EQ(g_pClientSession->FindAccountItem("DG01"), nPosition) << "not before its hour";
    m_clock.AdvanceMs(2000);
    ASSERT_TRUE(Pump([] { return g_pClientSession->FindAccountItem("DG01") < 0; }));
    EXPECT_EQ(g_pClientSession->gameState.expiredCount, 1);
    EXPECT_STREQ(g_pClientSession->gameState.expiredCodes[0], "DG01");
    EXPECT_GE(g_pClientSession->FindAccountItem("CB03"), 0) << "the lasting items stay";
}

}  // namespace
