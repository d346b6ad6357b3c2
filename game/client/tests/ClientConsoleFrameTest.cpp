// The debug console on screen: WinMain in-process on llvmpipe on a generated installation. Once the
// engine data are in, the console is shown (SetState 5) and 120 lines are logged through the window
// procedure; its list keeps the last 100. A click on its edit line, "/map <demo map>" typed as
// characters and Return start the map load through the console's command. Once the map is in,
// Up recalls the command into the edit line and the frame with the console over the scene is
// written to test-output/level/client-console-frame.png for a person to look at; Numpad 5 then
// hides the console.
#include "engine/services/GameGlobals.h"
#include "engine/services/LoadingThread.h"
#include "game/app/GameApp.h"
#include "game/client/PostMan.h"
#include "game/client/tests/ClientLoopDriver.h"
#include "game/client/tests/ClientRunFixture.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "render/effects/DamageEffect.h"
#include "tools/kvcontent/ContentRows.h"
#include "ui/console/Console.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kConsoleLogged = 120;
constexpr int kConsoleSettleFrames = 6;

// What the main thread's poller saw, read by the test once WinMain has returned.
struct ConsoleShot {
    int nStep = 0;  // see ConsoleFramePoller
    int nFrames = 0;
    float fLastTime = -1.0f;
    bool bShown = false;
    int nListCount = -1;
    std::string strFirstLine;
    std::string strLastLine;
    std::string strTyped;           // the edit line's text before Return
    std::string strMapName;         // g_szMapName once Return was handled
    std::string strEditAfterReturn;
    std::string strRecalled;        // the edit line after Up
    bool bLevelLoaded = false;
    bool bShownOverScene = false;   // still shown once the map was in
    bool bHiddenByNumpad5 = false;
    CRectangle rcList;
    CRectangle rcEdit;
    std::vector<std::uint32_t> frame;
    UINT nWidth = 0;
    UINT nHeight = 0;
};
ConsoleShot s_consoleShot;

std::string ConsoleEditText() {
    char szText[CGUIEditBox::kMaxTextLength + 1] = {};
    (void)g_pConsole->GetEditLine().GetEditText(szText);
    return szText;
}

void PostConsoleKey(WPARAM nKey) {
    (void)PostMessageA(g_hMainWnd, WM_KEYDOWN, nKey, 0);
    (void)PostMessageA(g_hMainWnd, WM_KEYUP, nKey, 0);
}

// A click at the middle of the console's edit line, as the mouse sends it to the main window.
void ClickConsoleEditLine() {
    CRectangle rc;
    (void)g_pConsole->GetEditLine().GetWindowRect(&rc);
    const LPARAM pos = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    (void)PostMessageA(g_hMainWnd, WM_LBUTTONDOWN, MK_LBUTTON, pos);
    (void)PostMessageA(g_hMainWnd, WM_LBUTTONUP, 0, pos);
}

// True once a frame was drawn since the last call that returned true.
bool ConsoleNewFrame(ConsoleShot& s) {
    if (g_pGameApp->m_fTime == s.fLastTime) return false;
    s.fLastTime = g_pGameApp->m_fTime;
    return true;
}

// Whether the level's fade-in from black and the bands after it stand still, so the frame shows
// what the user keeps seeing.
bool ConsoleViewSettled() {
    const int nFade = g_DamageEffect.GetState(DAMAGEEFFECT_FADE);
    const int nBands = g_DamageEffect.GetState(DAMAGEEFFECT_BANDS);
    return nFade != 1 && nFade != 4 && nBands != 1 && nBands != 4;
}

// Runs inside PeekMessageA of every pass of the main loop, on its thread. Steps: 0 waiting for the
// engine data, 1 typed (waiting for a frame to draw the edit line), 2 Return sent, 3 loading the
// map, 4 drawing with the console open, 5 Numpad 5 sent, 6 done.
void ConsoleFramePoller() {
    ConsoleShot& s = s_consoleShot;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || g_pConsole == nullptr || s.nStep == 6) return;
    switch (s.nStep) {
        case 0: {
            if (g_bEngineDataLoaded.load() == 0 || g_pGameApp->m_fTime <= 0.0f) return;
            (void)g_pConsole->SetState(CGUIWindow::kStateShown);
            s.bShown = g_pConsole->IsVisible() != 0;
            for (int i = 0; i < kConsoleLogged; ++i) {
                char szLine[64];
                std::snprintf(szLine, sizeof szLine, "console line %03d", i);
                ClientLog(szLine);
            }
            CGUIListBox& list = g_pConsole->GetTextList();
            s.nListCount = list.GetCount();
            if (const char* sz = list.GetLineText(0)) s.strFirstLine = sz;
            if (const char* sz = list.GetLineText(list.GetCount() - 1)) s.strLastLine = sz;
            ClickConsoleEditLine();
            const std::string strCommand = std::string("/map ") + kvcontent::kDemoMapName;
            for (const char c : strCommand) (void)PostMessageA(g_hMainWnd, WM_CHAR, static_cast<unsigned char>(c), 0);
            s.fLastTime = g_pGameApp->m_fTime;
            s.nStep = 1;
            return;
        }
        case 1:
            // The edit line takes the typed text into its window text when it draws.
            if (!ConsoleNewFrame(s)) return;
            s.strTyped = ConsoleEditText();
            PostConsoleKey(VK_RETURN);
            s.nStep = 2;
            return;
        case 2:
            if (g_pConsole->GetHistory(0)[0] == '\0') return;
            s.strMapName = g_szMapName;
            s.strEditAfterReturn = ConsoleEditText();
            s.nStep = 3;
            return;
        case 3:
            if (g_bLevelLoaded.load() == 0) return;
            s.bLevelLoaded = true;
            PostConsoleKey(VK_UP);
            s.nFrames = 0;
            s.nStep = 4;
            return;
        case 4:
            if (!ConsoleNewFrame(s) || !ConsoleViewSettled() || ++s.nFrames < kConsoleSettleFrames) return;
            s.frame = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
            s.bShownOverScene = g_pConsole->IsVisible() != 0;
            s.strRecalled = ConsoleEditText();
            (void)g_pConsole->GetTextList().GetWindowRect(&s.rcList);
            (void)g_pConsole->GetEditLine().GetWindowRect(&s.rcEdit);
            PostConsoleKey(VK_NUMPAD5);
            s.nStep = 5;
            return;
        default:
            if (g_pConsole->IsVisible() != 0) return;
            s.bHiddenByNumpad5 = true;
            s.nStep = 6;
            (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
            return;
    }
}

// The light pixels (every channel above 150) of a rectangle of the frame.
int ConsoleLightPixels(const ConsoleShot& s, const CRectangle& rc) {
    int n = 0;
    for (int y = std::max(0, rc.top); y < std::min(static_cast<int>(s.nHeight), rc.bottom); ++y)
        for (int x = std::max(0, rc.left); x < std::min(static_cast<int>(s.nWidth), rc.right); ++x) {
            const std::uint32_t c = s.frame[static_cast<size_t>(y) * s.nWidth + static_cast<size_t>(x)];
            n += ((c >> 16) & 0xFF) > 150 && ((c >> 8) & 0xFF) > 150 && (c & 0xFF) > 150 ? 1 : 0;
        }
    return n;
}

class ClientConsoleFrameTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_consoleShot = ConsoleShot{};
    }
};

TEST_F(ClientConsoleFrameTest, TheShownConsoleKeepsTheLastLinesAndItsTypedMapCommandLoadsTheMap) {
    int nResult = -1;
    const std::string strLog = RunClient(&ConsoleFramePoller, &nResult);
    EXPECT_EQ(nResult, 0);
    const ConsoleShot& s = s_consoleShot;
    ASSERT_GE(s.nStep, 1) << "the engine data never came in\n" << strLog;

    EXPECT_TRUE(s.bShown);
    EXPECT_EQ(s.nListCount, CGUIListBox::kMaxLines);
    EXPECT_NE(s.strFirstLine.find("console line 020"), std::string::npos) << s.strFirstLine;
    EXPECT_NE(s.strLastLine.find("console line 119"), std::string::npos) << s.strLastLine;

    const std::string strCommand = std::string("/map ") + kvcontent::kDemoMapName;
    ASSERT_GE(s.nStep, 3) << "Return ran no command (step " << s.nStep << ")\n" << strLog;
    EXPECT_EQ(s.strTyped, strCommand);
    EXPECT_EQ(s.strMapName, kvcontent::kDemoMapName) << "the command started the map load";
    EXPECT_EQ(s.strEditAfterReturn, "");

    ASSERT_EQ(s.nStep, 6) << "the map was not drawn with the console (step " << s.nStep << ")\n" << strLog;
    EXPECT_TRUE(s.bLevelLoaded);
    EXPECT_TRUE(s.bShownOverScene);
    EXPECT_EQ(s.strRecalled, strCommand) << "Up recalls the command";
    EXPECT_TRUE(s.bHiddenByNumpad5);

    ASSERT_EQ(s.frame.size(), static_cast<size_t>(s.nWidth) * s.nHeight);
    WriteFrame("client-console-frame.png", s.nWidth, s.nHeight, s.frame);
    // The list's lines and the edit line's text are drawn in light colours over dark boxes.
    EXPECT_GT(ConsoleLightPixels(s, s.rcList), 500) << "the list's lines";
    EXPECT_GT(ConsoleLightPixels(s, s.rcEdit), 40) << "the recalled command in the edit line";
}

}  // namespace
