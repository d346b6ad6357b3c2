// The boat on the demo boat's records, bound through its body and info models: it floats on its
// spheres and settles, sinks without them, its propeller pushes only under water, W drives it
// forward from the driver's seat, and an inactive boat does nothing.
#include <gtest/gtest.h>
#include <kv/testing/TempInstallTree.h>

#include <cmath>

#include "engine/file/DataFolders.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "physics/kinds/BoatUnit.h"
#include "physics/kinds/tests/AirWaterKindSupport.h"
#include "physics/records/UnitThruster.h"
#include "tools/kvcontent/formats/DemoAirWaterUnits.h"

namespace {

using namespace kinds_test;

class BoatOnWater : public texture_test::RecordRendererFixture<unit_test::WorldFixture> {
protected:
    void SetUp() override {
        RecordRendererFixture<unit_test::WorldFixture>::SetUp();
        m_pWorld->m_pApp = &m_renderer;
        m_pWorld->m_fFrameTime = 0.01f;
        m_pWorld->m_bHasWater = 1;  // the plane y = 0
        dRandSetSeed(1);            // the quick step draws from the library's generator
        const std::vector<std::uint8_t> body = formats::PartMeshBytes(formats::MakeDemoBoatBody());
        ASSERT_TRUE(m_tree.WriteFile("StaticMesh/Vehicle/BOAT_DemoBoat_Body.pkf",
                                     std::string(body.begin(), body.end())));
        ASSERT_TRUE(m_tree.WriteFile("StaticMesh/Vehicle/BOAT_DemoBoat_Body_Info.ase",
                                     formats::WriteAse(formats::MakeDemoBoatInfoAse())));
        (void)SetupDataFolders();
    }
    CBoatUnit* AddBoat(const formats::PhyInfoRecord& info) {
        return AddKind<CBoatUnit>(*m_pWorld, unit_test::PhyBytes(formats::DemoBoatPartSet(), info));
    }
    // One frame: the control, the step's forces, the world's step.
    void Run(CBoatUnit& boat, int nFrames, const UnitControlInput& input = {}) {
        for (int i = 0; i < nFrames; ++i) {
            boat.ApplyControl(input);
            boat.Update();
            boat.StepDynamics();
            ASSERT_EQ(m_pWorld->Step(), 1);
        }
    }
    double BodyHeight(const CBoatUnit& boat) const {
        return dBodyGetPosition(boat.GetBodyPart()->Body)[1] / m_pWorld->m_fScale;
    }
    platform::testing::TempInstallTree m_tree;
};

TEST_F(BoatOnWater, RecordsBindToTheInfoModel) {
    CBoatUnit* pBoat = AddBoat(formats::DemoBoatInfo());
    ASSERT_NE(pBoat, nullptr);
    EXPECT_EQ(pBoat->Kind, kUnitBoat);
    ASSERT_TRUE(pBoat->InfoModel);
    const dBodyID body = pBoat->GetBodyPart()->Body;
    ASSERT_EQ(pBoat->Info->m_pFloaterList->Count(), 4);
    for (const auto& pSphere : pBoat->Info->m_pFloaterList->m_spheres) {
        EXPECT_EQ(pSphere->m_body, body);
        // 0.3 above the hull's centre at its first size, in mesh units: grown with the hull.
        EXPECT_NEAR(pSphere->m_offset.x, 0.03f * formats::kDemoBoatScale, 1e-4);
    }
    ASSERT_EQ(pBoat->Info->m_pEngineList->Count(), 1);
    EXPECT_EQ(pBoat->Info->m_pEngineList->Get(0)->m_body, body);
}

TEST_F(BoatOnWater, ItSettlesAfloatAndWithoutFloatersItSinks) {
    CBoatUnit* pBoat = AddBoat(formats::DemoBoatInfo());
    formats::PhyInfoRecord bare = formats::DemoBoatInfo();
    bare.spheres.clear();
    CBoatUnit* pSinker = AddBoat(bare);
    ASSERT_NE(pBoat, nullptr);
    ASSERT_NE(pSinker, nullptr);
    // Far apart, so they never meet.
    for (auto& pPart : pSinker->Parts) {
        const dReal* p = dBodyGetPosition(pPart->Body);
        dBodySetPosition(pPart->Body, p[0] + 10.0, p[1], p[2]);
    }
    const double dSinkerStart = BodyHeight(*pSinker);
    Run(*pBoat, 500);
    // Its bob dies away: below 0.1 rigid-body units a second it rides there.
    double dFastest = 0.0;
    for (int i = 0; i < 100; ++i) {
        Run(*pBoat, 1);
        dFastest = std::max(dFastest, std::fabs(dBodyGetLinearVel(pBoat->GetBodyPart()->Body)[1]));
    }
    EXPECT_LT(dFastest, 0.1) << "settled";
    const double dDraft = BodyHeight(*pBoat);
    EXPECT_TRUE(std::isfinite(dDraft));
    // The floaters' centres lie a little above the body's origin: afloat it rides near the water.
    EXPECT_GT(dDraft, -0.8 * formats::kDemoBoatScale);
    EXPECT_LT(dDraft, 0.8 * formats::kDemoBoatScale);
    const float fRatio = pBoat->Info->m_pFloaterList->GetSubmergedRatio();
    EXPECT_GT(fRatio, 0.0f);
    EXPECT_LT(fRatio, 4.0f / 3.0f);
    EXPECT_LT(BodyHeight(*pSinker), dSinkerStart - 100.0) << "nothing holds it up";
}

TEST_F(BoatOnWater, ThePropellerPushesOnlyUnderWater) {
    CBoatUnit* pBoat = AddBoat(formats::DemoBoatInfo());
    ASSERT_NE(pBoat, nullptr);
    CUnitThruster& propeller = *pBoat->Info->m_pEngineList->Get(0);
    const dBodyID body = pBoat->GetBodyPart()->Body;
    for (const double dLift : {0.0, 2.0}) {
        const dReal* p = dBodyGetPosition(body);
        dBodySetPosition(body, p[0], dLift, p[2]);  // at the water line, or the stern far above it
        ClearBodyForces(*pBoat);
        propeller.m_value = 3.0f;
        ASSERT_TRUE(pBoat->StepDynamics());
        const dReal* f = dBodyGetForce(body);
        if (dLift == 0.0) {
            EXPECT_NEAR(f[2], 3.0, 1e-4) << "forward, along +z";
        } else {
            EXPECT_EQ(f[2], 0.0) << "out of the water";
            EXPECT_EQ(f[1], 0.0) << "no floater is wet";
        }
    }
}

TEST_F(BoatOnWater, WDrivesItForward) {
    CBoatUnit* pBoat = AddBoat(formats::DemoBoatInfo());
    ASSERT_NE(pBoat, nullptr);
    Run(*pBoat, 200);  // settle first
    ASSERT_TRUE(pBoat->SetLocalSeat(0));
    const dReal* p0 = dBodyGetPosition(pBoat->GetBodyPart()->Body);
    const double z0 = p0[2] / m_pWorld->m_fScale;
    const double x0 = p0[0] / m_pWorld->m_fScale;
    Run(*pBoat, 200, Keys(true, false, false, false));
    const dReal* p1 = dBodyGetPosition(pBoat->GetBodyPart()->Body);
    const double dForward = p1[2] / m_pWorld->m_fScale - z0;
    EXPECT_GT(dForward, 5.0);
    EXPECT_LT(std::fabs(p1[0] / m_pWorld->m_fScale - x0), 0.1 * dForward);
}

TEST_F(BoatOnWater, AnInactiveBoatDoesNothing) {
    CBoatUnit* pBoat = AddBoat(formats::DemoBoatInfo());
    ASSERT_NE(pBoat, nullptr);
    ASSERT_TRUE(pBoat->SetLocalSeat(0));
    pBoat->EnableBodies(false);
    pBoat->CountEnabledBodies();
    CUnitThruster& propeller = *pBoat->Info->m_pEngineList->Get(0);
    EXPECT_FALSE(pBoat->ApplyControl(Keys(true, false, false, false)));
    EXPECT_EQ(propeller.m_input, 0);
    propeller.m_value = 3.0f;
    ClearBodyForces(*pBoat);
    EXPECT_FALSE(pBoat->StepDynamics());
    EXPECT_EQ(dBodyGetForce(pBoat->GetBodyPart()->Body)[2], 0.0);
}

}  // namespace
