#pragma once
// A window of a registered test class whose WndProc records every message it sees.
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <mutex>
#include <vector>

namespace kvtest {

struct SeenMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class TestWindow {
public:
    // Registers the class (with the given class style) and opens a visible popup of 320×240.
    explicit TestWindow(UINT classStyle = 0, const char* szClass = "KvTestWindow");
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return m_hWnd; }
    std::vector<SeenMessage> Seen() const;
    void ClearSeen();
    // Reads every queued message with PeekMessageA(PM_REMOVE), translating and dispatching
    // them, and returns the ones read, in order (input messages only: see IsInput).
    std::vector<SeenMessage> Pump();
    static bool IsInput(UINT msg);

private:
    static LRESULT Proc(HWND, UINT, WPARAM, LPARAM);
    HWND m_hWnd = nullptr;
    const char* m_szClass;
};

}  // namespace kvtest
