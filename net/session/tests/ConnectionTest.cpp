// The three connections: the peer session's sender check and join result, the lobby connection's
// one-time disconnect, and the authentication connection's events, login line and age check.
#include "engine/services/fake/ConsoleSeamsFake.h"
#include "ui/console/tests/fakes/ConsoleFakes.h"
#include "game/options/GameOption.h"
#include "net/keys/SessionKeys.h"
#include "net/session/AuthConnection.h"
#include "net/session/LoginRecord.h"
#include "net/session/tests/PeerTestSupport.h"
#include "net/session/tests/SessionFixture.h"

#include <kv/testing/LoopbackPeers.h>

#include <algorithm>
#include <string>

using platform::testing::CTestUdpSocket;

namespace {

// Calls the connections' packet and event handlers directly and checks what they leave in globals,
// console and log lines, recorded interface calls and sent bytes. For the peer session, a handler
// registered for command 0x3100 counts its calls, which shows whether a packet passed the sender
// check. The login tests read the line from a derived connection that copies it before it is
// scrambled. Room slots, the login record, the login mode and this counter are shared by the whole
// process, so the tests set or reset what they rely on.
int g_nDispatched = 0;
// A plain function with the signature the packet table takes. It has no object to keep a count in,
// hence the global.
int CountDispatch(CClientSession*, const char*, int, int, int, int, int) {
    ++g_nDispatched;
    return 0;
}

// Counts lines equal to the whole text; a line that merely contains it does not count.
int Count(const std::vector<std::string>& lines, const std::string& text) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
}

class ConnectionTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // Made once the text table is there: the lobby connection takes its close texts from it.
        m_pSession = std::make_unique<CClientSession>();
        g_nDispatched = 0;
        ASSERT_TRUE(m_pSession->serverPackets.Add(0x3100, 1, &CountDispatch));
        // Makes 1 the session's own id, which the sender check treats apart from the ids of other
        // players.
        m_pSession->peers.m_nOwnId = 1;
    }
    std::unique_ptr<CClientSession> m_pSession;
};

TEST_F(ConnectionTest, PeerPacketsMustComeFromThePlayerInTheClaimedSlot) {
    g_RoomSlots[5].profile.playerId = 9;
    g_RoomSlots[6].profile.playerId = 7;
    // The line names the command in decimal, 0x3100 being 12544, along with the sender id 7 and
    // the claimed slot 5. It fits just one row of the table below, so any other row must count
    // zero.
    const std::string wrongSlot = Text("m212_1") + "(12544)/" + Text("m212_2") + "(7)/" + Text("m212") +
                                  "(3)/" + Text("m212_3") + "(5)";
    struct Case {
        const char* name;
        int16_t senderId;
        int16_t senderIndex;
        bool dispatched;
        int consoleLines;
    };
    // The own id passes without a look at the slot, even with index 40. For others an index
    // outside 0 to 31 is dropped without a line, before it could index the room slots. A slot in
    // range must hold the sender's player id: slot 5 holds 9, so sender 7 is refused there with a
    // line, and passes with slot 6.
    const Case cases[] = {
        {"own id, any slot", 1, 40, true, 0},       {"slot 32", 7, 32, false, 0},
        {"negative slot", 7, -1, false, 0},         {"slot 5 holds another player", 7, 5, false, 1},
        {"slot 6 holds the sender", 7, 6, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        console_fakes::Reset();
        fake::ResetConsoleSeams();
        // Set back for each row, so the expected count is 0 or 1 and not a running total.
        g_nDispatched = 0;
        m_pSession->peers.OnPacket("abc", 3, 0x3100, c.senderId, 3, c.senderIndex, 0);
        EXPECT_EQ(g_nDispatched, c.dispatched ? 1 : 0);
        EXPECT_EQ(Count(ConsoleLines(), wrongSlot), c.consoleLines);
    }
    // The console line goes to the screen only, not to the log file.
    for (const std::string& line : LogLines())
        EXPECT_EQ(line.find(Text("m212_2")), std::string::npos) << line;
}

TEST_F(ConnectionTest, JoinResultJoinsOnceOnTheOwnNumber) {
    CTestUdpSocket host;
    m_pSession->ownSlot.profile.idNumber = 9;
    // The join runs into its time-out (10060) but leaves a socket toward the host, over which the
    // address frame can go out below. The join's own frames are drained first, so they are not
    // taken for it.
    ASSERT_EQ(m_pSession->peers.JoinHost("127.0.0.1", static_cast<short>(host.Port()), 1, 9, true, 40),
              10060);
    (void)peer_test::Drain(host);
    struct Step {
        uint32_t value;
        BYTE joined;
        std::size_t addressFrames;
    };
    // The steps run on one session and their order matters. 0 and 8 are not the own number 9 and
    // change nothing; the first 9 joins and sends one address frame; the second 9 finds the
    // session joined and sends none.
    const Step steps[] = {{0, 0, 0}, {8, 0, 0}, {9, 1, 1}, {9, 1, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        m_pSession->peers.OnJoinResult(step.value);
        EXPECT_EQ(m_pSession->peers.joined, step.joined);
        const auto frames = peer_test::Drain(host);
        ASSERT_EQ(frames.size(), step.addressFrames);
        if (!frames.empty()) {
            EXPECT_EQ(frames[0].size(), 44u);
            // The payload is scrambled with the client's key: family 2, little-endian.
            EXPECT_EQ(Xor(frames[0].substr(28, 2), kClientKey), std::string("\x02\x00", 2));
        }
    }
}

TEST_F(ConnectionTest, PeerPayloadKeysFollowTheCommand) {
    char member[] = {'a', 'b'};
    char server[] = {'a', 'b'};
    // Decoding works in place and keeps the length. The last argument picks the key: 1 for bytes
    // from a member, 0 for bytes from the server.
    EXPECT_EQ(m_pSession->peers.DecodeIncoming(member, 2, 1), 2);
    EXPECT_EQ(m_pSession->peers.DecodeIncoming(server, 2, 0), 2);
    // XOR on chars yields an int, so the result is cast back before it is compared with the stored
    // byte.
    EXPECT_EQ(member[0], static_cast<char>('a' ^ kClientKey));
    EXPECT_EQ(server[0], static_cast<char>('a' ^ kServerKey));
}

TEST_F(ConnectionTest, LobbyDisconnectRunsOnceWithTheCloseReasonText) {
    m_pSession->lobby.OnDisconnect();  // never opened: nothing to report
    EXPECT_TRUE(session_fakes::Calls().empty());
    platform::testing::CTestTcpServer server;
    // The server never accepts, and need not: the connection completes in the listener's queue,
    // which is enough for the lobby to count as opened.
    ASSERT_TRUE(m_pSession->lobby.Open("127.0.0.1", static_cast<short>(server.Port())));
    // The reason selects the text in brackets, m118 for 3, and the socket error, 10054 for a reset
    // connection, supplies the part after the dash.
    m_pSession->lobby.m_byCloseReason = 3;
    m_pSession->lobby.m_nLastError = 10054;
    const std::string message =
        Text("m126") + "(" + Text("m118") + ")-" + CSocketBase::GetSocketErrorText(10054);
    // Real values in one slot and one row, so that the -1 expected below can come just from the
    // clearing.
    g_RoomSlots[4].profile.playerId = 12;
    g_RoomListRows[2].roomNumber = 8;
    // Three calls, while the checks below allow one message, one warning box and one clearing of
    // the game data.
    for (int i = 0; i < 3; ++i) m_pSession->lobby.OnDisconnect();
    EXPECT_EQ(Count(ConsoleLines(), message), 1);
    EXPECT_EQ(Count(LogLines(), message), 1);
    // The warning box, whose OK ends the session: the player is not left in a dead lobby.
    EXPECT_EQ(session_fakes::CallsStartingWith("Warning"), std::vector<std::string>{"Warning " + message});
    EXPECT_TRUE(session_fakes::CallsStartingWith("MessageBox").empty());
    EXPECT_EQ(session_fakes::CallsStartingWith("HideLobbyScreens").size(), 1u);
    EXPECT_EQ(Count(fake::ConsoleSteps(), "ClearGameData"), 1);
    EXPECT_EQ(Count(fake::ConsoleSteps(), "CharData::Clear"), 1);
    EXPECT_EQ(g_RoomSlots[4].profile.playerId, -1);
    EXPECT_EQ(g_RoomListRows[2].roomNumber, -1);

    CClientSession noticed;
    noticed.loginNoticeShown = 1;
    // Drops the warning recorded for the first session; otherwise the check for none would fail on
    // the old entry.
    session_fakes::Reset();
    ASSERT_TRUE(noticed.lobby.Open("127.0.0.1", static_cast<short>(server.Port())));
    // With loginNoticeShown set, the player has already been given a notice, and the disconnect
    // adds no warning box.
    noticed.lobby.OnDisconnect();
    EXPECT_TRUE(session_fakes::CallsStartingWith("Warning").empty());
}

// Captures what the connection would send, before scrambling.
class CCapturingAuth : public CAuthConnection {
public:
    int EncodeOutgoing(char* pBytes, int nLength, int nFlag) override {
        // Copied before the base class runs, because that scrambles the same buffer. The length is
        // passed on explicitly, as the bytes need not end in a zero.
        sent.push_back(std::string(pBytes, static_cast<std::size_t>(nLength)));
        return CAuthConnection::EncodeOutgoing(pBytes, nLength, nFlag);
    }
    std::vector<std::string> sent;
};

// Fields on the line are parted by blanks, so a blank inside a field travels as \x1D: "  user 1"
// loses its leading blanks and stays one field. In the expected text the literal is split after
// \x1D because the hex escape would otherwise swallow the digit 1 that follows.
TEST_F(ConnectionTest, AuthLoginByMode) {
    struct Case {
        const char* name;
        int mode;
        const char* typedId;
        const char* loginText;
        const char* nickname;
        bool result;
        const char* line;  // nullptr: nothing sent
    };
    // An empty account, password, login text or nickname goes as "NULL", so every field behind it
    // keeps its place (the launcher's login has no typed account or password); the closing text
    // is the last field and goes as nothing.
    const Case cases[] = {
        {"typed login", 0, "  user 1", "NULL", "", true,
         "4352 0 user\x1D"
         "1 pw1 NULL NULL 0 33 \n"},
        {"empty login text and nickname", 0, "user", "", "", true, "4352 0 user pw1 NULL NULL 0 33 \n"},
        {"login text and nickname", 0, "user", "lt", "Nick Name", true,
         "4352 0 user pw1 lt Nick\x1DName 0 33 \n"},
        {"typed login without an id", 0, " \t", "NULL", "", false, nullptr},
        {"launcher login", 1, "ignored", "", "", true, "4352 1 NULL NULL NULL NULL 0 33 \n"},
        {"unknown mode", 2, "user", "NULL", "", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh record for each row, since a typed login writes the account and password into it
        // and a later row would inherit them.
        g_LoginRecord = CLoginRecord{};
        g_LoginRecord.age = 33;
        std::snprintf(g_LoginRecord.loginText, sizeof g_LoginRecord.loginText, "%s", c.loginText);
        std::snprintf(g_LoginRecord.nickname, sizeof g_LoginRecord.nickname, "%s", c.nickname);
        g_nLoginMode = c.mode;
        CCapturingAuth auth;
        std::snprintf(auth.typedId, sizeof auth.typedId, "%s", c.typedId);
        std::snprintf(auth.typedPassword, sizeof auth.typedPassword, "%s", "pw1");
        // The connection is never opened here, so a true result means that a line was made up and
        // handed on, not that it reached a server.
        EXPECT_EQ(auth.SendAuthLogin(), c.result);
        if (c.line == nullptr) {
            EXPECT_TRUE(auth.sent.empty());
        } else {
            ASSERT_EQ(auth.sent.size(), 1u);
            EXPECT_EQ(auth.sent[0], c.line);
        }
        // The record keeps its texts as they were: "NULL" is only what the line carries.
        EXPECT_STREQ(g_LoginRecord.loginText, c.loginText);
        EXPECT_STREQ(g_LoginRecord.nickname, c.nickname);
    }
    EXPECT_STREQ(g_LoginRecord.accountId, "");  // the launcher login took no typed id
}

TEST_F(ConnectionTest, TypedIdKeepsItsBlankInTheLoginRecord) {
    CCapturingAuth auth;
    std::snprintf(auth.typedId, sizeof auth.typedId, "%s", "  user 1");
    std::snprintf(auth.typedPassword, sizeof auth.typedPassword, "%s", "pw 1");
    ASSERT_TRUE(auth.SendAuthLogin());
    // The leading blanks are gone but the inner one is kept: the replacement for blanks belongs to
    // the line and must not get into the record.
    EXPECT_STREQ(g_LoginRecord.accountId, "user 1");
    EXPECT_STREQ(g_LoginRecord.password, "pw 1");
}

TEST_F(ConnectionTest, CheckAgeSetsTheGoreOption) {
    CAuthConnection auth;
    // The two ages on either side of the limit: 17 turns the option off, 18 turns it on.
    for (int nAge : {17, 18}) {
        SCOPED_TRACE(nAge);
        session_fakes::Reset();
        g_LoginRecord.age = static_cast<int16_t>(nAge);
        auth.CheckAge();
        EXPECT_EQ(g_nAgeValue, nAge);
        EXPECT_EQ(g_Option.m_nEnableGore, nAge < 18 ? 0 : 1);
        // Compares the complete list of calls, so a second call or one to another part of the
        // interface would fail too.
        EXPECT_EQ(session_fakes::Calls(), std::vector<std::string>{nAge < 18 ? "Gore 0" : "Gore 1"});
        EXPECT_EQ(Count(ConsoleLines(), "age: " + std::to_string(nAge)), 1);
    }
}

TEST_F(ConnectionTest, SecondConnectEventDoesNothing) {
    CAuthConnection auth;
    // The connect event is taken up just while the global points at a connection, as the end of
    // this test shows.
    g_pAuthConnection = &auth;
    auth.hostChoice = 1;
    // The macro packs the event into the low word and the error into the high word; an error of 0
    // reports a successful connect.
    auth.OnSocketEvent(0, winsock::WSAMAKESELECTREPLY(winsock::FD_CONNECT, 0));
    EXPECT_EQ(auth.connected, 1);
    EXPECT_EQ(auth.connectedChoice, 1);
    // A different choice before the repeated event makes a second run visible: it would change
    // connectedChoice from 1 to 0.
    auth.hostChoice = 0;
    auth.OnSocketEvent(0, winsock::WSAMAKESELECTREPLY(winsock::FD_CONNECT, 0));
    EXPECT_EQ(auth.connectedChoice, 1);
    auth.OnSocketEvent(0, winsock::WSAMAKESELECTREPLY(winsock::FD_CLOSE, 0));
    EXPECT_EQ(auth.connected, 0);
    // The global must not keep pointing at a local object that is destroyed when the test ends.
    g_pAuthConnection = nullptr;
    CAuthConnection other;
    other.OnConnected();  // without the global connection nothing is taken up
    EXPECT_EQ(other.connected, 0);
    // The test does not set this choice, so the check allows either 0 or 1 and does not rely on
    // one of them.
    EXPECT_LE(other.hostChoice, 1);
    EXPECT_STREQ(other.hostSlot1, other.hostSlot2);
}

}  // namespace
