/*
 * Gives lobby box tests a small hidden main window, a script environment and a scripted message
 * loop. Messages sent to the window are recorded by LobbyMainProc, while steps handed to Script
 * pass through Dispatch, which draws a frame and feeds the GUI. Tests build the steps with
 * ClickAt, KeyDown and Steps, then read the outcome from the recorded messages and log lines.
 * Those lists are static and outlive a fixture, so SetUp empties them.
 */
#include "screens/lobby/tests/LobbyTestSupport.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"
#include "net/services/RoomDialogs.h"
#include "ui/panels/ChatInput.h"
#include "net/session/AuthConnection.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "ui/console/BackBufferSize.h"
#include "ui/font/GUIText.h"
#include "ui/toolkit/WindowManager.h"

namespace {

constexpr const char* kLobbyMainClass = "KvLobbyBoxMain";

LRESULT LobbyMainProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    lobby_test::MainWindowMessages().push_back(msg);
    // The text behind wParam is copied at once, so later reads do not depend on the sender's
    // buffer.
    if (msg == WM_LOG_MESSAGE && wParam != 0) {
        lobby_test::LogLines().emplace_back(reinterpret_cast<const char*>(wParam));
        return 0;
    }
    if (msg == kAuthSocketMessage && g_pAuthConnection != nullptr) {
        g_pAuthConnection->OnSocketEvent(wParam, lParam);
        return 0;
    }
    // As the client's window procedure: a close sets the quit flag, it does not destroy the window.
    if (msg == WM_CLOSE) return 0;
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace

// The application's back buffer, which the boxes centre themselves in, as the client reads it.
bool GetBackBufferSize(const CRenderer* pRenderer, int& nWidth, int& nHeight) {
    // On a null renderer both sizes stay as the caller left them.
    if (pRenderer == nullptr) return false;
    nWidth = static_cast<int>(pRenderer->m_d3dsdBackBuffer.Width);
    nHeight = static_cast<int>(pRenderer->m_d3dsdBackBuffer.Height);
    return true;
}

// The maps and their picture numbers, as the game application fills them, for the room screens.
std::vector<MapRecord> g_MapList;
const int g_MapPictureIndex[kMapPictureCount] = {0, 3, 4, 5, 12, 14, 100};

namespace lobby_test {

std::vector<UINT>& MainWindowMessages() {
    static std::vector<UINT> messages;
    return messages;
}

std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}

std::vector<ui_fake::CLoopStep> ClickAt(int x, int y) {
    const LPARAM l = toolkit_test::MouseAt(x, y);
    return {{WM_MOUSEMOVE, 0, l}, {WM_LBUTTONDOWN, 0, l}, {WM_LBUTTONUP, 0, l}};
}

ui_fake::CLoopStep KeyDown(WPARAM vk) {
    return {WM_KEYDOWN, vk, 0};
}

// Joins the parts in order: a ClickAt followed by a part with one KeyDown gives four steps, move,
// press, release and key.
std::vector<ui_fake::CLoopStep> Steps(std::initializer_list<std::vector<ui_fake::CLoopStep>> parts) {
    std::vector<ui_fake::CLoopStep> out;
    for (const std::vector<ui_fake::CLoopStep>& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

void LobbyBoxFixture::SetUp() {
    RecordRendererFixture::SetUp();
    ASSERT_TRUE(InitScript());
    ASSERT_STREQ(RunScriptString("tex1 = 'UI/Temp/Interface.dds' m156 = 'OK' m157 = 'Cancel'"),
                 "::PROCESS SUCCESS");
    // The application object (GetGameRenderer) is the session recorders' renderer.
    room_fakes::Renderer().m_d3dsdBackBuffer.Width = 1024;
    // GetBackBufferSize reads this size, so a box 400 wide and 300 high is centred at 312, 234.
    room_fakes::Renderer().m_d3dsdBackBuffer.Height = 768;
    g_fFrameTime = 0.05f;
    g_fUIAlpha = 1.0f;
    WNDCLASSA wc{};
    wc.lpfnWndProc = &LobbyMainProc;
    wc.lpszClassName = kLobbyMainClass;
    (void)RegisterClassA(&wc);
    m_hMainWnd = CreateWindowExA(0, kLobbyMainClass, kLobbyMainClass, WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(m_hMainWnd, nullptr);
    g_hMainWnd = m_hMainWnd;
    // Creating the window already sent it messages, which must not count as the test's own.
    MainWindowMessages().clear();
    LogLines().clear();
    // The scene stays open until TearDown, so Frame can draw at any point of a test.
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
}

void LobbyBoxFixture::TearDown() {
    (void)m_renderer.EndScene();
    (void)m_renderer.SetTexture(0, nullptr);
    // Replaces the scripted handler, which holds a pointer to this fixture.
    ui_fake::ScriptMainLoop({}, nullptr);
    g_hMainWnd = nullptr;
    // TearDown also runs after a failed SetUp, when there may be no window.
    if (m_hMainWnd != nullptr) (void)DestroyWindow(m_hMainWnd);
    (void)UnregisterClassA(kLobbyMainClass, nullptr);
    // Comes after DestroyWindow, whose own messages are recorded too.
    MainWindowMessages().clear();
    g_fFrameTime = 0.0f;
    g_fUIAlpha = 1.0f;
    RecordRendererFixture::TearDown();
}

void LobbyBoxFixture::Frame() {
    (void)GUI::RenderAll(&m_renderer);
}

// The frame is drawn before the message is handled, so what the message changes shows only in the
// next frame.
void LobbyBoxFixture::Dispatch(UINT msg, WPARAM wParam, LPARAM lParam) {
    Frame();
    (void)GUI::MsgProc(m_hMainWnd, msg, wParam, lParam);
}

void LobbyBoxFixture::Script(std::vector<ui_fake::CLoopStep> steps) {
    ui_fake::ScriptMainLoop(
        std::move(steps), [this](UINT msg, WPARAM wParam, LPARAM lParam) { Dispatch(msg, wParam, lParam); });
}

// Empties the whole record, not just the closes: after WM_PAINT, WM_CLOSE, WM_CLOSE it returns 2,
// and a second call returns 0. Look at other messages before calling it.
int LobbyBoxFixture::TakeCloses() {
    std::vector<UINT>& messages = MainWindowMessages();
    const auto n = std::count(messages.begin(), messages.end(), WM_CLOSE);
    messages.clear();
    return static_cast<int>(n);
}

}  // namespace lobby_test
