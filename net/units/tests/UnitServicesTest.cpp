// The in-game commands' index calls over a world of demo cars: lookups out of range, health,
// seats and their round counts, the local ride unit, the engine sound and getting out.
#include "net/services/UnitServices.h"
#include "physics/glue/Tables.h"
#include "physics/glue/VehicleSound.h"
#include "physics/glue/tests/GlueTestSupport.h"
#include "physics/kinds/RagDollUnit.h"
#include "physics/kinds/tests/KindsTestSupport.h"
#include "physics/records/PhysicBodyInfo.h"

namespace {

using namespace glue_test;

class UnitServices : public GlueFixture {};

TEST_F(UnitServices, EveryIndexCallAnswersNoneWithoutAUnit) {
    CTestUnit* pCar = AddCar();
    ASSERT_NE(pCar, nullptr);
    EXPECT_EQ(Physic::GetUnitCount(), 1);
    for (int nUnit : {-1, 1, 199, 200}) {
        SCOPED_TRACE(nUnit);
        EXPECT_EQ(Physic::GetUnitKind(nUnit), -1);
        EXPECT_EQ(Physic::GetUnitName(nUnit), nullptr);
        CBoundBox box;
        EXPECT_FALSE(Physic::GetUnitBounds(nUnit, &box));
        EXPECT_FALSE(Physic::GetBodyBounds(nUnit, &box));
        CVector3 f;
        EXPECT_FALSE(Physic::GetForward(nUnit, &f));
        EXPECT_EQ(Physic::GetSeatRider(nUnit, 0), Physic::kSeatEmpty);
        EXPECT_EQ(Physic::GetRideSeatKind(nUnit, 0), -1);
        EXPECT_FALSE(Physic::IsDrivenHere(nUnit));
        Physic::SetSeatRider(nUnit, 0, 3, 0);
        Physic::Destroy(nUnit, false);
        Physic::AlightSoldier(nUnit, 0);
        Physic::StartEngineSound(nUnit, 0);
    }
    EXPECT_EQ(Physic::GetUnitKind(0), kUnitCar);
    EXPECT_STREQ(Physic::GetUnitName(0), "CAR_Demo");
    g_pPhysicWorld = nullptr;
    EXPECT_EQ(Physic::GetUnitCount(), 0);
    EXPECT_EQ(Physic::GetUnitKind(0), -1);
}

TEST_F(UnitServices, SeatsHealthAndTheLocalRideUnitByIndex) {
    CTestUnit* pCar = AddCar();
    CTestUnit* pOther = AddCar();
    ASSERT_NE(pOther, nullptr);
    Physic::SetHealth(1, 300, 400);
    Physic::SetHealthFraction(1, 0.75f);
    EXPECT_EQ(pOther->HitPoints, 300.0f);
    EXPECT_EQ(pOther->MaxHitPoints, 400.0f);
    EXPECT_EQ(Physic::GetHealthFraction(1), 0.75f);
    Physic::SetSeatRider(1, 2, 6, 0);
    EXPECT_EQ(Physic::GetSeatRider(1, 2), 6);
    Physic::SetSeatRider(1, 10, 6, 0);  // past the unit's ten seats: ignored
    EXPECT_EQ(Physic::GetRideSeatKind(1, 0), 1) << "the driver's seat";
    EXPECT_EQ(Physic::GetRideSeatKind(1, 1), 0);
    EXPECT_EQ(Physic::GetRideSeatKind(1, 3), -1);
    // The turret values are the seat body's round counts, 16 bits each.
    const int values[Physic::kTurretValues] = {40, 2, 7, 65535};
    Physic::SetSeatTurret(1, 1, values);
    int read[Physic::kTurretValues] = {};
    ASSERT_TRUE(Physic::GetSeatTurret(1, 1, read));
    EXPECT_EQ(read[0], 40);
    EXPECT_EQ(read[3], 65535);
    EXPECT_EQ(pOther->GetSeatBody(1)->m_weapon[1].m_nShotsLeft, 7);
    EXPECT_FALSE(Physic::GetSeatTurret(1, 2, read)) << "the passenger has no seat body";
    // Riding: the local ride unit follows, and leaving another unit does not clear it.
    Physic::SetLocallyRidden(1, true);
    EXPECT_EQ(g_pLocalRideUnit, pOther);
    EXPECT_EQ(Physic::GetLocalPlayerUnitIndex(), 1);
    Physic::SetLocallyRidden(0, false);
    EXPECT_EQ(g_pLocalRideUnit, pOther);
    Physic::SetLocallyRidden(1, false);
    EXPECT_EQ(g_pLocalRideUnit, nullptr);
    EXPECT_EQ(Physic::GetLocalPlayerUnitIndex(), -1);
    Physic::SetLocalSeat(0, 1);
    EXPECT_EQ(pCar->LocalSeat, 1);
    Physic::MarkStatePending(1);
    EXPECT_TRUE(pOther->StatePending);
    EXPECT_FALSE(pCar->StatePending);
    Physic::MarkStatePending(7);  // no such unit: nothing
    EXPECT_TRUE(Physic::IsDrivenHere(0));
    pCar->HasRemoteState = true;
    EXPECT_FALSE(Physic::IsDrivenHere(0));
    // The nose of an unturned demo car.
    CVector3 f;
    ASSERT_TRUE(Physic::GetForward(0, &f));
    EXPECT_NEAR(std::sqrt(f.LengthSq()), 1.0f, 1e-4);
}

TEST_F(UnitServices, GettingOutByIndexPlacesTheSlotsSoldier) {
    CTestUnit* pCar = AddCar();
    ASSERT_NE(pCar, nullptr);
    CChar soldier;
    glue_fake::Get().chars[4] = &soldier;
    glue_fake::Get().bAllFree = true;
    Physic::AlightSoldier(0, 4);
    EXPECT_TRUE(Near(soldier.vPosition, MarkerPoint(*pCar, "Bone_Alight_Back")));
    Physic::AlightSoldier(0, 5);  // a slot without a soldier: nothing
    // The engine sound of the spawn's record starts for the unit and stops.
    CVehicleSound sound;
    pCar->VehicleSound = &sound;
    Physic::StartEngineSound(0, 0);
    EXPECT_EQ(sound.m_pUnit, pCar);
    Physic::StopEngineSound(0);
    pCar->VehicleSound = nullptr;
}

TEST_F(UnitServices, RagdollsAreLentByIndex) {
    EXPECT_EQ(Physic::ActivateRagDoll(0), -1) << "no ragdoll in the world";
    ASSERT_NE(AddCar(), nullptr);
    auto* pRagDoll = kinds_test::AddTransientKind<CRagDollUnit>(*m_pWorld, kinds_test::RagDollBytes());
    ASSERT_NE(pRagDoll, nullptr);
    EXPECT_EQ(Physic::CountActiveRagDolls(), 0);
    EXPECT_EQ(Physic::ActivateRagDoll(0), 1);
    EXPECT_EQ(Physic::CountActiveRagDolls(), 1);
    EXPECT_EQ(Physic::ActivateRagDoll(1), -1) << "only one in the pool";
    Physic::AddForceToAllParts(1, CVector3(0, 0, 0));
    Physic::AddForceToAllParts(7, CVector3(1, 1, 1));  // no unit: nothing
    g_pPhysicWorld = nullptr;
    EXPECT_EQ(Physic::CountActiveRagDolls(), 0);
    EXPECT_EQ(Physic::ActivateRagDoll(0), -1);
}

}  // namespace
