#pragma once
// What the chat input asks of the screens above the panels: the room list's visibility and its
// coloured chat line, the room lobby's automatic ready switch and its last ready time, the
// invitation box's accept flag and the heads-up display's chat. The lobby and in-game screens
// define these; until they exist the client's stand-ins answer "not visible", and the panels'
// tests link recording answers. Main thread only; texts are code-page bytes.
#include <kv/base/Win32Types.h>

namespace ChatScreens {

// True while the room list screen is shown (state 5).
[[nodiscard]] bool IsRoomListVisible();
// CRoomListDlg::AddChatLine: a line in the room list's chat in the colour, wrapped to its width.
void AddRoomListChat(const char* szText, int nRed, int nGreen, int nBlue);

// The room lobby's automatic ready switch (g_bAutoReady; on at start).
[[nodiscard]] bool IsAutoReady();
void SetAutoReady(bool bOn);
// The room lobby's last ready time, a GetTickCount value: the next automatic ready is counted
// from it.
void SetLastReadyTime(DWORD dwTickCount);

// The invitation box's accept flag: invitations are shown while it is 1 (1 at start).
[[nodiscard]] int GetInvitationAccept();
void SetInvitationAccept(int nAccept);

// CHudWnd::AddChatText: a line in the heads-up display's chat, in the colour; nFlag as the line
// came (1 for the yellow feedback of the chat commands).
void AddHudChat(const char* szText, int nRed, int nGreen, int nBlue, int nFlag);

}  // namespace ChatScreens
