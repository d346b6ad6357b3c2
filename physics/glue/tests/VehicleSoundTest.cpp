// CVehicleSound on the loopback device: the sounds of each unit kind, the engine emitters a
// car's motion drives, and a reversing car's negative volume.
#include <memory>

#include "engine/sound/SoundEmitter.h"
#include "engine/sound/SoundLists.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/tests/SoundTestSupport.h"
#include "physics/glue/UnitEffects.h"
#include "physics/glue/VehicleSound.h"
#include "physics/glue/tests/fakes/GlueFakes.h"
#include "physics/unit/tests/UnitTestSupport.h"

namespace {

using namespace sound_test;

// Vehicle entries 0 to 22 and effect 124, each its own tone (entry n at 200 + 20 n Hz).
Files VehicleSounds() {
    std::string strVehicle = "radius 1000\n";
    Files files;
    for (int i = 0; i <= 22; ++i) {
        const std::string strName = "v" + std::to_string(i);
        strVehicle += "index " + std::to_string(i) + "\npath Vehicle " + strName + "\n";
        // The start and stop sounds are short, the engine loops a second long.
        const int nFrames = i == 0 || i == 1 ? 220 : 22050;
        files.push_back({"Vehicle\\" + strName + ".wav", ToneWave(22050, 200.0 + 20.0 * i, nFrames)});
    }
    files.push_back({"Vehicle.txt", strVehicle});
    files.push_back({"Effect.txt", "radius 1000\nindex 124\npath Effect crackle\n"});
    files.push_back({"Effect\\crackle.wav", ToneWave(22050, 150.0, 22050)});
    return files;
}

class VehicleSoundTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        glue_fake::Reset();
        m_world.m_fScale = 0.05f;
        (void)m_world.Init(nullptr, nullptr);
        Start(VehicleSounds());
    }
    void TearDown() override {
        ShutdownSound();  // deletes the vehicle sounds before their units
        m_pUnit.reset();
        SoundFixture::TearDown();
    }
    CPhysicUnit* MakeUnit(int nKind) {
        m_pUnit = std::make_unique<unit_test::CTestUnit>(&m_world, nKind);
        std::string strReason;
        EXPECT_TRUE(
            unit_test::LoadBytes(*m_pUnit,
                                 unit_test::PhyBytes(unit_test::OnePartSet({unit_test::BoxShape(1, 1, 1)}),
                                                     unit_test::PlainInfo()),
                                 strReason))
            << strReason;
        EXPECT_TRUE(m_pUnit->Create());
        PhysicPose pose;
        pose.position[2] = 50.0f;  // 50 units in front of the camera
        m_pUnit->PlaceAt(pose);
        m_pUnit->RecordPartStates();
        m_pUnit->RecordPartStates();
        m_pUnit->InterpolatePartMatrices(1.0f);
        return m_pUnit.get();
    }
    static std::string EmitterName(const CSoundEmitter* p) { return p != nullptr ? p->m_szName : "none"; }

    CPhysicWorld m_world;
    std::unique_ptr<unit_test::CTestUnit> m_pUnit;
};

TEST_F(VehicleSoundTest, EachKindStartsAndStopsItsOwnSounds) {
    struct Row {
        int nKind;
        int nStart;
        const char* szEngine[3];
        int nStop;
    };
    const Row rows[] = {
        {kUnitCar, 0, {"Vehicle\\v3.wav", "Vehicle\\v2.wav", "none"}, 1},
        {kUnitMotorcycle, 0, {"Vehicle\\v3.wav", "Vehicle\\v2.wav", "none"}, 1},
        {kUnitTank, 4, {"Vehicle\\v6.wav", "Vehicle\\v7.wav", "Vehicle\\v9.wav"}, 5},
        {kUnitAirplane, 11, {"Vehicle\\v14.wav", "Vehicle\\v13.wav", "none"}, 12},
        {kUnitHelicopter, 19, {"Vehicle\\v22.wav", "Vehicle\\v21.wav", "none"}, 20},
        {kUnitBoat, 15, {"Vehicle\\v18.wav", "Vehicle\\v17.wav", "none"}, 16},
        {kUnitFixed, -1, {"none", "none", "none"}, -1},
        {kUnitExplosion, -1, {"none", "none", "none"}, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.nKind);
        CPhysicUnit* pUnit = MakeUnit(r.nKind);
        CVehicleSound* pSound = CreateVehicleSound(true);
        ASSERT_NE(pSound, nullptr);
        EXPECT_EQ(EmitterName(pSound->m_pExtra), "Effect\\crackle.wav");
        const std::size_t nEmitters = g_pSoundManager->m_State.emitters.size();
        const int nBusyBefore = g_pSoundManager->CountActiveSamples();
        pSound->Start(pUnit);
        EXPECT_EQ(pSound->m_pUnit, pUnit);
        EXPECT_EQ(g_pSoundManager->CountActiveSamples(), nBusyBefore + (r.nStart >= 0 ? 1 : 0))
            << "the start sound once";
        for (int i = 0; i < 3; ++i) EXPECT_EQ(EmitterName(pSound->m_pEngine[i]), r.szEngine[i]) << i;
        // A second start replaces the engine emitters instead of leaving the first ones sounding.
        pSound->Start(pUnit);
        const std::size_t nEngines = r.szEngine[2] != std::string("none") ? 3 : r.nStart >= 0 ? 2 : 0;
        EXPECT_EQ(g_pSoundManager->m_State.emitters.size(), nEmitters + nEngines);
        pSound->Stop();
        for (CSoundEmitter* p : pSound->m_pEngine) EXPECT_EQ(p, nullptr);
        EXPECT_EQ(g_pSoundManager->m_State.emitters.size(), nEmitters)
            << "engines released, the extra emitter kept";
        EXPECT_NE(pSound->m_pExtra, nullptr);
        const CVehicleSound::KindSounds sounds = CVehicleSound::GetKindSounds(r.nKind);
        EXPECT_EQ(sounds.nStart, r.nStart);
        EXPECT_EQ(sounds.nStop, r.nStop);
        g_pSoundManager->StopAll();  // deletes the record through its deleter
        EXPECT_TRUE(g_pSoundManager->m_State.vehicleSounds.empty());
        m_pUnit.reset();
    }
    CVehicleSound idle;
    idle.Stop();  // before Start: nothing
    idle.Start(nullptr);
    EXPECT_EQ(idle.m_pUnit, nullptr);
}

TEST_F(VehicleSoundTest, ACarsEngineFollowsItsThrottleAndFallsSilentWhileReversing) {
    CPhysicUnit* pCar = MakeUnit(kUnitCar);
    CVehicleSound* pSound = CreateVehicleSound(true);
    ASSERT_NE(pSound, nullptr);
    pCar->VehicleSound = pSound;
    pSound->Start(pCar);
    ASSERT_NE(pSound->m_pEngine[0], nullptr);
    ASSERT_NE(pSound->m_pEngine[1], nullptr);
    pCar->Throttle = 0.0f;
    Physic::UpdateUnitEffects(pCar);
    g_pSoundManager->Update(&m_camera);  // starts the loops
    g_pSoundManager->Update(&m_camera);  // sets their rate and volume
    ASSERT_GE(pSound->m_pEngine[0]->m_nHandle, 0);
    EXPECT_EQ(AIL_sample_playback_rate(g_pSoundManager->GetSample(pSound->m_pEngine[0]->m_nHandle)), 29700)
        << "22000 + 11000 x 0.7 at throttle 0";

    // Reversing: the volume emitter gets a negative volume; the sample plays it as silence.
    pCar->Info->m_fMaxReverse = 10.0f;
    pCar->Throttle = -5.0f;
    Physic::UpdateUnitEffects(pCar);
    EXPECT_FLOAT_EQ(pSound->m_pEngine[1]->m_fVolume, -0.5f);
    g_pSoundManager->Update(&m_camera);
    ASSERT_GE(pSound->m_pEngine[1]->m_nHandle, 0);
    HSAMPLE hVolume = g_pSoundManager->GetSample(pSound->m_pEngine[1]->m_nHandle);
    float fVolume = -1.0f, fPan = 0.0f;
    AIL_sample_volume_pan(hVolume, &fVolume, &fPan);
    EXPECT_EQ(fVolume, 0.0f);
    // Only the volume emitter may sound: silence the others and listen.
    pSound->m_pEngine[0]->m_fVolume = 0.0f;
    pSound->m_pExtra->m_fVolume = 0.0f;
    g_pSoundManager->Update(&m_camera);
    (void)Rendering::Render(4410);  // the start sound ends
    EXPECT_LT(Rendering::Render(4410).Rms(0), 1e-4);
    // Forward again: the gain follows (it did not stick at the old value).
    pCar->Throttle = 8.0f;
    Physic::UpdateUnitEffects(pCar);
    pSound->m_pEngine[0]->m_fVolume = 0.0f;
    g_pSoundManager->Update(&m_camera);
    AIL_sample_volume_pan(hVolume, &fVolume, &fPan);
    EXPECT_GT(fVolume, 0.5f);
    EXPECT_GT(Rendering::Render(4410).Rms(0), 0.01);
}

TEST(VehicleSoundNoManager, NoRecordWithoutASoundManager) {
    ASSERT_EQ(g_pSoundManager, nullptr);
    EXPECT_EQ(CreateVehicleSound(true), nullptr);
}

}  // namespace
