/*
 * Lets a test observe what the loader logs and from which thread the lines are handled. While a
 * LogWindow exists it is the game's main window: its procedure stores each WM_LOG_MESSAGE in a
 * static list guarded by a mutex, and Seen and Texts return copies of that list. The list and the
 * window class name are shared, so only one LogWindow should exist at a time.
 */
#pragma once
// A main window that keeps the log lines it is sent, installed as g_hMainWnd; and a reset of the
// loading thread's state between tests.
#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"
#include "game/loading/LoadingThread.h"
#include "game/loading/tests/fakes/LoadingOwnersFake.h"

#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loading_test {

struct LogLine {
    std::string text;
    LPARAM channel;
    // The thread that ran the window procedure, which is not necessarily the one that sent the
    // line.
    std::thread::id handledOn;
};

class LogWindow {
public:
    LogWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &LogWindow::Proc;
        wc.lpszClassName = "KvLoadingLogWindow";
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, "KvLoadingLogWindow", "log", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                 nullptr, nullptr);
        EXPECT_NE(m_hWnd, nullptr);
        Lines().clear();
        // Set last, so the list is already empty when the first line can arrive.
        g_hMainWnd = m_hWnd;
    }
    ~LogWindow() {
        // Cleared before the window is destroyed, so the global never names a dead window.
        g_hMainWnd = nullptr;
        if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
        UnregisterClassA("KvLoadingLogWindow", nullptr);
        MSG msg;
        // Discards messages still queued on this thread, which a later test would otherwise
        // receive.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    LogWindow(const LogWindow&) = delete;
    LogWindow& operator=(const LogWindow&) = delete;

    static std::vector<LogLine> Seen() {
        std::lock_guard<std::mutex> lock(Mutex());
        return Lines();
    }
    static std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const LogLine& line : Seen()) texts.push_back(line.text);
        return texts;
    }

private:
    static std::mutex& Mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<LogLine>& Lines() {
        static std::vector<LogLine> lines;
        return lines;
    }
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_LOG_MESSAGE) {
            std::lock_guard<std::mutex> lock(Mutex());
            // The message carries only a pointer to the text, so the characters are copied here
            // and the record does not depend on the sender's buffer.
            Lines().push_back({reinterpret_cast<const char*>(w), l, std::this_thread::get_id()});
            return 0;
        }
        return DefWindowProcA(h, m, w, l);
    }
    HWND m_hWnd = nullptr;
};

// Ends whatever loader a test left, and puts the loader's state, hooks and fakes back.
inline void ResetLoader() {
    // The loader has to end first, because the hooks may only be replaced while none is running.
    StopLoadingThread();
    // Starts from the defaults to undo whatever a test replaced, then swaps both jobs for fakes so
    // that no real data is read.
    GetLoadingThreadHooks() = DefaultLoadingThreadHooks();
    GetLoadingThreadHooks().loadEngineData = &owners_fake::FakeLoadEngineData;
    GetLoadingThreadHooks().readLevelData = &owners_fake::FakeReadLevelData;
    g_bEngineDataLoaded.store(0);
    g_szStatusText[0] = '\0';
    owners_fake::Reset();
}

}  // namespace loading_test
