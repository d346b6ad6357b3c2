// The room lobby as the client's own session and packet handlers fill it, against the local test
// servers on loopback: another player (a bare wire client) creates a room of 16, the session under
// test joins it, and the screen shows both in their columns, the other player's ready and, when the
// other player leaves, the room master passed to the session under test; the own ready and the
// room's chat go through the server, and the master's start brings the game start back.
#include <kv/d3d8/CallLog.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Time.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "engine/script/Script.h"
#include "engine/texture/TextureManager.h"
#include "net/handlers/tests/fakes/LobbyScreensFake.h"
#include "net/keys/SessionKeys.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "net/session/tests/fakes/RoomServicesFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "net/session/LoginRecord.h"
#include "screens/lobby/InviteDlg.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/RoomLobbyDlg.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/ReceivedTraffic.h"
#include "tools/kvserver/tests/WireClient.h"
#include "ui/panels/tests/fakes/PanelServicesFake.h"
#include "ui/toolkit/ImageList.h"
#include "ui/toolkit/WindowManager.h"

namespace {

using kvserver::testing::CWireClient;
using kvserver::testing::Tokens;

std::string WireResult(const std::string& line) {
    const std::vector<std::string> t = Tokens(line);
    return t.size() >= 3 ? t[2] : "";
}

class RoomLobbyOnServerTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        session_fakes::Reset();
        room_fakes::Reset();
        lobby_fakes::Reset();
        panels_fakes::Reset();
        ASSERT_STREQ(RunScriptString("tex4 = 'UI/Temp/Master.dds'"), "::PROCESS SUCCESS");
        GUI::g_pGUITextureManager.reset(CreateTextureManager());
        auto* pMaster = new CTexture;
        ASSERT_EQ(room_fakes::Renderer().CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pMaster), D3D_OK);
        ASSERT_GE(GUI::g_pGUITextureManager->AddEntry(pMaster, D3DPOOL_MANAGED, "UI/Temp/Master.dds", ""), 0);
        m_pMaster = pMaster->m_pTexture;
        ASSERT_TRUE(m_server.Core().AddAccount(kvserver::MakeAccount("alice", "pw-alice", "Alice", 11)));
        ASSERT_EQ(m_lobby.Create(nullptr), 1);
        m_lobby.SetStateImmediate(CGUIWindow::kStateHidden);
        g_pRoomLobbyDlg = &m_lobby;
        g_ChannelType = 1;
    }
    void TearDown() override {
        (void)room_fakes::Renderer().SetTexture(0, nullptr);
        g_pRoomLobbyDlg = nullptr;
        m_alice.reset();
        CImageList::DestroyInstance();
        CLobbyServerFixture::TearDown();
    }

    // Alice in the lobby, channel 1, speaking the request lines herself.
    void AliceEntersTheLobby() {
        std::string strAnswer;
        {
            CWireClient auth(m_server, m_server.Ports().nAuth);
            ASSERT_EQ(WireResult(auth.NextOf(0x1200)), "1");
            auth.Send("4352 0 alice pw-alice NULL Nick 0 20 NULL");
            strAnswer = auth.NextOf(0x1100);
            ASSERT_EQ(WireResult(strAnswer), "1");
        }
        m_alice = std::make_unique<CWireClient>(m_server, m_server.Ports().nLobby);
        m_alice->Send(std::string("24832 ") + kHelloToken + " 1");
        ASSERT_EQ(WireResult(m_alice->NextOf(0x6100)), "1");
        m_alice->Send(kvserver::testing::LoginLine("alice", 11, strAnswer));
        ASSERT_EQ(WireResult(m_alice->NextOf(0x6200)), "1");
        m_alice->Send("28673 1");
        ASSERT_EQ(WireResult(m_alice->NextOf(0x7001)), "1");
    }

    // The session under test in the lobby, then a member of the room of 16 that Alice opened and
    // leads from slot 0 (m_nRoom).
    void JoinAlicesRoom() {
        ASSERT_NO_FATAL_FAILURE(EnterLobby(1));
        ASSERT_NO_FATAL_FAILURE(AliceEntersTheLobby());
        m_alice->Send("29440 Den 0 NULL 1 2 0 0 0");
        const std::vector<std::string> created = Tokens(m_alice->NextOf(0x7300));
        ASSERT_GE(created.size(), 5u);
        ASSERT_EQ(created[2], "1");
        m_nRoom = std::stoi(created[4]);
        ASSERT_TRUE(g_pClientSession->requests.SendJoinRoom(m_nRoom, "NULL"));
        ASSERT_TRUE(Pump([&] { return g_pClientSession->ownSlot.roomNumber == m_nRoom && g_RoomSlots[0].slotIndex == 0; }));
    }
    std::vector<std::string> ChatLines() {
        std::vector<std::string> lines;
        for (int i = 0; i < m_lobby.GetChatList().GetCount(); ++i) lines.emplace_back(m_lobby.GetChatList().GetLineText(i));
        return lines;
    }

    // One frame of the screen on the application's renderer; how many master frames it drew, and
    // the colour of the last. The scene is open only around the drawing: what the handlers do
    // between frames (the layout a team change switches to, the start's frame before the map
    // loads) draws frames of its own, which no open scene may surround.
    int FrameMasterFrames(unsigned& nColour) {
        const platform::d3d::CCallLog& log = *platform::d3d::GetMutableCallLog(room_fakes::Renderer().m_pd3dDevice.get());
        const std::size_t k = log.DrawCount();
        EXPECT_EQ(room_fakes::Renderer().BeginScene(), D3D_OK);
        (void)m_lobby.Render(&room_fakes::Renderer());
        EXPECT_EQ(room_fakes::Renderer().EndScene(), D3D_OK);
        int n = 0;
        for (std::size_t i = k; i < log.DrawCount(); ++i) {
            if (log.TexturesAtDraw(i)[0] != m_pMaster || log.Draw(i).nStride < 28) continue;
            std::memcpy(&nColour, log.Draw(i).upVertices.data() + 16, 4);
            ++n;
        }
        return n;
    }
    std::set<int> ShownPositions() {
        std::set<int> shown;
        for (int p = 0; p < CRoomLobbyDlg::kPositions; ++p)
            if (m_lobby.GetSlotButton(p).IsVisible() != 0) shown.insert(p);
        return shown;
    }

    CRoomLobbyDlg m_lobby;
    std::unique_ptr<CWireClient> m_alice;
    int m_nRoom = -1;
    const IDirect3DBaseTexture8* m_pMaster = nullptr;
};

TEST_F(RoomLobbyOnServerTest, AJoinedRoomShowsItsMembersTheirReadyAndThePassedMaster) {
    ASSERT_NO_FATAL_FAILURE(JoinAlicesRoom());
    CClientSession& session = *g_pClientSession;
    const int nRoom = m_nRoom;
    const int nOwn = session.ownSlot.slotIndex;
    ASSERT_EQ(session.room.playerLimit, 16);
    ASSERT_EQ(session.room.masterSlot, 0);
    ASSERT_GT(nOwn, 0);
    ASSERT_LT(nOwn, 16);

    // The join showed the screen, first slot selected, ready button for a member.
    EXPECT_EQ(m_lobby.IsVisible(), 1);
    EXPECT_EQ(m_lobby.GetSelectedSlot(), 0);
    EXPECT_EQ(m_lobby.GetReadyButton().IsVisible(), 1);
    EXPECT_EQ(m_lobby.GetStartButton().IsVisible(), 0);
    unsigned nColour = 0;
    EXPECT_EQ(FrameMasterFrames(nColour), 1);
    EXPECT_EQ(nColour, 0xFFFFFFFFu) << "another player's master frame does not blink";
    const int nOwnPosition = CRoomLobbyDlg::PositionOfRoomSlot(nOwn, 8);
    EXPECT_EQ(ShownPositions(), (std::set<int>{0, nOwnPosition}));
    EXPECT_EQ(m_lobby.GetDrawnPlayers(), 2);
    EXPECT_EQ(LobbyScreens::ShownPlayerCount(), 2);
    EXPECT_STREQ(g_RoomSlots[0].profile.nickname, "Alice");

    // Alice's ready, relayed by the server to the room, highlights her slot.
    EXPECT_EQ(m_lobby.GetSlotButton(0).GetPicture(0).y, CRoomLobbyDlg::kSlotPlainY);
    m_alice->Send("30000 0 " + std::to_string(nRoom) + " 2 50 1 0 1 0 0 0 0 0 0 0");
    ASSERT_TRUE(Pump([] { return g_RoomSlots[0].ready == 1; }));
    EXPECT_EQ(m_lobby.GetSlotButton(0).GetPicture(0).y, CRoomLobbyDlg::kSlotReadyY);
    EXPECT_EQ(m_lobby.GetSlotButton(nOwnPosition).GetPicture(0).y, CRoomLobbyDlg::kSlotPlainY);

    // Alice leaves: the master passes to the session under test, which now sees the start button
    // and its own master frame in the pulse colour.
    m_alice->Send("29504");
    ASSERT_TRUE(Pump([&] { return session.room.masterSlot == nOwn; }));
    EXPECT_EQ(m_lobby.GetStartButton().IsVisible(), 1);
    EXPECT_EQ(m_lobby.GetReadyButton().IsVisible(), 0);
    m_lobby.SetPulsePhase(0.25f);
    g_fFrameTime = 0.0f;
    EXPECT_EQ(FrameMasterFrames(nColour), 1);
    EXPECT_EQ(nColour, 0xFFFFCCCCu);
    EXPECT_EQ(ShownPositions(), (std::set<int>{nOwnPosition}));
    EXPECT_EQ(m_lobby.GetSlotButton(nOwnPosition).GetColor(), 0xFFFFCCCCu);
}

// The ready button only asks: the own slot lights when the server's relay comes back with the
// state it decided, and a second click turns it off again the same way.
TEST_F(RoomLobbyOnServerTest, TheReadyButtonLightsTheOwnSlotOnTheServersRelay) {
    ASSERT_NO_FATAL_FAILURE(JoinAlicesRoom());
    const int nOwn = g_pClientSession->ownSlot.slotIndex;
    const int nOwnPosition = CRoomLobbyDlg::PositionOfRoomSlot(nOwn, 8);
    const kvserver::Room& den = *m_server.Core().FindRoom(m_nRoom);
    for (const int nReady : {1, 0}) {
        EXPECT_EQ(m_lobby.OnCommand(CGUIWindow::kCommandClicked, CRoomLobbyDlg::kReadyId, 0, 0), 0);
        // Nothing changes before the server answers.
        EXPECT_EQ(g_RoomSlots[nOwn].ready, 1 - nReady);
        ASSERT_TRUE(Pump([&] { return g_RoomSlots[nOwn].ready == nReady; })) << nReady;
        EXPECT_EQ(m_lobby.GetSlotButton(nOwnPosition).GetPicture(0).y,
                  nReady == 1 ? CRoomLobbyDlg::kSlotReadyY : CRoomLobbyDlg::kSlotPlainY);
        EXPECT_EQ(den.slots[static_cast<std::size_t>(nOwn)].bReady, nReady == 1);
        const std::vector<std::string> relayed = Tokens(m_alice->NextOf(0x7530));
        // Behind the result: slot, room, type, command, flag, extended, then iReserve0.
        ASSERT_GE(relayed.size(), 10u);
        EXPECT_EQ(relayed[3], std::to_string(nOwn));
        EXPECT_EQ(relayed[6], "50");
        EXPECT_EQ(relayed[9], std::to_string(nReady)) << "Alice hears the state the server decided";
    }
}

// A room chat line (kind 4) that another member sends reaches the room lobby's chat list.
TEST_F(RoomLobbyOnServerTest, ARoomChatLineOfAnotherMemberReachesTheChatList) {
    ASSERT_NO_FATAL_FAILURE(JoinAlicesRoom());
    (void)m_lobby.GetChatList().ResetContent();
    m_alice->Send("29696 4 0 NULL Alice\x1D>>\x1DHello\x1Droom");
    ASSERT_TRUE(Pump([&] { return m_lobby.GetChatList().GetCount() > 0; }));
    EXPECT_EQ(ChatLines(), std::vector<std::string>{"Alice >> Hello room"});
}

// The buttons' requests as the server received them from a session in a room of its own.
class RoomLobbyCommandsTest : public RoomLobbyOnServerTest {
protected:
    void SetUp() override {
        RoomLobbyOnServerTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(m_message.Create(nullptr), 1);
        m_message.SetStateImmediate(CGUIWindow::kStateHidden);
        g_pMessageBox = &m_message;
        g_pInviteDlg = &m_invite;
        m_server.RecordInto(&m_traffic);
        ASSERT_NO_FATAL_FAILURE(EnterLobby(1));
        CRoomInfo room;
        std::snprintf(room.title, sizeof room.title, "%s", "Own");
        room.playerLimit = 16;
        room.value3 = 1;  // the create form's choice of 16 places
        ASSERT_TRUE(g_pClientSession->requests.SendCreateRoom(room, false));
        ASSERT_TRUE(Pump([] { return g_pClientSession->ownSlot.roomNumber >= 0; }));
        ASSERT_EQ(g_pClientSession->room.masterSlot, g_pClientSession->ownSlot.slotIndex);
    }
    void TearDown() override {
        m_server.RecordInto(nullptr);
        g_pMessageBox = nullptr;
        g_pInviteDlg = nullptr;
        g_LoginRecord = CLoginRecord{};
        RoomLobbyOnServerTest::TearDown();
    }

    // The lines of the opcode the server received since the mark, as tokens behind the opcode.
    std::vector<std::vector<std::string>> LinesOf(int nOpcode, std::size_t nMark) {
        std::vector<std::vector<std::string>> out;
        for (std::size_t i = nMark; i < m_traffic.lines.size(); ++i) {
            std::vector<std::string> t = Tokens(m_traffic.lines[i].text);
            if (!t.empty() && t[0] == std::to_string(nOpcode)) out.emplace_back(t.begin() + 1, t.end());
        }
        return out;
    }
    // Clicks the button and lets the server take what was sent: until a line of the opcode came,
    // or a while when none may come. The lines of the opcode it got.
    std::vector<std::vector<std::string>> Click(int nId, int nOpcode, bool bExpected = true) {
        const std::size_t nMark = m_traffic.lines.size();
        EXPECT_EQ(m_lobby.OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0), 0);
        int n = 0;
        if (bExpected)
            (void)Pump([&] { return !LinesOf(nOpcode, nMark).empty(); });
        else
            (void)Pump([&] { return ++n > 30; });
        // The relays and answers of what was sent, before the next click.
        n = 0;
        (void)Pump([&] { return ++n > 10; });
        return LinesOf(nOpcode, nMark);
    }
    std::string MessageText() {
        char sz[CGUIWindow::kTextSize];
        (void)m_message.GetTextControl().GetText(sz);
        return sz;
    }

    kvserver::ReceivedTraffic m_traffic;
    CMessageBox m_message;
    CInviteDlg m_invite;
};

TEST_F(RoomLobbyCommandsTest, TheButtonsSendTheRoomsCommands) {
    CClientSession& session = *g_pClientSession;
    ASSERT_EQ(session.ownSlot.slotIndex, 0);
    const std::string strRoom = std::to_string(session.ownSlot.roomNumber);
    // In-game command records: slot, room, type, command, flag, extended, then the eight reserves.
    // The team changes move the session (and its mastery) when the server's relay comes back: team
    // A, which the master in slot 0 is in, moves nothing; team B moves it to that team's first
    // slot (8 in a room of 16); each later record goes out from the slot the session then holds.
    struct Case {
        int nId;
        int nHold;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {CRoomLobbyDlg::kReadyId, 0, {"0", strRoom, "2", "50", "1", "0", "0"}},
        {CRoomLobbyDlg::kFirstTeamId, 0, {"0", strRoom, "2", "56", "1", "0", "0"}},
        {CRoomLobbyDlg::kSecondTeamId, 0, {"0", strRoom, "2", "56", "1", "0", "1"}},
        {CRoomLobbyDlg::kHoldId, 0, {"8", strRoom, "2", "58", "1", "0", "1"}},
        {CRoomLobbyDlg::kHoldId, 1, {"8", strRoom, "2", "58", "1", "0", "0"}},
    };
    for (const Case& c : cases) {
        m_lobby.SetHoldFlag(c.nHold);
        m_clock.AdvanceMs(1000);
        const std::vector<std::vector<std::string>> lines = Click(c.nId, 0x7530);
        ASSERT_EQ(lines.size(), 1u) << c.nId;
        ASSERT_GE(lines[0].size(), c.fields.size()) << c.nId;
        EXPECT_EQ(std::vector<std::string>(lines[0].begin(), lines[0].begin() + static_cast<long>(c.fields.size())), c.fields)
            << c.nId;
        if (c.nId == CRoomLobbyDlg::kReadyId) {
            EXPECT_EQ(m_lobby.GetLastReadyTime(), GetTickCount());
        }
    }
    m_lobby.SetHoldFlag(0);
    // The record moved with the session: the old slots are empty, the master is still the session.
    EXPECT_EQ(session.ownSlot.slotIndex, 8);
    EXPECT_EQ(session.room.masterSlot, 8);
    EXPECT_EQ(g_RoomSlots[8].slotIndex, 8);
    EXPECT_EQ(g_RoomSlots[8].team, 1);
    EXPECT_EQ(g_RoomSlots[0].slotIndex, -1);
    EXPECT_EQ(g_RoomSlots[1].slotIndex, -1);

    // The kick names the room slot of the selected position: position 20 of a room of 16 is slot 12.
    m_lobby.SelectSlot(20);
    std::vector<std::vector<std::string>> kicks = Click(CRoomLobbyDlg::kKickId, 0x7341);
    ASSERT_EQ(kicks.size(), 1u);
    EXPECT_EQ(kicks[0], std::vector<std::string>{"12"});
    // A position the room does not use, a player who is not the master: nothing.
    m_lobby.SelectSlot(30);
    EXPECT_TRUE(Click(CRoomLobbyDlg::kKickId, 0x7341, false).empty());
    m_lobby.SelectSlot(20);
    session.room.masterSlot = session.ownSlot.slotIndex + 1;
    EXPECT_TRUE(Click(CRoomLobbyDlg::kKickId, 0x7341, false).empty());
    session.room.masterSlot = session.ownSlot.slotIndex;

    // Invitations: refused on a server of type 2 and while the room is held; else the invite box.
    session.serverType = 2;
    EXPECT_TRUE(Click(CRoomLobbyDlg::kInviteId, 0x7350, false).empty());
    EXPECT_EQ(MessageText(), GetScriptString("m699"));
    EXPECT_EQ(m_message.IsVisible(), 1);
    EXPECT_TRUE(Click(CRoomLobbyDlg::kKickId, 0x7341, false).empty());
    EXPECT_EQ(MessageText(), GetScriptString("m700"));
    session.serverType = 0;
    m_lobby.SetHoldFlag(1);
    (void)Click(CRoomLobbyDlg::kInviteId, 0x7350, false);
    EXPECT_EQ(MessageText(), GetScriptString("m982"));
    EXPECT_EQ(m_invite.IsVisible(), 0);
    m_lobby.SetHoldFlag(0);
    (void)Click(CRoomLobbyDlg::kInviteId, 0x7350, false);
    EXPECT_EQ(m_invite.IsVisible(), 1);
    EXPECT_EQ(std::string(m_invite.m_szMessage), GetScriptString("m352_2"));

    // The start: iReserve0 1 only for an account of class 5 holding Shift.
    platform::testing::SdlEventInjector keys(m_hMainWnd);
    for (const auto& [nGrade, bShift, szForce] : {std::tuple{0, true, "0"}, std::tuple{5, false, "0"}, std::tuple{5, true, "1"}}) {
        g_LoginRecord.grade = static_cast<int16_t>(nGrade);
        if (bShift) keys.KeyDown(VK_LSHIFT);
        MSG msg{};
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        const std::vector<std::vector<std::string>> starts = Click(CRoomLobbyDlg::kStartId, 0x7530);
        if (bShift) keys.KeyUp(VK_LSHIFT);
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        ASSERT_FALSE(starts.empty()) << nGrade;
        ASSERT_GE(starts[0].size(), 7u);
        EXPECT_EQ(starts[0][2], "1") << "type";
        EXPECT_EQ(starts[0][3], "1") << "command";
        EXPECT_EQ(starts[0][6], szForce) << nGrade << (bShift ? " with Shift" : "");
    }
}

// The master's start, with no one left to wait for: the server answers the room with the game
// start (command 4 of type 1), on which the room's screens close, and tells the lobby outside
// the room that the room now plays (state 2).
TEST_F(RoomLobbyCommandsTest, TheMastersStartBringsTheGameStartAndThePlayingState) {
    ASSERT_NO_FATAL_FAILURE(AliceEntersTheLobby());
    CClientSession& session = *g_pClientSession;
    const int nRoom = session.ownSlot.roomNumber;
    ASSERT_EQ(m_lobby.IsVisible(), 1);
    session_fakes::Calls().clear();
    // The start draws a frame of its own before the map loads.
    ASSERT_EQ(Click(CRoomLobbyDlg::kStartId, 0x7530).size(), 1u);
    ASSERT_TRUE(Pump([&] { return m_lobby.IsVisible() == 0; }));
    EXPECT_EQ(session_fakes::CallsStartingWith("HideLevelPanel").size(), 1u);
    EXPECT_EQ(g_RoomSlots[session.ownSlot.slotIndex].ready, 1) << "the master's slot stays ready";
    EXPECT_EQ(m_server.Core().FindRoom(nRoom)->nState, 2);
    for (;;) {
        const std::vector<std::string> update = Tokens(m_alice->NextOf(0x7210));
        ASSERT_GE(update.size(), 6u);
        if (update[2] == std::to_string(nRoom) && update[3] == "1" && update[5] == "2") break;
    }
}

TEST_F(RoomLobbyCommandsTest, LeavingSendsTheObserversEntryOrThePlayersExit) {
    CClientSession& session = *g_pClientSession;
    const int nOwn = session.ownSlot.slotIndex;
    const std::string strRoom = std::to_string(session.ownSlot.roomNumber);
    session.ownSlot.slotIndex = 40;  // as an observer
    std::vector<std::vector<std::string>> entries = Click(CRoomLobbyDlg::kLeaveId, 0x7330);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], (std::vector<std::string>{"0", strRoom, "NULL"}));
    EXPECT_TRUE(LinesOf(0x7340, 0).empty());
    session.ownSlot.slotIndex = nOwn;
    EXPECT_EQ(Click(CRoomLobbyDlg::kLeaveId, 0x7340).size(), 1u);
    EXPECT_TRUE(Pump([&] { return session.ownSlot.roomNumber < 0; }));
}

}  // namespace
