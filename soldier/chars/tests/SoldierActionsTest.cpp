// The local soldier's actions under the busy table and the stamina rules, with the keys of a dodge
// injected into a real window, and the game events they send captured by the session fake.
#include <cstring>
#include <memory>

#include "soldier/chars/CharActions.h"
#include "soldier/chars/WeaponMotionTable.h"
#include "soldier/chars/tests/SoldierKeyWindow.h"
#include "soldier/chars/tests/SoldierTestSupport.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/fakes/SoldierServicesFake.h"

namespace {

class SoldierActionsTest : public soldier_test::SoldierFixture {
protected:
    void SetUp() override {
        SoldierFixture::SetUp();
        soldier_fake::Reset();
        soldier_fake::Get().bSession = true;
        soldier_fake::Get().nOwnSlot = 5;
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

TEST_F(SoldierActionsTest, TheBusyTableDecidesEachAction) {
    struct Case {
        SoldierAction action;
        std::int16_t nStance, nMove, nAction;
        bool bBusy;
    };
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
    t.m_bOnGround = 0;
    Jump(&t, 300.0f);
    EXPECT_EQ(t.m_nMove, CChar::kMoveStill);
    // Backward key alone: the backward jump.
    CChar& b = Build();
    Hold('S');
    Jump(&b, 300.0f);
    EXPECT_EQ(b.m_nLowerMotion, 209);
}

TEST_F(SoldierActionsTest, DodgeFollowsTheHeldKeyAndAnnouncesIt) {
    CChar& s = Build();
    g_fStamina = 100.0f;
    StartDodge(&s);  // no key: nothing
    EXPECT_EQ(s.m_nMove, CChar::kMoveStill);
    EXPECT_FLOAT_EQ(g_fStamina, 100.0f);
    Hold('A');
    g_fStamina = 29.9f;
    StartDodge(&s);
    EXPECT_EQ(s.m_nMove, CChar::kMoveStill);
    g_fStamina = 30.0f;
    s.m_nView = CChar::kViewFirstPerson;
    StartDodge(&s);
    EXPECT_EQ(s.m_nMove, CChar::kMoveDodge);
    EXPECT_EQ(s.m_nAction, CChar::kActionDodge);
    EXPECT_EQ(s.m_nDodgeDir, 2);
    EXPECT_EQ(s.m_nDodgePhase, 0);
    EXPECT_EQ(s.m_bMoveLeft, 1);
    EXPECT_EQ(s.m_nView, CChar::kViewThirdPerson);
    EXPECT_FLOAT_EQ(g_fStamina, 0.0f);
    ASSERT_EQ(soldier_fake::Get().events.size(), 1u);
    const soldier_fake::EventView v = soldier_fake::ViewOfEvent(soldier_fake::Get().events[0]);
    EXPECT_EQ(v.nSlot, 5);
    EXPECT_EQ(v.nCode, 300);
    EXPECT_EQ(v.nArgument, 2);
    EXPECT_EQ(soldier_fake::Get().calls.back(), "ClearFirstPersonCamera");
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
    p.m_nStance = CChar::kStanceProne;
    StartDodge(&p);
    EXPECT_EQ(p.m_nMove, CChar::kMoveStill);
}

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

int WeaponNumberOf(const char* szCode) {
    const ItemData* pItem = g_ItemTable.FindItem(szCode);
    EXPECT_NE(pItem, nullptr) << szCode;
    return pItem != nullptr ? pItem->Index : -1;
}

TEST_F(SoldierActionsTest, UsableWeaponsByAmmunitionAndTypeLetter) {
    const int nCarbine = WeaponNumberOf("DB01"), nFlash = WeaponNumberOf("DO01"), nMine = WeaponNumberOf("DL01");
    EXPECT_FALSE(IsWeaponUsable(nCarbine));  // no inventory yet
    soldier_fake::State& f = soldier_fake::Get();
    f.bAmmunition = true;
    struct Case {
        int nWeapon, nRounds, nSpare;
        bool bUsable;
    };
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
        if (c.nWeapon >= 0 && c.nWeapon < 65) {
            f.rounds[c.nWeapon] = c.nRounds;
            f.spares[c.nWeapon] = c.nSpare;
        }
        EXPECT_EQ(IsWeaponUsable(c.nWeapon), c.bUsable) << c.nWeapon << " " << c.nRounds << " " << c.nSpare;
    }
}

TEST_F(SoldierActionsTest, ProneUsableWeaponsByNumberOrEquipmentSlot) {
    struct Case {
        const char* szCode;
        bool bProne;
    };
    for (const Case c : {Case{"DA01", true}, Case{"DA02", false}, Case{"DP04", false}, Case{"DB01", true},
                         Case{"DO01", true}}) {
        EXPECT_EQ(IsProneUsableWeapon(WeaponNumberOf(c.szCode), 1), c.bProne) << c.szCode;
    }
    EXPECT_FALSE(IsProneUsableWeapon(64, 1));
    EXPECT_FALSE(IsProneUsableWeapon(-3, 1));
    // With a session and byWeapon 0 the number is an equipment slot of the own side.
    soldier_fake::Get().equipment[2] = WeaponNumberOf("DP04");
    soldier_fake::Get().equipment[3] = WeaponNumberOf("DB01");
    EXPECT_FALSE(IsProneUsableWeapon(2, 0));
    EXPECT_TRUE(IsProneUsableWeapon(3, 0));
    EXPECT_FALSE(IsProneUsableWeapon(4, 0));  // an empty slot
    soldier_fake::Get().bSession = false;
    EXPECT_TRUE(IsProneUsableWeapon(WeaponNumberOf("DB01"), 0));
}

}  // namespace
