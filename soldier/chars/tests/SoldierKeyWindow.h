#pragma once
// A real window with the keyboard focus whose key presses and mouse motions a test injects, so the
// soldier code's key-state reads (GetAsyncKeyState) and a camera's input device made on the window
// see them. Create it in SetUp (ASSERT_TRUE on Open) and let it go in TearDown; keys still held are
// released then.
#include <gtest/gtest.h>

#include <kv/sdl/SdlBridge.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <memory>

namespace soldier_test {

class SoldierKeyWindow {
public:
    SoldierKeyWindow() = default;
    SoldierKeyWindow(const SoldierKeyWindow&) = delete;
    SoldierKeyWindow& operator=(const SoldierKeyWindow&) = delete;
    ~SoldierKeyWindow() { Close(); }

    // Registers the class and opens the focused window; false when it cannot.
    [[nodiscard]] bool Open(const char* szClass) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &Proc;
        wc.lpszClassName = szClass;
        if (RegisterClassA(&wc) == 0) return false;
        m_szClass = szClass;
        m_hWnd = CreateWindowExA(0, szClass, "keys", WS_POPUP | WS_VISIBLE, 0, 0, 64, 64, nullptr, nullptr, nullptr,
                                 nullptr);
        if (m_hWnd == nullptr) return false;
        m_pKeys = std::make_unique<platform::testing::SdlEventInjector>(m_hWnd);
        m_pKeys->Focus(true);
        Pump();
        return true;
    }
    void Close() {
        if (m_pKeys != nullptr)
            for (int vk = 'A'; vk <= 'Z'; ++vk) Release(vk);
        m_pKeys.reset();
        if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
        if (m_szClass != nullptr) UnregisterClassA(m_szClass, nullptr);
        m_szClass = nullptr;
    }
    void Hold(int vk) {
        m_pKeys->KeyDown(vk);
        Pump();
    }
    // A relative mouse motion for the input devices made on the window.
    void MouseMove(int dx, int dy) {
        m_pKeys->MouseMove(10, 10, dx, dy);
        Pump();
    }
    [[nodiscard]] HWND Handle() const { return m_hWnd; }
    // Nothing for a key that is not held.
    void Release(int vk) {
        if ((GetAsyncKeyState(vk) & static_cast<SHORT>(0x8000)) == 0) return;
        m_pKeys->KeyUp(vk);
        Pump();
    }

private:
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }
    static void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }

    const char* m_szClass = nullptr;
    HWND m_hWnd = nullptr;
    std::unique_ptr<platform::testing::SdlEventInjector> m_pKeys;
};

}  // namespace soldier_test
