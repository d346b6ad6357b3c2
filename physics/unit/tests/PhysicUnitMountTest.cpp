// The mount lists' share of a unit's control and step beside the end-to-end tests: the seat's fire
// permission in the buttons a gunner's animators see, and the step's thruster force with the
// floaters run only on water.
#include <gtest/gtest.h>

#include <memory>

#include "physics/records/BuoyancySet.h"
#include "physics/records/MountLists.h"
#include "physics/unit/tests/UnitTestSupport.h"

namespace {

using namespace unit_test;

// Builds one unit from generated bytes, then hangs a wing, a thruster and three animators on its
// mount lists by hand, so the tests can set and read them directly. One test sends the fire button
// through ApplyControl and reads what reaches the gunner's animator. The other runs StepDynamics
// and reads the force gathered on the unit's body. The fixture's raw pointers only watch objects
// that the unit's lists own, so they must not be used once those lists are gone.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class UnitMountSlots : public WorldFixture {
protected:
    void SetUp() override {
        WorldFixture::SetUp();
        formats::PhyInfoRecord info = PlainInfo();
        formats::PhyBodyRecord gun;
        gun.strName = "T_Gun";
        info.bodies = {gun};
        formats::PhySeatRecord driver;
        driver.nControlsVehicle = 1;
        driver.strName = "Driver";
        formats::PhySeatRecord gunner;
        // The same name ties three places together: the body record, this seat's weapon and the
        // FindBodyInfo lookup below. Change them together.
        gunner.weaponBody = "T_Gun";
        gunner.strName = "Gunner";
        info.seats = {driver, gunner};
        m_pUnit = AddUnit(PhyBytes(OnePartSet({BoxShape(1.0f, 1.0f, 1.0f)}, 10.0f, 0.0f, 5.0f, 0.0f), info));
        // A fatal failure here leaves SetUp early and gtest skips the test body, so the tests need
        // not check these pointers again.
        ASSERT_NE(m_pUnit, nullptr);
        CPhysicInfo& unitInfo = *m_pUnit->Info;
        ASSERT_TRUE(unitInfo.m_pActuatorList && unitInfo.m_pEngineList && unitInfo.m_pSeatMountList &&
                    unitInfo.m_pFloaterList);
        auto wing = std::make_unique<CUnitWing>();
        wing->m_kind = kInputRightLeft;
        // Taken before the move, which leaves the unique_ptr empty.
        m_pWing = wing.get();
        unitInfo.m_pActuatorList->m_wings.push_back(std::move(wing));
        auto thruster = std::make_unique<CUnitThruster>();
        thruster->m_kind = kInputForwardBack;
        thruster->m_max = 10.0f;
        thruster->m_min = -10.0f;
        thruster->m_rise = 100.0f;
        m_pThruster = thruster.get();
        unitInfo.m_pEngineList->m_thrusters.push_back(std::move(thruster));
        // The driver's steering animator, the gunner's trigger animator and a free-running one of
        // the gunner's seat.
        for (int i = 0; i < 3; ++i) {
            auto animator = std::make_unique<CUnitNodeAnimator>();
            m_pAnimators[i] = animator.get();
            unitInfo.m_pSeatMountList->m_animators.push_back(std::move(animator));
        }
        // Seat numbers follow the order of info.seats: 0 is the driver, 1 the gunner.
        m_pAnimators[0]->m_nSeat = 0;
        m_pAnimators[0]->m_kind = kInputRightLeft;
        m_pAnimators[1]->m_nSeat = 1;
        m_pAnimators[1]->m_kind = kInputPrimary;
        m_pAnimators[2]->m_nSeat = 1;
        m_pAnimators[2]->m_bFree = 1;
        m_pAnimators[2]->m_rate[0] = 10.0f;
        m_pGun = m_pUnit->Info->FindBodyInfo("T_Gun");
        ASSERT_NE(m_pGun, nullptr);
        // Size and count must be set before RefillAmmo: an empty magazine holds the fire button
        // back, just as a withdrawn permission does.
        m_pGun->m_weapon[0].m_nMagazineSize = 10;
        m_pGun->m_weapon[0].m_nMagazineCount = 1;
        m_pUnit->RefillAmmo();
        m_pWorld->m_fFrameTime = 0.1f;
    }

    static UnitControlInput Keys(bool bForward, bool bRight, bool bFire) {
        UnitControlInput input;
        input.forward = bForward ? 1 : 0;
        input.right = bRight ? 1 : 0;
        input.fire1 = bFire ? 1 : 0;
        return input;
    }

    CTestUnit* m_pUnit = nullptr;
    CUnitWing* m_pWing = nullptr;
    CUnitThruster* m_pThruster = nullptr;
    CUnitNodeAnimator* m_pAnimators[3] = {};
    CPhysicBodyInfo* m_pGun = nullptr;
};

TEST_F(UnitMountSlots, AGunnersAnimatorsSeeTheFireButtonOnlyWhileTheSeatMayFire) {
    ASSERT_TRUE(m_pUnit->SetLocalSeat(1));
    ASSERT_TRUE(m_pUnit->ApplyControl(Keys(false, false, true)));
    EXPECT_EQ(m_pAnimators[1]->m_input, 1);
    // No Update runs here to consume the input, so the first call's 1 is cleared by hand and
    // cannot pass for a new press.
    m_pAnimators[1]->m_input = 0;
    m_pUnit->Seats[1].Weapons[0].MayFire = false;
    ASSERT_TRUE(m_pUnit->ApplyControl(Keys(false, false, true)));
    EXPECT_EQ(m_pAnimators[1]->m_input, 0);
}

TEST_F(UnitMountSlots, TheStepPushesWithThrustersAndFloatsOnlyOnWater) {
    dBodyID body = m_pUnit->GetBodyPart()->Body;
    m_pThruster->Bind(body, kIdentity);
    // Set directly, within the limits of -10 to 10, so no input or rise time is involved; with the
    // identity frame, 4 gives a force of -4 along x.
    m_pThruster->m_value = 4.0f;
    auto sphere = std::make_unique<CBuoyancySphere>();
    sphere->SetRadius(0.5f);
    sphere->Bind(body, kIdentity);
    m_pUnit->Info->m_pFloaterList->Add(std::move(sphere));
    // With radius 0.5 the sphere's top is at -1.5, so it is wholly submerged once there is water.
    dBodySetPosition(body, 0.0, -2.0, 0.0);  // under the plane y = 0
    dBodySetForce(body, 0, 0, 0);
    EXPECT_TRUE(m_pUnit->StepDynamics());
    // The thruster pushes along minus its frame's first row; no water: nothing floats.
    EXPECT_NEAR(dBodyGetForce(body)[0], -4.0, 1e-6);
    EXPECT_EQ(dBodyGetForce(body)[1], 0.0);
    m_pWorld->m_bHasWater = 1;
    // Clears the first step's force, so the upward push read below comes from this step alone.
    dBodySetForce(body, 0, 0, 0);
    EXPECT_TRUE(m_pUnit->StepDynamics());
    EXPECT_GT(dBodyGetForce(body)[1], 0.0);
    m_pWorld->m_bHasWater = 0;
}

}  // namespace
