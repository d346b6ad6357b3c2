// The client's session with its packet handlers against the local servers, over real sockets:
// the lobby login and the room host, pages, a locked room, chat, the game start, hits and leaving.
// The client's state is process-wide (one player per program), so its partner in the room is a
// bare wire client speaking the request lines; what the partner receives is what every other
// member's client would read.
#include "engine/services/GameGlobals.h"
#include "engine/services/fake/ConsoleSeamsFake.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/leveldata/LevelData.h"
#include "game/tables/ItemData.h"
#include "game/tables/ItemTable.h"
#include "net/commands/GameCommand.h"
#include "net/commands/tests/fakes/CommandWorldFake.h"
#include "net/handlers/HandlerSet.h"
#include "net/handlers/tests/fakes/LobbyScreensFake.h"
#include "net/keys/SessionKeys.h"
#include "net/services/LobbyScreens.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/NetProgramState.h"
#include "net/session/PacketHandlerTable.h"
#include "net/session/PeerRecords.h"
#include "net/session/RoomRecords.h"
#include "net/session/SessionEndpoints.h"
#include "net/session/tests/SessionFixture.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/DamageEffect.h"
#include "render/effects/tests/damage/DamageEffectFakes.h"
#include "soldier/chars/Char.h"
#include "soldier/services/DamageReportServices.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/FrameCodec.h"
#include "tools/kvserver/LocalServer.h"
#include "tools/kvserver/tests/DemoItemTable.h"
#include "tools/kvserver/tests/PeerStateFrames.h"
#include "tools/kvserver/tests/ServerBesideClient.h"
#include "tools/kvserver/tests/WalkRecording.h"
#include "tools/kvserver/tests/WireClient.h"

#include <kv/testing/LoopbackPeers.h>
#include <kv/win32/Message.h>
#include <kv/win32/Time.h>
#include <kv/win32/Window.h>
#include <kv/winsock/WinSock.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using kvserver::testing::CWireClient;
using kvserver::testing::Tokens;
using platform::testing::FakeClock;

namespace {

// A soldier state as a member sends it in 0x3100.
std::string StatePayload(int nSlot, float fX) {
    CharStateRecord r;
    r.slotIndex = static_cast<int16_t>(nSlot);
    r.position[0] = fX;
    return kvserver_test::StatePayload(r);
}

using kvserver_test::ReadStateFrame;

// The "/map" command ran: the loading screen is prepared and the loading thread started.
bool MapLoadStarted() {
    const std::vector<std::string>& steps = fake::ConsoleSteps();
    return std::find(steps.begin(), steps.end(), "StartLoadingThread") != steps.end();
}

LRESULT RoomWalkProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (uMsg == kAuthSocketMessage && g_pAuthConnection != nullptr) {
        g_pAuthConnection->OnSocketEvent(wParam, lParam);
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

std::string ResultOf(const std::string& line) {
    const std::vector<std::string> t = Tokens(line);
    return t.size() >= 3 ? t[2] : "";
}

// A relayed command line's fields behind the result: slot, room, type, command, flag, extended,
// reserves 0 to 7, then the extended part.
std::vector<std::string> CommandFields(const std::string& line) {
    const std::vector<std::string> t = Tokens(line);
    return t.size() < 3 ? std::vector<std::string>{} : std::vector<std::string>(t.begin() + 3, t.end());
}

class ClientRoomWalkThrough : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // The program's own handlers, the in-game commands' too, against recording soldiers,
        // screens and units.
        g_NetProgramState.handlers = &NetPacketHandlers();
        lobby_fakes::Reset();
        command_fakes::Reset();
        for (CRoomPlayerSlot& row : g_UserListRows) ResetSlot(row);
        for (CRoomInfo& row : g_RoomListRows) ResetRoomInfo(row);
        g_bLevelLoaded = false;
        g_pPhysicWorld = nullptr;

        WNDCLASSA wc{};
        wc.lpfnWndProc = &RoomWalkProc;
        wc.lpszClassName = "KvRoomWalkWindow";
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, "KvRoomWalkWindow", "walk", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        int nError = 0;
        ASSERT_TRUE(m_server.Start("127.0.0.1", {}, &nError)) << nError;
        m_server.RecordInto(kvserver::testing::WalkRecording());
        m_server.Core().Settings().dwGameGoDelayMs = 500;
        ASSERT_TRUE(
            m_server.Core().AddAccount(kvserver::MakeAccount("walker", "Walk3rSecret", "Walker", 31)));
        ASSERT_TRUE(m_server.Core().AddAccount(kvserver::MakeAccount("alice", "pw-alice", "Alice", 11)));
        ASSERT_TRUE(m_server.Core().AddAccount(kvserver::MakeAccount("bob", "pw-bob", "Bob", 12)));
        g_SessionEndpoints = CSessionEndpoints{};
        g_SessionEndpoints.peerPort = static_cast<short>(m_server.Ports().nPeer);
        g_ChannelType = 1;
        m_pServing = std::make_unique<kvserver_test::CServingClock>(m_clock, m_server);
    }

    void TearDown() override {
        m_pServing.reset();
        if (g_pClientSession != nullptr) {
            g_pClientSession->Reset();
            delete g_pClientSession;
            g_pClientSession = nullptr;
        }
        g_pAuthConnection = nullptr;
        m_pAuth.reset();
        m_partners.clear();
        if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
        UnregisterClassA("KvRoomWalkWindow", nullptr);
        g_SessionEndpoints = CSessionEndpoints{};
        g_bLevelLoaded = false;
        g_pPhysicWorld = nullptr;
        g_ChannelType = -1;
        command_fakes::Reset();
        room_fakes::Reset();  // the control points a walk set up
        SessionFixture::TearDown();
    }

    // The main loop's network pump (lobby lines, then peer frames) beside the server, until done()
    // holds; false after about two seconds.
    template <class F>
    bool Pump(F done) {
        return kvserver_test::PumpBesideServer(m_server, done);
    }
    // Pumps a little while for lines that must not come.
    void PumpAWhile() {
        int n = 0;
        (void)Pump([&] { return ++n > 30; });
    }

    CClientSession& Session() { return *g_pClientSession; }

    // The login screen, the server list and the lobby: authentication with the typed password,
    // a session on the listed server, whose hello, login (with the room host's join) and channel
    // request the handlers drive.
    void EnterLobby(bool bWithoutNickname = false) {
        m_pAuth = std::make_unique<CAuthConnection>();
        g_pAuthConnection = m_pAuth.get();
        std::snprintf(m_pAuth->typedId, sizeof m_pAuth->typedId, "%s", "walker");
        std::snprintf(m_pAuth->typedPassword, sizeof m_pAuth->typedPassword, "%s", "Walk3rSecret");
        ASSERT_TRUE(m_pAuth->Open("127.0.0.1", static_cast<short>(m_server.Ports().nAuth), m_hWnd));
        ASSERT_TRUE(Pump([] { return !session_fakes::CallsStartingWith("ShowServerList").empty(); }));
        ASSERT_GE(g_ServerCount, 1);
        if (bWithoutNickname) g_LoginRecord.nickname[0] = '\0';  // an account yet to choose one

        g_pClientSession = new CClientSession();
        ASSERT_TRUE(Session().SetServer(g_ServerTable[0].address, static_cast<short>(m_server.Ports().nLobby),
                                        m_hWnd));
        ASSERT_TRUE(Session().lobby.Open(nullptr, 0));
        ASSERT_TRUE(Pump([&] { return Session().peers.joined != 0 && Session().channelType == 1; }));
    }

    // Another player in the lobby, channel 1, speaking the request lines itself.
    CWireClient& Partner(const std::string& strName, int nNumber) {
        std::string strAnswer;
        {
            CWireClient auth(m_server, m_server.Ports().nAuth);
            EXPECT_EQ(ResultOf(auth.NextOf(0x1200)), "1");
            auth.Send("4352 0 " + strName + " pw-" + strName + " NULL Nick 0 20 NULL");
            strAnswer = auth.NextOf(0x1100);
            EXPECT_EQ(ResultOf(strAnswer), "1");
        }
        m_partners.push_back(std::make_unique<CWireClient>(m_server, m_server.Ports().nLobby));
        CWireClient& p = *m_partners.back();
        p.Send(std::string("24832 ") + kHelloToken + " 1");
        EXPECT_EQ(ResultOf(p.NextOf(0x6100)), "1");
        p.Send(kvserver::testing::LoginLine(strName, nNumber, strAnswer));
        EXPECT_EQ(ResultOf(p.NextOf(0x6200)), "1");
        p.Send("28673 1");
        EXPECT_EQ(ResultOf(p.NextOf(0x7001)), "1");
        return p;
    }

    // The server's record of the user of this account; null when it is not logged in.
    const kvserver::LobbyUser* UserNamed(const std::string& strName) {
        for (const kvserver::LobbyUser& u : m_server.Core().Users()) {
            const kvserver::Account* pAccount = u.nConnection >= 0 ? m_server.Core().AccountOf(u) : nullptr;
            if (pAccount != nullptr && pAccount->strName == strName) return &u;
        }
        return nullptr;
    }

    // The partner's peer socket joins the room host and reports its own address, as a client's
    // login and address timer do.
    void PartnerJoinsHost(const std::string& strName, platform::testing::CTestUdpSocket& udp) {
        const kvserver::LobbyUser* pUser = UserNamed(strName);
        ASSERT_NE(pUser, nullptr);
        kvserver::FrameHeader join;
        join.nType = kvserver::kFrameJoin;
        join.byFlag = 1;
        join.nSenderId = pUser->nPlayerId;
        join.nValue = static_cast<uint32_t>(pUser->nIdNumber);
        const std::vector<uint8_t> joinBytes = kvserver::BuildControlFrame(join);
        ASSERT_TRUE(
            udp.SendDatagram(std::string(joinBytes.begin(), joinBytes.end()), m_server.Ports().nPeer));
        std::string answer;
        ASSERT_TRUE(Pump([&] { return udp.ReceiveDatagram(answer, 0); }));
        uint8_t block[16];
        kvserver::WriteAddressBlock({winsock::htonl(0x7F000001u), winsock::htons(udp.Port())}, block);
        (void)XorBytes(reinterpret_cast<char*>(block), sizeof block, kClientKey);
        kvserver::FrameHeader own;
        own.nType = kvserver::kFrameData;
        own.nSenderId = pUser->nPlayerId;
        own.nRoom = -1;
        own.nSenderIndex = -1;
        own.nCommand = 0x2100;
        const std::vector<uint8_t> ownBytes = kvserver::BuildDataFrame(own, block, sizeof block);
        ASSERT_TRUE(udp.SendDatagram(std::string(ownBytes.begin(), ownBytes.end()), m_server.Ports().nPeer));
        ASSERT_TRUE(Pump([&] { return udp.ReceiveDatagram(answer, 0); }));
    }

    // After EnterLobby: the client and Alice in Alice's locked room "Den" (password "secret"),
    // which the client joined with the password.
    void MeetInDen() {
        m_pAlice = &Partner("alice", 11);
        ASSERT_NO_FATAL_FAILURE(PartnerJoinsHost("alice", m_aliceUdp));
        m_pAlice->Send("29440 Den 1 secret 0 2 0 0 0");
        const std::vector<std::string> created = Tokens(m_pAlice->NextOf(0x7300));
        ASSERT_GE(created.size(), 5u);
        ASSERT_EQ(created[2], "1");
        m_nDen = std::stoi(created[4]);
        ASSERT_TRUE(Session().requests.SendJoinRoom(m_nDen, "secret"));
        ASSERT_TRUE(
            Pump([&] { return Session().ownSlot.roomNumber == m_nDen && g_RoomSlots[0].slotIndex == 0; }));
        ASSERT_EQ(MemberListOf(*m_pAlice, 2).size(), 3u + 2u * 27u);
    }

    // The client's in-game command, as the room lobby and the game code send it.
    bool SendCommand(int nCommand, std::vector<int> reserves, const char* szText = nullptr) {
        GameCommand c;
        c.iSlot = Session().ownSlot.slotIndex;
        c.iRoom = Session().ownSlot.roomNumber;
        c.iType = kGameCommandInGame;
        c.iCommand = nCommand;
        c.bFlag = 1;
        for (std::size_t i = 0; i < reserves.size() && i < 8; ++i) c.iReserve[i] = reserves[i];
        if (szText != nullptr) {
            c.bExtended = 1;
            std::snprintf(c.szText, sizeof c.szText, "%s", szText);
            c.fExtra[3] = 1.0f;  // a hit's damage class: the trunk
        }
        return Session().requests.SendGameCommand(&c);
    }
    // Alice, the master, asks the server to start the game (type 1, id 1).
    void AliceStarts() { m_pAlice->Send("30000 0 " + std::to_string(m_nDen) + " 1 1 0 0 0 0 0 0 0 0 0 0"); }
    // The client marks itself ready, Alice starts, the map of index 2 ("Harbour") loads.
    void StartTheGame() {
        room_fakes::Get().mapNames[2] = "Harbour";
        const int nOwn = Session().ownSlot.slotIndex;
        ASSERT_TRUE(SendCommand(50, {1}));
        ASSERT_TRUE(Pump([&] { return g_RoomSlots[nOwn].ready == 1; }));
        AliceStarts();
        ASSERT_TRUE(Pump([] { return MapLoadStarted(); }));
        // The loading thread is not run here: the world counts as loaded from now on.
        g_pPhysicWorld = &m_world;
        g_bLevelLoaded = true;
    }
    // The fields after the result of the next relayed command with this id the partner gets.
    static std::vector<std::string> CommandOf(CWireClient& partner, int nCommand) {
        for (;;) {
            const std::string line = partner.NextOf(0x7530);
            if (line.empty()) return {};
            std::vector<std::string> f = CommandFields(line);
            if (f.size() >= 4 && f[3] == std::to_string(nCommand)) return f;
        }
    }

    // The client's soldier moves: its state goes to the room's members (0x3100).
    bool SendMove(float fX) {
        CharStateRecord state;
        state.position[0] = fX;
        return Session().requests.SendMove(state, 0.0f, 0.0f, 1.0f);
    }
    // The next datagram on the partner's peer socket, stepping the server meanwhile; its source
    // port in nFrom.
    bool PartnerReceives(platform::testing::CTestUdpSocket& udp, std::string& out, uint16_t& nFrom) {
        return Pump([&] { return udp.ReceiveDatagram(out, nFrom, 0); });
    }

    // The next member list of this many members that the partner gets (empty after 2 s).
    static std::vector<std::string> MemberListOf(CWireClient& partner, int nCount) {
        for (;;) {
            const std::string line = partner.NextOf(0x7500);
            if (line.empty()) return {};
            std::vector<std::string> t = Tokens(line);
            if (t.size() >= 3 && t[2] == std::to_string(nCount)) return t;
        }
    }

    // The server's record of the client's user.
    const kvserver::LobbyUser* ServerUser() { return UserNamed("walker"); }

    HWND m_hWnd = nullptr;
    kvserver::CLocalServer m_server;
    std::unique_ptr<kvserver_test::CServingClock> m_pServing;
    std::unique_ptr<CAuthConnection> m_pAuth;
    std::vector<std::unique_ptr<CWireClient>> m_partners;
    CWireClient* m_pAlice = nullptr;
    platform::testing::CTestUdpSocket m_aliceUdp;
    int m_nDen = -1;
    CPhysicWorld m_world;
};

TEST_F(ClientRoomWalkThrough, LoginJoinsTheHostAndLearnsItsOwnAddresses) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    const kvserver::LobbyUser* pUser = ServerUser();
    ASSERT_NE(pUser, nullptr);
    // The login answer's record: the server's player id and id number, which the host's join
    // answer carried back.
    const CPlayerProfile& own = Session().ownSlot.profile;
    EXPECT_STREQ(own.account, "walker");
    EXPECT_STREQ(own.nickname, "Walker");
    EXPECT_EQ(own.playerId, pUser->nPlayerId);
    EXPECT_EQ(own.idNumber, pUser->nIdNumber);
    EXPECT_EQ(Session().peers.m_nOwnId, pUser->nPlayerId);
    EXPECT_TRUE(pUser->bUdpJoined);
    EXPECT_EQ(g_ChannelType, 1);
    EXPECT_EQ(session_fakes::CallsStartingWith("ShowLobbyLists").size(), 1u);

    // The join result sent the own address (0x2100); the host's answer names the public address
    // it saw and the private one the client reported, and both are the peer socket's.
    ASSERT_TRUE(Pump([&] { return Session().ownSlot.peer.publicAddress.sin_port != 0; }));
    const winsock::sockaddr_in& pub = Session().ownSlot.peer.publicAddress;
    const winsock::sockaddr_in& priv = Session().ownSlot.peer.privateAddress;
    EXPECT_EQ(pub.sin_family, AF_INET);
    EXPECT_EQ(winsock::ntohl(pub.sin_addr.s_addr), 0x7F000001u);
    EXPECT_EQ(pub.sin_port, Session().peers.m_localAddress.sin_port);
    EXPECT_EQ(priv.sin_port, Session().peers.m_localAddress.sin_port);
    ASSERT_NE(ServerUser(), nullptr);
    EXPECT_EQ(ServerUser()->publicUdp.nPort, static_cast<uint16_t>(pub.sin_port));
}

// An empty nickname travels as "NULL" in the lobby login, so the fields behind it keep their
// places and the server takes the login.
TEST_F(ClientRoomWalkThrough, LoginWithoutANickname) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby(true));
    ASSERT_NE(ServerUser(), nullptr);
    EXPECT_EQ(Session().ownSlot.profile.playerId, ServerUser()->nPlayerId);
    EXPECT_TRUE(session_fakes::CallsStartingWith("Warning").empty());
}

TEST_F(ClientRoomWalkThrough, PagesALockedRoomAndTheMemberList) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    CWireClient& alice = Partner("alice", 11);
    ASSERT_NO_FATAL_FAILURE(PartnerJoinsHost("alice", m_aliceUdp));

    // The user page: both players of the channel, each in the row of its list index.
    ASSERT_TRUE(Session().requests.RequestUserList(0));
    auto userRow = [](const char* szNick) -> const CRoomPlayerSlot* {
        for (const CRoomPlayerSlot& row : g_UserListRows)
            if (std::strcmp(row.profile.nickname, szNick) == 0) return &row;
        return nullptr;
    };
    ASSERT_TRUE(Pump([&] { return userRow("Alice") != nullptr && userRow("Walker") != nullptr; }));
    EXPECT_EQ(userRow("Alice")->profile.playerId, UserNamed("alice")->nPlayerId);
    EXPECT_EQ(userRow("Walker")->profile.idNumber, UserNamed("walker")->nIdNumber);

    // Alice opens a locked room; the client in the lobby sees it come through 0x7210 ...
    alice.Send("29440 Den 1 secret 0 2 0 0 0");
    const std::vector<std::string> created = Tokens(alice.NextOf(0x7300));
    ASSERT_GE(created.size(), 5u);
    ASSERT_EQ(created[2], "1");
    const int nDen = std::stoi(created[4]);
    ASSERT_LT(nDen, kRoomListRows);  // on the first page
    const CRoomInfo& row = g_RoomListRows[nDen];
    ASSERT_TRUE(Pump([&] { return row.roomNumber == nDen; }));
    EXPECT_STREQ(row.title, "Den");
    EXPECT_EQ(row.locked, 1);
    EXPECT_EQ(row.masterSlot, 0);
    EXPECT_EQ(row.mapIndex, 2);
    EXPECT_EQ(row.playerLimit, 8);
    // ... and in the room page it asks for, which holds nothing else.
    ResetRoomInfo(g_RoomListRows[nDen]);
    ASSERT_TRUE(Session().requests.RequestRoomList(0, 0, 0));
    ASSERT_TRUE(Pump([&] { return row.roomNumber == nDen; }));
    EXPECT_STREQ(row.title, "Den");
    EXPECT_EQ(row.locked, 1);
    EXPECT_EQ(std::count_if(std::begin(g_RoomListRows), std::end(g_RoomListRows),
                            [](const CRoomInfo& r) { return r.roomNumber >= 0; }),
              1);

    // A wrong password: the refusal box, and the client stays outside the room.
    session_fakes::Calls().clear();
    ASSERT_TRUE(Session().requests.SendJoinRoom(nDen, "guess"));
    ASSERT_TRUE(Pump([] { return !session_fakes::CallsStartingWith("MessageBox").empty(); }));
    EXPECT_EQ(session_fakes::CallsStartingWith("MessageBox"),
              (std::vector<std::string>{"MessageBox " + Text("m15")}));
    EXPECT_EQ(Session().ownSlot.roomNumber, -1);
    EXPECT_EQ(UserNamed("walker")->nRoom, -1);

    // The right one: the client sits in the room the server gave it, Alice is master, and both
    // get the member list with the other's addresses.
    ASSERT_TRUE(Session().requests.SendJoinRoom(nDen, "secret"));
    ASSERT_TRUE(Pump([&] { return Session().ownSlot.roomNumber == nDen && g_RoomSlots[0].slotIndex == 0; }));
    const kvserver::LobbyUser& walker = *UserNamed("walker");
    EXPECT_EQ(walker.nRoom, nDen);
    EXPECT_EQ(Session().ownSlot.slotIndex, walker.nSlot);
    EXPECT_EQ(Session().room.masterSlot, 0);
    EXPECT_STREQ(Session().room.title, "Den");
    const CRoomPlayerSlot& aliceSlot = g_RoomSlots[0];
    EXPECT_STREQ(aliceSlot.profile.nickname, "Alice");
    EXPECT_EQ(aliceSlot.profile.playerId, UserNamed("alice")->nPlayerId);
    EXPECT_EQ(winsock::ntohl(aliceSlot.peer.publicAddress.sin_addr.s_addr), 0x7F000001u);
    EXPECT_EQ(winsock::ntohs(aliceSlot.peer.publicAddress.sin_port), m_aliceUdp.Port());
    EXPECT_EQ(winsock::ntohs(aliceSlot.peer.privateAddress.sin_port), m_aliceUdp.Port());
    EXPECT_TRUE(Session().peers.IsPeer(aliceSlot.profile.playerId, 0));

    const std::vector<std::string> members = MemberListOf(alice, 2);
    // Per member 27 fields; the client's entry is the second, its addresses its last four.
    ASSERT_EQ(members.size(), 3u + 2u * 27u);
    const std::vector<std::string> mine(members.begin() + 3 + 27, members.end());
    EXPECT_EQ(mine[9], "Walker");
    EXPECT_EQ(mine[23], "2130706433");
    EXPECT_EQ(static_cast<uint16_t>(std::stoi(mine[24])),
              winsock::ntohs(Session().peers.m_localAddress.sin_port));
}

// The shop's answers as the client shows them: each refusal says its own reason in the client's
// text for the code the server sends, and a purchase the balance pays is done.
TEST_F(ClientRoomWalkThrough, TheShopsRefusalsShowTheirReason) {
    const std::unique_ptr<CItemTable> pTable = kvserver_test::DemoItemTable();
    ASSERT_GT(pTable->GetItemCount(3), 0);
    m_server.Core().Settings().pItemTable = pTable.get();
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    kvserver::Account* pWalker = m_server.Core().AccountNamed("walker");
    ASSERT_NE(pWalker, nullptr);
    const int nPrice = pTable->FindItem("DB01")->Prices[0];
    ASSERT_GT(nPrice, 1);
    // The message box text the answer to one request shows.
    auto shown = [&](const std::function<bool()>& request) {
        session_fakes::Calls().clear();
        EXPECT_TRUE(request());
        EXPECT_TRUE(Pump([] { return !session_fakes::CallsStartingWith("MessageBox").empty(); }));
        const std::vector<std::string> boxes = session_fakes::CallsStartingWith("MessageBox");
        return boxes.empty() ? std::string() : boxes.back();
    };
    auto buy = [&](const char* szCode, int nPeriod) {
        return [&, szCode, nPeriod] { return Session().requests.SendBuyItem(szCode, 1, 1110, -1, nPeriod); };
    };
    pWalker->nRidoz = nPrice - 1;
    EXPECT_EQ(shown(buy("DB01", 0)), "MessageBox " + Text("m35")) << "too little Ridoz";
    EXPECT_EQ(shown(buy("DB01", 3)), "MessageBox " + Text("m35_2")) << "a period the weapon is not sold for";
    EXPECT_EQ(shown(buy("DZ99", 0)), "MessageBox " + Text("m36")) << "a weapon the table lacks";
    pWalker->nRidoz = nPrice;
    EXPECT_EQ(shown(buy("DB01", 0)), "MessageBox " + Text("m778")) << "the balance pays it";
    EXPECT_EQ(Session().ownSlot.ridoz, 0);

    // A Cash purchase the balance does not pay, and one the shop does not offer.
    pWalker->nCash = 499;
    auto cash = [&](int nPrice) {
        return
            [&, nPrice] { return Session().requests.SendItemRequest(1110, 602, 12, 1, nPrice, "CD01", ""); };
    };
    EXPECT_EQ(shown(cash(500)), "MessageBox " + Text("m134_2")) << "too little Cash";
    EXPECT_EQ(shown(cash(5)), "MessageBox " + Text("m35_2")) << "a price the shop does not offer";
    pWalker->nCash = 500;
    EXPECT_EQ(shown(cash(500)), "MessageBox " + Text("m778"));
}

TEST_F(ClientRoomWalkThrough, ChatReachesTheRightClients) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    CWireClient& bob = Partner("bob", 12);
    // Lobby chat between the two in the lobby: the client shows it in the room list's chat, and
    // its own line reaches Bob.
    bob.Send(
        "29696 3 0 NULL Bob\x1D>>\x1D"
        "hello");
    ASSERT_TRUE(Pump([] { return !session_fakes::CallsStartingWith("RoomListChat").empty(); }));
    EXPECT_EQ(session_fakes::CallsStartingWith("RoomListChat"),
              (std::vector<std::string>{"RoomListChat Bob >> hello"}));
    ASSERT_TRUE(Session().requests.SendChat(3, "", "Walker     >> hi all"));
    for (;;) {
        const std::vector<std::string> t = Tokens(bob.NextOf(0x7400));
        ASSERT_GE(t.size(), 9u);
        if (t[4] == "Walker") {
            EXPECT_EQ(t[5], "3");
            break;
        }
    }

    ASSERT_NO_FATAL_FAILURE(MeetInDen());
    CWireClient& alice = *m_pAlice;
    session_fakes::Calls().clear();
    // The chat lines a partner has received so far (after the server has served a while).
    auto heardChats = [&](CWireClient& partner) {
        PumpAWhile();
        (void)partner.Quiet();
        int n = 0;
        std::size_t nStart = 0;
        const std::string& all = partner.Transcript();
        for (std::size_t nEnd = all.find('\n'); nEnd != std::string::npos; nEnd = all.find('\n', nStart)) {
            const std::vector<std::string> t = Tokens(all.substr(nStart, nEnd - nStart));
            n += t.size() >= 2 && t[1] == "29696" ? 1 : 0;
            nStart = nEnd + 1;
        }
        return n;
    };
    const int nBobHeard = heardChats(bob);
    auto chatCalls = [] {
        std::vector<std::string> out;
        for (const std::string& c : session_fakes::Calls())
            if (c.rfind("ChatLine", 0) == 0 || c.rfind("RoomListChat", 0) == 0 || c.rfind("Whisper", 0) == 0)
                out.push_back(c);
        return out;
    };

    // Room chat: both members, the sender too; the lobby hears nothing.
    ASSERT_TRUE(Session().requests.SendChat(4, "", "Walker     >> hi room"));
    ASSERT_TRUE(Pump([&] { return !chatCalls().empty(); }));
    EXPECT_EQ(chatCalls(), (std::vector<std::string>{"ChatLine 255 255 255 Walker     >> hi room"}));
    std::vector<std::string> heard = Tokens(alice.NextOf(0x7400));
    ASSERT_GE(heard.size(), 9u);
    EXPECT_EQ(heard[4], "Walker");
    EXPECT_EQ(heard[5], "4");
    EXPECT_EQ(heardChats(bob), nBobHeard);

    // Lobby chat from Bob reaches the lobby only: the two in the room hear nothing of it.
    bob.Send(
        "29696 3 0 NULL Bob\x1D>>\x1D"
        "lobby");
    (void)bob.NextOf(0x7400);
    PumpAWhile();
    EXPECT_EQ(chatCalls().size(), 1u);

    // Team chat (the client and Alice share team 0): Alice gets it, Bob does not.
    ASSERT_TRUE(Session().requests.SendChat(5, "", "Walker     >> team"));
    heard = Tokens(alice.NextOf(0x7400));
    ASSERT_GE(heard.size(), 6u);
    EXPECT_EQ(heard[5], "5");
    EXPECT_EQ(heardChats(bob), nBobHeard + 1);  // only its own lobby line

    // A whisper reaches the named player and comes back to the sender, who sees it sent.
    session_fakes::Calls().clear();
    ASSERT_TRUE(Session().requests.SendChat(6, "Bob", "Walker     >> psst"));
    heard = Tokens(bob.NextOf(0x7400));
    ASSERT_GE(heard.size(), 9u);
    EXPECT_EQ(heard[5], "6");
    EXPECT_EQ(heard[7], "Bob");
    ASSERT_TRUE(Pump([&] { return !chatCalls().empty(); }));
    EXPECT_EQ(chatCalls(), (std::vector<std::string>{"ChatLine 255 178 0 Bob" + Text("m25")}));
    const int nAliceHeard = heardChats(alice);

    // Bob whispers back: the client shows it and remembers the name to answer.
    session_fakes::Calls().clear();
    bob.Send(
        "29696 6 -1 Walker Bob\x1D>>\x1D"
        "back");
    (void)bob.NextOf(0x7400);
    ASSERT_TRUE(Pump([&] { return chatCalls().size() >= 2; }));
    EXPECT_EQ(chatCalls(), (std::vector<std::string>{"ChatLine 64 255 64 Bob >> back", "Whisper Bob"}));

    // Nobody of that nickname: 95040, shown as such.
    session_fakes::Calls().clear();
    ASSERT_TRUE(Session().requests.SendChat(6, "Nobody", "Walker     >> hello?"));
    ASSERT_TRUE(Pump([&] { return !chatCalls().empty(); }));
    EXPECT_EQ(chatCalls(), (std::vector<std::string>{"ChatLine 255 64 64 Nobody" + Text("m27")}));
    EXPECT_EQ(heardChats(alice), nAliceHeard);
    EXPECT_EQ(heardChats(bob), nBobHeard + 3);  // its lobby line, the whisper and its own whisper back
}

TEST_F(ClientRoomWalkThrough, ReadyStartLoadsTheMapAndTheRoundRuns) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    ASSERT_NO_FATAL_FAILURE(MeetInDen());
    CWireClient& alice = *m_pAlice;
    room_fakes::Get().mapNames[2] = "Harbour";
    const int nOwn = Session().ownSlot.slotIndex;
    const kvserver::Room& den = *m_server.Core().FindRoom(m_nDen);

    // A start while the client is not ready is not taken.
    AliceStarts();
    PumpAWhile();
    EXPECT_EQ(den.nState, 1);
    EXPECT_TRUE(fake::ConsoleSteps().empty());

    // Ready (50) comes back to the client, whose ready handler marks its slot and lights it in the
    // room lobby, and it reaches Alice with the client's slot.
    session_fakes::Calls().clear();
    ASSERT_TRUE(SendCommand(50, {1}));
    ASSERT_TRUE(Pump([&] { return g_RoomSlots[nOwn].ready == 1; }));
    EXPECT_EQ(session_fakes::CallsStartingWith("Highlight"),
              (std::vector<std::string>{"Highlight " + std::to_string(nOwn) + " 1"}));
    const std::vector<std::string> ready = CommandOf(alice, 50);
    ASSERT_GE(ready.size(), 7u);
    EXPECT_EQ(ready[0], std::to_string(nOwn));
    EXPECT_EQ(ready[1], std::to_string(m_nDen));
    EXPECT_EQ(ready[6], "1");
    EXPECT_TRUE(den.slots[static_cast<std::size_t>(nOwn)].bReady);

    // The start: command 4 with the map on both; the client loads "Harbour" through "/map".
    AliceStarts();
    ASSERT_TRUE(Pump([] { return MapLoadStarted(); }));
    const std::vector<std::string>& steps = fake::ConsoleSteps();
    EXPECT_NE(std::find(steps.begin(), steps.end(), "PrepareLoadingScreen Harbour"), steps.end());
    EXPECT_EQ(Session().room.mapIndex, 2);
    EXPECT_EQ(g_RoomSlots[0].ready, 1);  // the master
    EXPECT_EQ(g_RoomSlots[nOwn].ready, 0);
    const std::vector<std::string> start = CommandOf(alice, 4);
    ASSERT_GE(start.size(), 7u);
    EXPECT_EQ(start[2], "1");  // type 1
    EXPECT_EQ(start[6], "2");  // the map index
    EXPECT_EQ(den.nState, 2);

    // DO_GAME_GO after the server's delay: the client's round runs in the server's mode, the
    // first half of the room on side 0 and the second on side 1; Alice gets the same record.
    g_pPhysicWorld = &m_world;
    g_bLevelLoaded = true;
    m_clock.AdvanceMs(499);
    PumpAWhile();
    EXPECT_EQ(Session().roundRunning, 0);
    m_clock.AdvanceMs(1);
    ASSERT_TRUE(Pump([&] { return Session().roundRunning == 1; }));
    const std::vector<std::string> go = CommandOf(alice, 403);
    ASSERT_GE(go.size(), 10u);
    EXPECT_EQ(go[8], "0");
    EXPECT_EQ(go[9], "1");
    EXPECT_EQ(std::to_string(Session().room.mode), go[6]);
    ASSERT_EQ(Session().room.playerLimit, 8);
    EXPECT_EQ(g_RoomSlots[0].sideTeam, 0);
    EXPECT_EQ(g_RoomSlots[7].sideTeam, 1);
    EXPECT_EQ(Session().ownSlot.sideTeam, g_RoomSlots[nOwn].sideTeam);

    // The round clock once a second, on every member's side: Alice reads its line, and the
    // client's clock handler takes it (the respawn countdown 10 - 1 and the round count).
    session_fakes::Calls().clear();
    m_clock.AdvanceMs(1000);
    const std::vector<std::string> clock = Tokens(alice.NextOf(0x7540));
    ASSERT_GE(clock.size(), 4u);
    EXPECT_EQ(clock[2], "1");  // the result
    EXPECT_EQ(clock[3], "1000");
    ASSERT_TRUE(Pump([&] { return Session().gameState.roundClockSeen; }));
    EXPECT_EQ(Session().gameState.lastRoundClockTime, timeGetTime());
    EXPECT_EQ(session_fakes::CallsStartingWith("Countdown"), (std::vector<std::string>{"Countdown 9"}));
    EXPECT_EQ(Session().room.optionA, 1);
}

// A client whose map is still loading when the round opens drops the go (the world it would
// place its soldier in is not there yet); once loaded, the round clock brings its soldier in, and
// the server takes that respawn against the grant the go gave every member.
TEST_F(ClientRoomWalkThrough, AClientStillLoadingAtTheGoEntersWithTheRoundClock) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    ASSERT_NO_FATAL_FAILURE(MeetInDen());
    CWireClient& alice = *m_pAlice;
    room_fakes::Get().mapNames[2] = "Harbour";
    const int nOwn = Session().ownSlot.slotIndex;
    const kvserver::Room& den = *m_server.Core().FindRoom(m_nDen);
    // One control point per team, one spawn each (ids 0 and 100).
    room_fakes::SetSpawnPoints(0, 1);
    room_fakes::SetSpawnPoints(1, 1);
    LevelData::ControlPoints[0]->team = 0;
    LevelData::ControlPoints[1]->team = 1;
    const int nTeam = g_RoomSlots[nOwn].team;
    ASSERT_TRUE(nTeam == 0 || nTeam == 1);

    ASSERT_TRUE(SendCommand(50, {1}));
    ASSERT_TRUE(Pump([&] { return g_RoomSlots[nOwn].ready == 1; }));
    AliceStarts();
    ASSERT_TRUE(Pump([] { return MapLoadStarted(); }));

    // The go comes while the map still loads: the client drops it.
    m_clock.AdvanceMs(500);
    ASSERT_GE(CommandOf(alice, 403).size(), 10u);
    PumpAWhile();
    EXPECT_EQ(Session().roundRunning, 0);
    EXPECT_TRUE(den.slots[static_cast<std::size_t>(nOwn)].bRespawnGranted);

    // Loaded; the round clock once a second, until its countdown runs out (round time 10 s).
    g_pPhysicWorld = &m_world;
    g_bLevelLoaded = true;
    for (int nSecond = 1; nSecond <= 10; ++nSecond) {
        m_clock.AdvanceMs(1000);
        ASSERT_TRUE(Pump([&] { return Session().gameState.lastRoundClockTime == timeGetTime(); })) << nSecond;
    }
    // The respawn at the own team's spawn reaches the room with the server's full health, and the
    // server's grant is used up.
    const std::vector<std::string> regen = CommandOf(alice, 150);
    ASSERT_GE(regen.size(), 7u);
    EXPECT_EQ(regen[0], std::to_string(nOwn));
    EXPECT_EQ(regen[6], std::to_string(nTeam * 100));
    ASSERT_TRUE(Pump([&] { return !den.slots[static_cast<std::size_t>(nOwn)].bRespawnGranted; }));
    EXPECT_EQ(den.slots[static_cast<std::size_t>(nOwn)].nHealth, 1000);
}

TEST_F(ClientRoomWalkThrough, HitsCarryTheServersHealthAndTheLastOneKills) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    ASSERT_NO_FATAL_FAILURE(MeetInDen());
    ASSERT_NO_FATAL_FAILURE(StartTheGame());
    CWireClient& alice = *m_pAlice;
    const int nOwn = Session().ownSlot.slotIndex;
    const kvserver::Room& den = *m_server.Core().FindRoom(m_nDen);
    // The client's gun: the weapon list's first entry, variant 0; both soldiers stand in the world.
    const ItemData* pGun = g_ItemTable.GetItem(0, 3);
    ASSERT_NE(pGun, nullptr);
    const std::string gun = pGun->Code;
    CChar& aliceSoldier = command_fakes::AddChar(0, {0.0f, 0.0f, 0.0f});
    (void)command_fakes::AddChar(nOwn, {100.0f, 0.0f, 0.0f});

    // The client hits Alice (slot 0): its hit handler takes the health the server keeps and she
    // flinches; Alice's copy carries the same health and the weapon variant as sent.
    ASSERT_TRUE(SendCommand(103, {1, 0, nOwn}, gun.c_str()));
    ASSERT_TRUE(Pump([] { return g_RoomSlots[0].roundStats.health == 750; }));
    EXPECT_FLOAT_EQ(aliceSoldier.m_fKickAngle, 30.0f);
    std::vector<std::string> heard = CommandOf(alice, 103);
    ASSERT_GE(heard.size(), 18u);
    EXPECT_EQ(heard[11], "0");    // iReserve5: the variant
    EXPECT_EQ(heard[16], "750");  // iExtra2: the health

    // A hit that names Alice as the attacker is not the client's to report.
    aliceSoldier.m_fKickAngle = 0.0f;
    const int nOwnHealth = g_RoomSlots[nOwn].roundStats.health;
    ASSERT_TRUE(SendCommand(103, {1, nOwn, 0}, gun.c_str()));
    PumpAWhile();
    EXPECT_EQ(den.slots[static_cast<std::size_t>(nOwn)].nHealth, 1000);
    EXPECT_EQ(g_RoomSlots[nOwn].roundStats.health, nOwnHealth);

    // Three more: the last brings her to 0, and the death (152) reaches both: the client's death
    // handler marks her dead and puts the kill in the feed.
    session_fakes::Calls().clear();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(SendCommand(103, {1, 0, nOwn}, gun.c_str()));
    ASSERT_TRUE(Pump([] { return !session_fakes::CallsStartingWith("Kill ").empty(); }));
    EXPECT_EQ(g_RoomSlots[0].roundStats.health, 0);
    const std::string kill = std::string("Kill ") + g_RoomSlots[nOwn].profile.nickname + "|" +
                             std::to_string(pGun->Index) + "|" + g_RoomSlots[0].profile.nickname + "|0|0|";
    ASSERT_EQ(session_fakes::CallsStartingWith("Kill ").size(), 1u);
    EXPECT_EQ(session_fakes::CallsStartingWith("Kill ")[0].substr(0, kill.size()), kill);
    heard = CommandOf(alice, 152);
    ASSERT_GE(heard.size(), 12u);
    EXPECT_EQ(heard[7], "0");
    EXPECT_EQ(heard[8], std::to_string(nOwn));
    EXPECT_EQ(heard[11], "0");  // the variant of the last hit
    EXPECT_EQ(den.slots[0].nHealth, 0);

    // A dead soldier takes no more hits: the server keeps her at 0 and relays nothing.
    aliceSoldier.m_fKickAngle = 0.0f;
    ASSERT_TRUE(SendCommand(103, {1, 0, nOwn}, gun.c_str()));
    PumpAWhile();
    EXPECT_EQ(den.slots[0].nHealth, 0);
    EXPECT_FLOAT_EQ(aliceSoldier.m_fKickAngle, 0.0f);
}

TEST_F(ClientRoomWalkThrough, AShotsDamageReportReachesTheHitHandlersOfTheRoom) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    ASSERT_NO_FATAL_FAILURE(MeetInDen());
    ASSERT_NO_FATAL_FAILURE(StartTheGame());
    CWireClient& alice = *m_pAlice;
    const int nOwn = Session().ownSlot.slotIndex;
    const ItemData* pGun = g_ItemTable.GetItem(0, 3);
    ASSERT_NE(pGun, nullptr);
    CChar& aliceSoldier = command_fakes::AddChar(0, {0.0f, 0.0f, 0.0f});
    (void)command_fakes::AddChar(nOwn, {100.0f, 0.0f, 0.0f});

    // A bullet of the client's gun in Alice's head (class 0) as the shot manager reports it: the
    // weapon, its equipment slot 3, 17 rounds and 2 spare magazines, the hit point.
    SoldierSession::DamageCommandRecord report;
    report.nCommand = 103;
    const int reserves[8] = {1, 0, nOwn, pGun->Index, 0, pGun->Index, 3, 0};
    std::memcpy(report.iReserve, reserves, sizeof reserves);
    const float floats[8] = {1.5f, 2.0f, 3.0f, 0.0f, 0.0f, 17.0f, 2.0f, 0.0f};
    std::memcpy(report.fExtra, floats, sizeof floats);
    std::snprintf(report.szText, sizeof report.szText, "%s", pGun->Code);
    SoldierSession::SendDamageCommand(report);

    // The server applies the head's damage (twice the trunk's 250) and relays the report; the
    // client's hit handler takes the health and Alice flinches; her copy carries every field as the
    // report filled it.
    ASSERT_TRUE(Pump([] { return g_RoomSlots[0].roundStats.health == 500; }));
    EXPECT_FLOAT_EQ(aliceSoldier.m_fKickAngle, 30.0f);
    const std::vector<std::string> heard = CommandOf(alice, 103);
    ASSERT_GE(heard.size(), 27u);
    EXPECT_EQ(heard[0], std::to_string(nOwn));  // the sender fields are the client's own
    EXPECT_EQ(heard[2], "2");
    EXPECT_EQ(heard[4], "0");  // flag byte
    EXPECT_EQ(heard[5], "1");  // extended
    const std::vector<std::string> expected = {
        "1", "0", std::to_string(nOwn), std::to_string(pGun->Index), "0", std::to_string(pGun->Index),
        "3", "0"};
    EXPECT_EQ(std::vector<std::string>(heard.begin() + 6, heard.begin() + 14), expected);
    EXPECT_EQ(heard[16], "500");  // the server's health
    EXPECT_EQ(heard[18], "1.5000");
    EXPECT_EQ(heard[23], "17.0000");
    EXPECT_EQ(heard[24], "2.0000");
    EXPECT_EQ(heard[26], pGun->Code);

    // A report in another player's name goes nowhere: the server takes hits only from their shooter.
    report.iReserve[1] = nOwn;
    report.iReserve[2] = 0;
    SoldierSession::SendDamageCommand(report);
    PumpAWhile();
    EXPECT_EQ(m_server.Core().FindRoom(m_nDen)->slots[static_cast<std::size_t>(nOwn)].nHealth, 1000);
}

TEST_F(ClientRoomWalkThrough, TheMasterLeavesAndTheLastLeaverClosesTheRoom) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    ASSERT_NO_FATAL_FAILURE(MeetInDen());
    CWireClient& alice = *m_pAlice;
    const int nOwn = Session().ownSlot.slotIndex;
    const int16_t nAliceId = UserNamed("alice")->nPlayerId;

    // Alice, the master, leaves: both get 0x7340 and the master passes to the client.
    session_fakes::Calls().clear();
    alice.Send("29504");
    std::vector<std::string> left = Tokens(alice.NextOf(0x7340));
    ASSERT_GE(left.size(), 7u);
    EXPECT_EQ(left[3], std::to_string(nAliceId));
    EXPECT_EQ(left[6], std::to_string(nOwn));
    ASSERT_TRUE(Pump([] { return g_RoomSlots[0].slotIndex < 0; }));
    EXPECT_EQ(Session().room.masterSlot, nOwn);
    EXPECT_EQ(Session().ownSlot.roomNumber, m_nDen);
    EXPECT_EQ(session_fakes::CallsStartingWith("MasterMode"), (std::vector<std::string>{"MasterMode 1"}));
    EXPECT_FALSE(Session().peers.IsPeer(nAliceId, 0));
    ASSERT_NE(m_server.Core().FindRoom(m_nDen), nullptr);
    EXPECT_EQ(m_server.Core().FindRoom(m_nDen)->nMaster, nOwn);

    // The client, the last member, leaves: it is back in the lobby, and Alice's lobby list
    // hears that the room closed.
    ASSERT_TRUE(Session().requests.ExitRoom());
    ASSERT_TRUE(Pump([&] { return Session().ownSlot.roomNumber == -1; }));
    EXPECT_EQ(session_fakes::CallsStartingWith("LeaveRoomAsPlayer").size(), 1u);
    EXPECT_EQ(m_server.Core().FindRoom(m_nDen), nullptr);
    for (;;) {
        const std::vector<std::string> update = Tokens(alice.NextOf(0x7210));
        ASSERT_GE(update.size(), 4u);
        if (update[3] == "2") {
            EXPECT_EQ(update[2], std::to_string(m_nDen));
            break;
        }
    }
}

TEST_F(ClientRoomWalkThrough, ADroppedConnectionLeavesTheRoomAndItsRowGoes) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    ASSERT_NO_FATAL_FAILURE(MeetInDen());
    const CRoomInfo& row = g_RoomListRows[m_nDen];

    // The client leaves; in the lobby it keeps the room's row up to date.
    ASSERT_TRUE(Session().requests.ExitRoom());
    ASSERT_TRUE(Pump([&] { return Session().ownSlot.roomNumber == -1; }));
    ASSERT_TRUE(Session().requests.RequestRoomList(0, 0, 0));
    ASSERT_TRUE(Pump([&] { return row.roomNumber == m_nDen; }));
    EXPECT_STREQ(row.title, "Den");

    // Alice's connection drops: she leaves as if she had asked to, the room closes and its row
    // goes from the client's list.
    m_pAlice->Close();
    ASSERT_TRUE(Pump([&] { return row.roomNumber == -1; }));
    EXPECT_EQ(m_server.Core().FindRoom(m_nDen), nullptr);
    EXPECT_EQ(UserNamed("alice"), nullptr);
}

TEST_F(ClientRoomWalkThrough, MembersConfirmEachOtherAndExchangeStatesDirectly) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    ASSERT_NO_FATAL_FAILURE(MeetInDen());
    ASSERT_NO_FATAL_FAILURE(StartTheGame());
    lobby_fakes::Get().soldiers[0] = true;  // Alice's soldier stands in the world
    const int nOwn = Session().ownSlot.slotIndex;
    const int16_t nOwnId = Session().peers.m_nOwnId;
    const int16_t nAliceId = UserNamed("alice")->nPlayerId;

    // The first move asks Alice to confirm, at both addresses the member list gave.
    ASSERT_TRUE(SendMove(1.0f));
    std::string datagram;
    uint16_t nFrom = 0;
    kvserver::FrameHeader h;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(PartnerReceives(m_aliceUdp, datagram, nFrom));
        ASSERT_TRUE(kvserver::ParseFrame(reinterpret_cast<const uint8_t*>(datagram.data()),
                                         static_cast<int>(datagram.size()), h));
        EXPECT_EQ(h.nType, kvserver::kFrameConfirm);
        EXPECT_EQ(h.byFlag, 1);
        EXPECT_EQ(h.nSenderId, nOwnId);
        EXPECT_EQ(h.nSenderIndex, nOwn);
    }
    const uint16_t nClientPort = nFrom;
    EXPECT_EQ(nClientPort, winsock::ntohs(Session().peers.m_localAddress.sin_port));

    // Alice confirms from her socket: from now on the client sends to her directly.
    kvserver::FrameHeader confirm;
    confirm.nType = kvserver::kFrameConfirm;
    confirm.nSenderId = nAliceId;
    confirm.nRoom = static_cast<int16_t>(m_nDen);
    confirm.nSenderIndex = 0;
    const std::vector<uint8_t> confirmBytes = kvserver::BuildControlFrame(confirm);
    ASSERT_TRUE(m_aliceUdp.SendDatagram(std::string(confirmBytes.begin(), confirmBytes.end()), nClientPort));
    ASSERT_TRUE(
        Pump([&] { return Session().peers.GetPeer(0) != nullptr && Session().peers.GetPeer(0)->answered; }));
    EXPECT_EQ(Session().peers.GetPeer(0)->state, kPeerDirect);

    ASSERT_TRUE(SendMove(2.5f));
    CharStateRecord r;
    ASSERT_TRUE(PartnerReceives(m_aliceUdp, datagram, nFrom));
    ASSERT_TRUE(ReadStateFrame(datagram, h, r));
    EXPECT_EQ(nFrom, nClientPort);  // not through the host
    EXPECT_EQ(h.byRelayFlag, 0);
    EXPECT_EQ(h.nSenderId, nOwnId);
    EXPECT_EQ(r.slotIndex, nOwn);
    EXPECT_FLOAT_EQ(r.position[0], 2.5f);

    // Alice's state straight from her socket moves her soldier on the client.
    kvserver::FrameHeader data;
    data.nType = kvserver::kFrameData;
    data.nSenderId = nAliceId;
    data.nRoom = static_cast<int16_t>(m_nDen);
    data.nSenderIndex = 0;
    data.nCommand = 0x3100;
    const std::string state = StatePayload(0, 42.0f);
    const std::vector<uint8_t> dataBytes = kvserver::BuildDataFrame(
        data, reinterpret_cast<const uint8_t*>(state.data()), static_cast<int>(state.size()));
    ASSERT_TRUE(m_aliceUdp.SendDatagram(std::string(dataBytes.begin(), dataBytes.end()), nClientPort));
    auto& applied = lobby_fakes::Get().applied;
    ASSERT_TRUE(Pump([&] { return !applied.empty(); }));
    EXPECT_EQ(applied[0].slot, 0);
    EXPECT_FLOAT_EQ(applied[0].state.position[0], 42.0f);
}

TEST_F(ClientRoomWalkThrough, BlockedDirectTrafficGoesThroughTheHost) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    ASSERT_NO_FATAL_FAILURE(MeetInDen());
    ASSERT_NO_FATAL_FAILURE(StartTheGame());
    lobby_fakes::Get().soldiers[0] = true;
    const int nOwn = Session().ownSlot.slotIndex;
    const int16_t nOwnId = Session().peers.m_nOwnId;
    const int16_t nAliceId = UserNamed("alice")->nPlayerId;
    const uint16_t nHostPort = m_server.Ports().nPeer;

    // Direct traffic is blocked: Alice's socket drops every confirm request. After its rounds of
    // asking the client gives up on the direct way.
    std::string datagram;
    uint16_t nFrom = 0;
    for (int nRound = 0; nRound <= kConfirmRounds && Session().peers.GetPeer(0)->state != kPeerRelayed;
         ++nRound) {
        ASSERT_TRUE(SendMove(1.0f));
        while (m_aliceUdp.ReceiveDatagram(datagram, nFrom, 5)) {
        }
        m_clock.AdvanceMs(kConfirmRoundMs);
    }
    ASSERT_EQ(Session().peers.GetPeer(0)->state, kPeerRelayed);

    // The next state goes to the host with the relay bytes, and the host hands it to Alice.
    ASSERT_TRUE(SendMove(3.5f));
    kvserver::FrameHeader h;
    CharStateRecord r;
    bool bState = false;
    while (!bState && PartnerReceives(m_aliceUdp, datagram, nFrom)) bState = ReadStateFrame(datagram, h, r);
    ASSERT_TRUE(bState);
    EXPECT_EQ(nFrom, nHostPort);
    EXPECT_EQ(h.byRelayFlag, 1);
    EXPECT_EQ(h.byRelayMode, 1);
    EXPECT_EQ(h.nTargetId, nAliceId);
    EXPECT_EQ(h.nTargetRoom, m_nDen);
    EXPECT_EQ(h.nTargetIndex, 0);
    EXPECT_EQ(h.nSenderId, nOwnId);
    EXPECT_EQ(r.slotIndex, nOwn);
    EXPECT_FLOAT_EQ(r.position[0], 3.5f);

    // Alice's state the same way back: through the host it moves her soldier on the client.
    kvserver::FrameHeader data;
    data.nType = kvserver::kFrameData;
    data.nSenderId = nAliceId;
    data.nRoom = static_cast<int16_t>(m_nDen);
    data.nSenderIndex = 0;
    data.nCommand = 0x3100;
    data.byRelayFlag = 1;
    data.nTargetId = nOwnId;
    data.nTargetRoom = static_cast<int16_t>(m_nDen);
    data.nTargetIndex = static_cast<int16_t>(nOwn);
    const std::string state = StatePayload(0, 24.0f);
    const std::vector<uint8_t> dataBytes = kvserver::BuildDataFrame(
        data, reinterpret_cast<const uint8_t*>(state.data()), static_cast<int>(state.size()));
    ASSERT_TRUE(m_aliceUdp.SendDatagram(std::string(dataBytes.begin(), dataBytes.end()), nHostPort));
    auto& applied = lobby_fakes::Get().applied;
    ASSERT_TRUE(Pump([&] { return !applied.empty(); }));
    EXPECT_EQ(applied[0].slot, 0);
    EXPECT_FLOAT_EQ(applied[0].state.position[0], 24.0f);
}

// The screen damage feedback's round intro as the client runs it: at the intro's end a running
// round tells the room with command 402 from the client's slot, once. Before the login, with no
// session, the intro ends the same way without a word to anyone.
TEST_F(ClientRoomWalkThrough, TheRoundIntrosEndTellsTheRoomOnce) {
    struct RecordedRenderer {
        CRenderer renderer;
        ~RecordedRenderer() { texture_test::ReleaseRecordDevice(renderer); }
    } frame;
    ASSERT_TRUE(texture_test::CreateRecordDevice(frame.renderer));
    damage_fakes::Reset();  // no local soldier: the intro that a level clear left pending runs
    const auto runIntro = [&] {
        g_DamageEffect.MarkReset();
        g_DamageEffect.Trigger(DAMAGEEFFECT_INTRO, 0);
        for (int i = 0; i < 60 && g_DamageEffect.GetState(DAMAGEEFFECT_INTRO) != 0; ++i)
            (void)g_DamageEffect.Render(&frame.renderer, 0.1f);
    };
    // The intro's end puts the session's round state to 2 (in the game).
    const auto sawRoundState = [] { return g_pClientSession != nullptr && g_pClientSession->roundState == 2; };

    ASSERT_EQ(g_pClientSession, nullptr);
    runIntro();
    EXPECT_EQ(g_DamageEffect.GetState(DAMAGEEFFECT_INTRO), 0);
    EXPECT_EQ(g_DamageEffect.GetState(DAMAGEEFFECT_BANDS), 4) << "the bands go out";
    EXPECT_FALSE(g_bRoundIntroPending);
    EXPECT_FALSE(sawRoundState());

    ASSERT_NO_FATAL_FAILURE(EnterLobby());
    ASSERT_NO_FATAL_FAILURE(MeetInDen());
    ASSERT_NO_FATAL_FAILURE(StartTheGame());
    CWireClient& alice = *m_pAlice;
    const int nOwn = Session().ownSlot.slotIndex;
    damage_fakes::Reset();
    Session().roundState = 0;
    runIntro();
    EXPECT_EQ(g_DamageEffect.GetState(DAMAGEEFFECT_INTRO), 0);
    EXPECT_TRUE(sawRoundState());
    const std::vector<std::string> done = CommandOf(alice, 402);
    ASSERT_GE(done.size(), 4u);
    EXPECT_EQ(done[0], std::to_string(nOwn));
    EXPECT_EQ(done[1], std::to_string(m_nDen));
    EXPECT_EQ(done[2], std::to_string(kGameCommandInGame));
    // Frames after the end send nothing more.
    for (int i = 0; i < 10; ++i) (void)g_DamageEffect.Render(&frame.renderer, 0.1f);
    PumpAWhile();
    EXPECT_TRUE(CommandOf(alice, 402).empty());
    for (int nKind = 0; nKind < DAMAGEEFFECT_KINDS; ++nKind) g_DamageEffect.Stop(nKind);
}

}  // namespace
