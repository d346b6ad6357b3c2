// The room settings panel against the local test servers, with the client's own session and packet
// handlers: the session under test creates a room and is its master, a second player (a bare wire
// client) joins it, and the master's arrows and close button go out as the server receives them;
// the relayed map command comes back to both members and into the panel.
#include <kv/win32/Message.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "net/handlers/tests/fakes/LobbyScreensFake.h"
#include "net/keys/SessionKeys.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/RoomRecords.h"
#include "net/session/SessionEndpoints.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "screens/lobby/RoomSettingPanel.h"
#include "screens/lobby/RoomSettingSteps.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LocalServer.h"
#include "tools/kvserver/ReceivedTraffic.h"
#include "tools/kvserver/tests/WireClient.h"

namespace {

using kvserver::testing::CWireClient;
using kvserver::testing::Tokens;

std::string ResultOf(const std::string& line) {
    const std::vector<std::string> t = Tokens(line);
    return t.size() > 2 ? t[2] : "";
}

class RoomSettingOnServerTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        lobby_fakes::Reset();
        session_fakes::Reset();
        g_ChannelType = 1;  // the channel the session asks for after its login
        ASSERT_TRUE(m_server.Core().AddAccount(kvserver::MakeAccount("bob", "pw-bob", "Bob", 32)));
        m_savedMaps = g_MapList;
        g_MapList = {{0, "Montana", 24}, {1, "Havana", 24}, {2, "Ohara", 24},
                     {0, "Ravello", 16}, {3, "MARIEN", 8},  {3, "Velruf", 8}};
        ASSERT_EQ(m_panel.Create(&m_renderer), 1);
        m_panel.SetStateImmediate(CGUIWindow::kStateHidden);
        (void)UI_MoveToItsPlace();
        g_pRoomSettingPanel = &m_panel;
        m_server.RecordInto(&m_traffic);
    }
    void TearDown() override {
        m_server.RecordInto(nullptr);
        m_pBob.reset();
        g_pRoomSettingPanel = nullptr;
        g_MapList = m_savedMaps;
        CLobbyServerFixture::TearDown();
    }
    int UI_MoveToItsPlace() { return m_panel.MoveWindow(789, 59, 224, 659); }

    // The session under test logged in on channel 1, master of a new open room of kind 0.
    void EnterOwnRoom() {
        ASSERT_NO_FATAL_FAILURE(LogIn(kPassword));
        ASSERT_TRUE(Pump([] { return g_ServerCount >= 1; }));
        g_pClientSession = new CClientSession();
        ASSERT_TRUE(g_pClientSession->SetServer(g_ServerTable[0].address,
                                                static_cast<short>(m_server.Ports().nLobby), m_hMainWnd));
        ASSERT_TRUE(g_pClientSession->lobby.Open(nullptr, 0));
        ASSERT_TRUE(
            Pump([] { return g_pClientSession->peers.joined != 0 && g_pClientSession->channelType == 1; }));
        CRoomInfo room;
        std::snprintf(room.title, sizeof room.title, "%s", "Panel");
        room.locked = 0;
        room.value3 = 0;  // the create form's choice of 8 places
        room.mapIndex = 0;
        room.optionB = 0;  // the room kind
        ASSERT_TRUE(g_pClientSession->requests.SendCreateRoom(room, false));
        ASSERT_TRUE(Pump([] { return g_pClientSession->ownSlot.slotIndex == 0; }));
        // What the room lobby's show step gives the panel (the room lobby itself is not built here).
        const CRoomInfo& r = g_pClientSession->room;
        RoomSettingSteps::EnableMasterControls(true);
        RoomSettingSteps::ShowForRoom(r.roomKind, r.mapIndex, r.ruleA, r.ruleB, r.ruleC);
    }

    // A second player in channel 1 who joins the session's room.
    void BobJoins() {
        std::string strAnswer;
        {
            CWireClient auth(m_server, m_server.Ports().nAuth);
            ASSERT_EQ(ResultOf(auth.NextOf(0x1200)), "1");
            auth.Send("4352 0 bob pw-bob NULL Nick 0 20 NULL");
            strAnswer = auth.NextOf(0x1100);
            ASSERT_EQ(ResultOf(strAnswer), "1");
        }
        m_pBob = std::make_unique<CWireClient>(m_server, m_server.Ports().nLobby);
        m_pBob->Send(std::string("24832 ") + kHelloToken + " 1");
        ASSERT_EQ(ResultOf(m_pBob->NextOf(0x6100)), "1");
        m_pBob->Send(kvserver::testing::LoginLine("bob", 32, strAnswer));
        ASSERT_EQ(ResultOf(m_pBob->NextOf(0x6200)), "1");
        m_pBob->Send("28673 1");
        ASSERT_EQ(ResultOf(m_pBob->NextOf(0x7001)), "1");
        m_pBob->Send("29456 " + std::to_string(g_pClientSession->ownSlot.roomNumber) + " NULL");
        ASSERT_EQ(Tokens(m_pBob->NextOf(0x7310)).at(3), "1") << "bob sits in slot 1";
    }

    // A click of the panel's control as the control reports it to the panel. (A first press through
    // the window manager does not get there: the panel's frames, made before its controls, lie in
    // front of them, and an unfocused frame takes a press to focus itself.)
    void ClickControl(int nId) {
        Frame();
        EXPECT_EQ(m_panel.OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0), 0);
    }

    // The request lines of this opcode the server received from the session, as tokens.
    std::vector<std::vector<std::string>> Received(int nOpcode) const {
        std::vector<std::vector<std::string>> out;
        for (const kvserver::ReceivedLine& line : m_traffic.lines) {
            std::vector<std::string> t = Tokens(line.text);
            if (!t.empty() && t[0] == std::to_string(nOpcode)) out.push_back(std::move(t));
        }
        return out;
    }

    CRoomSettingPanel m_panel;
    std::vector<MapRecord> m_savedMaps;
    kvserver::ReceivedTraffic m_traffic;
    std::unique_ptr<CWireClient> m_pBob;
};

TEST_F(RoomSettingOnServerTest, TheMastersNextMapArrowReachesBothMembersAndThePanel) {
    ASSERT_NO_FATAL_FAILURE(EnterOwnRoom());
    ASSERT_NO_FATAL_FAILURE(BobJoins());
    ASSERT_EQ(m_panel.IsVisible(), 1);
    ASSERT_EQ(m_panel.m_nMapIndex, 0);

    ClickControl(CRoomSettingPanel::kNextMapId);
    // The server relays command 51 to every member, the sender included.
    ASSERT_TRUE(Pump([&] { return m_panel.m_nMapIndex != 0; }));
    EXPECT_EQ(m_panel.m_nMapIndex, 1) << "position 1 is the next map of kind 0 or 1";
    EXPECT_EQ(g_pClientSession->room.mapIndex, 1);
    int nSlot = -1, u = -1, v = -1;
    ASSERT_TRUE(m_panel.GetMapPicture(nSlot, u, v));
    EXPECT_EQ(nSlot, 0);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(v, 102);
    const std::vector<std::string> relay = Tokens(m_pBob->NextOf(0x7530));
    // Result, then slot, room, type, command, flag, extended and the reserves.
    ASSERT_GE(relay.size(), 10u);
    EXPECT_EQ(relay[6], "51");
    EXPECT_EQ(relay[7], "1") << "flag";
    EXPECT_EQ(relay[9], "1") << "the wire player's copy names the same map";
}

TEST_F(RoomSettingOnServerTest, TheCloseButtonLeavesTheRoomAsAPlayer) {
    ASSERT_NO_FATAL_FAILURE(EnterOwnRoom());
    session_fakes::Reset();
    ClickControl(CBaseDlg::kCloseButtonId);
    // The exit reply's handler shows the room list again.
    const auto leftAsPlayer = [] { return g_pClientSession->room.roomNumber == -1; };
    ASSERT_TRUE(Pump(leftAsPlayer));
    EXPECT_EQ(Received(0x7340).size(), 1u);
    EXPECT_TRUE(Received(0x7330).empty());
}

}  // namespace
