// The effects view in-process and headless, on a freshly written demo tree, from the camera the
// program starts with: the ground explosion ten frames after "--start explosion" shows as smoke
// with fire in it (dark and warm pixels where the frame without it showed ground and sky), not as
// white squares left by the box and shadow drawing's stage set-up. The frame is written to
// test-output/effects/effects-explosion.png.
#include "tools/kvdemo/DemoEffectsView.h"
#include "tools/kvdemo/DemoViewWindow.h"

#include <kv/crt/Rand.h>
#include <kv/fs/Path.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/file/DataFolders.h"
#include "engine/services/GameGlobals.h"
#include "physics/testscene/RegressionScene.h"
#include "tools/kvcontent/SharedContentTree.h"

namespace {

// Set once the window exists and cleared before it is destroyed; while it is null, messages fall
// through to DefWindowProcA.
CEffectsViewApp* s_pEffectsApp = nullptr;

// A window procedure gets no pointer to the fixture, so it finds the application through
// s_pEffectsApp. A message the application handles returns 0 and skips the default handling.
LRESULT EffectsProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (s_pEffectsApp != nullptr && s_pEffectsApp->HandleMessage(hWnd, msg, wParam, lParam)) return 0;
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

class EffectsView : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument 0 keeps a driver already set in the environment, so the test can be
        // watched on a real display.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string strError;
        ASSERT_TRUE(kvcontent::PlaceContentTree(m_tree.WindowsRoot(), strError)) << strError;
        ASSERT_TRUE(InitEngine());
        // A fixed seed, so that numbers drawn from this generator repeat from run to run.
        kv_srand(61);
        m_pLog = std::tmpfile();
        ASSERT_NE(m_pLog, nullptr);
        m_pApp = std::make_unique<CEffectsViewApp>(m_pLog);
        ASSERT_TRUE(m_pApp->OpenScene()) << Log();
        WNDCLASSA wc{};
        wc.lpfnWndProc = &EffectsProc;
        wc.lpszClassName = "KvEffectsViewTest";
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, "KvEffectsViewTest", "effects", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        ShowWindow(m_hWnd, SW_SHOWNORMAL);
        s_pEffectsApp = m_pApp.get();
        // The camera the program starts with.
        PlaceOrbitCamera(m_pApp->m_camera,
                         CVector3(testscene::kCratePosition[0], testscene::kCratePosition[1] + 8.0f,
                                  testscene::kCratePosition[2] + 40.0f),
                         160.0f, 20.0f, 30.0f);
        (void)m_pApp->m_camera.Create(nullptr, m_hWnd);
        // This global points into m_pApp, so TearDown must clear it before the application is
        // freed.
        g_pCamera = &m_pApp->m_camera;
        ASSERT_EQ(m_pApp->Create(nullptr, m_hWnd), 0) << Log();
    }
    // Runs even when an ASSERT stopped SetUp halfway, hence the null checks. The device goes while
    // its window still exists, and the log closes last because the application was given it.
    void TearDown() override {
        if (m_pApp) {
            (void)m_pApp->OnDestroyDeviceObjects();
            (void)m_pApp->ReleaseDevice();
            (void)m_pApp->m_camera.ReleaseInput();
        }
        g_pCamera = nullptr;
        s_pEffectsApp = nullptr;
        if (m_hWnd) DestroyWindow(m_hWnd);
        UnregisterClassA("KvEffectsViewTest", nullptr);
        m_pApp.reset();
        if (m_pLog) std::fclose(m_pLog);
    }
    // Reading to the end of the file also leaves the position there, so what is logged afterwards
    // is appended.
    std::string Log() {
        std::string s;
        if (m_pLog == nullptr) return s;
        std::rewind(m_pLog);
        char sz[256];
        while (std::fgets(sz, sizeof sz, m_pLog)) s += sz;
        return s;
    }
    // Each step empties the message queue, advances the clock and then runs one frame. A failing
    // ASSERT here leaves only this helper; the calling test goes on.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            m_pApp->AdvanceClock();
            ASSERT_EQ(m_pApp->RunFrame(), 0);
        }
    }
    // EXPECT is used because gtest's ASSERT macros need a function that returns void.
    std::vector<std::uint32_t> ReadFrame(UINT& nWidth, UINT& nHeight) {
        std::vector<std::uint32_t> frame;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(m_pApp->m_pd3dDevice.get(), frame, nWidth, nHeight));
        return frame;
    }

    platform::testing::TempInstallTree m_tree;
    FILE* m_pLog = nullptr;
    std::unique_ptr<CEffectsViewApp> m_pApp;
    HWND m_hWnd = nullptr;
};

TEST_F(EffectsView, TheGroundExplosionShowsFireAndSmokeNotWhiteSquares) {
    // The view with the box and its shadow drawn, nothing burning yet.
    Frames(10);
    UINT nWidth = 0, nHeight = 0;
    const std::vector<std::uint32_t> before = ReadFrame(nWidth, nHeight);
    ASSERT_TRUE(m_pApp->Start("explosion")) << Log();
    Frames(10);
    const std::vector<std::uint32_t> boom = ReadFrame(nWidth, nHeight);
    ASSERT_EQ(boom.size(), static_cast<std::size_t>(nWidth) * nHeight);
    // The loop below indexes both frames with one counter, so their sizes must match.
    ASSERT_EQ(before.size(), boom.size());
    const std::string strFile = platform::testing::TestOutputPath("effects", "effects-explosion.png");
    EXPECT_TRUE(
        platform::testing::WritePixelsPng(platform::fs::NativeToWindows(strFile), nWidth, nHeight, boom));
    std::printf("frame written: %s\n", strFile.c_str());

    // The explosion's pixels: changed from the frame before it.
    int nChanged = 0, nWhite = 0, nWarm = 0;
    for (std::size_t i = 0; i < boom.size(); ++i) {
        const auto channel = [](std::uint32_t c, int k) { return static_cast<int>((c >> k) & 0xFFu); };
        int nDistance = 0;
        // Sums the differences of blue, green and red (shifts 0, 8 and 16); the top byte is left
        // out.
        for (int k = 0; k < 24; k += 8) nDistance += std::abs(channel(boom[i], k) - channel(before[i], k));
        // Small shifts are not counted: 10 in each channel sums to 30 and is skipped, 11 in each
        // gives 33 and counts.
        if (nDistance <= 30) continue;
        ++nChanged;
        const int r = channel(boom[i], 16), g = channel(boom[i], 8), b = channel(boom[i], 0);
        if (r >= 235 && g >= 235 && b >= 235) ++nWhite;
        // Grey smoke and pure white have red equal to blue and fail this; red 120 over blue 90
        // passes.
        if (r > b + 20) ++nWarm;
    }
    // More than one pixel in 200 must change, which is over 384 of a 320 x 240 frame. Stopping
    // here keeps the shares below from being judged on next to nothing: of 1000 changed pixels,
    // fewer than 250 may be white and more than 50 must be warm.
    ASSERT_GT(nChanged, static_cast<int>(boom.size() / 200)) << "no explosion shows\n" << Log();
    EXPECT_LT(nWhite, nChanged / 4) << "the explosion is white: " << nWhite << " of " << nChanged;
    EXPECT_GT(nWarm, nChanged / 20) << "no fire colour in the explosion: " << nWarm << " of " << nChanged;
}

}  // namespace
