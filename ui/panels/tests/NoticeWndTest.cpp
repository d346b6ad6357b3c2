// The prize notice shown through the network handlers' prize announcement, on the recording
// renderer with a fake clock: the smoke frames, the panel's pictures, the 20-second end, the
// session it needs, its bounded texts and its rectangle that takes no mouse and no move.
#include <kv/testing/FakeClock.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/services/UIManager.h"
#include "net/services/LobbyScreens.h"
#include "ui/font/GUIText.h"
#include "ui/panels/NoticeWnd.h"
#include "ui/panels/tests/PanelTestSupport.h"
#include "ui/panels/tests/fakes/PanelServicesFake.h"
#include "ui/toolkit/WindowManager.h"

namespace {

constexpr const char* kSmokeName = "UI/Temp/SmokeAni.dds";
constexpr const char* kPanelName = "UI\\Temp\\PrizePanel.dds";

class NoticeWndTest : public panels_test::PanelRendererFixture<::testing::Test> {
protected:
    void SetUp() override {
        PanelRendererFixture::SetUp();
        GUI::g_GUIWindowList.clear();
        GUI::g_pGUITextureManager.reset(CreateTextureManager());
        m_pSmoke = AddUiTexture(kSmokeName);
        m_pPanel = AddUiTexture(kPanelName);
        ASSERT_TRUE(InitScript());
        ASSERT_STREQ(RunScriptString("tex37 = 'UI\\\\Temp\\\\PrizePanel.dds' m942 = ' server' "
                                     "m942_1 = ' wins' m942_2 = ' prize'"),
                     "::PROCESS SUCCESS");
        // The client's session, as the notice sees it: the own nickname.
        panels_fakes::State().szSessionNickname = "me";
        m_renderer.m_d3dsdBackBuffer.Width = 1024;
        m_renderer.m_d3dsdBackBuffer.Height = 768;
        ASSERT_EQ(m_notice.Create(&m_renderer), 1);
        (void)m_notice.SetState(CGUIWindow::kStateHidden);
        g_pNoticeWnd = &m_notice;
        g_fFrameTime = 0.1f;
    }
    void TearDown() override {
        g_pNoticeWnd = nullptr;
        panels_fakes::Reset();
        g_fFrameTime = 0.0f;
        GUI::g_GUIWindowList.clear();
        (void)m_renderer.SetTexture(0, nullptr);
        GUI::g_pGUITextureManager.reset();
        PanelRendererFixture::TearDown();
    }
    // One frame; the draws it made, as (texture bound, top-left atlas texel x, y, screen x, y).
    struct CSprite {
        const IDirect3DBaseTexture8* pTexture;
        int u, v;
        float x, y;
    };
    std::vector<CSprite> Frame() {
        const std::size_t k = m_pLog->DrawCount();
        EXPECT_EQ(m_notice.Render(&m_renderer), 0);
        std::vector<CSprite> out;
        for (std::size_t i = k; i < m_pLog->DrawCount(); ++i) {
            const panels_test::CCorner c = panels_test::TopLeftOf(*m_pLog, i);
            out.push_back({BoundAt(i), static_cast<int>(c.u * 512.0f + 0.5f), static_cast<int>(c.v * 512.0f + 0.5f),
                           c.x + 0.5f, c.y + 0.5f});
        }
        return out;
    }
    // Frames until the panel has faded in, then the pictures of the next frame.
    std::vector<CSprite> ShownPanel() {
        for (int i = 0; i < 40 && !(m_notice.IsPanelShown() && m_notice.GetPanelAlpha() >= 1.0f); ++i) (void)Frame();
        EXPECT_TRUE(m_notice.IsPanelShown());
        return Frame();
    }

    platform::testing::FakeClock m_clock{5'000'000'000ull};
    CNoticeWnd m_notice;
    const IDirect3DBaseTexture8* m_pSmoke = nullptr;
    const IDirect3DBaseTexture8* m_pPanel = nullptr;
};

// The seven smoke frames in order, 0.1 s of frame time apart, at (X + 95, Y - 5); then the panel.
TEST_F(NoticeWndTest, TheSmokePlaysItsSevenFramesInOrder) {
    LobbyScreens::ShowPrizeNotice("Alpha", "me", "Headset", 0);
    EXPECT_EQ(m_notice.IsVisible(), 1);
    EXPECT_EQ(m_notice.IsFocused(), 1);
    std::vector<std::pair<int, int>> frames;
    for (int i = 0; i < 30 && m_notice.IsSmokeRunning(); ++i) {
        const std::vector<CSprite> sprites = Frame();
        for (const CSprite& s : sprites) {
            if (s.pTexture != m_pSmoke) continue;
            EXPECT_FLOAT_EQ(s.x, 644.0f + 95.0f);
            EXPECT_FLOAT_EQ(s.y, 600.0f - 5.0f);
            const std::pair<int, int> frame(s.v / 170, s.u / 170);  // (row, column)
            if (frames.empty() || frames.back() != frame) frames.push_back(frame);
        }
    }
    const std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}, {2, 0}};
    EXPECT_EQ(frames, expected);
    EXPECT_FALSE(m_notice.IsSmokeRunning());
    EXPECT_TRUE(m_notice.IsPanelShown());
    EXPECT_EQ(m_notice.GetSmokeRow(), 0);
    EXPECT_EQ(m_notice.GetSmokeColumn(), 0);
    // The panel fades in before anything else of it is drawn.
    const std::vector<CSprite> fading = Frame();
    ASSERT_EQ(fading.size(), 1u);
    EXPECT_EQ(fading[0].pTexture, m_pPanel);
    EXPECT_EQ(fading[0].u, 148);
    EXPECT_EQ(fading[0].v, 205);
    EXPECT_FLOAT_EQ(fading[0].y, 643.0f);
}

// Winner picture: local (0, 0) or another player's (205, 0) at (X + 7, Y + 6); prize pictures of
// kinds 2 and 3 at (X + 180, Y - 5); kind 4 draws none. The text alpha is restored afterwards.
TEST_F(NoticeWndTest, TheWinnerAndPrizePicturesFollowTheWinnerAndTheKind) {
    struct Row {
        const char* szWinner;
        int nKind;
        int winnerU;
        bool bPrize;
        int prizeU, prizeV;
    };
    const Row rows[] = {{"me", 2, 0, true, 296, 97}, {"someone", 3, 205, true, 0, 205}, {"Me", 4, 205, false, 0, 0},
                        {"me", 0, 0, true, 0, 97}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szWinner + std::string(" ") + std::to_string(row.nKind));
        LobbyScreens::ShowPrizeNotice("Alpha", row.szWinner, "Prize", row.nKind);
        g_fUIAlpha = 0.75f;
        const std::vector<CSprite> sprites = ShownPanel();
        EXPECT_FLOAT_EQ(g_fUIAlpha, 0.75f);
        ASSERT_EQ(sprites.size(), row.bPrize ? 3u : 2u);
        EXPECT_EQ(sprites[0].pTexture, m_pPanel);
        EXPECT_EQ(sprites[1].u, row.winnerU);
        EXPECT_EQ(sprites[1].v, 0);
        EXPECT_FLOAT_EQ(sprites[1].x, 651.0f);
        EXPECT_FLOAT_EQ(sprites[1].y, 606.0f);
        if (row.bPrize) {
            EXPECT_EQ(sprites[2].u, row.prizeU);
            EXPECT_EQ(sprites[2].v, row.prizeV);
            EXPECT_FLOAT_EQ(sprites[2].x, 824.0f);
            EXPECT_FLOAT_EQ(sprites[2].y, 595.0f);
        }
        g_fUIAlpha = 1.0f;
    }
}

// Nothing is drawn from 20 s after the show on, though the state stays 5; nor without a session.
// A new announcement starts the show again.
TEST_F(NoticeWndTest, NothingIsDrawnAfterTwentySecondsOrWithoutASession) {
    LobbyScreens::ShowPrizeNotice("Alpha", "me", "Prize", 1);
    m_clock.AdvanceMs(19999);
    EXPECT_FALSE(Frame().empty());
    m_clock.AdvanceMs(1);
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(m_notice.IsVisible(), 1);
    LobbyScreens::ShowPrizeNotice("Alpha", "me", "Prize", 1);
    EXPECT_FALSE(Frame().empty());
    panels_fakes::State().szSessionNickname = nullptr;
    EXPECT_TRUE(Frame().empty());
}

// The packet's texts are cut at 499 bytes on a character boundary; a text of a lead byte at the
// cut loses the whole character.
TEST_F(NoticeWndTest, LongPacketTextsAreCutAt499Bytes) {
    const std::string strLong(700, 'x');
    LobbyScreens::ShowPrizeNotice(strLong.c_str(), strLong.c_str(), strLong.c_str(), 0);
    EXPECT_EQ(std::strlen(m_notice.GetServerName()), 499u);
    EXPECT_EQ(std::strlen(m_notice.GetWinner()), 499u);
    EXPECT_EQ(std::strlen(m_notice.GetPrize()), 499u);
    // 498 single bytes, then a two-byte character across the cut: it goes whole.
    std::string strCut(498, 'a');
    strCut += "\xB0\xA1\xB0\xA1";
    m_notice.SetPrizeTexts(strCut.c_str(), nullptr, "short");
    EXPECT_EQ(std::strlen(m_notice.GetServerName()), 498u);
    EXPECT_STREQ(m_notice.GetWinner(), "");
    EXPECT_STREQ(m_notice.GetPrize(), "short");
}

// The rectangle's right and bottom lie before its corner: no point is inside it, so no mouse
// message reaches it, and the UI manager's move to a position is refused, leaving it at (644, 600).
TEST_F(NoticeWndTest, TheInvertedRectangleTakesNoMouseAndNoMove) {
    LobbyScreens::ShowPrizeNotice("Alpha", "me", "Prize", 0);
    (void)Frame();
    CRectangle rc;
    (void)m_notice.GetRect(&rc);
    EXPECT_EQ(rc.left, 644);
    EXPECT_EQ(rc.right, 360);
    for (const auto& [x, y] : {std::pair{700, 650}, std::pair{500, 400}, std::pair{644, 600}}) {
        const LPARAM at = static_cast<LPARAM>((y << 16) | x);
        EXPECT_EQ(m_notice.MsgProc(WM_LBUTTONDOWN, 0, at), 0) << x << "," << y;
        EXPECT_EQ(m_notice.MsgProc(WM_MOUSEMOVE, 0, at), 0);
    }
    EXPECT_EQ(GUI::MsgProc(nullptr, WM_LBUTTONDOWN, 0, static_cast<LPARAM>((650 << 16) | 700)), 0);
    EXPECT_EQ(UI::MoveWindowTo(&m_notice, 100, 100), 1);
    (void)m_notice.GetRect(&rc);
    EXPECT_EQ(rc.left, 644);
    EXPECT_EQ(rc.top, 600);
}

// Without a notice the announcement does nothing.
TEST_F(NoticeWndTest, AnAnnouncementBeforeTheNoticeExistsIsDropped) {
    g_pNoticeWnd = nullptr;
    LobbyScreens::ShowPrizeNotice("Alpha", "me", "Prize", 0);
    EXPECT_EQ(m_notice.IsVisible(), 0);
}

}  // namespace
