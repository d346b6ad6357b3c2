// What each screen's state hook adds to the base's showing and hiding, one row per screen: the
// focus its edit box takes, the options screen centred on the back buffer, the invitation box that
// refuses to show while invitations are off (the reconnect box never does), the room lobby's
// greeting line on every show and its chat emptied on hide, the warning box's buttons, and the
// timed box whose five seconds start again at every show.
#include <kv/testing/FakeClock.h>
#include <kv/win32/Time.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/script/Script.h"
#include "engine/services/RoomScreens.h"
#include "net/services/LobbyScreens.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "screens/lobby/ChangeNickDlg.h"
#include "screens/lobby/CodeInputDlg.h"
#include "screens/lobby/InvitationDlg.h"
#include "screens/lobby/InviteDlg.h"
#include "screens/lobby/LoginDlg.h"
#include "screens/lobby/OptionDlg.h"
#include "screens/lobby/ReconnectDlg.h"
#include "screens/lobby/RoomLobbyDlg.h"
#include "screens/lobby/TimedMessageBox.h"
#include "screens/lobby/WarningDlg.h"
#include "screens/lobby/tests/LobbyTestSupport.h"

namespace {

constexpr uint64_t kStartMs = 9'000'000;

class ScreenHooksTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        ASSERT_STREQ(RunScriptString("m366 = 'Entered the room'"), "::PROCESS SUCCESS");
        room_fakes::Renderer().m_d3dsdBackBuffer.Width = 1024;
        room_fakes::Renderer().m_d3dsdBackBuffer.Height = 768;
    }
    void FrameAt(uint64_t nMs) {
        m_clock.SetMs(kStartMs + nMs);
        Frame();
    }
    // Shown and not on its way out.
    static bool IsUp(CBaseDlg& screen) {
        return screen.IsVisible() != 0 && screen.GetFadeMode() != CBaseDlg::kFadeOut;
    }
    // The room lobby's chat lines that are the greeting.
    static int Greetings(CRoomLobbyDlg& lobby) {
        const std::string strGreeting = GetScriptString("m366");
        int nCount = 0;
        for (int i = 0; i < lobby.GetChatList().GetCount(); ++i)
            if (const char* sz = lobby.GetChatList().GetLineText(i); sz != nullptr && strGreeting == sz)
                ++nCount;
        return nCount;
    }

    platform::testing::FakeClock m_clock{kStartMs * 1'000'000};
};

// Makes the screen, created and hidden at once, as the screen set leaves it.
template <class T>
std::unique_ptr<CBaseDlg> Made(CRenderer* pDevice) {
    auto pScreen = std::make_unique<T>();
    if (pScreen->Create(pDevice) == 0) return nullptr;
    pScreen->SetStateImmediate(CGUIWindow::kStateHidden);
    return pScreen;
}

TEST_F(ScreenHooksTest, EachScreensHookAddsItsOwnStepToShowingAndHiding) {
    struct CCase {
        const char* szClass;
        std::function<std::unique_ptr<CBaseDlg>(CRenderer*)> make;
        // Runs the shows and hides of the case and checks what the hook added.
        std::function<void(CBaseDlg&)> run;
    };
    const auto focusedOnShow = [](auto getEdit) {
        return [getEdit](CBaseDlg& screen) {
            CGUIEditBox& edit = getEdit(screen);
            (void)edit.SetFocus(false);
            ASSERT_EQ(edit.IsFocused(), 0);
            (void)screen.SetState(CGUIWindow::kStateShown);
            EXPECT_EQ(edit.IsFocused(), 1);
        };
    };
    const CCase cases[] = {
        {"CLoginDlg", &Made<CLoginDlg>,
         focusedOnShow([](CBaseDlg& s) -> CGUIEditBox& { return static_cast<CLoginDlg&>(s).GetIdEdit(); })},
        {"CInviteDlg", &Made<CInviteDlg>, focusedOnShow([](CBaseDlg& s) -> CGUIEditBox& {
             return static_cast<CInviteDlg&>(s).GetNicknameInput();
         })},
        {"CChangeNickDlg", &Made<CChangeNickDlg>, focusedOnShow([](CBaseDlg& s) -> CGUIEditBox& {
             return static_cast<CChangeNickDlg&>(s).GetNameInput();
         })},
        {"CCodeInputDlg", &Made<CCodeInputDlg>, focusedOnShow([](CBaseDlg& s) -> CGUIEditBox& {
             return static_cast<CCodeInputDlg&>(s).GetCodeInput();
         })},
        {"COptionDlg", &Made<COptionDlg>,
         [](CBaseDlg& screen) {
             (void)screen.MoveWindow(350, 20, 450, 605);
             (void)screen.SetState(CGUIWindow::kStateShown);
             CRectangle rc;
             (void)screen.GetRect(&rc);
             EXPECT_EQ(rc.left, 287);
             EXPECT_EQ(rc.top, 81);
             EXPECT_EQ(rc.right - rc.left, 450) << "the size stays";
             EXPECT_EQ(rc.bottom - rc.top, 605);
         }},
        {"CInvitationDlg", &Made<CInvitationDlg>,
         [](CBaseDlg& screen) {
             auto& box = static_cast<CInvitationDlg&>(screen);
             box.m_nAccept = 0;
             (void)box.SetState(CGUIWindow::kStateShown);
             EXPECT_EQ(box.IsVisible(), 0) << "with invitations off a show is a hide";
             box.m_nAccept = 1;
             (void)box.SetState(CGUIWindow::kStateShown);
             EXPECT_EQ(box.IsVisible(), 1);
         }},
        {"CReconnectDlg", &Made<CReconnectDlg>,
         [](CBaseDlg& screen) {
             (void)screen.SetState(CGUIWindow::kStateShown);
             EXPECT_EQ(screen.IsVisible(), 1) << "the reconnect box is never refused";
         }},
        {"CWarningDlg", &Made<CWarningDlg>,
         [](CBaseDlg& screen) {
             auto& box = static_cast<CWarningDlg&>(screen);
             (void)box.GetOkButton().SetState(CGUIWindow::kStateHidden);
             (void)box.GetCancelButton().SetState(CGUIWindow::kStateHidden);
             (void)box.SetState(CGUIWindow::kStateShown);
             EXPECT_EQ(box.GetOkButton().IsVisible(), 1);
             EXPECT_EQ(box.GetCancelButton().IsVisible(), 1);
         }},
        {"CRoomLobbyDlg", &Made<CRoomLobbyDlg>,
         [](CBaseDlg& screen) {
             auto& lobby = static_cast<CRoomLobbyDlg&>(screen);
             (void)lobby.SetState(CGUIWindow::kStateShown);
             EXPECT_EQ(Greetings(lobby), 1);
             EXPECT_EQ(lobby.GetChatInput().IsFocused(), 1);
             (void)lobby.SetState(CGUIWindow::kStateShown);
             EXPECT_EQ(Greetings(lobby), 2) << "every show adds the line";
             (void)lobby.SetState(CGUIWindow::kStateHidden);
             EXPECT_EQ(lobby.GetChatList().GetCount(), 0) << "hiding empties the chat";
         }},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szClass);
        std::unique_ptr<CBaseDlg> pScreen = c.make(&m_renderer);
        ASSERT_NE(pScreen, nullptr);
        c.run(*pScreen);
    }
}

// Entering a room greets once; each round hides the lobby at once with its chat and brings it
// back at the round's end, chat and all, with no further greeting: after three rounds the chat
// still holds one greeting and the line typed before them, the chat input has the focus again and
// the automatic ready counts from the return.
TEST_F(ScreenHooksTest, TheRoomLobbyGreetsOnEnteringTheRoomAndNotAfterEachRound) {
    std::unique_ptr<CBaseDlg> pScreen = Made<CRoomLobbyDlg>(&m_renderer);
    ASSERT_NE(pScreen, nullptr);
    auto& lobby = static_cast<CRoomLobbyDlg&>(*pScreen);
    g_pRoomLobbyDlg = &lobby;
    (void)lobby.SetState(CGUIWindow::kStateShown);
    lobby.AddChatLine("gl hf", 255, 255, 255);
    for (int nRound = 1; nRound <= 3; ++nRound) {
        SCOPED_TRACE(nRound);
        HideRoomLobby();
        EXPECT_EQ(lobby.IsVisible(), 0);
        (void)lobby.GetChatInput().SetFocus(false);
        m_clock.SetMs(kStartMs + 60000 * static_cast<uint64_t>(nRound));
        LobbyScreens::ShowRoomLobbyAfterGame();
        EXPECT_EQ(lobby.IsVisible(), 1);
        EXPECT_EQ(Greetings(lobby), 1);
        EXPECT_EQ(lobby.GetChatList().GetCount(), 2);
        EXPECT_EQ(lobby.GetChatInput().IsFocused(), 1);
        EXPECT_EQ(lobby.GetLastReadyTime(), GetTickCount());
    }
    g_pRoomLobbyDlg = nullptr;
}

TEST_F(ScreenHooksTest, ATimedBoxShownAgainCountsItsFiveSecondsFromTheNewShow) {
    std::unique_ptr<CBaseDlg> pScreen = Made<CTimedMessageBox>(&m_renderer);
    ASSERT_NE(pScreen, nullptr);
    CBaseDlg& box = *pScreen;
    // Table: the moments of the shows, then the frame that must still show it and the first that
    // must not, all in ms after the start.
    struct CCase {
        uint64_t nFirstShow, nSecondShow, nLastUp, nFirstDown;
    };
    const CCase cases[] = {{0, 3000, 8000, 8001}, {20000, 24999, 29999, 30000}, {40000, 40000, 45000, 45001}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.nSecondShow);
        box.SetStateImmediate(CGUIWindow::kStateHidden);
        m_clock.SetMs(kStartMs + c.nFirstShow);
        (void)box.SetState(CGUIWindow::kStateShown);
        m_clock.SetMs(kStartMs + c.nSecondShow);
        (void)box.SetState(CGUIWindow::kStateShown);
        FrameAt(c.nLastUp);
        EXPECT_TRUE(IsUp(box));
        FrameAt(c.nFirstDown);
        EXPECT_FALSE(IsUp(box));
    }
}

}  // namespace
