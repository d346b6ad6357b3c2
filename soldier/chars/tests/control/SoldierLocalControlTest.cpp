// The local soldier's control with keys injected into a real window, the camera's mouse values
// set as its messages would set them, the ammunition and session on the recording seams and the
// movement recorded by its stand-in: speeds by weapon, stance and key, the direction of the wish
// velocity, the ammunition and weapon rules of firing, the fire variants, the charge tools with F
// and the turning and idling of a soldier standing still.
#include <cmath>
#include <memory>
#include <vector>

#include <kv/crt/Rand.h>

#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LadderInfo.h"
#include "soldier/chars/LocalSoldier.h"
#include "soldier/chars/tests/SoldierKeyWindow.h"
#include "soldier/chars/tests/SoldierTestSupport.h"
#include "soldier/chars/tests/control/SoldierMoveStandIn.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/fakes/SoldierServicesFake.h"

namespace {

// A weapon number the item table has no row for.
constexpr int kNoDataWeapon = 60;
// Equal to the "500" that ControlTestItems writes into DT02's row. The comparison includes the
// limit: at 500 the rotary gun counts as spun up, at 499 it does not.
constexpr float kRotarySpinUp = 500.0f;

// The demo weapons with a few the control tells apart: a gun without movement penalty whose
// alternative fire is variant 2 (B5), a rotary gun (T2) and a defuse kit (W). Every demo weapon
// has a movement penalty of 12 per cent.
formats::ItemTableText ControlTestItems() {
    formats::ItemTableText table = formats::DemoItemTable();
    // This zero takes the movement penalty off DB05, so its speeds come out as the plain 144 the
    // speed table below is built on, against 144 x 0.88 for DB01.
    soldier_test::WeaponRowOf(table, "DB05", 30, 2).blocks[4][11] = "0";
    // The spin-up limit of the rotary gun; kRotarySpinUp must be changed together with it.
    soldier_test::WeaponRowOf(table, "DT02", 30, 2).blocks[4][16] = "500";
    (void)soldier_test::WeaponRowOf(table, "DW01", 30, 2);
    return table;
}

// Gives each test loaded items, reset recorders, a camera of its own behind the global pointer and
// an open key window. A test sets mouse values on m_camera and keys on m_keys, takes a soldier
// from Ready and runs one frame with Step. Within a test the camera, keys and fakes carry over
// from case to case, so a loop has to set or release what it changed.
class SoldierLocalControl : public soldier_test::SoldierFixture {
protected:
    void SetUp() override {
        SoldierFixture::SetUp();
        // The items have to be loaded before a test looks up a weapon number by its code.
        ASSERT_EQ(soldier_test::LoadItems(ControlTestItems()), 1);
        soldier_fake::Reset();
        soldier_move_test::Reset();
        // Saved before the global is overwritten. m_camera dies with the fixture, so TearDown must
        // put the old pointer back or g_pCamera would dangle.
        m_pSavedCamera = g_pCamera;
        g_pCamera = &m_camera;
        // The idle time is a global, not a field of the soldier, so without this a test would
        // start with the seconds another one left.
        g_fCharIdleTime = 0.0f;
        ASSERT_TRUE(m_keys.Open("KvSoldierLocalControlTest"));
    }
    void TearDown() override {
        m_keys.Close();
        g_pCamera = m_pSavedCamera;
        g_fCharIdleTime = 0.0f;
        soldier_move_test::Reset();
        soldier_fake::Reset();
        SoldierFixture::TearDown();
    }
    // A fresh standing soldier holding the weapon, looking along +z.
    CChar& Ready(int nWeapon) {
        CChar& s = Build();
        // Both weapon fields get the same number, so no weapon change is pending.
        s.m_nWeapon = s.m_nWeaponInHand = static_cast<std::int16_t>(nWeapon);
        // The view direction is m_vAimStart minus m_vAimEnd, the reverse of what the names
        // suggest: (0, 32, 1) - (0, 32, 0) = (0, 0, 1).
        s.m_vAimEnd = CVector3(0.0f, 32.0f, 0.0f);
        s.m_vAimStart = CVector3(0.0f, 32.0f, 1.0f);
        return s;
    }
    // One control step that ran the movement; the wish velocity it was given.
    CVector3 Step(CChar& s) {
        // Drops the wishes of earlier steps, so the size check below counts this step alone.
        soldier_move_test::Reset();
        EXPECT_EQ(ControlLocalChar(&s), 1);
        EXPECT_EQ(soldier_move_test::Wishes().size(), 1u);
        // EXPECT lets the function run on after a failure, so an empty list is caught here before
        // back() would be undefined.
        return soldier_move_test::Wishes().empty() ? CVector3() : soldier_move_test::Wishes().back();
    }
    static float Length(const CVector3& v) { return std::sqrt(v.LengthSq()); }
    // Gives the fake a magazine and spares for one weapon; -1 spares means unlimited. Tests that
    // do not call this leave bAmmunition as the reset set it and still expect shots.
    void Ammunition(int nWeapon, int nRounds, int nSpare) {
        soldier_fake::Get().bAmmunition = true;
        soldier_fake::Get().rounds[nWeapon] = nRounds;
        soldier_fake::Get().spares[nWeapon] = nSpare;
    }

    soldier_test::SoldierKeyWindow m_keys;
    CCamera m_camera;
    CCamera* m_pSavedCamera = nullptr;
};

// Checks the length of the wish velocity, which is 96 times the weapon's speed factor times
// factors for stance, key and sprint. With DB05 that is 96 x 1.5 = 144, sprinting 144 x 1.5 = 216,
// and crouched sideways 144 x 0.3 = 43.2.
TEST_F(SoldierLocalControl, SpeedFollowsWeaponStanceKeyAndSprint) {
    const int nNoPenalty = soldier_test::WeaponNumberOf("DB05");
    const int nDemo = soldier_test::WeaponNumberOf("DB01");
    EXPECT_FLOAT_EQ(GetWeaponMoveSpeed(kNoDataWeapon, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(GetWeaponMoveSpeed(nNoPenalty, 2.0f), 3.0f);
    // A penalty of 12 leaves 88 per cent: 1.5 x 0.88 = 1.32.
    EXPECT_FLOAT_EQ(GetWeaponMoveSpeed(nDemo, 1.0f), 1.5f * 0.88f);
    struct Case {
        const char* szName;
        int nWeapon;
        std::int16_t nStance;
        std::int16_t bSprint;
        int vKey;
        float fSpeed;
        std::int16_t bSprintAfter;
    };
    // The sprint flag before and after stands in each row, because the step itself clears it for
    // crouching or going backwards, and the speed is then the one without the sprint. Sideways has
    // its own factor per stance, 0.55 standing and 0.3 crouched.
    const Case cases[] = {
        {"no weapon data", kNoDataWeapon, CChar::kStanceStand, 0, 'W', 96.0f, 0},
        {"penalty 0", nNoPenalty, CChar::kStanceStand, 0, 'W', 144.0f, 0},
        {"penalty 12", nDemo, CChar::kStanceStand, 0, 'W', 144.0f * 0.88f, 0},
        {"sprinting standing", nNoPenalty, CChar::kStanceStand, 1, 'W', 216.0f, 1},
        {"crouching ends the sprint", nNoPenalty, CChar::kStanceCrouch, 1, 'W', 144.0f * 0.6f, 0},
        {"backwards ends the sprint", nNoPenalty, CChar::kStanceStand, 1, 'S', 144.0f * 0.7f, 0},
        {"sideways standing", nNoPenalty, CChar::kStanceStand, 0, 'A', 144.0f * 0.55f, 0},
        {"sideways crouched", nNoPenalty, CChar::kStanceCrouch, 0, 'D', 144.0f * 0.3f, 0},
        {"prone", nNoPenalty, CChar::kStanceProne, 0, 'S', 144.0f * 0.2f, 0},
        {"swimming", nNoPenalty, CChar::kStanceSwim, 0, 'W', 144.0f * 0.6f, 0},
        {"on a ladder the ladder moves", nNoPenalty, CChar::kStanceLadder, 0, 'W', 0.0f, 0},
        {"no key", nNoPenalty, CChar::kStanceStand, 0, 0, 0.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CChar& s = Ready(c.nWeapon);
        s.m_nStance = c.nStance;
        s.m_bSprint = c.bSprint;
        if (c.vKey != 0) m_keys.Hold(c.vKey);
        EXPECT_NEAR(Length(Step(s)), c.fSpeed, 1e-3f);
        EXPECT_EQ(s.m_bSprint, c.bSprintAfter);
        // The move state follows the key, not the velocity: on the ladder the wish is zero, yet
        // the soldier counts as moving.
        EXPECT_EQ(s.m_nMove, c.vKey != 0 ? CChar::kMoveMoving : CChar::kMoveStill);
        // The window keeps a key down across cases; left held, it would combine with the next
        // case's key.
        if (c.vKey != 0) m_keys.Release(c.vKey);
    }
}

// During a dodge the speed comes from a factor for direction and phase, and the direction flags
// are not read from the keyboard again. Direction 1 starts slow, peaks and slows down: 144 x 0.5 =
// 72 in phase 0, 187.2 in phase 1, 129.6 in phase 3 and 72 again in phase 4.
TEST_F(SoldierLocalControl, ADodgeKeepsItsKeysAndScalesTheSpeedByDirectionAndPhase) {
    const int nNoPenalty = soldier_test::WeaponNumberOf("DB05");
    struct Case {
        std::int16_t nDir, nPhase;
        float fFactor;
    };
    const Case cases[] = {{0, 2, 1.75f}, {2, 0, 1.75f}, {1, 0, 0.5f},
                          {1, 1, 1.3f},  {1, 3, 0.9f},  {1, 4, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.nDir << " phase " << c.nPhase);
        CChar& s = Ready(nNoPenalty);
        s.m_nMove = CChar::kMoveDodge;
        s.m_nDodgeDir = c.nDir;
        s.m_nDodgePhase = c.nPhase;
        s.m_bMoveForward = 1;  // set by the dodge; no key is held now
        EXPECT_NEAR(Length(Step(s)), 144.0f * c.fFactor, 1e-3f);
        // Without a held key an ordinary step would clear this flag; here it must survive, or the
        // dodge would stop halfway.
        EXPECT_EQ(s.m_bMoveForward, 1);
        EXPECT_EQ(s.m_nMove, CChar::kMoveDodge);
    }
}

TEST_F(SoldierLocalControl, ForwardAndSideTurnTheViewByTheLastLegYawInsteadOfAddingUp) {
    CChar& s = Ready(soldier_test::WeaponNumberOf("DB05"));
    m_keys.Hold('W');
    m_keys.Hold('A');
    // The first frame still has the leg yaw target of standing straight; the animation choice then
    // turns the legs 45 degrees to the left for the next frame.
    const CVector3 w1 = Step(s);
    // Forward with sideways is not the sum of two velocities. The view direction is turned by the
    // leg yaw target, still 0 in this frame, so the wish points straight along +z.
    EXPECT_NEAR(w1.x, 0.0f, 1e-4f);
    EXPECT_NEAR(w1.z, 144.0f, 1e-3f);
    EXPECT_FLOAT_EQ(s.m_fLegYawTarget, -45.0f);
    const CVector3 w2 = Step(s);
    // Turned by -45 degrees the wish is about (-101.8, 0, 101.8), whose length is still 144. The
    // sideways factor of 0.55 does not apply while forward is held.
    EXPECT_NEAR(w2.x, -144.0f * std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(w2.z, 144.0f * std::sqrt(0.5f), 1e-3f);
    EXPECT_NEAR(w2.y, 0.0f, 1e-5f);
    m_keys.Release('W');
    // A alone: a right angle to the left of the view, whatever the legs did.
    const CVector3 w3 = Step(s);
    // Sideways alone does take the factor: 144 x 0.55 = 79.2, with nothing left along z.
    EXPECT_NEAR(w3.x, -144.0f * 0.55f, 1e-3f);
    EXPECT_NEAR(w3.z, 0.0f, 1e-3f);
    m_keys.Release('A');
    m_keys.Hold('D');
    EXPECT_NEAR(Step(s).x, 144.0f * 0.55f, 1e-3f);
}

TEST_F(SoldierLocalControl, TheViewTurnsTheSoldierAndAClimberLooksStraight) {
    CChar& s = Ready(0);
    m_camera.m_fYaw = 30.0f;
    m_camera.m_fPitch = -12.0f;
    (void)Step(s);
    // The soldier's yaw is the camera's plus 180 degrees, while the pitch is taken over as it is.
    EXPECT_FLOAT_EQ(s.m_fYaw, 210.0f);
    EXPECT_FLOAT_EQ(s.m_fPitch, -12.0f);
    m_camera.m_fYaw = 400.0f;
    (void)Step(s);
    // The sum is wrapped into one circle: 400 + 180 = 580, less 360 gives 220.
    EXPECT_FLOAT_EQ(s.m_fYaw, 220.0f);
    // Looking down while swimming moves down along the view.
    s.m_nStance = CChar::kStanceSwim;
    // One unit below m_vAimEnd, so the view direction becomes (0, -1, 1) and slopes down.
    s.m_vAimStart = CVector3(0.0f, 31.0f, 1.0f);
    m_keys.Hold('W');
    const CVector3 w = Step(s);
    EXPECT_LT(w.y, 0.0f);
    m_keys.Release('W');
}

TEST_F(SoldierLocalControl, AClimberLooksStraightAndFacesTheLadderItClimbs) {
    // Ladders whose top frames point their Y axis (into the ladder) along +z, +x, -x and -z; the
    // camera looks elsewhere, so only the ladder can give the yaw.
    const float directions[4][3] = {{0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 0, -1}};
    // Owns the ladders, while g_Ladders holds bare pointers to them. Each ladder has its own
    // allocation, so growing this vector does not move it.
    std::vector<std::unique_ptr<LadderInfo>> ladders;
    for (const auto& y : directions) {
        ladders.push_back(std::make_unique<LadderInfo>());
        // Row 1 of the top frame's matrix is its Y axis, the direction the climber faces.
        for (int k = 0; k < 3; ++k) ladders.back()->top.m[1][k] = y[k];
        g_Ladders.push_back(ladders.back().get());
    }
    struct Case {
        const char* szWhat;
        int nLadder;
        float fYaw;
    };
    // The index has to be checked at both ends: 7 lies beyond the ladders added above, and -1
    // means none.
    const Case cases[] = {
        {"a ladder ahead along +z", 0, 180.0f},
        {"a ladder along +x", 1, 90.0f},
        {"a ladder along -x: the far side of the circle", 2, 270.0f},
        {"a ladder along -z", 3, 0.0f},
        {"an index of another level keeps the last yaw", 7, 55.0f},
        {"no ladder keeps the last yaw", -1, 55.0f},
    };
    // Would give a yaw of 190 by the camera rule, a value no case expects, so a step that still
    // followed the camera shows up.
    m_camera.m_fYaw = 10.0f;
    for (const Case& k : cases) {
        CChar& c = Ready(0);
        c.SetYaw(55.0f);
        c.m_nStance = CChar::kStanceLadder;
        // Pitch and leg yaw start away from zero, so the zeros checked below must have been
        // written by the step.
        c.m_fPitch = 20.0f;
        c.m_fLegYawTarget = 30.0f;
        soldier_fake::Get().nCurLadder = k.nLadder;
        (void)Step(c);
        EXPECT_NEAR(c.m_fYaw, k.fYaw, 1e-3f) << k.szWhat;
        EXPECT_FLOAT_EQ(c.m_fPitch, 0.0f) << k.szWhat;
        EXPECT_FLOAT_EQ(c.m_fLegYawTarget, 0.0f) << k.szWhat;
    }
    // Must come before the local vector goes out of scope and frees the ladders the global list
    // points to.
    g_Ladders.clear();
}

TEST_F(SoldierLocalControl, AnEmptyMagazineRefillsWhileIdleAndFiresTheFrameAfter) {
    const int nGun = soldier_test::WeaponNumberOf("DB01");
    const int nRotary = soldier_test::WeaponNumberOf("DT02");
    struct Case {
        const char* szName;
        int nWeapon;
        int nSpare;
        std::int16_t nAction;
        float fSpinUp;
        bool bFirstFrameFires, bSecondFrameFires;
        int nRoundsAfter, nSpareAfter;
    };
    // A refill costs a frame: with one spare the first step takes 0 rounds to 30 and the spare to
    // 0, and the second step fires. Unlimited spares stay at -1. A running reload blocks the
    // refill, and a rotary gun already firing at full spin stops when no spare is left.
    const Case cases[] = {
        {"one spare", nGun, 1, CChar::kActionNone, 0.0f, false, true, 30, 0},
        {"unlimited spares", nGun, -1, CChar::kActionNone, 0.0f, false, true, 30, -1},
        {"no spare", nGun, 0, CChar::kActionNone, 0.0f, false, false, 0, 0},
        {"busy reloading", nGun, 1, CChar::kActionReload, 0.0f, false, false, 0, 1},
        {"a spun-up rotary gun without a spare", nRotary, 0, CChar::kActionFire, kRotarySpinUp, false, false,
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CChar& s = Ready(c.nWeapon);
        Ammunition(c.nWeapon, 0, c.nSpare);
        s.m_nAction = c.nAction;
        s.m_fSpinUp = c.fSpinUp;
        m_camera.m_bLeftButton = true;
        (void)Step(s);
        EXPECT_EQ(s.m_nFireVariant >= 0, c.bFirstFrameFires);
        // Keeps the reload running for the second step whatever the first did to the action, so
        // both frames are tested while busy.
        if (c.nAction == CChar::kActionReload) s.m_nAction = CChar::kActionReload;
        (void)Step(s);
        EXPECT_EQ(s.m_nAction == CChar::kActionFire, c.bSecondFrameFires);
        EXPECT_EQ(s.m_nFireVariant >= 0, c.bSecondFrameFires);
        // Still 30 after the step that fired: the control only starts the shot and does not take
        // the round.
        EXPECT_EQ(soldier_fake::Get().rounds[c.nWeapon], c.nRoundsAfter);
        EXPECT_EQ(soldier_fake::Get().spares[c.nWeapon], c.nSpareAfter);
        m_camera.m_bLeftButton = false;
    }
}

TEST_F(SoldierLocalControl, FiringIsRefusedByStanceActionAndDodgeButARotaryGunKeepsFiring) {
    const int nGun = soldier_test::WeaponNumberOf("DB01");
    const int nRotary = soldier_test::WeaponNumberOf("DT02");
    struct Case {
        const char* szName;
        int nWeapon;
        std::int16_t nStance, nMove, nAction, nDodgeDir, nDodgePhase;
        float fSpinUp;
        bool bFires;
    };
    // A backward dodge, direction 1, allows firing in phase 1 but no longer in phase 2; direction
    // 2 refuses it already in phase 1. Swimming stops an ordinary gun but not a rotary gun that is
    // firing at its full spin-up. The -1 values stand for no dodge.
    const Case cases[] = {
        {"standing", nGun, 0, 0, 0, -1, -1, 0.0f, true},
        {"swimming", nGun, CChar::kStanceSwim, 0, 0, -1, -1, 0.0f, false},
        {"changing weapons", nGun, 0, 0, CChar::kActionWeaponChange, -1, -1, 0.0f, false},
        {"reloading", nGun, 0, 0, CChar::kActionReload, -1, -1, 0.0f, false},
        {"dodging sideways", nGun, 0, CChar::kMoveDodge, 0, 2, 1, 0.0f, false},
        {"early in a backward dodge", nGun, 0, CChar::kMoveDodge, 0, 1, 1, 0.0f, true},
        {"late in a backward dodge", nGun, 0, CChar::kMoveDodge, 0, 1, 2, 0.0f, false},
        {"a spun-up rotary gun while swimming", nRotary, CChar::kStanceSwim, 0, CChar::kActionFire, -1, -1,
         kRotarySpinUp, true},
        {"a rotary gun below its spin-up", nRotary, 0, 0, CChar::kActionFire, -1, -1, kRotarySpinUp - 1.0f,
         false},
    };
    m_camera.m_bLeftButton = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CChar& s = Ready(c.nWeapon);
        s.m_nStance = c.nStance;
        s.m_nMove = c.nMove;
        s.m_nAction = c.nAction;
        s.m_nDodgeDir = c.nDodgeDir;
        s.m_nDodgePhase = c.nDodgePhase;
        s.m_fSpinUp = c.fSpinUp;
        // Every case starts in a sprint, so the last check shows that the button ends it even
        // where the shot is refused.
        s.m_bSprint = 1;
        (void)Step(s);
        EXPECT_EQ(s.m_nFireVariant >= 0, c.bFires);
        EXPECT_EQ(s.m_bSprint, 0) << "the fire button ends a sprint";
    }
}

TEST_F(SoldierLocalControl, TheWeaponTypeChoosesTheFireVariant) {
    struct Case {
        const char* szCode;
        bool bLeft, bRight;
        int nVariant;  // -1: no fire
    };
    // The fire button gives variant 0 for these guns, while the alternative button depends on the
    // weapon: nothing for DB01, 1 for DM01 and DO01, 2 for DB05.
    const Case cases[] = {
        {"DB01", true, false, 0}, {"DB01", false, true, -1}, {"DM01", false, true, 1},
        {"DM01", true, false, 0}, {"DO01", false, true, 1},  {"DB05", false, true, 2},
        {"DB05", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.szCode << (c.bLeft ? " fire" : "") << (c.bRight ? " alternative" : ""));
        CChar& s = Ready(soldier_test::WeaponNumberOf(c.szCode));
        m_camera.m_bLeftButton = c.bLeft;
        m_camera.m_bRightButton = c.bRight;
        (void)Step(s);
        EXPECT_EQ(s.m_nFireVariant, c.nVariant);
        EXPECT_EQ(s.m_nAction == CChar::kActionFire, c.nVariant >= 0);
    }
    // A knife swings one of three variants at random.
    for (unsigned int nSeed : {1u, 2u, 3u, 4u}) {
        CChar& s = Ready(soldier_test::WeaponNumberOf("DA01"));
        // Seeds, draws the expected number and seeds again, so the step meets the same sequence.
        // This works only as long as the knife's choice is the first kv_rand call in the step.
        kv_srand(nSeed);
        const int nExpected = kv_rand() % 3;
        kv_srand(nSeed);
        m_camera.m_bLeftButton = true;
        m_camera.m_bRightButton = false;
        (void)Step(s);
        EXPECT_EQ(s.m_nFireVariant, nExpected) << nSeed;
    }
    // A variant already chosen stays; letting go ends the firing only once no variant is pending.
    CChar& s = Ready(soldier_test::WeaponNumberOf("DM01"));
    // The fire button alone would choose 0 for this weapon, so a 1 that remains shows that the
    // step does not overwrite a pending variant.
    s.m_nFireVariant = 1;
    m_camera.m_bLeftButton = true;
    (void)Step(s);
    EXPECT_EQ(s.m_nFireVariant, 1);
    m_camera.m_bLeftButton = false;
    (void)Step(s);
    EXPECT_EQ(s.m_nAction, CChar::kActionFire);
    // The pending variant is cleared by hand here; with the button up, the next step then drops
    // the fire action.
    s.m_nFireVariant = -1;
    (void)Step(s);
    EXPECT_EQ(s.m_nAction, CChar::kActionNone);
}

// Both demo knives, with the ammunition their rows give (as the inventory's refill sets it), strike
// on the held button, and strike again once a blow has spent their round: a knife whose magazine
// and spares are both empty would never leave the hand.
TEST_F(SoldierLocalControl, TheDemoKnivesStrikeOnTheButtonBlowAfterBlow) {
    for (const char* szCode : {"DA01", "DA02"}) {
        SCOPED_TRACE(szCode);
        const int nKnife = soldier_test::WeaponNumberOf(szCode);
        const ItemData* pItem = g_ItemTable.FindItem(szCode);
        ASSERT_NE(pItem, nullptr);
        ASSERT_NE(pItem->GetWeapon(), nullptr);
        CChar& s = Ready(nKnife);
        // The numbers come from the item row instead of constants, so the test also fails if the
        // demo table gives a knife ammunition it cannot strike again with.
        Ammunition(nKnife, pItem->GetWeapon()->MagazineSize, pItem->GetWeapon()->SpareMagazines);
        m_camera.m_bLeftButton = true;
        (void)Step(s);
        EXPECT_EQ(s.m_nAction, CChar::kActionFire) << "the first blow";
        EXPECT_GE(s.m_nFireVariant, 0);
        // The blow has landed and spent its round; the motion's end let the action go.
        soldier_fake::Get().rounds[nKnife] = 0;
        s.m_nAction = CChar::kActionNone;
        s.m_nFireVariant = -1;
        bool bAgain = false;
        // One step may go to the refill and the next strikes; the third is a margin, and the loop
        // ends at the first blow.
        for (int i = 0; i < 3 && !bAgain; ++i) {
            (void)Step(s);
            bAgain = s.m_nAction == CChar::kActionFire && s.m_nFireVariant >= 0;
        }
        EXPECT_TRUE(bAgain) << "the next blow";
        m_camera.m_bLeftButton = false;
    }
}

TEST_F(SoldierLocalControl, ChargesArePlantedAndDefusedWithFOnlyInsideAnObjectiveZone) {
    struct Case {
        const char* szName;
        const char* szCode;
        bool bInZone, bF, bTyping;
        std::int16_t nAction;
        bool bFireButton;
        bool bUses;
    };
    // F must be down, the zone entered and no text being typed. The rows that expect no use mostly
    // start in the fire action, to show that the step ends it. A weapon change blocks F alone, but
    // F with the fire button goes through.
    const Case cases[] = {
        {"plant inside", "DP04", true, true, false, 0, false, true},
        {"defuse inside", "DW01", true, true, false, 0, false, true},
        {"plant outside", "DP04", false, true, false, CChar::kActionFire, false, false},
        {"F let go", "DP04", true, false, false, CChar::kActionFire, false, false},
        {"F while typing", "DW01", true, true, true, CChar::kActionFire, false, false},
        {"the fire button alone", "DP04", true, false, false, 0, true, false},
        {"F during a weapon change", "DP04", true, true, false, CChar::kActionWeaponChange, false, false},
        {"F and fire during a weapon change", "DP04", true, true, false, CChar::kActionWeaponChange, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CChar& s = Ready(soldier_test::WeaponNumberOf(c.szCode));
        s.m_nAction = c.nAction;
        // Two different values other than zero, so that a kept count, a cleared one and a mix-up
        // of the two can be told apart.
        s.m_nPlantProgress = 3;
        s.m_nUseProgress = 4;
        g_bInObjectiveZone = c.bInZone ? 1 : 0;
        soldier_fake::Get().bTextInputFocused = c.bTyping;
        m_camera.m_bLeftButton = c.bFireButton;
        if (c.bF) m_keys.Hold('F');
        (void)Step(s);
        EXPECT_EQ(s.m_nAction == CChar::kActionFire, c.bUses);
        // Progress lasts only while the tool is in use; any interruption sets both counts back to
        // 0.
        EXPECT_EQ(s.m_nPlantProgress, c.bUses ? 3 : 0);
        EXPECT_EQ(s.m_nUseProgress, c.bUses ? 4 : 0);
        m_keys.Release('F');
    }
}

TEST_F(SoldierLocalControl, StandingStillTurnsWithTheMouseAndStartsTheFidgetAfterFiveSeconds) {
    CChar& s = Ready(0);
    g_fFrameTime = 0.5f;
    m_camera.m_fSmoothedDx = 3.0f;
    (void)Step(s);
    // The rate is a fixed 0.1 with the sign of the mouse movement, scaled neither by the 3.0 nor
    // by the frame time of 0.5.
    EXPECT_FLOAT_EQ(s.m_fTurnRate, 0.1f);
    m_camera.m_fSmoothedDx = -2.5f;
    (void)Step(s);
    EXPECT_FLOAT_EQ(s.m_fTurnRate, -0.1f);
    m_camera.m_fSmoothedDx = 2.0f;  // not above 2: the turn runs out
    g_fFrameTime = 0.04f;
    (void)Step(s);
    // The rate runs back to zero by 1 per second: -0.1 + 0.04 = -0.06.
    EXPECT_NEAR(s.m_fTurnRate, -0.06f, 1e-6f);
    g_fFrameTime = 1.0f;
    (void)Step(s);
    // A whole second would carry -0.06 past zero to 0.94, so the run-out has to stop at 0.
    EXPECT_FLOAT_EQ(s.m_fTurnRate, 0.0f);

    // The idle time ran through all the frames above: 0.5 + 0.5 + 0.04 + 1.0.
    EXPECT_NEAR(g_fCharIdleTime, 2.04f, 1e-5f);
    // Moving starts it over.
    m_keys.Hold('W');
    (void)Step(s);
    EXPECT_EQ(g_fCharIdleTime, 0.0f);
    m_keys.Release('W');
    // The frame time is still 1.0, so these steps bring the idle time to 4 seconds, one short of
    // the fidget.
    for (int i = 0; i < 4; ++i) {
        (void)Step(s);
        EXPECT_EQ(s.m_nAction, CChar::kActionNone) << i;
    }
    // The fifth second starts the fidget, and the count starts over for the next.
    (void)Step(s);
    EXPECT_EQ(s.m_nAction, CChar::kActionIdle);
    EXPECT_EQ(g_fCharIdleTime, 0.0f);
    m_keys.Hold('D');
    (void)Step(s);
    EXPECT_EQ(s.m_nAction, CChar::kActionNone) << "moving ends the fidget";
}

TEST_F(SoldierLocalControl, ADirectionKeyEndsAGestureAndAsksForTheFirstPersonView) {
    CChar& s = Ready(0);
    s.m_nMove = CChar::kMoveGesture;
    s.m_nAction = CChar::kActionGesture;
    g_fCharIdleTime = 3.0f;
    (void)Step(s);
    EXPECT_EQ(s.m_nMove, CChar::kMoveGesture) << "standing still keeps the gesture";
    EXPECT_EQ(g_fCharIdleTime, 3.0f) << "a gesture holds the idle time";
    m_keys.Hold('S');
    (void)Step(s);
    EXPECT_EQ(s.m_nMove, CChar::kMoveMoving);
    EXPECT_NE(s.m_nAction, CChar::kActionGesture);
    // The whole list is compared, and it has been filling since SetUp: the step without a key must
    // have asked for nothing, and the step with one exactly once.
    EXPECT_EQ(soldier_fake::Get().calls, (std::vector<std::string>{"SetViewTransition 1"}));
}

TEST_F(SoldierLocalControl, ARiderIsLeftAloneAndTheDeadOnlyFall) {
    struct Case {
        std::int16_t nStance, nMove;
        std::size_t nMoves;
    };
    const Case cases[] = {
        {CChar::kStanceRiding, 0, 0u}, {0, CChar::kMoveDead, 1u}, {0, CChar::kMoveBlast, 1u}};
    // Key and button stay down through all cases, so the cleared flag and idle action below show
    // that input is ignored.
    m_keys.Hold('W');
    m_camera.m_bLeftButton = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stance " << c.nStance << " move " << c.nMove);
        CChar& s = Ready(soldier_test::WeaponNumberOf("DB01"));
        s.m_nStance = c.nStance;
        s.m_nMove = c.nMove;
        soldier_move_test::Reset();
        // Called directly because Step expects a return of 1 and exactly one movement. Here the
        // result is 0, and a rider gets no movement at all, while a dead or blasted soldier gets
        // one with a zero wish.
        EXPECT_EQ(ControlLocalChar(&s), 0);
        ASSERT_EQ(soldier_move_test::Wishes().size(), c.nMoves);
        for (const CVector3& w : soldier_move_test::Wishes()) EXPECT_EQ(w.LengthSq(), 0.0f);
        EXPECT_EQ(s.m_bMoveForward, 0);
        EXPECT_EQ(s.m_nAction, CChar::kActionNone);
    }
    EXPECT_EQ(ControlLocalChar(nullptr), 0);
}

}  // namespace
