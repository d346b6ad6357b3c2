// The manager's rules: which handle a play takes, what it refuses, the timed sound, StopAll and
// the debug freeze. Loopback device: nothing advances unless a test renders.
#include "SoundTestSupport.h"

#include "engine/sound/SoundEmitter.h"
#include "engine/sound/SoundLists.h"
#include "engine/sound/SoundState.h"

#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>

using namespace sound_test;

namespace {

// Entry 0 is one second long and entry 1 a tenth of a second. Neither is a loop by itself: the
// last argument of the play decides that, so the tests can use hum both ways.
Files OneShotAndLoop() {
    return {{"Effect.txt", "index 0\npath Common shot\nindex 1\npath Common hum\n"},
            {"Common\\shot.wav", ToneWave(22050, 500.0, 22050)},
            {"Common\\hum.wav", ToneWave(22050, 300.0, 2205)}};
}

}  // namespace

// Fills the whole handle table twice, first with one-shots and then with loops, to show the order
// of choice: the lowest idle handle, then the lowest one-shot, then refusal.
TEST_F(SoundFixture, PlaysTakeTheLowestIdleHandleThenStealOneShotsOnly) {
    Start(OneShotAndLoop());
    ASSERT_EQ(g_pSoundManager->m_nHandleCount, 63);
    EXPECT_EQ(PlaySound2D(0, 0, false), 0);
    EXPECT_EQ(PlaySound2D(0, 0, false), 1);
    EXPECT_EQ(PlaySound2D(0, 0, false), 2);
    // Handles 0 and 2 stay busy, so the next play must fill the gap at 1 and not go on to 3.
    g_pSoundManager->StopSample(1);
    EXPECT_EQ(PlaySound2D(0, 0, false), 1) << "the lowest idle handle";
    for (int i = 3; i < 63; ++i) ASSERT_EQ(PlaySound2D(0, 0, false), i);
    EXPECT_EQ(g_pSoundManager->CountActiveSamples(), 63);
    EXPECT_EQ(g_pSoundManager->FindStealableHandle(), 0);
    EXPECT_EQ(PlaySound2D(0, 1, false), 0) << "all busy with one-shots: the lowest index is taken";

    // Emptying the table first lets the loops take 0 to 62 in order; otherwise they would replace
    // the one-shots.
    g_pSoundManager->StopAll();
    for (int i = 0; i < 63; ++i) ASSERT_EQ(PlaySound2D(0, 1, true), i);
    EXPECT_EQ(g_pSoundManager->FindStealableHandle(), -1);
    EXPECT_EQ(PlaySound2D(0, 0, false), -1) << "loops are never taken";
    // The distance of 10 is well within the start radius of 400, so the full table is the reason
    // for the refusal.
    EXPECT_EQ(PlaySound3D(0, 0, CVector3(10, 0, 0), false), -1);
    // With 63 handles the last index is 62, so 63 and -1 are the nearest values on either side of
    // the table.
    g_pSoundManager->StopSample(63);
    g_pSoundManager->StopSample(-1);
    EXPECT_EQ(g_pSoundManager->CountActiveSamples(), 63) << "indices outside the table stop nothing";
}

TEST_F(SoundFixture, RefusesPlaysItCannotStart) {
    Start(OneShotAndLoop());
    const int nSize = GetSoundListSize(0);
    ASSERT_EQ(nSize, 2);
    struct Case { int nList, nIndex; };
    // Covers an index below and past the end of a filled list, list numbers on both sides of 0 to
    // 4, and two valid lists that are empty because no file was given for them.
    const Case cases[] = {{0, -1}, {0, nSize}, {0, 1000}, {-1, 0}, {5, 0}, {1, 0}, {4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nList << "/" << c.nIndex);
        EXPECT_EQ(PlaySound2D(c.nList, c.nIndex, false), -1);
        EXPECT_EQ(PlaySound3D(c.nList, c.nIndex, CVector3(1, 0, 0), false), -1);
    }
    EXPECT_EQ(g_pSoundManager->Play2D_Sound(-1, false), -1);
    // This call takes an index into the loaded samples, not into a list. Two are loaded, so 2 is
    // the first index past them.
    EXPECT_EQ(g_pSoundManager->Play2D_Sound(2, false), -1) << "not a loaded sample";
    EXPECT_EQ(g_pSoundManager->PlayLoop3D("", CVector3(), true), -1);
    EXPECT_EQ(g_pSoundManager->PlayLoop3D("Common\\none.wav", CVector3(), true), -1);
    g_pCamera = nullptr;
    EXPECT_EQ(PlaySound3D(0, 0, CVector3(1, 0, 0), false), -1) << "no camera to measure from";
}

// No device means a table of 0 handles, so each play finds nothing to take and returns -1. Loading
// does not depend on the device, and the update must run with a null driver.
TEST_F(SoundFixture, WithoutADeviceEveryPlayFailsAndStartUpSucceeds) {
    Start(OneShotAndLoop(), {}, platform::mss::DeviceKind::None);
    EXPECT_EQ(g_pSoundManager->m_nHandleCount, 0);
    EXPECT_EQ(g_pSoundManager->m_hDriver, nullptr);
    EXPECT_EQ(CountLoadedSamples(), 2) << "sounds still load";
    EXPECT_EQ(PlaySound2D(0, 0, false), -1);
    EXPECT_EQ(PlaySound3D(0, 0, CVector3(1, 0, 0), true), -1);
    g_pSoundManager->Update(&m_camera);
    EXPECT_EQ(g_pSoundManager->CountActiveSamples(), 0);
}

// With no list files nothing is loaded, and start-up leaves the manager switched off although the
// device itself is there.
TEST_F(SoundFixture, WithoutLoadedSoundsTheManagerIsDisabled) {
    Start({});
    EXPECT_FALSE(g_pSoundManager->m_bEnabled);
    EXPECT_EQ(CountLoadedSamples(), 0);
    EXPECT_EQ(GetSoundListSize(0), 0);
    EXPECT_EQ(PlaySound2D(0, 0, false), -1);
    EXPECT_EQ(g_pSoundManager->Play2D_Sound(0, false), -1);
}

TEST_F(SoundFixture, StartUpLogsTheHandleCountAndSetsTheMusicState) {
    LogWindow log;
    fake::SetOptionVolumes(0.25f, 0.5f);
    Start(OneShotAndLoop(), {}, platform::mss::DeviceKind::Loopback, log.Handle());
    EXPECT_TRUE(LogWindow::Saw("Maxium Sound Source :63"));
    EXPECT_TRUE(g_pSoundManager->m_bMusicEnabled);
    EXPECT_FLOAT_EQ(g_pSoundManager->m_fSoundVolume, 0.25f);
    EXPECT_FLOAT_EQ(g_pSoundManager->m_fMusicVolume, 0.5f);
    EXPECT_EQ(g_pSoundManager->m_hWnd, log.Handle());
    // The folder constant ends in a separator and the thread directory does not, so the last
    // character is cut off before comparing.
    EXPECT_EQ(platform::fs::GetThreadDirectory(), std::string(g_szSoundDir).substr(0, std::string(g_szSoundDir).size() - 1))
        << "start-up ends in the Sound folder, where the old files were removed";
    g_pSoundManager->SelectThemeMusic(2);
    // Selecting the music moves the thread's current directory to the music folder, so relative
    // paths mean something else after this call.
    EXPECT_EQ(platform::fs::GetThreadDirectory() + "\\", std::string(g_szMusicDir));
    g_pSoundManager->SetMusicVolume(0.125f);
    EXPECT_FLOAT_EQ(g_pSoundManager->m_fMusicVolume, 0.125f);
    g_pSoundManager->SetMusicEnabled(false);
    EXPECT_FALSE(g_pSoundManager->m_bMusicEnabled);
    // Switching the music off also puts its volume back to the 0.5 of the options, so the 0.125
    // set just before is lost.
    EXPECT_FLOAT_EQ(g_pSoundManager->m_fMusicVolume, 0.5f);
}

TEST_F(SoundFixture, TheTimedSoundRunsDownWithTheFrameTime) {
    Start(OneShotAndLoop());
    g_nTimedSoundHandle = PlaySound2D(0, 1, true);
    ASSERT_GE(g_nTimedSoundHandle.load(), 0);
    // The sample is fetched while the handle is still valid; the second update sets the handle to
    // -1.
    HSAMPLE h = g_pSoundManager->GetSample(g_nTimedSoundHandle);
    g_fTimedSoundTime = 0.05f;
    g_fFrameTime = 0.03f;
    // Each update takes the frame time off: 0.05 - 0.03 leaves 0.02 and the sound plays on. The
    // next would reach -0.01, so the sound is stopped, its handle becomes -1 and the time is set
    // to exactly 0.
    g_pSoundManager->Update(&m_camera);
    EXPECT_NEAR(g_fTimedSoundTime, 0.02f, 1e-6);
    EXPECT_EQ(AIL_sample_status(h), SMP_PLAYING);
    g_pSoundManager->Update(&m_camera);
    EXPECT_EQ(g_nTimedSoundHandle.load(), -1);
    EXPECT_EQ(g_fTimedSoundTime, 0.0f);
    EXPECT_EQ(AIL_sample_status(h), SMP_DONE);
    EXPECT_EQ(g_pSoundManager->m_pCamera, &m_camera);
}

// StopAll has to reset the globals that hold handles as well as the samples. Handles are reused
// from the lowest up, so an index left behind would soon name some other sound.
TEST_F(SoundFixture, StopAllEndsTheKeptHandlesAndEmittersButKeepsTheSounds) {
    Start(OneShotAndLoop());
    std::atomic<int>* kept[] = {&g_nLoadingSoundHandle, &g_nTimedSoundHandle, &g_nNetworkSoundHandles[0],
                                &g_nNetworkSoundHandles[1], &g_nNetworkSoundHandles[2]};
    for (std::atomic<int>* p : kept) *p = PlaySound2D(0, 1, true);
    CSoundEmitter* pEmitter = CreateSoundEmitter(0, 1, CVector3(5, 0, 0));
    ASSERT_NE(pEmitter, nullptr);
    g_pSoundManager->Update(&m_camera);
    // Five kept loops and the emitter's own, which this update has started.
    EXPECT_EQ(g_pSoundManager->CountActiveSamples(), 6);
    g_pSoundManager->StopAll();
    for (std::atomic<int>* p : kept) EXPECT_EQ(p->load(), -1);
    EXPECT_EQ(g_pSoundManager->CountActiveSamples(), 0);
    // StopAll deletes the emitters, so pEmitter must not be used from here on.
    EXPECT_TRUE(g_pSoundManager->m_State.emitters.empty());
    EXPECT_EQ(CountLoadedSamples(), 2);
    EXPECT_EQ(GetSoundListSize(0), 2);
    EXPECT_GE(PlaySound2D(0, 0, false), 0) << "lists and samples still play";
}

// The freeze needs both the held key and the debug flag. The second update keeps the key down and
// clears only the flag, and the emitter starts.
TEST_F(SoundFixture, HoldingHWithDebugKeysFreezesTheEmitters) {
    LogWindow window;
    Start(OneShotAndLoop(), {}, platform::mss::DeviceKind::Loopback, window.Handle());
    CSoundEmitter* pEmitter = CreateSoundEmitter(0, 1, CVector3(5, 0, 0));
    ASSERT_NE(pEmitter, nullptr);
    platform::testing::SdlEventInjector keys(window.Handle());
    keys.KeyDown('H');
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    // The high bit of the result means that the key is down now. The injected event only shows
    // there once the message loop above has run.
    ASSERT_NE(GetAsyncKeyState('H') & 0x8000, 0);

    g_bDebugKeys = true;
    g_pSoundManager->Update(&m_camera);
    EXPECT_EQ(pEmitter->m_nHandle, -1) << "frozen";
    g_bDebugKeys = false;
    g_pSoundManager->Update(&m_camera);
    EXPECT_GE(pEmitter->m_nHandle, 0);
    // The release is sent and pumped as well, so the key does not stay down for later tests.
    keys.KeyUp('H');
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}
