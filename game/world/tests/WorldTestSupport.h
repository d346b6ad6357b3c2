#pragma once
// Shared set-up of the world tests: the loader reset, a main window for log lines and the display
// settings the level clear switches back to.
#include "engine/renderer/DisplaySettings.h"
#include "game/loading/tests/LoadingTestSupport.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace world_test {

class WorldFixture : public ::testing::Test {
protected:
    void SetUp() override {
        loading_test::ResetLoader();
        g_DisplaySettings.m_nWidth = 1024;
        g_DisplaySettings.m_nHeight = 768;
        g_DisplaySettings.m_nColorBit = 32;
    }
    void TearDown() override { loading_test::ResetLoader(); }

    // Pumps and runs the main loop's loader pass until bDone() holds and no loader is known.
    template <typename F>
    static bool RunMainLoopUntil(F bDone) {
        using namespace std::chrono_literals;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        MSG msg;
        while (std::chrono::steady_clock::now() < deadline) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            ProcessLoadingThread();
            if (bDone() && g_hLoadingThread == nullptr) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
};

// Position of the first call equal to text in calls, or -1.
inline int IndexOf(const std::vector<std::string>& calls, const std::string& text) {
    const auto it = std::find(calls.begin(), calls.end(), text);
    return it == calls.end() ? -1 : static_cast<int>(it - calls.begin());
}

}  // namespace world_test
