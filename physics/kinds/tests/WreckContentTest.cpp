// The demo tree's wrecks, stone and ragdoll as built units: every part where its file puts it and
// clear of every other part it may hit, and each wreck set off and flown to its end.
#include <kv/crt/Rand.h>

#include "physics/kinds/tests/KindsTestSupport.h"
#include "physics/records/PhysicPartRecords.h"
#include "physics/unit/PhysicUnitJoint.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using kinds_test::AddTransientKind;

// Pairs of geoms of different parts of one unit that touch at rest, leaving out the pairs the
// file keeps from colliding.
int TouchingPairs(const CPhysicUnit& unit) {
    int n = 0;
    for (std::size_t a = 0; a < unit.Parts.size(); ++a)
        for (std::size_t b = a + 1; b < unit.Parts.size(); ++b) {
            const CPhysicUnitPart& pa = *unit.Parts[a];
            const CPhysicUnitPart& pb = *unit.Parts[b];
            const auto& skip = pa.PartInfo->m_noCollision;
            if (std::find(skip.begin(), skip.end(), pb.PartInfo) != skip.end()) continue;
            for (dGeomID ga : pa.Transforms)
                for (dGeomID gb : pb.Transforms) {
                    dContactGeom contact;
                    if (dCollide(ga, gb, 1, &contact, sizeof contact) > 0) {
                        ADD_FAILURE() << pa.PartInfo->m_szName << " touches " << pb.PartInfo->m_szName;
                        ++n;
                    }
                }
        }
    return n;
}

class WreckContent : public kinds_test::KindsWorld {};

TEST_F(WreckContent, EveryDemoWreckStartsWithItsPartsApartAndFliesToItsEnd) {
    unit_test::BoxGround ground;
    for (const formats::DemoWreck& desc : formats::DemoWrecks()) {
        SCOPED_TRACE(formats::WreckFileName(desc));
        std::string bytes;
        ASSERT_TRUE(formats::WriteWreckPhy(desc, bytes));
        auto* pWreck = AddTransientKind<CExplosionUnit>(*m_pWorld, bytes);
        ASSERT_NE(pWreck, nullptr);
        ASSERT_NE(pWreck->GetBodyPart(), nullptr);
        EXPECT_EQ(pWreck->Joints.size(), 0u);
        std::vector<int> roles;
        pWreck->GetPartsByRole(kRoleWheel, roles);
        pWreck->GetPartsByRole(kRoleRightWheel, roles);
        pWreck->GetPartsByRole(kRoleTurret, roles);
        EXPECT_EQ(roles.size(), desc.roleParts.size());
        EXPECT_EQ(TouchingPairs(*pWreck), 0);
        ground.FillNearItems(*m_pWorld);
        kv_srand(7);
        CMatrix4 pose = CMatrix4::Identity();
        pose.m[0][0] = 0.0f;
        pose.m[0][1] = 1.0f;
        pose.m[1][0] = 0.0f;
        pose.m[1][1] = 0.0f;
        pose.m[1][2] = 1.0f;
        pose.m[2][0] = 1.0f;
        pose.m[2][2] = 0.0f;
        pose.m[3][1] = desc.fHullHeight;
        pWreck->Detonate(pose, CVector3(), CVector3());
        StepFor(10020);  // parked on the step at 10.01 s
        for (const auto& pPart : pWreck->Parts) EXPECT_TRUE(kinds_test::IsFiniteBody(pPart->Body));
        EXPECT_NE(pWreck->m_dwParkTime, 0u);
        m_pWorld->m_units.pop_back();
        delete pWreck;
    }
}

TEST_F(WreckContent, TheStoneAndTheRagdollStartWithTheirPartsApart) {
    auto* pStone = AddTransientKind<CFragmentUnit>(*m_pWorld, kinds_test::FragmentBytes());
    auto* pRagDoll = AddTransientKind<CRagDollUnit>(*m_pWorld, kinds_test::RagDollBytes());
    ASSERT_TRUE(pStone && pRagDoll);
    EXPECT_EQ(pStone->Parts.size(), 1u);
    EXPECT_EQ(TouchingPairs(*pRagDoll), 0);
    // The limbs carry the soldier's bone names, so the soldier code finds each of them.
    for (const std::string& name : formats::RagDollLimbNames())
        EXPECT_GE(pRagDoll->PartSet->FindPart(name.c_str()), 0) << name;
    EXPECT_EQ(pRagDoll->Parts.size(), 11u);
    EXPECT_EQ(pRagDoll->Joints.size(), 10u);
}

// Where a joint of a built unit holds its two parts together, in rigid-body units.
CVector3 JointAnchor(const CPhysicUnitJoint& joint) {
    dVector3 a = {0, 0, 0, 0};
    if (joint.Ball != nullptr)
        dJointGetBallAnchor(joint.Ball, a);
    else if (joint.Joint != nullptr && dJointGetType(joint.Joint) == dJointTypeHinge)
        dJointGetHingeAnchor(joint.Joint, a);
    else if (joint.Joint != nullptr && dJointGetType(joint.Joint) == dJointTypeUniversal)
        dJointGetUniversalAnchor(joint.Joint, a);
    return CVector3(static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]));
}

TEST_F(WreckContent, TheRagdollsJointsLieOnTheDrawnSoldiersBones) {
    auto* pRagDoll = AddTransientKind<CRagDollUnit>(*m_pWorld, kinds_test::RagDollBytes());
    ASSERT_NE(pRagDoll, nullptr);
    // The soldier as the game loads it, its bones in rigid-body units and axes (a tenth of the
    // mesh's units; mesh z up is y up and mesh y is -z).
    const formats::CharMeshDesc soldier = formats::MakeThirdPersonSoldier();
    auto boneAt = [&](const std::string& name) {
        for (const formats::BoneRecordDesc& bone : soldier.bones)
            if (bone.name == name)
                return CVector3(bone.bindMatrix[12], bone.bindMatrix[14], -bone.bindMatrix[13]).Scale(0.1f);
        ADD_FAILURE() << "the soldier has no bone " << name;
        return CVector3();
    };
    // Each joint sits at its limb's bone, the spine's at the lower spine and the neck's at the neck.
    std::vector<std::pair<CVector3, CVector3>> places;  // the joint's anchor, its bone
    for (const auto& pJoint : pRagDoll->Joints) {
        ASSERT_NE(pJoint->Child, nullptr);
        std::string bone = pJoint->Child->PartInfo->m_szName;
        if (bone == "Bip01_Spine2") bone = "Bip01_Spine1";
        if (bone == "Bip01_Head") bone = "Bip01_Neck";
        places.emplace_back(JointAnchor(*pJoint), boneAt(bone));
    }
    ASSERT_EQ(places.size(), 10u);
    // Wherever the unit stands, every two joints lie as far apart as their bones.
    for (std::size_t a = 0; a < places.size(); ++a)
        for (std::size_t b = a + 1; b < places.size(); ++b) {
            const float fJoints = std::sqrt(places[a].first.Subtract(places[b].first).LengthSq());
            const float fBones = std::sqrt(places[a].second.Subtract(places[b].second).LengthSq());
            EXPECT_NEAR(fJoints, fBones, 0.01f * fBones) << a << " " << b;
        }
}

}  // namespace
