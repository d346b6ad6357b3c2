// The glue's unit queries: throttle and its ratio per kind, the overturn test by tilt, the local
// player's unit with and without a session, and the tables' size.
#include <cmath>
#include <memory>

#include "physics/glue/Tables.h"
#include "physics/glue/tests/GlueTestSupport.h"

namespace {

using namespace glue_test;

TEST_F(GlueFixture, ThrottleAndItsRatioFollowTheKind) {
    CTestUnit* pCar = AddCar();
    ASSERT_NE(pCar, nullptr);
    ASSERT_TRUE(pCar->Info);
    pCar->Info->m_fMaxThrottle = 30.0f;
    pCar->Info->m_fMaxReverse = -10.0f;
    pCar->Throttle = -6.0f;
    struct Row {
        int nKind;
        float fThrottle;  // GetUnitThrottle
        bool bRatio;      // GetUnitThrottleRatio's answer
        float fRatio;
    };
    // Aeroplanes and boats read their first engine record; the demo car's info has none.
    const Row rows[] = {
        {kUnitCar, -6.0f, true, 0.2f},        {kUnitTank, -6.0f, true, 0.2f},
        {kUnitHelicopter, -6.0f, true, 0.2f}, {kUnitMotorcycle, -6.0f, true, 0.2f},
        {kUnitAirplane, 0.0f, false, 0.0f},   {kUnitBoat, 0.0f, false, 0.0f},
        {kUnitVoid, 0.0f, false, 0.0f},       {kUnitExplosion, 0.0f, false, 0.0f},
        {kUnitFixed, 0.0f, false, 0.0f},      {kUnitFragment, 0.0f, false, 0.0f},
        {kUnitRagdoll, 0.0f, false, 0.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.nKind);
        pCar->Kind = r.nKind;
        EXPECT_FLOAT_EQ(Physic::GetUnitThrottle(pCar), r.fThrottle);
        float fOut = 99.0f;
        EXPECT_EQ(Physic::GetUnitThrottleRatio(pCar, &fOut), r.bRatio);
        EXPECT_FLOAT_EQ(fOut, r.fRatio);
    }
    // Aeroplanes and boats with an engine record: its value against the larger of its limits.
    auto pEngine = std::make_unique<CUnitThruster>();
    pEngine->m_value = -3.0f;
    pEngine->m_min = -10.0f;
    pEngine->m_max = 20.0f;
    pCar->Info->m_pEngineList->m_thrusters.push_back(std::move(pEngine));
    for (int nKind : {kUnitAirplane, kUnitBoat}) {
        pCar->Kind = nKind;
        EXPECT_FLOAT_EQ(Physic::GetUnitThrottle(pCar), -3.0f);
        float fRatio = 0.0f;
        EXPECT_TRUE(Physic::GetUnitThrottleRatio(pCar, &fRatio));
        EXPECT_FLOAT_EQ(fRatio, 0.15f);
    }
    // Both limits 0: a ratio of 0, and still an answer.
    pCar->Kind = kUnitCar;
    pCar->Info->m_fMaxThrottle = 0.0f;
    pCar->Info->m_fMaxReverse = 0.0f;
    float fOut = 99.0f;
    EXPECT_TRUE(Physic::GetUnitThrottleRatio(pCar, &fOut));
    EXPECT_EQ(fOut, 0.0f);
    EXPECT_FALSE(Physic::GetUnitThrottleRatio(nullptr, &fOut));
    EXPECT_EQ(Physic::GetUnitThrottle(nullptr), 0.0f);
}

TEST_F(GlueFixture, OverturnedMeansTheUpAxisBelowTheHorizon) {
    CTestUnit* pCar = AddCar();
    ASSERT_NE(pCar, nullptr);
    // The body's local x is its up axis. Upright: x turned onto world y (90 degrees about z);
    // a tilt adds a turn about the body's forward axis (z), a nose-down pitch one about the
    // lateral axis (world x once upright).
    const float kPi = 3.14159265f;
    auto pose = [&](float fRoll, float fPitch) {
        CQuaternion upright, roll, pitch;
        upright.SetRotationAxis(CVector3(0, 0, 1), kPi / 2 + fRoll);
        pitch.SetRotationAxis(CVector3(1, 0, 0), fPitch);
        roll = pitch.Multiply(upright);
        pCar->SetBodyPose(0.0f, 40.0f, 0.0f, roll.x, roll.y, roll.z, roll.w);
        Refresh(*pCar);
    };
    struct Row {
        float fRollDegrees, fPitchDegrees;
        bool bOverturned;
    };
    const Row rows[] = {{0, 0, false},  {1, 0, false},   {89, 0, false}, {91, 0, true},
                        {180, 0, true}, {-120, 0, true}, {0, 80, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.fRollDegrees << " " << r.fPitchDegrees);
        pose(r.fRollDegrees * kPi / 180.0f, r.fPitchDegrees * kPi / 180.0f);
        EXPECT_EQ(Physic::IsUnitOverturned(pCar), r.bOverturned);
    }
    EXPECT_FALSE(Physic::IsUnitOverturned(nullptr));
}

TEST(UnitQueries, AUnitWithoutABodyPartIsNotOverturned) {
    CPhysicWorld world;
    unit_test::CTestUnit unit(&world, kUnitCar);
    EXPECT_FALSE(Physic::IsUnitOverturned(&unit));
}

TEST_F(GlueFixture, TheLocalPlayersUnitComesFromTheSoldierOnlineAndTheRideUnitOffline) {
    CTestUnit* pFirst = AddCar();
    CTestUnit* pSecond = AddCar();
    ASSERT_NE(pSecond, nullptr);
    CChar soldier;
    soldier.nRideUnit = 1;
    g_pLocalRideUnit = pFirst;
    EXPECT_EQ(Physic::GetLocalPlayerUnit(), pFirst) << "offline: the ride unit";
    glue_fake::Get().bSession = true;
    EXPECT_EQ(Physic::GetLocalPlayerUnit(), nullptr) << "online without a local soldier";
    g_pLocalChar = &soldier;
    EXPECT_EQ(Physic::GetLocalPlayerUnit(), pSecond);
    soldier.nRideUnit = -1;
    EXPECT_EQ(Physic::GetLocalPlayerUnit(), nullptr) << "on foot";
    soldier.nRideUnit = 200;
    EXPECT_EQ(Physic::GetLocalPlayerUnit(), nullptr) << "an index past the units";
    EXPECT_TRUE(IsAircraftUnit(nullptr) == false);
    pFirst->Kind = kUnitHelicopter;
    EXPECT_TRUE(IsAircraftUnit(pFirst));
    pFirst->Kind = kUnitAirplane;
    EXPECT_TRUE(IsAircraftUnit(pFirst));
    pFirst->Kind = kUnitBoat;
    EXPECT_FALSE(IsAircraftUnit(pFirst));
    EXPECT_EQ(Physic::GetUnitIndex(pSecond), 1);
}

TEST(UnitQueries, TheTablesHoldEveryUnitTheWorldTakes) {
    EXPECT_EQ(sizeof g_UnitVisible / sizeof g_UnitVisible[0],
              static_cast<std::size_t>(CPhysicWorld::kMaxUnits));
    EXPECT_EQ(sizeof g_UnitAmbientColour / sizeof g_UnitAmbientColour[0], 200u);
    EXPECT_EQ(g_UnitVisible[199], 0);
    EXPECT_EQ(g_UnitDiffuseColour[199].x, 0.0f);
}

}  // namespace
