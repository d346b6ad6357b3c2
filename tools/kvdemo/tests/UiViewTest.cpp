// The interface view in-process and headless on a freshly written demo tree, its clock driven by
// the test: the P key plays the prize notice, whose smoke frames draw one after another over the
// screen at the bottom right and give way to the panel. The frame with the panel is written to
// test-output/demo/ui-prize-notice.png.
#include "tools/kvdemo/DemoUiView.h"

#include <kv/fs/Path.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/FakeClock.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "tools/kvcontent/SharedContentTree.h"

namespace {

CUiViewApp* s_pUiApp = nullptr;  // the window's application while the test runs

LRESULT UiViewProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (s_pUiApp != nullptr && s_pUiApp->OnMessage(hWnd, msg, wParam, lParam)) return 0;
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

// A frame of the demo's longest step, as a slow headless run sees it.
constexpr std::uint64_t kFrameNs = 33'333'333u;
constexpr int kWidth = 1024, kHeight = 768;

class UiView : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string strError;
        ASSERT_TRUE(kvcontent::PlaceContentTree(m_tree.WindowsRoot(), strError)) << strError;
        ASSERT_TRUE(InitEngine());
        SetCurrentDataFolder(0);
        for (const char* szTable : {"Data\\textdata_eng.lua", "Data\\texturedata_eng.lua"}) {
            RunScriptFile(szTable);
            ASSERT_EQ(GetScriptStatus().rfind("::LOAD SUCCESS", 0), 0u) << GetScriptStatus();
        }
        m_pLog = std::tmpfile();
        ASSERT_NE(m_pLog, nullptr);
        m_pApp = std::make_unique<CUiViewApp>(m_pLog);
        WNDCLASSA wc{};
        wc.lpfnWndProc = &UiViewProc;
        wc.lpszClassName = "KvUiViewTest";
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, "KvUiViewTest", "interface", WS_OVERLAPPEDWINDOW, 0, 0, kWidth, kHeight, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        ShowWindow(m_hWnd, SW_SHOWNORMAL);
        s_pUiApp = m_pApp.get();
        ASSERT_EQ(m_pApp->Create(nullptr, m_hWnd), 0) << Log();
        m_pKeys = std::make_unique<platform::testing::SdlEventInjector>(m_hWnd);
    }
    void TearDown() override {
        m_pKeys.reset();
        s_pUiApp = nullptr;
        if (m_pApp) {
            (void)m_pApp->OnDestroyDeviceObjects();
            (void)m_pApp->ReleaseDevice();
        }
        if (m_hWnd) DestroyWindow(m_hWnd);
        UnregisterClassA("KvUiViewTest", nullptr);
        m_pApp.reset();
        if (m_pLog) std::fclose(m_pLog);
    }
    std::string Log() {
        std::string s;
        if (m_pLog == nullptr) return s;
        std::rewind(m_pLog);
        char sz[256];
        while (std::fgets(sz, sizeof sz, m_pLog)) s += sz;
        return s;
    }
    void Frame() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        m_clock.AdvanceNs(kFrameNs);
        ASSERT_EQ(m_pApp->RunFrame(), 0);
    }
    std::vector<std::uint32_t> ReadFrame() {
        std::vector<std::uint32_t> frame;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(m_pApp->m_pd3dDevice.get(), frame, m_nWidth, m_nHeight));
        return frame;
    }
    // Pixels that differ between two frames inside the smoke's square, where the notice's
    // smoke frames are drawn (scaled from the 1024 x 768 layout to the back buffer).
    std::size_t ChangedInSmoke(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) const {
        const float sx = static_cast<float>(m_nWidth) / 1024.0f, sy = static_cast<float>(m_nHeight) / 768.0f;
        const int nLeft = static_cast<int>((644 + 95) * sx), nTop = static_cast<int>((600 - 5) * sy);
        const int nRight = static_cast<int>(nLeft + CNoticeWnd::kSmokeFrameSide * sx);
        const int nBottom = static_cast<int>(nTop + CNoticeWnd::kSmokeFrameSide * sy);
        std::size_t n = 0;
        for (int y = nTop; y < nBottom && y < static_cast<int>(m_nHeight); ++y)
            for (int x = nLeft; x < nRight && x < static_cast<int>(m_nWidth); ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * m_nWidth + static_cast<std::size_t>(x);
                if (((a[i] ^ b[i]) & 0xFFFFFFu) != 0) ++n;
            }
        return n;
    }

    platform::testing::FakeClock m_clock{5'000'000'000ull};
    platform::testing::TempInstallTree m_tree;
    FILE* m_pLog = nullptr;
    std::unique_ptr<CUiViewApp> m_pApp;
    HWND m_hWnd = nullptr;
    std::unique_ptr<platform::testing::SdlEventInjector> m_pKeys;
    UINT m_nWidth = 0, m_nHeight = 0;
};

TEST_F(UiView, ThePKeyPlaysThePrizeNoticeSmokeFramesThenItsPanel) {
    for (int i = 0; i < 3; ++i) Frame();
    const std::vector<std::uint32_t> before = ReadFrame();
    ASSERT_EQ(before.size(), static_cast<std::size_t>(m_nWidth) * m_nHeight);
    CNoticeWnd& notice = m_pApp->Notice();
    EXPECT_EQ(notice.IsVisible(), 0);

    m_pKeys->KeyDown('P');
    m_pKeys->KeyUp('P');
    Frame();
    ASSERT_EQ(notice.IsVisible(), 1) << "the P key did not show the notice\n" << Log();
    ASSERT_TRUE(notice.IsSmokeRunning());
    const std::vector<std::uint32_t> firstSmoke = ReadFrame();
    // The next smoke frame: another picture in the same square.
    for (int i = 0; i < 20 && notice.GetSmokeColumn() == 0 && notice.GetSmokeRow() == 0; ++i) Frame();
    ASSERT_EQ(notice.GetSmokeColumn(), 1);
    const std::vector<std::uint32_t> secondSmoke = ReadFrame();

    const std::size_t nArea = static_cast<std::size_t>(CNoticeWnd::kSmokeFrameSide) * CNoticeWnd::kSmokeFrameSide;
    EXPECT_GT(ChangedInSmoke(before, firstSmoke), nArea / 4) << "the first smoke frame drew too little";
    EXPECT_GT(ChangedInSmoke(firstSmoke, secondSmoke), nArea / 10) << "the second smoke frame looks like the first";

    // The smoke runs out and the panel fades in with its pictures and texts.
    for (int i = 0; i < 120 && !(notice.IsPanelShown() && notice.GetPanelAlpha() >= 1.0f); ++i) Frame();
    EXPECT_FALSE(notice.IsSmokeRunning());
    EXPECT_TRUE(notice.IsPanelShown());
    Frame();
    const std::vector<std::uint32_t> panel = ReadFrame();
    EXPECT_GT(ChangedInSmoke(before, panel), nArea / 4) << "the panel left the notice's square as it was";
    const std::string strFile = platform::testing::TestOutputPath("demo", "ui-prize-notice.png");
    EXPECT_TRUE(platform::testing::WritePixelsPng(platform::fs::NativeToWindows(strFile), m_nWidth, m_nHeight, panel));
    std::printf("frame written: %s\n", strFile.c_str());
}

}  // namespace
