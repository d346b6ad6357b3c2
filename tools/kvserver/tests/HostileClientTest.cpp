// The server program (kvserver --demo) on loopback against hostile clients: garbage, an endless
// line, a closing connection that keeps sending, many connections at once, silent connections and
// connections idle after their hello or a wrong login, and clients acting for others (a nickname
// of another account among them). Each row checks the server's answer to the hostile client, then
// that a well-behaved pair still logs in, lists the rooms, joins a room and joins the room host.
// The program is the one argument of this test program; one copy serves the whole table.
#include "net/keys/SessionKeys.h"
#include "tools/kvserver/FrameCodec.h"
#include "tools/kvserver/LineCodec.h"
#include "tools/kvserver/tests/WireClient.h"

#include <kv/testing/ChildProcess.h>
#include <kv/testing/LoopbackPeers.h>
#include <kv/winsock/SocketWaiter.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

using kvserver::testing::CWireClient;
using kvserver::testing::LoginLine;
using kvserver::testing::Tokens;
using platform::testing::CTestUdpSocket;

namespace {

// Short, so the row of silent connections does not wait long; every other client says its hello
// at once.
constexpr int kHelloLimitMs = 1500;
// What a quiet second may cost the server: a loop that waits 0 ms spends all of it.
constexpr int64_t kIdleCpuMs = 250;
// How much the server may grow while a closing connection sends it 64 MB.
constexpr int64_t kFloodGrowthKiB = 4 * 1024;

const std::string kHello = std::string("24832 ") + kHelloToken + " 1";

std::string ResultOf(const std::string& line) {
    const std::vector<std::string> t = Tokens(line);
    return t.size() >= 3 ? t[2] : "";
}

std::string Field(const std::string& line, std::size_t nIndex) {
    const std::vector<std::string> t = Tokens(line);
    return nIndex < t.size() ? t[nIndex] : "";
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string Scrambled(std::string text) {
    (void)XorBytes(text.data(), static_cast<int>(text.size()), kClientKey);
    return text;
}

std::string FrameBytes(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// A game command record of type 2 with its first four reserves; the rest are 0.
std::string Command(const std::string& strSlot, const std::string& strRoom, int nCommand,
                    std::initializer_list<int> reserves) {
    std::string s = "30000 " + strSlot + " " + strRoom + " 2 " + std::to_string(nCommand) + " 0 0";
    int nWritten = 0;
    for (int n : reserves) {
        s += " " + std::to_string(n);
        ++nWritten;
    }
    for (; nWritten < 8; ++nWritten) s += " 0";
    return s;
}

// The server program and what it printed at start.
struct ServerUnderTest {
    const char* szProgram = nullptr;
    platform::testing::CChildProcess process;
    uint16_t nAuth = 0, nLobby = 0, nPeer = 0;
    std::string passwords[2];
};
ServerUnderTest g_server;

// A logged-in user as a well-behaved client knows it.
struct LoggedIn {
    std::unique_ptr<CWireClient> lobby;
    int16_t nPlayerId = 0;
    uint32_t nIdNumber = 0;
};

// The authentication answer to demo account n (1 or 2) with its password.
std::string Authenticate(int n) {
    CWireClient auth(g_server.nAuth);
    EXPECT_EQ(ResultOf(auth.NextOf(0x1200)), "1");
    auth.Send("4352 0 demo" + std::to_string(n) + " " + g_server.passwords[n - 1] + " NULL NULL 0 20");
    return auth.NextOf(0x1100);
}

// Demo account n authenticated, logged in to the lobby and in channel 1. nReceiveBufferBytes > 0
// gives the lobby connection that receive buffer.
LoggedIn LogIn(int n, int nReceiveBufferBytes = 0) {
    LoggedIn user;
    const std::string strAnswer = Authenticate(n);
    EXPECT_EQ(ResultOf(strAnswer), "1");
    EXPECT_EQ(Field(strAnswer, 7), "Demo" + std::to_string(n));  // nobody renamed it
    user.lobby = std::make_unique<CWireClient>(g_server.nLobby, nReceiveBufferBytes);
    user.lobby->Send(kHello);
    EXPECT_EQ(ResultOf(user.lobby->NextOf(0x6100)), "1");
    user.lobby->Send(LoginLine("demo" + std::to_string(n), n, strAnswer));
    const std::string login = user.lobby->NextOf(0x6200);
    EXPECT_EQ(ResultOf(login), "1");
    if (ResultOf(login) == "1") {
        user.nIdNumber = static_cast<uint32_t>(std::stoul(Field(login, 5)));
        user.nPlayerId = static_cast<int16_t>(std::stoi(Field(login, 6)));
    }
    user.lobby->Send("28673 1");
    EXPECT_EQ(ResultOf(user.lobby->NextOf(0x7001)), "1");
    return user;
}

// The room host's answer to the user's join sent from this socket: true when it answered.
bool JoinHost(const LoggedIn& user, CTestUdpSocket& udp, int timeoutMs = 2000) {
    kvserver::FrameHeader join;
    join.nType = kvserver::kFrameJoin;
    join.byFlag = 1;
    join.nSenderId = user.nPlayerId;
    join.nValue = user.nIdNumber;
    EXPECT_TRUE(udp.SendDatagram(FrameBytes(kvserver::BuildControlFrame(join)), g_server.nPeer));
    std::string answer;
    if (!udp.ReceiveDatagram(answer, timeoutMs)) return false;
    kvserver::FrameHeader h;
    return kvserver::ParseFrame(reinterpret_cast<const uint8_t*>(answer.data()),
                                static_cast<int>(answer.size()), h) &&
           h.nType == kvserver::kFrameJoin && h.nValue == user.nIdNumber;
}

// The port the room host holds as the user's own, asked (0x2100) from this socket; 0 when it
// does not answer.
uint16_t HeldPort(const LoggedIn& user, CTestUdpSocket& udp, int timeoutMs = 2000) {
    uint8_t block[16];
    kvserver::WriteAddressBlock({0x0100007Fu, 0}, block);
    (void)XorBytes(reinterpret_cast<char*>(block), sizeof block, kClientKey);
    kvserver::FrameHeader own;
    own.nType = kvserver::kFrameData;
    own.nSenderId = user.nPlayerId;
    own.nRoom = -1;
    own.nSenderIndex = -1;
    own.nCommand = 0x2100;
    EXPECT_TRUE(
        udp.SendDatagram(FrameBytes(kvserver::BuildDataFrame(own, block, sizeof block)), g_server.nPeer));
    std::string answer;
    if (!udp.ReceiveDatagram(answer, timeoutMs) || answer.size() != 28u + 36u) return 0;
    (void)XorBytes(answer.data() + 28, 36, kServerKey);
    kvserver::AddressBlock pub;
    if (!kvserver::ReadAddressBlock(reinterpret_cast<const uint8_t*>(answer.data()) + 30, 16, pub)) return 0;
    return winsock::ntohs(pub.nPort);
}

// Demo1 opens a room; the number of the room.
std::string OpenRoom(const LoggedIn& master) {
    master.lobby->Send("29440 Check 0 NULL 0 2 0 0 0");
    const std::string created = master.lobby->NextOf(0x7300);
    EXPECT_EQ(ResultOf(created), "1");
    return Field(created, 4);
}

// A well-behaved pair: demo1 opens a room, demo2 finds it on the room page and joins it, and
// both join the room host. Every connection closes at the end, before the next row.
void ExpectServedWell() {
    const LoggedIn master = LogIn(1);
    const std::string strRoom = OpenRoom(master);
    ASSERT_FALSE(strRoom.empty());

    const LoggedIn guest = LogIn(2);
    guest.lobby->Send("29184 " + std::to_string(std::stoi(strRoom) / 8) + " 0 0");
    const std::string page = guest.lobby->NextOf(0x7200);
    EXPECT_EQ(ResultOf(page), "1");  // one room on the page
    EXPECT_EQ(Field(page, 5), strRoom);
    guest.lobby->Send("29456 " + strRoom + " NULL");
    const std::string joined = guest.lobby->NextOf(0x7310);
    EXPECT_EQ(ResultOf(joined), "1");
    EXPECT_EQ(Field(joined, 4), strRoom);

    CTestUdpSocket udp[2];
    EXPECT_TRUE(JoinHost(master, udp[0]));
    EXPECT_TRUE(JoinHost(guest, udp[1]));
}

// Bytes of no meaning on the lobby and the room host, cut by a line end now and then so the
// connection is not closed for an endless line: none is answered, and a hello after them is.
void Garbage() {
    uint32_t nState = 12345;
    auto next = [&] {
        nState = nState * 1103515245u + 12345u;
        return static_cast<char>(nState >> 16);
    };
    const char cEnd = Scrambled("\n")[0];
    std::string bytes;
    for (int i = 0; i < 64 * 1024; ++i) bytes += i % 999 == 998 ? cEnd : next();
    CWireClient lobby(g_server.nLobby);
    lobby.SendRaw(bytes + cEnd);
    lobby.Send(kHello);
    const std::string first = lobby.Next();
    EXPECT_EQ(Field(first, 1), "24832") << first;
    EXPECT_EQ(ResultOf(first), "1");

    CTestUdpSocket udp;
    for (int i = 0; i < 100; ++i) {
        std::string datagram;
        for (int k = 0; k < 14 + i * 7; ++k) datagram += next();
        EXPECT_TRUE(udp.SendDatagram(datagram, g_server.nPeer));
    }
    std::string answer;
    EXPECT_FALSE(udp.ReceiveDatagram(answer, 200));
}

// A line that never ends closes its connection without an answer.
void LinePastTheBound() {
    CWireClient lobby(g_server.nLobby);
    lobby.SendRaw(std::string(kvserver::kMaxLineBytes + 1, 'x'));
    EXPECT_TRUE(lobby.WaitClosed());
    EXPECT_EQ(lobby.Transcript(), "");
}

// A logged-in client that reads nothing fills the way back with ping answers until the server
// holds about 100 KB of them in its own queue, is refused a second hello (so the server is to
// close it once its answers are out, which never happens), and sends 64 MB more. The server
// reads and drops them: it stays within a few MB, and drops the connection in the end.
void ClosingConnectionKeepsSending() {
    const LoggedIn me = LogIn(1, 4096);
    const uint16_t nMine = me.lobby->LocalPort();
    std::string batch;  // about 17 KB of answers
    for (int i = 0; i < 1024; ++i) batch += Scrambled("25600 1 \n");
    // The server's send queue in the system, once the server has read and answered the batch.
    auto sendBatch = [&] {
        EXPECT_EQ(me.lobby->SendAll(batch), batch.size());
        std::size_t nSendQueue = 0, nReceiveQueue = 1;
        for (int i = 0; i < 2000 && nReceiveQueue != 0; ++i) {
            if (!platform::testing::LoopbackTcpQueues(g_server.nLobby, nMine, nSendQueue, nReceiveQueue))
                break;
            if (nReceiveQueue != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(nReceiveQueue, 0u) << "the server stopped reading";
        for (std::size_t nSettled = SIZE_MAX; nSettled != nSendQueue;) {
            nSettled = nSendQueue;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            (void)platform::testing::LoopbackTcpQueues(g_server.nLobby, nMine, nSendQueue, nReceiveQueue);
        }
        return nSendQueue;
    };
    // The system's queue stops growing first; what follows stays with the server.
    std::size_t nLastSent = SIZE_MAX;
    int nSteady = 0;
    for (int nBatch = 0; nBatch < 100 && nSteady < 2 && !::testing::Test::HasFailure(); ++nBatch) {
        const std::size_t nSent = sendBatch();
        nSteady = nSent == nLastSent ? nSteady + 1 : 0;
        nLastSent = nSent;
    }
    ASSERT_EQ(nSteady, 2) << "the server's send queue never filled";
    for (int i = 0; i < 5; ++i) (void)sendBatch();

    me.lobby->Send(kHello);  // a second hello: refused, and the connection is to close
    const int64_t nBefore = g_server.process.ResidentKiB();
    ASSERT_GT(nBefore, 0);
    std::string chunk;
    while (chunk.size() < 1024 * 1024) chunk += batch;
    std::size_t nFlood = 0;
    for (int i = 0; i < 64; ++i) {
        const std::size_t nSent = me.lobby->SendAll(chunk);
        nFlood += nSent;
        if (nSent != chunk.size()) break;  // dropped for not taking its answers
    }
    const int64_t nAfter = g_server.process.ResidentKiB();
    EXPECT_GE(nFlood, 16u * 1024 * 1024) << "the server stopped reading early";
    EXPECT_LT(nAfter - nBefore, kFloodGrowthKiB) << nBefore << " KiB before, " << nAfter << " after";
    EXPECT_TRUE(me.lobby->WaitClosed(3 * static_cast<int>(kvserver::kCloseGraceMs)));
}

// A hundred connections say their hello at once; a well-behaved pair is served beside them, and
// the server then spends almost nothing while they all stay quiet for a second.
void HundredConnections() {
    std::vector<std::unique_ptr<CWireClient>> many;
    for (int i = 0; i < 100; ++i) many.push_back(std::make_unique<CWireClient>(g_server.nLobby));
    for (auto& c : many) c->Send(kHello);
    for (auto& c : many) EXPECT_EQ(ResultOf(c->NextOf(0x6100)), "1");
    ExpectServedWell();
    const int64_t nStart = g_server.process.CpuTimeMs();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const int64_t nEnd = g_server.process.CpuTimeMs();
    ASSERT_GE(nStart, 0);
    EXPECT_LT(nEnd - nStart, kIdleCpuMs);
    for (auto& c : many) EXPECT_TRUE(c->IsOpen());
}

// 64 connections that never say their hello lock no one out, and are closed after the limit:
// the authentication ones after nothing but the invitation, the lobby ones after nothing.
void SilentConnections() {
    std::vector<std::unique_ptr<CWireClient>> silent;
    for (int i = 0; i < 64; ++i)
        silent.push_back(std::make_unique<CWireClient>(i % 2 == 0 ? g_server.nAuth : g_server.nLobby));
    ExpectServedWell();
    for (std::size_t i = 0; i < silent.size(); ++i) {
        EXPECT_TRUE(silent[i]->WaitClosed(3 * kHelloLimitMs)) << i;
        if (i % 2 == 0) {
            EXPECT_EQ(Field(silent[i]->Transcript(), 1), "4608") << i;  // the invitation
            EXPECT_EQ(Tokens(silent[i]->Transcript()).size(), 3u) << i;
        } else {
            EXPECT_EQ(silent[i]->Transcript(), "") << i;
        }
    }
}

// 256 connections, the server's bound, that say their hello on the lobby or send one wrong login
// on the authentication port, and then nothing: each is closed after the hello limit as a silent
// one is, so the well-behaved pair after them gets in. The wrong logins are for a name that is no
// account and come from loopback addresses of their own, ten each, so no delay of wrong logins
// holds them: each is answered at once.
void IdleAfterHelloOrAWrongLogin() {
    std::vector<std::unique_ptr<CWireClient>> idle;
    std::vector<std::string> addresses;
    for (int i = 0; i < 128 / kvserver::kFreeWrongLoginsPerAddress + 1; ++i)
        addresses.push_back("127.0.2." + std::to_string(i + 1));
    for (int i = 0; i < 256; ++i) {
        const std::string& from =
            addresses[static_cast<std::size_t>(i / 2 / kvserver::kFreeWrongLoginsPerAddress)];
        idle.push_back(i % 2 == 0 ? std::make_unique<CWireClient>(g_server.nAuth, 0, from.c_str())
                                  : std::make_unique<CWireClient>(g_server.nLobby));
        idle.back()->Send(i % 2 == 0 ? "4352 0 nobody wrong NULL NULL 0 20" : kHello);
    }
    int nAnswered = 0;
    for (std::size_t i = 0; i < idle.size(); ++i) {
        EXPECT_TRUE(idle[i]->WaitClosed(3 * kHelloLimitMs)) << i;
        // A few may find the places of the rows before still taken, and be closed on accept.
        const std::string& transcript = idle[i]->Transcript();
        if (transcript.empty()) continue;
        ++nAnswered;
        EXPECT_NE(transcript.find(i % 2 == 0 ? " 4352 70201 " : " 24832 1 "), std::string::npos)
            << i << transcript;
    }
    EXPECT_GE(nAnswered, 240);
}

// 256 connections, the server's bound, that keep sending wrong logins for demo3 from another
// address every 300 ms: a refused login keeps no connection open, each is closed after a few, and
// a full server closes the oldest of them for a newcomer, so a well-behaved client (demo2, from
// this address) that keeps trying gets in while they still send, and no guesser got more than
// three answers.
void RepeatedWrongLogins() {
    std::vector<std::unique_ptr<CWireClient>> guessers;
    for (int i = 0; i < 256; ++i)
        guessers.push_back(std::make_unique<CWireClient>(g_server.nAuth, 0, "127.0.0.2"));
    bool bServed = false;
    for (int nRound = 0; nRound < 30 && !bServed; ++nRound) {
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        for (std::size_t i = 0; i < guessers.size(); ++i)
            if (!guessers[i]->WaitClosed(1))
                guessers[i]->Send("4352 0 demo3 guess" + std::to_string(nRound) + "x" + std::to_string(i) +
                                  " NULL NULL 0 20");
        // The well-behaved client: invited, and its login answered.
        CWireClient auth(g_server.nAuth);
        if (ResultOf(auth.NextOf(0x1200)) == "1") {
            auth.Send("4352 0 demo2 " + g_server.passwords[1] + " NULL NULL 0 20");
            bServed = ResultOf(auth.NextOf(0x1100)) == "1";
        }
        std::this_thread::sleep_until(next);
    }
    EXPECT_TRUE(bServed) << "the guessers held every connection place";
    // Most of their logins wait for the delay of wrong logins when they stop (and leave with it).
    for (std::size_t i = 0; i < guessers.size(); ++i) {
        (void)guessers[i]->WaitClosed(1);
        EXPECT_LE(Count(guessers[i]->Transcript(), " 4352 70201 "), 3u) << i;
    }
}

// demo1 floods the lobby chat of its channel with 1 MB of lines as fast as its connection takes
// them, reading its own copies; demo2 in the same channel reads slowly (a 4 KiB receive buffer,
// nothing read meanwhile). Only the flooder's share is relayed: the reader stays, has heard a few
// of the lines, and is answered afterwards.
void ChatFlood() {
    const LoggedIn reader = LogIn(2, 4096);
    const LoggedIn flooder = LogIn(1);
    const std::string line = Scrambled("29696 3 0 NULL Demo1\x1D>>\x1D" + std::string(80, 'f') + " \n");
    std::string chunk;
    while (chunk.size() < 64 * 1024) chunk += line;
    std::size_t nSent = 0;
    for (int i = 0; i < 16; ++i) {
        nSent += flooder.lobby->SendAll(chunk);
        (void)flooder.lobby->Quiet();  // its own copies
    }
    EXPECT_EQ(nSent, 16 * chunk.size()) << "the server stopped reading the flooder";
    reader.lobby->Send("25600 1234");
    EXPECT_NE(reader.lobby->NextOf(0x6400), "") << "the reader was dropped";
    const std::string& heard = reader.lobby->Transcript();
    std::size_t nHeard = 0;
    for (std::size_t at = heard.find(" 29696 1 "); at != std::string::npos;
         at = heard.find(" 29696 1 ", at + 1))
        ++nHeard;
    EXPECT_GT(nHeard, 0u);
    EXPECT_LT(nHeard, 100u) << "of " << 16 * chunk.size() / line.size() << " lines";
    // The server reads the whole flood before it can see the flooder leave; its answer to a ping
    // sent after the flood says it has, so the next login of this account is not refused as a
    // second one while the flood is still being read (a slow, checked build takes seconds).
    flooder.lobby->Send("25600 1234");
    std::string pong;
    for (int i = 0; i < 30 && pong.empty(); ++i) pong = flooder.lobby->NextOf(0x6400);
    EXPECT_NE(pong, "") << "the flooder's ping after the flood was never answered";
}

// A member relays at the rate its connection takes (game commands, ready marks, channel hops,
// rooms opened and left) beside demo2, who reads nothing meanwhile through a 4 KiB receive buffer;
// the flooder reads every answer of its own. The flooder is closed, and the reader stays, has
// heard some of it and is answered afterwards. nextLine gives the flooder's i-th line.
void RelayFlood(const LoggedIn& reader, const LoggedIn& flooder,
                const std::function<std::string(int)>& nextLine) {
    std::size_t nSent = 0;
    const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int i = 0;
         std::chrono::steady_clock::now() < stop && flooder.lobby->IsOpen() && nSent < (2u << 20);) {
        std::string chunk;
        while (chunk.size() < 4096) chunk += Scrambled(nextLine(i++) + " \n");
        nSent += flooder.lobby->SendAll(chunk);
        if (flooder.lobby->WaitClosed(1)) break;
        (void)flooder.lobby->Quiet();  // its own answers
    }
    EXPECT_TRUE(flooder.lobby->WaitClosed()) << "the flooder stayed after " << nSent << " bytes";
    while (!reader.lobby->Quiet()) {
    }
    reader.lobby->Send("25600 1234");
    EXPECT_NE(reader.lobby->NextOf(0x6400), "") << "the reader was dropped";
}

// The flooder in a room of the reader's: ready marks, then a game command of its own slot.
void RoomCommandFlood(int nCommand) {
    const LoggedIn reader = LogIn(2, 4096);
    const std::string strRoom = OpenRoom(reader);
    const LoggedIn flooder = LogIn(1);
    flooder.lobby->Send("29456 " + strRoom + " NULL");
    const std::string joined = flooder.lobby->NextOf(0x7310);
    ASSERT_EQ(ResultOf(joined), "1");
    const std::string strSlot = Field(joined, 3);
    RelayFlood(reader, flooder, [&](int i) { return Command(strSlot, strRoom, nCommand, {i % 2, i, 0, 0}); });
    EXPECT_GT(Count(reader.lobby->Transcript(), " 30000 "), 0u);
}
void ReadyFlood() {
    RoomCommandFlood(50);
}
void GameCommandFlood() {
    RoomCommandFlood(120);
}

// Channel hops between channels 1 and 2 beside the reader in channel 1: each sends the reader its
// user page again.
void ChannelHopFlood() {
    const LoggedIn reader = LogIn(2, 4096);
    const LoggedIn flooder = LogIn(1);
    RelayFlood(reader, flooder, [](int i) { return std::string(i % 2 == 0 ? "28673 2" : "28673 1"); });
    EXPECT_GT(Count(reader.lobby->Transcript(), " 28928 "), 1u);
}

// A room opened and left again and again in the reader's channel: each shows the reader a row.
void RoomOpenLeaveFlood() {
    const LoggedIn reader = LogIn(2, 4096);
    const LoggedIn flooder = LogIn(1);
    RelayFlood(reader, flooder,
               [](int i) { return std::string(i % 2 == 0 ? "29440 Check 0 NULL 0 2 0 0 0" : "29504"); });
    EXPECT_GT(Count(reader.lobby->Transcript(), " 29200 "), 0u);
}

// demo1 asks for demo2's nickname on its own authenticated connection, in its letters or others':
// refused with 74030 and changed nothing (the pair's logins see both names as they were). A free
// name is taken, and demo1's own back.
void NicknameOfAnotherAccount() {
    CWireClient auth(g_server.nAuth);
    EXPECT_EQ(ResultOf(auth.NextOf(0x1200)), "1");
    auth.Send("4352 0 demo1 " + g_server.passwords[0] + " NULL NULL 0 20");
    ASSERT_EQ(ResultOf(auth.NextOf(0x1100)), "1");
    for (const char* szName : {"Demo2", "dEMO2"}) {
        auth.Send(std::string("4353 ") + szName);
        EXPECT_EQ(ResultOf(auth.NextOf(0x1101)), "74030") << szName;
    }
    for (const char* szName : {"Rover7", "Demo1"}) {
        auth.Send(std::string("4353 ") + szName);
        EXPECT_EQ(ResultOf(auth.NextOf(0x1101)), "1") << szName;
    }
}

// A new nickname from a connection that logged nobody in changes no one, though this machine
// has just authenticated demo1: the next answer on that connection is its refused login.
void RenameWithoutAuthentication() {
    ASSERT_EQ(ResultOf(Authenticate(1)), "1");
    CWireClient hostile(g_server.nAuth);
    EXPECT_EQ(ResultOf(hostile.NextOf(0x1200)), "1");
    hostile.Send("4353 Renamed");
    hostile.Send("4352 0 demo1 wrong NULL NULL 0 20");
    const std::string next = hostile.Next();
    EXPECT_EQ(Field(next, 1), "4352") << next;
    EXPECT_EQ(ResultOf(next), "70201");
}

// A second connection of this machine logs in as the account demo1 has just authenticated, but
// without the values the answer carried: refused and closed. demo1's own login still goes in.
void LobbyLoginBySecondConnection() {
    const std::string strAnswer = Authenticate(1);
    ASSERT_EQ(ResultOf(strAnswer), "1");
    CWireClient hostile(g_server.nLobby);
    hostile.Send(kHello);
    EXPECT_EQ(ResultOf(hostile.NextOf(0x6100)), "1");
    hostile.Send(LoginLine("demo1", 1, ""));
    EXPECT_EQ(ResultOf(hostile.NextOf(0x6200)), "91010");
    EXPECT_TRUE(hostile.WaitClosed());

    CWireClient own(g_server.nLobby);
    own.Send(kHello);
    EXPECT_EQ(ResultOf(own.NextOf(0x6100)), "1");
    own.Send(LoginLine("demo1", 1, strAnswer));
    EXPECT_EQ(ResultOf(own.NextOf(0x6200)), "1");
}

// Once demo1 has joined the room host and spoken from its socket (its own address, 0x2100), a
// join with its ids from another address, or from its address and another port, is not
// answered, and the host keeps demo1's endpoint.
void UdpJoinFromElsewhere() {
    const LoggedIn user = LogIn(1);
    CTestUdpSocket own, otherPort, otherAddress("127.0.0.2");
    ASSERT_TRUE(otherAddress.IsOpen());
    ASSERT_TRUE(JoinHost(user, own));
    EXPECT_EQ(HeldPort(user, own), own.Port());
    EXPECT_FALSE(JoinHost(user, otherAddress, 300));
    EXPECT_FALSE(JoinHost(user, otherPort, 300));
    EXPECT_EQ(HeldPort(user, otherPort, 300), 0);
    EXPECT_EQ(HeldPort(user, own), own.Port());
}

// A guest sends the kill (152), a respawn the server never granted (150) and the round start
// (403): none reaches the master, whose next command is the guest's ready mark after them.
void ServerCommandsFromAClient() {
    const LoggedIn master = LogIn(1);
    const std::string strRoom = OpenRoom(master);
    const LoggedIn guest = LogIn(2);
    guest.lobby->Send("29456 " + strRoom + " NULL");
    const std::string joined = guest.lobby->NextOf(0x7310);
    ASSERT_EQ(ResultOf(joined), "1");
    const std::string strSlot = Field(joined, 3);
    guest.lobby->Send(Command(strSlot, strRoom, 152, {0, 0, std::stoi(strSlot)}));
    guest.lobby->Send(Command(strSlot, strRoom, 150, {1, 0, 1, 0}));
    guest.lobby->Send(Command(strSlot, strRoom, 403, {0, 0, 0, 1}));
    guest.lobby->Send(Command(strSlot, strRoom, 50, {1}));
    const std::string heard = master.lobby->NextOf(0x7530);
    EXPECT_EQ(Field(heard, 6), "50") << heard;
}

// Starts the server program with --demo, the short hello limit and the extra arguments, and reads
// its ports and the demo passwords from what it prints.
void StartServer(const std::vector<std::string>& extra) {
    ASSERT_NE(g_server.szProgram, nullptr);
    std::vector<std::string> argv = {g_server.szProgram, "--demo", "--hello-limit-ms",
                                     std::to_string(kHelloLimitMs)};
    argv.insert(argv.end(), extra.begin(), extra.end());
    ASSERT_TRUE(g_server.process.Start(argv));
    std::string line;
    ASSERT_TRUE(g_server.process.ReadLine(line));
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, std::regex("kvserver auth=(\\d+) lobby=(\\d+) peer=(\\d+)")))
        << line;
    g_server.nAuth = static_cast<uint16_t>(std::stoi(m[1]));
    g_server.nLobby = static_cast<uint16_t>(std::stoi(m[2]));
    g_server.nPeer = static_cast<uint16_t>(std::stoi(m[3]));
    for (std::string& strPassword : g_server.passwords) {
        ASSERT_TRUE(g_server.process.ReadLine(line));
        ASSERT_TRUE(std::regex_match(line, m, std::regex("demo login: demo[12] (\\S+)"))) << line;
        strPassword = m[1];
    }
}

TEST(HostileClients, EveryRowLeavesTheServerServing) {
    ASSERT_NO_FATAL_FAILURE(StartServer({}));
    ExpectServedWell();

    const struct Row {
        const char* szWhat;
        std::function<void()> hostile;
    } rows[] = {
        {"garbage", Garbage},
        {"a line past the bound", LinePastTheBound},
        {"a closing connection that keeps sending", ClosingConnectionKeepsSending},
        {"100 connections at once", HundredConnections},
        {"64 silent connections", SilentConnections},
        {"256 connections idle after their hello or a wrong login", IdleAfterHelloOrAWrongLogin},
        {"256 connections that keep sending wrong logins", RepeatedWrongLogins},
        {"a member flooding the channel's chat beside a slow reader", ChatFlood},
        {"a member flooding ready marks beside a slow reader", ReadyFlood},
        {"a member flooding game commands beside a slow reader", GameCommandFlood},
        {"a member hopping channels beside a slow reader", ChannelHopFlood},
        {"a member opening and leaving rooms beside a slow reader", RoomOpenLeaveFlood},
        {"the nickname of another account", NicknameOfAnotherAccount},
        {"a rename without authentication", RenameWithoutAuthentication},
        {"a lobby login by a second connection", LobbyLoginBySecondConnection},
        {"a UDP join from elsewhere", UdpJoinFromElsewhere},
        {"server commands from a client", ServerCommandsFromAClient},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szWhat);
        row.hostile();
        ExpectServedWell();
    }
    EXPECT_EQ(g_server.process.Stop(), 0);
}

// The servers stopped while a client is logged in and in a room, and started again at once on
// the ports they had (as docs/running.md restarts them): they listen there, though the
// connections they closed still wait out their close on those ports, and the client logs in
// again with the new password.
TEST(ServerRestart, StartsAgainOnTheSamePortsAtOnceAndTheClientLogsInAgain) {
    ASSERT_NO_FATAL_FAILURE(StartServer({}));
    const uint16_t nAuth = g_server.nAuth, nLobby = g_server.nLobby, nPeer = g_server.nPeer;
    {
        const LoggedIn user = LogIn(1);
        ASSERT_FALSE(OpenRoom(user).empty());
        EXPECT_EQ(g_server.process.Stop(), 0);
        EXPECT_TRUE(user.lobby->WaitClosed());
        user.lobby->Close();
    }
    ASSERT_NO_FATAL_FAILURE(StartServer({"--auth-port", std::to_string(nAuth), "--lobby-port",
                                         std::to_string(nLobby), "--peer-port", std::to_string(nPeer)}));
    EXPECT_EQ(g_server.nAuth, nAuth);
    EXPECT_EQ(g_server.nLobby, nLobby);
    EXPECT_EQ(g_server.nPeer, nPeer);
    ExpectServedWell();
    EXPECT_EQ(g_server.process.Stop(), 0);
}

// Connections that come back as soon as the server closes them, on both ports, from a thread of
// their own: sockets in one wait, which say nothing and read what comes until the server closes
// them, then connect again at once.
class CConnectionStorm {
public:
    explicit CConnectionStorm(int nConnections) {
        m_thread = std::thread([this, nConnections] { Run(nConnections); });
    }
    ~CConnectionStorm() {
        m_bStop = true;
        m_thread.join();
    }
    CConnectionStorm(const CConnectionStorm&) = delete;
    CConnectionStorm& operator=(const CConnectionStorm&) = delete;
    [[nodiscard]] long Reconnects() const { return m_nReconnects; }

private:
    static winsock::SOCKET Open(uint16_t nPort) {
        const winsock::SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
        winsock::sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = winsock::htons(nPort);
        a.sin_addr.s_addr = winsock::htonl(INADDR_LOOPBACK);
        // The listener's queue takes it before the server accepts it.
        (void)winsock::connect(s, reinterpret_cast<const winsock::sockaddr*>(&a), sizeof a);
        winsock::u_long nOn = 1;
        (void)winsock::ioctlsocket(s, FIONBIO, &nOn);
        return s;
    }
    void Run(int nConnections) {
        std::vector<winsock::SOCKET> sockets;
        for (int i = 0; i < nConnections; ++i)
            sockets.push_back(Open(i % 2 == 0 ? g_server.nAuth : g_server.nLobby));
        platform::winsock::CSocketWaiter waiter;
        while (!m_bStop) {
            waiter.Clear();
            for (winsock::SOCKET s : sockets) waiter.Add(s, true, false);
            if (waiter.Wait(10) <= 0) continue;
            for (std::size_t i = 0; i < sockets.size(); ++i) {
                if (!waiter.IsReadable(i)) continue;
                char buf[4096];
                const int n = winsock::recv(sockets[i], buf, sizeof buf, 0);
                if (n > 0 || (n < 0 && winsock::WSAGetLastError() == winsock::WSAEWOULDBLOCK)) continue;
                (void)winsock::closesocket(sockets[i]);
                sockets[i] = Open(i % 2 == 0 ? g_server.nAuth : g_server.nLobby);
                ++m_nReconnects;
            }
        }
        for (winsock::SOCKET s : sockets) (void)winsock::closesocket(s);
    }
    std::atomic<bool> m_bStop{false};
    std::atomic<long> m_nReconnects{0};
    std::thread m_thread;
};

// Whether demo account n authenticates and logs in to the lobby, as a client does: each answer
// waited for about 2 s at most.
bool LogsIn(int n) {
    CWireClient auth(g_server.nAuth);
    if (ResultOf(auth.NextOf(0x1200)) != "1") return false;
    auth.Send("4352 0 demo" + std::to_string(n) + " " + g_server.passwords[n - 1] + " NULL NULL 0 20");
    const std::string strAnswer = auth.NextOf(0x1100);
    if (ResultOf(strAnswer) != "1") return false;
    CWireClient lobby(g_server.nLobby);
    lobby.Send(kHello);
    if (ResultOf(lobby.NextOf(0x6100)) != "1") return false;
    lobby.Send(LoginLine("demo" + std::to_string(n), n, strAnswer));
    const bool bIn = ResultOf(lobby.NextOf(0x6200)) == "1";
    // Logged out before the account's next login: the server has seen the close once it answers
    // the next connection.
    lobby.Close();
    auth.Close();
    return bIn;
}

// More connections than the server's bound that say nothing and come back as soon as they are
// closed: a full server makes room by closing the oldest connection that has logged no one in,
// so every login of well-behaved clients between them still gets in.
TEST(CrowdedServer, LoginsGetInBesideMoreSilentConnectionsThanPlacesThatComeBackAtOnce) {
    ASSERT_NO_FATAL_FAILURE(StartServer({}));
    {
        CConnectionStorm storm(320);
        // Until the storm has filled the places and been closed at least once all round.
        for (int i = 0; i < 500 && storm.Reconnects() < 320; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GE(storm.Reconnects(), 320);
        int nIn = 0;
        for (int i = 0; i < 15; ++i) nIn += LogsIn(1 + i % 2) ? 1 : 0;
        EXPECT_EQ(nIn, 15) << "after " << storm.Reconnects() << " reconnections";
    }
    EXPECT_EQ(g_server.process.Stop(), 0);
}

// Guessers that connect again after every refusal, eight at once for two seconds, each connection
// with one wrong login. Refusals come as fast as the server checks logins; how many in the time.
std::size_t RefusalsInTwoSeconds(const std::function<std::string(int)>& login,
                                 const std::function<const char*(int)>& from) {
    std::vector<std::unique_ptr<CWireClient>> guessers(8);
    std::size_t nRefused = 0;
    int nNext = 0;
    const auto stop = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < stop) {
        for (auto& guesser : guessers) {
            const bool bClosed = guesser && guesser->WaitClosed(1);
            const bool bRefused = guesser && guesser->Transcript().find(" 4352 70201 ") != std::string::npos;
            if (guesser && !bClosed && !bRefused) continue;
            nRefused += bRefused ? 1 : 0;
            guesser = std::make_unique<CWireClient>(g_server.nAuth, 0, from(nNext));
            guesser->Send(login(nNext++));
        }
    }
    return nRefused;
}

// Wrong logins are slowed for their address and for their account, whatever connection they come
// on: a guesser that reconnects after every refusal is refused a handful of times in two seconds,
// not thousands. Others are not slowed by the address's delay, and the account's owner still
// gets in once the guessers stop, within the longest delay.
TEST(WrongLogins, AreSlowedPerAddressAndPerAccountWhateverTheConnection) {
    ASSERT_NO_FATAL_FAILURE(StartServer({}));
    // The first few are checked at once; then 250 ms, 500 ms, 1 s between checks.
    std::thread other;
    bool bOtherIn = false;
    const std::size_t nByAddress = RefusalsInTwoSeconds(
        [&](int i) {
            // Once the address's delay holds the guessers: a login from 127.0.0.1.
            if (i == 8 + kvserver::kFreeWrongLoginsPerAddress + 1)
                other = std::thread([&] { bOtherIn = LogsIn(2); });
            return "4352 0 nobody" + std::to_string(i) + " wrong NULL NULL 0 20";
        },
        [](int) { return "127.0.0.2"; });
    if (other.joinable()) other.join();
    EXPECT_GE(nByAddress, static_cast<std::size_t>(kvserver::kFreeWrongLoginsPerAddress));
    EXPECT_LE(nByAddress, static_cast<std::size_t>(kvserver::kFreeWrongLoginsPerAddress + 5))
        << "names that are no account, from one address";
    EXPECT_TRUE(bOtherIn) << "a login from another address waited for the guessers' delay";

    std::vector<std::string> addresses;
    for (int i = 0; i < 200; ++i) addresses.push_back("127.0.1." + std::to_string(i + 1));
    const std::size_t nByAccount = RefusalsInTwoSeconds(
        [](int i) { return "4352 0 demo1 guess" + std::to_string(i) + " NULL NULL 0 20"; },
        [&](int i) { return addresses[static_cast<std::size_t>(i) % addresses.size()].c_str(); });
    EXPECT_GE(nByAccount, static_cast<std::size_t>(kvserver::kFreeWrongLogins));
    EXPECT_LE(nByAccount, static_cast<std::size_t>(kvserver::kFreeWrongLogins + 5))
        << "one account, from many addresses";

    const auto start = std::chrono::steady_clock::now();
    CWireClient auth(g_server.nAuth);
    EXPECT_EQ(ResultOf(auth.NextOf(0x1200)), "1");
    auth.Send("4352 0 demo1 " + g_server.passwords[0] + " NULL NULL 0 20");
    std::string strAnswer;
    for (int i = 0; i < 3 && strAnswer.empty(); ++i) strAnswer = auth.NextOf(0x1100);
    EXPECT_EQ(ResultOf(strAnswer), "1") << "the owner's login after the guessers";
    EXPECT_LE(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(kvserver::kMaxLoginDelayMs + 1000));
    EXPECT_EQ(g_server.process.Stop(), 0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: kvserver_hostile_tests KVSERVER\n");
        return 2;
    }
    g_server.szProgram = argv[1];
    winsock::WSADATA data;
    (void)winsock::WSAStartup(MAKEWORD(2, 2), &data);
    const int nResult = RUN_ALL_TESTS();
    (void)winsock::WSACleanup();
    return nResult;
}
