// The servers over their sockets, driven by bare clients that send the lines the client sends:
// authentication, lobby login, rooms, chat, relayed commands, the game start and the room host.
#include "net/keys/SessionKeys.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/DemoRoom.h"
#include "tools/kvserver/FrameCodec.h"
#include "tools/kvserver/LocalServer.h"
#include "tools/kvserver/tests/WireClient.h"

#include <kv/testing/FakeClock.h>
#include <kv/testing/LoopbackPeers.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using kvserver::testing::CWireClient;
using kvserver::testing::Tokens;

namespace {

const std::string kHello = std::string("24832 ") + kHelloToken + " 1";

// The result code of a server line ("stamp opcode result ...").
std::string ResultOf(const std::string& line) {
    const std::vector<std::string> t = Tokens(line);
    return t.size() >= 3 ? t[2] : "";
}

class ServerFlow : public ::testing::Test {
protected:
    void SetUp() override {
        int nError = 0;
        ASSERT_TRUE(m_server.Start("127.0.0.1", {}, &nError)) << nError;
        int nNumber = 11;
        for (const char* sz : {"alice", "bob", "carol"}) {
            std::string strNick(sz);
            strNick[0] = static_cast<char>(strNick[0] - 32);
            ASSERT_TRUE(m_server.Core().AddAccount(
                kvserver::MakeAccount(sz, std::string("pw-") + sz, strNick, nNumber++)));
        }
    }

    uint16_t AuthPort() const { return m_server.Ports().nAuth; }
    uint16_t LobbyPort() const { return m_server.Ports().nLobby; }

    // The 0x1100 answer to a login with these values.
    std::string Authenticate(const std::string& strName, const std::string& strPassword, int nMode = 0) {
        CWireClient auth(m_server, AuthPort());
        EXPECT_EQ(ResultOf(auth.NextOf(0x1200)), "1");
        auth.Send("4352 " + std::to_string(nMode) + " " + strName + " " + strPassword +
                  " NULL Nick 0 20 NULL");
        const std::string answer = auth.NextOf(0x1100);
        m_authTranscripts += auth.Transcript();
        m_lastAnswer = answer;
        return answer;
    }

    // The lobby login after the last authentication, with the values its answer carried.
    std::string LoginLine(const std::string& strName, int nNumber) {
        return kvserver::testing::LoginLine(strName, nNumber, m_lastAnswer);
    }

    // Authenticated, logged in and in channel nChannel.
    std::unique_ptr<CWireClient> EnterLobby(const std::string& strName, int nNumber, int nChannel = 1) {
        const std::string answer = Authenticate(strName, "pw-" + strName);
        EXPECT_EQ(ResultOf(answer), "1");
        auto lobby = std::make_unique<CWireClient>(m_server, LobbyPort());
        lobby->Send(kHello);
        EXPECT_EQ(ResultOf(lobby->NextOf(0x6100)), "1");
        lobby->Send(LoginLine(strName, nNumber));
        EXPECT_EQ(ResultOf(lobby->NextOf(0x6200)), "1");
        lobby->Send("28673 " + std::to_string(nChannel));
        EXPECT_EQ(ResultOf(lobby->NextOf(0x7001)), "1");
        return lobby;
    }

    platform::testing::FakeClock m_clock{1000000000ull};
    kvserver::CLocalServer m_server;
    std::string m_authTranscripts;
    std::string m_lastAnswer;
};

// The fields of a relayed command line after the result: slot, room, type, command, flag,
// extended, reserves 0 to 7, then the extended part.
std::vector<std::string> CommandFields(const std::string& line) {
    std::vector<std::string> t = Tokens(line);
    if (t.size() < 3) return {};
    return std::vector<std::string>(t.begin() + 3, t.end());
}

std::string Command(int nSlot, int nRoom, int nType, int nCommand, std::vector<int> reserves = {}) {
    reserves.resize(8, 0);
    std::string s = "30000 " + std::to_string(nSlot) + " " + std::to_string(nRoom) + " " +
                    std::to_string(nType) + " " + std::to_string(nCommand) + " 0 0";
    for (int n : reserves) s += " " + std::to_string(n);
    return s;
}

// A hit report (103) of a hand weapon as the client's shots send it: a direct hit with the damage
// class of the zone in iExtra1 and fExtra3 (1, the trunk), or with iExtra0 1 an area hit whose
// iExtra1 is its damage (seat weapon, nHand 0) or its per cent of the weapon's (hand weapon).
std::string Hit(int nSlot, int nRoom, int nVictim, int nAttacker, int nClass = 1, bool bArea = false,
                int nHand = 1, const char* szCode = "DA02") {
    std::string s = "30000 " + std::to_string(nSlot) + " " + std::to_string(nRoom) + " 2 103 0 1 " +
                    std::to_string(nHand) + " " + std::to_string(nVictim) + " " + std::to_string(nAttacker) +
                    " 0 0 0 0 0";
    s += std::string(bArea ? " 1 " : " 0 ") + std::to_string(nClass) + " 0 0";  // iExtra0..3
    s += " 0 0 0 " + std::to_string(bArea ? 0 : nClass) + " 0 0 0 0";           // fExtra0..7
    return s + " " + szCode;
}

}  // namespace

TEST_F(ServerFlow, AuthenticationAnswersAndOneTimeToken) {
    EXPECT_EQ(ResultOf(Authenticate("alice", "wrong")), "70201");
    EXPECT_EQ(ResultOf(Authenticate("nobody", "pw-alice")), "70201");
    EXPECT_EQ(ResultOf(Authenticate("alice", "pw-alice", 2)), "70201");

    const std::vector<std::string> t = Tokens(Authenticate("alice", "pw-alice"));
    // result, number, flags, account, token, nickname, profile, age, grade, count, one server.
    ASSERT_EQ(t.size(), 18u);
    EXPECT_EQ(t[2], "1");
    EXPECT_EQ(t[3], "11");
    EXPECT_EQ(t[5], "alice");
    const std::string strToken = t[6];
    EXPECT_NE(strToken, "pw-alice");
    EXPECT_EQ(t[7], "Alice");
    EXPECT_EQ(t[11], "1");
    EXPECT_EQ((std::vector<std::string>(t.begin() + 12, t.end())),
              (std::vector<std::string>{"21", "Local", "127.0.0.1", "0", "100", "0"}));

    // The token stands in for the password once.
    EXPECT_EQ(ResultOf(Authenticate("alice", strToken)), "1");
    EXPECT_EQ(ResultOf(Authenticate("alice", strToken)), "70201");
    // Ten minutes on, an unused token is worth nothing.
    const std::string strLater = Tokens(Authenticate("alice", "pw-alice"))[6];
    m_clock.AdvanceMs(10 * 60 * 1000 + 1);
    EXPECT_EQ(ResultOf(Authenticate("alice", strLater)), "70201");

    // Empty texts travel as nothing at all, so the fields behind the password may be fewer.
    CWireClient auth(m_server, AuthPort());
    (void)auth.NextOf(0x1200);
    auth.Send("4352 0 alice pw-alice NULL 0 0");
    EXPECT_EQ(ResultOf(auth.NextOf(0x1100)), "1");
    // A malformed login gets no answer and the server goes on serving.
    for (const char* szLine :
         {"4352 0 alice", "4352 x alice pw-alice", "4352 0 alice pw-alice a b c d e f"}) {
        auth.Send(szLine);
        EXPECT_TRUE(auth.Quiet()) << szLine;
    }
    auth.Send("4352 0 bob pw-bob");
    EXPECT_EQ(ResultOf(auth.NextOf(0x1100)), "1");
    EXPECT_EQ(m_authTranscripts.find("pw-alice"), std::string::npos);
}

TEST_F(ServerFlow, LobbyLoginRefusals) {
    struct Case {
        const char* szWhat;
        bool bAuthenticate;
        uint64_t nWaitMs;
        std::string strHello;
        int nNumber;
        const char* szHelloResult;
        const char* szLoginResult;  // null: no login is tried
        bool bAnswerValues;         // the login carries the values of the authentication answer
    } const cases[] = {
        {"login without authentication", false, 0, kHello, 11, "1", "91010", true},
        {"wrong hello token", true, 0, "24832 WRONG-TOKEN 1", 11, "90020", nullptr, true},
        // Late: "The login time has run out." (its detail 0 gives the text alone).
        {"login after ten minutes", true, 10 * 60 * 1000 + 1, kHello, 11, "1", "92050", true},
        {"another account's number", true, 0, kHello, 12, "1", "91010", true},
        // Another program of this machine that did not see the answer.
        {"values its answer did not carry", true, 0, kHello, 11, "1", "91010", false},
    };
    for (const Case& c : cases) {
        if (c.bAuthenticate) {
            ASSERT_EQ(ResultOf(Authenticate("alice", "pw-alice")), "1") << c.szWhat;
        }
        m_clock.AdvanceMs(c.nWaitMs);
        CWireClient lobby(m_server, LobbyPort());
        lobby.Send(c.strHello);
        EXPECT_EQ(ResultOf(lobby.NextOf(0x6100)), c.szHelloResult) << c.szWhat;
        if (c.szLoginResult != nullptr) {
            lobby.Send(c.bAnswerValues ? LoginLine("alice", c.nNumber)
                                       : kvserver::testing::LoginLine("alice", c.nNumber, ""));
            EXPECT_EQ(ResultOf(lobby.NextOf(0x6200)), c.szLoginResult) << c.szWhat;
        }
        EXPECT_TRUE(lobby.WaitClosed()) << c.szWhat;
        EXPECT_TRUE(m_server.Core().Users().empty() || m_server.Core().Users()[0].nConnection < 0)
            << c.szWhat;
        m_clock.AdvanceMs(10 * 60 * 1000 + 1);  // no authentication carries over to the next case
    }

    // A person who reads the server list for minutes still gets in; a late login is told why.
    for (const uint64_t nWaitMs : {uint64_t{10 * 60 * 1000 + 1}, uint64_t{4 * 60 * 1000}}) {
        ASSERT_EQ(ResultOf(Authenticate("alice", "pw-alice")), "1");
        m_clock.AdvanceMs(nWaitMs);
        CWireClient lobby(m_server, LobbyPort());
        lobby.Send(kHello);
        (void)lobby.NextOf(0x6100);
        lobby.Send(LoginLine("alice", 11));
        const std::vector<std::string> t = Tokens(lobby.NextOf(0x6200));
        ASSERT_GE(t.size(), 4u) << nWaitMs;
        if (nWaitMs > 10 * 60 * 1000)
            EXPECT_EQ((std::vector<std::string>(t.begin() + 2, t.end())),
                      (std::vector<std::string>{"92050", "0"}));
        else
            EXPECT_EQ(t[2], "1");
    }
    m_clock.AdvanceMs(10 * 60 * 1000 + 1);

    // One authentication gives one login; a second login, on either connection, is refused.
    ASSERT_EQ(ResultOf(Authenticate("alice", "pw-alice")), "1");
    CWireClient first(m_server, LobbyPort());
    first.Send(kHello);
    (void)first.NextOf(0x6100);
    first.Send("25088 11 -1 alice Nick 0 0 0 -1 -1 0 0 NULL -1 WRONGTK");
    EXPECT_EQ(ResultOf(first.NextOf(0x6200)), "91010");  // a wrong login token
    ASSERT_EQ(ResultOf(Authenticate("alice", "pw-alice")), "1");
    CWireClient second(m_server, LobbyPort());
    second.Send(kHello);
    (void)second.NextOf(0x6100);
    second.Send(LoginLine("alice", 11));
    const std::vector<std::string> t = Tokens(second.NextOf(0x6200));
    ASSERT_EQ(t.size(), 34u);
    EXPECT_EQ(t[2], "1");
    EXPECT_EQ(t[3], "alice");
    EXPECT_EQ(t[7], "Alice");
    EXPECT_EQ(t[28], "DA02,DB01,DF01,DR01,^,^,^,^");  // branch 0's default items
    second.Send(LoginLine("alice", 11));
    EXPECT_EQ(ResultOf(second.NextOf(0x6200)), "91040");  // "The account is already connected."
    EXPECT_TRUE(second.WaitClosed());
}

TEST_F(ServerFlow, RoomsMembersChatAndLeaving) {
    auto alice = EnterLobby("alice", 11);
    auto bob = EnterLobby("bob", 12);
    auto carol = EnterLobby("carol", 13);

    // A locked room: its creator gets the room block and the member list, the lobby the new row.
    alice->Send("29440 Fight\x1DNight 1 secret 0 2 0 0 0");
    const std::vector<std::string> block = Tokens(alice->NextOf(0x7300));
    ASSERT_GT(block.size(), 10u);
    EXPECT_EQ(block[2], "1");
    EXPECT_EQ(block[3], "0");  // own slot
    EXPECT_EQ(block[4], "0");  // room number
    EXPECT_EQ(block[8], "Fight\x1DNight");
    EXPECT_EQ(block[9], "1");  // locked
    EXPECT_EQ(Tokens(alice->NextOf(0x7500))[2], "1");
    const std::vector<std::string> row = Tokens(bob->NextOf(0x7210));
    ASSERT_GT(row.size(), 8u);
    EXPECT_EQ(row[2], "0");
    EXPECT_EQ(row[3], "1");
    bob->Send("29184 0 0 0");
    const std::vector<std::string> page = Tokens(bob->NextOf(0x7200));
    ASSERT_GT(page.size(), 6u);
    EXPECT_EQ(page[2], "1");  // one room
    EXPECT_EQ(page[5], "0");  // its number

    bob->Send("29456 0 wrong");
    EXPECT_EQ(ResultOf(bob->NextOf(0x7310)), "94100");
    bob->Send("29456 7 NULL");
    EXPECT_EQ(ResultOf(bob->NextOf(0x7310)), "94030");
    bob->Send("29456 0 secret");
    EXPECT_EQ(Tokens(bob->NextOf(0x7310))[3], "1");  // bob sits in slot 1
    for (CWireClient* c : {alice.get(), bob.get()}) EXPECT_EQ(Tokens(c->NextOf(0x7500))[2], "2");

    // Chat by kind.
    carol->Send("29696 3 0 NULL hello\x1Dlobby");
    EXPECT_EQ(Tokens(carol->NextOf(0x7400))[8], "hello\x1Dlobby");
    EXPECT_TRUE(alice->Quiet());  // room members are not in the lobby chat
    bob->Send("29696 4 0 NULL in\x1Droom");
    for (CWireClient* c : {alice.get(), bob.get()}) EXPECT_EQ(Tokens(c->NextOf(0x7400))[8], "in\x1Droom");
    EXPECT_TRUE(carol->Quiet());
    alice->Send("29696 6 -1 Carol psst");
    EXPECT_EQ(Tokens(carol->NextOf(0x7400))[8], "psst");
    EXPECT_EQ(Tokens(alice->NextOf(0x7400))[8], "psst");
    alice->Send("29696 6 -1 Nobody psst");
    const std::vector<std::string> unknown = Tokens(alice->NextOf(0x7400));
    EXPECT_EQ(unknown[2], "95040");
    EXPECT_EQ(unknown[3], "Nobody");

    // The master leaves: both get the exit line with bob as the new master.
    alice->Send("29504");
    for (CWireClient* c : {alice.get(), bob.get()}) {
        const std::vector<std::string> exit = Tokens(c->NextOf(0x7340));
        ASSERT_EQ(exit.size(), 9u);
        EXPECT_EQ(exit[4], "0");  // the leaver's slot
        EXPECT_EQ(exit[6], "1");  // the new master
    }
    // The last member drops its connection: the room closes for the lobby.
    (void)carol->Quiet();
    bob->Close();
    std::vector<std::string> closed;
    for (int i = 0; i < 5 && (closed.size() < 4 || closed[3] != "2"); ++i)
        closed = Tokens(carol->NextOf(0x7210));
    ASSERT_GE(closed.size(), 4u);
    EXPECT_EQ(closed[3], "2");
    EXPECT_EQ(m_server.Core().FindRoom(0), nullptr);
}

// The room list's chat starts on the scope the client sends as kind 8. Outside a room that is the
// channel's chat: the channel's users in its lobby hear it, the sender among them, and neither a
// room's members nor another channel do. From a room's member 8 stays the room's chat.
TEST_F(ServerFlow, KindEightOutsideARoomIsTheChannelsChat) {
    ASSERT_TRUE(m_server.Core().AddAccount(kvserver::MakeAccount("dave", "pw-dave", "Dave", 14)));
    auto alice = EnterLobby("alice", 11, 2);
    auto bob = EnterLobby("bob", 12, 2);
    auto carol = EnterLobby("carol", 13, 2);
    auto dave = EnterLobby("dave", 14, 1);
    carol->Send("29440 Closed 0 NULL 0 2 0 0 0");
    ASSERT_EQ(ResultOf(carol->NextOf(0x7300)), "1");

    alice->Send("29696 8 0 NULL hello\x1D" "channel");
    for (CWireClient* c : {alice.get(), bob.get()}) {
        const std::vector<std::string> t = Tokens(c->NextOf(0x7400));
        ASSERT_GE(t.size(), 9u) << "the channel's lobby hears the line, its sender too";
        EXPECT_EQ(t[4], "Alice");
        EXPECT_EQ(t[5], "8");
        EXPECT_EQ(t[8], "hello\x1D" "channel");
    }
    carol->Send("29696 8 0 NULL in\x1Droom");
    EXPECT_EQ(Tokens(carol->NextOf(0x7400))[8], "in\x1Droom");

    for (CWireClient* c : {alice.get(), bob.get(), carol.get(), dave.get()}) (void)c->Quiet();
    const auto heard = [](const CWireClient& c, const char* szMessage) {
        return c.Transcript().find(szMessage) != std::string::npos;
    };
    EXPECT_FALSE(heard(*carol, "hello\x1D" "channel")) << "a room's member";
    EXPECT_FALSE(heard(*dave, "hello\x1D" "channel")) << "another channel";
    EXPECT_FALSE(heard(*alice, "in\x1Droom"));
    EXPECT_FALSE(heard(*bob, "in\x1Droom"));
}

// Each sender's chat is relayed up to its share of a second, 8 lines and 512 bytes of messages;
// the rest is dropped, so a flooder never fills a reader's queue. The next second the sender is
// heard again; another sender's share is its own.
TEST_F(ServerFlow, ChatPastTheSendersShareIsDroppedAndTheReadersKept) {
    auto alice = EnterLobby("alice", 11);
    auto bob = EnterLobby("bob", 12);
    // The chat lines bob has heard from this nickname, once nWanted have come (or 2 s have passed)
    // and then 200 ms more, for any line past them to arrive too.
    auto heardFrom = [&](const std::string& strNick, int nWanted) {
        auto count = [&] {
            int n = 0;
            std::size_t nStart = 0;
            const std::string& all = bob->Transcript();
            for (std::size_t nEnd = all.find('\n'); nEnd != std::string::npos;
                 nEnd = all.find('\n', nStart)) {
                const std::vector<std::string> t = Tokens(all.substr(nStart, nEnd - nStart));
                n += t.size() > 4 && t[1] == "29696" && t[4] == strNick ? 1 : 0;
                nStart = nEnd + 1;
            }
            return n;
        };
        for (int i = 0; i < 400 && count() < nWanted; ++i) (void)bob->Quiet();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < end) (void)bob->Quiet();
        return count();
    };
    for (int i = 0; i < 20; ++i) alice->Send("29696 3 0 NULL short" + std::to_string(i));
    EXPECT_EQ(heardFrom("Alice", 8), 8);
    bob->Send("29696 3 0 NULL mine");
    EXPECT_EQ(heardFrom("Bob", 1), 1);
    m_clock.AdvanceMs(999);
    alice->Send("29696 3 0 NULL still");
    EXPECT_EQ(heardFrom("Alice", 9), 8);
    // Messages of 90 bytes: five make 450 bytes, a sixth would pass 512.
    m_clock.AdvanceMs(1);
    for (int i = 0; i < 8; ++i) alice->Send("29696 3 0 NULL " + std::string(89, 'a' + i) + "!");
    EXPECT_EQ(heardFrom("Alice", 13), 13);
    EXPECT_FALSE(bob->WaitClosed(50));
    EXPECT_FALSE(alice->WaitClosed(50));
}

// The create request carries the form's player-count choice, an index: the room gets the limit
// that choice names, and its second team starts at half of it. A team change is relayed from the
// mover's old slot with the new one in iReserve1, so every client moves the record.
TEST_F(ServerFlow, TheRoomTakesTheLimitItsChoiceNames) {
    auto alice = EnterLobby("alice", 11);
    const struct {
        int nChoice;
        int nLimit;
    } cases[] = {{0, 8}, {1, 16}, {2, 20}, {3, 24}, {4, 32}, {5, 16}, {-1, 16}, {16, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nChoice);
        alice->Send("29440 Sized 0 NULL " + std::to_string(c.nChoice) + " 2 0 0 0");
        const std::vector<std::string> block = Tokens(alice->NextOf(0x7300));
        ASSERT_GT(block.size(), 10u);
        ASSERT_EQ(block[2], "1");
        EXPECT_EQ(block[10], std::to_string(c.nLimit));
        const int nRoom = std::stoi(block[4]);
        (void)alice->NextOf(0x7500);
        alice->Send(Command(0, nRoom, 2, 56, {1}));
        const std::vector<std::string> team = CommandFields(alice->NextOf(0x7530));
        ASSERT_GE(team.size(), 9u);
        EXPECT_EQ(team[0], "0");                           // the slot alice left
        EXPECT_EQ(team[7], std::to_string(c.nLimit / 2));  // the first slot of the second team
        EXPECT_EQ(team[8], team[7]) << "the master moves with her";
        alice->Send("29504");
        (void)alice->NextOf(0x7340);
        EXPECT_EQ(m_server.Core().FindRoom(nRoom), nullptr);
    }
}

// A hit takes what its report carries: a direct hit the setting's damage by the zone's damage
// class (head and the scoped rifle's chest twice, the trunk once, the limbs 60 per cent), an area
// hit its own value (seat weapon) or its per cent of the weapon's soldier damage (a hand weapon
// the item table lacks: the setting's), a damage report (500) its amount; never below 0.
TEST_F(ServerFlow, HitsTakeTheDamageTheirReportsCarry) {
    m_server.Core().Settings().nDamagePerHit = 100;
    m_server.Core().Settings().pItemTable = nullptr;
    auto alice = EnterLobby("alice", 11);
    auto bob = EnterLobby("bob", 12);
    alice->Send("29440 Open 0 NULL 0 2 0 0 0");
    (void)alice->NextOf(0x7300);
    bob->Send("29456 0 NULL");
    (void)bob->NextOf(0x7310);
    struct Case {
        const char* szWhat;
        std::string strLine;
        const char* szHealth;
    } const cases[] = {
        {"head", Hit(0, 0, 1, 0, 0), "800"},
        {"arm", Hit(0, 0, 1, 0, 2), "740"},
        {"scoped rifle on the chest", Hit(0, 0, 1, 0, 3, false, 1, "DG01"), "540"},
        {"trunk", Hit(0, 0, 1, 0, 1), "440"},
        {"class out of range: the trunk's", Hit(0, 0, 1, 0, 9), "340"},
        {"seat weapon blast of 140", Hit(0, 0, 1, 0, 140, true, 0, "EA01"), "200"},
        {"hand grenade blast at half", Hit(0, 0, 1, 0, 50, true, 1, "DM01"), "150"},
        {"own damage report of 120", Command(1, 0, 2, 500, {1, 2, 1, 120}), "30"},
        {"more than is left", Hit(0, 0, 1, 0, 0), "0"},
    };
    for (const Case& c : cases) {
        (c.strLine.rfind("30000 1 ", 0) == 0 ? bob : alice)->Send(c.strLine);
        const std::vector<std::string> f = CommandFields(alice->NextOf(0x7530));
        ASSERT_GE(f.size(), 17u) << c.szWhat;
        EXPECT_EQ(f[16], c.szHealth) << c.szWhat;  // iExtra2
    }
    EXPECT_EQ(CommandFields(alice->NextOf(0x7530))[3], "152") << "the last hit killed";
}

// A soldier whose own damage report takes his last health (a blow of a vehicle, kind 4, with its
// direction and speed) dies without a killer: after the relayed report the room hears command 157
// in his name with the report's kind, direction and speed, not a kill (152) that names no weapon
// and that the clients drop. He counts a death and nobody a kill.
TEST_F(ServerFlow, AFatalDamageReportIsADeathWithoutAKiller) {
    auto alice = EnterLobby("alice", 11);
    auto bob = EnterLobby("bob", 12);
    alice->Send("29440 Open 0 NULL 0 2 0 0 0");
    (void)alice->NextOf(0x7300);
    bob->Send("29456 0 NULL");
    (void)bob->NextOf(0x7310);
    // iReserve0 1 (a soldier), kind 4, the own slot, 1200 thousandths; the direction and speed.
    bob->Send("30000 1 0 2 500 0 1 1 4 1 1200 0 0 0 0 0 0 0 0 0.6000 0 0.8000 350.0000 0 0 0 0 NULL");
    for (CWireClient* c : {alice.get(), bob.get()}) {
        const std::vector<std::string> report = CommandFields(c->NextOf(0x7530));
        ASSERT_GE(report.size(), 13u);
        EXPECT_EQ(report[3], "500");
        EXPECT_EQ(report[11], "1000") << "the damage applied";
        EXPECT_EQ(report[12], "0") << "the health left";
        const std::vector<std::string> death = CommandFields(c->NextOf(0x7530));
        ASSERT_GE(death.size(), 22u) << c->Transcript();
        EXPECT_EQ(death[0], "1") << "the soldier who died";
        EXPECT_EQ(death[3], "157");
        EXPECT_EQ(death[7], "4") << "the report's kind";
        EXPECT_EQ(std::vector<std::string>(death.begin() + 18, death.begin() + 22),
                  (std::vector<std::string>{"0.6000", "0", "0.8000", "350.0000"}));
    }
    const kvserver::Room& room = *m_server.Core().FindRoom(0);
    EXPECT_EQ(room.slots[1].nDeaths, 1);
    EXPECT_EQ(room.slots[0].nKills + room.slots[1].nKills, 0);
    EXPECT_TRUE(room.slots[1].bRespawnGranted);
}

// With a kill limit the game ends at the kill that reaches it, as when the master ends it: the
// kill, the result, then command 9; the room waits again and a new game counts from nothing.
TEST_F(ServerFlow, TheKillLimitEndsTheGameAtItsKill) {
    m_server.Core().Settings().dwGameGoDelayMs = 10;
    m_server.Core().Settings().nDamagePerHit = 500;
    m_server.Core().Settings().nKillLimit = 2;
    auto alice = EnterLobby("alice", 11);
    auto bob = EnterLobby("bob", 12);
    alice->Send("29440 Open 0 NULL 0 2 0 0 0");
    (void)alice->NextOf(0x7300);
    bob->Send("29456 0 NULL");
    (void)bob->NextOf(0x7310);
    for (int nGame = 0; nGame < 2; ++nGame) {
        bob->Send(Command(1, 0, 2, 50, {0}));  // the start clears the members' ready marks
        alice->Send(Command(0, 0, 1, 1));
        m_clock.AdvanceMs(10);
        for (CWireClient* c : {alice.get(), bob.get()}) {
            EXPECT_EQ(CommandFields(c->NextOf(0x7530))[3], "50");
            EXPECT_EQ(CommandFields(c->NextOf(0x7530))[3], "4");
            EXPECT_EQ(CommandFields(c->NextOf(0x7530))[3], "403");
        }
        bob->Send(Command(1, 0, 2, 150, {4, 0, 1}));
        for (CWireClient* c : {alice.get(), bob.get()}) EXPECT_EQ(CommandFields(c->NextOf(0x7530))[3], "150");
        m_clock.AdvanceMs(7000);  // past the spawn protection
        // Two trunk hits kill bob: alice's first kill leaves the game running.
        for (int nKill = 1; nKill <= 2; ++nKill) {
            alice->Send(Hit(0, 0, 1, 0));
            alice->Send(Hit(0, 0, 1, 0));
            for (CWireClient* c : {alice.get(), bob.get()})
                for (const char* szCommand : {"103", "103", "152"})
                    EXPECT_EQ(CommandFields(c->NextOf(0x7530))[3], szCommand) << nGame << " " << nKill;
            if (nKill == 1) {
                EXPECT_EQ(m_server.Core().FindRoom(0)->nState, 2) << "one kill is not the limit";
                bob->Send(Command(1, 0, 2, 150, {4, 0, 1}));
                for (CWireClient* c : {alice.get(), bob.get()})
                    EXPECT_EQ(CommandFields(c->NextOf(0x7530))[3], "150");
                m_clock.AdvanceMs(7000);
            }
        }
        for (CWireClient* c : {alice.get(), bob.get()}) {
            const std::vector<std::string> result = Tokens(c->NextOf(0x7560));
            ASSERT_EQ(result.size(), 29u) << c->Transcript();
            // Alice's slot: two kills, no death, 20 points, 100 + 2 x 50 Ridoz; bob's two deaths.
            EXPECT_EQ(std::vector<std::string>(result.begin() + 12, result.begin() + 18),
                      (std::vector<std::string>{"0", "2", "0", "0", "20", "200"}));
            EXPECT_EQ(std::vector<std::string>(result.begin() + 20, result.begin() + 23),
                      (std::vector<std::string>{"1", "0", "2"}));
            EXPECT_EQ(CommandFields(c->NextOf(0x7530))[3], "9");
        }
        EXPECT_EQ(m_server.Core().FindRoom(0)->nState, 1);
    }
}

// The client asks for no user page but by its arrows: the users of a channel get the page they
// show again whenever a user enters the channel or leaves it (its line closed), so a player who
// came first sees those who came after him, and no more those who went.
TEST_F(ServerFlow, TheChannelsUserListsFollowItsUsers) {
    // The nicknames of a user-list page: count, page, then per user eleven fields, the fourth
    // the nickname.
    const auto names = [](const std::string& line) {
        const std::vector<std::string> t = Tokens(line);
        std::vector<std::string> out;
        for (std::size_t i = 4; i + 3 < t.size(); i += 11) out.push_back(t[i + 3]);
        return out;
    };
    auto alice = EnterLobby("alice", 11, 2);
    EXPECT_EQ(names(alice->NextOf(0x7100)), (std::vector<std::string>{"Alice"}));
    auto carol = EnterLobby("carol", 13, 3);  // another channel's: no page for alice
    {
        auto bob = EnterLobby("bob", 12, 2);
        EXPECT_EQ(names(bob->NextOf(0x7100)), (std::vector<std::string>{"Alice", "Bob"}));
        EXPECT_EQ(names(alice->NextOf(0x7100)), (std::vector<std::string>{"Alice", "Bob"}));
    }
    EXPECT_EQ(names(alice->NextOf(0x7100)), (std::vector<std::string>{"Alice"})) << "bob's line closed";
    EXPECT_EQ(names(carol->NextOf(0x7100)), (std::vector<std::string>{"Carol"}));
}

// Without a kill limit of the server's settings a game ends at the room's own, the one its
// settings show: 30 kills for a new room, or what the master chose with command 55 (index 1: 50
// kills). A member who is not the master chooses nothing.
TEST_F(ServerFlow, TheRoomsOwnKillLimitEndsTheGame) {
    m_server.Core().Settings().dwGameGoDelayMs = 10;
    m_server.Core().Settings().nDamagePerHit = 1000;
    m_server.Core().Settings().nKillLimit = 0;
    auto alice = EnterLobby("alice", 11, 2);
    auto bob = EnterLobby("bob", 12, 2);
    alice->Send("29440 Open 0 NULL 0 2 0 0 0");
    const int nRoom = std::stoi(Tokens(alice->NextOf(0x7300)).at(4));
    bob->Send("29456 " + std::to_string(nRoom) + " NULL");
    (void)bob->NextOf(0x7310);
    // The command id of a relayed line; empty when none came.
    const auto commandOf = [](const std::string& line) {
        const std::vector<std::string> f = CommandFields(line);
        return f.size() > 3 ? f[3] : std::string();
    };
    struct Game {
        const char* szWhat;
        CWireClient* pChooser;  // who sends command 55 with index 1 before the start; none: nobody
        int nLimit;
    } const games[] = {
        {"a new room", nullptr, 30},
        {"a member's choice", bob.get(), 30},
        {"the master's choice", alice.get(), 50},
    };
    for (const Game& g : games) {
        SCOPED_TRACE(g.szWhat);
        if (g.pChooser != nullptr) {
            g.pChooser->Send(Command(g.pChooser == alice.get() ? 0 : 1, nRoom, 2, 55, {1}));
            for (CWireClient* p : {alice.get(), bob.get()}) EXPECT_EQ(commandOf(p->NextOf(0x7530)), "55");
        }
        bob->Send(Command(1, nRoom, 2, 50, {0}));
        alice->Send(Command(0, nRoom, 1, 1));
        m_clock.AdvanceMs(10);
        for (CWireClient* p : {alice.get(), bob.get()})
            for (const char* szCommand : {"50", "4", "403"})
                EXPECT_EQ(commandOf(p->NextOf(0x7530)), szCommand);
        for (int nKill = 1; nKill <= g.nLimit; ++nKill) {
            ASSERT_EQ(m_server.Core().FindRoom(nRoom)->nState, 2) << "kill " << nKill;
            bob->Send(Command(1, nRoom, 2, 150, {4, 0, 1}));
            for (CWireClient* p : {alice.get(), bob.get()}) ASSERT_EQ(commandOf(p->NextOf(0x7530)), "150");
            m_clock.AdvanceMs(7000);  // past the spawn protection
            alice->Send(Hit(0, nRoom, 1, 0));
            for (CWireClient* p : {alice.get(), bob.get()})
                for (const char* szCommand : {"103", "152"})
                    ASSERT_EQ(commandOf(p->NextOf(0x7530)), szCommand) << "kill " << nKill;
        }
        for (CWireClient* p : {alice.get(), bob.get()}) {
            ASSERT_FALSE(p->NextOf(0x7560).empty()) << "the result at kill " << g.nLimit;
            EXPECT_EQ(commandOf(p->NextOf(0x7530)), "9");
        }
        EXPECT_EQ(m_server.Core().FindRoom(nRoom)->nState, 1);
    }
}

TEST_F(ServerFlow, GameStartHitsAndRefusals) {
    m_server.Core().Settings().dwGameGoDelayMs = 3000;
    auto alice = EnterLobby("alice", 11);
    auto bob = EnterLobby("bob", 12);
    auto carol = EnterLobby("carol", 13);
    alice->Send("29440 Open 0 NULL 0 2 0 0 0");
    (void)alice->NextOf(0x7300);
    bob->Send("29456 0 NULL");
    (void)bob->NextOf(0x7310);

    // Start before bob is ready: nothing.
    alice->Send(Command(0, 0, 1, 1));
    EXPECT_TRUE(bob->Quiet());
    // Refused records: another slot, another room, a hit reported for someone else, commands only
    // the server sends (the kill, the round start) and a respawn before any was granted.
    bob->Send(Command(0, 0, 2, 50, {1}));
    bob->Send(Command(1, 3, 2, 50, {1}));
    bob->Send(Hit(1, 0, 0, 0));
    bob->Send(Command(1, 0, 2, 152, {0, 0, 1}));
    bob->Send(Command(1, 0, 2, 403, {0, 0, 0, 1}));
    bob->Send(Command(1, 0, 2, 150, {1, 0, 1}));
    (void)alice->Quiet();
    EXPECT_EQ(alice->Transcript().find(" 30000 "), std::string::npos) << alice->Transcript();

    // Ready flips bob's mark whatever its iReserve0 says (the client's button sends 0), and the
    // relay carries the new state: ready, not ready, then ready again; the start in between, while
    // bob is not ready, is not taken.
    for (const auto& [nAsked, szState] : {std::pair{0, "1"}, std::pair{1, "0"}, std::pair{0, "1"}}) {
        bob->Send(Command(1, 0, 2, 50, {nAsked}));
        for (CWireClient* c : {alice.get(), bob.get()}) {
            const std::vector<std::string> f = CommandFields(c->NextOf(0x7530));
            ASSERT_GE(f.size(), 7u);
            EXPECT_EQ(f[0], "1");   // slot
            EXPECT_EQ(f[3], "50");  // ready
            EXPECT_EQ(f[6], szState) << "asked " << nAsked;
        }
        if (std::string(szState) == "0") {
            alice->Send(Command(0, 0, 1, 1));
            EXPECT_TRUE(bob->Quiet());
        }
    }
    alice->Send(Command(0, 0, 1, 1));
    for (CWireClient* c : {alice.get(), bob.get()}) {
        const std::vector<std::string> f = CommandFields(c->NextOf(0x7530));
        ASSERT_GE(f.size(), 7u);
        EXPECT_EQ(f[2], "1");
        EXPECT_EQ(f[3], "4");
        EXPECT_EQ(f[6], "2");  // the map index
    }
    EXPECT_FALSE(m_server.Core().FindRoom(0)->slots[1].bReady) << "the start clears the members' ready marks";
    // A running game takes no one.
    carol->Send("29456 0 NULL");
    EXPECT_EQ(ResultOf(carol->NextOf(0x7310)), "94110");

    m_clock.AdvanceMs(3000);
    for (CWireClient* c : {alice.get(), bob.get()}) EXPECT_EQ(CommandFields(c->NextOf(0x7530))[3], "403");
    // The round start lets every soldier in once: alice's second respawn is dropped, and the
    // weapon change she sends after it is the next command bob hears.
    alice->Send(Command(0, 0, 2, 150, {3, 0, 1}));
    alice->Send(Command(0, 0, 2, 150, {3, 0, 1}));
    alice->Send(Command(0, 0, 2, 155, {2}));
    for (CWireClient* c : {alice.get(), bob.get()})
        for (const char* szCommand : {"150", "155"})
            EXPECT_EQ(CommandFields(c->NextOf(0x7530))[3], szCommand);
    m_clock.AdvanceMs(1000);
    const std::vector<std::string> clock = Tokens(alice->NextOf(0x7540));
    ASSERT_GE(clock.size(), 10u);
    EXPECT_EQ(clock[2], "1");     // the result
    EXPECT_EQ(clock[3], "1000");  // the round clock

    // Hits: the server decides the health; at 0 both learn of the kill.
    m_server.Core().Settings().nDamagePerHit = 400;
    for (const char* szHealth : {"600", "200", "0"}) {
        alice->Send(Hit(0, 0, 1, 0));
        for (CWireClient* c : {alice.get(), bob.get()}) {
            const std::vector<std::string> f = CommandFields(c->NextOf(0x7530));
            ASSERT_GE(f.size(), 18u);
            EXPECT_EQ(f[3], "103");
            EXPECT_EQ(f[16], szHealth);  // iExtra2
            EXPECT_EQ(f[11], "0");       // iReserve5: the weapon variant, as the shooter sent it
            EXPECT_EQ(f[12], "0");       // iReserve6: the ammunition entry, as sent
        }
    }
    for (CWireClient* c : {alice.get(), bob.get()}) {
        const std::vector<std::string> f = CommandFields(c->NextOf(0x7530));
        ASSERT_GE(f.size(), 9u);
        EXPECT_EQ(f[3], "152");
        EXPECT_EQ(f[7], "1");  // victim
        EXPECT_EQ(f[8], "0");  // attacker
    }
    // A dead soldier takes no more hits until it respawns; its death lets it respawn once.
    alice->Send(Hit(0, 0, 1, 0));
    EXPECT_TRUE(bob->Quiet());
    bob->Send(Command(1, 0, 2, 150, {4, 0, 1}));
    bob->Send(Command(1, 0, 2, 150, {4, 0, 1}));
    for (CWireClient* c : {alice.get(), bob.get()}) {
        const std::vector<std::string> respawned = CommandFields(c->NextOf(0x7530));
        ASSERT_GE(respawned.size(), 4u);
        EXPECT_EQ(respawned[3], "150");
    }
    // The rest of the burst that killed him, come after his respawn, takes nothing: he is
    // protected as the clients show him for seven seconds; then he takes hits again.
    alice->Send(Hit(0, 0, 1, 0));
    EXPECT_TRUE(bob->Quiet()) << "a hit within the spawn protection";
    EXPECT_EQ(m_server.Core().FindRoom(0)->slots[1].nHealth, 1000);
    m_clock.AdvanceMs(6999);
    const std::size_t nHeard = bob->Transcript().size();
    alice->Send(Hit(0, 0, 1, 0));
    (void)bob->Quiet();  // the round clock's lines may come; no hit is among them
    EXPECT_EQ(bob->Transcript().find(" 2 103 ", nHeard), std::string::npos)
        << "a hit within the spawn protection";
    EXPECT_EQ(m_server.Core().FindRoom(0)->slots[1].nHealth, 1000);
    m_clock.AdvanceMs(1);
    alice->Send(Hit(0, 0, 1, 0));
    for (CWireClient* c : {alice.get(), bob.get()}) {
        const std::vector<std::string> hitAgain = CommandFields(c->NextOf(0x7530));
        ASSERT_GE(hitAgain.size(), 17u);
        EXPECT_EQ(hitAgain[3], "103");
        EXPECT_EQ(hitAgain[16], "600");
    }
    // A soldier that dies by its own hand or the world's (157) may respawn too.
    alice->Send(Command(0, 0, 2, 157, {0, 1}));
    alice->Send(Command(0, 0, 2, 150, {5, 0, 1}));
    for (CWireClient* c : {alice.get(), bob.get()})
        for (const char* szCommand : {"157", "150"})
            EXPECT_EQ(CommandFields(c->NextOf(0x7530))[3], szCommand);

    // A damage report of the sender's own soldier takes the amount it carries (iReserve3), and
    // the relay carries the damage and the health in the reserves as well.
    alice->Send(Command(0, 0, 2, 500, {1, 4, 0, 400}));
    for (CWireClient* c : {alice.get(), bob.get()}) {
        const std::vector<std::string> f = CommandFields(c->NextOf(0x7530));
        ASSERT_GE(f.size(), 18u);
        EXPECT_EQ(f[3], "500");
        EXPECT_EQ(f[11], "400");  // iReserve5: the damage
        EXPECT_EQ(f[12], "600");  // iReserve6: the health
        EXPECT_EQ(f[16], "600");  // iExtra2
    }

    // The score board: the won rounds, the team scores and each member's kills, deaths, third
    // count, score and experience, from the server's hit bookkeeping (alice killed bob once).
    bob->Send("30032 ");
    const std::vector<std::string> board = Tokens(bob->NextOf(0x7550));
    ASSERT_EQ(board.size(), 20u) << bob->Transcript();
    EXPECT_EQ(std::vector<std::string>(board.begin() + 2, board.end()),
              (std::vector<std::string>{"1", "0", "0", "10", "0", "2", "0", "1", "0", "0", "10", "10", "1",
                                        "0", "1", "0", "0", "0"}));
    EXPECT_TRUE(alice->Quiet()) << "the answer goes to the asker only";

    // The master ends the game: every member gets the result, then command 9.
    alice->Send(Command(0, 0, 1, 9));
    for (CWireClient* c : {alice.get(), bob.get()}) {
        const std::vector<std::string> result = Tokens(c->NextOf(0x7560));
        ASSERT_EQ(result.size(), 29u);
        // Result, won rounds, kills, deaths and scores of the teams (both players sit in team A of
        // the eight-player room), the count.
        EXPECT_EQ(std::vector<std::string>(result.begin() + 2, result.begin() + 12),
                  (std::vector<std::string>{"1", "1", "0", "1", "0", "1", "0", "10", "0", "2"}));
        // Slot, kills, deaths, third count, score, Ridoz gained, experience gained (the total after).
        EXPECT_EQ(std::vector<std::string>(result.begin() + 12, result.begin() + 19),
                  (std::vector<std::string>{"0", "1", "0", "0", "10", "150", "10"}));
        EXPECT_EQ(std::vector<std::string>(result.begin() + 20, result.begin() + 27),
                  (std::vector<std::string>{"1", "0", "1", "0", "0", "100", "0"}));
        EXPECT_EQ(result[28], "0") << "the master";
        EXPECT_EQ(CommandFields(c->NextOf(0x7530))[3], "9");
    }
}

TEST_F(ServerFlow, RoomHostJoinsAddressesAndRelays) {
    auto alice = EnterLobby("alice", 11);
    auto bob = EnterLobby("bob", 12);
    auto carol = EnterLobby("carol", 13);
    alice->Send("29440 Open 0 NULL 0 2 0 0 0");
    (void)alice->NextOf(0x7300);
    bob->Send("29456 0 NULL");
    (void)bob->NextOf(0x7310);
    carol->Send("29440 Other 0 NULL 0 2 0 0 0");
    (void)carol->NextOf(0x7300);

    const kvserver::LobbyUser* pUsers[3] = {};
    for (const kvserver::LobbyUser& u : m_server.Core().Users()) {
        const kvserver::Account* a = m_server.Core().AccountOf(u);
        if (a != nullptr) pUsers[a->nNumber - 11] = &u;
    }
    ASSERT_TRUE(pUsers[0] && pUsers[1] && pUsers[2]);
    platform::testing::CTestUdpSocket udp[3];
    const uint16_t nHost = m_server.Ports().nPeer;
    auto receiveOn = [&](platform::testing::CTestUdpSocket& socket, std::string& out) {
        for (int k = 0; k < 200; ++k) {
            m_server.Step(1);
            if (socket.ReceiveDatagram(out, 1)) return true;
        }
        return false;
    };
    auto receive = [&](int i, std::string& out) { return receiveOn(udp[i], out); };
    auto frameBytes = [](const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); };
    // Whether the host answers user i's join sent from this socket.
    auto joinAnswered = [&](int i, platform::testing::CTestUdpSocket& from) {
        kvserver::FrameHeader join;
        join.nType = kvserver::kFrameJoin;
        join.byFlag = 1;
        join.nSenderId = pUsers[i]->nPlayerId;
        join.nValue = static_cast<uint32_t>(pUsers[i]->nIdNumber);
        std::string answer;
        return from.SendDatagram(frameBytes(kvserver::BuildControlFrame(join)), nHost) &&
               receiveOn(from, answer);
    };

    // Joins: the right id number gets the answer with it; a wrong one gets nothing.
    for (int i = 0; i < 3; ++i) {
        kvserver::FrameHeader join;
        join.nType = kvserver::kFrameJoin;
        join.byFlag = 1;
        join.nSenderId = pUsers[i]->nPlayerId;
        join.nValue = static_cast<uint32_t>(pUsers[i]->nIdNumber) + 7u;
        ASSERT_TRUE(udp[i].SendDatagram(frameBytes(kvserver::BuildControlFrame(join)), nHost));
        std::string answer;
        EXPECT_FALSE(receive(i, answer));
        join.nValue = static_cast<uint32_t>(pUsers[i]->nIdNumber);
        ASSERT_TRUE(udp[i].SendDatagram(frameBytes(kvserver::BuildControlFrame(join)), nHost));
        ASSERT_TRUE(receive(i, answer));
        kvserver::FrameHeader h;
        ASSERT_TRUE(kvserver::ParseFrame(reinterpret_cast<const uint8_t*>(answer.data()), 14, h));
        EXPECT_EQ(h.nValue, static_cast<uint32_t>(pUsers[i]->nIdNumber));
    }
    // A member whose client missed the answer joins again from a new socket: until a data frame
    // has come from its endpoint, the new socket becomes its endpoint.
    platform::testing::CTestUdpSocket retry;
    EXPECT_TRUE(joinAnswered(2, retry));
    EXPECT_EQ(winsock::ntohs(pUsers[2]->publicUdp.nPort), retry.Port());

    // 0x2100: the member's private address in, both addresses back under the server's key.
    uint8_t block[16];
    kvserver::WriteAddressBlock({0x0A00000Au, 0x3412}, block);
    (void)XorBytes(reinterpret_cast<char*>(block), 16, kClientKey);
    kvserver::FrameHeader own;
    own.nType = kvserver::kFrameData;
    own.nSenderId = pUsers[0]->nPlayerId;
    own.nRoom = 0;
    own.nCommand = 0x2100;
    ASSERT_TRUE(udp[0].SendDatagram(frameBytes(kvserver::BuildDataFrame(own, block, 16)), nHost));
    std::string answer;
    ASSERT_TRUE(receive(0, answer));
    // Two blocks of the binary stream: a little-endian length of 16 before each address.
    ASSERT_EQ(answer.size(), 28u + 36u);
    (void)XorBytes(answer.data() + 28, 36, kServerKey);
    EXPECT_EQ(answer.substr(28, 2), std::string("\x10\0", 2));
    EXPECT_EQ(answer.substr(46, 2), std::string("\x10\0", 2));
    kvserver::AddressBlock pub, priv;
    ASSERT_TRUE(kvserver::ReadAddressBlock(reinterpret_cast<const uint8_t*>(answer.data()) + 30, 16, pub));
    ASSERT_TRUE(kvserver::ReadAddressBlock(reinterpret_cast<const uint8_t*>(answer.data()) + 48, 16, priv));
    EXPECT_EQ(winsock::ntohs(pub.nPort), udp[0].Port());
    EXPECT_EQ(priv.nAddress, 0x0A00000Au);
    EXPECT_EQ(priv.nPort, 0x3412);

    // Alice has spoken from her endpoint, which is now hers: her ids from another socket of the
    // same address get no answer, and her own socket may join again.
    platform::testing::CTestUdpSocket thief;
    EXPECT_FALSE(joinAnswered(0, thief));
    EXPECT_EQ(winsock::ntohs(pUsers[0]->publicUdp.nPort), udp[0].Port());
    EXPECT_TRUE(joinAnswered(0, udp[0]));

    // A relay reaches the member of the same room with the relay mode set.
    const uint8_t payload[4] = {1, 2, 3, 4};
    kvserver::FrameHeader relay;
    relay.nType = kvserver::kFrameData;
    relay.nSenderId = pUsers[0]->nPlayerId;
    relay.nRoom = 0;
    relay.nSenderIndex = 0;
    relay.nCommand = 0x3100;
    relay.byRelayFlag = 1;
    relay.nTargetId = pUsers[1]->nPlayerId;
    relay.nTargetRoom = 0;
    relay.nTargetIndex = 1;
    ASSERT_TRUE(udp[0].SendDatagram(frameBytes(kvserver::BuildDataFrame(relay, payload, 4)), nHost));
    std::string relayed;
    ASSERT_TRUE(receive(1, relayed));
    ASSERT_EQ(relayed.size(), 32u);
    EXPECT_EQ(relayed[20], 1);
    EXPECT_EQ(relayed[21], 1);

    // Refused: a stranger's socket, a forged sender id, a relay into another room.
    platform::testing::CTestUdpSocket stranger;
    ASSERT_TRUE(stranger.SendDatagram(frameBytes(kvserver::BuildDataFrame(relay, payload, 4)), nHost));
    kvserver::FrameHeader forged = relay;
    forged.nSenderId = pUsers[2]->nPlayerId;
    ASSERT_TRUE(udp[0].SendDatagram(frameBytes(kvserver::BuildDataFrame(forged, payload, 4)), nHost));
    kvserver::FrameHeader across = relay;
    across.nTargetId = pUsers[2]->nPlayerId;
    across.nTargetRoom = 1;
    across.nTargetIndex = 0;
    ASSERT_TRUE(udp[0].SendDatagram(frameBytes(kvserver::BuildDataFrame(across, payload, 4)), nHost));
    EXPECT_FALSE(receive(1, relayed));
    EXPECT_FALSE(receive(2, relayed));
}

// The demo's standing room: listed on channel 2 only, joined with its holder as the ready master,
// left and rejoined without closing, never started by its holder, and its holder's account open
// to no login.
TEST_F(ServerFlow, TheStandingRoomOutlivesItsGuestsAndIsHeldByNoConnection) {
    m_server.Core().Settings().dwGameGoDelayMs = 10;
    ASSERT_EQ(kvserver::OpenDemoRoom(m_server.Core()), 0);
    EXPECT_EQ(kvserver::OpenDemoRoom(m_server.Core()), -1) << "its holder's account is taken";
    const kvserver::Room* pRoom = m_server.Core().FindRoom(0);
    ASSERT_NE(pRoom, nullptr);
    const int nHolder = pRoom->slots[0].nUser;
    ASSERT_GE(nHolder, 0);
    const kvserver::LobbyUser holder = m_server.Core().Users()[static_cast<std::size_t>(nHolder)];
    EXPECT_EQ(holder.nConnection, -1);
    const kvserver::Account* pHolderAccount = m_server.Core().AccountOf(holder);
    ASSERT_NE(pHolderAccount, nullptr);
    // Not even its own stored password logs it in.
    EXPECT_EQ(ResultOf(Authenticate(pHolderAccount->strName, pHolderAccount->strPassword)), "70201");

    auto alice = EnterLobby("alice", 11, 2);
    auto bob = EnterLobby("bob", 12, 1);
    auto carol = EnterLobby("carol", 13, 3);
    // A lobby login takes a free user entry, never the holder's.
    EXPECT_EQ(m_server.Core().Users()[static_cast<std::size_t>(nHolder)].nConnection, -1);

    // Channel 2's first page lists it, unasked on entering and asked for; channels 1 and 3 do not,
    // nor may they join it.
    EXPECT_EQ(Tokens(alice->NextOf(0x7200)).size(), 24u) << "the first page comes with the channel";
    const std::vector<std::string> users = Tokens(alice->NextOf(0x7100));
    ASSERT_GE(users.size(), 4u);
    EXPECT_EQ(users[2], "1") << "alice alone: the holder is no lobby user";
    alice->Send("29184 0 0 0");
    const std::vector<std::string> page = Tokens(alice->NextOf(0x7200));
    ASSERT_EQ(page.size(), 24u);
    EXPECT_EQ(page[2], "1");  // one room
    EXPECT_EQ(page[5], "0");  // its number
    EXPECT_EQ(page[7], "1");  // waiting
    EXPECT_EQ(page[8], "0");  // master slot
    EXPECT_EQ(page[9], "Demo\x1Droom");
    EXPECT_EQ(page[10], "0");   // open
    EXPECT_EQ(page[11], "16");  // the player limit
    EXPECT_EQ(page[12], "1");   // in it: the holder
    EXPECT_EQ(page[13], "0");   // map index
    for (CWireClient* c : {bob.get(), carol.get()}) {
        EXPECT_EQ(Tokens(c->NextOf(0x7200))[2], "0");  // the unasked first page
        c->Send("29184 0 0 0");
        EXPECT_EQ(Tokens(c->NextOf(0x7200))[2], "0");
        c->Send("29456 0 NULL");
        EXPECT_EQ(ResultOf(c->NextOf(0x7310)), "94030");
    }

    // The join: the room block and a member list of two, the holder the ready master in slot 0.
    alice->Send("29456 0 NULL");
    const std::vector<std::string> block = Tokens(alice->NextOf(0x7310));
    ASSERT_GT(block.size(), 10u);
    EXPECT_EQ(block[3], "1");  // alice's slot
    EXPECT_EQ(block[7], "0");  // master
    const std::vector<std::string> members = Tokens(alice->NextOf(0x7500));
    ASSERT_EQ(members.size(), 3u + 2u * 27u);
    EXPECT_EQ(members[2], "2");
    EXPECT_EQ(members[5], "0");  // the holder's slot
    EXPECT_EQ(members[6], "1");  // ready
    EXPECT_EQ(members[12], kvserver::kDemoRoomHolder);
    EXPECT_EQ(members[32], "1");  // alice's slot
    EXPECT_EQ(members[33], "0");  // not ready

    // Ready and a team change are relayed as in any room; the holder keeps its slot and mastery.
    alice->Send(Command(1, 0, 2, 50, {0}));
    EXPECT_EQ(CommandFields(alice->NextOf(0x7530))[6], "1");
    alice->Send(Command(1, 0, 2, 56, {1}));
    const std::vector<std::string> team = CommandFields(alice->NextOf(0x7530));
    EXPECT_EQ(team[0], "1");  // from alice's old slot: the clients move her record from there
    EXPECT_EQ(team[7], "8");  // the first slot of the second team
    EXPECT_EQ(team[8], "0");  // the master is still the holder
    // What only the master may do: alice neither starts the round nor kicks the holder.
    alice->Send(Command(8, 0, 1, 1));
    alice->Send("29505 0");
    m_clock.AdvanceMs(20000);
    EXPECT_TRUE(alice->Quiet()) << "nothing started, nobody left";
    // A whisper to the holder finds no one to deliver to.
    alice->Send("29696 6 -1 Host hi");
    EXPECT_EQ(ResultOf(alice->NextOf(0x7400)), "95040");
    EXPECT_EQ(pRoom->nState, 1);
    EXPECT_EQ(pRoom->slots[0].nUser, nHolder);

    // Leaving, then dropping the connection after a rejoin, leave the room standing.
    alice->Send("29504");
    const std::vector<std::string> exit = Tokens(alice->NextOf(0x7340));
    ASSERT_EQ(exit.size(), 9u);
    EXPECT_EQ(exit[6], "0");  // the master stays
    ASSERT_NE(m_server.Core().FindRoom(0), nullptr);
    alice->Send("29456 0 NULL");
    EXPECT_EQ(Tokens(alice->NextOf(0x7310))[3], "1");
    alice->Close();
    for (int i = 0; i < 20; ++i) m_server.Step(1);
    pRoom = m_server.Core().FindRoom(0);
    ASSERT_NE(pRoom, nullptr);
    EXPECT_EQ(pRoom->nMaster, 0);
    EXPECT_TRUE(pRoom->slots[0].bReady);
    EXPECT_EQ(pRoom->slots[1].nUser, -1);

    // A room made beside it takes the next number.
    ASSERT_TRUE(m_server.Core().AddAccount(kvserver::MakeAccount("dave", "pw-dave", "Dave", 14)));
    auto dan = EnterLobby("dave", 14, 2);
    dan->Send("29440 Mine 0 NULL 0 2 0 0 0");
    EXPECT_EQ(Tokens(dan->NextOf(0x7300))[4], "1");
}

TEST_F(ServerFlow, EndlessLineClosesOnlyItsConnection) {
    auto alice = EnterLobby("alice", 11);
    CWireClient flood(m_server, LobbyPort());
    flood.SendRaw(std::string(kvserver::kMaxLineBytes, 'x'));
    EXPECT_TRUE(flood.WaitClosed());
    alice->Send("25600 1234");
    const std::vector<std::string> ping = Tokens(alice->NextOf(0x6400));
    ASSERT_EQ(ping.size(), 4u);
    EXPECT_EQ(ping[2], "1234");
}

// The ping's answer is the play time left, which the client's lobby clock counts down: a whole
// allowance right after the login (a login's first ping must not read as time over), less the
// time spent as the clock moves on, and 0, never below, once spent.
TEST_F(ServerFlow, ThePingAnswersThePlayTimeLeftCountingDown) {
    const int nAllowance = kvserver::ServerSettings{}.nPlaySeconds;
    ASSERT_GT(nAllowance, 3600);
    auto alice = EnterLobby("alice", 11);
    const auto left = [&alice](int nStamp) {
        alice->Send("25600 " + std::to_string(nStamp));
        const std::vector<std::string> ping = Tokens(alice->NextOf(0x6400));
        EXPECT_EQ(ping.size(), 4u);
        EXPECT_EQ(ping[2], std::to_string(nStamp));
        return ping.size() == 4u ? std::stoi(ping[3]) : -2;
    };
    EXPECT_EQ(left(1), nAllowance);
    m_clock.AdvanceMs(61 * 1000);
    EXPECT_EQ(left(2), nAllowance - 61);
    m_clock.AdvanceMs(static_cast<uint64_t>(nAllowance) * 1000);
    EXPECT_EQ(left(3), 0);
}

// A full server makes room for a newcomer by closing the oldest connection that has logged no one
// in (here the third: the two before it logged an account in); only when every place holds a
// login is the newcomer closed at once. A place that comes free is taken again.
TEST_F(ServerFlow, AFullServerClosesTheOldestConnectionWithoutALogin) {
    const std::string login = "4352 0 bob pw-bob NULL NULL 0 20";
    std::vector<std::unique_ptr<CWireClient>> clients;
    for (int i = 0; i < kvserver::kMaxConnections; ++i) {
        clients.push_back(std::make_unique<CWireClient>(m_server, AuthPort()));
        ASSERT_EQ(ResultOf(clients.back()->NextOf(0x1200)), "1") << i;
    }
    for (int i = 0; i < 2; ++i) {
        clients[static_cast<std::size_t>(i)]->Send(login);
        ASSERT_EQ(ResultOf(clients[static_cast<std::size_t>(i)]->NextOf(0x1100)), "1");
    }
    clients.push_back(std::make_unique<CWireClient>(m_server, AuthPort()));
    EXPECT_EQ(ResultOf(clients.back()->NextOf(0x1200)), "1") << "the newcomer was closed";
    EXPECT_TRUE(clients[2]->WaitClosed());
    EXPECT_EQ(Tokens(clients[2]->Transcript()).size(), 3u);  // the invitation alone
    for (std::size_t i : {0u, 1u, 3u}) EXPECT_FALSE(clients[i]->WaitClosed(5)) << i;
    EXPECT_EQ(m_server.Connections().size(), static_cast<std::size_t>(kvserver::kMaxConnections));

    for (std::size_t i = 3; i < clients.size(); ++i) {
        clients[i]->Send(login);
        ASSERT_EQ(ResultOf(clients[i]->NextOf(0x1100)), "1") << i;
    }
    CWireClient extra(m_server, AuthPort());
    EXPECT_TRUE(extra.WaitClosed());
    EXPECT_EQ(extra.Transcript(), "");
    // One leaves, and the next is served again.
    clients.front()->Close();
    for (int i = 0; i < 5; ++i) m_server.Step(1);
    CWireClient next(m_server, AuthPort());
    EXPECT_EQ(ResultOf(next.NextOf(0x1200)), "1");
}

// A connection that has not said its hello when the limit is up is closed: a login (whatever its
// outcome) on the authentication port, 0x6100 on the lobby. One that said it, or was refused a
// login, and then logged no one in is closed as long after that; one that logged an account in
// waits for a person, as long as a login may follow its authentication.
TEST_F(ServerFlow, ConnectionsWithoutTheirHelloOrIdleAfterItAreClosedAtTheLimit) {
    const DWORD dwLimit = m_server.Core().Settings().dwHelloLimitMs;
    CWireClient silentAuth(m_server, AuthPort()), silentLobby(m_server, LobbyPort());
    CWireClient refusedAuth(m_server, AuthPort()), helloLobby(m_server, LobbyPort());
    CWireClient loggedAuth(m_server, AuthPort());
    m_clock.AdvanceMs(dwLimit / 2);
    refusedAuth.Send("4352 0 alice wrong NULL NULL 0 20");
    EXPECT_EQ(ResultOf(refusedAuth.NextOf(0x1100)), "70201");
    helloLobby.Send(kHello);
    EXPECT_EQ(ResultOf(helloLobby.NextOf(0x6100)), "1");
    loggedAuth.Send("4352 0 bob pw-bob NULL NULL 0 20");
    EXPECT_EQ(ResultOf(loggedAuth.NextOf(0x1100)), "1");

    m_clock.AdvanceMs(dwLimit - dwLimit / 2 - 1);
    for (int i = 0; i < 5; ++i) m_server.Step(1);
    EXPECT_EQ(m_server.Connections().size(), 5u);
    m_clock.AdvanceMs(1);
    EXPECT_TRUE(silentAuth.WaitClosed());
    EXPECT_TRUE(silentLobby.WaitClosed());
    EXPECT_EQ(Tokens(silentAuth.Transcript()).size(), 3u);  // the invitation alone
    EXPECT_EQ(silentLobby.Transcript(), "");
    EXPECT_EQ(m_server.Connections().size(), 3u);

    m_clock.AdvanceMs(dwLimit / 2 - 1);
    for (int i = 0; i < 5; ++i) m_server.Step(1);
    EXPECT_EQ(m_server.Connections().size(), 3u);
    m_clock.AdvanceMs(1);
    EXPECT_TRUE(refusedAuth.WaitClosed());
    EXPECT_TRUE(helloLobby.WaitClosed());
    EXPECT_EQ(m_server.Connections().size(), 1u);

    loggedAuth.Send("4353 Bobbie");
    EXPECT_EQ(ResultOf(loggedAuth.NextOf(0x1101)), "1");
    m_clock.AdvanceMs(kvserver::kLoginWindowMs - 1);
    for (int i = 0; i < 5; ++i) m_server.Step(1);
    EXPECT_EQ(m_server.Connections().size(), 1u);
    m_clock.AdvanceMs(1);
    EXPECT_TRUE(loggedAuth.WaitClosed());
}

// A wrong login is no activity: a connection that keeps guessing is closed at the hello limit
// counted from its first login, and after its third wrong login at once, that refusal still sent;
// what it sends after is not answered. A right password after a wrong one is a person's login.
TEST_F(ServerFlow, WrongLoginsHoldNoConnectionAndEndItAfterAFew) {
    const DWORD dwLimit = m_server.Core().Settings().dwHelloLimitMs;
    CWireClient slow(m_server, AuthPort()), person(m_server, AuthPort());
    const std::string wrong = "4352 0 alice guess NULL NULL 0 20";
    slow.Send(wrong);
    EXPECT_EQ(ResultOf(slow.NextOf(0x1100)), "70201");
    person.Send(wrong);
    EXPECT_EQ(ResultOf(person.NextOf(0x1100)), "70201");
    m_clock.AdvanceMs(dwLimit - 1);
    slow.Send(wrong);
    EXPECT_EQ(ResultOf(slow.NextOf(0x1100)), "70201");
    person.Send("4352 0 alice pw-alice NULL NULL 0 20");
    EXPECT_EQ(ResultOf(person.NextOf(0x1100)), "1");
    m_clock.AdvanceMs(1);
    EXPECT_TRUE(slow.WaitClosed()) << "its second guess kept it open";
    EXPECT_TRUE(person.Quiet());
    EXPECT_TRUE(person.IsOpen());

    CWireClient fast(m_server, AuthPort());
    for (int i = 0; i < 3; ++i) {
        fast.Send(wrong);
        EXPECT_EQ(ResultOf(fast.NextOf(0x1100)), "70201") << i;
    }
    fast.Send("4352 0 alice pw-alice NULL NULL 0 20");
    EXPECT_TRUE(fast.WaitClosed());
    EXPECT_EQ(std::count(fast.Transcript().begin(), fast.Transcript().end(), '\n'), 4) << fast.Transcript();
}

// Past the first few wrong logins of an account, each one makes the next login of that account
// wait, 250 ms, then twice as long after every further one, whatever connection it comes on; the
// right password waits as a wrong one does (so the wait tells nothing), and once it is checked the
// account's wrong logins are forgotten. Logins of other accounts are not held.
TEST_F(ServerFlow, WrongLoginsMakeTheNextLoginOfTheAccountWaitLongerEachTime) {
    const std::string wrong = "4352 0 alice guess NULL NULL 0 20";
    for (int i = 0; i <= kvserver::kFreeWrongLogins; ++i) {
        CWireClient guesser(m_server, AuthPort());
        guesser.Send(wrong);
        EXPECT_EQ(ResultOf(guesser.NextOf(0x1100)), "70201") << i;
    }
    DWORD dwDelay = kvserver::kFirstLoginDelayMs;
    for (int i = 0; i < 2; ++i, dwDelay *= 2) {
        CWireClient guesser(m_server, AuthPort());
        (void)guesser.NextOf(0x1200);
        guesser.Send(wrong);
        EXPECT_TRUE(guesser.Quiet()) << "answered at once after " << i << " delays";
        m_clock.AdvanceMs(dwDelay - 1);
        EXPECT_TRUE(guesser.Quiet()) << "answered before its " << dwDelay << " ms";
        EXPECT_EQ(ResultOf(Authenticate("bob", "pw-bob")), "1");  // another account: at once
        m_clock.AdvanceMs(1);
        EXPECT_EQ(ResultOf(guesser.NextOf(0x1100)), "70201") << i;
    }
    CWireClient owner(m_server, AuthPort());
    (void)owner.NextOf(0x1200);
    owner.Send("4352 0 alice pw-alice NULL NULL 0 20");
    EXPECT_TRUE(owner.Quiet()) << "the right password was checked before the delay";
    m_clock.AdvanceMs(dwDelay);
    EXPECT_EQ(ResultOf(owner.NextOf(0x1100)), "1");
    CWireClient next(m_server, AuthPort());
    (void)next.NextOf(0x1200);
    next.Send(wrong);
    EXPECT_EQ(ResultOf(next.NextOf(0x1100)), "70201") << "the owner's login left the wrong ones counted";
}

// A member's relayed traffic is limited: ready marks at a pace a person clicks stay in, for as
// long as it goes on; a burst that queues more for the other members than its share closes the
// member who sent it, while the member who reads them stays.
TEST_F(ServerFlow, AMemberWhoseRelaysPassItsShareIsClosedAndTheReaderStays) {
    auto alice = EnterLobby("alice", 11);
    alice->Send("29440 Flood 0 NULL 0 2 0 0 0");
    ASSERT_EQ(ResultOf(alice->NextOf(0x7300)), "1");
    auto bob = EnterLobby("bob", 12);
    bob->Send("29456 0 NULL");
    const std::vector<std::string> joined = Tokens(bob->NextOf(0x7310));
    ASSERT_GE(joined.size(), 4u);
    const int nSlot = std::stoi(joined[3]);
    for (int i = 0; i < 600; ++i) {  // ten a second for a minute
        bob->Send(Command(nSlot, 0, 2, 50, {1}));
        (void)alice->NextOf(0x7530);
        m_clock.AdvanceMs(100);
    }
    EXPECT_FALSE(bob->WaitClosed(5));
    std::size_t nSent = 0;
    for (int i = 0; i < 2000 && !bob->WaitClosed(1); ++i) {
        bob->Send(Command(nSlot, 0, 2, 50, {1}));
        nSent += 1;
    }
    EXPECT_TRUE(bob->WaitClosed()) << nSent;
    while (!alice->Quiet()) {
    }
    alice->Send("25600 77");
    EXPECT_NE(alice->NextOf(0x6400), "") << "the reader was closed";
}

// A new nickname (0x1101) renames only the account that logged in on the same connection.
TEST_F(ServerFlow, NewNicknameOnlyForItsOwnConnectionsAccount) {
    ASSERT_EQ(ResultOf(Authenticate("alice", "pw-alice")), "1");
    CWireClient stranger(m_server, AuthPort());
    (void)stranger.NextOf(0x1200);
    stranger.Send("4353 Stolen");
    stranger.Send("4352 0 bob wrong");
    const std::vector<std::string> next = Tokens(stranger.Next());  // the login's answer comes first
    ASSERT_EQ(next.size(), 3u);
    EXPECT_EQ(next[1], "4352");
    EXPECT_EQ(next[2], "70201");

    CWireClient own(m_server, AuthPort());
    (void)own.NextOf(0x1200);
    own.Send("4352 0 bob pw-bob NULL NULL 0 20");
    ASSERT_EQ(ResultOf(own.NextOf(0x1100)), "1");
    own.Send("4353 Robert");
    EXPECT_EQ(ResultOf(own.NextOf(0x1101)), "1");
    EXPECT_EQ(Tokens(Authenticate("bob", "pw-bob"))[7], "Robert");
    EXPECT_EQ(Tokens(Authenticate("alice", "pw-alice"))[7], "Alice");
}

TEST_F(ServerFlow, EquipmentRequestsChangeTheBranchTextOrAreRefused) {
    m_server.Core().AccountNamed("alice")->strInventory = kvserver::DemoInventory();
    auto alice = EnterLobby("alice", 11);
    // The account's weapons by index: DA01 0, DA02 1, DB04 2, DB05 3, DC01 4, DC02 5, DG03 6, DG04 7.
    struct Case {
        const char* szRequest;  // after the opcode 29970 (0x7512)
        const char* szResult;
        const char* szBranchText;  // the answer's text, or null for a refusal
    };
    const Case cases[] = {
        {"0 1 I 2 DB04 0", "1", "I2,DB01,DF01,DQ01,^,^,^,^"},
        {"0 1 I 3 DB05 3", "1", "I2,DB01,DF01,I3,^,^,^,^"},
        {"0 1 I 2 DB04 1", "1", "^,I2,DF01,I3,^,^,^,^"},  // one slot an item
        {"0 1 D 0 DA02 0", "1", "DA02,I2,DF01,I3,^,^,^,^"},
        {"1 1 I 3 DB05 -1", "1", "DA02,I2,DF01,^,^,^,^,^"},
        {"1 1 D 2 DF01 -1", "1", "DA02,I2,^,^,^,^,^,^"},
        {"1 1 D 2 DF01 -1", "97010", nullptr},  // already empty
        {"1 1 I 0 DA02 -1", "97010", nullptr},  // slot 0 holds a 'D' item
        {"0 1 I 2 DC01 0", "97010", nullptr},   // the code is not the listed one
        {"0 1 I 8 DG04 0", "97010", nullptr},   // beyond the account's weapons
        {"0 1 I -1 DA01 0", "97010", nullptr},
        {"0 1 D 1 DA02 0", "97010", nullptr},  // a basic item of another slot
        {"0 1 D 0 DB01 0", "97010", nullptr},  // not the slot's basic item
        {"0 1 X 0 DA02 0", "97010", nullptr},
        {"0 5 D 0 DA02 0", "97010", nullptr},
        {"0 -1 D 0 DA02 0", "97010", nullptr},
        {"0 1 I 2 DB04 8", "97010", nullptr},
        {"0 1 I 2 DB04 -1", "97010", nullptr},
        {"2 1 I 2 DB04 0", "97010", nullptr},
        {"0 1 I 2 DB04 4", "97090", nullptr},   // the local server opens no slot beyond 3
        {"1 1 I 2 DB04 -1", "97010", nullptr},  // index 2 as a slot: empty
    };
    for (const Case& c : cases) {
        alice->Send(std::string("29970 ") + c.szRequest);
        const std::vector<std::string> answer = Tokens(alice->NextOf(0x7512));
        ASSERT_GE(answer.size(), 3u) << c.szRequest;
        EXPECT_EQ(answer[2], c.szResult) << c.szRequest;
        if (c.szBranchText == nullptr) {
            EXPECT_EQ(answer.size(), 3u) << c.szRequest;
            continue;
        }
        ASSERT_EQ(answer.size(), 5u) << c.szRequest;
        EXPECT_EQ(answer[3], "1") << c.szRequest;
        EXPECT_EQ(answer[4], c.szBranchText) << c.szRequest;
    }
    // A malformed request gets no answer; the next one is served.
    alice->Send("29970 0 1 I");
    alice->Send("29970 0 1 D 1 DB01 1");
    EXPECT_EQ(Tokens(alice->NextOf(0x7512))[4], "DA02,DB01,^,^,^,^,^,^");
    EXPECT_EQ(m_server.Core().AccountNamed("alice")->equipment[1], "DA02,DB01,^,^,^,^,^,^");
    EXPECT_EQ(m_server.Core().AccountNamed("bob")->equipment[1], "DA02,DB01,DF01,DQ01,^,^,^,^");
}

// An account marked to choose its nickname is refused with 74100 after its right password (a wrong
// one still gets 70201); only the refused connection may then name it, and the next login goes in
// with that nickname, on a new connection: the refused one closes once its name is answered.
// Other accounts are answered as before.
TEST_F(ServerFlow, AnAccountWithoutANicknameChoosesItOnTheRefusedConnection) {
    kvserver::Account nameless = kvserver::MakeAccount("dora", "pw-dora", "", 40);
    nameless.bChoosesNickname = true;
    ASSERT_TRUE(m_server.Core().AddAccount(std::move(nameless)));
    EXPECT_EQ(ResultOf(Authenticate("dora", "wrong")), "70201");
    EXPECT_EQ(ResultOf(Authenticate("dora", "pw-dora")), "74100") << "refused until it has a name";
    EXPECT_EQ(ResultOf(Authenticate("alice", "pw-alice")), "1") << "the others as before";

    // A stranger's name for it, and a wrong password's connection, change nothing.
    CWireClient stranger(m_server, AuthPort());
    (void)stranger.NextOf(0x1200);
    stranger.Send("4353 Thief");
    stranger.Send("4352 0 dora wrong NULL NULL 0 20");
    EXPECT_EQ(ResultOf(stranger.NextOf(0x1100)), "70201");
    stranger.Send("4353 Thief");
    EXPECT_EQ(ResultOf(Authenticate("dora", "pw-dora")), "74100");

    // Another account's nickname, in any case of its letters, is not to be had. Each answer closes
    // the refused connection, taken or refused: the client's next login comes on a new one, whose
    // invitation sends it, and is refused for the name again until one is taken.
    for (const char* szName : {"4353 Alice", "4353 aLICE", "4353 Dorothy"}) {
        CWireClient own(m_server, AuthPort());
        (void)own.NextOf(0x1200);
        own.Send("4352 0 dora pw-dora NULL NULL 0 20");
        ASSERT_EQ(ResultOf(own.NextOf(0x1100)), "74100") << szName;
        own.Send(szName);
        EXPECT_EQ(ResultOf(own.NextOf(0x1101)), szName == std::string("4353 Dorothy") ? "1" : "74030")
            << szName;
        EXPECT_TRUE(own.WaitClosed()) << szName << ": the answered connection stays open";
    }
    const std::vector<std::string> answer = Tokens(Authenticate("dora", "pw-dora"));
    ASSERT_GT(answer.size(), 7u);
    EXPECT_EQ(answer[2], "1");
    EXPECT_EQ(answer[7], "Dorothy");
    EXPECT_EQ(ResultOf(Authenticate("dora", "pw-dora")), "1") << "named once for good";
}

TEST(KvServerAccounts, SameSecretWantsTheWholeSecret) {
    struct Case {
        const char* szStored;
        std::string guess;
        bool bSame;
    } const cases[] = {
        {"s3cret", "s3cret", true},
        {"s3cret", "s3cre", false},
        {"s3cret", "s3cret!", false},
        {"s3cret", "S3cret", false},
        {"s3cret", std::string("s3cret\0", 7), false},
        {"s3cret", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvserver::SameSecret(c.szStored, c.guess), c.bSame) << c.szStored << " / " << c.guess;
}

// A vehicle's resting state (0x7511) as the client that drove it last sends it: the room keeps the
// latest one of each unit while its game runs, answers nothing, and forgets them at the next start.
TEST_F(ServerFlow, TheRoomKeepsEachVehiclesLatestRestingStateDuringTheGame) {
    m_server.Core().Settings().dwGameGoDelayMs = 10;
    auto alice = EnterLobby("alice", 11);
    auto bob = EnterLobby("bob", 12);
    alice->Send("29440 Open 0 NULL 0 2 0 0 0");
    (void)alice->NextOf(0x7300);
    bob->Send("29456 0 NULL");
    (void)bob->NextOf(0x7310);
    const auto State = [](int nUnit, const char* szX, const char* szWheels = "@\x80\x7f\x81",
                          const char* szTail = " 0 0 0 0 0 0 0 0") {
        return std::string("29969 ") + std::to_string(nUnit) + " " + szX +
               " 0.0000 650.0000 0.0000 0.7071 0.0000 0.7071 " + szWheels + szTail;
    };
    const auto States = [&] {
        const kvserver::Room* pRoom = m_server.Core().FindRoom(0);
        return pRoom != nullptr ? pRoom->unitStates : std::vector<kvserver::UnitState>{};
    };
    // Bob's lines are taken in order: once his next command has come round, the states before it
    // were taken.
    const auto Taken = [&] {
        bob->Send(Command(1, 0, 2, 400));
        for (CWireClient* c : {alice.get(), bob.get()}) {
            const std::vector<std::string> f = CommandFields(c->NextOf(0x7530));
            ASSERT_GE(f.size(), 4u) << c->Transcript();
            EXPECT_EQ(f[3], "400");
            EXPECT_TRUE(c->Quiet()) << "nothing answers a state";
        }
    };
    // Before the game no vehicle has moved: nothing is kept.
    bob->Send(State(0, "610.0000"));
    Taken();
    EXPECT_TRUE(States().empty());

    const auto StartTheGame = [&] {
        bob->Send(Command(1, 0, 2, 50, {0}));
        ASSERT_EQ(CommandFields(alice->NextOf(0x7530)).at(3), "50") << "bob is ready before the start";
        alice->Send(Command(0, 0, 1, 1));
        m_clock.AdvanceMs(10);
        for (CWireClient* c : {alice.get(), bob.get()})
            for (const char* szCommand : {"50", "4", "403"}) {
                if (c == alice.get() && std::string(szCommand) == "50") continue;
                const std::vector<std::string> f = CommandFields(c->NextOf(0x7530));
                ASSERT_GE(f.size(), 4u) << c->Transcript();
                EXPECT_EQ(f[3], szCommand);
            }
    };
    StartTheGame();
    bob->Send(State(0, "700.5000"));
    bob->Send(State(3, "100.0000", "@", " 90 -90 0 0 15 -15 0 0"));
    bob->Send(State(0, "742.2500"));  // the same car again, farther on: the latest replaces it
    // Refused: a unit index out of range, a position no map has, a wheel text without its marker,
    // a turret angle beyond 16 bits, a field missing, a field too many.
    const std::string refused[] = {
        State(-1, "1.0000"),
        State(kvserver::kRoomUnitStates, "1.0000"),
        State(5, "nan"),
        State(5, "1e9"),
        State(5, "1.0000", "A\x80"),
        State(5, "1.0000", "@", " 40000 0 0 0 0 0 0 0"),
        State(5, "1.0000", "@", " 0 0 0 0 0 0 0"),
        State(5, "1.0000", "@", " 0 0 0 0 0 0 0 0 0"),
    };
    for (const std::string& line : refused) bob->Send(line);
    Taken();
    const std::vector<kvserver::UnitState> kept = States();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].nUnit, 0);
    EXPECT_FLOAT_EQ(kept[0].position[0], 742.25f);
    EXPECT_FLOAT_EQ(kept[0].position[2], 650.0f);
    EXPECT_FLOAT_EQ(kept[0].orientation[3], 0.7071f);
    EXPECT_EQ(kept[0].strWheels, "@\x80\x7f\x81");
    EXPECT_EQ(kept[1].nUnit, 3);
    EXPECT_EQ(kept[1].yaw[0], 90);
    EXPECT_EQ(kept[1].yaw[1], -90);
    EXPECT_EQ(kept[1].pitch[0], 15);
    EXPECT_EQ(kept[1].pitch[1], -15);

    // The game ends and a new one starts: every vehicle stands where the map puts it again.
    alice->Send(Command(0, 0, 1, 9));
    for (CWireClient* c : {alice.get(), bob.get()}) (void)c->NextOf(0x7560);
    for (CWireClient* c : {alice.get(), bob.get()}) EXPECT_EQ(CommandFields(c->NextOf(0x7530))[3], "9");
    StartTheGame();
    EXPECT_TRUE(States().empty());
}

namespace {

// A charge or bomb request (0x7520) as the client sends it: owner slot, action, kind, target (the
// site, or a charge's serial in its final event), weapon index, the hand's position and the aim.
std::string BombAsk(int nOwner, int nAction, int nKind, int nTarget, float x, float z, int nItem = 41) {
    return "29984 " + std::to_string(nOwner) + " " + std::to_string(nAction) + " " + std::to_string(nKind) +
           " " + std::to_string(nTarget) + " " + std::to_string(nItem) + " " + std::to_string(x) +
           " 60.0000 " + std::to_string(z) + " 0.0000 0.0000 300.0000";
}

// The fields of the next relayed command of this id; lines on the way are dropped.
std::vector<std::string> NextCommand(CWireClient& c, const char* szCommand) {
    for (int i = 0; i < 16; ++i) {
        std::vector<std::string> f = CommandFields(c.NextOf(0x7530));
        if (f.size() < 4) return {};
        if (f[3] == szCommand) return f;
    }
    return {};
}

// The fields of a bomb message after the result: owner, action, category, serial, item, then the
// position and direction.
std::vector<std::string> BombFields(const std::string& line) {
    const std::vector<std::string> t = Tokens(line);
    if (t.size() < 3 || t[2] != "1") return {};
    return std::vector<std::string>(t.begin() + 3, t.end());
}

}  // namespace

// Bomb rounds in channel 1 on a map with bomb sites: an attacker plants at a site, the bomb's clock
// runs in the round clock down to its last second, it goes off and the attackers win the round,
// the bomb is taken off its site and the next round starts; a defender defuses the next bomb and
// the defenders win. Requests that the rules refuse are answered with nothing.
TEST_F(ServerFlow, BombRoundsPlantTheClockTheBlastTheDefuseAndTheNextRound) {
    kvserver::ServerSettings& settings = m_server.Core().Settings();
    settings.dwGameGoDelayMs = 3000;
    settings.dwBombFuseMs = 10000;
    settings.dwBombClearMs = 2000;
    settings.dwNextRoundMs = 6000;
    settings.bombSites[2] = {{512.0f, 0.0f, 600.0f, 100.0f}, {300.0f, 0.0f, 250.0f, 100.0f}};
    auto alice = EnterLobby("alice", 11);  // channel 1: bomb rounds
    auto bob = EnterLobby("bob", 12);
    alice->Send("29440 Open 0 NULL 0 2 0 0 0");  // 8 players, map 2: slots 0 to 3 attack
    (void)alice->NextOf(0x7300);
    bob->Send("29456 0 NULL");
    (void)bob->NextOf(0x7310);
    bob->Send(Command(1, 0, 2, 56, {1}));  // to the defenders: slot 4
    bob->Send(Command(4, 0, 2, 50));
    alice->Send(Command(0, 0, 1, 1));
    m_clock.AdvanceMs(3000);
    for (CWireClient* c : {alice.get(), bob.get()}) EXPECT_FALSE(NextCommand(*c, "403").empty());
    alice->Send(Command(0, 0, 2, 150, {1, 0, 1}));
    bob->Send(Command(4, 0, 2, 150, {1, 0, 1}));
    (void)alice->Quiet();
    (void)bob->Quiet();

    // Plants the rules refuse: nothing goes out.
    const struct {
        const char* szWhy;
        CWireClient* pFrom;
        std::string ask;
    } refused[] = {
        {"outside the site it names", alice.get(), BombAsk(0, 0, 0, 1, 512.0f, 600.0f)},
        {"a site the map lacks", alice.get(), BombAsk(0, 0, 0, 2, 512.0f, 600.0f)},
        {"a defender", bob.get(), BombAsk(4, 0, 0, 0, 512.0f, 600.0f)},
        {"for another slot", alice.get(), BombAsk(4, 0, 0, 0, 512.0f, 600.0f)},
        {"a defuse of no bomb", bob.get(), BombAsk(4, 2, 0, 1, 300.0f, 250.0f)},
        {"a position that is no number", alice.get(), "29984 0 0 0 0 41 nan 60.0000 600.0000 0 0 300"},
    };
    for (const auto& r : refused) {
        r.pFrom->Send(r.ask);
        for (CWireClient* c : {r.pFrom, alice.get(), bob.get()}) (void)c->Quiet();
        EXPECT_EQ(alice->Transcript().find(" 29984 "), std::string::npos) << r.szWhy;
    }

    // At the site, within its reach: every member hears the bomb laid at it and the site marked
    // planted from the planter's slot.
    alice->Send(BombAsk(0, 0, 0, 0, 560.0f, 640.0f));
    for (CWireClient* c : {alice.get(), bob.get()}) {
        const std::vector<std::string> f = BombFields(c->NextOf(0x7520));
        ASSERT_GE(f.size(), 11u);
        EXPECT_EQ(f[0], "0");   // owner
        EXPECT_EQ(f[1], "0");   // BOMB_LAY
        EXPECT_EQ(f[2], "0");   // the bomb of a site
        EXPECT_EQ(f[3], "0");   // the site
        EXPECT_EQ(f[4], "41");  // the weapon index
        EXPECT_EQ(f[5], "560.0000");
        const std::vector<std::string> state = CommandFields(c->NextOf(0x7530));
        ASSERT_GE(state.size(), 7u);
        EXPECT_EQ(state[0], "0");
        EXPECT_EQ(state[3], "156");
        EXPECT_EQ(state[6], "0");  // the site
    }
    // One bomb at a time.
    alice->Send(BombAsk(0, 0, 0, 1, 300.0f, 250.0f));
    EXPECT_TRUE(bob->Quiet());

    // The round clock carries the seconds left, down to the last one; then the bomb goes off and
    // the round ends as the attackers' (command 6 with side 0), who have won one round.
    std::vector<std::string> times;
    for (int i = 0; i < 10; ++i) {
        m_clock.AdvanceMs(1000);
        const std::vector<std::string> clock = Tokens(bob->NextOf(0x7540));
        ASSERT_GE(clock.size(), 7u);
        times.push_back(clock[4]);
        if (clock[4] == "1000") break;
    }
    // Planted as the round's clock went out: nine seconds are left at the next.
    EXPECT_EQ(times.front(), "9000");
    EXPECT_EQ(times.back(), "1000");
    EXPECT_EQ(times.size(), 9u);
    std::vector<std::string> blast = BombFields(bob->NextOf(0x7520));
    ASSERT_GE(blast.size(), 4u);
    EXPECT_EQ(blast[1], "1");  // BOMB_EXPLODE
    EXPECT_EQ(blast[3], "0");
    std::vector<std::string> end = CommandFields(bob->NextOf(0x7530));
    ASSERT_GE(end.size(), 7u);
    EXPECT_EQ(end[2], "1");
    EXPECT_EQ(end[3], "6");
    EXPECT_EQ(end[6], "0");  // the attackers won
    // The round is over: no plant and no defuse is taken until the next.
    alice->Send(BombAsk(0, 0, 0, 1, 300.0f, 250.0f));
    EXPECT_TRUE(bob->Quiet());
    // Two seconds on the bomb is taken off its site, and the clock's bomb time goes back above the
    // last minute so that the ticking stops; the won round shows.
    m_clock.AdvanceMs(1000);
    EXPECT_EQ(Tokens(bob->NextOf(0x7540))[4], "0");
    m_clock.AdvanceMs(1000);
    const std::vector<std::string> idle = Tokens(bob->NextOf(0x7540));
    ASSERT_GE(idle.size(), 7u);
    EXPECT_EQ(idle[4], "360000");
    EXPECT_EQ(idle[5], "1");  // rounds won by the attackers
    EXPECT_EQ(idle[6], "0");
    const std::vector<std::string> removed = BombFields(bob->NextOf(0x7520));
    ASSERT_GE(removed.size(), 4u);
    EXPECT_EQ(removed[1], "2");  // BOMB_REMOVE
    EXPECT_EQ(removed[3], "0");
    // Six seconds after the round's end the next one starts (command 5), and every soldier may
    // come back once.
    (void)alice->Quiet();
    m_clock.AdvanceMs(4000);
    const std::vector<std::string> next = CommandFields(bob->NextOf(0x7530));
    ASSERT_GE(next.size(), 4u);
    EXPECT_EQ(next[2], "1");
    EXPECT_EQ(next[3], "5");
    bob->Send(Command(4, 0, 2, 150, {1, 0, 1}));
    alice->Send(Command(0, 0, 2, 150, {1, 0, 1}));
    EXPECT_FALSE(NextCommand(*alice, "150").empty());
    EXPECT_FALSE(NextCommand(*alice, "150").empty()) << "both soldiers come back";
    (void)alice->Quiet();
    (void)bob->Quiet();

    // The next bomb, at the second site; an attacker cannot defuse it, nor can a defender defuse
    // another site. The defender's defuse takes it off, marks the site defused from his slot and
    // ends the round as the defenders'.
    alice->Send(BombAsk(0, 0, 0, 1, 300.0f, 250.0f));
    EXPECT_EQ(BombFields(bob->NextOf(0x7520))[1], "0");
    (void)bob->Quiet();
    (void)alice->Quiet();
    alice->Send(BombAsk(0, 2, 0, 1, 300.0f, 250.0f));
    bob->Send(BombAsk(4, 2, 0, 0, 300.0f, 250.0f));
    EXPECT_TRUE(alice->Quiet());
    bob->Send(BombAsk(4, 2, 0, 1, 300.0f, 250.0f));
    const std::vector<std::string> defused = BombFields(alice->NextOf(0x7520));
    ASSERT_GE(defused.size(), 4u);
    EXPECT_EQ(defused[0], "0");  // the planter's bomb
    EXPECT_EQ(defused[1], "2");  // BOMB_REMOVE
    EXPECT_EQ(defused[3], "1");
    std::vector<std::string> state = CommandFields(alice->NextOf(0x7530));
    ASSERT_GE(state.size(), 7u);
    EXPECT_EQ(state[0], "4");
    EXPECT_EQ(state[3], "156");
    end = CommandFields(alice->NextOf(0x7530));
    ASSERT_GE(end.size(), 7u);
    EXPECT_EQ(end[3], "6");
    EXPECT_EQ(end[6], "1");  // the defenders won
    // No clock ever runs out for it.
    m_clock.AdvanceMs(1000);
    EXPECT_EQ(Tokens(alice->NextOf(0x7540))[4], "0");
    EXPECT_TRUE(alice->Quiet());
}

// Charges a player places (kind 2): each placement is laid with a serial of its own for every
// member; only its owner's final event for it sets it off, once.
TEST_F(ServerFlow, PlacedChargesGoOffOnlyByTheirOwnersFinalEvent) {
    m_server.Core().Settings().dwGameGoDelayMs = 0;
    auto alice = EnterLobby("alice", 11, 2);
    auto bob = EnterLobby("bob", 12, 2);
    alice->Send("29440 Open 0 NULL 0 2 0 0 0");
    (void)alice->NextOf(0x7300);
    bob->Send("29456 0 NULL");
    (void)bob->NextOf(0x7310);
    // Before the game: nothing.
    alice->Send(BombAsk(0, 0, 2, 0, 100.0f, 100.0f));
    EXPECT_TRUE(bob->Quiet());
    bob->Send(Command(1, 0, 2, 50));
    alice->Send(Command(0, 0, 1, 1));
    m_clock.AdvanceMs(10);
    (void)alice->Quiet();
    (void)bob->Quiet();
    for (int nSerial : {1, 2}) {
        alice->Send(BombAsk(0, 0, 2, 0, 100.0f, 100.0f, 55));
        const std::vector<std::string> f = BombFields(bob->NextOf(0x7520));
        ASSERT_GE(f.size(), 5u);
        EXPECT_EQ(f[1], "0");
        EXPECT_EQ(f[2], "2");
        EXPECT_EQ(f[3], std::to_string(nSerial));
        EXPECT_EQ(f[4], "55");
    }
    bob->Send(BombAsk(1, 2, 2, 1, 100.0f, 100.0f));    // not his
    alice->Send(BombAsk(0, 2, 2, 7, 100.0f, 100.0f));  // no such charge
    alice->Send(BombAsk(0, 1, 2, 1, 100.0f, 100.0f));  // a touch: the final event follows
    EXPECT_TRUE(bob->Quiet());
    alice->Send(BombAsk(0, 2, 2, 1, 100.0f, 100.0f));
    const std::vector<std::string> f = BombFields(bob->NextOf(0x7520));
    ASSERT_GE(f.size(), 4u);
    EXPECT_EQ(f[1], "1");  // BOMB_EXPLODE
    EXPECT_EQ(f[3], "1");
    alice->Send(BombAsk(0, 2, 2, 1, 100.0f, 100.0f));  // gone already
    // A plant at a site is no bomb round's outside channel 1.
    alice->Send(BombAsk(0, 0, 0, 0, 512.0f, 600.0f));
    EXPECT_TRUE(bob->Quiet());
}
