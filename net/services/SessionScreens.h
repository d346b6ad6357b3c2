#pragma once
// What the session, its connections and the authentication result ask of the screens: the
// server list, the login screen, the warning and change-nickname dialogs, the message and
// confirmation boxes, the round clock panel, the options screen's gore selection and the in-game
// system messages. The screens define these; the network tests link recording fakes.
//
// Main thread only. Texts are code-page bytes; none of them may ever carry a password.
#include <kv/base/Win32Types.h>

namespace SessionScreens {

// CServerListDlg::ResetServers: empties the server list and disables its buttons.
void ResetServers();
// CServerListDlg::AddServer: fills the first free entry of the first 10; an 11th is not shown.
void AddServer(int nServerId, const char* szName, const char* szAddress, int16_t nLoad, int16_t nLimit,
               int16_t nStatus);
// Shows the server-list screen (CGUIWindow::SetState 5).
void ShowServerList();
// Hides the login screen (CGUIWindow::SetState 0).
void HideLogin();
// CWarningDlg: the text (CMessageBox::SetText) in the warning box, shown and focused.
void ShowWarning(const char* szText);
// CChangeNickDlg: sets its text control to the text, shows and focuses it.
void ShowChangeNick(const char* szText);
// CMessageBox::SetText, then shown (state 5) and focused.
void ShowMessageBox(const char* szText);
// CConfirmBox::ShowConfirm: a modal confirmation; 1 for OK, 2 for Cancel, -1 when the program ends
// during the wait or no box could be made. Frames and handlers run inside the wait.
int ShowConfirm(const char* szText, const char* szTitle, UINT uFlags);
// Hides the lobby and game screens when the lobby server goes away: room creation, game exit,
// room lobby, room settings, user list, shop, inventory, game result and ready windows, the
// equipment grid's preview and the other room screens.
void HideLobbyScreens();
// CGUIComboBox::SetCurSel on the options screen's gore selection (0 or 1).
void SetGoreSelection(int nIndex);
// CGameTimerPanel::GetInstance: clears the round clock's running value.
void ClearRoundClock();

}  // namespace SessionScreens

// Adds a line to the in-game system messages (code-page bytes).
void AddSystemMessage(const char* szText);
