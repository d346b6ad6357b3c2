// The timed message box on a fake clock: it hides at the first frame drawn more than 5000 ms after
// its last change of state, a new show restarts the time, a hidden box counts nothing, and the
// close button hides it; shown through the handlers' seam with a title and a text.
#include <kv/testing/FakeClock.h>

#include <string>

#include "net/services/LobbyScreens.h"
#include "screens/lobby/TimedMessageBox.h"
#include "screens/lobby/tests/LobbyTestSupport.h"

namespace {

class TimedMessageBoxTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        ASSERT_EQ(m_box.Create(&m_renderer), 1);
        m_box.SetStateImmediate(CGUIWindow::kStateHidden);
        g_pTimedMessageBox = &m_box;
    }
    void TearDown() override {
        g_pTimedMessageBox = nullptr;
        LobbyBoxFixture::TearDown();
    }
    // True while the box is shown and not fading out.
    bool IsUp() { return m_box.IsVisible() != 0 && m_box.GetFadeMode() != CBaseDlg::kFadeOut; }
    // Moves the clock to ms after the start and draws a frame.
    void FrameAt(uint64_t nMs) {
        m_clock.SetMs(kStartMs + nMs);
        Frame();
    }

    static constexpr uint64_t kStartMs = 7'000'000;
    platform::testing::FakeClock m_clock{kStartMs * 1'000'000};
    CTimedMessageBox m_box;
};

TEST_F(TimedMessageBoxTest, ItHidesAtTheFirstFrameAfterFiveSecondsFromItsLastShow) {
    (void)m_box.SetText("shown at t");
    (void)m_box.SetState(CGUIWindow::kStateShown);
    FrameAt(5000);
    EXPECT_TRUE(IsUp()) << "5000 ms is not yet more than 5000";
    FrameAt(5001);
    EXPECT_FALSE(IsUp());
    for (uint64_t i = 1; i <= 10; ++i) FrameAt(5001 + i * 50);
    EXPECT_EQ(m_box.IsVisible(), 0) << "the fade-out ended";

    // Shown again at t + 3000 with a new text: it stays until t + 8000.
    m_clock.SetMs(kStartMs + 10000);
    (void)m_box.SetState(CGUIWindow::kStateShown);
    FrameAt(13000);
    (void)m_box.SetText("shown again");
    (void)m_box.SetState(CGUIWindow::kStateShown);
    FrameAt(15001);
    EXPECT_TRUE(IsUp()) << "the second show restarted the time";
    FrameAt(18000);
    EXPECT_TRUE(IsUp());
    FrameAt(18001);
    EXPECT_FALSE(IsUp());
}

// Hidden, the box is not timed: after a long time hidden, a show still gets its full 5000 ms.
TEST_F(TimedMessageBoxTest, NothingCountsWhileHidden) {
    FrameAt(60000);
    EXPECT_EQ(m_box.Render(&m_renderer), 3);
    m_clock.SetMs(kStartMs + 60000);
    (void)m_box.SetState(CGUIWindow::kStateShown);
    FrameAt(60001);
    EXPECT_TRUE(IsUp());
    EXPECT_EQ(m_box.GetShownTime(), static_cast<DWORD>(kStartMs + 60000));
}

// The close button hides the box; so does a click command of OK or Cancel, which it does not show.
TEST_F(TimedMessageBoxTest, TheCloseCommandsHideIt) {
    for (int nId : {CBaseDlg::kCloseButtonId, CBaseDlg::kOkId, CBaseDlg::kCancelId}) {
        SCOPED_TRACE(nId);
        m_box.SetStateImmediate(CGUIWindow::kStateShown);
        EXPECT_EQ(m_box.OnCommand(CGUIWindow::kCommandClicked, 77, 0, 0), 0);
        EXPECT_TRUE(IsUp()) << "another id";
        (void)m_box.OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0);
        EXPECT_FALSE(IsUp());
    }
    // The real close button of the box at (0, 0).
    m_box.SetStateImmediate(CGUIWindow::kStateHidden);
    (void)m_box.SetState(CGUIWindow::kStateShown);
    for (const ui_fake::CLoopStep& step : lobby_test::ClickAt(393 + 8, 15))
        Dispatch(step.msg, step.wParam, step.lParam);
    EXPECT_FALSE(IsUp());
}

// The handlers' seam: the title in the title bar (the box's own name when none is given), the
// text, shown and focused.
TEST_F(TimedMessageBoxTest, TheSeamShowsTitleAndText) {
    struct Row {
        const char* szTitle;
        const char* szText;
        const char* szShownTitle;
    };
    const Row rows[] = {{"Congratulations!", "a promotion", "Congratulations!"},
                        {"", "items expired", "MESSAGE"},
                        {nullptr, "no title", "MESSAGE"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szText);
        m_box.SetStateImmediate(CGUIWindow::kStateHidden);
        LobbyScreens::ShowTimedMessage(row.szTitle, row.szText);
        char sz[CGUIWindow::kTextSize];
        (void)m_box.CGUIWindow::GetText(sz);
        EXPECT_STREQ(sz, row.szShownTitle);
        (void)m_box.GetTextControl().GetText(sz);
        EXPECT_STREQ(sz, row.szText);
        EXPECT_TRUE(IsUp());
        EXPECT_EQ(m_box.IsFocused(), 1);
    }
    g_pTimedMessageBox = nullptr;
    LobbyScreens::ShowTimedMessage("title", "nobody shows this");  // no box: nothing happens
}

}  // namespace
