// The nickname and code input boxes against the local test servers on loopback: the exact lines
// the authentication and lobby servers receive for a name (0x1101), an item's name change (0x7800
// kind 1111) and a code (0x8100), and the login of an account without a nickname from its refusal
// to the server list.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "game/tables/ItemData.h"
#include "net/session/AccountRecords.h"
#include "net/session/LoginRecord.h"
#include "screens/lobby/ChangeNickDlg.h"
#include "screens/lobby/CodeInputDlg.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/tests/InventorySelectionFake.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/ReceivedTraffic.h"

namespace {

using lobby_test::Going;
using lobby_test::Staying;
using lobby_test::TextOf;

class NickCodeOnServerTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        lobby_test::SetSelectedItemIndex(-1);
        ASSERT_EQ(m_nick.Create(nullptr), 1);
        m_nick.SetStateImmediate(CGUIWindow::kStateHidden);
        g_pChangeNickDlg = &m_nick;
        ASSERT_EQ(m_code.Create(nullptr), 1);
        m_code.SetStateImmediate(CGUIWindow::kStateHidden);
        ASSERT_EQ(m_serverList.Create(nullptr), 1);
        m_serverList.SetStateImmediate(CGUIWindow::kStateHidden);
        g_pServerListDlg = &m_serverList;
        m_server.RecordInto(&m_traffic);
    }
    void TearDown() override {
        m_server.RecordInto(nullptr);
        g_pChangeNickDlg = nullptr;
        g_pServerListDlg = nullptr;
        lobby_test::SetSelectedItemIndex(-1);
        CLobbyServerFixture::TearDown();
    }

    // The lines of that kind the server received that begin with the prefix, without their end.
    [[nodiscard]] std::vector<std::string> Received(kvserver::ConnectionKind kind, const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const kvserver::ReceivedLine& line : m_traffic.lines)
            if (line.kind == kind && line.text.rfind(prefix, 0) == 0)
                lines.push_back(line.text.substr(0, line.text.find_last_not_of(' ') + 1));
        return lines;
    }
    void TypeAndOk(CBaseDlg& box, CGUIEditBox& input, const char* szText) {
        box.SetStateImmediate(CGUIWindow::kStateShown);
        (void)input.SetEditText(szText);
        (void)box.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
    }

    kvserver::ReceivedTraffic m_traffic;
    CChangeNickDlg m_nick;
    CCodeInputDlg m_code;
    CServerListDlg m_serverList;
};

// 0x1101, 0x7800 and 0x8100 as numbers, as the lines carry them.
constexpr const char* kNickPrefix = "4353 ";
constexpr const char* kItemPrefix = "30720 ";
constexpr const char* kCodePrefix = "33024 ";

// (Mode 0 on the authentication connection is the nameless account's flow below: a successful
// login closes that connection.)
TEST_F(NickCodeOnServerTest, AnItemsNameGoesToTheLobbyForTheSelectedEntry) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby(1));
    // Item mode: the name-change item at positions 2 and 4 of the account's list, the other items'
    // first and second; the second is selected in the inventory. The first position of its code is
    // the first one's.
    ItemData nameChange{};
    std::snprintf(nameChange.Code, sizeof nameChange.Code, "%s", "CB01");
    CClientSession& session = *g_pClientSession;
    for (int nPosition : {2, 4}) {
        session.itemRecords[nPosition] = std::make_unique<CAccountItem>();
        session.itemRecords[nPosition]->item = &nameChange;
        session.ownedItems[session.ownedItemCount++] = session.itemRecords[nPosition].get();
    }
    lobby_test::SetSelectedItemIndex(1);
    m_nick.OpenForItem("Use the name change");
    TypeAndOk(m_nick, m_nick.GetNameInput(), "Walker16");
    EXPECT_TRUE(Going(m_nick));
    // A refused name sends nothing in item mode either.
    m_nick.OpenForItem(nullptr);
    TypeAndOk(m_nick, m_nick.GetNameInput(), "w!");
    EXPECT_TRUE(Staying(m_nick));
    ASSERT_TRUE(Pump([&] { return !Received(kvserver::ConnectionKind::kLobby, kItemPrefix).empty(); }));
    EXPECT_EQ(Received(kvserver::ConnectionKind::kLobby, kItemPrefix),
              std::vector<std::string>{"30720 1111 4 2 CB01 Walker16"});
    session.ownedItemCount = 0;
    for (const CAccountItem*& pListed : session.ownedItems) pListed = nullptr;
    for (int nPosition : {2, 4}) session.itemRecords[nPosition].reset();
}

TEST_F(NickCodeOnServerTest, TheCodeGoesOutInCapitals) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby(1));
    TypeAndOk(m_code, m_code.GetCodeInput(), "");
    EXPECT_TRUE(Staying(m_code)) << "an empty input keeps the box";
    TypeAndOk(m_code, m_code.GetCodeInput(), "abc1");
    EXPECT_TRUE(Going(m_code));
    // A double-byte character whose trail byte is a lower-case letter keeps that byte.
    TypeAndOk(m_code, m_code.GetCodeInput(), "x\xB0" "az");
    TypeAndOk(m_code, m_code.GetCodeInput(), "abcdefghijklmnopqrstuvwxyz0123");
    ASSERT_TRUE(Pump([&] { return Received(kvserver::ConnectionKind::kLobby, kCodePrefix).size() >= 3; }));
    EXPECT_EQ(Received(kvserver::ConnectionKind::kLobby, kCodePrefix),
              (std::vector<std::string>{"33024 ABC1", "33024 X\xB0" "aZ", "33024 ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"}));
}

// An account without a nickname: its login shows the nickname box with "m130"; the chosen name
// goes to the authentication server, which records it; the next login reaches the server list.
TEST_F(NickCodeOnServerTest, AnAccountWithoutANicknameChoosesOneAndThenLogsIn) {
    kvserver::Account nameless = kvserver::MakeAccount("demo3", kPassword, "", 33);
    nameless.bChoosesNickname = true;
    ASSERT_TRUE(m_server.Core().AddAccount(std::move(nameless)));

    ASSERT_NO_FATAL_FAILURE(LogIn(kPassword, "demo3"));
    ASSERT_TRUE(Pump([&] { return m_nick.IsVisible() != 0; }));
    EXPECT_EQ(TextOf(m_nick.GetTextControl()), GetScriptString("m130"));
    EXPECT_TRUE(Going(m_serverList));
    EXPECT_EQ(g_ServerCount, 0);

    TypeAndOk(m_nick, m_nick.GetNameInput(), "Newcomer");
    EXPECT_TRUE(Going(m_nick));
    ASSERT_TRUE(Pump([&] { return !Received(kvserver::ConnectionKind::kAuth, kNickPrefix).empty(); }));
    EXPECT_EQ(Received(kvserver::ConnectionKind::kAuth, kNickPrefix), std::vector<std::string>{"4353 Newcomer"});

    ASSERT_NO_FATAL_FAILURE(LogIn(kPassword, "demo3"));
    ASSERT_TRUE(Pump([&] { return m_serverList.IsVisible() != 0; }));
    EXPECT_STREQ(g_LoginRecord.nickname, "Newcomer") << "the server recorded the name";
    EXPECT_GE(g_ServerCount, 1);
    EXPECT_TRUE(Going(m_nick));
}

}  // namespace
