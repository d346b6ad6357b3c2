// The client's system message band on screen: WinMain in-process on llvmpipe on a generated
// installation, a system message line added before the first frame. That frame shows the line in
// the skin's headline font, white, centred in the band across the top; it is written to
// test-output/level/client-message-frame.png. The option code's language switch then makes the
// fonts anew (the Japanese files for the Japanese layout) and the next frame still shows the line.
// The console's dialog exists from start-up and stays hidden.
#include "game/client/tests/ClientRunFixture.h"

#include "game/client/SystemMessages.h"
#include "game/leveldata/FrameFlags.h"
#include "game/loading/LoadingThread.h"
#include "game/options/ApplyOption.h"
#include "game/options/GameOption.h"
#include "game/services/GUISkin.h"
#include "game/services/UIManager.h"
#include "net/services/SessionScreens.h"
#include "ui/console/Console.h"
#include "ui/font/GUIFont.h"
#include "ui/font/GUIFontData.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kMessageLine = "KORVANE SYSTEM LINE";

struct MessageFrameShot {
    int nStep = 0;  // 0 waiting for the window, 1 waiting for a frame, 2 switched, 3 done
    float fLastTime = -1.0f;
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> switched;
    UINT nWidth = 0;
    UINT nHeight = 0;
    std::string strBoldFace;  // the bold font's system face after the switch
    bool bFontsAfterSwitch = false;
    bool bConsoleMade = false;
    bool bConsoleShown = false;
};
MessageFrameShot s_messageShot;

// The language switch as the options screen asks for it: the flag and the choice, then ApplyOption
// (which switches only once the screens exist).
void SwitchLanguageTo(int nLanguage) {
    const bool bCreated = g_bUICreated;
    g_bUICreated = true;
    g_Option.m_nSelectLanguage = static_cast<int16_t>(nLanguage);
    g_Option.m_bLanguageChanged = true;
    (void)ApplyOption();
    g_bUICreated = bCreated;
}

void MessageFramePoller() {
    MessageFrameShot& s = s_messageShot;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == 3) return;
    if (s.nStep == 0) {
        AddSystemMessage(kMessageLine);
        s.fLastTime = g_pGameApp->m_fTime;
        s.nStep = 1;
        return;
    }
    if (g_pGameApp->m_fTime == s.fLastTime) return;
    s.fLastTime = g_pGameApp->m_fTime;
    if (s.nStep == 1) {
        if (s.first.empty()) {
            s.first = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
            s.bConsoleMade = g_pConsole != nullptr;
            s.bConsoleShown = g_pConsole != nullptr && g_pConsole->IsVisible() != 0;
        }
        // The switch reloads the interface's textures, which the loader loads into too while the
        // engine data load: it waits for the loader, as the options screen does.
        if (g_bEngineDataLoaded.load() != 1 || g_bLoadingDone.load() != 1) return;
        SwitchLanguageTo(2);
        s.bFontsAfterSwitch = g_GUISkin.GetHeadlineFont() != nullptr && g_GUISkin.GetBoldFont() != nullptr;
        if (g_GUISkin.GetBoldFont() != nullptr)
            s.strBoldFace = g_GUISkin.GetBoldFont()->GetFontData()->GetSystemFont().lfFaceName;
        // The line again at full strength, whatever time the first frame took.
        g_SystemMessageLines.clear();
        g_pGameApp->m_fSystemMessageTime = 0.0f;
        AddSystemMessage(kMessageLine);
        s.nStep = 2;
        return;
    }
    UINT w = 0, h = 0;
    s.switched = client_test::ReadClientBackBuffer(&w, &h);
    SwitchLanguageTo(0);
    s.nStep = 3;
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

bool IsWhite(std::uint32_t c) {
    return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200;
}

// The white pixels in rows [nTop, nBottom) of the middle half of the frame.
int WhiteIn(const std::vector<std::uint32_t>& px, UINT nWidth, int nTop, int nBottom) {
    int n = 0;
    for (int y = nTop; y < nBottom; ++y)
        for (UINT x = nWidth / 4; x < nWidth * 3 / 4; ++x) n += IsWhite(px[static_cast<size_t>(y) * nWidth + x]) ? 1 : 0;
    return n;
}

class ClientMessageFrameTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_messageShot = MessageFrameShot{};
    }
};

TEST_F(ClientMessageFrameTest, ASystemMessageShowsInTheFirstFrameTheConsoleStaysHiddenAndALanguageSwitchRemakesTheFonts) {
    int nResult = -1;
    const std::string strLog = RunClient(&MessageFramePoller, &nResult);
    EXPECT_EQ(nResult, 0);
    MessageFrameShot& s = s_messageShot;
    ASSERT_EQ(s.nStep, 3) << "no frame was drawn (step " << s.nStep << ")\n" << strLog;
    ASSERT_EQ(s.first.size(), static_cast<size_t>(s.nWidth) * s.nHeight);
    ASSERT_EQ(s.switched.size(), s.first.size());
    WriteFrame("client-message-frame.png", s.nWidth, s.nHeight, s.first);

    // The band spans 15 to 70 of 1024 parts of the width from the top; the line is centred in it.
    const float w = static_cast<float>(s.nWidth) / 1024.0f;
    const int nBandTop = static_cast<int>(w * 15.0f), nBandBottom = static_cast<int>(w * 70.0f);
    EXPECT_GT(WhiteIn(s.first, s.nWidth, nBandTop, nBandBottom), 20) << "the line's glyphs";
    EXPECT_EQ(WhiteIn(s.first, s.nWidth, nBandBottom + 2, nBandBottom + 40), 0) << "nothing white below the band";
    EXPECT_EQ(WhiteIn(s.first, s.nWidth, 0, nBandTop), 0) << "nothing white above the band";

    EXPECT_TRUE(s.bConsoleMade) << "the console's dialog was created";
    EXPECT_FALSE(s.bConsoleShown);

    EXPECT_TRUE(s.bFontsAfterSwitch);
    EXPECT_EQ(s.strBoldFace, "MS PGothic") << "the Japanese layout's bold font";
    EXPECT_GT(WhiteIn(s.switched, s.nWidth, nBandTop, nBandBottom), 20) << "the line in the new headline font";
}

}  // namespace
