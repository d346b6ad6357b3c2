// Unit synchronisation against the recording request sender: the update and state records byte
// for byte, who reports which unit, the collision-damage divisor, the once-a-second and
// once-per-0.3-s rules, and the team-mates' contacts left out.
#include <kv/testing/FakeClock.h>

#include <cstring>
#include <vector>

#include "physics/glue/UnitSync.h"
#include "physics/glue/tests/FrameTestSupport.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/records/PhysicInfo.h"

namespace {

using frame_test::CNotingUnit;
using Bytes = std::vector<std::uint8_t>;

// The expected records, written out field by field, little-endian.
struct Golden {
    // The bytes gather here in call order, and each writer returns the object so that a record can
    // be written as one chain. U8 keeps the low eight bits; the wider writers are built on it, low
    // byte first, so the result doesn't depend on the host's byte order.
    Bytes b;
    Golden& U8(unsigned v) {
        b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    Golden& U16(unsigned v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
    Golden& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    Golden& F32(float f) {
        // The float's bits are copied unchanged, so the comparison is exact and even a rounding
        // difference in the last bit would fail.
        std::uint32_t n;
        std::memcpy(&n, &f, 4);
        return U32(n);
    }
    Golden& Zeros(int n) {
        for (int i = 0; i < n; ++i) U8(0);
        return *this;
    }
};

// All four bytes differ, so a stamp written in the wrong order or width can't pass by chance: the
// record must hold 04 03 02 01.
constexpr std::uint32_t kClockMs = 0x01020304u;
constexpr int kOwnSlot = 3;

class UnitSync : public frame_test::FrameWorld {
protected:
    void SetUp() override {
        FrameWorld::SetUp();
        glue_fake::Get().bSession = true;
        glue_fake::Get().nOwnSlot = kOwnSlot;
        // These timers are globals that add up frame times. A remainder from an earlier test would
        // make the first report of the next one come too soon.
        g_fUnitDrownTime = g_fUnitOverturnTime = g_fUnitUpdateTime = g_fUnitCollisionTime = 0.0f;
    }
    // A one-part unit with two seats: seat 0 drives, seat 1 holds the gun body.
    CNotingUnit* AddGunTank(float x) {
        formats::PhyInfoRecord info = formats::DemoUnitBaseInfo();
        // The demo unit's own links and seats are dropped, so the seat indices are exactly the two
        // defined here. Only the gunner names a weapon body, which is why the driver's seat later
        // yields no seat block.
        info.links.clear();
        info.seats.clear();
        formats::PhySeatRecord driver;
        driver.nControlsVehicle = 1;
        driver.strName = "Driver";
        formats::PhySeatRecord gunner;
        gunner.weaponBody = "CAR_Demo_Body";
        gunner.strName = "Gunner";
        info.seats = {driver, gunner};
        auto pUnit = std::make_unique<CNotingUnit>(m_pWorld.get(), kUnitTank);
        std::string strReason;
        EXPECT_TRUE(unit_test::LoadBytes(
            *pUnit, unit_test::PhyBytes(unit_test::OnePartSet({unit_test::BoxShape(10, 10, 10)}), info),
            strReason))
            << strReason;
        EXPECT_TRUE(pUnit->Create());
        PhysicPose pose;
        pose.position[0] = x;
        pUnit->PlaceAt(pose);
        pUnit->SeatCount = 2;
        // The pointer is taken before release() gives the unit up, because the unique_ptr holds
        // null afterwards.
        CNotingUnit* p = pUnit.get();
        EXPECT_TRUE(m_pWorld->AddUnit(pUnit.release()));
        // The owner list runs parallel to the world's units, so a unit added by hand needs its own
        // entry. The tests write to g_UnitSyncOwner[0] directly and rely on it being there.
        g_UnitSyncOwner.push_back(0);
        return p;
    }
    // One frame of fSeconds through UpdateUnitSync.
    void Frame(float fSeconds) {
        // The update takes its time step from this global, so the tests decide exactly when an
        // interval runs out. The return value 1 is the one for a running session; without a
        // session it is 0.
        g_fFrameTime = fSeconds;
        ASSERT_EQ(Physic::UpdateUnitSync(), 1);
    }
    // Counts the damage commands of one amount. The overturned units' 20 and the beached boats' 10
    // use the same command number, so the amount is what tells the two rules apart.
    int Commands(int nAmount) const {
        int n = 0;
        for (const GameCommandRecord& c : glue_fake::Get().commands)
            if (c.nCommand == 500 && c.iValues[1] == nAmount) ++n;
        return n;
    }

    // The milliseconds are widened to 64 bits before being multiplied, because 16909060 x 1000000
    // is far beyond the range of 32 bits.
    platform::testing::FakeClock m_clock{std::uint64_t{kClockMs} * 1000000u};
};

TEST_F(UnitSync, PoseRecordOfAUnitWithoutWheels) {
    CNotingUnit* pCar = AddBox(kUnitCar, 10.0f, 2.0f, 3.0f);
    pCar->Throttle = 0.5f;
    pCar->Steer = -0.123f;  // x 360 = -44.28, truncated to -44
    // The second argument asks for the pose and the third for the seat block. The 48 bytes are a
    // 12-byte header, 28 for position and rotation, 4 for the throttle, 2 for the steering and 2
    // of padding.
    ASSERT_EQ(Physic::SendUnitUpdate(0, true, false), 48);
    Golden g;
    // The header holds the sender's slot, the unit number, a zero byte, the time stamp, the flag
    // byte and three bytes of padding. The flag value 1 stands for a pose without wheels or a
    // seat.
    g.U16(kOwnSlot).U8(0).U8(0).U32(kClockMs).U8(1).Zeros(3);
    g.F32(10.0f).F32(2.0f).F32(3.0f).F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f);
    g.F32(0.5f).U16(static_cast<std::uint16_t>(-44)).Zeros(2);
    ASSERT_EQ(frame_fake::Get().updates.size(), 1u);
    EXPECT_EQ(frame_fake::Get().updates[0].bytes, g.b);
}

TEST_F(UnitSync, PoseWheelAndSeatBlocks) {
    std::string bytes;
    ASSERT_TRUE(formats::WriteDemoCarPhy(bytes));
    auto pOwned = std::make_unique<CNotingUnit>(m_pWorld.get(), kUnitCar);
    std::string strReason;
    ASSERT_TRUE(unit_test::LoadBytes(*pOwned, bytes, strReason)) << strReason;
    ASSERT_TRUE(pOwned->Create());
    ASSERT_TRUE(pOwned->SetupJoints());
    CNotingUnit* pCar = pOwned.get();
    AddBox(kUnitCar, 0.0f, 0.0f, 0.0f);  // unit 0; the car is unit 1
    ASSERT_TRUE(m_pWorld->AddUnit(pOwned.release()));
    pCar->Steer = 0.5f;  // 180
    // The four values cover the ways a compression becomes a byte after scaling by 512: 0.25 gives
    // 128, 0.6 gives 307 and is held at 255, -0.1 is held at 0, and 0.1 gives 51.2, cut to 51.
    const float wheels[4] = {0.25f, 0.6f, -0.1f, 0.1f};
    std::memcpy(pCar->WheelCompression, wheels, sizeof wheels);
    pCar->LocalSeat = 0;
    CPhysicBodyInfo* pBody = pCar->GetSeatBody(0);
    ASSERT_NE(pBody, nullptr);
    pBody->m_axis[0].m_fAngle = 0.25f;  // 90
    pBody->m_axis[1].m_fAngle = -0.1f;  // -36
    pBody->m_nFired = 3;
    CVector3 p;
    CQuaternion q;
    // The car is never placed at a chosen position, so the expected record is built from the pose
    // the unit itself reports.
    ASSERT_TRUE(pCar->GetBodyWorldPose(&p, &q));

    // The parts are the header, the pose block, the wheel turn rate as a float, one compression
    // byte for each of the four wheels, and the seat block.
    ASSERT_EQ(Physic::SendUnitUpdate(1, true, true), 12 + 36 + 4 + 4 + 8);
    Golden g;
    // The flag byte packs the wheel count above two flag bits: 4 wheels x 4 = 16, plus 1 for the
    // pose and 2 for the seat block, makes 19. The unit tests below read these low two bits with a
    // mask of 3.
    g.U16(kOwnSlot).U8(1).U8(0).U32(kClockMs).U8(4 * 4 + 1 + 2).Zeros(3);
    g.F32(p.x).F32(p.y).F32(p.z).F32(q.x).F32(q.y).F32(q.z).F32(q.w);
    g.F32(0.0f).U16(180).Zeros(2);
    g.F32(0.0f).U8(128).U8(255).U8(0).U8(51);  // a wheel at rest turns at 0; 0.6 x 512 clamps to 255
    g.U8(0).U8(0).U16(90).U16(static_cast<std::uint16_t>(-36)).U8(3).U8(255);
    ASSERT_EQ(frame_fake::Get().updates.size(), 1u);
    EXPECT_EQ(frame_fake::Get().updates[0].bytes, g.b);
    EXPECT_EQ(pBody->m_nFired, 0);  // cleared once copied

    // The seat block alone, with the fire bits already sent.
    ASSERT_EQ(Physic::SendUnitUpdate(1, false, true), 20);
    Golden s;
    s.U16(kOwnSlot).U8(1).U8(0).U32(kClockMs).U8(2).Zeros(3);
    // The angles repeat, but the fired byte is now 0, since sending the earlier record used up the
    // 3. Each shot is thus reported once.
    s.U8(0).U8(0).U16(90).U16(static_cast<std::uint16_t>(-36)).U8(0).U8(255);
    EXPECT_EQ(frame_fake::Get().updates[1].bytes, s.b);

    // The 68-byte state record: the marker, all 18 wheels and the four seats' turret angles.
    std::memset(pCar->WheelCompression, 0, sizeof pCar->WheelCompression);
    // This first record is sent before the seat count is set, and the last check of the test reads
    // its turret angles. The second record differs only in having one seat.
    Physic::SendUnitState(1);
    ASSERT_EQ(frame_fake::Get().states.size(), 1u);
    EXPECT_EQ(frame_fake::Get().states[0].nUnit, 1);
    pCar->SeatCount = 1;
    Physic::SendUnitState(1);
    Golden st;
    // The marker, the pose, the byte 64, the 18 wheel bytes and one more zero come to 4 + 28 + 1 +
    // 18 + 1 = 52 bytes, which is why the turret angles are looked for from offset 52.
    st.U32(0).F32(p.x).F32(p.y).F32(p.z).F32(q.x).F32(q.y).F32(q.z).F32(q.w).U8(64).Zeros(18).U8(0);
    // The first-axis angles of all four seats come before the second-axis angles, so the only
    // seat's -36 stands in the fifth place and not next to its 90.
    st.U16(90).U16(0).U16(0).U16(0).U16(static_cast<std::uint16_t>(-36)).U16(0).U16(0).U16(0);
    ASSERT_EQ(st.b.size(), 68u);
    EXPECT_EQ(frame_fake::Get().states[1].bytes, st.b);
    // Without a seat count no seat has a body.
    EXPECT_EQ(Bytes(frame_fake::Get().states[0].bytes.begin() + 52, frame_fake::Get().states[0].bytes.end()),
              Bytes(16, 0));
}

TEST_F(UnitSync, NothingLeavesWithoutASessionOrUnit) {
    AddBox(kUnitCar, 0.0f, 0.0f, 0.0f);
    // The world holds one unit, so index 1 is the first one past the end. Together with -1 it
    // tests both limits while the session is still running, so the refusal can only come from the
    // index.
    EXPECT_EQ(Physic::SendUnitUpdate(1, true, true), 0);
    EXPECT_EQ(Physic::SendUnitUpdate(-1, true, true), 0);
    EXPECT_FALSE(Physic::SendUnitDamage(5, 20));
    glue_fake::Get().bSession = false;
    EXPECT_EQ(Physic::UpdateUnitSync(), 0);
    EXPECT_EQ(Physic::SendUnitUpdate(0, true, true), 0);
    Physic::SendUnitState(0);
    EXPECT_TRUE(frame_fake::Get().updates.empty());
    EXPECT_TRUE(frame_fake::Get().states.empty());
}

TEST_F(UnitSync, UpdatesLeaveFromTheClientResponsibleAtTheStateInterval) {
    CNotingUnit* pResting = AddBox(kUnitCar, 0.0f, 0.0f, 0.0f);
    CNotingUnit* pPushed = AddBox(kUnitCar, 100.0f, 0.0f, 0.0f);
    CNotingUnit* pRemote = AddBox(kUnitCar, 200.0f, 0.0f, 0.0f);
    (void)pResting;
    Wake(pPushed);
    Wake(pRemote);
    pRemote->HasRemoteState = true;  // another client already reports it
    Frame(0.1f);
    EXPECT_TRUE(frame_fake::Get().updates.empty());  // the interval (0.2 s) has not passed
    Frame(0.1f);
    ASSERT_EQ(frame_fake::Get().updates.size(), 1u);
    // Byte 2 of a record is the unit number and byte 8 the flags, following the header layout. The
    // resting car and the remotely reported one send nothing, so this is the only record.
    EXPECT_EQ(frame_fake::Get().updates[0].bytes[2], 1);  // the pushed car
    EXPECT_EQ(frame_fake::Get().updates[0].bytes[8], 1);  // pose only
    // Sending a pose marks this client as the unit's owner, which the collision reports depend on
    // later.
    EXPECT_EQ(g_UnitSyncOwner, (std::vector<std::uint8_t>{0, 1, 0}));
    // The timer began again at 0 after the send, so 0.19 is short of the interval. The time
    // already gathered survives the change to 0.3: 0.19 + 0.1 = 0.29 still waits, and another 0.02
    // passes it.
    Frame(0.19f);
    EXPECT_EQ(frame_fake::Get().updates.size(), 1u);
    g_fSendStateInterval = 0.3f;
    Frame(0.1f);
    EXPECT_EQ(frame_fake::Get().updates.size(), 1u);
    Frame(0.02f);
    EXPECT_EQ(frame_fake::Get().updates.size(), 2u);
}

TEST_F(UnitSync, DriverSendsPoseAndSeatTheGunnerOnlyTheSeat) {
    CNotingUnit* pTank = AddGunTank(0.0f);
    // The riders stay the same while the own slot changes from row to row, so one tank is seen by
    // its driver, by its gunner and by a player who isn't aboard.
    pTank->Seats[0].Rider = 1;
    pTank->Seats[1].Rider = 2;
    struct Row {
        int nOwnSlot;
        int nLocalSeat;
        std::uint8_t nFlags;
        std::uint8_t nOwner;
    };
    // The driver's seat has no gun body: its record carries the pose alone.
    for (const Row& row : {Row{1, 0, 1, 1}, Row{2, 1, 2, 0}, Row{4, -1, 0, 0}}) {
        SCOPED_TRACE(row.nOwnSlot);
        frame_fake::Get().updates.clear();
        // Clearing the entry means a 1 found afterwards was set in this frame. The gunner's row
        // expects 0: sending only a seat block doesn't make a client the owner.
        g_UnitSyncOwner[0] = 0;
        glue_fake::Get().nOwnSlot = row.nOwnSlot;
        pTank->LocalSeat = row.nLocalSeat;
        Frame(0.2f);
        if (row.nLocalSeat < 0) {
            EXPECT_TRUE(frame_fake::Get().updates.empty());
            continue;
        }
        ASSERT_EQ(frame_fake::Get().updates.size(), 1u);
        EXPECT_EQ(frame_fake::Get().updates[0].bytes[8] & 3, row.nFlags);
        EXPECT_EQ(g_UnitSyncOwner[0], row.nOwner);
    }
}

TEST_F(UnitSync, CollisionDamageNeedsFourTimesTheDivisor) {
    CNotingUnit* pJeep = AddBox(kUnitCar, 0.0f, 0.0f, 0.0f);  // no item record: divisor 20
    // Without ownership the damage would be dropped instead of reported, so the test sets the mark
    // that a sent pose would leave.
    g_UnitSyncOwner[0] = 1;
    pJeep->CollisionDamage = 75.0f;
    Frame(0.3f);
    EXPECT_TRUE(glue_fake::Get().commands.empty());  // 75 / 20 = 3
    EXPECT_EQ(pJeep->CollisionDamage, 75.0f);        // kept for a later report
    // 80 / 20 = 4 just reaches the needed multiple, where 75 gave a whole part of only 3.
    pJeep->CollisionDamage = 80.0f;
    Frame(0.3f);
    ASSERT_EQ(glue_fake::Get().commands.size(), 1u);
    const GameCommandRecord& c = glue_fake::Get().commands[0];
    EXPECT_EQ(c.nType, 2);
    EXPECT_EQ(c.nCommand, 500);
    EXPECT_EQ(c.iReserve0, 0);
    EXPECT_EQ(c.iReserve1, 12);
    EXPECT_EQ(c.iValues[0], 0);
    EXPECT_EQ(c.iValues[1], 80);
    EXPECT_EQ(c.iValues[2], 20);
    EXPECT_EQ(c.iValues[3], 0);
    // A report uses up both the gathered damage and the ownership mark, so the same impact isn't
    // sent again.
    EXPECT_EQ(pJeep->CollisionDamage, 0.0f);
    EXPECT_EQ(g_UnitSyncOwner[0], 0);
    // A fixed amount carries divisor 1.
    ASSERT_TRUE(Physic::SendUnitDamage(0, 20));
    EXPECT_EQ(glue_fake::Get().commands[1].iValues[1], 20);
    EXPECT_EQ(glue_fake::Get().commands[1].iValues[2], 1);
}

TEST_F(UnitSync, AtMostOneCollisionReportPerPeriodTheLargest) {
    CNotingUnit* pSmall = AddBox(kUnitCar, 0.0f, 0.0f, 0.0f);
    CNotingUnit* pLarge = AddBox(kUnitCar, 100.0f, 0.0f, 0.0f);
    CNotingUnit* pForeign = AddBox(kUnitCar, 200.0f, 0.0f, 0.0f);
    g_UnitSyncOwner = {1, 1, 0};
    pSmall->CollisionDamage = 100.0f;
    pLarge->CollisionDamage = 200.0f;
    pForeign->CollisionDamage = 500.0f;  // not ours to report: dropped
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_TRUE(glue_fake::Get().commands.empty());
    Frame(0.1f);
    ASSERT_EQ(glue_fake::Get().commands.size(), 1u);
    // Unit 1 goes first because its 200 is larger than unit 0's 100. The smaller amount isn't
    // lost: it waits with its owner mark and leaves in the next period.
    EXPECT_EQ(glue_fake::Get().commands[0].iValues[0], 1);
    EXPECT_EQ(glue_fake::Get().commands[0].iValues[1], 200);
    EXPECT_EQ(pForeign->CollisionDamage, 0.0f);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(glue_fake::Get().commands.size(), 1u);
    Frame(0.1f);
    ASSERT_EQ(glue_fake::Get().commands.size(), 2u);
    EXPECT_EQ(glue_fake::Get().commands[1].iValues[0], 0);
}

TEST_F(UnitSync, TeamMatesContactsDoNotCount) {
    frame_fake::Get().teams[kOwnSlot] = 1;
    frame_fake::Get().teams[5] = 1;
    frame_fake::Get().teams[6] = 2;
    CNotingUnit* pCar = AddBox(kUnitCar, 0.0f, 0.0f, 0.0f);
    CNotingUnit* pFriend = AddBox(kUnitCar, 100.0f, 0.0f, 0.0f);
    CNotingUnit* pEnemy = AddBox(kUnitCar, 200.0f, 0.0f, 0.0f);
    pFriend->SeatCount = pEnemy->SeatCount = 1;
    pFriend->Seats[0].Rider = 5;
    pEnemy->Seats[0].Rider = 6;
    Wake(pCar);
    auto contactWith = [](const CPhysicUnit* pOther, float fImpact) {
        CPhysicContact c;
        // A contact is traced to the other unit through its second geom, so it is enough to put
        // the first part's geom of that unit there.
        c.contact.geom.g2 = pOther->Parts[0]->Transforms[0];
        c.ImpactSpeed = fImpact;
        return c;
    };
    pCar->StepContacts = {contactWith(pFriend, 40.0f), contactWith(pEnemy, 7.0f), CPhysicContact{}};
    pCar->StepContacts[2].ImpactSpeed = 3.0f;  // the level
    Frame(0.01f);
    // The friend's 40 is left out, and the enemy's 7 and the level's 3 add up to 10. The frame of
    // 0.01 s is too short for a collision report, so the sum can still be read from the unit.
    EXPECT_FLOAT_EQ(pCar->CollisionDamage, 10.0f);
}

TEST_F(UnitSync, OverturnedGroundUnitsTakeDamageEverySecond) {
    float q[4];
    // A turn of 120 degrees about z takes the unit's up axis to a height of cos 120 = -0.5, so it
    // points downward and the unit counts as overturned. The airplane has the same rotation and
    // differs only in kind.
    frame_test::AxisRotation(q, 0.0f, 0.0f, 1.0f, -120.0f);
    CNotingUnit* pCar = AddBox(kUnitCar, 0.0f, 0.0f, 0.0f, 10.0f, 10.0f, 10.0f, q);
    CNotingUnit* pPlane = AddBox(kUnitAirplane, 100.0f, 0.0f, 0.0f, 10.0f, 10.0f, 10.0f, q);
    Wake(pCar);
    Wake(pPlane);
    for (int i = 0; i < 9; ++i) Frame(0.1f);
    EXPECT_EQ(Commands(20), 0);
    // Nine frames give 0.9 s, and the extra 0.01 brings the total to 1.01, clear of rounding in
    // the sum.
    Frame(0.11f);
    ASSERT_EQ(Commands(20), 1);
    EXPECT_EQ(glue_fake::Get().commands[0].iValues[0], 0);
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    EXPECT_EQ(Commands(20), 2);
}

TEST_F(UnitSync, ABeachedBoatLastLeftByThePlayerLoses10EveryThreeTenthsOfASecond) {
    // Three boats out of the water (no floaters): left by the local player, ridden by it, and left
    // by another player. Only the first is the local player's to report.
    CNotingUnit* pBeached = AddBox(kUnitBoat, 0.0f, 0.0f, 0.0f);
    CNotingUnit* pRidden = AddBox(kUnitBoat, 100.0f, 0.0f, 0.0f);
    CNotingUnit* pOthers = AddBox(kUnitBoat, 200.0f, 0.0f, 0.0f);
    for (CNotingUnit* p : {pBeached, pRidden, pOthers}) p->SeatCount = 1;
    // A seat left by a player holds -1 minus that player's slot, here -4. The extra -1 keeps slot
    // 0 distinguishable, since a plain minus sign would leave it at 0, the value of a player still
    // seated.
    pBeached->Seats[0].Rider = -1 - kOwnSlot;
    pRidden->Seats[0].Rider = kOwnSlot;
    pOthers->Seats[0].Rider = -1 - 7;
    Frame(0.29f);
    EXPECT_EQ(Commands(10), 0);
    Frame(0.02f);
    ASSERT_EQ(Commands(10), 1);
    EXPECT_EQ(glue_fake::Get().commands[0].iValues[0], 0) << "the first boat's index";
    for (int i = 0; i < 3; ++i) Frame(0.1f);
    EXPECT_EQ(Commands(10), 2);
    pBeached->Destroyed = true;
    for (int i = 0; i < 3; ++i) Frame(0.1f);
    EXPECT_EQ(Commands(10), 2) << "a destroyed boat takes no more";
}

TEST_F(UnitSync, PendingStateIsSentOnceTheUnitRests) {
    CNotingUnit* pCar = AddBox(kUnitCar, 0.0f, 0.0f, 0.0f);
    pCar->SeatCount = 1;
    pCar->Seats[0].Rider = -1 - kOwnSlot;  // left by the local player
    pCar->StatePending = true;
    Wake(pCar);
    Frame(0.01f);
    EXPECT_TRUE(frame_fake::Get().states.empty());
    EXPECT_TRUE(pCar->StatePending);
    pCar->EnableBodies(false);
    // The bodies are switched off by hand, so the count of enabled ones has to be taken again for
    // the unit to be seen at rest.
    pCar->CountEnabledBodies();
    Frame(0.01f);
    ASSERT_EQ(frame_fake::Get().states.size(), 1u);
    EXPECT_FALSE(pCar->StatePending);
    // Left by somebody else: the flag is dropped without a report.
    pCar->Seats[0].Rider = -1 - 7;
    // The flag is raised again because the report above cleared it. The state count staying at 1
    // then shows that this time it was dropped without sending.
    pCar->StatePending = true;
    Frame(0.01f);
    EXPECT_EQ(frame_fake::Get().states.size(), 1u);
    EXPECT_FALSE(pCar->StatePending);
}

}  // namespace
