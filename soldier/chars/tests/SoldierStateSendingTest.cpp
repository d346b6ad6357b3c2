// The local soldier's state records on the capturing session seam: the bytes of the record, when
// one goes out (interval, long frames, riding, watching), the death report after landing, the aim
// length and direction, and the record of a soldier that has no place yet.
#include <cstring>
#include <limits>
#include <vector>

#include "engine/services/CharData.h"
#include "game/leveldata/PlayerSpawn.h"
#include "physics/services/GlueFrame.h"
#include "soldier/chars/LocalSoldier.h"
#include "soldier/chars/tests/SoldierListSupport.h"
#include "soldier/services/LocalControlValues.h"

namespace {

// Drives SendCharState one frame at a time for the local soldier and checks what reaches the fake
// session. Frame time collects in g_fSendStateTimer, and once g_fSendStateInterval is filled one
// interval is taken off and the frame answers -1; it answers 1 while the interval is still filling
// and 0 when sending is suspended. An answer of -1 does not prove that a record went out, so the
// tests count the captured moves as well. The timer, the death flag and the fake are shared by all
// tests, so the fixture must reset them around each one.
constexpr int kOwn = 5;
using Bytes = std::vector<unsigned char>;

class SoldierStateSending : public soldier_test::SoldierListFixture {
protected:
    void SetUp() override {
        SoldierListFixture::SetUp();
        Session(kOwn);
        Occupy(kOwn);
        Occupy(kOther);
        Alloc();
        CharData::SpawnChar(kOwn, &m_spawn);
        ASSERT_NE(CharData::GetLocalChar(), nullptr);
        m_pOwn = CharData::GetLocalChar();
        // An aim of length 1 along +z, which tests that say nothing about the aim rely on.
        m_pOwn->m_vAimEnd = CVector3(0.0f, 30.0f, 0.0f);
        m_pOwn->m_vAimStart = CVector3(0.0f, 30.0f, 1.0f);
        // Commands recorded during the set-up must not count, since the death test compares the
        // whole list.
        soldier_fake::Get().calls.clear();
        g_fSendStateTimer = 0.0f;
        g_fSendStateInterval = 0.2f;
        g_bDeathReportDue = 0;
    }
    void TearDown() override {
        g_fSendStateTimer = 0.0f;
        g_bDeathReportDue = 0;
        SoldierListFixture::TearDown();
    }
    // One frame of the given length; what SendCharState answered.
    static std::int16_t Frame(float fFrameTime) {
        // SendCharState takes no argument and reads the elapsed time from this global. With the
        // interval at 0.2, Frame(0.2f) on an empty timer makes exactly one record due.
        g_fFrameTime = fFrameTime;
        return SendCharState();
    }
    static std::vector<soldier_fake::State::SentMove>& Sent() { return soldier_fake::Get().moves; }
    static Bytes BytesOf(const soldier_fake::State::SentMove& sent) {
        return Bytes(sent.record.bytes, sent.record.bytes + SoldierSession::kCharStateBytes);
    }
    // A second occupied slot, there to be the soldier that the local player watches.
    static constexpr int kOther = 9;
    PlayerSpawn m_spawn;
    CChar* m_pOwn = nullptr;
};

TEST_F(SoldierStateSending, TheRecordCarriesTheSoldierFieldByField) {
    CChar& c = *m_pOwn;
    c.m_bMoveForward = 1;
    c.m_bMoveLeft = 1;
    c.m_vAimStart = CVector3(0.0f, 30.0f, 2.0f);  // aim length 2
    c.m_bTriggerHeld = 1;
    c.m_vPos = CVector3(1.0f, 2.0f, 3.0f);
    c.m_fYaw = 90.0f;
    c.m_fPitch = -1.0f;
    c.m_fTurnRate = 0.5f;
    c.m_fLean = 0.25f;
    g_fCrosshairSpread = 10.0f;
    g_fStamina = 100.0f;
    c.m_bSprint = 1;
    c.m_nFireVariant = -1;
    const int nWeapon = c.m_nWeaponInHand;
    struct Case {
        const char* szName;
        std::int16_t nStance, nMove, nAction;
        std::int32_t nStance5;
        bool bAmmunition;
        Bytes expected;
    };
    // Each expected record is 72 bytes long, numbers low byte first: yaw 90 is 0x42B40000 and so
    // appears as 00 00 B4 42. The ladder case shows m_nStance5State (2) taking the place of both
    // move and action; the standing case keeps the same value there, yet sends its own move 1 and
    // action 0.
    const Case cases[] = {
        {"on a ladder without an ammunition entry",
         CChar::kStanceLadder,
         CChar::kMoveMoving,
         CChar::kActionFire,
         2,
         false,
         {
             0x05, 0x00, 1,    0,    1,    0,    0,    0,     // slot, W S A D, 0
             0,    0,    0,    0,    0,    0,    0,    0,     // elevation and heading: the sender's
             0x00, 0x00, 0x00, 0x40,                          // aim length 2
             0x05, 0x00, 0x02, 0x00, 0x02, 0x00, 0x01, 0x00,  // stance 5, climbing twice, trigger
             0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40,  // position
             0x00, 0x00, 0xB4, 0x42, 0x00, 0x00, 0x80, 0xBF,                          // yaw 90, pitch -1
             0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3E,  // turn rate 0.5, lean 0.25
             0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xC8, 0x42,  // crosshair 10, stamina 100
             0x01, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // sprint, variant -1, no ammunition
         }},
        {"standing with unlimited spares",
         CChar::kStanceStand,
         CChar::kMoveMoving,
         CChar::kActionNone,
         2,
         true,
         {
             0x05, 0x00, 1,    0,    1,    0,    0,    0,     //
             0,    0,    0,    0,    0,    0,    0,    0,     //
             0x00, 0x00, 0x00, 0x40,                          //
             0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00,  // stance 0, move 1, action 0
             0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x40, 0x40,  //
             0x00, 0x00, 0xB4, 0x42, 0x00, 0x00, 0x80, 0xBF,                          //
             0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x80, 0x3E,                          //
             0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xC8, 0x42,                          //
             0x01, 0xFF, 0xFF, 0xFF, 0x1D, 0x00, 0x00, 0x00,                          // spares -1, 29 rounds
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.szName);
        Sent().clear();
        c.m_nStance = k.nStance;
        c.m_nMove = k.nMove;
        c.m_nAction = k.nAction;
        c.m_nStance5State = k.nStance5;
        // Rounds and spares are filled in for both cases, so the zeros expected on the ladder come
        // from the missing ammunition entry and not from empty counts.
        soldier_fake::Get().bAmmunition = k.bAmmunition;
        soldier_fake::Get().rounds[nWeapon] = 29;
        soldier_fake::Get().spares[nWeapon] = -1;
        EXPECT_EQ(Frame(0.2f), -1);
        ASSERT_EQ(Sent().size(), 1u);
        EXPECT_EQ(BytesOf(Sent()[0]), k.expected);
        // The direction is handed over beside the record and is already normalised: (0, 0, 2)
        // divided by its length 2. The two angle fields in the bytes are still zero at this point.
        EXPECT_FLOAT_EQ(Sent()[0].aim[2], 1.0f);
    }
}

TEST_F(SoldierStateSending, OneRecordPerDueFrameAndNoneWhileRidingOrWatching) {
    // A long frame sends one record and leaves the rest, so the next frame sends again.
    EXPECT_EQ(Frame(0.5f), -1);
    // The timer goes from 0.5 to 0.3 after the first record and to 0.1 after the second, which
    // needs no new time at all. Adding 0.05 makes 0.15, short of the interval, so the third frame
    // sends nothing.
    EXPECT_EQ(Sent().size(), 1u);
    EXPECT_NEAR(g_fSendStateTimer, 0.3f, 1e-6f);
    EXPECT_EQ(Frame(0.0f), -1);
    EXPECT_EQ(Sent().size(), 2u);
    EXPECT_EQ(Frame(0.05f), 1);
    EXPECT_EQ(Sent().size(), 2u);
    const float fTimer = g_fSendStateTimer;

    struct Case {
        const char* szName;
        bool bSession;
        bool bRiding;
        bool bWatching;
    };
    const Case cases[] = {{"riding", true, true, false},
                          {"watching another soldier", true, false, true},
                          {"without a session", false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // All three conditions are set anew in every case, so that none carries over from the case
        // before.
        soldier_fake::Get().bSession = c.bSession;
        m_pOwn->m_nStance = c.bRiding ? CChar::kStanceRiding : CChar::kStanceStand;
        g_pLocalChar = c.bWatching ? CharData::GetChar(kOther) : m_pOwn;
        // A full second would make a record due if the timer ran, so the unchanged 0.15 shows that
        // suspended time is not saved up for a burst of records later.
        EXPECT_EQ(Frame(1.0f), 0);
        EXPECT_EQ(g_fSendStateTimer, fTimer) << "the timer stands";
        EXPECT_EQ(Sent().size(), 2u);
    }
}

TEST_F(SoldierStateSending, ADeathInTheAirIsReportedOnceOnLanding) {
    CChar& c = *m_pOwn;
    // SetUp leaves g_bDeathReportDue at 0, so one living frame has to come before the death.
    EXPECT_EQ(Frame(0.2f), -1);  // alive: the next death is to be reported
    c.m_nMove = CChar::kMoveDead;
    c.m_bOnGround = 0;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame(0.2f), -1);
    EXPECT_EQ(Sent().size(), 4u) << "falling, the dead soldier keeps sending";
    EXPECT_TRUE(soldier_fake::Get().calls.empty());
    // Landing sends one last record, the fifth, together with the death command.
    c.m_bOnGround = 1;
    EXPECT_EQ(Frame(0.2f), -1);
    EXPECT_EQ(Sent().size(), 5u);
    EXPECT_EQ(soldier_fake::Get().calls, (std::vector<std::string>{"SendGameCommand 154 0 0"}));
    // These frames still answer -1 because the interval runs out as usual; only the unchanged
    // count shows the silence.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame(0.2f), -1);
    EXPECT_EQ(Sent().size(), 5u) << "nothing more until it lives again";
    c.m_nMove = CChar::kMoveStill;
    EXPECT_EQ(Frame(0.2f), -1);
    EXPECT_EQ(Sent().size(), 6u);
    EXPECT_EQ(soldier_fake::Get().calls.size(), 1u);
}

TEST_F(SoldierStateSending, TheAimTravelsAsLengthAndUnitDirection) {
    struct Case {
        const char* szName;
        CVector3 vAim;  // start minus end
        float fLength;
        CVector3 vDirection;
    };
    const Case cases[] = {
        {"level", CVector3(0.0f, 0.0f, 3.0f), 3.0f, CVector3(0.0f, 0.0f, 1.0f)},
        {"30 degrees down", CVector3(0.0f, -1.0f, 1.7320508f), 2.0f, CVector3(0.0f, -0.5f, 0.8660254f)},
        {"no aim", CVector3(), 0.0f, CVector3()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        Sent().clear();
        // Start is built as end plus aim because the sender measures from end to start. For the
        // slanted case the length is the root of 0 + 1 + 3, which is 2, and the direction is the
        // aim halved. A zero aim must give a zero direction, not the NaN of a division by zero.
        m_pOwn->m_vAimStart = m_pOwn->m_vAimEnd.Add(c.vAim);
        ASSERT_EQ(Frame(0.2f), -1);
        ASSERT_EQ(Sent().size(), 1u);
        float fLength = -1.0f;
        // The length sits at offset 16, behind 8 bytes of slot and movement keys and 8 bytes for
        // the two angles.
        std::memcpy(&fLength, Sent()[0].record.bytes + 16, sizeof fLength);
        EXPECT_NEAR(fLength, c.fLength, 1e-5f);
        EXPECT_NEAR(Sent()[0].aim[0], c.vDirection.x, 1e-5f);
        EXPECT_NEAR(Sent()[0].aim[1], c.vDirection.y, 1e-5f);
        EXPECT_NEAR(Sent()[0].aim[2], c.vDirection.z, 1e-5f);
    }
}

TEST_F(SoldierStateSending, ASoldierWithoutAPlaceIsNeverAnnounced) {
    // This bit pattern is a NaN and marks a coordinate that has not been set. A NaN compares
    // unequal even to itself, so the marker can be recognised only by its bits, and it is copied
    // in as bits here.
    const std::uint32_t nMarker = 0xFFC00000u;
    float fMarker = 0.0f;
    std::memcpy(&fMarker, &nMarker, sizeof fMarker);
    for (int nAxis = 0; nAxis < 3; ++nAxis) {
        SCOPED_TRACE(nAxis);
        // A valid position is restored first, so that one marked axis alone has to hold the record
        // back.
        m_pOwn->m_vPos = CVector3(1.0f, 2.0f, 3.0f);
        (nAxis == 0 ? m_pOwn->m_vPos.x : nAxis == 1 ? m_pOwn->m_vPos.y : m_pOwn->m_vPos.z) = fMarker;
        EXPECT_EQ(Frame(0.25f), -1);
        EXPECT_TRUE(Sent().empty());
        // Each withheld record still costs 0.2 of the 0.25 added, so the remainder grows from 0.05
        // to 0.10 and 0.15 over the three axes.
        EXPECT_NEAR(g_fSendStateTimer, 0.05f * static_cast<float>(nAxis + 1), 1e-6f)
            << "the interval is used up";
    }
    // Another NaN is a position like any other here; the receivers refuse it.
    m_pOwn->m_vPos = CVector3(std::numeric_limits<float>::quiet_NaN(), 2.0f, 3.0f);
    // The timer reaches 0.40 here, but one frame still sends a single record.
    EXPECT_EQ(Frame(0.25f), -1);
    EXPECT_EQ(Sent().size(), 1u);
}

}  // namespace
