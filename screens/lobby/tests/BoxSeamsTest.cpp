// The network seams the boxes answer: the message box and the warning box shown with a text and
// focused, the shop's notice shown with the text it holds, the questions of the session and of
// the in-game commands asked in a confirmation box, and nothing at all while no box exists.
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <memory>
#include <string>

#include "net/services/CommandServices.h"
#include "net/services/GameStateServices.h"
#include "net/services/SessionScreens.h"
#include "screens/lobby/ConfirmBox.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/WarningDlg.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "ui/toolkit/WindowManager.h"

namespace {

constexpr UINT kSeamHook = WM_USER + 31;

std::string SeamTextOf(CGUIWindow& w) {
    char sz[CGUIWindow::kTextSize];
    (void)w.GetText(sz);
    return sz;
}

class BoxSeamsTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        ASSERT_EQ(m_message.Create(&m_renderer), 1);
        ASSERT_EQ(m_warning.Create(&m_renderer), 1);
        for (CMessageBox* pBox : {&m_message, static_cast<CMessageBox*>(&m_warning)})
            pBox->SetStateImmediate(CGUIWindow::kStateHidden);
        g_pMessageBox = &m_message;
        g_pWarningDlg = &m_warning;
    }
    void TearDown() override {
        g_pMessageBox = nullptr;
        g_pWarningDlg = nullptr;
        LobbyBoxFixture::TearDown();
    }

    CMessageBox m_message;
    CWarningDlg m_warning;
};

TEST_F(BoxSeamsTest, TextsGoIntoTheirBoxShownAndFocused) {
    struct Row {
        const char* szWhat;
        void (*show)(const char*);
        CMessageBox* pBox;
        CMessageBox* pOther;
    };
    const Row rows[] = {{"message box", &SessionScreens::ShowMessageBox, &m_message, &m_warning},
                        {"warning", &SessionScreens::ShowWarning, &m_warning, &m_message}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szWhat);
        row.pBox->SetStateImmediate(CGUIWindow::kStateHidden);
        row.pOther->SetStateImmediate(CGUIWindow::kStateHidden);
        row.show("the server refused");
        EXPECT_EQ(SeamTextOf(row.pBox->GetTextControl()), "the server refused");
        EXPECT_EQ(row.pBox->IsVisible(), 1);
        EXPECT_EQ(row.pBox->IsFocused(), 1);
        EXPECT_EQ(row.pOther->IsVisible(), 0);
        EXPECT_FALSE(row.pBox->IsWaiting());
    }
    // The shop's notice: the message box again with the text it holds.
    m_message.SetStateImmediate(CGUIWindow::kStateHidden);
    ShopScreens::ShowMessageBox();
    EXPECT_EQ(m_message.IsVisible(), 1);
    EXPECT_EQ(SeamTextOf(m_message.GetTextControl()), "the server refused");

    // Before the UI manager made the boxes and after it deleted them nothing is shown.
    g_pMessageBox = nullptr;
    g_pWarningDlg = nullptr;
    m_message.SetStateImmediate(CGUIWindow::kStateHidden);
    SessionScreens::ShowMessageBox("lost");
    SessionScreens::ShowWarning("lost");
    ShopScreens::ShowMessageBox();
    EXPECT_EQ(m_message.IsVisible(), 0);
    EXPECT_EQ(SeamTextOf(m_message.GetTextControl()), "the server refused");
}

// The session's question and the vehicle check's notice wait in a confirmation box with their
// title: OK alone for the notice, and the player's answer comes back.
TEST_F(BoxSeamsTest, QuestionsWaitInAConfirmationBox) {
    std::string strTitle, strText;
    bool bCancel = true;
    const auto look = [&](UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg != kSeamHook) return Dispatch(msg, wParam, lParam);
        for (CGUIWindow* pWindow : GUI::g_GUIWindowList) {
            auto* pBox = dynamic_cast<CConfirmBox*>(pWindow);
            if (pBox == nullptr) continue;
            strTitle = SeamTextOf(*pBox);
            strText = SeamTextOf(pBox->GetTextControl());
            bCancel = pBox->FindChild(&pBox->GetCancelButton()) >= 0;
        }
    };
    // Cancel of the box centred at (297, 286).
    ui_fake::ScriptMainLoop(
        lobby_test::Steps({{{kSeamHook, 0, 0}}, lobby_test::ClickAt(297 + 240, 286 + 170)}), look);
    EXPECT_EQ(SessionScreens::ShowConfirm("leave the room?", "QUESTION", 0x33), 2);
    EXPECT_EQ(strTitle, "QUESTION");
    EXPECT_EQ(strText, "leave the room?");
    EXPECT_TRUE(bCancel);

    ui_fake::ScriptMainLoop({{kSeamHook, 0, 0}, lobby_test::KeyDown(VK_RETURN)}, look);
    CommandScreens::ShowMessageBox("Jeep01", "No vehicle data");
    EXPECT_EQ(strTitle, "No vehicle data");
    EXPECT_EQ(strText, "Jeep01");
    EXPECT_FALSE(bCancel);
    EXPECT_EQ(ui_fake::MainLoopPasses(), 2);
}

}  // namespace
