// A member's vehicle states (0x3200 and 0x3201): what reaches the unit's remote state and the
// seat's turret body, the velocity from the stamps, which units and records are refused, and the
// variable form read back from what the request sender writes.
#include "game/leveldata/LevelData.h"
#include "net/handlers/tests/HandlerFixture.h"
#include "net/keys/SessionKeys.h"
#include "net/session/PeerRecords.h"
#include "net/session/tests/PeerTestSupport.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/records/PhysicInfo.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/unit/tests/PlainUnit.h"
#include "physics/world/PhysicWorld.h"

#include <kv/testing/LoopbackPeers.h>
#include <kv/win32/Time.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// Hands binary vehicle records to the session as if another member had sent them and checks what
// the physics units take over. UnitState builds the fixed 0x3200 record and StateBlock puts a
// length before each part; the variable 0x3201 form is either built by hand or written by a second
// session and caught on a loopback socket. SetUp makes a world of five units and publishes it
// through g_pPhysicWorld, which the handlers need together with g_bLevelLoaded and a room. A
// record acts on the unit as a whole or on one seat's turret body.
constexpr int kOwnSlot = 1;
constexpr int kMemberSlot = 5;
constexpr int kRoomSlot = 6;
// Indexes into the world, in the order in which SetUp adds the units; a change to either list must
// be made in both. kWreck is the second car, marked destroyed after it is added.
enum : int { kCar = 0, kPlane = 1, kFragment = 2, kWreck = 3, kExplosion = 4 };

// Puts a 16-bit length, low byte first, before the bytes: a 76-byte record starts with 4C 00. The
// length is cut to 16 bits, so a part must stay below 65536 bytes.
std::string StateBlock(const std::string& bytes) {
    const auto n = static_cast<uint16_t>(bytes.size());
    return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)} + bytes;
}
// Overwrites in place, so the string must already reach past the field. Negative values go out in
// two's complement: -180 becomes the bytes 4C FF.
void Put16(std::string& s, std::size_t at, int v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& s, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PutF(std::string& s, std::size_t at, float f) {
    uint32_t n = 0;
    // Copies the bit pattern; a cast would convert the number and drop its fraction.
    std::memcpy(&n, &f, sizeof n);
    Put32(s, at, n);
}

// The 76-byte record of 0x3200.
struct UnitState {
    // The defaults form a record that is accepted for the car, so a test changes just the field it
    // is about.
    int slot = kMemberSlot;
    int unit = kCar;
    // -1 selects the whole-unit form, which moves the unit. A seat number selects the form that
    // aims a turret.
    int seat = -1;
    float position[3] = {10.0f, 2.0f, -4.0f};
    float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float throttle = 0.5f;
    // Angles travel as whole numbers with 360 standing for 1.0, so 720 arrives as a steer value of
    // 2.0. Yaw and pitch use the same scale.
    int angle = 720;
    float drive = 3.25f;
    BYTE controls[18] = {};
    int yaw = 0;
    int pitch = 0;
    uint32_t stamp = 1000;
    int turretFlag = 0;

    std::string Bytes() const {
        // Starting from zeros keeps the unwritten bytes 38, 39, 66, 67 and 73 to 75 defined. They
        // are gaps between the fields, and the record must be 76 bytes long to be taken.
        std::string s(76, '\0');
        Put16(s, 0, slot);
        // The index gets a single byte here, so 150 is stored as a byte that a signed read would
        // turn into -106.
        s[2] = static_cast<char>(unit);
        s[3] = static_cast<char>(seat);
        for (int a = 0; a < 3; ++a) PutF(s, 4 + 4 * static_cast<std::size_t>(a), position[a]);
        for (int a = 0; a < 4; ++a) PutF(s, 16 + 4 * static_cast<std::size_t>(a), orientation[a]);
        PutF(s, 32, throttle);
        Put16(s, 36, angle);
        PutF(s, 40, drive);
        for (int i = 0; i < 18; ++i) s[44 + static_cast<std::size_t>(i)] = static_cast<char>(controls[i]);
        Put16(s, 62, yaw);
        Put16(s, 64, pitch);
        Put32(s, 68, stamp);
        s[72] = static_cast<char>(turretFlag);
        return s;
    }
};

class UnitStateTest : public HandlerFixture {
protected:
    void SetUp() override {
        HandlerFixture::SetUp();
        m_pWorld = std::make_unique<CPhysicWorld>();
        m_pWorld->m_fScale = 0.05f;
        (void)m_pWorld->Init(nullptr, nullptr);  // the airfoil table plays no part here
        // Five units in the order of the index names above. The aeroplane and the two kinds that
        // take no state are there to be told apart from the car.
        for (int nKind : {kUnitCar, kUnitAirplane, kUnitFragment, kUnitCar, kUnitExplosion}) {
            auto pUnit = std::make_unique<unit_test::CTestUnit>(m_pWorld.get(), nKind);
            pUnit->Info = std::make_unique<CPhysicInfo>();
            auto pBody = std::make_unique<CPhysicBodyInfo>();
            std::snprintf(pBody->m_szName, sizeof pBody->m_szName, "%s", "Gun");
            pUnit->Info->m_bodies.push_back(std::move(pBody));
            // A seat refers to its turret body by name. Gun matches the body added above, while
            // None matches nothing and leaves seat 0 without a turret.
            for (const char* szBody : {"None", "Gun"}) {  // seat 0 drives, seat 1 has the gun
                auto pSeat = std::make_unique<CRideSeatInfo>();
                std::snprintf(pSeat->m_szWeaponBody, sizeof pSeat->m_szWeaponBody, "%s", szBody);
                pUnit->Info->m_seats.push_back(std::move(pSeat));
            }
            // The world is given the raw pointer, and the unique_ptr lets go only after the unit
            // was accepted. If AddUnit fails, the assertion returns and the unit is still freed.
            ASSERT_TRUE(m_pWorld->AddUnit(pUnit.get()));
            (void)pUnit.release();
        }
        m_pWorld->GetUnit(kWreck)->Destroyed = true;
        g_pPhysicWorld = m_pWorld.get();
        g_bLevelLoaded = true;
        m_session.SetRoom(kRoomSlot, kOwnSlot, 0);
        // This clock value is what the tests expect as the arrival time, as distinct from the
        // stamp inside the record.
        m_clock.SetMs(70000);
    }
    void TearDown() override {
        // The global goes first so that it does not point at a destroyed world, and the base
        // fixture is torn down last, in reverse of SetUp.
        g_pPhysicWorld = nullptr;
        m_pWorld.reset();
        HandlerFixture::TearDown();
    }

    // The payload goes in without a header and in plain form. The sender's slot is passed
    // separately from the slot written in the record, so a test can make the two disagree.
    int Peer(int nCommand, const std::string& payload, int nSenderIndex = kMemberSlot) {
        return m_session.requests.DispatchPacket(payload.data(), static_cast<int>(payload.size()), nCommand,
                                                 20, kRoomSlot, nSenderIndex, 0, kDeliveryPeer);
    }
    int Send(const UnitState& r, int nSenderIndex = kMemberSlot) {
        return Peer(0x3200, StateBlock(r.Bytes()), nSenderIndex);
    }
    CPhysicUnit& Unit(int n) { return *m_pWorld->GetUnit(n); }
    // Needs a unit whose seat 1 has a turret body, as the five from SetUp do. Units added later
    // without seats must not be passed here.
    CPhysicBodyInfo& Gun(int n) { return *Unit(n).GetSeatBody(1); }
    // The unit as it was before any state came.
    void ResetUnit(int n = kCar) {
        // Rotation, linear velocity and wheel rates are not reset, so a test that calls this must
        // not expect them to be back at their start values.
        CPhysicUnit& u = Unit(n);
        u.HasRemoteState = false;
        u.RemoteTurretUpdated = false;
        u.RemoteSeat = -1;
        u.RemoteStateTime = 0;
        u.RemoteArrivalTime = 0;
        u.RemoteThrottle = u.RemoteSteer = u.RemoteWheelSpeed = 0.0f;
        for (float& f : u.RemoteWheelCompression) f = 0.0f;
        for (float& f : u.RemotePosition) f = 0.0f;
        CPhysicBodyInfo& gun = Gun(n);
        gun.m_axis[0].m_fTargetAngle = gun.m_axis[1].m_fTargetAngle = 0.0f;
        gun.m_nFired = 0;
        // 255 is what the tests expect to remain when no seat part has set a target.
        gun.m_nUnused = 255;
    }

    std::unique_ptr<CPhysicWorld> m_pWorld;
};

TEST_F(UnitStateTest, AWholeUnitRecordBecomesTheRemoteState) {
    UnitState r;
    // The largest value, 17 * 14 = 238, still fits a byte, and each entry differs. They arrive
    // divided by 512, so the last becomes about 0.465.
    for (int i = 0; i < 18; ++i) r.controls[i] = static_cast<BYTE>(i * 14);
    Send(r);
    const CPhysicUnit& u = Unit(kCar);
    for (int i = 0; i < 18; ++i)
        EXPECT_FLOAT_EQ(u.RemoteWheelCompression[i], static_cast<float>(i * 14) / 512.0f);
    EXPECT_FLOAT_EQ(u.RemoteThrottle, 0.5f);
    EXPECT_FLOAT_EQ(u.RemoteSteer, 2.0f);
    EXPECT_FLOAT_EQ(u.RemoteWheelSpeed, 3.25f);
    EXPECT_FLOAT_EQ(u.RemotePosition[0], 10.0f);
    EXPECT_FLOAT_EQ(u.RemotePosition[2], -4.0f);
    EXPECT_FLOAT_EQ(u.RemoteRotation.w, 1.0f);
    EXPECT_EQ(u.RemoteStateTime, 1000u);
    EXPECT_TRUE(u.HasRemoteState);
    // Two clocks are kept apart: the state time is the sender's stamp, 1000, and the arrival time
    // is the local clock set in SetUp.
    EXPECT_EQ(u.RemoteArrivalTime, 70000u);
    EXPECT_FALSE(u.RemoteTurretUpdated);
    // A car has no drive rates per wheel entry; an aeroplane takes the drive value for each.
    EXPECT_EQ(u.RemoteWheelRates[0], 0.0f);
    r.unit = kPlane;
    Send(r);
    for (float f : Unit(kPlane).RemoteWheelRates) EXPECT_FLOAT_EQ(f, 3.25f);
}

TEST_F(UnitStateTest, TheVelocityComesFromANewerStampOnly) {
    UnitState r;
    r.position[0] = r.position[1] = r.position[2] = 0.0f;
    Send(r);
    // 500 ms after the first stamp of 1000, so a step of 1, 2 and -3 gives 2, 4 and -6 per second.
    r.stamp = 1500;
    r.position[0] = 1.0f;
    r.position[1] = 2.0f;
    r.position[2] = -3.0f;
    Send(r);
    const CPhysicUnit& u = Unit(kCar);
    EXPECT_FLOAT_EQ(u.RemoteLinearVelocity[0], 2.0f);
    EXPECT_FLOAT_EQ(u.RemoteLinearVelocity[1], 4.0f);
    EXPECT_FLOAT_EQ(u.RemoteLinearVelocity[2], -6.0f);
    // The same stamp again, and an older one: the velocity stays, the pose is taken.
    for (uint32_t nStamp : {1500u, 1200u}) {
        r.stamp = nStamp;
        // The jump to 50 would give a very different velocity if one were worked out from a stamp
        // that is not newer.
        r.position[0] = 50.0f;
        Send(r);
        EXPECT_FLOAT_EQ(u.RemoteLinearVelocity[0], 2.0f);
        EXPECT_FLOAT_EQ(u.RemotePosition[0], 50.0f);
        // The fixed form takes over even an older stamp, 1200 after 1500. The 0x3201 form differs
        // and keeps the newest.
        EXPECT_EQ(u.RemoteStateTime, nStamp);
    }
}

TEST_F(UnitStateTest, RecordsAndUnitsThatTakeNoStateChangeNothing) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        UnitState record;
        // The rows for the own slot and for slot 32 pass a sender equal to the slot in the record.
        // Otherwise the mismatch between the two would be enough to refuse them and the slot
        // itself would go untested.
        int sender;
    };
    // Starts each row from the accepted default record, so the one changed field is the reason for
    // the refusal.
    auto with = [](auto change) {
        UnitState r;
        change(r);
        return r;
    };
    const Case cases[] = {
        {"a fragment", with([](UnitState& r) { r.unit = kFragment; }), kMemberSlot},
        {"an explosion", with([](UnitState& r) { r.unit = kExplosion; }), kMemberSlot},
        {"a destroyed unit", with([](UnitState& r) { r.unit = kWreck; }), kMemberSlot},
        {"no such unit", with([](UnitState& r) { r.unit = 9; }), kMemberSlot},
        {"a negative unit index", with([](UnitState& r) { r.unit = -1; }), kMemberSlot},
        {"the own slot", with([](UnitState& r) { r.slot = kOwnSlot; }), kOwnSlot},
        {"another member's slot", with([](UnitState& r) { r.slot = 2; }), kMemberSlot},
        {"a slot outside the room", with([](UnitState& r) { r.slot = 32; }), 32},
        {"seat 11", with([](UnitState& r) { r.seat = 11; }), kMemberSlot},
        {"seat -2", with([](UnitState& r) { r.seat = -2; }), kMemberSlot},
        {"an infinite position", with([](UnitState& r) { r.position[1] = inf; }), kMemberSlot},
        {"an orientation that is no number", with([](UnitState& r) { r.orientation[2] = nan; }), kMemberSlot},
        {"a throttle that is no number", with([](UnitState& r) { r.throttle = nan; }), kMemberSlot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Send(c.record, c.sender);
    }
    // 75 and 77 bytes, each with a length prefix that agrees with its content. What is wrong is
    // the size of the record itself.
    Peer(0x3200, StateBlock(UnitState().Bytes().substr(0, 75)));
    Peer(0x3200, StateBlock(UnitState().Bytes() + "x"));
    g_bLevelLoaded = false;
    Send(UnitState());
    g_bLevelLoaded = true;
    // The global stays null for the rest of the test. The checks below still reach the units
    // because Unit() goes through m_pWorld.
    g_pPhysicWorld = nullptr;
    Send(UnitState());
    // Looked at once at the end: a single accepted record among those above would have left its
    // mark on one of the five units.
    for (int n : {kCar, kPlane, kFragment, kWreck, kExplosion}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(Unit(n).HasRemoteState);
        EXPECT_EQ(Unit(n).RemoteStateTime, 0u);
        EXPECT_EQ(Unit(n).RemoteSeat, -1);
    }
}

TEST_F(UnitStateTest, UnitsPastIndex127TakeTheirStatesInBothForms) {
    // The index travels in one byte; read signed, units 128 to 199 of a full world would never move.
    while (m_pWorld->GetUnitCount() < 200) {
        // These units get neither bodies nor seats, since the test uses whole-unit states alone.
        auto pUnit = std::make_unique<unit_test::CTestUnit>(m_pWorld.get(), kUnitCar);
        pUnit->Info = std::make_unique<CPhysicInfo>();
        ASSERT_TRUE(m_pWorld->AddUnit(pUnit.get()));
        (void)pUnit.release();
    }
    UnitState r;
    r.unit = 150;
    Send(r);
    EXPECT_TRUE(Unit(150).HasRemoteState);
    EXPECT_FLOAT_EQ(Unit(150).RemotePosition[0], 10.0f);

    // The 12-byte head of the variable form: slot at 0, unit at 2, stamp at 4 and flags at 8. The
    // other bytes stay zero.
    std::string head(12, '\0');
    Put16(head, 0, kMemberSlot);
    Put16(head, 2, 199);
    Put32(head, 4, 2000);
    head[8] = 1;  // a pose follows
    // The pose is 36 bytes: the position at 0 and the orientation at 12, which puts w at 24. The
    // bytes after it stay zero.
    std::string pose(36, '\0');
    PutF(pose, 0, -7.0f);
    PutF(pose, 24, 1.0f);  // orientation w
    // Each part has its own length prefix, and the parts follow one another with nothing between
    // them.
    Peer(0x3201, StateBlock(head) + StateBlock(pose));
    EXPECT_TRUE(Unit(199).HasRemoteState);
    EXPECT_FLOAT_EQ(Unit(199).RemotePosition[0], -7.0f);
    EXPECT_FALSE(Unit(199 - 128).HasRemoteState) << "199 is not read as the signed -57";
}

TEST_F(UnitStateTest, ASeatRecordAimsTheSeatsTurretBody) {
    UnitState r;
    r.seat = 1;
    // 720 / 360 is the 2.0 expected for the first axis and -180 / 360 the -0.5 expected for the
    // second.
    r.yaw = 720;
    r.pitch = -180;
    r.turretFlag = 1;
    // A marker value that would be lost if the fixed record wrote a target.
    Gun(kCar).m_nUnused = 7;
    Send(r);
    const CPhysicUnit& u = Unit(kCar);
    EXPECT_EQ(u.RemoteSeat, 1);
    EXPECT_TRUE(u.RemoteTurretUpdated);
    EXPECT_FLOAT_EQ(Gun(kCar).m_axis[0].m_fTargetAngle, 2.0f);
    EXPECT_FLOAT_EQ(Gun(kCar).m_axis[1].m_fTargetAngle, -0.5f);
    // The turret flag of the record ends up as the body's fired value.
    EXPECT_EQ(Gun(kCar).m_nFired, 1);
    EXPECT_EQ(Gun(kCar).m_nUnused, 7) << "the fixed record carries no target";
    EXPECT_FALSE(u.HasRemoteState) << "the seat form moves nothing";
    // A seat without a turret body is the unit's seat, and nothing is aimed.
    r.unit = kPlane;
    r.seat = 0;
    Send(r);
    EXPECT_EQ(Unit(kPlane).RemoteSeat, 0);
    EXPECT_FALSE(Unit(kPlane).RemoteTurretUpdated);
}

// 0x3201 as another member's request sender writes it: a second session in slot kMemberSlot sends to
// a loopback socket that stands for the client.
class UnitUpdateTest : public UnitStateTest {
protected:
    void SetUp() override {
        UnitStateTest::SetUp();
        // The same id that Peer() passes as the sender's, so both sides describe one member.
        m_sender.peers.m_nOwnId = 20;
        m_sender.SetRoom(kRoomSlot, kMemberSlot, 0);
        // The loopback host sends no reply, so the join ends with this error. The table size and
        // the joined flag are then set by hand to let the session send to its peer.
        ASSERT_EQ(m_sender.peers.JoinHost("127.0.0.1", static_cast<short>(m_host.Port()), 20, 9, true, 40),
                  10060);
        (void)peer_test::Drain(m_host);
        m_sender.peers.m_nTableSize = 40;
        m_sender.peers.joined = 1;
        // Describes the receiving client as the sender sees it: in slot kOwnSlot of the same room,
        // reached directly at the port of m_clientSocket.
        m_client.Set(3, kRoomSlot, kOwnSlot, 0);
        m_client.state = kPeerDirect;
        m_client.realAddress = peer_test::Address(m_clientSocket.Port());
        m_client.lastHeard = timeGetTime();
        ASSERT_EQ(m_sender.peers.AddPeer(kOwnSlot, &m_client), 1);
    }
    // The update as the sender writes it, handed to the client's handler.
    void SendUpdate(const UnitUpdateRecord& u) {
        ASSERT_TRUE(m_sender.requests.SendUnitUpdate(u));
        std::string frame;
        ASSERT_TRUE(m_clientSocket.ReceiveDatagram(frame));
        // Checked before the header is cut off, because substr throws when its start lies past the
        // end.
        ASSERT_GE(frame.size(), static_cast<std::size_t>(kPeerHeaderBytes));
        // Applying the same XOR key again gives back the plain payload, which is the form Peer()
        // expects.
        Peer(0x3201, Xor(frame.substr(kPeerHeaderBytes), kClientKey));
    }

    platform::testing::CTestUdpSocket m_host;
    platform::testing::CTestUdpSocket m_clientSocket;
    // Declared before m_sender and therefore destroyed after it, so the peer record and the
    // sockets outlast the session that was given them.
    CPeerInfo m_client;
    CClientSession m_sender;
};

TEST_F(UnitUpdateTest, ThePartsTheFlagsNameReadBackAsSent) {
    UnitUpdateRecord u;
    u.unitIndex = kCar;
    u.position[0] = 1.5f;
    u.position[1] = -2.0f;
    u.position[2] = 8.0f;
    u.orientation[1] = 0.6f;
    u.orientation[3] = 0.8f;
    // kindValue carries the bits of a float here, so they are copied rather than converted.
    const float fThrottle = 0.75f;
    std::memcpy(&u.kindValue, &fThrottle, sizeof u.kindValue);
    u.angle = -180;
    u.drive = 12.5f;
    // Divided by 512 these arrive as 0.125, 0.25 and about 0.498. The third is the largest value a
    // byte can hold.
    u.wheels[0] = 64;
    u.wheels[1] = 128;
    u.wheels[2] = 255;
    u.seat = 1;
    u.turretYaw = 360;
    u.turretPitch = -90;
    u.pendingShot = 2;
    u.target = 9;
    struct Case {
        int flags;
        bool pose, drive, seat;
    };
    // Bit 0 announces the pose, bit 1 the seat, and the bits above them hold the number of control
    // values. 13 is 1 + 3 * 4, a pose with three controls; 15 adds the seat; 12 names three
    // controls without a pose.
    const Case cases[] = {
        {1, true, false, false}, {13, true, true, false},   {2, false, false, true},
        {15, true, true, true},  {12, false, false, false},  // control values travel only with the pose
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // The rows share one car, so a part that a row does not send must be seen to stay at its
        // reset value.
        ResetUnit();
        u.flags = static_cast<BYTE>(c.flags);
        m_clock.AdvanceMs(100);
        // A failed assertion inside SendUpdate returns from that function alone; this wrapper
        // stops the test as well.
        ASSERT_NO_FATAL_FAILURE(SendUpdate(u));
        const CPhysicUnit& unit = Unit(kCar);
        EXPECT_EQ(unit.HasRemoteState, c.pose);
        if (c.pose) {
            // The sender stamps the update with the same test clock that the receiver reads, and
            // the clock does not advance in between, so both times agree.
            EXPECT_EQ(unit.RemoteStateTime, timeGetTime());
            EXPECT_EQ(unit.RemoteArrivalTime, timeGetTime());
            EXPECT_FLOAT_EQ(unit.RemotePosition[0], 1.5f);
            EXPECT_FLOAT_EQ(unit.RemotePosition[1], -2.0f);
            EXPECT_FLOAT_EQ(unit.RemotePosition[2], 8.0f);
            EXPECT_FLOAT_EQ(unit.RemoteRotation.y, 0.6f);
            EXPECT_FLOAT_EQ(unit.RemoteRotation.w, 0.8f);
            EXPECT_FLOAT_EQ(unit.RemoteThrottle, 0.75f);
            EXPECT_FLOAT_EQ(unit.RemoteSteer, -0.5f);
        }
        EXPECT_FLOAT_EQ(unit.RemoteWheelSpeed, c.drive ? 12.5f : 0.0f);
        EXPECT_FLOAT_EQ(unit.RemoteWheelCompression[0], c.drive ? 0.125f : 0.0f);
        EXPECT_FLOAT_EQ(unit.RemoteWheelCompression[1], c.drive ? 0.25f : 0.0f);
        EXPECT_FLOAT_EQ(unit.RemoteWheelCompression[2], c.drive ? 255.0f / 512.0f : 0.0f);
        // Three controls were sent, so the fourth entry must stay untouched.
        EXPECT_EQ(unit.RemoteWheelCompression[3], 0.0f);
        EXPECT_EQ(unit.RemoteTurretUpdated, c.seat);
        EXPECT_EQ(unit.RemoteSeat, c.seat ? 1 : -1);
        EXPECT_FLOAT_EQ(Gun(kCar).m_axis[0].m_fTargetAngle, c.seat ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(Gun(kCar).m_axis[1].m_fTargetAngle, c.seat ? -0.25f : 0.0f);
        EXPECT_EQ(Gun(kCar).m_nFired, c.seat ? 2 : 0);
        // Unlike the fixed record, the seat part of this form carries a target.
        EXPECT_EQ(Gun(kCar).m_nUnused, c.seat ? 9 : 255);
    }
}

TEST_F(UnitUpdateTest, SixtyThreeControlValuesSetEighteenAndTheStampOnlyGrows) {
    // A hand-made update: pose with 63 control bytes, from the member, stamp 5000.
    auto update = [](uint32_t nStamp, float fX, int nControls) {
        std::string head(12, '\0');
        Put16(head, 0, kMemberSlot);
        Put16(head, 2, kPlane);
        Put32(head, 4, nStamp);
        // The pose bit plus the count times four. 63 gives 253, the largest count that fits the
        // byte.
        head[8] = static_cast<char>(nControls * 4 + 1);
        std::string pose(36, '\0');
        PutF(pose, 0, fX);
        PutF(pose, 24, 1.0f);
        std::string drive(4, '\0');
        PutF(drive, 0, 4.0f);
        // The order is fixed: head, pose, drive value, then one byte per control. 0x40 is 64,
        // which arrives as 64 / 512 = 0.125.
        return StateBlock(head) + StateBlock(pose) + StateBlock(drive) +
               StateBlock(std::string(static_cast<std::size_t>(nControls), '\x40'));
    };
    Peer(0x3201, update(5000, 0.0f, 63));
    CPhysicUnit& plane = Unit(kPlane);
    // The 45 values beyond the eighteen entries have to be read without being stored.
    for (float f : plane.RemoteWheelCompression) EXPECT_FLOAT_EQ(f, 0.125f);
    for (float f : plane.RemoteWheelRates) EXPECT_FLOAT_EQ(f, 4.0f);
    EXPECT_EQ(plane.RemoteStateTime, 5000u);

    Peer(0x3201, update(5200, 2.0f, 3));
    // From 0 to 2 within 200 ms is 10 per second.
    EXPECT_FLOAT_EQ(plane.RemoteLinearVelocity[0], 10.0f);
    // An older update moves the pose on but keeps the newest stamp and the velocity.
    Peer(0x3201, update(5100, 7.0f, 3));
    // The stamp stays at 5200, so a late update cannot become the base for the next velocity.
    EXPECT_EQ(plane.RemoteStateTime, 5200u);
    EXPECT_FLOAT_EQ(plane.RemoteLinearVelocity[0], 10.0f);
    EXPECT_FLOAT_EQ(plane.RemotePosition[0], 7.0f);

    // A control block shorter than the flags say, or a seat part of seat 11: dropped.
    ResetUnit(kPlane);
    std::string cut = update(6000, 1.0f, 4);
    // The last block is 6 bytes, a length of 2 and four controls. It is replaced by one with three
    // controls while the flags still announce four.
    cut = cut.substr(0, cut.size() - 6) + StateBlock(std::string(3, '\x40'));
    Peer(0x3201, cut);
    std::string head(12, '\0');
    Put16(head, 0, kMemberSlot);
    Put16(head, 2, kCar);
    // The seat bit alone, so the 8-byte seat part follows the head directly, with the seat number
    // in its first byte.
    head[8] = 2;
    std::string seat(8, '\0');
    seat[0] = 11;
    Peer(0x3201, StateBlock(head) + StateBlock(seat));
    // The plane was reset just before, so a state here could only have come from the shortened
    // update.
    EXPECT_FALSE(plane.HasRemoteState);
    EXPECT_EQ(Unit(kCar).RemoteSeat, -1);
}

}  // namespace
