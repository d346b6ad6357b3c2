// The message box and the warning box: the modal answers over the scripted main loop as one
// table, the answers without a wait, the refused second wait, a wait whose box is hidden or
// deleted by a handler, and the texts handlers give it.
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/services/UIManager.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/WarningDlg.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "ui/console/Console.h"
#include "ui/toolkit/WindowManager.h"

namespace {

using lobby_test::ClickAt;
using lobby_test::KeyDown;
using lobby_test::Steps;

// The box centred on 1024 x 768 stands at (297, 286): OK, Cancel and the close button (style 0x10
// puts the other title button left of it) there.
constexpr int kCentredOkX = 297 + 100, kCentredOkY = 286 + 170;
constexpr int kCentredCancelX = 297 + 240, kCentredCancelY = 286 + 170;
constexpr int kCentredCloseX = 297 + 393 + 8, kCentredCloseY = 286 + 7 + 8;
constexpr UINT kHookMessage = WM_USER + 17;

class MessageBoxTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        m_pBox = std::make_unique<CMessageBox>();
        ASSERT_EQ(m_pBox->Create(nullptr), 1);
        // As the UI manager leaves it: hidden at (396, 292).
        (void)m_pBox->SetState(CGUIWindow::kStateHidden);
        m_pBox->SetStateImmediate(CGUIWindow::kStateHidden);
        ASSERT_EQ(UI::MoveWindowTo(m_pBox.get(), 396, 292), 1);
        g_pMessageBox = m_pBox.get();
    }
    void TearDown() override {
        g_pMessageBox = nullptr;
        m_pBox.reset();
        LobbyBoxFixture::TearDown();
    }
    std::string ShownText() {
        char sz[CGUIWindow::kTextSize];
        (void)m_pBox->GetTextControl().GetText(sz);
        return sz;
    }
    bool IsUp() { return m_pBox->IsVisible() != 0 && m_pBox->GetFadeMode() != CBaseDlg::kFadeOut; }

    std::unique_ptr<CMessageBox> m_pBox;
};

TEST_F(MessageBoxTest, DoModalAnswersByButtonKeyOrTheEndOfTheProgram) {
    struct Row {
        const char* szWhat;
        std::vector<ui_fake::CLoopStep> steps;
        int nAnswer;
        bool bStaysUp;
        int nCloses;
    };
    const Row rows[] = {
        {"OK", ClickAt(kCentredOkX, kCentredOkY), 1, true, 0},
        {"Cancel", ClickAt(kCentredCancelX, kCentredCancelY), 0, false, 0},
        {"close button", ClickAt(kCentredCloseX, kCentredCloseY), 0, false, 0},
        {"Enter", {KeyDown(VK_RETURN)}, 1, true, 0},
        {"a click outside, then Enter", Steps({ClickAt(20, 20), {KeyDown(VK_RETURN)}}), 1, true, 0},
        {"the end of the program", {ui_fake::LoopEnd()}, -1, true, 1},
        {"Escape, then the end", {KeyDown(VK_ESCAPE), ui_fake::LoopEnd()}, -1, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szWhat);
        m_pBox->SetStateImmediate(CGUIWindow::kStateHidden);
        (void)TakeCloses();
        Script(row.steps);
        EXPECT_EQ(m_pBox->DoModal(&m_renderer, 0x33, "the question", "ignored title"), row.nAnswer);
        EXPECT_EQ(m_pBox->GetResult(), row.nAnswer);
        EXPECT_EQ(ui_fake::MainLoopPasses(), static_cast<int>(row.steps.size()))
            << "the wait ends with the pass that answered";
        EXPECT_EQ(IsUp(), row.bStaysUp);
        EXPECT_EQ(TakeCloses(), row.nCloses);
        EXPECT_FALSE(m_pBox->IsWaiting());
        EXPECT_EQ(ShownText(), "the question");
        char szTitle[CGUIWindow::kTextSize];
        (void)m_pBox->CGUIWindow::GetText(szTitle);
        EXPECT_STREQ(szTitle, "MESSAGE") << "the title is not the caller's";
        CRectangle rc;
        (void)m_pBox->GetRect(&rc);
        EXPECT_EQ(rc.left, 297);
        EXPECT_EQ(rc.top, 286);
        EXPECT_EQ(rc.right - rc.left, 430);
    }
    // A box answered with Cancel is gone after its fade.
    m_pBox->SetStateImmediate(CGUIWindow::kStateHidden);
    Script(ClickAt(kCentredCancelX, kCentredCancelY));
    EXPECT_EQ(m_pBox->DoModal(&m_renderer, 0, "again", nullptr), 0);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(m_pBox->IsVisible(), 0);
}

// Shown with SetText and SetState(5), as most handlers do: OK and Enter hide it and note 1; Cancel 0.
TEST_F(MessageBoxTest, WithoutAWaitOkAndEnterHideTheBox) {
    struct Row {
        const char* szWhat;
        std::vector<ui_fake::CLoopStep> steps;
        int nResult;
    };
    // At the UI manager's place (396, 292): OK at (479..606, 450..478), Cancel at (616..743).
    const Row rows[] = {
        {"Cancel", ClickAt(640, 460), 0},       {"OK", ClickAt(500, 460), 1},
        {"Cancel again", ClickAt(640, 460), 0}, {"Enter", {KeyDown(VK_RETURN)}, 1},
        {"Cancel last", ClickAt(640, 460), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szWhat);
        m_pBox->SetStateImmediate(CGUIWindow::kStateHidden);
        EXPECT_EQ(m_pBox->SetText("a notice"), 1);
        (void)m_pBox->SetState(CGUIWindow::kStateShown);
        (void)m_pBox->SetFocus(true);
        for (const ui_fake::CLoopStep& step : row.steps) Dispatch(step.msg, step.wParam, step.lParam);
        EXPECT_EQ(m_pBox->GetFadeMode(), CBaseDlg::kFadeOut);
        EXPECT_EQ(m_pBox->GetResult(), row.nResult);
        for (int i = 0; i < 10; ++i) Frame();
        EXPECT_EQ(m_pBox->IsVisible(), 0);
        EXPECT_EQ(ShownText(), "a notice") << "the text stays until the next SetText";
    }
    // Hidden, the box takes no key: the result is left as it is.
    Dispatch(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(m_pBox->GetResult(), 0);
}

// A handler inside the wait asks the same box again: refused at once with 0, the box unchanged,
// and the outer wait still gets the player's own answer.
TEST_F(MessageBoxTest, ASecondDoModalOnTheWaitingBoxIsRefused) {
    CConsole console;
    g_pConsole = &console;
    int nInner = 99;
    std::string strTextDuringInner;
    ui_fake::ScriptMainLoop(Steps({{{kHookMessage, 0, 0}}, ClickAt(kCentredOkX, kCentredOkY)}),
                            [&](UINT msg, WPARAM wParam, LPARAM lParam) {
                                if (msg != kHookMessage) return Dispatch(msg, wParam, lParam);
                                nInner = m_pBox->DoModal(&m_renderer, 0, "the inner question", nullptr);
                                strTextDuringInner = ShownText();
                            });
    EXPECT_EQ(m_pBox->DoModal(&m_renderer, 0, "the outer question", nullptr), 1);
    EXPECT_EQ(nInner, 0);
    EXPECT_EQ(strTextDuringInner, "the outer question");
    EXPECT_EQ(ui_fake::MainLoopPasses(), 4) << "the refusal ran no pass of its own";
    EXPECT_TRUE(IsUp());
    ASSERT_EQ(console.GetLineCount(), 1);
    EXPECT_NE(std::string(console.GetLine(0)).find("refused"), std::string::npos) << console.GetLine(0);
    g_pConsole = nullptr;
}

// A handler that hides the box or deletes it (the UI manager's shut-down) ends the wait at once.
TEST_F(MessageBoxTest, AWaitOnAHiddenOrDeletedBoxEnds) {
    struct Row {
        const char* szWhat;
        bool bDelete;
    };
    for (const Row row : {Row{"hidden", false}, Row{"deleted", true}}) {
        SCOPED_TRACE(row.szWhat);
        auto* pBox = new CMessageBox;
        ASSERT_EQ(pBox->Create(nullptr), 1);
        ui_fake::ScriptMainLoop({{kHookMessage, 0, 0}, KeyDown(VK_RETURN), KeyDown(VK_RETURN)},
                                [&](UINT msg, WPARAM wParam, LPARAM lParam) {
                                    if (msg != kHookMessage) return Dispatch(msg, wParam, lParam);
                                    if (row.bDelete) {
                                        delete pBox;
                                        pBox = nullptr;
                                    } else {
                                        (void)pBox->SetState(CGUIWindow::kStateHidden);
                                    }
                                });
        CMessageBox* pWaiting = pBox;
        EXPECT_EQ(pWaiting->DoModal(&m_renderer, 0, "text", nullptr), -1);
        EXPECT_EQ(ui_fake::MainLoopPasses(), 1);
        EXPECT_EQ(TakeCloses(), 0);
        if (pBox != nullptr) {
            EXPECT_FALSE(pBox->IsWaiting());
            delete pBox;
        }
    }
}

// Handlers' texts: each is kept bounded and terminated, cut on a character boundary, and drawn.
TEST_F(MessageBoxTest, HandlerTextsAreBoundedAndDrawn) {
    const std::string str498(498, 'a');
    struct Row {
        const char* szWhat;
        std::string text;
        std::string expected;
    };
    const Row rows[] = {
        {"empty", "", ""},
        {"499 bytes", std::string(499, 'b'), std::string(499, 'b')},
        {"600 bytes", std::string(600, 'c'), std::string(499, 'c')},
        {"a two-byte character across the cut", str498 + "\xB0\xA1\xB0\xA1", str498},
        {"a lone lead byte at the end", "short\xB0", "short\xB0"},
    };
    (void)m_pBox->SetState(CGUIWindow::kStateShown);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szWhat);
        CWarningDlg warning;
        ASSERT_EQ(warning.Create(nullptr), 1);
        for (CMessageBox* pBox :
             {static_cast<CMessageBox*>(m_pBox.get()), static_cast<CMessageBox*>(&warning)}) {
            EXPECT_EQ(pBox->SetText(row.text.c_str()), 1);
            char sz[CGUIWindow::kTextSize + 8];
            std::memset(sz, 0x7E, sizeof sz);
            (void)pBox->GetTextControl().GetText(sz);
            EXPECT_EQ(std::string(sz), row.expected);
            EXPECT_EQ(sz[CGUIWindow::kTextSize], 0x7E) << "nothing written past the text";
        }
        (void)warning.SetState(CGUIWindow::kStateShown);
        Frame();
    }
}

// The warning box: its own name, style and id, the message box's controls and answers.
TEST_F(MessageBoxTest, TheWarningBoxIsAMessageBoxOfItsOwnName) {
    CWarningDlg warning;
    ASSERT_EQ(warning.Create(nullptr), 1);
    char szTitle[CGUIWindow::kTextSize];
    (void)warning.CGUIWindow::GetText(szTitle);
    EXPECT_STREQ(szTitle, "WARNING");
    EXPECT_EQ(warning.GetID(), 1200);
    EXPECT_EQ(warning.GetCloseButton(), nullptr);
    char szOk[CGUIWindow::kTextSize];
    (void)warning.GetOkButton().GetText(szOk);
    EXPECT_STREQ(szOk, "OK");
    EXPECT_EQ(m_pBox->GetID(), 1201);
    EXPECT_NE(m_pBox->GetCloseButton(), nullptr);
}

}  // namespace
