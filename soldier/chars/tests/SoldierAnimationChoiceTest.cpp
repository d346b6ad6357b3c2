// The animation choice on the generated soldier, whose meshes are padded with plain motions up to
// the highest motion the tables name, so every chosen motion really starts on the models: the
// dispatch by stance, move and action state, leg yaw, the still motion's blend after a turn, the
// swim and ladder rows, the rotary gun's spin-up, and the reference rows of the motion tables.
#include <cstring>

#include "soldier/chars/CharAnimation.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/WeaponMotionTable.h"
#include "soldier/chars/tests/SoldierTestSupport.h"

namespace {

using ChoiceRow = WeaponMotion::Row;

// Motion ids count from 1 and id n sits at index n - 1, so 350 entries cover ids up to 350. The
// highest id expected in these tests is 349.
constexpr int kChoiceMotionCount = 350;

// Appends copies of the first motion, each under its own name, until the mesh has
// kChoiceMotionCount motions. The mesh's own motions keep their indexes, and a mesh that already
// has enough is returned unchanged.
formats::CharMeshDesc PaddedForChoice(formats::CharMeshDesc desc) {
    // This must be a copy and not a reference, since push_back can move the vector's storage while
    // the loop still reads from it.
    const formats::MotionRecordDesc plain = desc.motions.front();
    for (int n = static_cast<int>(desc.motions.size()); n < kChoiceMotionCount; ++n) {
        desc.motions.push_back(plain);
        desc.motions.back().name = "choice_" + std::to_string(n);
    }
    return desc;
}

// Rebuilds the fixture's body and arms from padded meshes, so that a chosen id finds a motion to
// start. The tests set a soldier's state, call ChooseCharAnimation and compare two things: the ids
// stored on the soldier and the motion now running on the body model.
class AnimationChoiceTest : public soldier_test::SoldierFixture {
protected:
    void SetUp() override {
        SoldierFixture::SetUp();
        // The meshes are swapped after the base SetUp, so that it cannot overwrite them, and
        // before a test body calls Build().
        m_pBody = char_test::MeshOf(PaddedForChoice(formats::MakeThirdPersonSoldier()));
        m_pArms = char_test::MeshOf(PaddedForChoice(formats::MakeFirstPersonSoldier()));
        // The model receives a raw pointer to the mesh, so it is made anew for the replaced arms,
        // and m_pArms has to stay in place while the model is in use.
        m_pArmsModel = std::make_unique<CFirstPersonCharModel>(m_pArms.get(), &m_renderer, nullptr);
        // For the local soldier the choice derives the trigger from the fire state. With no local
        // soldier, the m_bTriggerHeld a test sets is left alone.
        m_pSavedLocal = g_pLocalChar;
        g_pLocalChar = nullptr;
    }
    void TearDown() override {
        g_pLocalChar = m_pSavedLocal;
        SoldierFixture::TearDown();
    }
    // The motion the third-person model is on or fading to on the channel (-1 none), and the fade.
    int BodyMotion(int nChannel) const {
        const MotionChannel& ch = *m_char->m_pModel->m_Channels[static_cast<std::size_t>(nChannel)];
        // During a fade, next is the motion being faded to and therefore the latest choice;
        // current counts when no fade is running.
        const MotionEntry* p = ch.next != nullptr ? ch.next : ch.current;
        // Motions are matched by address, so the padded copies stay distinct despite equal
        // content. The result is an index, one less than the motion id.
        for (std::size_t i = 0; i < m_char->m_pModel->m_Motions.size(); ++i)
            if (m_char->m_pModel->m_Motions[i].get() == p) return static_cast<int>(i);
        return -1;
    }
    // A fresh soldier whose models already run a motion on every channel, so the next one fades in.
    CChar& Primed() {
        CChar& s = Build();
        EXPECT_EQ(s.PlayAnimation(WeaponMotion::MotionId(1, 1), 0.0f, CChar::kChannelAll, 0), 1);
        // The tests read 0 as no motion chosen, so rows that expect 0 depend on both fields being
        // cleared after the priming motion.
        s.m_nLowerMotion = 0;
        s.m_nUpperMotion = 0;
        return s;
    }
    float BodyBlend(int nChannel) const {
        return m_char->m_pModel->m_Channels[static_cast<std::size_t>(nChannel)]->blendDuration;
    }
    CChar* m_pSavedLocal = nullptr;
};

// A null soldier gives -1, and the dead, riding and blast states give 0. In those states neither
// the stored ids, the running motions nor the leg yaw may change.
TEST_F(AnimationChoiceTest, NothingIsChosenForNullDeadRidingOrThrownSoldiers) {
    EXPECT_EQ(ChooseCharAnimation(nullptr), -1);
    struct Case {
        std::int16_t nStance, nMove;
    };
    for (const Case c : {Case{CChar::kStanceStand, CChar::kMoveDead}, Case{CChar::kStanceRiding, CChar::kMoveStill},
                         Case{CChar::kStanceCrouch, CChar::kMoveBlast}}) {
        CChar& s = Build();
        s.m_nStance = c.nStance;
        s.m_nMove = c.nMove;
        // Forward with left would normally turn the legs to -45, so a target still at 12 shows
        // that the choice gives up before it touches the yaw.
        s.m_bMoveForward = 1;
        s.m_bMoveLeft = 1;
        s.m_fLegYawTarget = 12.0f;
        const int nLower = BodyMotion(0), nUpper = BodyMotion(1);
        EXPECT_EQ(ChooseCharAnimation(&s), 0) << c.nStance << " " << c.nMove;
        EXPECT_EQ(s.m_nLowerMotion, 0);
        EXPECT_EQ(s.m_nUpperMotion, 0);
        EXPECT_EQ(BodyMotion(0), nLower);
        EXPECT_EQ(BodyMotion(1), nUpper);
        EXPECT_FLOAT_EQ(s.m_fLegYawTarget, 12.0f);
    }
}

// A diagonal turns the legs by 45 degrees, and moving backward flips the sign: forward and left
// gives -45, back and left gives 45. Moving purely sideways keeps the legs straight and plays a
// side motion, such as 293 for a standing move to the right.
TEST_F(AnimationChoiceTest, DiagonalMovesTurnTheLegsAndPlayTheStanceForwardMotion) {
    struct Case {
        std::int16_t nStance;
        bool bForward, bBack, bLeft, bRight;
        float fYaw;
        std::int32_t nLower;
    };
    const Case cases[] = {
        {CChar::kStanceStand, true, false, true, false, -45.0f, 270},
        {CChar::kStanceStand, true, false, false, true, 45.0f, 270},
        {CChar::kStanceCrouch, false, true, true, false, 45.0f, 295},
        {CChar::kStanceProne, false, true, false, true, -45.0f, 96},
        {CChar::kStanceStand, false, false, false, true, 0.0f, 293},
        {CChar::kStanceCrouch, false, false, true, false, 0.0f, 317},
    };
    for (const Case& c : cases) {
        CChar& s = Primed();
        s.m_nWeaponInHand = 2;
        s.m_nStance = c.nStance;
        s.m_nMove = CChar::kMoveMoving;
        s.m_bMoveForward = c.bForward;
        s.m_bMoveBack = c.bBack;
        s.m_bMoveLeft = c.bLeft;
        s.m_bMoveRight = c.bRight;
        // The seed 7 matches no expected yaw, so the rows that expect 0 prove that the target is
        // written and not merely left alone.
        s.m_fLegYawTarget = 7.0f;
        EXPECT_EQ(ChooseCharAnimation(&s), 1);
        EXPECT_FLOAT_EQ(s.m_fLegYawTarget, c.fYaw) << c.nStance;
        EXPECT_EQ(s.m_nLowerMotion, c.nLower) << c.nStance;
        // The stored id counts from 1 and the model's index from 0, hence the - 1.
        EXPECT_EQ(BodyMotion(0), c.nLower - 1);
        EXPECT_FLOAT_EQ(BodyBlend(0), 0.12f);
    }
    // The upper body takes the weapon's row of the stance; sprinting forward the sprint row.
    CChar& s = Primed();
    s.m_nWeaponInHand = 2;
    s.m_nMove = CChar::kMoveMoving;
    s.m_bMoveForward = 1;
    EXPECT_EQ(ChooseCharAnimation(&s), 1);
    // A motion id packs two numbers, with the third-person motion in the low 16 bits. Weapon 2
    // walking forward uses 274 on the body and 151 on the arms.
    EXPECT_EQ(s.m_nUpperMotion, WeaponMotion::MotionId(274, 151));
    // Sprinting replaces both halves: the legs take 138, and the upper body takes the weapon's
    // sprint row, 139 and 152.
    s.m_bSprint = 1;
    EXPECT_EQ(ChooseCharAnimation(&s), 1);
    EXPECT_EQ(s.m_nLowerMotion, 138);
    EXPECT_EQ(s.m_nUpperMotion, WeaponMotion::MotionId(139, 152));
    // Index 138 is upper motion 139; that it equals the lower motion's id is a coincidence.
    EXPECT_EQ(BodyMotion(1), 138);
}

// The diagonal leaves the yaw at the seeded 30, while a plain sideways move resets it to 0. A zero
// afterwards therefore tells the two cases apart.
TEST_F(AnimationChoiceTest, OnALadderADiagonalKeepsThePreviousLegTarget) {
    CChar& s = Build();
    s.m_nStance = CChar::kStanceLadder;
    s.m_fLegYawTarget = 30.0f;
    s.m_bMoveForward = 1;
    s.m_bMoveLeft = 1;
    EXPECT_EQ(ChooseCharAnimation(&s), 1);
    EXPECT_FLOAT_EQ(s.m_fLegYawTarget, 30.0f);
    s.m_bMoveForward = 0;  // sideways alone: straight legs
    EXPECT_EQ(ChooseCharAnimation(&s), 1);
    EXPECT_FLOAT_EQ(s.m_fLegYawTarget, 0.0f);
}

// The fade depends on the motion being left as well as the one being started: the still motion
// takes 0.25 after a turn but 0.12 after walking.
TEST_F(AnimationChoiceTest, TheStillMotionFadesSlowerAfterATurn) {
    for (const std::int16_t nStance : {CChar::kStanceStand, CChar::kStanceCrouch, CChar::kStanceProne}) {
        CChar& s = Build();
        s.m_nStance = nStance;
        s.m_nWeaponInHand = 0;
        // Reading the ids from the table lets one sequence of steps serve all three stances.
        const std::int32_t nStill = WeaponMotion::GetLower(WeaponMotion::Lower::Still, nStance);
        const std::int32_t nRight = WeaponMotion::GetLower(WeaponMotion::Lower::TurnRight, nStance);
        // A still soldier that was not turning: the short fade.
        EXPECT_EQ(ChooseCharAnimation(&s), 1);
        EXPECT_EQ(s.m_nLowerMotion, nStill);
        (void)s.m_pModel->AdvanceMotions(1.0f, nullptr);
        // A positive turn rate selects the right turn. Going into the turn already uses the slower
        // 0.25 fade.
        s.m_fTurnRate = 0.5f;
        EXPECT_EQ(ChooseCharAnimation(&s), 1);
        EXPECT_EQ(s.m_nLowerMotion, nRight);
        EXPECT_EQ(BodyMotion(0), nRight - 1);
        EXPECT_FLOAT_EQ(BodyBlend(0), 0.25f);
        (void)s.m_pModel->AdvanceMotions(1.0f, nullptr);
        // The advance of 1.0 before each change outlasts the longest fade here, 0.25, so the next
        // choice starts from a settled channel.
        s.m_fTurnRate = 0.0f;
        EXPECT_EQ(ChooseCharAnimation(&s), 1);
        EXPECT_EQ(s.m_nLowerMotion, nStill);
        EXPECT_FLOAT_EQ(BodyBlend(0), 0.25f) << nStance;
        // Walking, then still again: the short fade.
        s.m_nMove = CChar::kMoveMoving;
        s.m_bMoveForward = 1;
        EXPECT_EQ(ChooseCharAnimation(&s), 1);
        (void)s.m_pModel->AdvanceMotions(1.0f, nullptr);
        // The legs now leave a walking motion instead of a turn, which is what brings the fade
        // back to 0.12.
        s.m_nMove = CChar::kMoveStill;
        s.m_bMoveForward = 0;
        EXPECT_EQ(ChooseCharAnimation(&s), 1);
        EXPECT_EQ(BodyMotion(0), nStill - 1);
        EXPECT_FLOAT_EQ(BodyBlend(0), 0.12f) << nStance;
    }
}

// While swimming, legs and upper body share the third-person number, and the arms take 47 when
// moving and 48 when still. On the ladder both fields hold the same plain id, with no arm motion
// in the high half.
TEST_F(AnimationChoiceTest, SwimAndLadderMotionsFollowTheDirection) {
    struct Case {
        std::int16_t nStance;
        std::int32_t nLadder;
        bool bForward, bBack, bLeft, bRight;
        std::int32_t nLower, nUpper;
    };
    const Case cases[] = {
        {CChar::kStanceSwim, 0, true, false, false, false, 325, WeaponMotion::MotionId(325, 47)},
        {CChar::kStanceSwim, 0, false, true, false, false, 324, WeaponMotion::MotionId(324, 47)},
        {CChar::kStanceSwim, 0, false, false, true, false, 326, WeaponMotion::MotionId(326, 47)},
        {CChar::kStanceSwim, 0, false, false, false, true, 330, WeaponMotion::MotionId(330, 47)},
        {CChar::kStanceSwim, 0, false, false, false, false, 327, WeaponMotion::MotionId(327, 48)},
        {CChar::kStanceLadder, 1, true, false, false, false, 221, 221},
        {CChar::kStanceLadder, 2, false, true, false, false, 217, 217},
        {CChar::kStanceLadder, 0, false, false, false, false, 220, 220},
    };
    for (const Case& c : cases) {
        CChar& s = Build();
        s.m_nStance = c.nStance;
        s.m_nStance5State = c.nLadder;
        s.m_bMoveForward = c.bForward;
        s.m_bMoveBack = c.bBack;
        s.m_bMoveLeft = c.bLeft;
        s.m_bMoveRight = c.bRight;
        EXPECT_EQ(ChooseCharAnimation(&s), 1);
        EXPECT_EQ(s.m_nLowerMotion, c.nLower) << c.nStance << " " << c.nLadder;
        EXPECT_EQ(s.m_nUpperMotion, c.nUpper) << c.nStance << " " << c.nLadder;
    }
    // Still on a ladder in first-person view: the standing lower motion and the weapon's still row.
    CChar& s = Build();
    s.m_nStance = CChar::kStanceLadder;
    // The view makes the difference: the still ladder row above gave 220 for both halves, whereas
    // first person gives 320 below and weapon 7's still row, 238 and 2, above.
    s.m_nView = CChar::kViewFirstPerson;
    s.m_nWeaponInHand = 7;
    EXPECT_EQ(ChooseCharAnimation(&s), 1);
    EXPECT_EQ(s.m_nLowerMotion, 320);
    EXPECT_EQ(s.m_nUpperMotion, WeaponMotion::MotionId(238, 2));
}

// Each action state has its own upper-body row and fade time. Where there is no row, such as fire
// variant 3 or a weapon number outside the tables, the upper motion stays 0 but the call still
// returns 1.
TEST_F(AnimationChoiceTest, TheActionStateChoosesTheUpperBodyRow) {
    struct Case {
        std::int16_t nAction, nFireVariant, nWeapon, nWeaponInHand;
        std::int32_t nUpper;
        float fBlend;
    };
    // The weapon-change row puts 7 in m_nWeapon and 2 in m_nWeaponInHand. Its result, 60 and 9, is
    // weapon 7's entry, so a change plays the motion of m_nWeapon.
    const Case cases[] = {
        {CChar::kActionNone, -1, 2, 2, WeaponMotion::MotionId(249, 148), 0.12f},
        {CChar::kActionIdle, -1, 7, 7, WeaponMotion::MotionId(0, 3), 0.25f},
        {CChar::kActionFire, 0, 2, 2, WeaponMotion::MotionId(48, 153), 0.05f},
        {CChar::kActionFire, 3, 2, 2, 0, 0.0f},
        {CChar::kActionWeaponChange, -1, 7, 2, WeaponMotion::MotionId(60, 9), 0.2f},
        {CChar::kActionReload, -1, 2, 2, WeaponMotion::MotionId(256, 154), 0.15f},
        {CChar::kActionReload, -1, 0, 0, 0, 0.0f},  // weapon 0 has no reload motion
        {CChar::kActionNone, -1, 65, 65, 0, 0.0f},  // beyond the tables: nothing
        {CChar::kActionFire, 0, -1, -1, 0, 0.0f},
    };
    for (const Case& c : cases) {
        CChar& s = Primed();
        s.m_nAction = c.nAction;
        s.m_nFireVariant = c.nFireVariant;
        s.m_nWeapon = c.nWeapon;
        s.m_nWeaponInHand = c.nWeaponInHand;
        EXPECT_EQ(ChooseCharAnimation(&s), 1);
        EXPECT_EQ(s.m_nUpperMotion, c.nUpper) << c.nAction << " " << c.nWeaponInHand;
        // The low 16 bits are the body's motion number. The idle fidget has 0 there and 3 for the
        // arms, so there is no body motion to look up.
        const int nThird = static_cast<int>(static_cast<std::uint32_t>(c.nUpper) & 0xFFFFu);
        if (nThird != 0) {
            EXPECT_EQ(BodyMotion(1), nThird - 1);
            EXPECT_FLOAT_EQ(BodyBlend(1), c.fBlend);
        }
    }
}

// Holding the trigger raises m_fSpinUp until it reaches the weapon's limit, and only then does the
// action become fire. The limit of 500 is reached after about 0.5, a rise of roughly 1000 per unit
// of frame time; released, it falls to 0 in 1.25, or 400 per unit.
TEST_F(AnimationChoiceTest, TheRotaryGunFiresOnceSpunUpAndWindsDownWhenReleased) {
    ItemData* pItem = g_ItemTable.GetItem(7, 3);
    ASSERT_NE(pItem, nullptr);
    ASSERT_NE(pItem->GetWeapon(), nullptr);
    // Item 7 of kind 3 is turned into the rotary gun in the table itself, and the soldier picks it
    // up through m_nWeaponInHand below.
    std::strcpy(pItem->Code, "DT02");
    pItem->GetWeapon()->Factors2[4] = 500.0f;
    CChar& s = Build();
    s.m_nWeaponInHand = 7;
    s.m_bTriggerHeld = 1;
    float fHeld = 0.0f;
    // The cap of 2.0 ends the loop if the gun does not fire, so the test fails instead of hanging.
    // The release loop has its own cap of 5.0.
    while (s.m_nAction != CChar::kActionFire && fHeld < 2.0f) {
        EXPECT_EQ(ChooseCharAnimation(&s), 1);
        fHeld += g_fFrameTime;
    }
    EXPECT_EQ(s.m_nAction, CChar::kActionFire);
    // Time advances in whole frames, so the bounds leave a little room around 0.5.
    EXPECT_GE(fHeld, 0.49f);
    EXPECT_LE(fHeld, 0.53f);
    EXPECT_FLOAT_EQ(s.m_fSpinUp, 500.0f);
    s.m_bTriggerHeld = 0;
    float fReleased = 0.0f;
    while (s.m_fSpinUp > 0.0f && fReleased < 5.0f) {
        EXPECT_EQ(ChooseCharAnimation(&s), 1);
        fReleased += g_fFrameTime;
    }
    EXPECT_NEAR(fReleased, 1.25f, 0.021f);
    // The local soldier's trigger is its fire state.
    g_pLocalChar = &s;
    // The trigger was released above, so finding it held after the call shows that it was derived
    // from the fire state. The spin-up starts again from 0.
    s.m_nAction = CChar::kActionFire;
    EXPECT_EQ(ChooseCharAnimation(&s), 1);
    EXPECT_EQ(s.m_bTriggerHeld, 1);
    EXPECT_GT(s.m_fSpinUp, 0.0f);
}

// The move state picks the legs' row, and some moves take over the upper body too. Sideways dodges
// and gestures do; a jump and the backward dodge leave the upper body to the current action.
TEST_F(AnimationChoiceTest, JumpDodgeAndGestureRowsOfTheLowerBody) {
    struct Case {
        std::int16_t nStance, nMove, nDodge, nGesture;
        bool bBack;
        std::int32_t nLower, nUpper;  // nUpper -1: the upper body keeps its action's row
    };
    // A prone soldier has a row for dodge direction 2 but none for direction 0, which gives 0.
    // Gestures end at 9, so 10 also gives 0.
    const Case cases[] = {
        {CChar::kStanceStand, CChar::kMoveJump, -1, 0, false, 210, -1},
        {CChar::kStanceStand, CChar::kMoveJump, -1, 0, true, 209, -1},
        {CChar::kStanceStand, CChar::kMoveDodge, 0, 0, false, WeaponMotion::MotionId(266, 46), WeaponMotion::MotionId(266, 46)},
        {CChar::kStanceCrouch, CChar::kMoveDodge, 3, 0, false, WeaponMotion::MotionId(268, 46), WeaponMotion::MotionId(268, 46)},
        {CChar::kStanceStand, CChar::kMoveDodge, 1, 0, false, WeaponMotion::MotionId(262, 349), -1},
        {CChar::kStanceProne, CChar::kMoveDodge, 2, 0, false, WeaponMotion::MotionId(135, 42), WeaponMotion::MotionId(135, 42)},
        {CChar::kStanceProne, CChar::kMoveDodge, 0, 0, false, 0, -1},
        {CChar::kStanceStand, CChar::kMoveGesture, -1, 9, false, WeaponMotion::MotionId(166, 46), WeaponMotion::MotionId(166, 44)},
        {CChar::kStanceStand, CChar::kMoveGesture, -1, 10, false, 0, -1},
    };
    for (const Case& c : cases) {
        CChar& s = Build();
        s.m_nStance = c.nStance;
        s.m_nMove = c.nMove;
        s.m_nDodgeDir = c.nDodge;
        s.m_nGesture = c.nGesture;
        s.m_bMoveBack = c.bBack;
        // With no row from the action, a nonzero upper motion can only come from the move. The -1
        // rows therefore expect 0.
        s.m_nAction = 6;  // an action without an upper-body row
        EXPECT_EQ(ChooseCharAnimation(&s), 1);
        EXPECT_EQ(s.m_nLowerMotion, c.nLower) << c.nMove << " " << c.nDodge << " " << c.nGesture;
        EXPECT_EQ(s.m_nUpperMotion, c.nUpper < 0 ? 0 : c.nUpper) << c.nMove << " " << c.nDodge;
    }
}

// Pins sample entries of the tables for five weapons, so that an edit which shifts a row or column
// shows up as a wrong number.
TEST(WeaponMotionTable, KeepsTheReferenceRowsOfTheMotionFiles) {
    struct Case {
        ChoiceRow row;
        int nStance;
        // Both arrays run parallel to weapons below: third[2] and first[2] belong to weapon 7.
        int third[5], first[5];
    };
    const int weapons[5] = {0, 2, 7, 23, 33};
    // A 0 in one half means that view has no motion, as in the idle fidget's third-person half.
    // Rows may share numbers: the prone forward row uses 100 for all five weapons and the same arm
    // motions as the crouched one.
    const Case cases[] = {
        {ChoiceRow::Still, 0, {230, 249, 238, 250, 255}, {99, 148, 2, 292, 213}},
        {ChoiceRow::Fire0, 0, {23, 48, 34, 52, 59}, {104, 153, 7, 297, 218}},
        {ChoiceRow::IdleFidget, 0, {0, 0, 0, 0, 0}, {100, 149, 3, 293, 214}},
        {ChoiceRow::Forward, 0, {276, 274, 278, 289, 291}, {102, 151, 5, 295, 216}},
        {ChoiceRow::Reload, 0, {0, 256, 256, 256, 258}, {0, 154, 8, 298, 219}},
        {ChoiceRow::WeaponChange, 0, {62, 61, 60, 60, 60}, {107, 155, 9, 299, 220}},
        {ChoiceRow::Forward, 1, {301, 299, 304, 313, 315}, {101, 150, 4, 294, 215}},
        {ChoiceRow::Still, 2, {106, 120, 111, 121, 127}, {99, 148, 2, 292, 213}},
        {ChoiceRow::Forward, 2, {100, 100, 100, 100, 100}, {101, 150, 4, 294, 215}},
    };
    for (const Case& c : cases)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(WeaponMotion::Get(c.row, c.nStance, weapons[i]), WeaponMotion::MotionId(c.third[i], c.first[i]))
                << static_cast<int>(c.row) << " " << c.nStance << " " << weapons[i];
    const int sprintThird[5] = {137, 139, 141, 151, 153}, sprintFirst[5] = {103, 152, 6, 296, 217};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(WeaponMotion::GetSprint(weapons[i]), WeaponMotion::MotionId(sprintThird[i], sprintFirst[i]));
    // Weapon 65 and stance 3 lie outside the table and must give 0, which callers treat as no
    // motion.
    EXPECT_EQ(WeaponMotion::Get(ChoiceRow::Still, 0, 65), 0);
    EXPECT_EQ(WeaponMotion::Get(ChoiceRow::Still, 3, 2), 0);
    // A gesture's halves share the third-person number and differ in the arms, 44 for the upper
    // body and 46 for the lower. The numbers are not one straight run: gesture 0 is 167 and
    // gesture 5 is 172, but gesture 9, tested above, is 166.
    EXPECT_EQ(WeaponMotion::GestureUpper(0), WeaponMotion::MotionId(167, 44));
    EXPECT_EQ(WeaponMotion::GestureLower(5), WeaponMotion::MotionId(172, 46));
    EXPECT_EQ(WeaponMotion::GestureUpper(-1), 0);
}

}  // namespace
