// The round clock: the server's remaining time as digits of both layouts, the notice's blinks and
// fade at 0, with a scripted frame time; and the pictures reaching the image list.
#include <kv/testing/ImageWriter.h>
#include <kv/testing/TempInstallTree.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "ui/panels/GameTimerPanel.h"
#include "ui/panels/tests/PanelTestSupport.h"
#include "ui/toolkit/ImageList.h"

namespace {

class GameTimerPanelTest : public panels_test::PanelRendererFixture<::testing::Test> {
protected:
    void SetUp() override {
        PanelRendererFixture::SetUp();
        CGameTimerPanel::DestroyInstance();
        CImageList::DestroyInstance();
        m_pClock = CGameTimerPanel::GetInstance();
        m_renderer.m_d3dsdBackBuffer.Width = 1024;
        m_renderer.m_d3dsdBackBuffer.Height = 768;
        g_fFrameTime = 0.05f;
    }
    void TearDown() override {
        g_fFrameTime = 0.0f;
        CGameTimerPanel::DestroyInstance();
        CImageList::DestroyInstance();
        PanelRendererFixture::TearDown();
    }
    // One frame; the pictures it drew.
    std::vector<CClockPicture> Frame() {
        m_pClock->Render(&m_renderer);
        std::vector<CClockPicture> out;
        for (int i = 0; i < m_pClock->GetFramePictureCount(); ++i) out.push_back(m_pClock->GetFramePicture(i));
        return out;
    }
    static void ExpectPicture(const CClockPicture& p, int u, int v, int w, int h, float x, float y, float fScale,
                              unsigned nColour, const char* szWhat) {
        EXPECT_EQ(p.source.left, u) << szWhat;
        EXPECT_EQ(p.source.top, v) << szWhat;
        EXPECT_EQ(p.source.right, w) << szWhat;
        EXPECT_EQ(p.source.bottom, h) << szWhat;
        EXPECT_FLOAT_EQ(p.x, x) << szWhat;
        EXPECT_FLOAT_EQ(p.y, y) << szWhat;
        EXPECT_FLOAT_EQ(p.fScale, fScale) << szWhat;
        EXPECT_EQ(p.nColour, nColour) << szWhat;
    }

    CGameTimerPanel* m_pClock = nullptr;
};

TEST_F(GameTimerPanelTest, StartsInactiveInTheLobbyLayoutWithBothDigitTables) {
    EXPECT_FALSE(m_pClock->IsActive());
    EXPECT_EQ(m_pClock->GetLayout(), CGameTimerPanel::kLayoutLobby);
    EXPECT_EQ(CGameTimerPanel::GetInstance(), m_pClock) << "one instance";
    for (int k = 0; k < CGameTimerPanel::kDigitCount; ++k) {
        EXPECT_EQ(m_pClock->GetBigDigitX(k), 195 + 15 * k);
        EXPECT_EQ(m_pClock->GetSmallDigitX(k), 195 + 13 * k);
    }
    EXPECT_TRUE(Frame().empty()) << "an inactive clock draws nothing";
}

// Any remaining time the ping may carry: hours stop at 99, so the digit tables' indices stay
// within their ten entries, in both layouts; the in-game positions follow the back-buffer width.
TEST_F(GameTimerPanelTest, RemainingTimesShowHoursAndMinutesFromTheDigitTables) {
    struct Row {
        int nSeconds;
        int digits[4];  // hours tens, hours units, minutes tens, minutes units
    };
    const Row rows[] = {
        {7384, {0, 2, 0, 3}},       {59, {0, 0, 0, 0}},          {3599, {0, 0, 5, 9}},
        {359999, {9, 9, 5, 9}},     {360000, {9, 9, 0, 0}},      {INT_MAX, {9, 9, 1, 4}},
    };
    const float bigX[4] = {572.0f, 587.0f, 659.0f, 674.0f};
    for (const Row& row : rows) {
        m_pClock->SetRemaining(row.nSeconds);
        ASSERT_TRUE(m_pClock->IsActive()) << row.nSeconds;
        EXPECT_EQ(m_pClock->GetRemaining(), static_cast<unsigned>(row.nSeconds));
        EXPECT_FLOAT_EQ(m_pClock->GetHours(), static_cast<float>(row.nSeconds / 3600));
        EXPECT_FLOAT_EQ(m_pClock->GetMinutes(), static_cast<float>(row.nSeconds / 60 % 60));

        m_pClock->SetLayout(CGameTimerPanel::kLayoutLobby);
        const std::vector<CClockPicture> lobby = Frame();
        ASSERT_EQ(lobby.size(), 6u) << row.nSeconds;
        ExpectPicture(lobby[0], 0, 63, 361, 66, 196.0f, 5.0f, 1.0f, 0xFFFFFFFFu, "left plate");
        ExpectPicture(lobby[1], 0, 131, 185, 66, 557.0f, 5.0f, 1.0f, 0xFFFFFFFFu, "right plate");
        for (int i = 0; i < 4; ++i)
            ExpectPicture(lobby[2 + i], 195 + 15 * row.digits[i], 37, 15, 25, bigX[i], 24.0f, 1.0f, 0xFFFFFFFFu,
                          "big digit");

        m_pClock->SetLayout(CGameTimerPanel::kLayoutInGame);
        for (const unsigned nWidth : {1024u, 2048u, 800u}) {
            m_renderer.m_d3dsdBackBuffer.Width = nWidth;
            const float w = static_cast<float>(nWidth), s = w / 1024.0f;
            const std::vector<CClockPicture> inGame = Frame();
            ASSERT_EQ(inGame.size(), 5u) << row.nSeconds << " at " << nWidth;
            ExpectPicture(inGame[0], 195, 0, 280, 19, w * 0.3681640625f + 360.0f, 0.0f, s, 0xFFFFFFFFu, "plate");
            const float smallX[4] = {w * 0.546875f + 345.0f, w * 0.546875f + 360.0f, w * 0.5849609375f + 360.0f,
                                     w * 0.59765625f + 360.0f};
            for (int i = 0; i < 4; ++i)
                ExpectPicture(inGame[1 + i], 195 + 13 * row.digits[i], 21, 13, 15, smallX[i], 2.0f, s, 0xFFFFFFFFu,
                              "small digit");
        }
        m_renderer.m_d3dsdBackBuffer.Width = 1024;
    }
}

// A negative time clears the time but not whether the clock runs: an inactive clock stays
// invisible, a running one shows its ended plates and the notice.
TEST_F(GameTimerPanelTest, ANegativeTimeEndsARunningClockAndLeavesAnInactiveOneInvisible) {
    m_pClock->SetRemaining(-1);
    EXPECT_FALSE(m_pClock->IsActive());
    EXPECT_EQ(m_pClock->GetRemaining(), 0u);
    EXPECT_TRUE(Frame().empty());

    m_pClock->SetRemaining(7384);
    m_pClock->SetRemaining(INT_MIN);
    EXPECT_TRUE(m_pClock->IsActive());
    EXPECT_EQ(m_pClock->GetRemaining(), 0u);
    EXPECT_FLOAT_EQ(m_pClock->GetHours(), 0.0f);
    EXPECT_FLOAT_EQ(m_pClock->GetMinutes(), 0.0f);
    const std::vector<CClockPicture> ended = Frame();
    ASSERT_EQ(ended.size(), 3u);
    ExpectPicture(ended[1], 186, 131, 185, 66, 557.0f, 5.0f, 1.0f, 0xFFFFFFFFu, "the ended right plate");
    EXPECT_EQ(ended[2].source.top, 337) << "the notice";

    // The session going away switches the clock off whatever it showed.
    m_pClock->Deactivate();
    EXPECT_TRUE(Frame().empty());
}

// At 0 the timer grows by 600 per second of frame time; each time it passes 200 one blink is
// counted. The notice is bright above 100 and at the low alpha below; after five blinks the lobby
// plates fade by the frame time and the clock stays active, while the in-game notice fades and the
// clock switches itself off.
TEST_F(GameTimerPanelTest, TheNoticeBlinksFiveTimesThenFades) {
    struct Row {
        int nLayout;
        float fFrameTime;
        int nFramesPerBlink;
    };
    const Row rows[] = {{CGameTimerPanel::kLayoutLobby, 0.05f, 7},  {CGameTimerPanel::kLayoutLobby, 0.1f, 4},
                        {CGameTimerPanel::kLayoutInGame, 0.05f, 7}, {CGameTimerPanel::kLayoutInGame, 0.25f, 2}};
    for (const Row& row : rows) {
        CGameTimerPanel::DestroyInstance();
        m_pClock = CGameTimerPanel::GetInstance();
        m_pClock->SetLayout(row.nLayout);
        m_pClock->SetRemaining(60);
        (void)Frame();
        m_pClock->SetRemaining(0);
        g_fFrameTime = row.fFrameTime;
        const bool bLobby = row.nLayout == CGameTimerPanel::kLayoutLobby;
        const int nStep = static_cast<int>(row.fFrameTime * 600.0f);
        int nTimer = 0;
        for (int nFrame = 1; nFrame <= 5 * row.nFramesPerBlink; ++nFrame) {
            const std::vector<CClockPicture> pictures = Frame();
            ASSERT_EQ(pictures.size(), bLobby ? 3u : 1u);
            const CClockPicture& notice = pictures.back();
            EXPECT_EQ(notice.source.top, bLobby ? 337 : 401);
            nTimer += nStep;
            EXPECT_EQ(notice.nColour, nTimer > 100 ? 0xFFFFFFFFu : 0x7FFFFFFFu) << "frame " << nFrame;
            if (nTimer > 200) nTimer = 0;
            EXPECT_EQ(m_pClock->GetBlinkCount(), nFrame / row.nFramesPerBlink) << "frame " << nFrame;
            EXPECT_EQ(m_pClock->GetBlinkTimer(), nTimer);
        }
        ASSERT_EQ(m_pClock->GetBlinkCount(), CGameTimerPanel::kBlinks);

        // The fade: the blink alpha falls by the frame time each frame until it is 0.
        float fExpected = 1.0f;
        int nFrames = 0;
        const auto fading = [&] { return bLobby ? m_pClock->GetBlinkAlpha() > 0.0f : m_pClock->IsActive(); };
        while (fading() && nFrames < 100) {
            const std::vector<CClockPicture> pictures = Frame();
            ++nFrames;
            EXPECT_FLOAT_EQ(m_pClock->GetBlinkLowAlpha(), 0.0f);
            if (bLobby) {
                ASSERT_EQ(pictures.size(), 2u) << "the notice is gone, the plates fade";
                EXPECT_EQ(pictures[0].nColour >> 24, static_cast<unsigned>(fExpected * 255.0f));
                fExpected = fExpected > 0.01f ? fExpected - row.fFrameTime : 0.0f;
            } else {
                ASSERT_EQ(pictures.size(), 1u);
                fExpected = fExpected > 0.1f ? fExpected - row.fFrameTime : 0.0f;
                EXPECT_EQ(pictures[0].nColour >> 24, static_cast<unsigned>(std::max(fExpected, 0.0f) * 255.0f));
            }
            EXPECT_NEAR(m_pClock->GetBlinkAlpha(), fExpected, 1e-5f);
        }
        EXPECT_LT(nFrames, 100);
        EXPECT_EQ(m_pClock->IsActive(), bLobby) << "only the in-game clock switches itself off";
        // A new time shows the clock again with the blink reset.
        m_pClock->SetRemaining(120);
        EXPECT_EQ(Frame().size(), bLobby ? 6u : 5u);
        EXPECT_EQ(m_pClock->GetBlinkCount(), 0);
        EXPECT_FLOAT_EQ(m_pClock->GetBlinkAlpha(), 1.0f);
    }
}

// The pictures go through the image list, which the room lobby set up with the image of "tex13"
// declared 512 x 512: one draw each, the last one the minutes' units of 7384 s (digit 3).
TEST_F(GameTimerPanelTest, ThePicturesAreDrawnFromTheImageOfTex13) {
    platform::testing::TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("Texture/UI/Temp/Clock.bmp",
                               kvcontent::WriteBmp24(2, 2, std::vector<uint32_t>(4, 0xFF204060u))));
    (void)g_DataManager.finalize();
    ASSERT_EQ(SetupDataFolders(), 1);
    ASSERT_TRUE(InitScript());
    ASSERT_STREQ(RunScriptString("tex13 = 'UI\\\\Temp\\\\Clock.bmp'"), "::PROCESS SUCCESS");
    m_pClock->SetRemaining(7384);
    const std::size_t nBefore = m_pLog->DrawCount();
    m_pClock->Render(&m_renderer);
    EXPECT_EQ(m_pLog->DrawCount(), nBefore) << "nothing before the image list is set up";

    CImageList* pList = CImageList::GetInstance();
    pList->Initialize(&m_renderer, nullptr);
    SetCurrentDataFolder(2);
    pList->LoadImage("UI\\Temp\\Clock.bmp", 512, 512);
    m_pClock->Render(&m_renderer);
    ASSERT_EQ(m_pLog->DrawCount(), nBefore + 6);
    const std::vector<panels_test::CCorner> quad = panels_test::BufferCornersOf(*m_pLog, m_pLog->DrawCount() - 1);
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_FLOAT_EQ(quad[1].x, 674.0f - 0.5f);
    EXPECT_FLOAT_EQ(quad[1].y, 24.0f - 0.5f);
    EXPECT_FLOAT_EQ(quad[1].u, (195.0f + 15.0f * 3.0f) / 512.0f);
    EXPECT_FLOAT_EQ(quad[1].v, 37.0f / 512.0f);
    EXPECT_FLOAT_EQ(quad[3].u, (195.0f + 15.0f * 4.0f) / 512.0f);
    (void)g_DataManager.finalize();
}

}  // namespace
