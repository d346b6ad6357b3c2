// The client's session with its packet handlers against the local servers, over real sockets:
// the lobby login and the room host, pages, a locked room, chat, the game start, hits and leaving.
// The client's state is process-wide (one player per program), so its partner in the room is a
// bare wire client speaking the request lines; what the partner receives is what every other
// member's client would read.
#include "engine/services/fake/ConsoleSeamsFake.h"
#include "game/leveldata/LevelData.h"
#include "net/commands/GameCommand.h"
#include "net/handlers/HandlerSet.h"
#include "net/handlers/tests/fakes/LobbyScreensFake.h"
#include "net/keys/SessionKeys.h"
#include "net/services/LobbyScreens.h"
#include "net/session/AuthConnection.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/NetProgramState.h"
#include "net/session/PacketHandlerTable.h"
#include "net/session/RoomRecords.h"
#include "net/session/SessionEndpoints.h"
#include "net/session/tests/SessionFixture.h"
#include "physics/world/PhysicWorld.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/LocalServer.h"
#include "tools/kvserver/tests/WireClient.h"

#include <kv/win32/Message.h>
#include <kv/win32/Time.h>
#include <kv/win32/Window.h>
#include <kv/winsock/WinSock.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using kvserver::testing::CWireClient;
using kvserver::testing::Tokens;
using platform::testing::FakeClock;

namespace {

// ---- the in-game commands the client dispatched, as its command handlers receive them ----

struct SeenCommand {
    int nRoom;
    int nSenderSlot;
    GameCommand command;
};
std::vector<SeenCommand> g_seenCommands;

int RecordCommand(CClientSession*, int nRoom, int16_t, int16_t nSenderSlot, GameCommand* pCommand, int) {
    g_seenCommands.push_back({nRoom, nSenderSlot, *pCommand});
    return 0;
}

// The command ids the walk-through watches: ready, a hit, the death, and DO_GAME_GO.
constexpr CGameCommandBinding kWatchedCommands[] = {
    {50, &RecordCommand}, {103, &RecordCommand}, {152, &RecordCommand}, {403, &RecordCommand}};

[[maybe_unused]] std::vector<GameCommand> SeenOf(int nCommand) {
    std::vector<GameCommand> out;
    for (const SeenCommand& s : g_seenCommands)
        if (s.command.iCommand == nCommand) out.push_back(s.command);
    return out;
}

// The client's waits sleep on this clock: each pause moves the fake time on and lets the server
// serve, so the login handler's join of the room host meets its answer on one thread.
class ServingClock final : public platform::IClockSource {
public:
    ServingClock(FakeClock& clock, kvserver::CLocalServer& server) : m_clock(clock), m_server(server) {
        platform::SetClockSourceForTests(this);
    }
    ~ServingClock() override { platform::SetClockSourceForTests(&m_clock); }
    ServingClock(const ServingClock&) = delete;
    ServingClock& operator=(const ServingClock&) = delete;
    uint64_t MonotonicNanoseconds() override { return m_clock.MonotonicNanoseconds(); }
    void LocalTime(SYSTEMTIME& st) override { m_clock.LocalTime(st); }
    void SystemTime(SYSTEMTIME& st) override { m_clock.SystemTime(st); }
    void Sleep(DWORD dwMilliseconds) override {
        m_clock.Sleep(dwMilliseconds);
        m_server.Step(0);
    }

private:
    FakeClock& m_clock;
    kvserver::CLocalServer& m_server;
};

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
[[maybe_unused]] std::vector<std::string> CommandFields(const std::string& line) {
    const std::vector<std::string> t = Tokens(line);
    return t.size() < 3 ? std::vector<std::string>{} : std::vector<std::string>(t.begin() + 3, t.end());
}

class ClientRoomWalkThrough : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        m_set = NetPacketHandlers();
        m_set.gameCommands = kWatchedCommands;
        m_set.gameCommandCount = static_cast<int>(std::size(kWatchedCommands));
        g_NetProgramState.handlers = &m_set;
        g_seenCommands.clear();
        lobby_fakes::Reset();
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
        m_server.Core().Settings().dwGameGoDelayMs = 500;
        ASSERT_TRUE(m_server.Core().AddAccount(kvserver::MakeAccount("walker", "Walk3rSecret", "Walker", 31)));
        ASSERT_TRUE(m_server.Core().AddAccount(kvserver::MakeAccount("alice", "pw-alice", "Alice", 11)));
        ASSERT_TRUE(m_server.Core().AddAccount(kvserver::MakeAccount("bob", "pw-bob", "Bob", 12)));
        g_SessionEndpoints = CSessionEndpoints{};
        g_SessionEndpoints.peerPort = static_cast<short>(m_server.Ports().nPeer);
        g_ChannelType = 1;
        m_pServing = std::make_unique<ServingClock>(m_clock, m_server);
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
        SessionFixture::TearDown();
    }

    // The main loop's network pump (lobby lines, then peer frames) beside the server, until done()
    // holds; false after about two seconds.
    template <class F>
    bool Pump(F done) {
        MSG msg{};
        for (int i = 0; i < 2000; ++i) {
            if (done()) return true;
            m_server.Step(1);
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            if (g_pClientSession != nullptr) {
                g_pClientSession->lobby.Poll();
                g_pClientSession->peers.ReceiveAll();
            }
        }
        return done();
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
    void EnterLobby() {
        m_pAuth = std::make_unique<CAuthConnection>();
        g_pAuthConnection = m_pAuth.get();
        std::snprintf(m_pAuth->typedId, sizeof m_pAuth->typedId, "%s", "walker");
        std::snprintf(m_pAuth->typedPassword, sizeof m_pAuth->typedPassword, "%s", "Walk3rSecret");
        ASSERT_TRUE(m_pAuth->Open("127.0.0.1", static_cast<short>(m_server.Ports().nAuth), m_hWnd));
        ASSERT_TRUE(Pump([] { return !session_fakes::CallsStartingWith("ShowServerList").empty(); }));
        ASSERT_GE(g_ServerCount, 1);

        g_pClientSession = new CClientSession();
        ASSERT_TRUE(Session().SetServer(g_ServerTable[0].address, static_cast<short>(m_server.Ports().nLobby),
                                        m_hWnd));
        ASSERT_TRUE(Session().lobby.Open(nullptr, 0));
        ASSERT_TRUE(Pump([&] { return Session().peers.joined != 0 && Session().channelType == 1; }));
    }

    // Another player in the lobby, channel 1, speaking the request lines itself.
    CWireClient& Partner(const std::string& strName, int nNumber) {
        {
            CWireClient auth(m_server, m_server.Ports().nAuth);
            EXPECT_EQ(ResultOf(auth.NextOf(0x1200)), "1");
            auth.Send("4352 0 " + strName + " pw-" + strName + " NULL Nick 0 20 NULL");
            EXPECT_EQ(ResultOf(auth.NextOf(0x1100)), "1");
        }
        m_partners.push_back(std::make_unique<CWireClient>(m_server, m_server.Ports().nLobby));
        CWireClient& p = *m_partners.back();
        p.Send(std::string("24832 ") + kHelloToken + " 1");
        EXPECT_EQ(ResultOf(p.NextOf(0x6100)), "1");
        p.Send("25088 " + std::to_string(nNumber) + " -1 " + strName + " Nick 0 0 0 -1 -1 0 0 NULL -1 " +
               kLoginToken);
        EXPECT_EQ(ResultOf(p.NextOf(0x6200)), "1");
        p.Send("28673 1");
        EXPECT_EQ(ResultOf(p.NextOf(0x7001)), "1");
        return p;
    }

    // The server's record of the client's user.
    const kvserver::LobbyUser* ServerUser() const {
        kvserver::CServerCore& core = const_cast<kvserver::CLocalServer&>(m_server).Core();
        for (const kvserver::LobbyUser& u : core.Users()) {
            const kvserver::Account* pAccount = u.nConnection >= 0 ? core.AccountOf(u) : nullptr;
            if (pAccount != nullptr && pAccount->strName == "walker") return &u;
        }
        return nullptr;
    }

    HWND m_hWnd = nullptr;
    CPacketHandlerSet m_set;
    kvserver::CLocalServer m_server;
    std::unique_ptr<ServingClock> m_pServing;
    std::unique_ptr<CAuthConnection> m_pAuth;
    std::vector<std::unique_ptr<CWireClient>> m_partners;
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

}  // namespace
