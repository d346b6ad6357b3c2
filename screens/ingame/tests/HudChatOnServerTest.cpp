// The chat line typed into the display through the desktop's events (keys and committed text that
// the real text input object takes), sent to a local test server in a room and relayed back to the
// room's members, the sender among them.
#include <gtest/gtest.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/IdleTime.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/IMEInput.h"
#include "screens/ingame/HudWnd.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "tools/kvserver/ReceivedTraffic.h"
#include "ui/panels/services/ChatScreens.h"
#include "ui/toolkit/WindowManager.h"

namespace {

std::vector<std::string>& HudChatLines() {
    static std::vector<std::string> lines;  // main thread only
    return lines;
}

}  // namespace

// The chat lines that reach the display while a game runs, as the chat input routes them.
void ChatScreens::AddHudChat(const char* szText, int, int, int, int) {
    HudChatLines().emplace_back(szText);
}

namespace {

constexpr int kChatOpcode = 0x7400;

class HudChatOnServerTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        lobby_test::CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        (void)LoadKeyboardLayoutA("00000409", KLF_ACTIVATE);
        m_pIme = std::make_unique<CIMEInput>(m_hMainWnd);
        m_pInput = std::make_unique<platform::testing::SdlEventInjector>(m_hMainWnd);
        GUI::g_pIMEInput = m_pIme.get();
        m_server.RecordInto(&m_traffic);
        ASSERT_NO_FATAL_FAILURE(EnterLobby(1));
        CRoomInfo room;
        std::snprintf(room.title, sizeof room.title, "%s", "Den");
        room.playerLimit = 16;
        room.value3 = 1;  // the create form's choice of 16 places
        ASSERT_TRUE(g_pClientSession->requests.SendCreateRoom(room, false));
        ASSERT_TRUE(Pump([] { return g_pClientSession->ownSlot.roomNumber >= 0; }));
        ASSERT_EQ(m_hud.Create(nullptr), 1);
        g_bLevelLoaded = 1;  // the room's game runs
        (void)m_hud.SetState(CGUIWindow::kStateShown);
        HudChatLines().clear();
    }
    void TearDown() override {
        g_bLevelLoaded = 0;
        m_server.RecordInto(nullptr);
        GUI::g_pIMEInput = nullptr;
        m_pIme.reset();
        lobby_test::CLobbyServerFixture::TearDown();
    }

    // The desktop's events that wait for the window, through the window manager (text input first,
    // then the windows), as the client's loop hands them on.
    void DeliverInput() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            (void)GUI::MsgProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            DispatchMessageA(&msg);
        }
    }
    void Press(int vk) {
        m_pInput->KeyDown(vk);
        m_pInput->KeyUp(vk);
        DeliverInput();
    }
    void Type(const char* szText) {
        m_pInput->Text(szText);
        DeliverInput();
    }
    // The chat lines the server received since the mark.
    std::vector<std::string> ChatRequests(std::size_t nMark) const {
        std::vector<std::string> out;
        for (std::size_t i = nMark; i < m_traffic.lines.size(); ++i)
            if (m_traffic.lines[i].text.rfind(std::to_string(kChatOpcode) + " ", 0) == 0)
                out.push_back(m_traffic.lines[i].text);
        return out;
    }

    kvserver::ReceivedTraffic m_traffic;
    std::unique_ptr<CIMEInput> m_pIme;
    std::unique_ptr<platform::testing::SdlEventInjector> m_pInput;
    CHudWnd m_hud;
};

TEST_F(HudChatOnServerTest, EnterALineAndEnterSendItToTheRoomWhichRelaysItBack) {
    const std::size_t nMark = m_traffic.lines.size();
    // Esc cancels what was typed; an empty Enter closes without sending.
    Press(VK_RETURN);
    ASSERT_TRUE(m_hud.m_bChatActive);
    Type("never sent");
    Press(VK_ESCAPE);
    EXPECT_FALSE(m_hud.m_bChatActive);
    Press(VK_RETURN);
    EXPECT_TRUE(m_hud.m_bChatActive);
    EXPECT_STREQ(m_pIme->GetText(), "") << "the cancelled line is gone";
    Press(VK_RETURN);
    EXPECT_FALSE(m_hud.m_bChatActive);

    Press(VK_RETURN);
    Type("hello");
    Press(VK_RETURN);
    EXPECT_FALSE(m_hud.m_bChatActive);
    ASSERT_TRUE(Pump([] { return !HudChatLines().empty(); }));
    // The game's chat type (5: everybody in the room), no target, no whisper name; blanks travel as
    // 0x1D and every field ends in a blank.
    EXPECT_EQ(ChatRequests(nMark),
              std::vector<std::string>{"29696 5 0 NULL Walker\x1D\x1D\x1D\x1D\x1D>>\x1Dhello "});
    EXPECT_EQ(HudChatLines(), std::vector<std::string>{"Walker     >> hello"});
}

TEST_F(HudChatOnServerTest, IdleForThreeMinutesInARunningRoomLeavesItOnce) {
    constexpr int kExitRoomOpcode = 0x7340;
    auto exits = [this](std::size_t nMark) {
        std::size_t n = 0;
        for (std::size_t i = nMark; i < m_traffic.lines.size(); ++i)
            n += m_traffic.lines[i].text.rfind(std::to_string(kExitRoomOpcode) + " ", 0) == 0 ? 1 : 0;
        return n;
    };
    const std::size_t nMark = m_traffic.lines.size();
    g_pClientSession->room.roomState = 1;
    g_fIdleTime = 200.0f;
    (void)m_hud.Render(nullptr);
    EXPECT_FLOAT_EQ(g_fIdleTime, 200.0f) << "the room's game does not run yet";

    g_pClientSession->room.roomState = 2;
    g_fIdleTime = 179.5f;
    (void)m_hud.Render(nullptr);
    EXPECT_FLOAT_EQ(g_fIdleTime, 179.5f);
    g_fIdleTime = 180.0f;
    (void)m_hud.Render(nullptr);
    EXPECT_EQ(g_fIdleTime, 0.0f);
    (void)m_hud.Render(nullptr);
    ASSERT_TRUE(Pump([&] { return exits(nMark) > 0; }));
    EXPECT_EQ(exits(nMark), 1u);
}

}  // namespace
