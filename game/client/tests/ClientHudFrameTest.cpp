// The heads-up display on the client program: WinMain in-process on llvmpipe (offscreen SDL) on a
// generated installation with the training map setting naming the demo map. Once the own soldier
// stands at the middle of the map and the view has settled, the view looks north and then east,
// each with the display switched off, on and off again. The radar's round mask leaves the corners of
// its square as the view behind it, and the overview's north letter turns a quarter turn with the
// view. The frames with the display are written to test-output/screens/hud-client-0.png and
// hud-client-90.png for a person to look at.
#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "game/app/GameApp.h"
#include "game/client/TrainingMap.h"
#include "game/client/tests/ClientLoopDriver.h"
#include "game/client/tests/ClientRunFixture.h"
#include "game/client/tests/RoundOpening.h"
#include "game/leveldata/LevelBox.h"
#include "game/leveldata/LevelFlags.h"
#include "models/terrain/Terrain.h"
#include "screens/ingame/HudFrameValues.h"
#include "screens/ingame/HudWnd.h"
#include "soldier/chars/Char.h"
#include "tools/kvcontent/ContentRows.h"

#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The frames: looking north and east (camera yaw 0 looks along +z, -90 along +x), each with the
// display off, on and off again. The world goes on moving between them (the control points' flags
// wave); the two bare frames around one with the display tell where it stood still meanwhile.
struct HudClientView {
    float fYaw;
    bool bDisplay;
};
constexpr std::array<HudClientView, 6> kHudClientViews = {
    {{0.0f, false}, {0.0f, true}, {0.0f, false}, {-90.0f, false}, {-90.0f, true}, {-90.0f, false}}};
constexpr int kHudClientSettleFrames = 4;

struct HudClientRun {
    int nStep = 0;  // 0 waiting for the soldier, 1 placing, 2 drawing the views, 3 done
    int nFrames = 0;
    std::size_t nView = 0;
    float fLastTime = -1.0f;
    int nHudState = -1;
    bool bIntroSeen = false;
    std::array<std::vector<std::uint32_t>, kHudClientViews.size()> frames;
    UINT nWidth = 0;
    UINT nHeight = 0;
};
HudClientRun s_hudRun;

void HudClientClose(HudClientRun& s) {
    g_bHudDisplaySwitch = 1;
    s.nStep = 3;
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

// The largest difference of one colour channel between two pixels.
int RadarCornerDistance(std::uint32_t a, std::uint32_t b) {
    int nMax = 0;
    for (int nShift = 0; nShift < 24; nShift += 8) {
        const int d = static_cast<int>((a >> nShift) & 0xFF) - static_cast<int>((b >> nShift) & 0xFF);
        nMax = std::max(nMax, d < 0 ? -d : d);
    }
    return nMax;
}
// What drawing the same still view twice may change of a pixel (the sky's and the light's slow drift).
constexpr int kStillViewTolerance = 24;

void HudClientLook(const HudClientView& view) {
    g_pCamera->m_fYaw = view.fYaw;
    g_pCamera->m_fPitch = 0.0f;
    g_bHudDisplaySwitch = view.bDisplay ? 1 : 0;
}

// Runs inside PeekMessageA of every pass of the main loop, on its thread.
void HudClientPoller() {
    HudClientRun& s = s_hudRun;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == 3) return;
    if (s.nStep == 0) {
        if (g_bLevelLoaded.load() == 0 || g_pLocalChar == nullptr || g_pCamera == nullptr || g_pTerrain == nullptr ||
            !client_test::CloseStartUpPicture())
            return;
        s.nStep = 1;
        return;
    }
    if (g_pGameApp->m_fTime == s.fLastTime) return;
    s.fLastTime = g_pGameApp->m_fTime;
    if (s.nStep == 1) {
        if (!client_test::RoundOpeningOver(s.bIntroSeen)) return;
        // The middle of the level: the overview's letters stand a quarter of the picture away.
        const float x = (g_vMapMin.x + g_vMapMax.x) * 0.5f, z = (g_vMapMin.z + g_vMapMax.z) * 0.5f;
        float fGround = 0.0f;
        (void)g_pTerrain->GetHeight(&fGround, x, z);
        (void)g_pLocalChar->SetPosition(x, fGround, z);
        g_pLocalChar->m_fFallRefHeight = fGround;
        HudClientLook(kHudClientViews[0]);
        s.nStep = 2;
        s.nFrames = 0;
        return;
    }
    HudClientLook(kHudClientViews[s.nView]);
    if (++s.nFrames < kHudClientSettleFrames) return;
    s.nHudState = g_HudWnd.GetState();
    s.frames[s.nView] = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
    s.nFrames = 0;
    if (++s.nView == kHudClientViews.size()) HudClientClose(s);
}

class ClientHudFrameTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_hudRun = HudClientRun{};
    }
    void TearDown() override {
        g_bHudDisplaySwitch = 1;
        SetTrainingMapForTests(nullptr);
        ClientInstallTest::TearDown();
    }
};

TEST_F(ClientHudFrameTest, TheRadarOverTheDemoMapTurnsWithTheViewInsideItsRoundMask) {
    SetTrainingMapForTests(kvcontent::kDemoMapName);
    int nResult = -1;
    const std::string strLog = RunClient(&HudClientPoller, &nResult);
    EXPECT_EQ(nResult, 0);
    HudClientRun& s = s_hudRun;
    ASSERT_EQ(s.nStep, 3) << "the views were not drawn (step " << s.nStep << ", view " << s.nView << ")\n"
                          << strLog;
    EXPECT_EQ(s.nHudState, CGUIWindow::kStateShown) << "the display shows in the training room";
    for (const std::vector<std::uint32_t>& frame : s.frames)
        ASSERT_EQ(frame.size(), static_cast<std::size_t>(s.nWidth) * s.nHeight);
    const std::vector<std::uint32_t>& north = s.frames[1];
    const std::vector<std::uint32_t>& east = s.frames[4];
    WriteFrame("hud-client-0.png", s.nWidth, s.nHeight, north, "screens");
    WriteFrame("hud-client-90.png", s.nWidth, s.nHeight, east, "screens");

    // The radar: centred at (896, 128) of the 1024 x 768 layout, 256 x 256.
    const float sx = static_cast<float>(s.nWidth) / 1024.0f, sy = static_cast<float>(s.nHeight) / 768.0f;
    const auto pixel = [&](const std::vector<std::uint32_t>& frame, float lx, float ly) {
        const auto x = static_cast<std::size_t>(lx * sx), y = static_cast<std::size_t>(ly * sy);
        return frame[y * s.nWidth + x] | 0xFF000000u;
    };
    const auto brightness = [](std::uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    const float cx = 896.0f, cy = 128.0f, h = 128.0f;
    // Points just inside each corner of the square, all well outside the round: (x, y) steps in from
    // the corner.
    constexpr std::array<std::pair<float, float>, 5> kCornerSteps = {
        {{3.0f, 3.0f}, {3.0f, 14.0f}, {14.0f, 3.0f}, {9.0f, 9.0f}, {20.0f, 4.0f}}};
    for (std::size_t nView = 0; nView < kHudClientViews.size(); nView += 3) {
        const std::vector<std::uint32_t>&before = s.frames[nView], &with = s.frames[nView + 1],
                                        &after = s.frames[nView + 2];
        // Just inside the square's corners the mask lets the view through: where the world stood still
        // from the bare frame before to the one after, the frame with the display between them shows
        // the same, never the overview's own texels. A corner where nothing stood still cannot be
        // judged, and fails.
        for (const auto& [fSignX, fSignY] : {std::pair{-1.0f, -1.0f}, std::pair{1.0f, -1.0f}, std::pair{-1.0f, 1.0f},
                                             std::pair{1.0f, 1.0f}}) {
            int nStill = 0;
            for (const auto& [fStepX, fStepY] : kCornerSteps) {
                // The square's last column and row are h - 1 from the middle on the far sides.
                const float lx = fSignX < 0.0f ? cx - h + fStepX : cx + h - 1.0f - fStepX;
                const float ly = fSignY < 0.0f ? cy - h + fStepY : cy + h - 1.0f - fStepY;
                if (RadarCornerDistance(pixel(before, lx, ly), pixel(after, lx, ly)) > kStillViewTolerance) continue;
                ++nStill;
                EXPECT_LE(RadarCornerDistance(pixel(with, lx, ly), pixel(before, lx, ly)), kStillViewTolerance)
                    << "view " << nView / 3 << " at " << lx << "," << ly;
            }
            EXPECT_GT(nStill, 0) << "view " << nView / 3 << ": the world moved at every point of corner " << fSignX
                                 << "," << fSignY;
        }
        // Inside the round the overview is drawn over the view.
        int nChanged = 0;
        for (float d = -60.0f; d <= 60.0f; d += 10.0f)
            nChanged += pixel(with, cx + d, cy + 30.0f) != pixel(before, cx + d, cy + 30.0f) ? 1 : 0;
        EXPECT_GE(nChanged, 10) << "the overview inside the round, view " << nView / 3;
    }
    // The N's left stroke, 64 overview texels north of the middle: up when looking north, to the
    // left when looking east.
    const float fUpX = cx - 8.0f, fUpY = cy - 64.0f, fLeftX = cx - 64.0f, fLeftY = cy + 8.0f;
    EXPECT_GT(brightness(pixel(north, fUpX, fUpY)), brightness(pixel(north, fLeftX, fLeftY)) + 120);
    EXPECT_GT(brightness(pixel(east, fLeftX, fLeftY)), brightness(pixel(east, fUpX, fUpY)) + 120);
}

}  // namespace
