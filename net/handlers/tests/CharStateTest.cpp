// A member's soldier state: who may move which soldier, the latency classes and what reaches the
// soldier.
#include "game/leveldata/LevelData.h"
#include "game/tables/ItemTable.h"
#include "net/handlers/tests/HandlerFixture.h"
#include "net/session/PeerRecords.h"
#include "net/session/RoomRecords.h"
#include "physics/world/PhysicWorld.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Puts the own account in slot 0 of a loaded level and sends states through the real packet
// dispatch; the lobby fake records what reaches a soldier.
class CharStateTest : public HandlerFixture {
protected:
    void SetUp() override {
        HandlerFixture::SetUp();
        g_bLevelLoaded = true;
        m_session.SetRoom(6, 0, 0);
        // Slots 0 to 3 have a soldier; the cases that use slot 7 or 9 rely on those having none.
        for (int i = 0; i < 4; ++i) lobby_fakes::Get().soldiers[i] = true;
        // The fixed clock is the arrival time that the tests expect in lastStateTime.
        m_clock.SetMs(50000);
    }
    // Neighbouring fields get different values, so that two swapped fields show up in the
    // comparison.
    static CharStateRecord State(int nSlot) {
        CharStateRecord r;
        r.slotIndex = static_cast<int16_t>(nSlot);
        r.soldierBytes[2] = 1;
        r.elevation = 10.0f;
        r.heading = 270.0f;
        r.aimLength = 2.5f;
        r.mode = 1;
        r.actionState = 2;
        r.actionSubState = 4;
        r.byteValue = 9;
        r.position[0] = 100.0f;
        r.position[1] = 5.0f;
        r.position[2] = -30.0f;
        const float yaw = 45.0f, pitch = -12.5f, lean = 20.0f, gauge = 0.75f, stamina = 66.0f;
        // The float's bits are copied without conversion. values[2] between them is a plain
        // number, which the soldier's state returns as movement 3.
        std::memcpy(&r.values[0], &yaw, 4);
        std::memcpy(&r.values[1], &pitch, 4);
        r.values[2] = 3;
        std::memcpy(&r.values[3], &lean, 4);
        std::memcpy(&r.control[0], &gauge, 4);
        std::memcpy(&r.control[1], &stamina, 4);
        r.flags[0] = 7;
        r.flags[1] = 8;
        r.ammoRatio[0] = 2;
        r.ammoRatio[1] = 29;
        return r;
    }
    // The record as one payload block, from the member in nSenderIndex.
    int Send(const CharStateRecord& r, int nSenderIndex) {
        // The payload is a two-byte length, low byte first, followed by the record. The braces
        // build a string of those two characters; parentheses would ask for a repeated character
        // instead. The high byte is fixed at 0, so this form fits records under 256 bytes.
        BYTE bytes[kCharStateBytes];
        WriteCharState(r, bytes);
        std::string payload = {static_cast<char>(kCharStateBytes), 0};
        payload.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
        return m_session.requests.DispatchPacket(payload.data(), static_cast<int>(payload.size()), 0x3100, 20,
                                                 6, nSenderIndex, 0, kDeliveryPeer);
    }
    // Returned by reference so that a test can clear the list between cases.
    std::vector<lobby_fakes::AppliedState>& Applied() { return lobby_fakes::Get().applied; }
};

// Follows each field from the wire record to its place in the soldier's state: elevation and
// heading become aim[0] and aim[1], and the floats packed into values and control come out under
// their own names.
TEST_F(CharStateTest, TheSoldierTakesTheRecord) {
    Send(State(2), 2);
    ASSERT_EQ(Applied().size(), 1u);
    const NetCharState& s = Applied()[0].state;
    EXPECT_EQ(Applied()[0].slot, 2);
    EXPECT_EQ(s.actionFlags[2], 1);
    EXPECT_FLOAT_EQ(s.aim[0], 10.0f);
    EXPECT_FLOAT_EQ(s.aim[1], 270.0f);
    // The sender's aim length, which the soldier's smoothing sets its aim ray to.
    EXPECT_FLOAT_EQ(s.aim[2], 2.5f);
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.actionState, 2);
    EXPECT_EQ(s.actionSubState, 4);
    EXPECT_EQ(s.byteValue, 9);
    EXPECT_FLOAT_EQ(s.position[2], -30.0f);
    EXPECT_FLOAT_EQ(s.bodyYaw, 45.0f);
    EXPECT_FLOAT_EQ(s.pitch, -12.5f);
    EXPECT_EQ(s.movement, 3);
    EXPECT_FLOAT_EQ(s.lean, 20.0f);
    EXPECT_FLOAT_EQ(s.gauge, 0.75f);
    EXPECT_FLOAT_EQ(s.stamina, 66.0f);
    EXPECT_EQ(s.gesture[0], 7);
    EXPECT_EQ(s.gesture[1], 8);
    EXPECT_EQ(s.spareMagazines, 2);
    EXPECT_EQ(s.rounds, 29);
    // The slot is stamped with the clock at arrival, the base for the next gap.
    EXPECT_EQ(g_RoomSlots[2].lastStateTime, 50000);
}

TEST_F(CharStateTest, LatencyClassesFollowTheGap) {
    struct Case {
        int gap;
        int latencyClass;
        float smoothTime;  // negative: kept
    };
    // Both sides of each limit are tried: class 1 starts at 150 ms, class 2 at 320 and class 3 at
    // 1000. Class 3 sets no smoothing time, which the fake reports as -1.
    const Case cases[] = {{149, 0, 0.15f}, {150, 1, 0.3f}, {319, 1, 0.3f},
                          {320, 2, 0.5f},  {999, 2, 0.5f}, {1000, 3, -1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        // Backdates the last state by the gap: 320 gives 49680 against a clock of 50000. It must
        // be set again in each pass, because an accepted record moves the stamp to 50000.
        g_RoomSlots[1].lastStateTime = 50000 - c.gap;
        Applied().clear();
        Send(State(1), 1);
        ASSERT_EQ(Applied().size(), 1u);
        EXPECT_EQ(g_RoomSlots[1].latencyClass, c.latencyClass);
        EXPECT_FLOAT_EQ(Applied()[0].smoothTime, c.smoothTime);
        EXPECT_EQ(g_RoomSlots[1].lastStateTime, 50000);
    }
}

TEST_F(CharStateTest, RecordsThatMayNotMoveASoldierChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The marker is a bit pattern, so it is copied into the float rather than converted to a
    // number.
    uint32_t nMarker = kCharStateMarker;
    float marker = 0.0f;
    std::memcpy(&marker, &nMarker, 4);
    struct Case {
        const char* name;
        int slot, sender;
        float x;
        bool level;
    };
    // Each row spoils one condition and keeps the others valid. Slot 32, for example, is sent by
    // member 32, so the match with the sender cannot be what refuses it.
    const Case cases[] = {
        {"own slot", 0, 0, 1.0f, true},   {"another member's slot", 2, 3, 1.0f, true},
        {"slot 32", 32, 32, 1.0f, true},  {"negative slot", -1, -1, 1.0f, true},
        {"no soldier", 7, 7, 1.0f, true}, {"missing-position marker", 2, 2, marker, true},
        {"other NaN", 2, 2, nan, true},   {"infinite position", 2, 2, inf, true},
        {"no level", 2, 2, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_bLevelLoaded = c.level;
        // Every slot gets the same mark, so a stamp written to the wrong slot is noticed as well
        // as one written to the named slot.
        for (CRoomPlayerSlot& s : g_RoomSlots) s.lastStateTime = 1234;
        CharStateRecord r = State(c.slot);
        // The value goes into the second component while the first and third stay ordinary
        // numbers, so a check of position[0] alone would not pass.
        r.position[1] = c.x;
        Send(r, c.sender);
        EXPECT_TRUE(Applied().empty());
        for (const CRoomPlayerSlot& s : g_RoomSlots) EXPECT_EQ(s.lastStateTime, 1234);
    }
}

TEST_F(CharStateTest, CutAndOverlongBlocksAreRefused) {
    BYTE bytes[kCharStateBytes];
    WriteCharState(State(2), bytes);
    // The size is given explicitly because the record contains zero bytes, which would end a C
    // string early.
    const std::string record(reinterpret_cast<const char*>(bytes), sizeof bytes);
    // The record is 72 bytes (0x48). The payloads are a length of 72 with 60 bytes present,
    // complete blocks of 71 and 73 bytes, a block of length 0, and no payload at all. Slot and
    // sender agree on 2, so the length is the reason for refusal.
    for (const std::string& payload :
         {std::string("\x48\x00", 2) + record.substr(0, 60),
          std::string("\x47\x00", 2) + record.substr(0, 71), std::string("\x49\x00", 2) + record + "x",
          std::string("\x00\x00", 2), std::string()}) {
        (void)m_session.requests.DispatchPacket(payload.data(), static_cast<int>(payload.size()), 0x3100, 20,
                                                6, 2, 0, kDeliveryPeer);
    }
    EXPECT_TRUE(Applied().empty());
}

}  // namespace

namespace {

// Adds a physics world to the room, level and soldiers of the state tests, since a shot needs one
// to fire.
class FireShotTest : public CharStateTest {
protected:
    void SetUp() override {
        CharStateTest::SetUp();
        g_pPhysicWorld = &m_world;
        // Drops calls made during set-up, so the lists compared later hold those of the shot.
        session_fakes::Calls().clear();
    }
    // The 36-byte shot record as one block from the member in nSenderIndex.
    void Shoot(int nShooter, int nWeapon, int nValidity, int nShot, int nSenderIndex) {
        std::string record(kShotBytes, '\0');
        // Writes a 16-bit value low byte first; -7 becomes F9 FF. The last field, at 34, fills the
        // record's final two bytes.
        auto put = [&](int at, int v) {
            record[at] = static_cast<char>(v & 0xFF);
            record[at + 1] = static_cast<char>((v >> 8) & 0xFF);
        };
        put(0, nShooter);
        put(2, nWeapon);
        put(4, nValidity);
        put(34, nShot);
        record[20] = 'q';  // a byte of the firing code's own
        const std::string payload = std::string{static_cast<char>(kShotBytes), 0} + record;
        (void)m_session.requests.DispatchPacket(payload.data(), static_cast<int>(payload.size()), 0x3400, 20,
                                                6, nSenderIndex, 0, kDeliveryPeer);
    }
    // The global pointer refers to this member, so it must not be used after the fixture is gone.
    CPhysicWorld m_world;
};

TEST_F(FireShotTest, OnlyAValidShotOfTheSendersOwnSoldierFires) {
    // The item count serves as the first weapon index past the list. It must exceed 1 because the
    // valid case uses weapon 1.
    const int nWeapons = g_ItemTable.GetItemCount(3);
    ASSERT_GT(nWeapons, 1);
    struct Case {
        const char* name;
        int shooter, weapon, validity, sender;
        bool fires;
    };
    const Case cases[] = {
        {"valid", 2, 1, 1, 2, true},
        {"validity 0", 2, 1, 0, 2, false},
        {"another member's soldier", 3, 1, 1, 2, false},
        {"own slot", 0, 1, 1, 0, false},
        {"slot 32", 32, 1, 1, 32, false},
        {"weapon past the list", 2, nWeapons, 1, 2, false},
        {"no soldier", 9, 1, 1, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session_fakes::Calls().clear();
        // Zeroed for each case so that byte 20 tells whether this shot's record was kept.
        std::memset(m_session.lastShot, 0, sizeof m_session.lastShot);
        Shoot(c.shooter, c.weapon, c.validity, -7, c.sender);
        if (c.fires) {
            // The shot number arrives as -7 and not 65529, so the 16-bit field has to be read as
            // signed.
            EXPECT_EQ(Calls(), (std::vector<std::string>{"FireWeapon 2 -7 0 1"}));
            EXPECT_EQ(m_session.lastShot[20], 'q');
        } else {
            // A refused shot must leave no trace: neither a call nor a kept record.
            EXPECT_TRUE(Calls().empty());
            EXPECT_EQ(m_session.lastShot[20], 0);
        }
    }
    g_pPhysicWorld = nullptr;  // without the world nothing fires
    // These are the arguments of the valid case, so the missing world alone stops the shot. The
    // call list is still empty from the last case, which fired nothing.
    Shoot(2, 1, 1, -7, 2);
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
