// The create room form against the local test servers on loopback, from a session logged in on the
// second channel: what the lobby server received, the room it made, the answer's way back into the
// handlers (the room shown with the player as master) and the server's refusal of a second room.
#include <kv/text/Ansi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/wordfilter/WordFilter.h"
#include "net/handlers/tests/fakes/LobbyScreensFake.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/tests/fakes/RoomServicesFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "screens/lobby/CreateRoomDlg.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/tests/LobbyServerSupport.h"
#include "tools/kvcontent/formats/WordListWriter.h"
#include "tools/kvserver/ReceivedTraffic.h"

namespace create_room_server_test {

constexpr int kCreateOpcode = 0x7300;

class CreateRoomOnServerTest : public lobby_test::CLobbyServerFixture {
protected:
    void SetUp() override {
        CLobbyServerFixture::SetUp();
        if (HasFatalFailure()) return;
        session_fakes::Reset();
        room_fakes::Reset();
        lobby_fakes::Reset();
        // Kind 0's first map is the second entry.
        g_MapList = {{1, "Dunes", 32}, {0, "Montana", 24}, {3, "Harbor", 8}};
        std::string list;
        ASSERT_TRUE(formats::WriteWordList({u"title", u"bad"}, list));
        g_WordFilter.ReadWordList(reinterpret_cast<const BYTE*>(list.data()), list.size());
        ASSERT_EQ(m_message.Create(nullptr), 1);
        m_message.SetStateImmediate(CGUIWindow::kStateHidden);
        g_pMessageBox = &m_message;
        ASSERT_EQ(m_form.Create(nullptr), 1);
        m_form.SetStateImmediate(CGUIWindow::kStateHidden);
        g_pCreateRoomDlg = &m_form;
    }
    void TearDown() override {
        m_server.RecordInto(nullptr);
        g_pMessageBox = nullptr;
        g_pCreateRoomDlg = nullptr;
        g_MapList.clear();
        g_WordFilter.ReadWordList(nullptr, 0);
        g_WordFilter.Reset();
        CLobbyServerFixture::TearDown();
    }

    // The create requests the lobby server received, in order.
    [[nodiscard]] std::vector<std::string> CreateLines() const {
        std::vector<std::string> lines;
        for (const kvserver::ReceivedLine& line : m_traffic.lines)
            if (line.kind == kvserver::ConnectionKind::kLobby && line.text.rfind("29440 ", 0) == 0)
                lines.push_back(line.text.substr(0, line.text.find_last_not_of(' ') + 1));
        return lines;
    }
    [[nodiscard]] static bool Called(const std::string& prefix) {
        const std::vector<std::string>& calls = session_fakes::Calls();
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }
    void FillForm(const char* szTitle, const char* szPassword) {
        (void)m_form.SetState(CGUIWindow::kStateShown);
        (void)m_form.GetTitleInput().SetEditText(szTitle);
        (void)m_form.GetPasswordSwitch().SetCheck(1);
        (void)m_form.OnCommand(CGUIWindow::kCommandChecked, CCreateRoomDlg::kPasswordSwitchId, 1, 0);
        (void)m_form.GetPasswordInput().SetEditText(szPassword);
    }

    CMessageBox m_message;
    CCreateRoomDlg m_form;
    kvserver::ReceivedTraffic m_traffic;
};

TEST_F(CreateRoomOnServerTest, TheServerMakesTheRoomTheFormDescribes) {
    ASSERT_NO_FATAL_FAILURE(EnterLobby(2));
    m_server.RecordInto(&m_traffic);

    // A one-character password: nothing reaches the server (the question is answered at once).
    FillForm("a bad room", "x");
    ui_fake::ScriptMainLoop({lobby_test::KeyDown(VK_RETURN)}, [&](UINT msg, WPARAM wParam, LPARAM lParam) {
        Dispatch(msg, wParam, lParam);
    });
    (void)m_form.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
    EXPECT_EQ(m_form.IsVisible(), 1);

    // Two characters: the filtered title, the lock and password, limit choice 3, Montana, kind 0.
    (void)m_form.GetPasswordInput().SetEditText("se");
    (void)m_form.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
    ASSERT_TRUE(Pump([] {
        return g_pClientSession->room.roomNumber >= 0 &&
               g_pClientSession->room.masterSlot == g_pClientSession->ownSlot.slotIndex;
    }));
    EXPECT_EQ(CreateLines(), (std::vector<std::string>{"29440 a\x1D***\x1Droom 1 se 3 1 0 0 0"}));
    EXPECT_EQ(g_pClientSession->room.mapIndex, 1);
    const kvserver::LobbyUser& user = m_server.Core().Users().at(0);
    ASSERT_GE(user.nRoom, 0);
    const kvserver::Room* pRoom = m_server.Core().FindRoom(user.nRoom);
    ASSERT_NE(pRoom, nullptr);
    EXPECT_EQ(pRoom->strTitle, "a *** room");
    EXPECT_TRUE(pRoom->bLocked);
    EXPECT_EQ(pRoom->strPassword, "se");
    EXPECT_EQ(pRoom->nPlayerChoice, 3);
    EXPECT_EQ(pRoom->nLimit, 24) << "the limit the choice names";
    EXPECT_EQ(g_pClientSession->room.playerLimit, 24);
    EXPECT_EQ(pRoom->nMapIndex, 1);
    EXPECT_EQ(pRoom->nChannel, 2);
    EXPECT_EQ(user.nSlot, pRoom->nMaster) << "the creator is the room master";
    EXPECT_EQ(g_pClientSession->room.roomNumber, user.nRoom);
    EXPECT_EQ(m_form.GetFadeMode(), CBaseDlg::kFadeOut);

    // A second room from inside the first: the server refuses it and the message box says so.
    FillForm("second", "pw");
    (void)m_form.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kOkId, 0, 0);
    ASSERT_TRUE(Pump([&] { return m_message.IsVisible() != 0; }));
    char szText[CGUIWindow::kTextSize];
    (void)m_message.GetTextControl().GetText(szText);
    EXPECT_EQ(std::string(szText), GetScriptString("m977"));
    EXPECT_EQ(CreateLines().size(), 2u);
    EXPECT_EQ(m_server.Core().Rooms().size(), 1u);
}

}  // namespace create_room_server_test
