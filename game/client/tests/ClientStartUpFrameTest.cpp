// The screen set at start-up: WinMain in-process on llvmpipe on a generated installation. The first
// frame with the interface (once the engine data are in) shows the start-up picture (the "tex30" series) in
// the image popup at (256, 128), 512 x 512 on the 1024 x 768 lobby screen; a switch to the Korean language
// reloads the interface's textures from the Korean texture table, which names another start-up picture, and
// the next frame shows it. Both frames are written to test-output/level/. Before the engine data are in, the
// start-up splash fills the screen: a picture, with the UI atlas's name-tag cells where they are cut from;
// its frame goes to test-output/level/ and to the screen sheet.
#include "game/client/tests/ClientRunFixture.h"
#include "game/client/tests/ScreenSheet.h"

#include "game/leveldata/FrameFlags.h"
#include "game/loading/LoadingThread.h"
#include "game/options/ApplyOption.h"
#include "game/options/GameOption.h"
#include "game/services/UIManager.h"

#include <kv/win32/Input.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The start-up pictures' colours in the generated installation (English table, Korean table).
constexpr std::uint32_t kEnglishStartUpColour = 0xFF305878u;
constexpr std::uint32_t kKoreanStartUpColour = 0xFF7A3050u;

struct StartUpShot {
    int nStep = 0;  // 0 waiting for the window, 1 waiting for a frame, 2 switched, 3 done
    float fLastTime = -1.0f;
    bool bCreated = false;  // g_bUICreated at the first frame
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> korean;
    UINT nWidth = 0;
    UINT nHeight = 0;
};
StartUpShot s_startUpShot;

void SwitchStartUpLanguage(int nLanguage) {
    g_Option.m_nSelectLanguage = static_cast<int16_t>(nLanguage);
    g_Option.m_bLanguageChanged = true;
    (void)ApplyOption();
}

void StartUpFramePoller() {
    StartUpShot& s = s_startUpShot;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == 3) return;
    if (s.nStep == 0) {
        // The interface is drawn once the engine data are in; the switch also waits for the loader,
        // which loads into the interface's textures until then (the options screen is offered
        // only afterwards).
        if (g_bEngineDataLoaded.load() != 1 || g_bLoadingDone.load() != 1) return;
        s.fLastTime = g_pGameApp->m_fTime;
        s.nStep = 1;
        return;
    }
    if (g_pGameApp->m_fTime == s.fLastTime) return;
    s.fLastTime = g_pGameApp->m_fTime;
    if (s.nStep == 1) {
        s.first = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
        s.bCreated = g_bUICreated;
        SwitchStartUpLanguage(0);  // Korean
        s.nStep = 2;
        return;
    }
    UINT w = 0, h = 0;
    s.korean = client_test::ReadClientBackBuffer(&w, &h);
    SwitchStartUpLanguage(1);  // back to English for the next test
    s.nStep = 3;
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

// The splash: a frame drawn while the engine data are still loading.
struct SplashShot {
    bool bDone = false;
    int nFrames = 0;
    float fLastTime = -1.0f;
    std::vector<std::uint32_t> frame;
    UINT nWidth = 0;
    UINT nHeight = 0;
};
SplashShot s_splashShot;

void SplashFramePoller() {
    SplashShot& s = s_splashShot;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.bDone) return;
    if (g_bEngineDataLoaded.load() == 0 && g_pGameApp->m_fTime != s.fLastTime) {
        s.fLastTime = g_pGameApp->m_fTime;
        // The second frame: the first one drawn whole after the window came up.
        if (++s.nFrames < 2) return;
        s.frame = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
    } else if (g_bEngineDataLoaded.load() == 0) {
        return;
    }
    s.bDone = true;
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

bool IsNearColour(std::uint32_t c, std::uint32_t wanted) {
    for (int nShift = 0; nShift <= 16; nShift += 8)
        if (std::abs(static_cast<int>((c >> nShift) & 0xFF) - static_cast<int>((wanted >> nShift) & 0xFF)) >
            8)
            return false;
    return true;
}

class ClientStartUpFrameTest : public client_test::ClientInstallTest {
protected:
    // The client starts with the English tables: the layout is English whatever an earlier test
    // left active, and comes back afterwards.
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_startUpShot = StartUpShot{};
        m_hSavedLayout = GetKeyboardLayout(0);
        (void)ActivateKeyboardLayout(reinterpret_cast<HKL>(std::uintptr_t{0x04090409}), 0);
    }
    void TearDown() override {
        (void)ActivateKeyboardLayout(m_hSavedLayout, 0);
        ClientInstallTest::TearDown();
    }
    // The pixel at (x, y) of the 1024 x 768 lobby screen, scaled to the back buffer.
    static std::uint32_t LobbyPixel(const std::vector<std::uint32_t>& px, UINT nWidth, UINT nHeight, int x,
                                    int y) {
        const auto sx = static_cast<std::size_t>(x * static_cast<int>(nWidth) / 1024);
        const auto sy = static_cast<std::size_t>(y * static_cast<int>(nHeight) / 768);
        return px[sy * nWidth + sx];
    }

    HKL m_hSavedLayout = nullptr;
};

TEST_F(ClientStartUpFrameTest, TheFirstFrameShowsTheStartUpPictureAndALanguageSwitchReloadsIt) {
    int nResult = -1;
    const std::string strLog = RunClient(&StartUpFramePoller, &nResult);
    EXPECT_EQ(nResult, 0);
    StartUpShot& s = s_startUpShot;
    ASSERT_EQ(s.nStep, 3) << "no frame was drawn (step " << s.nStep << ")\n" << strLog;
    ASSERT_EQ(s.first.size(), static_cast<size_t>(s.nWidth) * s.nHeight);
    ASSERT_EQ(s.korean.size(), s.first.size());
    WriteFrame("client-start-up-frame.png", s.nWidth, s.nHeight, s.first);
    WriteFrame("client-start-up-korean.png", s.nWidth, s.nHeight, s.korean);
    EXPECT_TRUE(s.bCreated);

    // Inside the popup: its frame near the corners and the band left of the line under the game's
    // name, in the picture's own colour; outside: just beyond each edge.
    const std::pair<int, int> inside[] = {{262, 134}, {762, 134}, {262, 634}, {762, 634}, {330, 384}};
    const std::pair<int, int> outside[] = {{248, 384}, {776, 384}, {512, 120}, {512, 648}};
    for (const auto& [x, y] : inside) {
        EXPECT_TRUE(IsNearColour(LobbyPixel(s.first, s.nWidth, s.nHeight, x, y), kEnglishStartUpColour))
            << std::hex << LobbyPixel(s.first, s.nWidth, s.nHeight, x, y) << std::dec << " at " << x << ","
            << y;
        EXPECT_TRUE(IsNearColour(LobbyPixel(s.korean, s.nWidth, s.nHeight, x, y), kKoreanStartUpColour))
            << std::hex << LobbyPixel(s.korean, s.nWidth, s.nHeight, x, y) << std::dec << " at " << x << ","
            << y;
    }
    for (const auto& [x, y] : outside) {
        EXPECT_FALSE(IsNearColour(LobbyPixel(s.first, s.nWidth, s.nHeight, x, y), kEnglishStartUpColour))
            << x << "," << y;
        EXPECT_FALSE(IsNearColour(LobbyPixel(s.korean, s.nWidth, s.nHeight, x, y), kKoreanStartUpColour))
            << x << "," << y;
    }
    // Beside the popup the menu bar's rows carry their captions in the interface's language: the
    // Korean table's menu picture replaces the English one, so the quit row (40, 646, 126 x 36)
    // reads differently, while its colour around the caption stays.
    int nChanged = 0;
    for (int y = 648; y < 680; ++y)
        for (int x = 42; x < 164; ++x)
            nChanged += LobbyPixel(s.first, s.nWidth, s.nHeight, x, y) !=
                                LobbyPixel(s.korean, s.nWidth, s.nHeight, x, y)
                            ? 1
                            : 0;
    EXPECT_GT(nChanged, 60) << "the quit row's caption did not change with the language";
    EXPECT_LT(nChanged, 122 * 32 / 2) << "the quit row changed beyond its caption";
}

// The splash is a picture, not a test card: many colours, none of them covering much of the
// screen, no flat quarter; the name tags' class icons and marker stay in the UI atlas's cells at
// the middle of the top.
TEST_F(ClientStartUpFrameTest, TheSplashBeforeTheEngineDataIsAPictureWithTheNameTagCellsInPlace) {
    s_splashShot = SplashShot{};
    int nResult = -1;
    const std::string strLog = RunClient(&SplashFramePoller, &nResult);
    EXPECT_EQ(nResult, 0);
    SplashShot& s = s_splashShot;
    ASSERT_FALSE(s.frame.empty()) << "no frame was drawn before the engine data were in\n" << strLog;
    ASSERT_EQ(s.frame.size(), static_cast<size_t>(s.nWidth) * s.nHeight);
    WriteFrame("client-splash-frame.png", s.nWidth, s.nHeight, s.frame);
    WriteFrame("00-splash.png", s.nWidth, s.nHeight, s.frame, client_test::kSheetFolder);

    std::vector<std::uint32_t> colours;
    for (std::uint32_t c : s.frame) colours.push_back(c | 0xFF000000u);
    std::sort(colours.begin(), colours.end());
    std::size_t nLargest = 0;
    for (std::size_t i = 0; i < colours.size();) {
        std::size_t j = i;
        while (j < colours.size() && colours[j] == colours[i]) ++j;
        nLargest = std::max(nLargest, j - i);
        i = j;
    }
    const auto nDistinct = std::unique(colours.begin(), colours.end()) - colours.begin();
    EXPECT_GT(nDistinct, 200) << "the splash holds a few flat colours";
    EXPECT_LT(nLargest * 4, s.frame.size()) << "one colour covers a quarter of the splash";
    // Each of the four tiles' parts of the screen is a part of the picture, not one colour.
    for (int nTile = 0; nTile < 4; ++nTile) {
        std::vector<std::uint32_t> quarter;
        const int x0 = nTile % 2 * 512, y0 = nTile / 2 * 384;
        for (int y = y0; y < y0 + 384; y += 4)
            for (int x = x0; x < x0 + 512; x += 4)
                quarter.push_back(LobbyPixel(s.frame, s.nWidth, s.nHeight, x, y));
        std::sort(quarter.begin(), quarter.end());
        EXPECT_GT(std::unique(quarter.begin(), quarter.end()) - quarter.begin(), 20) << "tile " << nTile + 1;
    }
    // The class icon of row 229 in its cell (464, 229, 22 x 22): a round badge in the class's blue
    // with its number in white, the banner showing at the cell's corners (no flat square of the
    // colour); the marker in its cell beside it: yellow.
    const auto classBlue = [](std::uint32_t c) {
        const int r = static_cast<int>((c >> 16) & 0xFF), g = static_cast<int>((c >> 8) & 0xFF),
                  b = static_cast<int>(c & 0xFF);
        return b > 140 && b > r + 80 && b > g + 50;
    };
    const auto white = [](std::uint32_t c) {
        return ((c >> 16) & 0xFF) > 220 && ((c >> 8) & 0xFF) > 220 && (c & 0xFF) > 200;
    };
    int nBlue = 0, nWhite = 0, nBlueCorners = 0;
    for (int v = 0; v < 22; ++v)
        for (int u = 0; u < 22; ++u) {
            const std::uint32_t c = LobbyPixel(s.frame, s.nWidth, s.nHeight, 464 + u, 229 + v);
            nBlue += classBlue(c) ? 1 : 0;
            nWhite += white(c) ? 1 : 0;
            const bool bCorner = (u < 3 || u >= 19) && (v < 3 || v >= 19);
            nBlueCorners += bCorner && classBlue(c) ? 1 : 0;
        }
    EXPECT_GT(nBlue, 22 * 22 * 2 / 5) << "the class badge's blue";
    EXPECT_GT(nWhite, 12) << "the class badge's number";
    EXPECT_EQ(nBlueCorners, 0) << "the class icon is a flat square";
    EXPECT_TRUE(IsNearColour(LobbyPixel(s.frame, s.nWidth, s.nHeight, 500, 240), 0xFFFFF060u))
        << std::hex << LobbyPixel(s.frame, s.nWidth, s.nHeight, 500, 240);
    EXPECT_FALSE(IsNearColour(LobbyPixel(s.frame, s.nWidth, s.nHeight, 490, 231), 0xFFFFF060u))
        << "the marker is a flat square";
}

}  // namespace
