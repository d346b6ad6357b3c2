// The ragdoll hand-over on the regression scene's physics world (set up as the map loader sets
// it) with the demo ragdoll "RAG_KV_TWIST.phy": the bodies take the soldier's pose and velocity,
// the model takes the pose back from them, and the ragdoll's contacts leave blood and, with gore
// allowed, an impact sound.
#include <kv/crt/Rand.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/services/GameGlobals.h"
#include "game/options/GameOption.h"
#include "models/char/CharMesh.h"
#include "models/char/tests/CharTestSupport.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "render/effects/CommandEffects.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharRagdollContacts.h"
#include "soldier/chars/models/CharModel.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"

namespace {

// The decals the ragdoll's contacts asked for, by kind.
std::vector<int>& RecordedDecals() {
    static std::vector<int> decals;
    return decals;
}

}  // namespace

// The recording decal fake of this test program.
void Effects::AddDecal(const CVector3&, const CVector3&, int nDecal, float fSize) {
    if (fSize == 1.0f) RecordedDecals().push_back(nDecal);
}

namespace {

// The generated soldier with a left fore-arm twist bone beside its fore-arm, a little higher, so
// that following the fore-arm differs from its own pose.
formats::CharMeshDesc SoldierWithForeTwist() {
    formats::CharMeshDesc desc = formats::MakeThirdPersonSoldier();
    for (const formats::BoneRecordDesc& bone : desc.bones) {
        if (bone.name != "Bip01_L_Forearm") continue;
        formats::BoneRecordDesc twist = bone;
        twist.name = "Bip01_L_ForeTwist";
        twist.bindMatrix[14] += 0.05f;
        twist.matrix[14] += 0.05f;
        twist.bindLocalMatrix[14] += 0.05f;
        twist.position[2] += 0.05f;
        desc.bones.push_back(twist);
        break;
    }
    return desc;
}

float MatrixDifference(const CMatrix4& a, const CMatrix4& b) {
    float f = 0.0f;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) f = std::fmax(f, std::fabs(a.m[r][c] - b.m[r][c]));
    return f;
}

class SoldierRagdoll : public scene_test::DemoTreeScene {
protected:
    void SetUp() override {
        scene_test::DemoTreeScene::SetUp();
        m_fSavedFrameTime = g_fFrameTime;
        m_pMesh = char_test::MeshOf(SoldierWithForeTwist());
    }
    void TearDown() override {
        m_soldier.reset();
        g_fFrameTime = m_fSavedFrameTime;
        scene_test::DemoTreeScene::TearDown();
    }
    // A dead soldier whose ragdoll lies in the scene, and the ground under (40, 40); null with a
    // failure when the scene cannot give them.
    CPhysicUnit* DeadSoldierWithRagdoll(CVector3& ground) {
        if (g_pSceneTree == nullptr) return nullptr;
        g_pSceneTree->RayTrace(CVector3(40.0f, 200.0f, 40.0f), CVector3(40.0f, -200.0f, 40.0f),
                               CSceneHirerachyTree::kRayTriangle);
        EXPECT_TRUE(g_pSceneTree->m_bHit);
        ground = g_pSceneTree->m_vHitPoint;
        if (Add("RAG_KV_TWIST", 20.0f, 10.0f, 20.0f) == nullptr) return nullptr;
        CPhysicUnit* pRagdoll = m_pScene->World().ActivateRagDoll(0);
        if (pRagdoll == nullptr) return nullptr;
        CChar& soldier = *m_soldier;
        EXPECT_EQ(soldier.CreateModel(nullptr, nullptr, m_pMesh.get()), 1);
        soldier.m_pRagdoll = pRagdoll;
        EXPECT_TRUE(soldier.StartRagdoll());
        soldier.m_nMove = CChar::kMoveDead;
        return pRagdoll;
    }
    // A contact at the point with an upward normal.
    static CPhysicContact ContactAt(float fImpact, const CVector3& point) {
        CPhysicContact contact;
        contact.contact.geom.pos[0] = point.x;
        contact.contact.geom.pos[1] = point.y;
        contact.contact.geom.pos[2] = point.z;
        contact.contact.geom.normal[1] = 1.0;
        contact.ImpactSpeed = fImpact;
        return contact;
    }

    std::unique_ptr<CCharMesh> m_pMesh;
    std::unique_ptr<CChar> m_soldier = std::make_unique<CChar>();
    float m_fSavedFrameTime = 0.0f;
};

TEST_F(SoldierRagdoll, HandOverAndBackKeepsEveryBoneAndGivesTheVelocity) {
    ASSERT_NE(Add("RAG_KV_TWIST", 20.0f, 10.0f, 20.0f), nullptr);
    CPhysicUnit* pRagdoll = m_pScene->World().ActivateRagDoll(0);
    ASSERT_NE(pRagdoll, nullptr);

    CChar& soldier = *m_soldier;
    ASSERT_EQ(soldier.CreateModel(nullptr, nullptr, m_pMesh.get()), 1);
    EXPECT_FALSE(soldier.StartRagdoll());                 // no ragdoll yet
    ASSERT_EQ(soldier.PlayAnimation(1, 0.0f, -1, 0), 1);  // "idle"
    g_fFrameTime = 0.1f;
    (void)soldier.SetPosition(20.0f, 10.0f, 20.0f);
    (void)soldier.SetPosition(21.0f, 10.0f, 20.0f);  // 10 units a second along x
    soldier.SetModelRotation(0.0f, 30.0f, 0.0f);
    soldier.m_fPitch = 20.0f;
    soldier.UpdateModel();
    CCharModel& body = *soldier.m_pModel;
    const CMatrix4 place = CharAxisSwapMatrix().Multiply(body.m_WorldMatrix);
    std::vector<CMatrix4> world;
    for (const CMatrix4& bone : body.m_BoneMatrices) world.push_back(bone.Multiply(place));

    soldier.m_pRagdoll = pRagdoll;
    ASSERT_TRUE(soldier.StartRagdoll());
    const float fExpected = 10.0f * m_pScene->World().m_fScale * 0.8f;
    int nParts = 0;
    for (const auto& pPart : pRagdoll->Parts) {
        const dReal* v = dBodyGetLinearVel(pPart->Body);
        const dReal* w = dBodyGetAngularVel(pPart->Body);
        EXPECT_NEAR(v[0], fExpected, 1e-6);
        EXPECT_NEAR(v[1], 0.0, 1e-9);
        EXPECT_NEAR(v[2], 0.0, 1e-9);
        EXPECT_EQ(w[0], 0.0);
        EXPECT_EQ(w[1], 0.0);
        EXPECT_EQ(w[2], 0.0);
        ++nParts;
    }
    EXPECT_EQ(nParts, 11);

    // Dead, without a step: the pose comes back from the bodies.
    soldier.m_nMove = CChar::kMoveDead;
    soldier.UpdateModel();
    const int nTwist = m_pMesh->FindBone("Bip01_L_ForeTwist");
    const int nForeArm = m_pMesh->FindBone("Bip01_L_ForeArm");
    ASSERT_GE(nTwist, 0);
    ASSERT_GE(nForeArm, 0);
    for (std::size_t b = 0; b < world.size(); ++b) {
        if (static_cast<int>(b) == nTwist) continue;
        EXPECT_LT(MatrixDifference(body.m_BoneMatrices[b], world[b]), 1e-4f) << m_pMesh->m_Bones[b]->m_szName;
    }
    EXPECT_EQ(MatrixDifference(body.m_BoneMatrices[static_cast<std::size_t>(nTwist)],
                               body.m_BoneMatrices[static_cast<std::size_t>(nForeArm)]),
              0.0f);
    EXPECT_GT(
        MatrixDifference(world[static_cast<std::size_t>(nTwist)], world[static_cast<std::size_t>(nForeArm)]),
        0.01f);
}

TEST_F(SoldierRagdoll, ARagdollWhosePartsMatchNoBoneLeavesThePoseToTheBones) {
    // The soldier mesh with every bone renamed: no part matches, every bone keeps its own pose.
    formats::CharMeshDesc desc = formats::MakeThirdPersonSoldier();
    for (formats::BoneRecordDesc& bone : desc.bones) {
        bone.name = "X_" + bone.name;
        if (!bone.parentName.empty()) bone.parentName = "X_" + bone.parentName;
    }
    auto pMesh = char_test::MeshOf(desc);
    ASSERT_NE(Add("RAG_KV_TWIST", 20.0f, 10.0f, 20.0f), nullptr);
    CPhysicUnit* pRagdoll = m_pScene->World().ActivateRagDoll(0);
    ASSERT_NE(pRagdoll, nullptr);
    CChar& soldier = *m_soldier;
    ASSERT_EQ(soldier.CreateModel(nullptr, nullptr, pMesh.get()), 1);
    g_fFrameTime = 0.02f;
    soldier.UpdateModel();
    const std::vector<CMatrix4> before = soldier.m_pModel->m_BoneMatrices;
    soldier.m_pRagdoll = pRagdoll;
    ASSERT_TRUE(soldier.StartRagdoll());
    soldier.m_nMove = CChar::kMoveDead;
    soldier.UpdateModel();
    for (std::size_t b = 0; b < before.size(); ++b)
        EXPECT_LT(MatrixDifference(soldier.m_pModel->m_BoneMatrices[b], before[b]), 1e-5f) << b;
}

TEST_F(SoldierRagdoll, StrongContactsOnTheGroundLeaveBloodBySize) {
    CVector3 ground;
    CPhysicUnit* pRagdoll = DeadSoldierWithRagdoll(ground);
    ASSERT_NE(pRagdoll, nullptr);
    pRagdoll->Contacts.clear();
    for (const float fImpact : {40.0f, 25.0f, 12.0f, 9.0f})
        pRagdoll->Contacts.push_back(ContactAt(fImpact, ground));
    pRagdoll->Contacts.push_back(ContactAt(std::nanf(""), ground));
    pRagdoll->Contacts.push_back(
        ContactAt(40.0f, CVector3(ground.x, std::numeric_limits<float>::infinity(), ground.z)));
    pRagdoll->Contacts.push_back(ContactAt(40.0f, ground.Add(CVector3(0.0f, 50.0f, 0.0f))));  // meets nothing
    RecordedDecals().clear();
    m_soldier->UpdateModel();
    EXPECT_EQ(RecordedDecals(), (std::vector<int>{0, 1, 2}));
}

TEST_F(SoldierRagdoll, WithGoreTheFirstBloodyContactOfAFrameThuds) {
    CVector3 ground;
    CPhysicUnit* pRagdoll = DeadSoldierWithRagdoll(ground);
    ASSERT_NE(pRagdoll, nullptr);
    // Too weak, then strong but over nothing, then the two that leave blood: the first of these
    // (half a unit aside) is the one that sounds.
    const CVector3 aside = ground.Add(CVector3(0.5f, 0.0f, 0.0f));
    pRagdoll->Contacts = {ContactAt(9.0f, ground), ContactAt(40.0f, ground.Add(CVector3(0.0f, 50.0f, 0.0f))),
                          ContactAt(25.0f, aside), ContactAt(12.0f, ground)};
    std::set<int> sounds;
    for (unsigned nSeed = 1; nSeed <= 40; ++nSeed) {
        kv_srand(nSeed);
        const RagdollContactEffects effects = AddRagdollContactDecals(*pRagdoll, true);
        EXPECT_EQ(effects.nDecals, 2);
        EXPECT_NEAR(effects.vImpactAt.x, aside.x, 1e-3f);
        EXPECT_NEAR(effects.vImpactAt.z, aside.z, 1e-3f);
        sounds.insert(effects.nImpactSound);
    }
    EXPECT_EQ(sounds, (std::set<int>{96, 97, 98}));

    // Without gore the blood stays and nothing sounds: no number is drawn either.
    kv_srand(7);
    const int nFirstDraw = kv_rand();
    kv_srand(7);
    const RagdollContactEffects quiet = AddRagdollContactDecals(*pRagdoll, false);
    EXPECT_EQ(quiet.nDecals, 2);
    EXPECT_EQ(quiet.nImpactSound, -1);
    EXPECT_EQ(kv_rand(), nFirstDraw);

    // The frame's model update asks the player's option: with gore it draws the one sound's number.
    const int16_t nSavedGore = g_Option.m_nEnableGore;
    g_Option.m_nEnableGore = 0;
    kv_srand(7);
    m_soldier->UpdateModel();
    EXPECT_EQ(kv_rand(), nFirstDraw);
    g_Option.m_nEnableGore = 1;
    kv_srand(7);
    m_soldier->UpdateModel();
    EXPECT_NE(kv_rand(), nFirstDraw);
    g_Option.m_nEnableGore = nSavedGore;
}

}  // namespace
