// The spawn map on the client program: WinMain in-process on llvmpipe (offscreen SDL) on a generated
// installation with the training map setting naming the demo map. Once the own soldier stands on
// the map, the self-kill key kills it; after the death timer (started by the test, as the room's
// death command starts it) the equipment grid and the spawn map open over the view, placed for the
// display's size. The frame is written to test-output/screens/spawn-map.png for a person to look at.
#include "engine/services/GameGlobals.h"
#include "game/app/GameApp.h"
#include "game/client/TrainingMap.h"
#include "game/client/tests/ClientLoopDriver.h"
#include "game/client/tests/ClientRunFixture.h"
#include "game/leveldata/LevelFlags.h"
#include "net/services/EquipGrid.h"
#include "net/services/SpawnMapWnd.h"
#include "render/effects/DamageEffect.h"
#include "net/services/LobbyScreens.h"
#include "soldier/chars/Char.h"
#include "tools/kvcontent/ContentRows.h"

#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SpawnMapShot {
    int nStep = 0;  // 0 waiting for the soldier, 1 waiting for the map, 2 settling, 3 done
    int nFrames = 0;
    float fLastTime = -1.0f;
    std::unique_ptr<platform::testing::SdlEventInjector> pKeys;
    bool bDead = false;
    std::vector<std::uint32_t> frame;
    UINT nWidth = 0;
    UINT nHeight = 0;
    std::size_t nHitMarks = 0;
    int nButtonState = -5;
    int nGrid = -5;
    int nTimer = -5;
    CRectangle rcWindow;
    CRectangle rcFirstMark;
};
SpawnMapShot s_shot;

constexpr int kSpawnMapSettleFrames = 3;

void CloseSpawnMapRun(SpawnMapShot& s) {
    s.nStep = 3;
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

// Runs inside PeekMessageA of every pass of the main loop, on its thread.
void SpawnMapPoller() {
    SpawnMapShot& s = s_shot;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == 3) return;
    if (g_pGameApp->m_fTime == s.fLastTime) return;
    s.fLastTime = g_pGameApp->m_fTime;
    if (s.nStep == 0) {
        if (g_bLevelLoaded.load() == 0 || g_pLocalChar == nullptr || !client_test::CloseStartUpPicture()) return;
        s.pKeys = std::make_unique<platform::testing::SdlEventInjector>(g_hMainWnd);
        s.pKeys->KeyDown(VK_F4);
        s.pKeys->KeyUp(VK_F4);
        s.nStep = 1;
        return;
    }
    if (s.nStep == 1) {
        s.bDead = g_pLocalChar != nullptr && g_pLocalChar->m_nMove == CChar::kMoveDead;
        s.nButtonState = g_SpawnMapWnd.m_nButtonState;
        s.nGrid = g_EquipGrid.IsVisible();
        s.nTimer = g_DamageEffect.GetState(DAMAGEEFFECT_DEATHTIMER);
        // The offline self-kill does not start the death timer (the room's death command does):
        // start it as that command would, once the soldier is dead.
        if (s.bDead && s.nTimer == 0) g_DamageEffect.Trigger(DAMAGEEFFECT_DEATHTIMER, 0);
        if (g_SpawnMapWnd.IsVisible() == 0) return;
        s.nStep = 2;
        s.nFrames = 0;
        return;
    }
    if (++s.nFrames < kSpawnMapSettleFrames) return;
    s.frame = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
    s.nHitMarks = g_SpawnMapWnd.m_HitRects.size();
    (void)g_SpawnMapWnd.GetWindowRect(&s.rcWindow);
    if (!g_SpawnMapWnd.m_HitRects.empty()) s.rcFirstMark = g_SpawnMapWnd.m_HitRects.front();
    CloseSpawnMapRun(s);
}

class ClientSpawnMapFrameTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_shot = SpawnMapShot{};
    }
    void TearDown() override {
        s_shot.pKeys.reset();
        SetTrainingMapForTests(nullptr);
        ClientInstallTest::TearDown();
    }
};

TEST_F(ClientSpawnMapFrameTest, TheSelfKilledSoldierSeesTheSpawnMapOverTheView) {
    SetTrainingMapForTests(kvcontent::kDemoMapName);
    int nResult = -1;
    const std::string strLog = RunClient(&SpawnMapPoller, &nResult);
    EXPECT_EQ(nResult, 0);
    SpawnMapShot& s = s_shot;
    ASSERT_EQ(s.nStep, 3) << "the spawn map did not open (step " << s.nStep << ", dead " << s.bDead
                              << ", button " << s.nButtonState << " grid " << s.nGrid << " timer " << s.nTimer
                              << " channel " << g_ChannelType << ")\n"
                              << strLog;
    EXPECT_TRUE(s.bDead) << "the map opens for a dead soldier";
    ASSERT_EQ(s.frame.size(), static_cast<std::size_t>(s.nWidth) * s.nHeight);
    WriteFrame("spawn-map.png", s.nWidth, s.nHeight, s.frame, "screens");

    // The window follows the display size: (480, 55) of the 1024 x 768 layout.
    EXPECT_EQ(s.rcWindow.left, static_cast<int>(480.0f * static_cast<float>(s.nWidth) / 1024.0f));
    EXPECT_EQ(s.rcWindow.top, static_cast<int>(55.0f * static_cast<float>(s.nHeight) / 768.0f));
    // The offline room gives its slots no side, so no mark is the player's to click there; the
    // offline respawn takes the point the round start chose.
    EXPECT_EQ(s.nHitMarks, 0u);
}

}  // namespace
