// The confirmation box over the scripted main loop: its layout and answers by flags as one table,
// the messages it keeps from the windows behind it, its removal from the window list, a box that
// cannot be created, and one question asked inside the wait of another.
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <string>
#include <vector>

#include "screens/lobby/ConfirmBox.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "ui/toolkit/WindowManager.h"

namespace {

using lobby_test::ClickAt;
using lobby_test::KeyDown;
using lobby_test::Steps;

constexpr UINT kConfirmHook = WM_USER + 23;
// Centred on 1024 x 768 the box stands at (297, 286).
constexpr int kBoxLeft = 297, kBoxTop = 286;

// The confirmation box in front of the window list; null when there is none.
CConfirmBox* FrontConfirmBox() {
    for (CGUIWindow* pWindow : GUI::g_GUIWindowList)
        if (auto* pBox = dynamic_cast<CConfirmBox*>(pWindow)) return pBox;
    return nullptr;
}

CRectangle RelativeRect(CGUIWindow& w) {
    CRectangle rc;
    (void)w.GetRect(&rc);
    return rc;
}

std::string TextOf(CGUIWindow& w) {
    char sz[CGUIWindow::kTextSize];
    (void)w.GetText(sz);
    return sz;
}

// What the box showed while it waited.
struct CSeenBox {
    bool bSeen = false;
    bool bPicture = false;
    int nTextLeft = 0;
    CRectangle rcOk, rcBox;
    bool bCancel = false;
    std::string strTitle, strText;
    bool bFocused = false;
};

class ConfirmBoxTest : public lobby_test::LobbyBoxFixture {
protected:
    // Scripts a look at the box first, then the steps; the hook's pass counts as one.
    void ScriptWithLook(std::vector<ui_fake::CLoopStep> steps) {
        steps.insert(steps.begin(), ui_fake::CLoopStep{kConfirmHook, 0, 0});
        m_seen = CSeenBox{};
        ui_fake::ScriptMainLoop(std::move(steps), [this](UINT msg, WPARAM wParam, LPARAM lParam) {
            if (msg != kConfirmHook) return Dispatch(msg, wParam, lParam);
            CConfirmBox* pBox = FrontConfirmBox();
            if (pBox == nullptr) return;
            m_seen.bSeen = true;
            m_seen.bPicture = pBox->FindChild(&pBox->GetPicture()) >= 0;
            m_seen.nTextLeft = RelativeRect(pBox->GetTextControl()).left;
            m_seen.rcOk = RelativeRect(pBox->GetOkButton());
            m_seen.bCancel = pBox->FindChild(&pBox->GetCancelButton()) >= 0;
            m_seen.rcBox = RelativeRect(*pBox);
            m_seen.strTitle = TextOf(*pBox);
            m_seen.strText = TextOf(pBox->GetTextControl());
            m_seen.bFocused = pBox->IsFocused() != 0 && GUI::g_GUIWindowList.front() == pBox;
        });
    }

    CSeenBox m_seen;
};

TEST_F(ConfirmBoxTest, LayoutAndAnswerFollowTheFlags) {
    struct Row {
        UINT uFlags;
        bool bPicture;
        int nTextLeft;
        bool bCancel;
    };
    const Row rows[] = {
        {0, false, 42, false},   {1, false, 42, true},     {0x30, true, 120, false},
        {0x33, true, 120, true}, {0x34, true, 120, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << row.uFlags);
        const int nOkLeft = row.bCancel ? 83 : 146;
        const int nOkX = kBoxLeft + nOkLeft + 20, nButtonY = kBoxTop + 170;
        struct Answer {
            const char* szWhat;
            std::vector<ui_fake::CLoopStep> steps;
            int nResult;
            int nCloses;
        };
        std::vector<Answer> answers = {
            {"OK", ClickAt(nOkX, nButtonY), 1, 0},
            {"Enter", {KeyDown(VK_RETURN)}, 1, 0},
            {"a click outside, then OK", Steps({ClickAt(30, 30), ClickAt(nOkX, nButtonY)}), 1, 0},
            {"the end of the program", {ui_fake::LoopEnd()}, -1, 1},
        };
        if (row.bCancel) answers.push_back({"Cancel", ClickAt(kBoxLeft + 240, nButtonY), 2, 0});
        for (const Answer& answer : answers) {
            SCOPED_TRACE(answer.szWhat);
            (void)TakeCloses();
            ScriptWithLook(answer.steps);
            EXPECT_EQ(CConfirmBox::ShowConfirm(&m_renderer, "Sure?", "QUESTION", row.uFlags), answer.nResult);
            EXPECT_EQ(ui_fake::MainLoopPasses(), static_cast<int>(answer.steps.size()) + 1);
            EXPECT_EQ(TakeCloses(), answer.nCloses);
            EXPECT_EQ(FrontConfirmBox(), nullptr) << "the box left the window list";
            ASSERT_TRUE(m_seen.bSeen);
            EXPECT_EQ(m_seen.bPicture, row.bPicture);
            EXPECT_EQ(m_seen.nTextLeft, row.nTextLeft);
            EXPECT_EQ(m_seen.bCancel, row.bCancel);
            EXPECT_EQ(m_seen.rcOk.left, nOkLeft);
            EXPECT_EQ(m_seen.rcOk.top, 158);
            EXPECT_EQ(m_seen.rcOk.right, nOkLeft + 127);
            EXPECT_EQ(m_seen.rcOk.bottom, 186);
            EXPECT_EQ(m_seen.rcBox.left, kBoxLeft);
            EXPECT_EQ(m_seen.rcBox.top, kBoxTop);
            EXPECT_EQ(m_seen.strTitle, "QUESTION");
            EXPECT_EQ(m_seen.strText, "Sure?");
            EXPECT_TRUE(m_seen.bFocused);
        }
    }
}

// While the box is up no message reaches the windows behind it, not even one under the pointer.
TEST_F(ConfirmBoxTest, TheBoxKeepsEveryMessageFromTheWindowsBehind) {
    toolkit_test::CProbeWindow behind;
    ASSERT_NO_FATAL_FAILURE(toolkit_test::MakeWindow(behind, 0, 0, 1024, 768));
    Script(Steps({ClickAt(10, 10), {KeyDown('A'), KeyDown(VK_RETURN)}}));
    EXPECT_EQ(CConfirmBox::ShowConfirm(&m_renderer, "text", "title", 0), 1);
    EXPECT_EQ(behind.m_nMessages, 0);
    // The box is gone: the window behind takes messages again.
    Dispatch(WM_MOUSEMOVE, 0, toolkit_test::MouseAt(10, 10));
    EXPECT_EQ(behind.m_nMessages, 1);
}

// A box that cannot be created is not waited for: nothing could ever answer it.
class CUncreatableConfirmBox : public CConfirmBox {
protected:
    int CreateDlg(CRenderer*) override { return 0; }
};

TEST_F(ConfirmBoxTest, ABoxThatCannotBeCreatedAnswersMinusOneAtOnce) {
    Script({KeyDown(VK_RETURN), KeyDown(VK_RETURN)});
    CUncreatableConfirmBox box;
    EXPECT_EQ(box.DoModal(&m_renderer, 1, "title", "text"), -1);
    EXPECT_EQ(ui_fake::MainLoopPasses(), 0);
    EXPECT_EQ(FrontConfirmBox(), nullptr);
}

// A handler inside the wait asks its own question: the inner box answers first with its own
// answer, then the outer box gets the player's answer to it.
TEST_F(ConfirmBoxTest, AQuestionInsideAWaitIsAnsweredFirst) {
    int nInner = 0;
    std::vector<std::string> order;
    ui_fake::ScriptMainLoop(
        Steps({{{kConfirmHook, 0, 0}, KeyDown(VK_RETURN)}, ClickAt(kBoxLeft + 240, kBoxTop + 170)}),
        [&](UINT msg, WPARAM wParam, LPARAM lParam) {
            if (msg != kConfirmHook) return Dispatch(msg, wParam, lParam);
            nInner = CConfirmBox::ShowConfirm(&m_renderer, "inner", "INNER", 1);
            order.push_back("inner answered");
        });
    const int nOuter = CConfirmBox::ShowConfirm(&m_renderer, "outer", "OUTER", 1);
    order.push_back("outer answered");
    EXPECT_EQ(nInner, 1);
    EXPECT_EQ(nOuter, 2);
    EXPECT_EQ(order, (std::vector<std::string>{"inner answered", "outer answered"}));
    EXPECT_EQ(ui_fake::MainLoopPasses(), 5);
    EXPECT_EQ(FrontConfirmBox(), nullptr);
}

// A handler that hides the box without an answer ends the wait with -1.
TEST_F(ConfirmBoxTest, ABoxHiddenByAHandlerEndsItsWait) {
    ui_fake::ScriptMainLoop({{kConfirmHook, 0, 0}, KeyDown(VK_RETURN)},
                            [&](UINT msg, WPARAM wParam, LPARAM lParam) {
                                if (msg != kConfirmHook) return Dispatch(msg, wParam, lParam);
                                if (CConfirmBox* pBox = FrontConfirmBox())
                                    (void)pBox->SetState(CGUIWindow::kStateHidden);
                            });
    EXPECT_EQ(CConfirmBox::ShowConfirm(&m_renderer, "text", "title", 1), -1);
    EXPECT_EQ(ui_fake::MainLoopPasses(), 1);
}

}  // namespace
