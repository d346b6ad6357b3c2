// The ragdoll: its joints softened from the file's values, its limb spheres, the world's pool.
#include <kv/win32/Time.h>

#include <functional>

#include "physics/kinds/tests/KindsTestSupport.h"
#include "physics/records/BuoyancySet.h"

namespace {

using kinds_test::AddTransientKind;

// These two floats are both written into the file bytes and expected back from the library, so a
// test that changes one changes both sides together.
constexpr float kSoftness = 0.002f;
constexpr float kStopErp = 0.35f;

// Starts from the stock ragdoll info and overwrites only values 0 and 1, then packs it with the
// caller's part set. Taking the set as a parameter lets a test alter limbs or joints while the
// softness and stop values stay known.
std::string RagDollBytesWith(const formats::PhyPartSetRecord& set) {
    formats::PhyInfoRecord info = formats::RagDollInfo();
    info.values[0] = kSoftness;
    info.values[1] = kStopErp;
    return unit_test::PhyBytes(set, info);
}

class RagDoll : public kinds_test::KindsWorld {};

// Per joint kind, every parameter the set-up gives, read back from the library.
TEST_F(RagDoll, JointsTakeTheirSoftnessAndStopsFromTheFile) {
    auto* pRagDoll = AddTransientKind<CRagDollUnit>(*m_pWorld, RagDollBytesWith(formats::RagDollPartSet()));
    ASSERT_NE(pRagDoll, nullptr);
    // The expected values are floats widened to double, not double literals. 0.002f widened
    // differs from 0.002 by far more than the few units in the last place that EXPECT_DOUBLE_EQ
    // allows, so a plain double literal would fail.
    const double s = kSoftness;
    const double e = kStopErp;
    const double fFMax = static_cast<double>(0.001f);
    const double fFudge = static_cast<double>(0.005f);
    const double fBounce1 = static_cast<double>(0.2f);
    const double fBounce = static_cast<double>(0.1f);
    struct Expected {
        int nParam;
        double value;
    };
    // The library numbers the parameters of further axes by adding dParamGroup per axis: axis 0
    // keeps the plain number, and axis 1 of dParamCFM is dParamCFM + dParamGroup.
    auto group = [](int nParam, int nAxis) { return nParam + nAxis * dParamGroup; };
    int nHinges = 0, nUniversals = 0, nMotors = 0;
    for (const auto& pJoint : pRagDoll->Joints) {
        SCOPED_TRACE(pJoint->Child->PartInfo->m_szName);
        // The null test must come first, because dJointGetType reads through the handle and a
        // joint held by a motor may have none here.
        if (pJoint->Joint != nullptr && dJointGetType(pJoint->Joint) == dJointTypeHinge) {
            ++nHinges;
            // A hinge has one axis, so its parameters are read without a group. Unlike the other
            // two kinds it expects a maximum force of exactly 0.
            const Expected expected[] = {
                {dParamCFM, s},    {dParamStopERP, e},          {dParamStopCFM, s},
                {dParamFMax, 0.0}, {dParamFudgeFactor, fFudge}, {dParamBounce, fBounce}};
            for (const Expected& x : expected)
                EXPECT_DOUBLE_EQ(dJointGetHingeParam(pJoint->Joint, x.nParam), x.value) << x.nParam;
        } else if (pJoint->Joint != nullptr && dJointGetType(pJoint->Joint) == dJointTypeUniversal) {
            ++nUniversals;
            for (int a = 0; a < 2; ++a) {
                // Both axes expect the same values except the bounce, which is 0.2 on axis 0 and
                // 0.1 on axis 1.
                const Expected expected[] = {{dParamCFM, s},
                                             {dParamStopERP, e},
                                             {dParamStopCFM, s},
                                             {dParamFMax, fFMax},
                                             {dParamFudgeFactor, fFudge},
                                             {dParamBounce, a == 0 ? fBounce1 : fBounce}};
                for (const Expected& x : expected)
                    EXPECT_DOUBLE_EQ(dJointGetUniversalParam(pJoint->Joint, group(x.nParam, a)), x.value)
                        << "axis " << a << " parameter " << x.nParam;
            }
        } else {
            // Whatever is neither hinge nor universal must carry an angular motor. The assertion
            // ends the test before a null motor reaches the parameter reads below.
            ASSERT_NE(pJoint->Motor, nullptr);
            ++nMotors;
            for (int a = 0; a < 3; ++a) {
                const Expected expected[] = {{dParamCFM, s},
                                             {dParamStopERP, e},
                                             {dParamStopCFM, s},
                                             {dParamFMax, fFMax},
                                             {dParamFudgeFactor, fFudge},
                                             {dParamBounce, a == 0 ? fBounce1 : fBounce}};
                for (const Expected& x : expected)
                    EXPECT_DOUBLE_EQ(dJointGetAMotorParam(pJoint->Motor, group(x.nParam, a)), x.value)
                        << "axis " << a << " parameter " << x.nParam;
            }
        }
    }
    // The three counts add up to ten joints. Without them the loop would also pass on a ragdoll
    // with no joints, or with joints built as the wrong kind.
    EXPECT_EQ(nHinges, 4);      // elbows and knees
    EXPECT_EQ(nUniversals, 4);  // hips and shoulders
    EXPECT_EQ(nMotors, 2);      // neck and spine
}

// Each limb made of one sphere or capsule floats on its spheres; other limbs get none. Content
// variants that a file could hold run without trouble.
TEST_F(RagDoll, LimbSpheresByGeom) {
    // One altered ragdoll: the change is applied to a fresh part set before it is written, and
    // nSpheres is the total expected over all limbs.
    struct Variant {
        const char* szName;
        std::function<void(formats::PhyPartSetRecord&)> change;
        int nSpheres;
    };
    // The full ragdoll has 1 + 10 * 2 = 21 spheres. A second geom on a capsule limb costs that
    // limb both of its spheres, giving 19; taking the mesh from the sphere limb costs one, giving
    // 20. An unknown joint kind leaves the spheres alone, so 21 stay.
    const Variant variants[] = {
        {"the demo ragdoll: a sphere head and ten capsules", [](formats::PhyPartSetRecord&) {}, 1 + 10 * 2},
        {"a limb of two geoms",
         [](formats::PhyPartSetRecord& set) { set.meshes[3].geoms.push_back(set.meshes[3].geoms[0]); },
         21 - 2},
        {"a limb without a geom", [](formats::PhyPartSetRecord& set) { set.parts[2].nMesh = -1; }, 21 - 1},
        {"a joint of an unknown kind", [](formats::PhyPartSetRecord& set) { set.joints[0].words[0] = 9; },
         21},
    };
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.szName);
        // Built anew in each round, so that one variant's change does not carry over into the
        // next.
        formats::PhyPartSetRecord set = formats::RagDollPartSet();
        variant.change(set);
        auto* pRagDoll = AddTransientKind<CRagDollUnit>(*m_pWorld, RagDollBytesWith(set));
        ASSERT_NE(pRagDoll, nullptr);
        const CBuoyancySet& spheres = *pRagDoll->Info->m_pFloaterList;
        ASSERT_EQ(spheres.Count(), variant.nSpheres);
        int nSeen = 0;
        for (const auto& pPart : pRagDoll->Parts) {
            const CPhysicMeshInfo* pMesh = pPart->PartInfo->m_pMesh;
            // Spheres are matched to a limb by body handle and kept in list order. The order
            // matters below, where the first of a pair must be the one at the negative end.
            std::vector<const CBuoyancySphere*> mine;
            for (const auto& pSphere : spheres.m_spheres)
                if (pSphere->m_body == pPart->Body) mine.push_back(pSphere.get());
            nSeen += static_cast<int>(mine.size());
            // No mesh, no geoms and several geoms all fall under the same rule: the limb has no
            // spheres. The geom checks further down can therefore rely on exactly one geom.
            if (pMesh == nullptr || pMesh->m_geoms.size() != 1) {
                EXPECT_TRUE(mine.empty()) << pPart->PartInfo->m_szName;
                continue;
            }
            const CPhysicGeomInfo& geom = pMesh->m_geoms[0];
            ASSERT_EQ(mine.size(), geom.m_nKind == 1 ? 1u : 2u) << pPart->PartInfo->m_szName;
            for (std::size_t k = 0; k < mine.size(); ++k) {
                const CBuoyancySphere& sphere = *mine[k];
                EXPECT_EQ(sphere.m_fRadius, geom.m_fRadius);
                EXPECT_EQ(sphere.m_fDrag, 0.34f);
                EXPECT_EQ(sphere.m_fDensity, geom.m_nKind == 1 ? 3.6f : 5.4f);
                EXPECT_EQ(sphere.m_offset.x, 0.0f);
                EXPECT_EQ(sphere.m_offset.y, 0.0f);
                // A single sphere sits at the body's origin. A pair sits at the two ends of the
                // length along z: a capsule of length 2 expects -1 for the first and +1 for the
                // second.
                const float z = geom.m_nKind == 1 ? 0.0f : (k == 0 ? -0.5f : 0.5f) * geom.m_fLength;
                EXPECT_EQ(sphere.m_offset.z, z);
            }
        }
        // The per-limb matches must add up to the whole list, which shows that no sphere is tied
        // to a body outside this ragdoll.
        EXPECT_EQ(nSeen, variant.nSpheres);
        // Tumbling in water and on land, the variant stays finite.
        m_pWorld->m_bHasWater = 1;
        ASSERT_EQ(m_pWorld->ActivateRagDoll(0), pRagDoll);
        StepFor(500);
        for (const auto& pPart : pRagDoll->Parts) EXPECT_TRUE(kinds_test::IsFiniteBody(pPart->Body));
        m_pWorld->m_bHasWater = 0;
        // The unit leaves the world's list before it is deleted, so the list holds no dangling
        // pointer, and the next round's ragdoll is again number 0.
        m_pWorld->m_units.pop_back();
        delete pRagDoll;
    }
}

// The pool: ragdoll n is the n-th after the first ragdoll of the unit list.
TEST_F(RagDoll, ThePoolActivatesRagdollNAndCountsTheActiveOnes) {
    EXPECT_EQ(m_pWorld->ActivateRagDoll(0), nullptr);  // no ragdoll at all
    std::string car;
    ASSERT_TRUE(formats::WriteDemoCarPhy(car));
    // A car ahead of the pool makes list position and ragdoll number differ, so number 0 must be
    // found by kind and not by position.
    ASSERT_NE(AddUnit(car, kUnitCar), nullptr);
    EXPECT_EQ(m_pWorld->ActivateRagDoll(0), nullptr);
    const std::string bytes = kinds_test::RagDollBytes();
    std::vector<CRagDollUnit*> pool;
    for (int i = 0; i < 32; ++i) pool.push_back(AddTransientKind<CRagDollUnit>(*m_pWorld, bytes));
    ASSERT_NE(AddTransientKind<CFragmentUnit>(*m_pWorld, kinds_test::FragmentBytes()), nullptr);
    StepOnce();  // never activated: all asleep
    EXPECT_EQ(m_pWorld->CountActiveRagDolls(), 0);
    // Moves the clock on from the step above, so the start stamps checked below can only come from
    // the activation.
    m_clock.AdvanceMs(1234);
    for (int n : {0, 7, 31}) {
        SCOPED_TRACE(n);
        CPhysicUnit* pUnit = m_pWorld->ActivateRagDoll(n);
        ASSERT_EQ(pUnit, pool[static_cast<std::size_t>(n)]);
        EXPECT_EQ(pool[static_cast<std::size_t>(n)]->m_dwStartTime, timeGetTime());
        EXPECT_EQ(pool[static_cast<std::size_t>(n)]->m_dwEndTime, 0u);
        EXPECT_EQ(kinds_test::EnabledBodies(*pUnit), static_cast<int>(pUnit->Parts.size()));
        for (const auto& pPart : pUnit->Parts) EXPECT_NE(dBodyGetAutoDisableFlag(pPart->Body), 0);
    }
    // The count is already right before a step, and the step that follows must not change it.
    EXPECT_EQ(m_pWorld->CountActiveRagDolls(), 3);
    StepOnce();
    EXPECT_EQ(m_pWorld->CountActiveRagDolls(), 3);
    // Besides numbers far outside the list, this tries both neighbours of the pool: -1 lands on
    // the car and 32 on the fragment. Both must give null, so a bounds check on the list alone
    // would not be enough.
    for (int n : {-1, 32, 1000, -1000}) EXPECT_EQ(m_pWorld->ActivateRagDoll(n), nullptr) << n;
    EXPECT_EQ(m_pWorld->CountActiveRagDolls(), 3);
}

TEST_F(RagDoll, APoolSmallerThanTheRoomAnswersNullPastItsEnd) {
    const std::string bytes = kinds_test::RagDollBytes();
    for (int i = 0; i < 3; ++i) ASSERT_NE(AddTransientKind<CRagDollUnit>(*m_pWorld, bytes), nullptr);
    // With three ragdolls, 2 is the last valid number and 3 the first past the end.
    EXPECT_NE(m_pWorld->ActivateRagDoll(2), nullptr);
    EXPECT_EQ(m_pWorld->ActivateRagDoll(3), nullptr);
    EXPECT_EQ(m_pWorld->ActivateRagDoll(31), nullptr);
    // Only the one activated is counted before the world's first step recounts them all.
    EXPECT_EQ(m_pWorld->CountActiveRagDolls(), 1);
    StepOnce();  // the two never activated fall asleep on their first step
    EXPECT_EQ(m_pWorld->CountActiveRagDolls(), 1);
}

// The remaining-life value answers for the transient kinds only, once it is set.
TEST_F(RagDoll, TheLifeValueAnswersByKind) {
    auto* pRagDoll = AddTransientKind<CRagDollUnit>(*m_pWorld, kinds_test::RagDollBytes());
    auto* pWreck = AddTransientKind<CExplosionUnit>(*m_pWorld, kinds_test::DemoWreckBytes());
    std::string car;
    ASSERT_TRUE(formats::WriteDemoCarPhy(car));
    unit_test::CTestUnit* pCar = AddUnit(car, kUnitCar);
    ASSERT_TRUE(pRagDoll && pWreck && pCar);
    // Starts at -1 so that the 0 expected after the failed call proves the call writes its output
    // even when it returns false.
    float f = -1.0f;
    EXPECT_FALSE(pRagDoll->GetLifeValue(&f));  // never set off
    EXPECT_EQ(f, 0.0f);
    ASSERT_NE(m_pWorld->ActivateRagDoll(0), nullptr);
    CMatrix4 pose = CMatrix4::Identity();
    pose.m[3][1] = 1.0f;
    pWreck->Detonate(pose, CVector3(), CVector3());
    StepFor(2000);
    EXPECT_TRUE(pRagDoll->GetLifeValue(&f));
    // Steps are 10 ms apart and the first runs at time 0, so the last of the 200 steps runs at
    // 1990 ms. That leaves 14 - 1.99 = 12.01 s for the ragdoll and 10 - 1.99 = 8.01 s for the
    // wreck.
    EXPECT_NEAR(f, 12.01f, 1e-4f);
    EXPECT_TRUE(pWreck->GetLifeValue(&f));
    EXPECT_NEAR(f, 8.01f, 1e-4f);
    pCar->LifeValue = 3.0f;  // a vehicle never answers, whatever the field holds
    EXPECT_FALSE(pCar->GetLifeValue(&f));
    EXPECT_EQ(f, 0.0f);
}

}  // namespace
