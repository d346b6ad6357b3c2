// The peer session against loopback sockets playing the host and the members, on a fake clock so
// the join's second and the confirm rounds take no real time.
#include "net/session/tests/PeerTestSupport.h"

#include <kv/testing/FakeClock.h>
#include <kv/testing/LoopbackPeers.h>

#include <gtest/gtest.h>

#include <string>

using namespace peer_test;
using platform::testing::CTestUdpSocket;
using platform::testing::FakeClock;

namespace {

// Drives a peer session through joining a host, confirming members and exchanging data frames,
// with loopback sockets as the other ends. The session acts only when called: SendToPeers also
// runs the confirm rounds and the silence check, and ReceiveDatagram handles one incoming
// datagram. Tests therefore alternate clock steps, sends and receives, then drain the sockets to
// see what went out. Most tests join first, because the join sets the table size that AddPeer
// checks. The recording session keeps join results, timeouts and delivered packets for the
// assertions.
constexpr uint64_t kStartMs = 5000000;

std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

class PeerSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_host.IsOpen());
        m_clock.SetMs(kStartMs);
    }
    // A member in slot 3 (id 7, room 5) whose two reported addresses are the sockets given.
    void AddMember(uint16_t nPublicPort, uint16_t nPrivatePort, const char* szPublic = "127.0.0.1",
                   const char* szPrivate = "127.0.0.1") {
        // The session's own id, room and slot go into the headers of its confirm frames, where
        // later tests look for 1, 5 and 0.
        m_session.m_nOwnId = 1;
        m_session.m_nRoom = 5;
        m_session.m_nOwnIndex = 0;
        m_member.Set(7, 5, 3, 0);
        m_member.publicAddress = Address(nPublicPort, szPublic);
        m_member.privateAddress = Address(nPrivatePort, szPrivate);
        // Slot 3 must lie below the table size, so a test has to join before it calls AddMember.
        ASSERT_EQ(m_session.AddPeer(3, &m_member), 1);
    }
    int SendToAll(std::string payload, int nCommand = 0x3100) {
        // The null address makes the send go to the members in the table. Tests that pass an
        // address reach just that endpoint.
        return m_session.SendToPeers(payload.data(), static_cast<int>(payload.size()), nCommand, 1, 5, 0,
                                     nullptr, 2);
    }

    FakeClock m_clock;
    CTestUdpSocket m_host;
    CRecordingPeerSession m_session;
    CPeerInfo m_member;
};

TEST_F(PeerSessionTest, JoinSendsTheGoldenFrameAndTakesTheHostsAnswer) {
    std::string join;
    uint16_t nPort = 0;
    // JoinHost does not return until the join is settled, so the host's side has to run from
    // inside it. The hook runs before the session reads, and the reply goes to the port the join
    // came from.
    m_session.beforeReceive = [&] {
        ASSERT_TRUE(m_host.ReceiveDatagram(join, nPort));
        ASSERT_TRUE(m_host.SendDatagram(ControlFrame(kFrameJoin, 0, 0, 0, 0, 0x01020304), nPort));
    };
    EXPECT_EQ(
        m_session.JoinHost("127.0.0.1", static_cast<short>(m_host.Port()), 0x0102, 0xA0B0C0D0u, true, 40), 1);
    // Multi-byte fields are big-endian: type 0x1001, a request byte of 1, the id 0x0102 at offset
    // 4 and the key in the last four bytes.
    EXPECT_EQ(join, Bytes({0x10, 0x01, 1, 0, 0x01, 0x02, 0, 0, 0, 0, 0xA0, 0xB0, 0xC0, 0xD0}));
    EXPECT_EQ(m_session.joinResults, std::vector<uint32_t>{0x01020304u});
    EXPECT_EQ(m_session.m_nTableSize, 40);
}

TEST_F(PeerSessionTest, SilentHostGives10060AfterElevenJoinFramesWithoutRealWaiting) {
    const DWORD nBefore = timeGetTime();
    EXPECT_EQ(m_session.JoinHost("127.0.0.1", static_cast<short>(m_host.Port()), 1, 99, true, 40),
              kJoinTimedOut);
    EXPECT_EQ(m_session.m_nLastError, kJoinTimedOut);
    EXPECT_EQ(Drain(m_host).size(), 11u);
    // A failed join still reports once, with the value 0, and leaves a table that accepts no
    // member.
    EXPECT_EQ(m_session.joinResults, std::vector<uint32_t>{0u});
    EXPECT_EQ(m_session.m_nTableSize, 0);
    EXPECT_GE(timeGetTime() - nBefore, 1000u);  // the fake clock's second passed
}

TEST_F(PeerSessionTest, OtherControlFrameFromTheHostRefusesTheJoin) {
    m_session.beforeReceive = [&] {
        // The confirm frame repeats the join's own key, 5, yet the join is refused: the frame type
        // decides, not the value.
        std::string join;
        uint16_t nPort = 0;
        ASSERT_TRUE(m_host.ReceiveDatagram(join, nPort));
        ASSERT_TRUE(m_host.SendDatagram(ControlFrame(kFrameConfirm, 0, 0, 0, 0, 5), nPort));
    };
    EXPECT_EQ(m_session.JoinHost("127.0.0.1", static_cast<short>(m_host.Port()), 1, 5, true, 40),
              kJoinRefused);
    EXPECT_EQ(m_session.joinResults, std::vector<uint32_t>{0u});
}

TEST_F(PeerSessionTest, AJoinProbeIsAnsweredWithFourteenBytes) {
    const uint16_t nPort = JoinThrough(m_session, m_host, 9);
    CTestUdpSocket prober;
    ASSERT_TRUE(prober.SendDatagram(ControlFrame(kFrameJoin, 1, 44, 0, 0, 77), nPort));
    // A join probe returns its size, 14, unlike a confirm, which returns -1.
    EXPECT_EQ(m_session.ReceiveDatagram(), 14);
    const auto answers = Drain(prober);
    ASSERT_EQ(answers.size(), 1u);
    // The answer clears the request byte and ends with the low 32 bits of the clock. The clock has
    // not moved since SetUp, so that is kStartMs.
    std::string expected = Bytes({0x10, 0x01, 0, 0, 0, 0, 0, 0, 0, 0});
    std::string stamp(4, '\0');
    PutBE32(stamp.data(), static_cast<uint32_t>(kStartMs));
    EXPECT_EQ(answers[0], expected + stamp);
}

TEST_F(PeerSessionTest, DataFrameGoldenBytesAndTheSizeLimit) {
    (void)JoinThrough(m_session, m_host, 9);
    const winsock::sockaddr_in to = Address(m_host.Port());
    std::string payload(72, 'x');
    m_clock.SetMs(0x11223344);
    // The frame is 72 + 28 = 100 bytes, while the returned count is another 28 higher. The length
    // field in the header holds 100.
    EXPECT_EQ(m_session.SendToPeers(payload.data(), 72, 0x3100, 0x0A0B, 0x0C0D, 0x0E0F, &to, 2), 100 + 28);
    auto frames = Drain(m_host);
    ASSERT_EQ(frames.size(), 1u);
    // From offset 4 come the id, room and slot, at 10 the clock, at 14 the command and at 16 the
    // frame length. The last eight bytes stay zero unless the frame is relayed.
    EXPECT_EQ(frames[0].substr(0, 28),
              Bytes({0x10, 0x10, 0, 0,   0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x11, 0x22, 0x33, 0x44,
                     0x31, 0x00, 0, 100, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0}));
    EXPECT_EQ(frames[0].substr(28), payload);

    // With its 28-byte header this payload fills the largest frame exactly. One byte more returns
    // 0 and sends nothing, so the drain below finds a single frame.
    std::string largest(kPeerMaxFrameBytes - 28, 'y');
    EXPECT_EQ(
        m_session.SendToPeers(largest.data(), static_cast<int>(largest.size()), 0x3100, 1, 5, 0, &to, 2),
        kPeerMaxFrameBytes + 28);
    std::string tooLarge(kPeerMaxFrameBytes - 27, 'z');
    EXPECT_EQ(
        m_session.SendToPeers(tooLarge.data(), static_cast<int>(tooLarge.size()), 0x3100, 1, 5, 0, &to, 2),
        0);
    frames = Drain(m_host);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size(), static_cast<std::size_t>(kPeerMaxFrameBytes));
}

TEST_F(PeerSessionTest, ConfirmRoundsOncePerSecondThenRelayAfterSeventeen) {
    (void)JoinThrough(m_session, m_host, 9);
    CTestUdpSocket pub;
    CTestUdpSocket priv;
    AddMember(pub.Port(), priv.Port());

    int nRounds = 0;
    // Rounds are started by sends, so the loop sends four times per second. Seventeen rounds in 80
    // sends show that the clock sets the pace, not the number of calls.
    for (int i = 0; i < 4 * 20; ++i) {  // 20 seconds in quarter seconds
        SendToAll("abcd");
        const auto atPublic = Drain(pub);
        for (const std::string& f : atPublic) {
            // The data itself must not reach an unconfirmed member: whatever arrives here has to
            // be a confirm request.
            EXPECT_EQ(f.substr(0, 10), Bytes({0x10, 0x03, 1, 0, 0, 1, 0, 5, 0, 0}));  // a request from us
            ++nRounds;
        }
        // Each round goes to both reported addresses, since either may be the one that works.
        EXPECT_EQ(Drain(priv).size(), atPublic.size());
        // The host sees nothing until the member has become relayed.
        EXPECT_TRUE(Drain(m_host).empty() || m_member.state == kPeerRelayed);
        m_clock.AdvanceMs(250);
    }
    EXPECT_EQ(nRounds, 17);
    EXPECT_EQ(m_member.state, kPeerRelayed);
    EXPECT_EQ(m_member.confirmPending, 1);

    SendToAll("abcd");
    const auto relayed = Drain(m_host);
    ASSERT_EQ(relayed.size(), 1u);
    // In a relayed frame the last eight header bytes name the receiver, here id 7, room 5 and slot
    // 3, so that the host can tell whom the frame is for.
    EXPECT_EQ(relayed[0].substr(20, 8), Bytes({1, 1, 0, 7, 0, 5, 0, 3}));
}

TEST_F(PeerSessionTest, AnsweredConfirmMakesTheMemberDirectUntilTwentySecondsOfSilence) {
    const uint16_t nPort = JoinThrough(m_session, m_host, 9);
    CTestUdpSocket pub;
    CTestUdpSocket priv;
    AddMember(pub.Port(), priv.Port());
    m_clock.AdvanceMs(1000);
    SendToAll("abcd");
    ASSERT_EQ(Drain(pub).size(), 1u);
    ASSERT_EQ(Drain(priv).size(), 1u);
    // The 0 after the type marks an answer rather than a request. It comes from the public socket,
    // so that address becomes the member's real one, with address kind 1.
    ASSERT_TRUE(pub.SendDatagram(ControlFrame(kFrameConfirm, 0, 7, 5, 3, 0), nPort));
    EXPECT_EQ(m_session.ReceiveDatagram(), -1);  // confirms never reach the packet handlers
    EXPECT_EQ(m_member.state, kPeerDirect);
    EXPECT_EQ(m_member.addressKind, 1);
    EXPECT_TRUE(IsSameEndpoint(m_member.realAddress, Address(pub.Port())));
    EXPECT_STREQ(m_member.realText, "127.0.0.1");

    SendToAll("abcd");
    auto direct = Drain(pub);
    ASSERT_EQ(direct.size(), 1u);
    // A direct frame names no receiver: the eight bytes are zero and the payload follows at offset
    // 28.
    EXPECT_EQ(direct[0].substr(20), std::string(8, '\0') + "abcd");

    // One millisecond past the limit. The next send notices the silence, reports the member once
    // and starts a new confirm round in the same call.
    m_clock.AdvanceMs(kPeerSilenceMs + 1);
    SendToAll("abcd");
    ASSERT_EQ(m_session.timeouts.size(), 1u);
    EXPECT_EQ(m_session.timeouts[0], (std::vector<int16_t>{7, 5, 3}));
    EXPECT_EQ(m_member.state, kPeerUnconfirmed);
    direct = Drain(pub);
    ASSERT_EQ(direct.size(), 1u);  // a confirm round again instead of the data frame
    EXPECT_EQ(direct[0].substr(0, 3), Bytes({0x10, 0x03, 1}));
    EXPECT_EQ(Drain(priv).size(), 1u);
}

TEST_F(PeerSessionTest, UnsolicitedConfirmRecordsTheSourceButNotTheState) {
    const uint16_t nPort = JoinThrough(m_session, m_host, 9);
    CTestUdpSocket pub;
    AddMember(pub.Port(), pub.Port());
    // A request from the member while the session awaits no answer. It proves that the member can
    // reach us, not that we can reach it, so the address is kept but the state stays unconfirmed.
    ASSERT_TRUE(pub.SendDatagram(ControlFrame(kFrameConfirm, 1, 7, 5, 3, 0), nPort));
    EXPECT_EQ(m_session.ReceiveDatagram(), -1);
    EXPECT_EQ(m_member.answered, 1);
    EXPECT_EQ(m_member.state, kPeerUnconfirmed);
    EXPECT_TRUE(IsSameEndpoint(m_member.realAddress, Address(pub.Port())));
    const auto answers = Drain(pub);
    ASSERT_EQ(answers.size(), 1u);
    // The reply has request byte 0 and carries the session's own id, room and slot.
    EXPECT_EQ(answers[0].substr(0, 10), Bytes({0x10, 0x03, 0, 0, 0, 1, 0, 5, 0, 0}));
}

TEST_F(PeerSessionTest, TableEntriesStayWithinTheUsableSize) {
    (void)JoinThrough(m_session, m_host, 9);
    CPeerInfo other;
    other.Set(11, 5, 39, 1);
    // AddPeer gives 0 for a slot outside 0 to 39, -1 for a null member and 1 on success.
    EXPECT_EQ(m_session.AddPeer(40, &other), 0);
    EXPECT_EQ(m_session.AddPeer(-1, &other), 0);
    EXPECT_EQ(m_session.AddPeer(39, nullptr), -1);
    EXPECT_EQ(m_session.AddPeer(39, &other), 1);
    EXPECT_TRUE(m_session.IsPeer(11, 39));
    // IsPeer needs both the slot and the id to match; an occupied slot alone is not enough.
    EXPECT_FALSE(m_session.IsPeer(12, 39));
    EXPECT_FALSE(m_session.IsPeer(11, 40));
    EXPECT_EQ(m_session.RemovePeer(40), 0);
    EXPECT_EQ(m_session.RemovePeer(39), 1);
    EXPECT_FALSE(m_session.IsPeer(11, 39));
}

// Whoever is not the host, nor the member at the address it confirmed from, is not heard.
TEST_F(PeerSessionTest, HardeningTable) {
    struct Case {
        const char* name;
        bool fromHost;  // else from the member's confirmed socket, or a stranger
        bool fromMember;
        int command;
        int16_t senderId;
        int16_t senderIndex;
        bool accepted;
    };
    // The host may pass on frames for any member, but a negative sender id is refused even from
    // it. A member is heard only under its own slot and never with a server command such as
    // 0x2100.
    const Case cases[] = {
        {"member's id from a stranger", false, false, 0x3100, 7, 3, false},
        {"member's id from the host", true, false, 0x3100, 7, 3, true},
        {"member from its confirmed address", false, true, 0x3100, 7, 3, true},
        {"member claiming another slot", false, true, 0x3100, 7, 4, false},
        {"server command from a member", false, true, 0x2100, 7, 3, false},
        {"server command from the host", true, false, 0x2100, 7, 3, true},
        {"negative sender from the host", true, false, 0x3100, -2, 3, false},
    };
    const uint16_t nPort = JoinThrough(m_session, m_host, 9);
    CTestUdpSocket pub;
    CTestUdpSocket stranger;
    AddMember(pub.Port(), pub.Port());
    // Puts the member by hand into the state an answered confirm leaves, so that the cases test
    // the source check alone.
    m_member.answered = 1;
    m_member.state = kPeerDirect;
    m_member.realAddress = Address(pub.Port());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_session.packets.clear();
        CTestUdpSocket& from = c.fromHost ? m_host : c.fromMember ? pub : stranger;
        ASSERT_TRUE(from.SendDatagram(DataFrame(c.command, c.senderId, 5, c.senderIndex, "data"), nPort));
        const DWORD heardBefore = m_member.lastHeard;
        // Moves the clock after lastHeard is noted. Without this step a refreshed time would equal
        // the old one and the check below could not tell.
        m_clock.AdvanceMs(10);
        const int n = m_session.ReceiveDatagram();
        // An accepted frame returns its full size, the 28-byte header plus the 4 bytes of "data".
        EXPECT_EQ(n, c.accepted ? 32 : -1);
        ASSERT_EQ(m_session.packets.size(), c.accepted ? 1u : 0u);
        if (c.accepted) {
            EXPECT_EQ(m_session.packets[0].payload, "data");
            EXPECT_EQ(m_session.packets[0].command, c.command);
        }
        if (!c.accepted) {
            // A refused frame must not count as a sign of life, or it would postpone the member's
            // silence timeout.
            EXPECT_EQ(m_member.lastHeard, heardBefore);
        }
    }
}

TEST_F(PeerSessionTest, JoinAnswerFromAnotherSocketIsIgnored) {
    CTestUdpSocket stranger;
    // Declared outside the hook because the second hook still uses the port after the first has
    // returned.
    uint16_t nPort = 0;
    m_session.beforeReceive = [&] {
        std::string join;
        ASSERT_TRUE(m_host.ReceiveDatagram(join, nPort));
        ASSERT_TRUE(stranger.SendDatagram(ControlFrame(kFrameJoin, 0, 0, 0, 0, 666), nPort));
        // Swaps the hook so that the real answer arrives only at the following receive. The
        // session must drop 666, keep waiting and then take 9.
        m_session.beforeReceive = [&] {
            ASSERT_TRUE(m_host.SendDatagram(ControlFrame(kFrameJoin, 0, 0, 0, 0, 9), nPort));
        };
    };
    EXPECT_EQ(m_session.JoinHost("127.0.0.1", static_cast<short>(m_host.Port()), 1, 9, true, 40), 1);
    EXPECT_EQ(m_session.joinResults, std::vector<uint32_t>{9u});
    EXPECT_TRUE(IsSameEndpoint(m_session.m_hostAddress, Address(m_host.Port())));
}

TEST_F(PeerSessionTest, ConfirmFromAnUnreportedAddressIsDropped) {
    const uint16_t nPort = JoinThrough(m_session, m_host, 9);
    CTestUdpSocket stranger;
    AddMember(4000, 4001, "127.0.0.2", "127.0.0.3");
    // Even with an answer outstanding, the source address has to be one the member reported.
    m_member.confirmPending = 1;
    ASSERT_TRUE(stranger.SendDatagram(ControlFrame(kFrameConfirm, 1, 7, 5, 3, 0), nPort));
    EXPECT_EQ(m_session.ReceiveDatagram(), -1);
    EXPECT_EQ(m_member.answered, 0);
    EXPECT_EQ(m_member.state, kPeerUnconfirmed);
    EXPECT_EQ(m_member.realAddress.sin_addr.s_addr, 0u);
    EXPECT_TRUE(Drain(stranger).empty());  // and no answer goes to it
}

// Every datagram size through the scripted receive: only 14 and 28..64971 are taken, and a data
// frame's payload is what arrived, whatever its length field says.
TEST_F(PeerSessionTest, EveryDatagramSizeIsBoundedByWhatArrived) {
    (void)JoinThrough(m_session, m_host, 9);
    // Datagrams now come from the script instead of the socket, so each size can be fed in without
    // a real send.
    m_session.bScripted = true;
    std::string wire = DataFrame(0x3100, 7, 5, 3, "");
    wire.resize(kPeerWireBytes, 'p');
    PutBE16(wire.data() + 16, 40);  // a length field that disagrees with most sizes
    for (int n = 0; n <= kPeerWireBytes; ++n) {
        m_session.script.push_back({wire.substr(0, static_cast<std::size_t>(n)), m_host.Port()});
        m_session.packets.clear();
        const int nResult = m_session.ReceiveDatagram();
        // The payload is what arrived minus the header: 28 bytes give an empty payload and 100
        // give 72, although the length field says 40 both times.
        const bool bData = n >= 28 && n <= kPeerMaxFrameBytes;
        const int nExpected = n == 14 ? 14 : bData ? n : -1;
        if (nResult != nExpected) FAIL() << "size " << n << " gave " << nResult;
        if (bData && (m_session.packets.size() != 1 ||
                      m_session.packets[0].payload.size() != static_cast<std::size_t>(n - 28)))
            FAIL() << "size " << n << " delivered the wrong payload";
    }
}

TEST_F(PeerSessionTest, ControlFramesOfEveryTypeNeverReachThePacketHandlers) {
    (void)JoinThrough(m_session, m_host, 9);
    m_session.bScripted = true;
    // Steps of 0x11 sample the 16-bit range and include 0x1001, the join type, for which no result
    // is checked here.
    for (int nType = 0; nType <= 0xFFFF; nType += 0x11) {
        m_session.script.push_back({ControlFrame(static_cast<int16_t>(nType), 1, 7, 5, 3, 0), m_host.Port()});
        const int nResult = m_session.ReceiveDatagram();
        const int16_t t = static_cast<int16_t>(nType);
        // The type is compared as a signed number, so 0x8000 and above are negative and fall below
        // the join type. Higher positive types such as 0x1012 return 14.
        if (t < kFrameJoin || t == kFrameConfirm) {
            EXPECT_EQ(nResult, -1) << nType;
        } else if (t != kFrameJoin) {
            EXPECT_EQ(nResult, 14) << nType;
        }
    }
    // Twenty bytes lie between the control size of 14 and the data header of 28, so the datagram
    // is dropped although its type reads 0x1010, that of a data frame.
    m_session.script.push_back({std::string(20, '\x10'), m_host.Port()});
    EXPECT_EQ(m_session.ReceiveDatagram(), -1);
    m_session.script.push_back({ControlFrame(0x0FFF, 0, 0, 0, 0, 0), m_host.Port()});
    EXPECT_EQ(m_session.ReceiveDatagram(), -1);
    // The list is never cleared in this test, so a single delivery from any of the frames above
    // would show here.
    EXPECT_TRUE(m_session.packets.empty());
}

}  // namespace
