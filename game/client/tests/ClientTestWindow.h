#pragma once
// A window of the client's window procedure for tests: registered under its own class name so it
// never takes the client's single-instance lock, and the main window while it lives.
#include "engine/services/GameGlobals.h"
#include "game/client/PostMan.h"

#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

class CClientTestWindow {
public:
    CClientTestWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &PostMan;
        wc.lpszClassName = "KorvaneClientTest";
        m_bRegistered = RegisterClassA(&wc) != 0;
        m_hWnd = CreateWindowExA(0, "KorvaneClientTest", "test", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
                                 nullptr, nullptr);
        g_hMainWnd = m_hWnd;
    }
    ~CClientTestWindow() {
        g_hMainWnd = nullptr;
        if (m_hWnd) DestroyWindow(m_hWnd);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        if (m_bRegistered) UnregisterClassA("KorvaneClientTest", nullptr);
    }
    CClientTestWindow(const CClientTestWindow&) = delete;
    CClientTestWindow& operator=(const CClientTestWindow&) = delete;
    HWND Get() const { return m_hWnd; }

private:
    bool m_bRegistered = false;
    HWND m_hWnd = nullptr;
};
