#pragma once
// Recording answers of the screens the chat input reaches: the room list, the room lobby, the
// options screen, the invitation box's flag, the automatic ready switch and the heads-up chat.
// What the test sets is what they answer; every call that changes or shows something goes into
// Calls() as a short text: "RoomListChat <r> <g> <b> <text>", "RoomLobbyChat <r> <g> <b> <text>",
// "HudChat <r> <g> <b> <flag> <text>", "AutoReady <0|1>", "LastReady <ms>", "Invitations <n>",
// "Options SetState <n>" and "Options SetFocus <0|1>". The channel type g_ChannelType is defined
// here too. Main thread only.
#include <kv/base/Win32Types.h>

#include <string>
#include <vector>

namespace chat_fakes {

struct CState {
    bool bRoomListVisible = false;
    bool bRoomLobbyVisible = false;
    bool bDialogsExist = true;  // false: the room lobby and options screens do not exist (null)
    bool bAutoReady = true;
    int nInvitationAccept = 1;
    std::vector<std::string> calls;
};

CState& State();
std::vector<std::string>& Calls();
// Everything back to the start above; the recording dialogs are made again (after the script
// state exists, since a screen reads its frame texture's name when it is made).
void Reset();
// The recording dialogs destroyed (before the window manager's state goes at the end of a test).
void DropScreens();

}  // namespace chat_fakes
