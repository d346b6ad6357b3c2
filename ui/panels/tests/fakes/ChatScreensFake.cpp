/*
 * Stands in for the screens and switches that chat input reaches, so a test can set their answers
 * and read back what was asked of them. Queries read one file-wide object, while calls that change
 * or show something append a line of text to its call list, in call order. Reset must run before a
 * dialog is needed, because the two recording dialogs exist only from Reset until DropScreens.
 */
#include "ui/panels/tests/fakes/ChatScreensFake.h"

#include <memory>

#include "net/services/LobbyScreens.h"
#include "net/services/RoomDialogs.h"
#include "ui/panels/services/ChatScreens.h"
#include "ui/toolkit/BaseDlg.h"

namespace {

// A screen that is visible when the test says so and records what is asked of it.
class CChatRecordDlg : public CBaseDlg {
public:
    // Neither argument is copied: the name must outlive the dialog, and the flag is read afresh at
    // each IsVisible, so a test can flip it later.
    CChatRecordDlg(const char* szName, const bool& bVisible) : m_szName(szName), m_bVisible(bVisible) {}
    int IsVisible() override { return m_bVisible ? 1 : 0; }
    // Only records: the base class is not called, so no fade starts and IsVisible keeps its
    // answer.
    int SetState(int nState) override {
        chat_fakes::Calls().push_back(std::string(m_szName) + " SetState " + std::to_string(nState));
        return 1;
    }
    int SetFocus(bool bFocus) override {
        chat_fakes::Calls().push_back(std::string(m_szName) + " SetFocus " + (bFocus ? "1" : "0"));
        return 1;
    }

private:
    const char* m_szName;
    const bool& m_bVisible;
};

struct CChatFakes {
    chat_fakes::CState state;
    bool bOptionsVisible = false;
    std::unique_ptr<CChatRecordDlg> pLobby;
    std::unique_ptr<CChatRecordDlg> pOptions;
};

CChatFakes s_chatFakes;

std::string Colour(int r, int g, int b) {
    return std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b);
}

}  // namespace

// The channel type the server list chose (the lobby screens' global); the tests set it.
int g_ChannelType = -1;

chat_fakes::CState& chat_fakes::State() {
    return s_chatFakes.state;
}

std::vector<std::string>& chat_fakes::Calls() {
    return s_chatFakes.state.calls;
}

// The state is assigned in place, so the lobby's reference to its flag and references from State
// stay valid. g_ChannelType is not reset here.
void chat_fakes::Reset() {
    s_chatFakes.state = CState{};
    s_chatFakes.pLobby = std::make_unique<CChatRecordDlg>("RoomLobby", s_chatFakes.state.bRoomLobbyVisible);
    s_chatFakes.pOptions = std::make_unique<CChatRecordDlg>("Options", s_chatFakes.bOptionsVisible);
}

void chat_fakes::DropScreens() {
    s_chatFakes.pLobby.reset();
    s_chatFakes.pOptions.reset();
}

bool ChatScreens::IsRoomListVisible() {
    return s_chatFakes.state.bRoomListVisible;
}
void ChatScreens::AddRoomListChat(const char* szText, int r, int g, int b) {
    chat_fakes::Calls().push_back("RoomListChat " + Colour(r, g, b) + " " + szText);
}
bool ChatScreens::IsAutoReady() {
    return s_chatFakes.state.bAutoReady;
}
// Stores as well as records, so the next IsAutoReady answers the new value.
void ChatScreens::SetAutoReady(bool bOn) {
    s_chatFakes.state.bAutoReady = bOn;
    chat_fakes::Calls().push_back(std::string("AutoReady ") + (bOn ? "1" : "0"));
}
void ChatScreens::SetLastReadyTime(DWORD dwTickCount) {
    chat_fakes::Calls().push_back("LastReady " + std::to_string(dwTickCount));
}
int ChatScreens::GetInvitationAccept() {
    return s_chatFakes.state.nInvitationAccept;
}
void ChatScreens::SetInvitationAccept(int nAccept) {
    s_chatFakes.state.nInvitationAccept = nAccept;
    chat_fakes::Calls().push_back("Invitations " + std::to_string(nAccept));
}
// With "hi", 255, 255, 0 and flag 1 the record is "HudChat 255 255 0 1 hi".
void ChatScreens::AddHudChat(const char* szText, int r, int g, int b, int nFlag) {
    chat_fakes::Calls().push_back("HudChat " + Colour(r, g, b) + " " + std::to_string(nFlag) + " " + szText);
}

void LobbyScreens::AddRoomLobbyChat(const char* szText, int r, int g, int b) {
    chat_fakes::Calls().push_back("RoomLobbyChat " + Colour(r, g, b) + " " + szText);
}

// Also null before the first Reset and after DropScreens, whatever the flag says.
CBaseDlg* RoomDialogs::GetRoomLobbyDlg() {
    return s_chatFakes.state.bDialogsExist ? s_chatFakes.pLobby.get() : nullptr;
}
CBaseDlg* RoomDialogs::GetRoomSettingPanel() {
    return nullptr;
}
CBaseDlg* RoomDialogs::GetOptionDlg() {
    return s_chatFakes.state.bDialogsExist ? s_chatFakes.pOptions.get() : nullptr;
}
