// The local soldier's actions under the busy table and the stamina rules, with the keys of a dodge
// injected into a real window, and the game events they send captured by the session fake.
#include <cstring>
#include <memory>

#include "soldier/chars/CharActions.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/WeaponMotionTable.h"
#include "soldier/chars/tests/SoldierKeyWindow.h"
#include "soldier/chars/tests/SoldierTestSupport.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/fakes/SoldierServicesFake.h"

namespace {

// Gives each test an open session with own slot 5 and a real window whose held keys the actions
// can read. The tests call the free action functions on a soldier from Build(), then check the
// soldier's fields, the global stamina and zoom, and the events recorded by the session fake.
// Expected slot numbers in the event checks come from the 5 set here.
class SoldierActionsTest : public soldier_test::SoldierFixture {
protected:
    void SetUp() override {
        SoldierFixture::SetUp();
        // The reset comes before the two assignments because it puts the fake back to its starting
        // state, and would wipe them if it came later.
        soldier_fake::Reset();
        soldier_fake::Get().bSession = true;
        soldier_fake::Get().nOwnSlot = 5;
        // A fatal failure in SetUp makes gtest skip the test body, so no key test runs without its
        // window. TearDown still runs.
        ASSERT_TRUE(m_keys.Open("KvSoldierActionsTest"));
    }
    void TearDown() override {
        m_keys.Close();
        soldier_fake::Reset();
        SoldierFixture::TearDown();
    }
    void Hold(int vk) { m_keys.Hold(vk); }
    void Release(int vk) { m_keys.Release(vk); }
    soldier_test::SoldierKeyWindow m_keys;
};

// The answer depends on stance, move and action state together, so each row sets all three. The
// same state can block one action and allow another: jumping refuses a gesture but not a reload.
TEST_F(SoldierActionsTest, TheBusyTableDecidesEachAction) {
    struct Case {
        SoldierAction action;
        std::int16_t nStance, nMove, nAction;
        bool bBusy;
    };
    // Dodge is refused while swimming but allowed to a crouched soldier on the move. Jump is
    // refused when crouched, yet a blast move with a reload running does not stop it.
    const Case cases[] = {
        {SoldierAction::Reload, 0, CChar::kMoveJump, 0, false},  // reload while jumping
        {SoldierAction::Reload, 0, CChar::kMoveDodge, 0, true},
        {SoldierAction::Reload, 0, 0, CChar::kActionDodge, true},
        {SoldierAction::Reload, 0, 0, CChar::kActionGesture, false},
        {SoldierAction::Reload, CChar::kStanceRiding, 0, 0, true},
        {SoldierAction::Reload, CChar::kStanceProne, 0, CChar::kActionIdle, false},
        {SoldierAction::Gesture, 0, CChar::kMoveJump, 0, true},
        {SoldierAction::Gesture, 0, CChar::kMoveGesture, 0, false},
        {SoldierAction::Dodge, CChar::kStanceSwim, 0, 0, true},
        {SoldierAction::Dodge, CChar::kStanceCrouch, CChar::kMoveMoving, CChar::kActionIdle, false},
        {SoldierAction::Jump, CChar::kStanceCrouch, 0, 0, true},
        {SoldierAction::Jump, 0, CChar::kMoveBlast, CChar::kActionReload, false},
        {SoldierAction::Jump, 0, CChar::kMoveDodge, 0, true},
        {SoldierAction::Jump, 0, CChar::kMoveGesture, CChar::kActionFire, false},
    };
    for (const Case& c : cases) {
        CChar& s = Build();
        s.m_nStance = c.nStance;
        s.m_nMove = c.nMove;
        s.m_nAction = c.nAction;
        EXPECT_EQ(IsBusyFor(s, c.action), c.bBusy)
            << static_cast<int>(c.action) << " " << c.nStance << " " << c.nMove << " " << c.nAction;
    }
}

// A refused reload must have no side effects. The jumping soldier reloads and loses the zoom; the
// dodging one keeps both its action and the zoom.
TEST_F(SoldierActionsTest, ReloadStartsWhileJumpingAndEndsTheZoom) {
    CChar& s = Build();
    s.m_nMove = CChar::kMoveJump;
    g_bZoomed = true;
    StartReload(&s);
    EXPECT_EQ(s.m_nAction, CChar::kActionReload);
    EXPECT_FALSE(g_bZoomed);
    CChar& d = Build();
    d.m_nMove = CChar::kMoveDodge;
    d.m_nAction = CChar::kActionDodge;
    g_bZoomed = true;
    StartReload(&d);
    EXPECT_EQ(d.m_nAction, CChar::kActionDodge);
    EXPECT_TRUE(g_bZoomed);
}

// The limit is inclusive: 19.9 leaves move and velocity untouched, while 20.0 jumps and leaves 0.
// The second argument becomes the upward velocity.
TEST_F(SoldierActionsTest, JumpNeedsTwentyStaminaAndSpendsIt) {
    CChar& s = Build();
    g_fStamina = 19.9f;
    Jump(&s, 300.0f);
    EXPECT_EQ(s.m_nMove, CChar::kMoveStill);
    EXPECT_FLOAT_EQ(s.m_vMoveVelocity.y, 0.0f);
    g_fStamina = 20.0f;
    Jump(&s, 300.0f);
    EXPECT_EQ(s.m_nMove, CChar::kMoveJump);
    EXPECT_FLOAT_EQ(s.m_vMoveVelocity.y, 300.0f);
    EXPECT_EQ(s.m_nLowerMotion, 210);
    EXPECT_FLOAT_EQ(g_fStamina, 0.0f);
    // In the air, or off the ground: no second jump.
    g_fStamina = 100.0f;
    Jump(&s, 300.0f);
    EXPECT_FLOAT_EQ(s.m_vMoveVelocity.y, 300.0f);
    CChar& t = Build();
    // Clearing the ground flag is enough to refuse the jump, even though the move state is not
    // kMoveJump.
    t.m_bOnGround = 0;
    Jump(&t, 300.0f);
    EXPECT_EQ(t.m_nMove, CChar::kMoveStill);
    // Backward key alone: the backward jump.
    CChar& b = Build();
    // Jump reads the key itself, not m_bMoveBack: with 'S' down the lower motion is 209 instead of
    // 210.
    Hold('S');
    Jump(&b, 300.0f);
    EXPECT_EQ(b.m_nLowerMotion, 209);
}

// A dodge needs a held direction key, 30 stamina and a stance that allows that direction. When one
// is lacking, the soldier stays still and no event goes out, which is why exactly one event is
// expected after the first successful dodge.
TEST_F(SoldierActionsTest, DodgeFollowsTheHeldKeyAndAnnouncesIt) {
    CChar& s = Build();
    g_fStamina = 100.0f;
    StartDodge(&s);  // no key: nothing
    EXPECT_EQ(s.m_nMove, CChar::kMoveStill);
    EXPECT_FLOAT_EQ(g_fStamina, 100.0f);
    Hold('A');
    // With the key now held, stamina is the one obstacle left: 29.9 refuses, while 30.0 is
    // accepted and spent down to 0.
    g_fStamina = 29.9f;
    StartDodge(&s);
    EXPECT_EQ(s.m_nMove, CChar::kMoveStill);
    g_fStamina = 30.0f;
    // Starting in first person makes the forced switch to third person visible, along with the
    // camera call checked below.
    s.m_nView = CChar::kViewFirstPerson;
    StartDodge(&s);
    EXPECT_EQ(s.m_nMove, CChar::kMoveDodge);
    EXPECT_EQ(s.m_nAction, CChar::kActionDodge);
    EXPECT_EQ(s.m_nDodgeDir, 2);
    EXPECT_EQ(s.m_nDodgePhase, 0);
    // The test does not set this flag, so the dodge itself has to turn the held 'A' into leftward
    // movement.
    EXPECT_EQ(s.m_bMoveLeft, 1);
    EXPECT_EQ(s.m_nView, CChar::kViewThirdPerson);
    EXPECT_FLOAT_EQ(g_fStamina, 0.0f);
    ASSERT_EQ(soldier_fake::Get().events.size(), 1u);
    // The event's argument repeats m_nDodgeDir, so the receiver learns the direction: 2 for left
    // here.
    const soldier_fake::EventView v = soldier_fake::ViewOfEvent(soldier_fake::Get().events[0]);
    EXPECT_EQ(v.nSlot, 5);
    EXPECT_EQ(v.nCode, 300);
    EXPECT_EQ(v.nArgument, 2);
    EXPECT_EQ(soldier_fake::Get().calls.back(), "ClearFirstPersonCamera");
    // 'A' has to be up before 'S' goes down, so that the next dodge sees the backward key alone.
    Release('A');
    // Backward: only the legs dodge; the upper body keeps its idle fidget.
    CChar& b = Build();
    b.m_nAction = CChar::kActionIdle;
    g_fStamina = 100.0f;
    Hold('S');
    StartDodge(&b);
    EXPECT_EQ(b.m_nMove, CChar::kMoveDodge);
    EXPECT_EQ(b.m_nAction, CChar::kActionIdle);
    EXPECT_EQ(b.m_nDodgeDir, 1);
    // Prone: only sideways.
    CChar& p = Build();
    // 'S' is still held, so this asks for the same backward dodge that the standing soldier was
    // just granted. The stance is what refuses it.
    p.m_nStance = CChar::kStanceProne;
    StartDodge(&p);
    EXPECT_EQ(p.m_nMove, CChar::kMoveStill);
}

// The refused values 10 and -1 must leave the soldier still and send nothing, so the single event
// counted later belongs to gesture 4.
TEST_F(SoldierActionsTest, GestureRefusesABadIndexAndAnnouncesAGoodOne) {
    CChar& s = Build();
    s.m_nView = CChar::kViewFirstPerson;
    StartGesture(&s, 10);
    StartGesture(&s, -1);
    EXPECT_EQ(s.m_nMove, CChar::kMoveStill);
    EXPECT_TRUE(soldier_fake::Get().events.empty());
    StartGesture(&s, 4);
    EXPECT_EQ(s.m_nMove, CChar::kMoveGesture);
    EXPECT_EQ(s.m_nAction, CChar::kActionGesture);
    EXPECT_EQ(s.m_nGesture, 4);
    EXPECT_EQ(s.m_nView, CChar::kViewThirdPerson);
    // Both motion ids are set by StartGesture itself, without a call to ChooseCharAnimation in
    // between.
    EXPECT_EQ(s.m_nLowerMotion, WeaponMotion::GestureLower(4));
    EXPECT_EQ(s.m_nUpperMotion, WeaponMotion::GestureUpper(4));
    ASSERT_EQ(soldier_fake::Get().events.size(), 1u);
    EXPECT_EQ(soldier_fake::ViewOfEvent(soldier_fake::Get().events[0]).nCode, 400);
    EXPECT_EQ(soldier_fake::ViewOfEvent(soldier_fake::Get().events[0]).nArgument, 4);
    // Without a session nothing is sent; busy (jumping) refuses.
    soldier_fake::Get().bSession = false;
    CChar& j = Build();
    j.m_nMove = CChar::kMoveJump;
    StartGesture(&j, 1);
    EXPECT_EQ(j.m_nMove, CChar::kMoveJump);
    EXPECT_EQ(soldier_fake::Get().events.size(), 1u);
}

}  // namespace

namespace {

using soldier_test::WeaponNumberOf;

// A firearm counts as usable even when empty, while thrown weapons and mines need a round or a
// spare. Numbers outside the item table are refused whatever the ammunition says.
TEST_F(SoldierActionsTest, UsableWeaponsByAmmunitionAndTypeLetter) {
    const int nCarbine = WeaponNumberOf("DB01"), nFlash = WeaponNumberOf("DO01"), nMine = WeaponNumberOf("DL01");
    // bAmmunition is not set yet, so even the carbine, which needs no rounds, is refused.
    EXPECT_FALSE(IsWeaponUsable(nCarbine));  // no inventory yet
    soldier_fake::State& f = soldier_fake::Get();
    f.bAmmunition = true;
    struct Case {
        int nWeapon, nRounds, nSpare;
        bool bUsable;
    };
    // A spare count of -1 stands for an unlimited supply, so a check for spares greater than 0
    // would wrongly refuse the mine in that row.
    const Case cases[] = {
        {nCarbine, 0, 0, true},   // a firearm without rounds is still usable
        {nFlash, 0, 0, false},    // a thrown weapon without any is not
        {nFlash, 1, 0, true},
        {nMine, 0, 2, true},
        {nMine, 0, -1, true},     // unlimited
        {nMine, 0, 0, false},
        {64, 5, 5, false},        // beyond the item table
        {-1, 5, 5, false},
    };
    for (const Case& c : cases) {
        // The guard keeps -1 from indexing the fake's arrays. Number 64 does pass and gets 5
        // rounds and 5 spares, so its refusal comes from the missing item and not from missing
        // ammunition.
        if (c.nWeapon >= 0 && c.nWeapon < 65) {
            f.rounds[c.nWeapon] = c.nRounds;
            f.spares[c.nWeapon] = c.nSpare;
        }
        EXPECT_EQ(IsWeaponUsable(c.nWeapon), c.bUsable) << c.nWeapon << " " << c.nRounds << " " << c.nSpare;
    }
}

// The second argument says how to read the number: 1 means a weapon number, 0 an equipment slot as
// long as there is a session.
TEST_F(SoldierActionsTest, ProneUsableWeaponsByNumberOrEquipmentSlot) {
    struct Case {
        const char* szCode;
        bool bProne;
    };
    // DA01 and DA02 share their letters but differ in the result, so the type letter alone does
    // not decide.
    for (const Case c : {Case{"DA01", true}, Case{"DA02", false}, Case{"DP04", false}, Case{"DB01", true},
                         Case{"DO01", true}}) {
        EXPECT_EQ(IsProneUsableWeapon(WeaponNumberOf(c.szCode), 1), c.bProne) << c.szCode;
    }
    EXPECT_FALSE(IsProneUsableWeapon(64, 1));
    EXPECT_FALSE(IsProneUsableWeapon(-3, 1));
    // With a session and byWeapon 0 the number is an equipment slot of the own side.
    soldier_fake::Get().equipment[2] = WeaponNumberOf("DP04");
    // Slot 2 holds a refused weapon and slot 3 an accepted one, so the two results below show that
    // the slot's content is judged.
    soldier_fake::Get().equipment[3] = WeaponNumberOf("DB01");
    EXPECT_FALSE(IsProneUsableWeapon(2, 0));
    EXPECT_TRUE(IsProneUsableWeapon(3, 0));
    EXPECT_FALSE(IsProneUsableWeapon(4, 0));  // an empty slot
    soldier_fake::Get().bSession = false;
    // Without a session there is no equipment to look up, so the number is taken as a weapon even
    // though the argument is 0.
    EXPECT_TRUE(IsProneUsableWeapon(WeaponNumberOf("DB01"), 0));
}

}  // namespace

namespace {

// The zoom's field of view sits at byte 28 of the event record. Copying the bytes avoids a
// misaligned or wrongly typed read; the offset must stay in step with the code that fills the
// record.
float ZoomFieldOf(const SoldierSession::GameEventRecord& r) {
    float f = 0.0f;
    std::memcpy(&f, r.bytes + 28, 4);
    return f;
}

// Each press moves one step and sends event 500, with argument 1 while zoomed and 0 when off. A
// two-step weapon runs 20, 10, off; a one-step weapon runs 20, off, 20.
TEST_F(SoldierActionsTest, ScopeZoomStepsByTypeLetterAndAnnouncesEachChange) {
    ASSERT_EQ(soldier_test::LoadItems(soldier_test::ActionTestItems()), 1);
    // Each press's zoom afterwards: 0 off, else the zoom's field of view.
    struct Case {
        const char* szCode;
        float presses[3];
    };
    const Case cases[] = {
        {"DG01", {20.0f, 10.0f, 0.0f}},  // two steps, then off
        {"DG03", {20.0f, 0.0f, 20.0f}},  // a fourth character '3': one step
        {"DG3", {20.0f, 10.0f, 0.0f}},   // no fourth character to be '3'
        {"DE01", {20.0f, 0.0f, 20.0f}},
        {"DJ01", {20.0f, 0.0f, 20.0f}},
        {"DK01", {20.0f, 0.0f, 20.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szCode);
        // Resetting per weapon restarts the event count, so press i must leave exactly i + 1
        // events. It also clears the session and slot, which therefore have to be set again.
        soldier_fake::Reset();
        soldier_fake::Get().bSession = true;
        soldier_fake::Get().nOwnSlot = 5;
        // One-step weapons end their three presses zoomed, so the next case relies on this setup
        // to begin with the zoom off.
        CChar& s = Build();
        s.m_nWeaponInHand = static_cast<std::int16_t>(soldier_test::WeaponNumberOf(c.szCode));
        for (int i = 0; i < 3; ++i) {
            ToggleScopeZoom(&s);
            EXPECT_EQ(g_bZoomed, c.presses[i] != 0.0f) << "press " << i;
            if (c.presses[i] != 0.0f) {
                EXPECT_FLOAT_EQ(g_fZoomFieldOfView, c.presses[i]) << "press " << i;
            }
            ASSERT_EQ(soldier_fake::Get().events.size(), static_cast<std::size_t>(i + 1));
            const SoldierSession::GameEventRecord& r = soldier_fake::Get().events.back();
            EXPECT_EQ(soldier_fake::ViewOfEvent(r).nSlot, 5);
            EXPECT_EQ(soldier_fake::ViewOfEvent(r).nCode, 500);
            EXPECT_EQ(soldier_fake::ViewOfEvent(r).nArgument, c.presses[i] != 0.0f ? 1 : 0);
            // The event carries the current global value even when the press switches the zoom
            // off.
            EXPECT_FLOAT_EQ(ZoomFieldOf(r), g_fZoomFieldOfView);
        }
    }
}

// Each row breaks one condition for zooming and expects neither a zoom nor an event. The scope
// weapon DG01 is used for the dead and riding rows, so the soldier's state is what refuses there.
TEST_F(SoldierActionsTest, NoZoomForOtherWeaponsOrADeadOrRidingSoldier) {
    ASSERT_EQ(soldier_test::LoadItems(soldier_test::ActionTestItems()), 1);
    const int nScope = soldier_test::WeaponNumberOf("DG01");
    struct Case {
        const char* szWhat;
        int nWeapon;
        std::int16_t nStance, nMove;
    };
    const Case cases[] = {
        {"carbine", soldier_test::WeaponNumberOf("DB01"), 0, 0},
        {"dead", nScope, 0, CChar::kMoveDead},
        {"riding", nScope, CChar::kStanceRiding, 0},
        {"a weapon the table lacks", 64, 0, 0},
        {"a negative weapon", -2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        CChar& s = Build();
        s.m_nWeaponInHand = static_cast<std::int16_t>(c.nWeapon);
        s.m_nStance = c.nStance;
        s.m_nMove = c.nMove;
        ToggleScopeZoom(&s);
        EXPECT_FALSE(g_bZoomed);
        EXPECT_TRUE(soldier_fake::Get().events.empty());
    }
    // A null soldier must be tolerated; returning without a crash is the check.
    ToggleScopeZoom(nullptr);
    // Zoomed with the carbine (the zoom of a weapon changed under it) nothing changes either; a
    // dead soldier still zooms out.
    CChar& s = Build();
    g_bZoomed = true;
    s.m_nWeaponInHand = static_cast<std::int16_t>(soldier_test::WeaponNumberOf("DB01"));
    ToggleScopeZoom(&s);
    EXPECT_TRUE(g_bZoomed);
    // DE01 has a single zoom step, so one press from the zoomed state has to switch it off. Death
    // blocks zooming in but not out.
    s.m_nWeaponInHand = static_cast<std::int16_t>(soldier_test::WeaponNumberOf("DE01"));
    s.m_nMove = CChar::kMoveDead;
    ToggleScopeZoom(&s);
    EXPECT_FALSE(g_bZoomed);
    // Without a session the zoom changes and nothing is sent.
    soldier_fake::Get().bSession = false;
    // The zoom-out above happened with a session open, so the count is taken now and compared
    // afterwards, not expected to be zero.
    const std::size_t nSent = soldier_fake::Get().events.size();
    s.m_nMove = 0;
    ToggleScopeZoom(&s);
    EXPECT_TRUE(g_bZoomed);
    EXPECT_EQ(soldier_fake::Get().events.size(), nSent);
}

}  // namespace
