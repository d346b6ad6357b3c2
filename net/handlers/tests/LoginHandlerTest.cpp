// The login answer: the account record, the join of the room host over loopback, the lists, the
// premium lines, the channel request and every refusal.
#include "net/handlers/tests/HandlerFixture.h"
#include "net/services/LobbyScreens.h"
#include "net/session/AuthConnection.h"
#include "net/session/LoginRecord.h"
#include "net/session/PeerFrame.h"
#include "net/session/SessionEndpoints.h"
#include "net/session/tests/PeerTestSupport.h"

#include <kv/testing/LoopbackPeers.h>
#include <kv/text/Ansi.h>
#include <kv/win32/Time.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using platform::Ansi;
using platform::testing::CTestStream;
using platform::testing::CTestTcpServer;
using platform::testing::CTestUdpSocket;
using platform::testing::FakeClock;

namespace {

// The fixture's fake time, with the room host given a turn at every sleep of the join's wait.
class HostTurnClock final : public platform::IClockSource {
public:
    HostTurnClock(FakeClock& clock, std::function<void()> turn) : m_clock(clock), m_turn(std::move(turn)) {
        platform::SetClockSourceForTests(this);
    }
    ~HostTurnClock() override { platform::SetClockSourceForTests(&m_clock); }
    uint64_t MonotonicNanoseconds() override { return m_clock.MonotonicNanoseconds(); }
    void LocalTime(SYSTEMTIME& st) override { m_clock.LocalTime(st); }
    void SystemTime(SYSTEMTIME& st) override { m_clock.SystemTime(st); }
    void Sleep(DWORD dwMilliseconds) override {
        m_clock.Sleep(dwMilliseconds);
        m_turn();
    }

private:
    FakeClock& m_clock;
    std::function<void()> m_turn;
};

constexpr int kIdNumber = 1234;

// A login answer: account "acc", player id 77, nickname "Nick", premium kind and flag, the
// statistics, slot flags, five branch texts and the inventory, then the premium values.
std::string LoginLine(int nPremiumKind, int nPremiumFlag, int nPremiumValue,
                      const std::string& branch0 = "I1,DB01") {
    std::string line = "1 acc 5 " + std::to_string(kIdNumber) + " 77 Nick 0 guild 1 2 " +
                       std::to_string(nPremiumKind) + " " + std::to_string(nPremiumFlag) +
                       " 4 1 500 0 0 123456789012 8 9 2 1 3 4 5 T,F,T,T " + branch0 +
                       " NULL NULL NULL NULL BA01-1-5-06123118-0-1-0-0-0,CD01-1-1 ";
    if (nPremiumFlag != 0) line += "0 " + std::to_string(nPremiumValue) + " ";
    return line;
}

class LoginHandlerTest : public HandlerFixture {
protected:
    void SetUp() override {
        HandlerFixture::SetUp();
        ASSERT_TRUE(m_host.IsOpen());
        std::snprintf(m_session.serverHost, sizeof m_session.serverHost, "127.0.0.1");
        g_SessionEndpoints.peerPort = static_cast<short>(m_host.Port());
        g_ChannelType = 2;
    }
    void TearDown() override {
        g_SessionEndpoints = CSessionEndpoints{};
        HandlerFixture::TearDown();
    }
    // Delivers the login answer while the host answers joins (or stays silent); the source
    // ports of the joins it saw, one per attempt.
    std::set<uint16_t> Login(const std::string& line, bool bAnswer) {
        std::set<uint16_t> ports;
        HostTurnClock clock(m_clock, [&] {
            std::string datagram;
            uint16_t nPort = 0;
            while (m_host.ReceiveDatagram(datagram, nPort, 0)) {
                if (datagram.size() != kPeerControlBytes) continue;  // the own-address packet
                ports.insert(nPort);
                if (bAnswer)
                    (void)m_host.SendDatagram(peer_test::ControlFrame(kFrameJoin, 0, 0, 0, 0, kIdNumber),
                                              nPort);
            }
        });
        Deliver(0x6200, line);
        return ports;
    }

    CTestUdpSocket m_host;
};

TEST_F(LoginHandlerTest, JoinedLoginFillsTheAccountAndAsksForTheChannel) {
    g_ServerCount = 2;
    g_ServerTable[1].serverId = 3;
    std::snprintf(g_ServerTable[1].name, sizeof g_ServerTable[1].name, "Three");
    m_session.ownSlot.profile.serverNumber = 3;

    const std::set<uint16_t> joins = Login(LoginLine(11, 1, 20061231), true);
    EXPECT_EQ(joins.size(), 1u);
    ASSERT_EQ(m_session.peers.joined, 1);
    const CRoomPlayerSlot& own = m_session.ownSlot;
    EXPECT_STREQ(own.profile.account, "acc");
    EXPECT_EQ(own.profile.idNumber, kIdNumber);
    EXPECT_EQ(own.profile.playerId, 77);
    EXPECT_EQ(m_session.peers.m_nOwnId, 77);
    EXPECT_STREQ(own.profile.nickname, "Nick");
    EXPECT_EQ(own.exp, 500);
    EXPECT_EQ(own.ridoz, 123456789012LL);
    EXPECT_EQ(own.statI, 9);
    EXPECT_EQ(own.statC[2], 5);
    EXPECT_EQ(m_session.premiumFlag, 1);
    EXPECT_STREQ(m_session.serverName, "Three");
    // The 'I' field of branch 0 found its inventory record: the items were read first.
    ASSERT_NE(m_session.itemRecords[1], nullptr);
    EXPECT_EQ(m_session.equipment[0][0].owned, m_session.itemRecords[1].get());
    EXPECT_EQ(m_session.slotOpen[5], 0);
    EXPECT_EQ(m_session.slotOpen[6], 1);

    const std::string premium = std::string("SystemMessage ") + "[PC room premium] Usable until 2006-12-31.";
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ShowLobbyLists", premium}));
    EXPECT_EQ(Sent(), "28673 2 \n");
    EXPECT_EQ(m_session.hasLoginError, 0);
}

TEST_F(LoginHandlerTest, PremiumLines) {
    struct Case {
        int kind, flag, value;
        std::string line;  // empty: no line
    };
    const Case cases[] = {
        {11, 1, 2006123, ""},
        {11, 1, -1234567, ""},
        {17, 1, 90, "[PC room premium] 90 minutes left in all."},
        {11, 0, 20061231, ""},
        {12, 1, 20061231, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        session_fakes::Calls().clear();
        m_session.peers.Close();
        (void)Login(LoginLine(c.kind, c.flag, c.value), true);
        const std::vector<std::string> lines = session_fakes::CallsStartingWith("SystemMessage");
        if (c.line.empty()) {
            EXPECT_TRUE(lines.empty());
        } else {
            EXPECT_EQ(lines, (std::vector<std::string>{"SystemMessage " + c.line}));
        }
    }
}

TEST_F(LoginHandlerTest, SilentHostIsTriedElevenTimes) {
    m_session.channelRequest = 0;
    const std::set<uint16_t> joins = Login(LoginLine(0, 0, 0), false);
    EXPECT_EQ(joins.size(), 11u);
    EXPECT_EQ(m_session.peers.joined, 0);
    const std::string message = T("m11") + "(10060)";
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"SystemMessage " + message, "HideLogin", "Warning " + message}));
    EXPECT_EQ(m_session.hasLoginError, 1);
    EXPECT_STREQ(m_session.lastErrorText, message.c_str());
    EXPECT_EQ(Sent(5), "");  // no channel request
}

TEST_F(LoginHandlerTest, RefusalTable) {
    struct Case {
        int result, detail;
        std::string message;
    };
    const Case cases[] = {
        {90100, 7, T("m884") + "(7)"},   {90101, 7, T("m885") + "(7)"}, {90102, 7, T("m886") + "(7)"},
        {90103, 7, T("m887") + "(7)"},   {90104, 7, T("m888") + "(7)"}, {90105, 7, T("m889") + "(7)"},
        {90106, 7, T("m890") + "\n(7)"}, {91010, 7, T("m762") + "(7)"}, {91020, 7, T("m757") + "(7)"},
        {91030, 7, T("m758") + "(7)"},   {91040, 7, T("m759") + "(7)"}, {91050, 7, T("m760") + "(7)"},
        {92040, 7, T("m761") + "(7)"},   {92050, 0, T("m762_1")},       {92050, 7, T("m762_2")},
        {92060, 7, T("m762_3")},         {93010, 7, T("m756") + "(7)"}, {55555, -3, T("m763") + "(-3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        session_fakes::Calls().clear();
        Deliver(0x6200, std::to_string(c.result) + " " + std::to_string(c.detail) + " ");
        EXPECT_EQ(Calls(),
                  (std::vector<std::string>{"SystemMessage " + c.message,
                                            "Confirm " + c.message + "|WARNING|30", "ShowServerList"}));
        EXPECT_STREQ(m_session.lastErrorText, c.message.c_str());
        EXPECT_EQ(m_session.hasLoginError, 1);
    }
    EXPECT_EQ(Sent(5), "");
}

// OK on a refusal's box opens the authentication connection again when it is down, and leaves it
// alone when it is up: a second refusal (a burst of two) finds the first reopening up and opens no
// second socket under it.
TEST_F(LoginHandlerTest, ARefusalReopensTheAuthenticationConnectionOnlyWhileItIsDown) {
    CTestTcpServer auth;
    ASSERT_TRUE(auth.IsListening());
    g_SessionEndpoints.authPort = static_cast<short>(auth.Port());
    g_pAuthConnection = NewAuthConnection();
    Deliver(0x6200, "55555 -3 ");
    const CTestStream first = auth.Accept(2000);
    EXPECT_TRUE(first.IsOpen()) << "the connection that was down is opened";
    EXPECT_EQ(g_pAuthConnection->connected, 1);
    Deliver(0x6200, "55555 -3 ");
    EXPECT_FALSE(auth.Accept(300).IsOpen()) << "a second socket was opened under the connection";
    EXPECT_EQ(g_pAuthConnection->connected, 1);
    DeleteAuthConnection();
}

// The refusal's box runs the main loop while it waits; a logout answered on another box meanwhile
// ends the session. Once the box is answered the handler reads nothing of that session: no server
// list for a player who logged out.
TEST_F(LoginHandlerTest, ARefusalWhoseSessionEndedDuringItsBoxGoesNoFurther) {
    const std::string message = T("m763") + "(-3)";
    session_fakes::RunDuringNextConfirm([] { g_pClientSession = nullptr; });
    Deliver(0x6200, "55555 -3 ");
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"SystemMessage " + message, "Confirm " + message + "|WARNING|30"}));
}

}  // namespace
