#pragma once
// The demo map as the client has it: the generated installation (the content tree written into a
// temporary folder), the item and file-code tables the start-up loads, a device, and "/map
// Montana" typed on the console, its loader collected on the main thread until it has ended, as
// the main loop does. The level and its owners are released with this object. The device is the
// recording one unless a subclass names another backend (the drawing benchmarks take "gl" and a
// window of the frame's size).
#include <gtest/gtest.h>
#include <kv/win32/Message.h>
#include <kv/win32/Time.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/console/ConsoleCore.h"
#include "engine/services/CharData.h"
#include "engine/services/GameData.h"
#include "game/loading/LoadingThread.h"
#include "game/world/tests/LevelTestSupport.h"
#include "render/effects/Effects.h"

namespace bench_demo {

class DemoMapClient : public level_test::InstallFixture {
public:
    // The windows on SDL's offscreen video driver unless the environment names another.
    DemoMapClient() { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
    void TestBody() override {}

    // The installation, the device and the demo map loaded through the console; false when any
    // step fails.
    [[nodiscard]] bool Open() {
        SetUpTestSuite();
        if (::testing::Test::HasFatalFailure()) return false;
        SetUp();
        if (::testing::Test::HasFatalFailure()) return false;
        m_bOpen = true;
        StopLoadingThread();
        GetLoadingThreadHooks() = DefaultLoadingThreadHooks();
        GetLoadingThreadHooks().readLevelData = &ReadLevelData;
        g_bEngineDataLoaded.store(1);  // the engine data are not loaded here
        g_nLevelLoadPauseMs = 0;       // the real clock
        m_pLog = std::make_unique<loading_test::LogWindow>();
        CConsoleCore console;
        if (console.ExecuteCommand((std::string("/map ") + kvcontent::kDemoMapName).c_str()) != 0 ||
            g_hLoadingThread == nullptr)
            return false;
        const DWORD dwDeadline = timeGetTime() + 120000;
        MSG msg;
        while (g_hLoadingThread != nullptr && static_cast<int>(dwDeadline - timeGetTime()) > 0) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            ProcessLoadingThread();
            Sleep(1);
        }
        return g_hLoadingThread == nullptr && g_bLevelLoaded.load() == 1 && g_pPhysicWorld != nullptr &&
               g_pTerrain != nullptr;
    }
    void Close() {
        if (!m_bOpen) return;
        m_bOpen = false;
        StopLoadingThread();
        ClearGameData();
        CharData::Clear();
        ReleaseEffects();
        GetLoadingThreadHooks() = DefaultLoadingThreadHooks();
        g_bEngineDataLoaded.store(0);
        g_nLevelLoadPauseMs = 5000;
        m_pLog.reset();
        TearDown();
        TearDownTestSuite();
    }
    ~DemoMapClient() override { Close(); }

    CGameApp& App() { return m_app; }

private:
    std::unique_ptr<loading_test::LogWindow> m_pLog;
    bool m_bOpen = false;
};

}  // namespace bench_demo
