// The weapon-slot and stance keys on a soldier under real ceilings: two slabs placed in a scene
// tree (their lower faces 45 and 35 units above the ground) and open ground beside them, tested with
// the program's one collider, with the session's equipment, commands and weapon bar recorded by the
// soldier fakes.
#include <memory>
#include <string>
#include <vector>

#include "Collision/move/Colision.h"
#include "Collision/scene/SceneHirerachyTree.h"
#include "Collision/scene/tests/SceneTestLevel.h"
#include "physics/services/GlueSoldiers.h"
#include "soldier/chars/CharActions.h"
#include "soldier/chars/WeaponSlots.h"
#include "soldier/chars/tests/SoldierTestSupport.h"
#include "soldier/services/fakes/SoldierServicesFake.h"

namespace {

using SlotCalls = std::vector<std::string>;
using soldier_test::WeaponNumberOf;

// Where the soldier stands: under the 45-unit ceiling, under the 35-unit one, in the open.
const CVector3 kUnder45(0.0f, 0.0f, 0.0f);
const CVector3 kUnder35(200.0f, 0.0f, 0.0f);
const CVector3 kOpen(400.0f, 0.0f, 0.0f);

class WeaponSlotTest : public soldier_test::SoldierFixture {
protected:
    void SetUp() override {
        SoldierFixture::SetUp();
        ASSERT_NE(dInitODE2(0), 0);
        ASSERT_EQ(soldier_test::LoadItems(soldier_test::ActionTestItems()), 1);
        // The 10-unit slab, 32 wide, raised so its lower face is the ceiling.
        scene_test::LoadMesh(m_slab, formats::WriteSmf(formats::MakeDemoStepSmf()));
        Place(kUnder45.Add(CVector3(0.0f, 45.0f, 0.0f)));
        Place(kUnder35.Add(CVector3(0.0f, 35.0f, 0.0f)));
        for (const auto& p : m_objects) m_scene.AddStandardMeshObject(p.get());
        ASSERT_GT(m_scene.Generate(), 0);
        m_pSavedTree = g_pSceneTree;
        g_pSceneTree = &m_scene;
        soldier_fake::Reset();
        soldier_fake::Get().bSession = true;
        soldier_fake::Get().nOwnSlot = 5;
        soldier_fake::Get().bAmmunition = true;
        for (int i = 0; i < 65; ++i) soldier_fake::Get().spares[i] = 2;
        m_nRifle = WeaponNumberOf("DW01");
        m_nCarbine = WeaponNumberOf("DB01");
        m_nGrenade = WeaponNumberOf("DM01");
        soldier_fake::Get().equipment[1] = m_nRifle;
        soldier_fake::Get().equipment[2] = m_nCarbine;
        soldier_fake::Get().equipment[3] = m_nGrenade;
        soldier_fake::Get().spares[m_nGrenade] = 0;  // no grenade left
    }
    void TearDown() override {
        g_pSceneTree = m_pSavedTree;
        g_Colision.m_Candidates.clear();
        m_objects.clear();
        dCloseODE();
        soldier_fake::Reset();
        SoldierFixture::TearDown();
    }
    void Place(const CVector3& at) {
        auto p = std::make_unique<CStandardMeshObject>(&m_slab);
        p->m_Transform.SetPosition(at.x, at.y, at.z);
        p->CreateCollision(1.0f);
        m_objects.push_back(std::move(p));
    }
    // A fresh soldier at the point, in the stance, holding the knife (usable lying down).
    CChar& At(const CVector3& at, std::int16_t nStance) {
        CChar& s = Build();
        s.m_vPos = at;
        s.m_nStance = nStance;
        return s;
    }
    static SlotCalls Recorded() { return soldier_fake::Get().calls; }

    CStandardMesh m_slab;
    std::vector<std::unique_ptr<CStandardMeshObject>> m_objects;
    CSceneHirerachyTree m_scene;
    CSceneHirerachyTree* m_pSavedTree = nullptr;
    int m_nRifle = -1, m_nCarbine = -1, m_nGrenade = -1;
};

TEST_F(WeaponSlotTest, TheStanceBoxesFitOnlyBelowHighEnoughCeilings) {
    struct Case {
        const char* szWhere;
        CVector3 at;
        std::int16_t nStance;
        bool bFits;
    };
    // The box is lifted 10 units: standing needs 50 units of room, crouching 38.
    const Case cases[] = {
        {"open, standing", kOpen, CChar::kStanceStand, true},
        {"open, crouching", kOpen, CChar::kStanceCrouch, true},
        {"open, prone has no box", kOpen, CChar::kStanceProne, false},
        {"open, riding has no box", kOpen, CChar::kStanceRiding, false},
        {"45 units, standing", kUnder45, CChar::kStanceStand, false},
        {"45 units, crouching", kUnder45, CChar::kStanceCrouch, true},
        {"35 units, crouching", kUnder35, CChar::kStanceCrouch, false},
        {"beside the 35-unit slab", kUnder35.Add(CVector3(30.0f, 0.0f, 0.0f)), CChar::kStanceStand, true},
    };
    for (const Case& c : cases) EXPECT_EQ(TestStanceSpace(c.at, c.nStance), c.bFits) << c.szWhere;
    // Without a level nothing is in the way.
    g_pSceneTree = nullptr;
    EXPECT_TRUE(TestStanceSpace(kUnder35, CChar::kStanceStand));
}

TEST_F(WeaponSlotTest, ARifleChosenProneStandsUpOnlyWhereThereIsRoom) {
    CChar& low = At(kUnder45, CChar::kStanceProne);
    EXPECT_EQ(SelectWeaponSlot(&low, 1), 0);
    EXPECT_EQ(low.m_nStance, CChar::kStanceProne);
    EXPECT_EQ(low.m_nWeapon, 0);
    EXPECT_TRUE(Recorded().empty());

    CChar& open = At(kOpen, CChar::kStanceProne);
    EXPECT_EQ(SelectWeaponSlot(&open, 1), 1);
    EXPECT_EQ(open.m_nStance, CChar::kStanceStand);  // straight up, not to a crouch
    EXPECT_EQ(open.m_nWeapon, m_nRifle);
    EXPECT_EQ(open.m_nEquipSlot, 1);
    EXPECT_EQ(open.m_nAction, CChar::kActionWeaponChange);
    EXPECT_EQ(Recorded(), (SlotCalls{"ShowWeaponBar 1", "SendGameCommand 155 " + std::to_string(m_nRifle) + " 1"}));

    // A weapon usable lying down is taken prone, even under the low ceiling.
    soldier_fake::Get().calls.clear();
    CChar& carbine = At(kUnder45, CChar::kStanceProne);
    EXPECT_EQ(SelectWeaponSlot(&carbine, 2), 1);
    EXPECT_EQ(carbine.m_nStance, CChar::kStanceProne);
    EXPECT_EQ(carbine.m_nWeapon, m_nCarbine);
}

TEST_F(WeaponSlotTest, RefusedOrUnchangedSwitchesSendNothing) {
    struct Case {
        const char* szWhat;
        std::int16_t nStance, nMove;
        int nWeapon;  // the weapon already requested
        int nSlot;
        int nResult;
        bool bBar;  // the weapon bar is shown
    };
    const Case cases[] = {
        {"dead", 0, CChar::kMoveDead, 0, 2, -1, false},
        {"thrown by a blast", 0, CChar::kMoveBlast, 0, 2, -1, false},
        {"riding", CChar::kStanceRiding, 0, 0, 2, -1, false},
        {"swimming", CChar::kStanceSwim, 0, 0, 2, -1, false},
        {"on a ladder", CChar::kStanceLadder, 0, 0, 2, -1, false},
        {"the weapon already requested", 0, 0, -2, 2, 0, true},
        {"an empty slot", 0, 0, 0, 4, 0, true},
        {"a slot outside 0..7", 0, 0, 0, 8, 0, true},
        {"a grenade without grenades", 0, 0, 0, 3, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        soldier_fake::Get().calls.clear();
        CChar& s = At(kOpen, c.nStance);
        s.m_nMove = c.nMove;
        const int nRequested = c.nWeapon == -2 ? m_nCarbine : c.nWeapon;
        s.m_nWeapon = s.m_nWeaponInHand = static_cast<std::int16_t>(nRequested);
        EXPECT_EQ(SelectWeaponSlot(&s, c.nSlot), c.nResult);
        EXPECT_EQ(s.m_nWeapon, nRequested);
        EXPECT_EQ(Recorded(), c.bBar ? SlotCalls{"ShowWeaponBar " + std::to_string(c.nSlot)} : SlotCalls{});
    }
    EXPECT_EQ(SelectWeaponSlot(nullptr, 1), -1);
    // A player without an own slot: handled, nothing changes.
    soldier_fake::Get().calls.clear();
    soldier_fake::Get().nOwnSlot = -1;
    CChar& s = At(kOpen, CChar::kStanceStand);
    EXPECT_EQ(SelectWeaponSlot(&s, 2), 1);
    EXPECT_EQ(s.m_nWeapon, 0);
    EXPECT_EQ(Recorded(), (SlotCalls{"ShowWeaponBar 2"}));
}

TEST_F(WeaponSlotTest, OfflineTheSlotIsTheWeaponNumber) {
    soldier_fake::Get().bSession = false;
    CChar& s = At(kOpen, CChar::kStanceStand);
    EXPECT_EQ(SelectWeaponSlot(&s, m_nCarbine), 1);
    EXPECT_EQ(s.m_nWeapon, m_nCarbine);
    EXPECT_EQ(s.m_nEquipSlot, 0);  // only a session's slot is remembered
    EXPECT_EQ(Recorded(), (SlotCalls{"ShowWeaponBar " + std::to_string(m_nCarbine)}));
    CChar& t = At(kOpen, CChar::kStanceStand);
    for (int nSlot : {0, m_nGrenade, 65, 1000}) EXPECT_EQ(SelectWeaponSlot(&t, nSlot), 0) << nSlot;
    EXPECT_EQ(t.m_nWeapon, 0);
}

TEST_F(WeaponSlotTest, TheCrouchKeyCyclesAndNeverStandsUp) {
    CChar& s = At(kOpen, CChar::kStanceStand);
    const std::int16_t expected[] = {CChar::kStanceCrouch, CChar::kStanceProne, CChar::kStanceCrouch,
                                     CChar::kStanceProne};
    for (std::int16_t nStance : expected) {
        ToggleProne(&s);
        EXPECT_EQ(s.m_nStance, nStance);
    }
    // Lying under the 35-unit ceiling the crouching box does not fit: the soldier stays down.
    CChar& low = At(kUnder35, CChar::kStanceProne);
    ToggleProne(&low);
    EXPECT_EQ(low.m_nStance, CChar::kStanceProne);
    // A weapon not usable lying down keeps a crouching soldier up; a jumping one is left alone.
    CChar& rifle = At(kOpen, CChar::kStanceCrouch);
    rifle.m_nWeaponInHand = static_cast<std::int16_t>(m_nRifle);
    ToggleProne(&rifle);
    EXPECT_EQ(rifle.m_nStance, CChar::kStanceCrouch);
    CChar& jumping = At(kOpen, CChar::kStanceStand);
    jumping.m_nMove = CChar::kMoveJump;
    ToggleProne(&jumping);
    EXPECT_EQ(jumping.m_nStance, CChar::kStanceStand);
    ToggleProne(nullptr);
}

TEST_F(WeaponSlotTest, TheJumpKeyJumpsOrStandsUpWhereTheStandingBoxFits) {
    struct Case {
        const char* szWhere;
        CVector3 at;
        std::int16_t nStance;
        std::int16_t nStanceAfter;
    };
    const Case cases[] = {
        {"crouching under 45 units", kUnder45, CChar::kStanceCrouch, CChar::kStanceCrouch},
        {"prone under 45 units", kUnder45, CChar::kStanceProne, CChar::kStanceProne},
        {"crouching in the open", kOpen, CChar::kStanceCrouch, CChar::kStanceStand},
        {"prone in the open", kOpen, CChar::kStanceProne, CChar::kStanceStand},
    };
    for (const Case& c : cases) {
        CChar& s = At(c.at, c.nStance);
        JumpOrStandUp(&s);
        EXPECT_EQ(s.m_nStance, c.nStanceAfter) << c.szWhere;
        EXPECT_EQ(s.m_nMove, CChar::kMoveStill) << c.szWhere;
    }
    CChar& standing = At(kOpen, CChar::kStanceStand);
    JumpOrStandUp(&standing);
    EXPECT_EQ(standing.m_nMove, CChar::kMoveJump);
    EXPECT_FLOAT_EQ(standing.m_vMoveVelocity.y, 180.0f);
    JumpOrStandUp(nullptr);
}

TEST_F(WeaponSlotTest, TheFirstUsableSlotCountsAProneOnlyWeaponWhereTheSoldierCanStand) {
    struct Case {
        const char* szWhat;
        CVector3 at;
        std::int16_t nStance;
        int nSlot;
    };
    const Case cases[] = {
        {"standing", kUnder45, CChar::kStanceStand, 1},
        {"prone in the open", kOpen, CChar::kStanceProne, 1},
        {"prone under 45 units: the carbine", kUnder45, CChar::kStanceProne, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(FindUsableWeaponSlot(&At(c.at, c.nStance)), c.nSlot) << c.szWhat;
    // Only the grenade without grenades left: none; no session: none.
    soldier_fake::Get().equipment[1] = soldier_fake::Get().equipment[2] = -1;
    EXPECT_EQ(FindUsableWeaponSlot(&At(kOpen, CChar::kStanceStand)), -1);
    soldier_fake::Get().equipment[2] = m_nCarbine;
    soldier_fake::Get().bSession = false;
    EXPECT_EQ(FindUsableWeaponSlot(&At(kOpen, CChar::kStanceStand)), -1);
    EXPECT_EQ(FindUsableWeaponSlot(nullptr), -1);
}

}  // namespace
