// The training map setting on the client program: WinMain in-process on llvmpipe (offscreen SDL) on
// a generated installation with KV_TRAINING_MAP naming the demo map. Once the engine data are in,
// the client opens the offline training room, loads the map and spawns the own soldier in first
// person, and the frame shows the map from the soldier's eyes. The frame is written to
// test-output/level/client-training-frame.png for a person to look at. A name missing from the map
// list is logged and the client stays at its start screen.
#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "game/app/GameApp.h"
#include "game/client/ClientEntry.h"
#include "game/client/TrainingMap.h"
#include "game/client/tests/ClientLoopDriver.h"
#include "game/client/tests/ClientRunFixture.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "net/session/ClientSession.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/ContentWriter.h"

#include <kv/app/WinMain.h>
#include <kv/d3d8/D3D8.h>
#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>
#include <kv/win32/RuntimeFolder.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// What the main thread's poller saw, read by the test once WinMain has returned.
struct TrainingShot {
    int nStep = 0;  // 0 waiting for the soldier, 1 drawing, 2 drawing without the arms, 3 done
    int nFrames = 0;
    float fLastTime = -1.0f;
    bool bOffline = false;
    bool bFirstPerson = false;
    std::vector<std::uint32_t> frame;
    std::vector<std::uint32_t> bareFrame;  // the same view with the first-person model left out
    CFirstPersonCharModel* pArms = nullptr;
    std::uint32_t dwClear = 0;
    float fEyeAboveFeet = 0.0f;
    UINT nWidth = 0;
    UINT nHeight = 0;
    int nFramesWaited = 0;  // frames after the engine data, for the missing-map case
    bool bLevelSeen = false;
};
TrainingShot s_training;

constexpr int kTrainingSettleFrames = 8;
constexpr int kTrainingBareFrames = 2;
constexpr int kTrainingStartScreenFrames = 40;

bool TrainingNewFrame(TrainingShot& s) {
    if (g_pGameApp->m_fTime == s.fLastTime) return false;
    s.fLastTime = g_pGameApp->m_fTime;
    return true;
}

void TrainingClose(TrainingShot& s) {
    s.nStep = 3;
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

// Runs inside PeekMessageA of every pass of the main loop, on its thread.
void TrainingPoller() {
    TrainingShot& s = s_training;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == 3) return;
    if (s.nStep == 0) {
        if (g_bLevelLoaded.load() == 0 || g_pLocalChar == nullptr) return;
        s.bOffline = g_pClientSession != nullptr && g_pClientSession->offlineMode != 0;
        s.bFirstPerson = g_pLocalChar->m_nView == CChar::kViewFirstPerson;
        s.nStep = 1;
        s.nFrames = 0;
        return;
    }
    if (!TrainingNewFrame(s)) return;
    if (s.nStep == 1) {
        if (++s.nFrames < kTrainingSettleFrames) return;
        s.frame = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
        s.dwClear = g_pGameApp->m_dwClearColor | 0xFF000000u;
        const CVector3 vEye = g_pCamera != nullptr ? g_pCamera->m_vEye : CVector3();
        s.fEyeAboveFeet = vEye.y - g_pLocalChar->m_vPos.y;
        // Then a frame or two without the arms, to tell their pixels from the map's.
        s.pArms = g_pLocalChar->m_pFirstPersonModel;
        g_pLocalChar->m_pFirstPersonModel = nullptr;
        s.nStep = 2;
        s.nFrames = 0;
        return;
    }
    if (++s.nFrames < kTrainingBareFrames) return;
    UINT nWidth = 0;
    UINT nHeight = 0;
    s.bareFrame = client_test::ReadClientBackBuffer(&nWidth, &nHeight);
    g_pLocalChar->m_pFirstPersonModel = s.pArms;
    TrainingClose(s);
}

// Pixels of the arms' colour (the generated arms texture is yellow: red and green alike, blue
// low, at any light) in the lower half of a frame.
std::size_t CountArmsColouredPixels(const std::vector<std::uint32_t>& frame, UINT nWidth, UINT nHeight) {
    std::size_t n = 0;
    for (std::size_t i = static_cast<std::size_t>(nHeight / 2) * nWidth; i < frame.size(); ++i) {
        const int r = static_cast<int>((frame[i] >> 16) & 0xFF);
        const int g = static_cast<int>((frame[i] >> 8) & 0xFF);
        const int b = static_cast<int>(frame[i] & 0xFF);
        if (g > 40 && r * 100 >= g * 85 && r * 100 <= g * 125 && g > 2 * b) ++n;
    }
    return n;
}

// The missing map: some frames after the engine data, then the end.
void StartScreenPoller() {
    TrainingShot& s = s_training;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == 3) return;
    if (g_bEngineDataLoaded.load() == 0 || !TrainingNewFrame(s)) return;
    s.bLevelSeen = s.bLevelSeen || g_bLevelLoading.load() != 0 || g_bLevelLoaded.load() != 0;
    if (++s.nFramesWaited == kTrainingStartScreenFrames) TrainingClose(s);
}

class ClientTrainingMapTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_training = TrainingShot{};
    }
    void TearDown() override {
        SetTrainingMapForTests(nullptr);
        ClientInstallTest::TearDown();
    }
};

TEST_F(ClientTrainingMapTest, TheDemoMapOpensOfflineAndShowsItFromTheOwnSoldiersEyes) {
    SetTrainingMapForTests(kvcontent::kDemoMapName);
    int nResult = -1;
    const std::string strLog = RunClient(&TrainingPoller, &nResult);
    EXPECT_EQ(nResult, 0);
    TrainingShot& s = s_training;
    ASSERT_EQ(s.nStep, 3) << "the soldier was not drawn (step " << s.nStep << ")\n" << strLog;
    EXPECT_TRUE(s.bOffline) << "the offline training room";
    EXPECT_TRUE(s.bFirstPerson);
    ASSERT_EQ(s.frame.size(), static_cast<size_t>(s.nWidth) * s.nHeight);
    EXPECT_NEAR(s.fEyeAboveFeet, 32.0f, 1.5f) << "the view from the soldier's eyes";

    WriteFrame("client-training-frame.png", s.nWidth, s.nHeight, s.frame);

    // Standing on the map: sky at the top, ground at the bottom, neither the clear colour.
    const std::uint32_t top = s.frame[(s.nHeight / 16) * s.nWidth + s.nWidth / 2] | 0xFF000000u;
    const std::uint32_t bottom = s.frame[(s.nHeight - s.nHeight / 16) * s.nWidth + s.nWidth / 2] | 0xFF000000u;
    EXPECT_NE(top, s.dwClear) << std::hex << top;
    EXPECT_NE(bottom, s.dwClear) << std::hex << bottom;
    EXPECT_NE(top, bottom) << std::hex << top;

    // The own soldier's arms and gun in the lower half, gone once the first-person model is left out.
    ASSERT_EQ(s.bareFrame.size(), s.frame.size());
    const std::size_t nArms = CountArmsColouredPixels(s.frame, s.nWidth, s.nHeight);
    const std::size_t nBare = CountArmsColouredPixels(s.bareFrame, s.nWidth, s.nHeight);
    EXPECT_GT(nArms, s.frame.size() / 100) << "the first-person arms do not show";
    EXPECT_LT(nBare, nArms / 4) << "the arms' colour belongs to the arms";
}

TEST_F(ClientTrainingMapTest, AMapMissingFromTheListIsLoggedAndTheClientStaysAtItsStartScreen) {
    SetTrainingMapForTests("NoSuchMap");
    int nResult = -1;
    const std::string strLog = RunClient(&StartScreenPoller, &nResult);
    EXPECT_EQ(nResult, 0);
    ASSERT_EQ(s_training.nStep, 3) << strLog;
    EXPECT_FALSE(s_training.bLevelSeen);
    EXPECT_NE(strLog.find("KV_TRAINING_MAP: no map \"NoSuchMap\""), std::string::npos) << strLog;
    EXPECT_EQ(g_pLocalChar, nullptr);
}

}  // namespace
