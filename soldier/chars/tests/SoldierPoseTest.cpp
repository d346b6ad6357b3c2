// The soldier's pose work on the generated meshes: the flinch timeline and its blend, the pose
// corrections (leg yaw, kick, prone neck), the rider table's choices and blend weights, and the
// first-person placement.
#include <cmath>

#include <kv/crt/Rand.h>

#include "models/char/CharMesh.h"
#include "soldier/chars/models/FirstPersonPlacement.h"
#include "soldier/chars/models/FlinchStep.h"
#include "soldier/chars/models/RiderMotionTable.h"
#include "soldier/chars/tests/SoldierTestSupport.h"

namespace {

using soldier_test::SoldierFixture;

// The largest element difference between two bone matrix lists.
float PoseDifference(const std::vector<CMatrix4>& a, const std::vector<CMatrix4>& b) {
    // Matrices past the end of the shorter list are not compared, and an empty list gives 0, so
    // callers pass poses of the same mesh.
    float f = 0.0f;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) f = std::fmax(f, std::fabs(a[i].m[r][c] - b[i].m[r][c]));
    return f;
}

float BoneDifference(const CMatrix4& a, const CMatrix4& b) {
    return PoseDifference({a}, {b});
}

// With an amount of 2 the weight rises by 7 a second to the peak and falls by 1.1 a second. State
// 0 is rising, 1 falling and -1 off, and each call to StepFlinch returns the timeline to feed into
// the next one.
TEST(SoldierFlinchTimeline, RisesToThePeakThenFallsAndTurnsOff) {
    FlinchTimeline flinch{0, 0.0f};
    float fRise = 0.0f;
    const float dt = 0.001f;
    // The 5 second cap ends the loop if the state does not change, so a broken timeline fails the
    // checks below instead of hanging the test.
    while (flinch.state == 0 && fRise < 5.0f) {
        flinch = StepFlinch(flinch, 2.0f, 0.7f, dt);
        fRise += dt;
    }
    // 0.7 / 7 gives 0.1 s. The time is counted in whole steps of 0.001 s, so the tolerance allows
    // for one step of overshoot and rounding.
    EXPECT_NEAR(fRise, 0.1f, 0.0015f);
    // The step that passes the peak is cut back to it, so the fall starts from 0.7 and not from an
    // overshoot.
    EXPECT_FLOAT_EQ(flinch.weight, 0.7f);
    float fFall = 0.0f;
    while (flinch.state == 1 && fFall < 5.0f) {
        flinch = StepFlinch(flinch, 2.0f, 0.7f, dt);
        fFall += dt;
    }
    EXPECT_NEAR(fFall, 0.7f / 1.1f, 0.0015f);  // about 0.636 s
    EXPECT_EQ(flinch.state, -1);
    EXPECT_EQ(flinch.weight, 0.0f);
    // An off flinch stays off; a negative amount runs like a positive one.
    EXPECT_EQ(StepFlinch(flinch, 2.0f, 0.7f, 1.0f).weight, 0.0f);
    // 0.05 s x 7 a second = 0.35, half way to the peak.
    EXPECT_NEAR(StepFlinch({0, 0.0f}, -2.0f, 0.7f, 0.05f).weight, 0.35f, 1e-6f);
}

using SoldierPoses = SoldierFixture;

TEST_F(SoldierPoses, HitReactionRestartsAndZeroWeightLeavesThePlainMotion) {
    CChar& soldier = Build();
    ASSERT_EQ(soldier.PlayAnimation(1, 0.0f, -1, 0), 1);  // "idle"
    CCharModel& body = *soldier.m_pModel;
    g_fFrameTime = 0.0f;  // no correction moves anything by time
    soldier.UpdateModel();
    // A copy is needed, because the later updates write their pose into the same list.
    const std::vector<CMatrix4> plain = body.m_BoneMatrices;

    // The third argument is the peak. It is limited to 1, so 1.5 is stored as 1.0 below.
    soldier.SetHitReaction(0, 2.0f, 1.5f);
    EXPECT_EQ(soldier.m_nFlinchState, 0);
    EXPECT_EQ(soldier.m_fFlinchPeak, 1.0f);
    soldier.UpdateModel();  // weight 0: every bone as the motion left it
    EXPECT_LT(PoseDifference(body.m_BoneMatrices, plain), 1e-6f);

    g_fFrameTime = 0.05f;
    soldier.UpdateModel();
    // The rise does not scale with the peak: 0.05 s gives 0.35 here with a peak of 1.0, as it does
    // in the timeline test with 0.7.
    EXPECT_NEAR(soldier.m_fFlinchWeight, 0.35f, 1e-5f);
    const auto nHead = static_cast<std::size_t>(body.m_nHeadBone);
    const auto nCalf = static_cast<std::size_t>(m_pBody->FindBone("Bip01_L_Calf"));
    EXPECT_GT(BoneDifference(body.m_BoneMatrices[nHead], plain[nHead]), 0.01f);
    // Set 0 bends the head but leaves the left calf to the running motion, so the blend covers
    // only part of the skeleton.
    EXPECT_LT(BoneDifference(body.m_BoneMatrices[nCalf], plain[nCalf]), 1e-5f);

    soldier.SetHitReaction(0, 2.0f, 0.7f);  // a second hit restarts from 0
    EXPECT_EQ(soldier.m_fFlinchWeight, 0.0f);
    EXPECT_EQ(soldier.m_nFlinchState, 0);
    // Numbers outside the flinch sets must start nothing. Each is tried on a newly built soldier,
    // so that the flinch already running above cannot hide the result.
    for (const std::int16_t nSet : {std::int16_t{-1}, std::int16_t{13}, std::int16_t{200}}) {
        CChar& fresh = Build();
        fresh.SetHitReaction(nSet, 2.0f, 0.7f);
        EXPECT_EQ(fresh.m_nFlinchState, -1) << nSet;
    }
}

// SetLegYaw only sets a target; UpdateModel moves m_fLegYaw towards it by a limited step for each
// frame, and lets the kick angle run down in the same call.
TEST_F(SoldierPoses, LegYawReachesItsTargetAndTheKickDecaysToZero) {
    CChar& soldier = Build();
    ASSERT_EQ(soldier.PlayAnimation(1, 0.0f, -1, 0), 1);
    soldier.SetLegYaw(45.0f);
    soldier.m_fKickAngle = 30.0f;
    g_fFrameTime = 0.05f;
    float fLast = 0.0f;
    for (int i = 0; i < 10; ++i) {
        soldier.UpdateModel();
        EXPECT_LE(soldier.m_fLegYaw, 45.0f);
        // At 250 degrees a second a frame of 0.05 s allows 12.5 degrees. The yaw goes 12.5, 25,
        // 37.5 and then 45, where the last step is only the 7.5 that remain.
        EXPECT_NEAR(soldier.m_fLegYaw - fLast, std::fmin(12.5f, 45.0f - fLast), 1e-4f);
        fLast = soldier.m_fLegYaw;
    }
    EXPECT_EQ(soldier.m_fLegYaw, 45.0f);
    // With the first ten updates this makes 20 x 0.05 = 1 s, enough for a kick of 30 to reach
    // exactly 0 without passing it.
    for (int i = 0; i < 10; ++i) soldier.UpdateModel();
    EXPECT_EQ(soldier.m_fKickAngle, 0.0f);
    soldier.SetLegYaw(-45.0f);
    soldier.UpdateModel();
    // The new target is approached from the present yaw, without a jump: 45 - 12.5 = 32.5.
    EXPECT_NEAR(soldier.m_fLegYaw, 32.5f, 1e-4f);
}

TEST_F(SoldierPoses, PronePitchesTheNeckAndStandingPitchesTheSpine) {
    CChar& soldier = Build();
    ASSERT_EQ(soldier.PlayAnimation(1, 0.0f, -1, 0), 1);
    CCharModel& body = *soldier.m_pModel;
    // With no time passing the motion stands still, so a difference between two updates comes from
    // the pitch alone.
    g_fFrameTime = 0.0f;
    const auto nSpine = static_cast<std::size_t>(body.m_Bones.spine1);
    const auto nNeck = static_cast<std::size_t>(body.m_Bones.neck);
    const auto nPelvis = static_cast<std::size_t>(body.m_Bones.pelvis);
    struct Case {
        std::int16_t stance;
        bool spineMoves, neckTurnsAlone;
    };
    for (const Case c : {Case{CChar::kStanceStand, true, false}, Case{CChar::kStanceProne, false, true}}) {
        SCOPED_TRACE(c.stance);
        soldier.m_nStance = c.stance;
        soldier.m_fPitch = 0.0f;
        soldier.UpdateModel();
        // The level pose is taken again for each stance, after the stance is set, so that the
        // stance's own effect is not counted as pitch.
        const std::vector<CMatrix4> level = body.m_BoneMatrices;
        soldier.m_fPitch = 30.0f;
        soldier.UpdateModel();
        // The pelvis lies above both corrected bones in the skeleton, so it must hold still in
        // either stance.
        EXPECT_LT(BoneDifference(body.m_BoneMatrices[nPelvis], level[nPelvis]), 1e-5f);
        EXPECT_EQ(BoneDifference(body.m_BoneMatrices[nSpine], level[nSpine]) > 1e-3f, c.spineMoves);
        EXPECT_GT(BoneDifference(body.m_BoneMatrices[nNeck], level[nNeck]), 1e-3f);
        if (c.neckTurnsAlone) {
            // The neck's position stays (only the spine would carry it), its axes turn.
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(body.m_BoneMatrices[nNeck].m[3][k], level[nNeck].m[3][k], 1e-5f);
        }
    }
}

TEST_F(SoldierPoses, AMeshWithoutPelvisRunsTheFlinchOnly) {
    formats::CharMeshDesc desc = formats::MakeThirdPersonSoldier();
    for (formats::BoneRecordDesc& bone : desc.bones) {
        if (bone.name == "Bip01_Pelvis") bone.name = "Bip01_Hips";
        // The children's parent names must change with the bone, or they would refer to a bone
        // that the mesh no longer has.
        if (bone.parentName == "Bip01_Pelvis") bone.parentName = "Bip01_Hips";
    }
    // The soldier gets only a raw pointer to the mesh. Declared first, the mesh is destroyed last
    // and outlives him.
    auto pMesh = char_test::MeshOf(desc);
    CChar soldier;
    ASSERT_EQ(soldier.CreateModel(&m_renderer, nullptr, pMesh.get()), 1);
    ASSERT_EQ(soldier.m_pModel->m_Bones.pelvis, -1);
    ASSERT_EQ(soldier.PlayAnimation(1, 0.0f, -1, 0), 1);
    soldier.SetLegYaw(45.0f);
    soldier.m_fKickAngle = 30.0f;
    soldier.SetHitReaction(1, 2.0f, 0.7f);
    g_fFrameTime = 0.05f;
    soldier.UpdateModel();
    EXPECT_NEAR(soldier.m_fFlinchWeight, 0.35f, 1e-5f);  // the flinch runs
    // Without a pelvis the yaw stays at 0 despite its target of 45, and the kick keeps its 30
    // instead of decaying.
    EXPECT_EQ(soldier.m_fLegYaw, 0.0f);                  // the corrections do not
    EXPECT_EQ(soldier.m_fKickAngle, 30.0f);
}

TEST(SoldierRiderTable, EntryZeroAndTheDemoEntries) {
    const RiderMotionRow* pFirst = GetRiderMotionRow(0);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pFirst->centre, 179);
    EXPECT_EQ(pFirst->m1, 177);
    EXPECT_EQ(pFirst->m4, 176);
    // Entry 145 is the last one; a number past it or below 0 gives null, which callers have to
    // check.
    EXPECT_NE(GetRiderMotionRow(145), nullptr);
    EXPECT_EQ(GetRiderMotionRow(146), nullptr);
    EXPECT_EQ(GetRiderMotionRow(-1), nullptr);
}

TEST(SoldierRiderTable, ChoiceAndBlendWeights) {
    // The members are the centre and M1 to M4 in that order, so the last digit of a result names
    // the member chosen.
    const RiderMotionRow row{10, 11, 12, 13, 14};
    // Between the bounds and within the margin: the centre.
    EXPECT_EQ(ChooseRiderMotion(row, 0.0f, 0.05f, 0.5f, -0.5f, 0.1f), 10);
    EXPECT_EQ(ChooseRiderMotion(row, -0.6f, 0.0f, 0.5f, -0.5f, 0.1f), 14);  // below the lower bound
    // The first value is held against the bounds 0.5 and -0.5. Above the upper one, the second
    // value decides against the margin of 0.1: -0.2 gives M2, 0.2 gives M1, and 0 lies within it
    // and gives M3.
    EXPECT_EQ(ChooseRiderMotion(row, 0.6f, -0.2f, 0.5f, -0.5f, 0.1f), 12);  // M2
    EXPECT_EQ(ChooseRiderMotion(row, 0.6f, 0.2f, 0.5f, -0.5f, 0.1f), 11);   // M1
    EXPECT_EQ(ChooseRiderMotion(row, 0.6f, 0.0f, 0.5f, -0.5f, 0.1f), 13);   // M3
    // A motion number of 0 means the row has none for that case, and the choice falls back to the
    // centre.
    const RiderMotionRow bare{10, 0, 0, 0, 0};
    EXPECT_EQ(ChooseRiderMotion(bare, -0.6f, 0.0f, 0.5f, -0.5f, 0.1f), 10);
    EXPECT_EQ(ChooseRiderMotion(bare, 0.6f, 0.2f, 0.5f, -0.5f, 0.1f), 10);

    // Each side of 0 is scaled by its own bound, so 0 gives 0.5 even when the bounds are uneven.
    // For 2 with an upper bound of 4 that is 0.5 + 0.5 x 2 / 4 = 0.75.
    EXPECT_FLOAT_EQ(RiderBlendFactor(0.0f, -2.0f, 4.0f), 0.5f);
    EXPECT_FLOAT_EQ(RiderBlendFactor(-2.0f, -2.0f, 4.0f), 0.0f);
    EXPECT_FLOAT_EQ(RiderBlendFactor(-1.0f, -2.0f, 4.0f), 0.25f);
    EXPECT_FLOAT_EQ(RiderBlendFactor(2.0f, -2.0f, 4.0f), 0.75f);
    EXPECT_FLOAT_EQ(RiderBlendFactor(-1.0f, 0.0f, 4.0f), 0.5f);  // no bound on that side

    // The side of 0.5 picks the motion: the first factor gives M4 above and M3 below, the second
    // M2 above and M1 below. The weights match twice the distance from 0.5, with the second scaled
    // by 0.4: 2 x 0.25 = 0.5 and 0.4 x 2 x 0.25 = 0.2.
    RiderBlend blend = ChooseRiderBlend(row, 0.75f, 0.25f);
    EXPECT_EQ(blend.nFirst, 14);
    EXPECT_FLOAT_EQ(blend.fFirst, 0.5f);
    EXPECT_EQ(blend.nSecond, 11);
    EXPECT_FLOAT_EQ(blend.fSecond, 0.2f);
    blend = ChooseRiderBlend(row, 0.25f, 1.0f);
    EXPECT_EQ(blend.nFirst, 13);
    EXPECT_FLOAT_EQ(blend.fFirst, 0.5f);
    EXPECT_EQ(blend.nSecond, 12);
    EXPECT_FLOAT_EQ(blend.fSecond, 0.4f);
    // M1 and M2 only count with M3 and M4.
    blend = ChooseRiderBlend(RiderMotionRow{10, 11, 12, 0, 14}, 0.75f, 1.0f);
    // The factor 0.75 would pick M4, which this row has, but the missing M3 alone drops both
    // motions.
    EXPECT_EQ(blend.nFirst, 0);
    EXPECT_EQ(blend.nSecond, 0);
}

TEST_F(SoldierPoses, RiderOperationsOnTheModel) {
    CChar& soldier = Build();
    CCharModel& body = *soldier.m_pModel;
    // Entry 0 names motions the demo mesh lacks; an entry past the table returns 0.
    EXPECT_EQ(soldier.BlendMoveAnimation(146, 0, 0, -1, 1, -1, 1), 0);
    EXPECT_EQ(soldier.PlayAnimationRange(146, 0, 0, 1, -1, 0.1f), 0);
    // Set by hand so that the clearing by PlayAnimationRange shows.
    body.m_bUpdate = 1;
    ASSERT_EQ(soldier.PlayAnimationRange(1, 0.0f, 0.0f, 0.5f, -0.5f, 0.1f), 1);
    EXPECT_EQ(body.m_bUpdate, 0);  // the choice cleared the running motions and the flag
    ASSERT_EQ(soldier.BlendMoveAnimation(1, 0.0f, 0.0f, -1.0f, 1.0f, -1.0f, 1.0f), 1);
    EXPECT_EQ(body.m_bUpdate, 1);
    // The same entry blended a moment ago, so the 0 below comes from the first-person view alone.
    soldier.m_nView = CChar::kViewFirstPerson;
    EXPECT_EQ(soldier.BlendMoveAnimation(1, 0, 0, -1, 1, -1, 1), 0);
}

TEST(SoldierFirstPersonPlacement, NoSwayPutsTheEyeAtTheAimEnd) {
    FirstPersonSway sway;
    const CVector3 end(10.0f, 20.0f, 30.0f);
    const CVector3 dir = CVector3(1.0f, 0.0f, 1.0f).Normalize();
    const CVector3 start = end.Add(dir);
    // The first frame turns from the record's zero angles; settle the sway first.
    for (int i = 0; i < 400; ++i) (void)PlaceFirstPersonEye(start, end, 0.0f, 0.02f, sway);
    // A still view lets the offsets decay towards 0.
    ASSERT_NEAR(sway.fHeadingOffset, 0.0f, 1e-6f);
    ASSERT_NEAR(sway.fPitchOffset, 0.0f, 1e-6f);
    const FirstPersonEye eye = PlaceFirstPersonEye(start, end, 0.0f, 0.02f, sway);
    // The aim direction turned a quarter circle in the horizontal plane. The eye sits 0.4 along it
    // and 0.4 below the aim end, here at about (9.72, 19.6, 30.28), and looks at a point 15 units
    // along the aim.
    const CVector3 w(-dir.z, 0.0f, dir.x);
    EXPECT_NEAR(eye.eye.x, end.x + 0.4f * w.x, 1e-3f);
    EXPECT_NEAR(eye.eye.y, end.y - 0.4f, 1e-3f);
    EXPECT_NEAR(eye.eye.z, end.z + 0.4f * w.z, 1e-3f);
    EXPECT_NEAR(eye.target.x - eye.eye.x, 15.0f * dir.x, 1e-3f);
}

TEST(SoldierFirstPersonPlacement, SwaySignChangeSnapsToZero) {
    FirstPersonSway sway;
    // An aim along +x has a heading of 90 degrees.
    sway.fLastHeading = 90.0f;
    sway.fLastPitch = 0.0f;
    sway.fHeadingOffset = 0.01f;
    // The heading is the one the record holds: no change, so the offset decays; a step past 0
    // would flip its sign and gives 0 instead.
    const CVector3 end;
    (void)PlaceFirstPersonEye(CVector3(1.0f, 0.0f, 0.0f), end, 0.0f, 0.5f, sway);
    EXPECT_EQ(sway.fLastHeading, 90.0f);
    EXPECT_EQ(sway.fHeadingOffset, 0.0f);
    // A turn adds change x dt x -3, limited to 4.
    FirstPersonSway turning;
    // The heading changes by 90 - 80 = 10, and 10 x 0.1 x -3 = -3, which is still inside the
    // limit.
    turning.fLastHeading = 80.0f;
    (void)PlaceFirstPersonEye(CVector3(1.0f, 0.0f, 0.0f), end, 0.0f, 0.1f, turning);
    EXPECT_NEAR(turning.fHeadingOffset, -3.0f, 1e-4f);
}

TEST(SoldierFirstPersonPlacement, VerticalAndLongAimsGiveFiniteMatrices) {
    const CVector3 end(0.0f, 5.0f, 0.0f);
    for (const CVector3& d : {CVector3(0.0f, 1.0f, 0.0f), CVector3(0.0f, -1.0f, 0.0f),
                              CVector3(3.0f, 0.0f, 4.0f), CVector3(0.0f, 0.0f, 0.0f)}) {
        FirstPersonSway sway;
        // A value other than 0 shows whether the heading was kept. An aim with no horizontal part,
        // the zero-length one included, has no heading, so the record must hold its last one.
        sway.fLastHeading = 123.0f;
        const FirstPersonEye eye = PlaceFirstPersonEye(end.Add(d), end, 10.0f, 0.02f, sway);
        const CMatrix4 world = FirstPersonWorldMatrix(eye);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(world.m[r][c]));
        if (d.x == 0.0f && d.z == 0.0f) {
            EXPECT_EQ(sway.fLastHeading, 123.0f);
        }
    }
    // An aim of length 5 places the eye as the unit aim does.
    FirstPersonSway a, b;
    // Each call changes its sway record, so the two aims get separate fresh ones. (3, 0, 4) / 5 =
    // (0.6, 0, 0.8), and only the direction may count.
    const FirstPersonEye longAim =
        PlaceFirstPersonEye(end.Add(CVector3(3.0f, 0.0f, 4.0f)), end, 0.0f, 0.02f, a);
    const FirstPersonEye unitAim =
        PlaceFirstPersonEye(end.Add(CVector3(0.6f, 0.0f, 0.8f)), end, 0.0f, 0.02f, b);
    EXPECT_NEAR(longAim.eye.x, unitAim.eye.x, 1e-4f);
    EXPECT_NEAR(longAim.target.z, unitAim.target.z, 1e-4f);
}

}  // namespace
