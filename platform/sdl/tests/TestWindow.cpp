/*
 * Records what a window procedure receives. The constructor registers a class around Proc, opens a
 * window and pumps away its creation traffic, so a test starts from an empty record. Pump then
 * returns the input it takes off the queue, while Seen returns whatever reached Proc, sent or
 * dispatched. The record is one vector for the whole program, shared by all TestWindow objects and
 * guarded by a mutex.
 */
#include "TestWindow.h"

#include <gtest/gtest.h>

namespace kvtest {
namespace {
std::mutex s_seenLock;
std::vector<SeenMessage> s_seen;
}  // namespace

LRESULT TestWindow::Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    {
        std::lock_guard<std::mutex> lock(s_seenLock);
        s_seen.push_back({m, w, l});
    }
    return DefWindowProcA(h, m, w, l);
}

TestWindow::TestWindow(UINT classStyle, const char* szClass) : m_szClass(szClass) {
    WNDCLASSA wc{};
    wc.style = classStyle;
    wc.lpfnWndProc = &TestWindow::Proc;
    wc.lpszClassName = szClass;
    EXPECT_NE(RegisterClassA(&wc), 0);
    ClearSeen();
    m_hWnd = CreateWindowExA(0, szClass, "test", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr, nullptr,
                             nullptr, nullptr);
    EXPECT_NE(m_hWnd, nullptr);
    Pump();  // what SDL says about the new window itself
    ClearSeen();
}

TestWindow::~TestWindow() {
    if (IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
    UnregisterClassA(m_szClass, nullptr);
    // Takes what is left in this thread's queue without dispatching it, so the next test does not
    // read it.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

std::vector<SeenMessage> TestWindow::Seen() const {
    std::lock_guard<std::mutex> lock(s_seenLock);
    return s_seen;
}

void TestWindow::ClearSeen() {
    std::lock_guard<std::mutex> lock(s_seenLock);
    s_seen.clear();
}

bool TestWindow::IsInput(UINT m) {
    return (m >= WM_KEYDOWN && m <= WM_SYSCHAR) || (m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL) ||
           m == WM_SETFOCUS || m == WM_KILLFOCUS || m == WM_CLOSE || m == WM_INPUTLANGCHANGE ||
           (m >= WM_IME_STARTCOMPOSITION && m <= WM_IME_COMPOSITION);
}

std::vector<SeenMessage> TestWindow::Pump() {
    std::vector<SeenMessage> out;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Noted before the dispatch, so a WM_CLOSE is returned although the loop never hands it to
        // Proc.
        if (IsInput(msg.message)) out.push_back({msg.message, msg.wParam, msg.lParam});
        TranslateMessage(&msg);
        if (msg.message != WM_CLOSE)  // keep the window: DefWindowProcA would destroy it
            DispatchMessageA(&msg);
    }
    return out;
}

}  // namespace kvtest
