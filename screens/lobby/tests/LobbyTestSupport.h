#pragma once
// What the lobby screens' tests share: the application's back buffer of 1024 x 768 (GetGameRenderer
// is the session recorders' renderer), a recording renderer to draw on, a main window whose
// procedure notes every message it gets and hands the authentication socket's events to the
// connection, the text and texture ids the boxes read, and the scripted main loop's steps of a
// click and a key with a frame drawn before each message.
#include <kv/base/Win32Types.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/texture/tests/RecordRenderer.h"
#include "ui/services/fake/ScriptedMainLoop.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace lobby_test {

// The messages the main window's procedure got, in order.
std::vector<UINT>& MainWindowMessages();
// The texts of the log lines (WM_LOG_MESSAGE) the main window got, in order.
std::vector<std::string>& LogLines();

// Steps of the scripted main loop: a left click (press and release) at (x, y), and a key press.
std::vector<ui_fake::CLoopStep> ClickAt(int x, int y);
ui_fake::CLoopStep KeyDown(WPARAM vk);
// The steps joined in order.
std::vector<ui_fake::CLoopStep> Steps(std::initializer_list<std::vector<ui_fake::CLoopStep>> parts);

class LobbyBoxFixture : public texture_test::RecordRendererFixture<toolkit_test::ManagerResetTest> {
protected:
    void SetUp() override;
    void TearDown() override;

    // One pass of the client as the modal waits see it: a frame of every window, then the message
    // to the window manager.
    void Dispatch(UINT msg, WPARAM wParam, LPARAM lParam);
    // Scripts the main loop with the steps, each dispatched as above.
    void Script(std::vector<ui_fake::CLoopStep> steps);
    // Draws every window once.
    void Frame();
    // The number of WM_CLOSE messages the main window got (and forgets them).
    int TakeCloses();

    HWND m_hMainWnd = nullptr;
};

}  // namespace lobby_test
