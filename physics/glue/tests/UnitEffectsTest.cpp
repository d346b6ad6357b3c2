// Physic::UpdateUnitEffects against the recording effects: fire by health and kind, engine
// pitch and volume per kind, the tank's turret sound, a boat's wake, rotor dust over ground and
// water, and an aeroplane's trails and afterburners.
#include <cmath>

#include "engine/sound/SoundEmitter.h"
#include "models/terrain/Terrain.h"
#include "physics/glue/UnitEffects.h"
#include "physics/glue/VehicleSound.h"
#include "physics/glue/tests/GlueTestSupport.h"
#include "physics/records/PhysicBodyInfo.h"

namespace {

using namespace glue_test;

// SetSpeed divides by this factor, so a test can name the speed it wants in game units: 150
// becomes a body velocity of about 49 along x.
constexpr float kSpeedFactor = 3.0612245f;  // game speed per rigid-body unit per second

// Fixture for the effect tests. Vehicle builds a unit and points its effect and sound members at
// objects the fixture owns. A test then sets health, throttle, speed or pose, calls
// Physic::UpdateUnitEffects, and reads the result straight from those objects. Units made in the
// same test share one set of recorders, so state left by an earlier unit or loop pass is still
// there unless the test resets it.
class UnitEffects : public GlueFixture {
protected:
    // A unit with the vehicle sound's four emitters (standalone, no manager) and every effect.
    CTestUnit* Vehicle(int nKind, const char* szName = "CAR_Demo") {
        CTestUnit* pUnit = AddCar(nKind, szName);
        if (pUnit == nullptr) return nullptr;
        // Clear every engine slot first, then fill the first three, so that no slot keeps a
        // pointer that was not set here.
        for (CSoundEmitter*& p : m_sound.m_pEngine) p = nullptr;
        m_sound.m_pEngine[0] = &m_engine[0];
        m_sound.m_pEngine[1] = &m_engine[1];
        m_sound.m_pEngine[2] = &m_engine[2];
        m_sound.m_pExtra = &m_extra;
        pUnit->VehicleSound = &m_sound;
        pUnit->FlameEffect = &m_flame;
        if (nKind == kUnitHelicopter) pUnit->DustEffect = &m_dust;
        // The wake effects depend on the name as well as the kind: a car gets them only when it is
        // created as CAR_LUCHS. The same slots 0 to 2 hold trails and a burner on an aeroplane, so
        // the kind decides how a slot is to be read.
        if (nKind == kUnitBoat || std::string(szName) == "CAR_LUCHS") {
            pUnit->EffectSlots[0] = &m_splash[0];
            pUnit->EffectSlots[1] = &m_splash[1];
            pUnit->EffectSlots[2] = &m_shallow;
        }
        if (nKind == kUnitAirplane) {
            pUnit->EffectSlots[0] = &m_trail[0];
            pUnit->EffectSlots[1] = &m_trail[1];
            pUnit->EffectSlots[2] = &m_burner[0];
            pUnit->EffectSlots[3] = &m_burner[1];
        }
        return pUnit;
    }
    // Sets the whole linear velocity, replacing what was there, so successive calls in one test do
    // not add up. The unit needs a body part with a live rigid body.
    static void SetSpeed(CPhysicUnit& unit, float fSpeed) {
        dBodySetLinearVel(unit.GetBodyPart()->Body, fSpeed / kSpeedFactor, 0.0, 0.0);
    }
    // The box holds the three minimum coordinates and then the three maximum ones, so each axis
    // pairs index i with i + 3.
    static CVector3 BoxCentre(const CPhysicUnit& unit) {
        float box[6];
        unit.GetAABB(box);
        return CVector3((box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2);
    }

    // Must stay declared before the emitters: members are initialised in declaration order and the
    // emitters' initialisers take this description.
    SoundDesc m_desc;
    CSoundEmitter m_engine[3] = {{m_desc, nullptr, CVector3(), false},
                                 {m_desc, nullptr, CVector3(), false},
                                 {m_desc, nullptr, CVector3(), false}};
    CSoundEmitter m_extra{m_desc, nullptr, CVector3(), false};
    CVehicleSound m_sound;
    CFlameLickEffect m_flame;
    CDustWindEffect m_dust;
    CShipSplashWaterEffect m_splash[2];
    CShipShallowWaterEffect m_shallow;
    CTraceEffect m_trail[2];
    CAfterBurnerEffect m_burner[2];
};

// Health 0 would set an ordinary car alight, so an idle flame shows that the update left early.
// Without a VehicleSound the flame is skipped too, although the unit has a FlameEffect. The pitch
// of 9 is a marker that any write would replace. The closing call with null only has to return.
TEST_F(UnitEffects, FixedUnitsAndUnitsWithoutASoundAreLeftAlone) {
    for (const bool bFixed : {true, false}) {
        CTestUnit* pUnit = Vehicle(bFixed ? kUnitFixed : kUnitCar);
        ASSERT_NE(pUnit, nullptr);
        if (!bFixed) pUnit->VehicleSound = nullptr;
        pUnit->Health = 0.0f;
        m_engine[0].m_fPitch = 9.0f;
        Physic::UpdateUnitEffects(pUnit);
        EXPECT_EQ(m_flame.nStarts, 0);
        EXPECT_FALSE(m_flame.bStopped);
        EXPECT_EQ(m_engine[0].m_fPitch, 9.0f);
        EXPECT_EQ(m_extra.m_fVolume, 1.0f);
    }
    Physic::UpdateUnitEffects(nullptr);
}

TEST_F(UnitEffects, ADamagedVehicleBurnsAtItsLastFireNode) {
    struct Row {
        int nKind;
        float fHealth;
        bool bDestroyed;
        bool bBurns;
        // Both values are read only for rows that burn; the other rows leave the loop body before
        // the comparison, so their zeros mean nothing.
        float fOpacity, fScale;  // fScale -1: the kind keeps its scale
    };
    // Fire begins somewhere below health 0.5 and at or above 0.25, and a destroyed unit does not
    // burn even at health 0. The scales fit (1 - health) times a size per kind: for a car 0.75 *
    // 0.4 = 0.3 and 1.0 * 0.4 = 0.4, for a tank 0.65 in place of 0.4, for a motorcycle 0.15.
    const Row rows[] = {
        {kUnitCar, 0.5f, false, false, 0, 0},
        {kUnitCar, 0.25f, false, true, 0.8f, 0.3f},
        {kUnitCar, 0.0f, false, true, 1.0f, 0.4f},
        {kUnitTank, 0.25f, false, true, 0.8f, 0.75f * 0.65f},
        {kUnitMotorcycle, 0.25f, false, true, 0.8f, 0.75f * 0.15f},
        {kUnitBoat, 0.25f, false, true, 0.8f, -1.0f},
        {kUnitCar, 0.0f, true, false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.nKind << " " << r.fHealth << " " << r.bDestroyed);
        // A fresh flame per row, because the start count and the stopped flag would otherwise
        // carry over from the row before.
        m_flame = CFlameLickEffect();
        // Halfway between the two expected results, 0 and 1, so either one has to be written by
        // the call.
        m_extra.m_fVolume = 0.5f;
        CTestUnit* pUnit = Vehicle(r.nKind);
        ASSERT_NE(pUnit, nullptr);
        pUnit->Health = r.fHealth;
        pUnit->Destroyed = r.bDestroyed;
        Physic::UpdateUnitEffects(pUnit);
        if (!r.bBurns) {
            EXPECT_EQ(m_flame.nStarts, 0);
            EXPECT_TRUE(m_flame.bStopped);
            EXPECT_EQ(m_extra.m_fVolume, 0.0f) << "the crackle falls silent";
            // In the destroyed row the emitter still holds the boat's fire position from the row
            // before, so the update has to move it back to the origin.
            EXPECT_TRUE(Near(m_extra.m_vPosition, CVector3(0, 0, 0)));
            continue;
        }
        // Two fire nodes: the first starts the flame, the last holds it and the crackle.
        EXPECT_EQ(m_flame.nStarts, 1);
        EXPECT_NEAR(m_flame.fOpacity, r.fOpacity, 1e-5);
        EXPECT_NEAR(m_flame.fScale, r.fScale, 1e-5);
        const CVector3 vLast = MarkerPoint(*pUnit, "Bone_BN_", 1);
        EXPECT_TRUE(Near(m_flame.vPosition, vLast));
        EXPECT_TRUE(Near(m_extra.m_vPosition, vLast));
        EXPECT_EQ(m_extra.m_fVolume, 1.0f);
        // Nothing changes between the two calls, so this one covers the path where the flame is
        // already burning.
        Physic::UpdateUnitEffects(pUnit);
        EXPECT_EQ(m_flame.nStarts, 1) << "a burning flame is not started again";
    }
}

TEST_F(UnitEffects, EnginePitchAndVolumeFollowTheKind) {
    struct Row {
        int nKind;
        float fThrottle, fMaxReverse;
        float fPitch, fVolume;
    };
    // The ratio is throttle / m_fMaxReverse here. Pitch is a base per kind plus its magnitude,
    // while a car's volume keeps the sign: -5 / 10 gives 0.7 + 0.5 = 1.2 and -0.5. A tank at 50 /
    // 10 gives 0.2 + 5 = 5.2 with volume 5, so neither is capped at 1; at 2 / 10 the volume is
    // held up at 1. With a maximum reverse of 0 the ratio counts as 0 instead of dividing by zero.
    const Row rows[] = {
        {kUnitCar, 0.0f, 10.0f, 0.7f, 0.0f},         {kUnitCar, -5.0f, 10.0f, 1.2f, -0.5f},
        {kUnitCar, 5.0f, 0.0f, 0.7f, 0.0f},          {kUnitMotorcycle, 4.0f, 10.0f, 0.5f, 0.4f},
        {kUnitTank, 50.0f, 10.0f, 5.2f, 5.0f},       {kUnitTank, 2.0f, 10.0f, 0.4f, 1.0f},
        {kUnitHelicopter, 0.2f, 10.0f, 0.72f, 0.7f}, {kUnitHelicopter, 3.0f, 10.0f, 1.0f, 1.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.nKind << " " << r.fThrottle << " " << r.fMaxReverse);
        CTestUnit* pUnit = Vehicle(r.nKind);
        ASSERT_NE(pUnit, nullptr);
        pUnit->Throttle = r.fThrottle;
        pUnit->Info->m_fMaxReverse = r.fMaxReverse;
        Physic::UpdateUnitEffects(pUnit);
        EXPECT_NEAR(m_engine[0].m_fPitch, r.fPitch, 1e-5);
        EXPECT_NEAR(m_engine[1].m_fVolume, r.fVolume, 1e-5);
        EXPECT_TRUE(std::isfinite(m_engine[0].m_fPitch));
        EXPECT_TRUE(Near(m_engine[0].m_vPosition, BoxCentre(*pUnit)));
        EXPECT_TRUE(Near(m_engine[1].m_vPosition, BoxCentre(*pUnit)));
    }
    // An aeroplane by its engine ratio: 5 of the limits -10..20.
    CTestUnit* pPlane = Vehicle(kUnitAirplane);
    ASSERT_NE(pPlane, nullptr);
    auto pEngine = std::make_unique<CUnitThruster>();
    pEngine->m_value = 5.0f;
    pEngine->m_min = -10.0f;
    pEngine->m_max = 20.0f;
    pPlane->Info->m_pEngineList->m_thrusters.push_back(std::move(pEngine));
    Physic::UpdateUnitEffects(pPlane);
    // The value is measured against the larger limit, 5 / 20 = 0.25, which gives pitch 0.7 + 0.25
    // and volume 3 + 0.25.
    EXPECT_NEAR(m_engine[0].m_fPitch, 0.95f, 1e-5);
    EXPECT_NEAR(m_engine[1].m_fVolume, 3.25f, 1e-5);
    // A boat without an engine record keeps its pitch but sets its volume to the ratio 0.
    CTestUnit* pBoat = Vehicle(kUnitBoat);
    ASSERT_NE(pBoat, nullptr);
    // A marker left in place of the aeroplane's pitch, so an unchanged 9 proves that the boat's
    // pitch was not written.
    m_engine[0].m_fPitch = 9.0f;
    Physic::UpdateUnitEffects(pBoat);
    EXPECT_EQ(m_engine[0].m_fPitch, 9.0f);
    EXPECT_EQ(m_engine[1].m_fVolume, 0.0f);
}

// The turret's volume comes from how far an axis angle lies from its previous angle. A difference
// of 0.001 gives 0.4; the much larger turn on the second axis gives exactly 1, which is the cap,
// and its negative angle does not make the volume negative.
TEST_F(UnitEffects, ATurningTurretIsHeard) {
    CTestUnit* pTank = Vehicle(kUnitTank);
    ASSERT_NE(pTank, nullptr);
    CPhysicBodyInfo* pBody = pTank->GetSeatBody(0);
    ASSERT_NE(pBody, nullptr);
    Physic::UpdateUnitEffects(pTank);
    EXPECT_EQ(m_engine[2].m_fVolume, 0.0f) << "standing still";
    EXPECT_TRUE(Near(m_engine[2].m_vPosition, BoxCentre(*pTank)));
    pBody->m_axis[0].m_fPreviousAngle = 0.5f;
    pBody->m_axis[0].m_fAngle = 0.501f;
    Physic::UpdateUnitEffects(pTank);
    EXPECT_NEAR(m_engine[2].m_fVolume, 0.4f, 1e-3);
    pBody->m_axis[1].m_fAngle = -0.1f;
    Physic::UpdateUnitEffects(pTank);
    EXPECT_EQ(m_engine[2].m_fVolume, 1.0f);
}

// One boat is taken through three states: too slow for a wake at 10, full strength at 35, and
// destroyed.
TEST_F(UnitEffects, ABoatsWakeGrowsWithSpeedAndLiesOnTheWater) {
    CTestUnit* pBoat = Vehicle(kUnitBoat);
    ASSERT_NE(pBoat, nullptr);
    g_bLevelHasWater = 1;
    glue_fake::Get().bWaterSurface = true;
    glue_fake::Get().fWaterHeight = 35.0f;
    SetSpeed(*pBoat, 10.0f);
    Physic::UpdateUnitEffects(pBoat);
    EXPECT_FALSE(m_shallow.bEmitting);
    EXPECT_FALSE(m_splash[0].bEmitting);
    SetSpeed(*pBoat, 35.0f);
    Physic::UpdateUnitEffects(pBoat);
    ASSERT_TRUE(m_shallow.bEmitting);
    EXPECT_TRUE(m_splash[0].bEmitting && m_splash[1].bEmitting);
    EXPECT_NEAR(m_shallow.fStrength, 1.0f, 1e-4);
    EXPECT_NEAR(m_splash[1].fStrength, 1.0f, 1e-4);
    EXPECT_EQ(m_shallow.fWaveSize, 35.0f);
    // The wake points away from the heading, level; the splashes stand 50 behind the trail nodes
    // at the water height.
    const CVector3 w = m_shallow.vDirection;
    EXPECT_NEAR(w.y, 0.0f, 1e-6);
    EXPECT_NEAR(std::sqrt(w.LengthSq()), 1.0f, 1e-4);
    CVector3 p0 = MarkerPoint(*pBoat, "Bone_EF_trail_", 0);
    p0.y = 35.0f;
    EXPECT_TRUE(Near(m_splash[0].vPosition, p0.Subtract(w.Scale(50.0f))));
    EXPECT_NEAR(m_splash[1].vPosition.y, 35.0f, 1e-4);
    // Speed and water stay as they were, so the flag alone has to stop the wake.
    pBoat->Destroyed = true;
    Physic::UpdateUnitEffects(pBoat);
    EXPECT_FALSE(m_shallow.bEmitting);
}

TEST_F(UnitEffects, TheAmphibiousCarMakesAWakeOnlyInWater) {
    CTestUnit* pCar = Vehicle(kUnitCar, "CAR_LUCHS");
    ASSERT_NE(pCar, nullptr);
    SetSpeed(*pCar, 60.0f);
    float box[6];
    pCar->GetAABB(box);
    g_bLevelHasWater = 1;
    glue_fake::Get().bWaterSurface = true;
    // Water level with the box bottom still counts as land; one unit higher counts as water. The
    // speed of 60 is the same in both cases, so only the height decides.
    glue_fake::Get().fWaterHeight = box[1];  // at the box bottom: on land
    Physic::UpdateUnitEffects(pCar);
    EXPECT_FALSE(m_shallow.bEmitting);
    glue_fake::Get().fWaterHeight = box[1] + 1.0f;
    Physic::UpdateUnitEffects(pCar);
    EXPECT_TRUE(m_shallow.bEmitting);
    // Another name (case matters) gets no wake even in water.
    m_shallow = CShipShallowWaterEffect();
    // Only the name changes. The wake effects given by Vehicle are still in their slots and the
    // car is still fast and in water, so the name comparison is what keeps the fresh effect from
    // starting.
    std::snprintf(pCar->UnitName, sizeof pCar->UnitName, "car_luchs");
    Physic::UpdateUnitEffects(pCar);
    EXPECT_FALSE(m_shallow.bEmitting);
}

// The dust needs a driver, enough throttle, ground below and a height under the fade limit. The
// test first meets all of these, then adds water, then breaks them one at a time.
TEST_F(UnitEffects, RotorDustStandsUnderTheHelicopterAndBecomesSprayOverWater) {
    CTerrain terrain;
    ASSERT_TRUE(terrain.Create(nullptr, nullptr, 1, 1, 16, 16, 100.0f, 16));  // flat at 0, 1600 wide
    m_pWorld->m_pTerrain = &terrain;
    CTestUnit* pHeli = Vehicle(kUnitHelicopter, "HEL_Demo");
    ASSERT_NE(pHeli, nullptr);
    PhysicPose pose;
    // The middle of the 1600 wide terrain, well inside the grid.
    pose.position[0] = 800.0f;
    pose.position[1] = 100.0f;
    pose.position[2] = 800.0f;
    pHeli->PlaceAt(pose);
    Refresh(*pHeli);
    pHeli->Seats[0].Rider = 3;  // a driver
    pHeli->Throttle = 2.0f;
    const CVector3 c = BoxCentre(*pHeli);
    Physic::UpdateUnitEffects(pHeli);
    ASSERT_TRUE(m_dust.bEmitting);
    // Opacity falls by 0.002 per unit of height above the flat ground at 0: about 0.8 at height
    // 100, and nothing left at 500.
    EXPECT_NEAR(m_dust.fOpacity, 1.0f - c.y * 0.002f, 1e-4);
    EXPECT_TRUE(Near(m_dust.vPosition, CVector3(c.x, 0.0f, c.z)));
    EXPECT_FALSE(m_dust.bOnWater);
    g_bLevelHasWater = 1;
    glue_fake::Get().bWaterSurface = true;
    glue_fake::Get().fWaterHeight = 20.0f;
    Physic::UpdateUnitEffects(pHeli);
    EXPECT_TRUE(m_dust.bOnWater);
    EXPECT_NEAR(m_dust.vPosition.y, 20.0f, 1e-5);
    EXPECT_EQ(m_dust.nStarts, 1) << "started once";
    struct Row {
        const char* szWhat;
        float fThrottle;
        int nRider;
        CVector3 vAt;
    };
    // Each row breaks one condition and keeps the rest. At 520 the fade would give 1 - 1.04, below
    // zero, and x = 5000 lies beyond the grid's 1600.
    const Row stops[] = {{"throttle 1.0", 1.0f, 3, CVector3(800, 100, 800)},
                         {"no driver", 2.0f, CPhysicUnitSeat::kEmpty, CVector3(800, 100, 800)},
                         {"500 up", 2.0f, 3, CVector3(800, 520, 800)},
                         {"outside the grid", 2.0f, 3, CVector3(5000, 100, 800)}};
    // Back to bare ground, so that the water surface from the step before cannot take the place of
    // the terrain.
    g_bLevelHasWater = 0;
    for (const Row& r : stops) {
        SCOPED_TRACE(r.szWhat);
        // Switched on by hand because the previous row left it off; otherwise a call that did
        // nothing would pass.
        m_dust.bEmitting = true;
        pHeli->Throttle = r.fThrottle;
        pHeli->Seats[0].Rider = r.nRider;
        pose.position[0] = r.vAt.x;
        pose.position[1] = r.vAt.y;
        pose.position[2] = r.vAt.z;
        pHeli->PlaceAt(pose);
        Refresh(*pHeli);
        Physic::UpdateUnitEffects(pHeli);
        EXPECT_FALSE(m_dust.bEmitting);
    }
    // The terrain is a local of this test, so the world must let go of it before it is destroyed.
    m_pWorld->m_pTerrain = nullptr;
}

// Trails and burners have separate speed limits. At 150 the trails fade while the burners already
// show dimly, at 200 the trails run and the burners are at full brightness, and at 0.5 both are
// off.
TEST_F(UnitEffects, AnAeroplaneTrailsAboveItsSpeedAndBurnsWhileMoving) {
    CTestUnit* pPlane = Vehicle(kUnitAirplane);
    ASSERT_NE(pPlane, nullptr);
    SetSpeed(*pPlane, 150.0f);
    Physic::UpdateUnitEffects(pPlane);
    EXPECT_FALSE(m_trail[0].bRunning);
    EXPECT_TRUE(m_trail[0].bFading && m_trail[1].bFading);
    ASSERT_TRUE(m_burner[0].bVisible && m_burner[1].bVisible);
    EXPECT_NEAR(m_burner[0].fBrightness, 0.15f, 1e-3);
    EXPECT_EQ(m_burner[1].fSize, 5.5f);
    SetSpeed(*pPlane, 200.0f);
    Physic::UpdateUnitEffects(pPlane);
    EXPECT_TRUE(m_trail[0].bRunning && !m_trail[0].bFading);
    EXPECT_EQ(m_trail[1].nColour, 3);
    EXPECT_TRUE(Near(m_trail[1].vHead, MarkerPoint(*pPlane, "Bone_Trail_", 1)));
    EXPECT_NEAR(m_burner[0].fBrightness, 1.0f, 1e-5);
    std::vector<CMatrix4> burners;
    ASSERT_TRUE(pPlane->CollectNodeMatrices("Bone_AfterBurner_", burners, -1));
    // The translation sits in row 3 of the matrix, so this compares where the second burner is
    // drawn with where its node is.
    EXPECT_TRUE(
        Near(CVector3(m_burner[1].world.m[3][0], m_burner[1].world.m[3][1], m_burner[1].world.m[3][2]),
             CVector3(burners[1].m[3][0], burners[1].m[3][1], burners[1].m[3][2])));
    SetSpeed(*pPlane, 0.5f);
    Physic::UpdateUnitEffects(pPlane);
    EXPECT_TRUE(m_trail[0].bFading);
    EXPECT_FALSE(m_burner[0].bVisible || m_burner[1].bVisible);
    // Back to a speed at which the burners show, so that the check after it tests the destroyed
    // flag and not the low speed.
    SetSpeed(*pPlane, 300.0f);
    Physic::UpdateUnitEffects(pPlane);
    pPlane->Destroyed = true;
    Physic::UpdateUnitEffects(pPlane);
    EXPECT_FALSE(m_burner[0].bVisible || m_burner[1].bVisible);
}

}  // namespace
