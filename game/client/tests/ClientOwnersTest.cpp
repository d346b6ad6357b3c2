// The owners the running client answers with, on the demo map in the training room: WinMain
// in-process on llvmpipe (offscreen SDL) with the sound on OpenAL's loopback device. Once the own
// soldier stands on the map, one family after another is asked what the frame passes, the game keys
// and the in-game and game-state handlers ask of it, and what a player would meet is looked at:
// the terrain's height and the scene tree's ground under the soldier, a one-shot sound and the
// low-health warning loop in the mixed output, the explosions of the game-state handlers in the
// effect pools, a server's unit snapshot in the unit's pose over the next frames, and a unit's
// health in the HUD's vehicle panel.
#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/NetworkSoundHandles.h"
#include "engine/sound/SoundManager.h"
#include "game/app/AppOwners.h"
#include "game/app/GameApp.h"
#include "game/client/TrainingMap.h"
#include "game/client/tests/ClientRunFixture.h"
#include "game/leveldata/LevelBox.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "models/terrain/Terrain.h"
#include "net/services/CommandServices.h"
#include "net/services/GameStateServices.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/BigExplosionEffect.h"
#include "render/effects/EffectPools.h"
#include "render/effects/ExplosionEffect.h"
#include "screens/ingame/HudPanelReaders.h"
#include "screens/ingame/HudPanelState.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "tools/kvcontent/ContentRows.h"

#include <kv/mss/Mss.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kOneShotSound = 121;                // the lock-on warning the crosshair pass plays
constexpr double kOneShotHz = 3675.0;             // its demo tone
constexpr int kLowHealthLoop = 129;               // the own soldier's low-health warning
constexpr double kLowHealthHz = 22050.0 / 234.0;  // its demo tone, 94.2 Hz
constexpr int kMixRate = 44100;                   // the loopback device's rate
constexpr int kMixFrames = 8820;                  // 0.2 s: a 5 Hz resolution at the tones
constexpr float kTraceHeight = 500.0f;            // the scene trace starts this far above the ground
constexpr int kSettleFrames = 3;                  // frames for the moved unit's drawn pose to follow

// The amplitude of one frequency in the left channel of the next nFrames mixed frames.
double ToneAmplitude(double fHz, int nFrames = kMixFrames) {
    std::vector<float> frames(static_cast<std::size_t>(nFrames) * 2);
    if (!platform::mss::RenderLoopback(frames.data(), nFrames)) return -1.0;
    const double k = 2.0 * std::cos(2.0 * M_PI * fHz / kMixRate);
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < nFrames; ++i) {
        const double s = frames[static_cast<std::size_t>(i) * 2] + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return 2.0 * std::sqrt(std::fmax(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / nFrames;
}

int ActiveCount(const CEffectPoolBase& pool) {
    return pool.CountActive();
}

// What the run saw, family by family.
struct OwnersRun {
    int nStep = 0;  // 0 waiting for the soldier, 1 asking, 2 the unit settling, 3 done
    int nFrames = 0;
    float fLastTime = -1.0f;
    std::string strFailure;  // the first step that could not be taken
    // Terrain and scene.
    bool bHeight = false;
    float fHeight = 0.0f, fTerrainHeight = 0.0f;
    bool bTraced = false;
    float fTraceDistance = 0.0f;
    int nPropertyOutside = -1;
    // Sound.
    bool bSoundManager = false;
    int nOneShotHandle = -1;
    bool bOneShotPlaying = false;
    double fOneShotBefore = -1.0, fOneShotAfter = -1.0;
    bool bLoopStarted = false, bLoopStopped = true;
    double fLoopBefore = -1.0, fLoopPlaying = -1.0, fLoopAfter = -1.0;
    // Explosions.
    bool bGround = false, bBig = false;
    int nGroundBefore = 0, nGroundAfter = 0, nBigBefore = 0, nBigAfter = 0;
    // Unit snapshot and health.
    int nUnit = -1;
    bool bSnapshot = false;
    CVector3 vTarget, vBodyAfter, vBodySettled;
    float fHealth = -1.0f, fPanelHealth = -1.0f;
};
OwnersRun s_run;

void OwnersClose(OwnersRun& s) {
    s.nStep = 3;
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

void AskTerrainAndScene(OwnersRun& s) {
    const CVector3 p = g_pLocalChar->m_vPos;
    s.bHeight = Owners::GetTerrainHeight(p.x, p.z, &s.fHeight);
    (void)g_pTerrain->GetHeight(&s.fTerrainHeight, p.x, p.z);
    const CVector3 vTop(p.x, s.fTerrainHeight + kTraceHeight, p.z);
    s.bTraced =
        Owners::TraceScene(vTop, CVector3(p.x, s.fTerrainHeight - kTraceHeight, p.z), &s.fTraceDistance);
    s.nPropertyOutside =
        Owners::GetTerrainProperty(CVector3(g_vMapMax.x + 1.0e5f, 0.0f, g_vMapMax.z + 1.0e5f));
}

void AskSound(OwnersRun& s) {
    s.bSoundManager = Owners::HasSoundManager();
    s.fOneShotBefore = ToneAmplitude(kOneShotHz, 2205);
    s.nOneShotHandle = Owners::PlaySound2D(kOneShotSound, false);
    s.bOneShotPlaying = Owners::IsSoundPlaying(s.nOneShotHandle);
    s.fOneShotAfter = ToneAmplitude(kOneShotHz, 2205);

    s.fLoopBefore = ToneAmplitude(kLowHealthHz);
    CommandGame::StartWarningLoop(kLowHealthLoop);
    s.bLoopStarted = CommandGame::IsWarningLoopPlaying(kLowHealthLoop);
    s.fLoopPlaying = ToneAmplitude(kLowHealthHz);
    CommandGame::StopWarningLoop(kLowHealthLoop);
    s.bLoopStopped = !CommandGame::IsWarningLoopPlaying(kLowHealthLoop);
    s.fLoopAfter = ToneAmplitude(kLowHealthHz);
}

void AskExplosions(OwnersRun& s) {
    const CVector3 p = g_pLocalChar->m_vPos;
    const float position[3] = {p.x, s.fTerrainHeight, p.z + 300.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    s.nGroundBefore = ActiveCount(g_ExplosionEffects);
    s.bGround = GameServices::StartGroundExplosion(position, 2.5f, up);
    s.nGroundAfter = ActiveCount(g_ExplosionEffects);
    s.nBigBefore = ActiveCount(g_BigExplosionEffects);
    s.bBig = GameServices::StartBigExplosion(position);
    s.nBigAfter = ActiveCount(g_BigExplosionEffects);
}

// The first unit the HUD shows a vehicle panel for.
int FirstVehicle() {
    for (int nUnit = 0; nUnit < GameServices::UnitCount(); ++nUnit) {
        CHudVehicleView view;
        ingame::ReadVehicleView(g_pPhysicWorld->GetUnit(nUnit), -1, &view);
        if (view.bHasUnit) return nUnit;
    }
    return -1;
}

void SendSnapshot(OwnersRun& s) {
    s.nUnit = FirstVehicle();
    if (s.nUnit < 0) {
        s.strFailure = "the demo map has no vehicle";
        return;
    }
    CPhysicUnit* pUnit = g_pPhysicWorld->GetUnit(s.nUnit);
    CVector3 vNow;
    CQuaternion qNow;
    if (!pUnit->GetBodyWorldPose(&vNow, &qNow)) {
        s.strFailure = "the vehicle has no body";
        return;
    }
    // The server has the unit a little way off (20 and 10 game units), turned as it stands.
    UnitSnapshot snapshot;
    s.vTarget = CVector3(vNow.x + 1.0f, vNow.y, vNow.z - 0.5f);
    snapshot.position[0] = s.vTarget.x;
    snapshot.position[1] = s.vTarget.y;
    snapshot.position[2] = s.vTarget.z;
    snapshot.orientation[0] = qNow.x;
    snapshot.orientation[1] = qNow.y;
    snapshot.orientation[2] = qNow.z;
    snapshot.orientation[3] = qNow.w;
    s.bSnapshot = GameServices::ApplyUnitSnapshot(s.nUnit, snapshot);
    (void)pUnit->GetBodyWorldPose(&s.vBodyAfter, nullptr);

    // The health table's value for it: a quarter of its hit points.
    GameServices::SetUnitHealth(s.nUnit, static_cast<int>(pUnit->MaxHitPoints / 4.0f));
    s.fHealth = pUnit->Health;
    CHudVehicleView view;
    ingame::ReadVehicleView(pUnit, -1, &view);
    s.fPanelHealth = view.fHealth;
}

// Runs inside PeekMessageA of every pass of the main loop, on its thread.
void OwnersPoller() {
    OwnersRun& s = s_run;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == 3) return;
    if (s.nStep == 0) {
        if (g_bLevelLoaded.load() == 0 || g_pLocalChar == nullptr || g_pTerrain == nullptr ||
            g_pPhysicWorld == nullptr || !client_test::CloseStartUpPicture())
            return;
        s.nStep = 1;
        return;
    }
    if (g_pGameApp->m_fTime == s.fLastTime) return;
    s.fLastTime = g_pGameApp->m_fTime;
    if (s.nStep == 1) {
        AskTerrainAndScene(s);
        AskSound(s);
        AskExplosions(s);
        SendSnapshot(s);
        if (!s.strFailure.empty()) return OwnersClose(s);
        s.nStep = 2;
        s.nFrames = 0;
        return;
    }
    if (++s.nFrames < kSettleFrames) return;
    (void)g_pPhysicWorld->GetUnit(s.nUnit)->GetBodyWorldPose(&s.vBodySettled, nullptr);
    OwnersClose(s);
}

class ClientOwnersTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_run = OwnersRun{};
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Loopback);
    }
    void TearDown() override {
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Default);
        SetTrainingMapForTests(nullptr);
        ClientInstallTest::TearDown();
    }
};

TEST_F(ClientOwnersTest, TheDemoMapsOwnersAnswerTheTerrainSoundExplosionUnitAndHealthCalls) {
    SetTrainingMapForTests(kvcontent::kDemoMapName);
    int nResult = -1;
    const std::string strLog = RunClient(&OwnersPoller, &nResult);
    EXPECT_EQ(nResult, 0);
    const OwnersRun& s = s_run;
    ASSERT_EQ(s.nStep, 3) << "the run did not reach the owners (step " << s.nStep << ")\n" << strLog;
    ASSERT_EQ(s.strFailure, "");

    // Terrain and scene: the height under the soldier is the demo map's, and a trace straight down
    // meets the ground there.
    EXPECT_TRUE(s.bHeight);
    EXPECT_FLOAT_EQ(s.fHeight, s.fTerrainHeight);
    EXPECT_GE(s.fHeight, g_vMapMin.y);
    EXPECT_LE(s.fHeight, g_vMapMax.y);
    EXPECT_TRUE(s.bTraced) << "the scene tree's ground under the soldier";
    EXPECT_NEAR(s.fTraceDistance, kTraceHeight, 1.0f);
    EXPECT_EQ(s.nPropertyOutside, 8) << "the terrain's code for a point beyond it";

    // Sound: the one-shot and the warning loop reach the mixed output; the loop ends when stopped.
    EXPECT_TRUE(s.bSoundManager);
    EXPECT_GE(s.nOneShotHandle, 0);
    EXPECT_TRUE(s.bOneShotPlaying);
    EXPECT_GT(s.fOneShotAfter, 0.002);
    EXPECT_GT(s.fOneShotAfter, 5.0 * s.fOneShotBefore);
    EXPECT_TRUE(s.bLoopStarted);
    EXPECT_GT(s.fLoopPlaying, 0.02);
    EXPECT_GT(s.fLoopPlaying, 5.0 * s.fLoopBefore);
    EXPECT_TRUE(s.bLoopStopped);
    EXPECT_LT(s.fLoopAfter, s.fLoopPlaying / 5.0);
    EXPECT_EQ(g_nNetworkSoundHandles[0].load(), -1) << "the stopped loop's handle is given up";

    // Explosions: each starts one effect of its pool.
    EXPECT_TRUE(s.bGround);
    EXPECT_EQ(s.nGroundAfter, s.nGroundBefore + 1);
    EXPECT_TRUE(s.bBig);
    EXPECT_EQ(s.nBigAfter, s.nBigBefore + 1);

    // The server's snapshot places the vehicle, where it stays in the frames after; its health
    // reaches the HUD's vehicle panel.
    EXPECT_TRUE(s.bSnapshot);
    EXPECT_NEAR(s.vBodyAfter.x, s.vTarget.x, 1.0e-3f);
    EXPECT_NEAR(s.vBodyAfter.z, s.vTarget.z, 1.0e-3f);
    EXPECT_NEAR(s.vBodySettled.x, s.vTarget.x, 0.2f);
    EXPECT_NEAR(s.vBodySettled.z, s.vTarget.z, 0.2f);
    EXPECT_NEAR(s.fHealth, 0.25f, 0.01f);
    EXPECT_NEAR(s.fPanelHealth, 0.25f, 0.01f);
}

}  // namespace
