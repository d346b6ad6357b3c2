// The binary packets the request sender writes for the room's members: exact payload bytes,
// the view angles, and each packet's trip over a loopback peer pair.
#include "net/keys/SessionKeys.h"
#include "net/session/PeerRecords.h"
#include "net/session/tests/PeerTestSupport.h"
#include "net/session/tests/SessionFixture.h"

#include <kv/testing/LoopbackPeers.h>
#include <kv/win32/Time.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using platform::testing::CTestUdpSocket;

namespace {

// Sends packets through a session's request sender and compares what arrives at a member's
// loopback socket, byte for byte, with hand-written payloads. The fixture places a direct member
// in the peer table, so that sends go straight to its socket. Received then strips the frame
// header and undoes the XOR, leaving blocks that each start with a two-byte little-endian length.
// Some payloads are also read back into records, which checks the writer and the reader against
// each other. ViewAngles, which turns a direction into the angles a move carries, is tested on its
// own without a session.
std::string ByteString(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// The session's peer socket joined (the host stays silent) with a direct member in slot 3 that
// receives what the session sends; the own slot is 5.
class PeerPacketTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        m_session.peers.m_nOwnId = 1;
        m_session.SetRoom(5, 5, 0);
        // The host never answers, so the join ends with 10060, the Winsock timeout code. The join
        // frames it left on the host socket are then drained.
        ASSERT_EQ(m_session.peers.JoinHost("127.0.0.1", static_cast<short>(m_host.Port()), 1, 9, true, 40),
                  10060);
        (void)peer_test::Drain(m_host);
        // A timed-out join leaves the table size at 0, and AddPeer takes only slots below that
        // size, so both fields are set by hand before the member is added.
        m_session.peers.m_nTableSize = 40;
        m_session.peers.joined = 1;
        m_member.Set(7, 5, 3, 0);
        // Skips the confirm exchange: a direct member gets data frames at realAddress. A fresh
        // lastHeard keeps the silence timeout from sending it back to unconfirmed.
        m_member.state = kPeerDirect;
        m_member.realAddress = peer_test::Address(m_memberSocket.Port());
        m_member.lastHeard = timeGetTime();
        ASSERT_EQ(m_session.peers.AddPeer(3, &m_member), 1);
    }
    // The one frame the member received: its command (big-endian in the frame header) and its
    // unscrambled payload.
    std::string Received(int nCommand) {
        std::string frame;
        EXPECT_TRUE(m_memberSocket.ReceiveDatagram(frame));
        if (frame.size() < static_cast<std::size_t>(kPeerHeaderBytes)) return {};
        EXPECT_EQ((static_cast<unsigned char>(frame[14]) << 8) | static_cast<unsigned char>(frame[15]),
                  nCommand);
        // A second frame would mean that the packet was sent twice or to more than one address.
        EXPECT_TRUE(peer_test::Drain(m_memberSocket).empty());
        return Xor(frame.substr(kPeerHeaderBytes), kClientKey);
    }
    // The block lengths of a payload, checking that the blocks fill it exactly.
    static std::vector<int> Blocks(const std::string& payload) {
        // Walks the payload one block at a time. Lengths 12 and 36 move the offset from 0 to 14
        // and then to 52. A length that runs past the end leaves the offset beyond the payload
        // size and fails the final check.
        std::vector<int> lengths;
        std::size_t at = 0;
        while (at + 2 <= payload.size()) {
            const int n =
                static_cast<unsigned char>(payload[at]) | (static_cast<unsigned char>(payload[at + 1]) << 8);
            lengths.push_back(n);
            at += 2 + static_cast<std::size_t>(n);
        }
        EXPECT_EQ(at, payload.size());
        return lengths;
    }

    CTestUdpSocket m_host;
    CTestUdpSocket m_memberSocket;
    CPeerInfo m_member;
    CClientSession m_session;
};

TEST(ViewAnglesTest, DirectionsTable) {
    const float k = std::sqrt(0.5f);
    struct Case {
        const char* name;
        float x, y, z;
        float elevation, heading;
    };
    // Heading 0 points along -z and grows through +x (90), +z (180) and -x (270). Elevation stays
    // within 0 to 360, so 30 degrees down reads 330. With no usable horizontal part the heading is
    // 0, which is why the 1e-7 x of "a hair off vertical" does not give 90.
    const Case cases[] = {
        {"forward", 0, 0, 1, 0, 180},        {"left", -1, 0, 0, 0, 270},
        {"right", 1, 0, 0, 0, 90},           {"back", 0, 0, -1, 0, 0},
        {"45 degrees up", 0, k, k, 45, 180}, {"straight up", 0, 1, 0, 90, 0},
        {"straight down", 0, -1, 0, 270, 0}, {"a little over 1 up", 0, 1.0000002f, 0, 90, 0},
        {"up and left", -k, k, 0, 45, 270},  {"30 degrees down", 0, -0.5f, 0.8660254f, 330, 180},
        {"no direction", 0, 0, 0, 0, 0},    {"a hair off vertical", 1e-7f, -1, 0, 270, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects -1, so an output left unset fails.
        float e = -1.0f;
        float h = -1.0f;
        ViewAngles(c.x, c.y, c.z, e, h);
        // A y of 1.0000002 lies just outside the domain of arcsine, where an unclamped call would
        // return NaN.
        EXPECT_FALSE(std::isnan(e));
        EXPECT_FALSE(std::isnan(h));
        EXPECT_NEAR(e, c.elevation, 1e-3);
        EXPECT_NEAR(h, c.heading, 1e-3);
    }
}

TEST_F(PeerPacketTest, HeartbeatIsAnEmptyPayload) {
    ASSERT_TRUE(m_session.requests.SendHeartbeat());
    EXPECT_EQ(Received(0x3000), "");
}

TEST_F(PeerPacketTest, MoveGoldenBytesAndReadBack) {
    CharStateRecord state;
    const BYTE soldier[] = {1, 2, 3, 4};
    std::memcpy(state.soldierBytes, soldier, 4);
    state.slotIndex = 99;  // the sender's own slot replaces it
    // Replaced on sending by the angle of the direction passed to SendMove. The direction (0, 0,
    // 1) gives elevation 0 and heading 180, as the expected bytes show.
    state.elevation = 12.0f;
    state.aimLength = 2.0f;
    state.mode = 2;
    state.actionState = 5;
    state.actionSubState = 6;
    state.byteValue = 7;
    state.position[0] = 1.0f;
    state.position[1] = 2.0f;
    state.position[2] = 3.0f;
    for (int i = 0; i < 4; ++i) state.values[i] = 10 + i;
    state.control[0] = 14;
    state.control[1] = -1;
    state.flags[0] = 16;
    state.flags[1] = 17;
    state.ammoRatio[0] = 18;
    state.ammoRatio[1] = 0x1234;
    ASSERT_TRUE(m_session.requests.SendMove(state, 0.0f, 0.0f, 1.0f));
    const std::string payload = Received(0x3100);
    // Numbers are little-endian: 180.0f is 0x43340000 and travels as 00 00 34 43. The rows add up
    // to 8 + 8 + 4 + 8 + 12 + 16 + 16 = 72 bytes after the length, 74 in all.
    const std::string expected = ByteString({
        0x48, 0x00,                                                              // one block of 72
        0x05, 0x00, 1,    2,    3,    4,    0,    0,                             // slot 5, soldier bytes
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x34, 0x43,                          // elevation 0, heading 180
        0x00, 0x00, 0x00, 0x40,                                                  // aim length 2
        0x02, 0x00, 0x05, 0x00, 0x06, 0x00, 0x07, 0x00,                          // mode, action, sub, byte
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40,  // position
        10,   0,    0,    0,    11,   0,    0,    0,    12,   0,    0,    0,
        13,   0,    0,    0,  // soldier values
        14,   0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 16,   17,   18,   0,
        0x34, 0x12, 0,    0,
    });
    EXPECT_EQ(payload, expected);

    ASSERT_EQ(payload.size(), 74u);
    BYTE raw[kCharStateBytes];
    // Steps over the two length bytes, since ReadCharState takes the bare block.
    std::memcpy(raw, payload.data() + 2, kCharStateBytes);
    CharStateRecord back;
    ReadCharState(raw, back);
    EXPECT_EQ(back.slotIndex, 5);
    EXPECT_EQ(back.heading, 180.0f);
    EXPECT_EQ(back.aimLength, 2.0f);
    EXPECT_EQ(back.mode, 2);
    EXPECT_EQ(back.position[2], 3.0f);
    EXPECT_EQ(back.values[3], 13);
    EXPECT_EQ(back.control[1], -1);
    EXPECT_EQ(back.ammoRatio[1], 0x1234);

    // Riding a unit, the soldier sends no state.
    state.mode = 3;
    // The refusal must also leave the wire quiet, so the member's socket is checked as well as the
    // result.
    EXPECT_FALSE(m_session.requests.SendMove(state, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(peer_test::Drain(m_memberSocket).empty());
}

TEST_F(PeerPacketTest, UnitUpdatePartsByFlags) {
    UnitUpdateRecord u;
    u.unitIndex = 7;
    u.position[0] = 1.0f;
    u.orientation[3] = 1.0f;
    u.kindValue = 2;
    u.angle = 720;
    u.drive = 0.000001f;  // below the threshold: sent as 0
    u.wheels[0] = 9;
    u.wheels[1] = 255;
    u.wheels[2] = 1;
    u.seat = 1;
    u.turretYaw = 360;
    u.turretPitch = -360;
    u.pendingShot = 1;
    u.target = 4;
    struct Case {
        int flags;
        std::vector<int> blocks;
        int partBytes;
    };
    // Bit 1 adds the 36-byte pose, bit 2 the 8-byte aim block, bit 4 the 4-byte drive value and
    // bit 8 the three wheel bytes, all behind a 12-byte head. Flags 13 = 1 + 4 + 8 give 12 + 36 +
    // 4 + 3 = 55 bytes. Flags 12 lack the pose bit, so only the head goes out.
    const Case cases[] = {
        {1, {12, 36}, 48},    {13, {12, 36, 4, 3}, 55}, {2, {12, 8}, 20},
        {3, {12, 36, 8}, 56}, {12, {12}, 12},  // wheels travel only with the pose
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        u.flags = static_cast<BYTE>(c.flags);
        // The head carries the send time in milliseconds, so the clock is read right before the
        // send for comparison.
        const uint32_t nClock = timeGetTime();
        ASSERT_TRUE(m_session.requests.SendUnitUpdate(u));
        const std::string payload = Received(0x3201);
        const std::vector<int> blocks = Blocks(payload);
        EXPECT_EQ(blocks, c.blocks);
        int nParts = 0;
        for (int n : blocks) nParts += n;
        EXPECT_EQ(nParts, c.partBytes);
        // Each block costs two more bytes for its length: flags 13 make 55 + 2 * 4 = 63.
        EXPECT_EQ(payload.size(), static_cast<std::size_t>(c.partBytes) + 2 * blocks.size());
        const std::string head = ByteString(
            {0x0C, 0, 5, 0, 7, 0, static_cast<int>(nClock & 0xFF), static_cast<int>((nClock >> 8) & 0xFF),
             static_cast<int>((nClock >> 16) & 0xFF), static_cast<int>(nClock >> 24), c.flags, 0, 0, 0});
        EXPECT_EQ(payload.substr(0, 14), head);
        if (c.flags == 13) {
            // The head block ends at 14 and the pose block at 14 + 2 + 36 = 52, where the drive
            // block starts. The wheels follow at 58.
            EXPECT_EQ(payload.substr(52, 6), ByteString({4, 0, 0, 0, 0, 0}));  // the drive value 0
            EXPECT_EQ(payload.substr(58), ByteString({3, 0, 9, 255, 1}));
            EXPECT_EQ(payload.substr(16, 4), ByteString({0, 0, 0x80, 0x3F}));  // position x 1.0
            // Position (12 bytes) and orientation (16) come first in the pose, which puts
            // kindValue at 16 + 28 = 44 and the angle, 720 = 0x02D0, right after it.
            EXPECT_EQ(payload.substr(44, 8), ByteString({2, 0, 0, 0, 0xD0, 0x02, 0, 0}));
        }
        if (c.flags == 2) {
            // Yaw and pitch are signed 16-bit values: 360 is 0x0168 and -360 is 0xFE98.
            EXPECT_EQ(payload.substr(14), ByteString({8, 0, 1, 0, 0x68, 0x01, 0x98, 0xFE, 1, 4}));
        }
    }
}

TEST_F(PeerPacketTest, ShotAndEventGoldenBytes) {
    ShotRecord shot;
    shot.weapon = 0x0102;
    shot.shot = 5;
    shot.origin[0] = 1.0f;
    shot.direction[2] = -1.0f;
    ASSERT_TRUE(m_session.requests.SendWeaponFire(shot));
    const std::string s = Received(0x3400);
    EXPECT_EQ(s, ByteString({0x24, 0, 5, 0, 2, 1, 5, 0, 0, 0, 0, 0, 0x80, 0x3F, 0,    0,    0,    0, 0,
                        0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0x80, 0xBF, 0xFF, 0xFF, 0, 0}));
    BYTE rawShot[kShotBytes];
    ASSERT_EQ(s.size(), 38u);
    std::memcpy(rawShot, s.data() + 2, kShotBytes);
    ShotRecord shotBack;
    ReadShot(rawShot, shotBack);
    EXPECT_EQ(shotBack.weapon, 0x0102);
    EXPECT_EQ(shotBack.direction[2], -1.0f);
    // The test never sets targetSpawn, so -1 is the record's own default, sent as FF FF.
    EXPECT_EQ(shotBack.targetSpawn, -1);

    GameEventRecord event;
    event.kind = 400;
    event.values[0] = 2;
    event.values[39] = 0xEE;
    ASSERT_TRUE(m_session.requests.SendGameEvent(event));
    const std::string e = Received(0x3401);
    // The length 0x30 is 48: four bytes for the slot, four for the kind (400 = 0x0190) and 40
    // values. Setting only the first and last value shows that the whole array travels.
    std::string expected = ByteString({0x30, 0, 5, 0, 0, 0, 0x90, 0x01, 0, 0, 2});
    expected += std::string(38, '\0');
    expected += ByteString({0xEE});
    EXPECT_EQ(e, expected);
    BYTE rawEvent[kGameEventBytes];
    std::memcpy(rawEvent, e.data() + 2, kGameEventBytes);
    GameEventRecord eventBack;
    ReadGameEvent(rawEvent, eventBack);
    EXPECT_EQ(eventBack.slotIndex, 5);
    EXPECT_EQ(eventBack.kind, 400);
    EXPECT_EQ(eventBack.values[39], 0xEE);
}

}  // namespace
