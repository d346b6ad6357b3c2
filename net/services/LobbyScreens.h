#pragma once
// What the lobby handlers ask of the screens above them: the chat lists, the whisper partners,
// the announcement and notice windows, the server list, room list and user list screens, the
// game timer panel and the soldiers' state send period. The screens define these; the network
// tests link recording fakes.
//
// Main thread only. Texts are code-page bytes; none of them may ever carry a password.
#include <kv/base/Win32Types.h>

namespace UI {

// Adds a chat line to the HUD chat in game, else to the room lobby chat when it is visible,
// else to the room list chat.
void AddChatLine(const char* szText, int r, int g, int b, int nFlag);
// Records a whisper partner.
void AddWhisperName(const char* szName);

}  // namespace UI

namespace LobbyScreens {

// CRoomListDlg's chat list box: AddString, then ScrollTo(-2).
void AddRoomListChat(const char* szText);
// CAnnounceDlg: the title and the text, shown and focused.
void ShowAnnouncement(const char* szTitle, const char* szText);
// CNoticeWnd: the prize announcement's server name, nickname, prize name and value, shown.
void ShowPrizeNotice(const char* szServer, const char* szNickname, const char* szPrize, int nValue);
// CGameTimerPanel: switched on with the play time, or its seconds, minutes and hours cleared.
void SetGameTimer(int nSeconds, int nMinutes, int nHours);
void ClearGameTimer();
// The soldiers' state send period in seconds (g_fSendStateInterval).
void SetSendStateInterval(float fSeconds);

}  // namespace LobbyScreens

// The channel type chosen on the server list (1, 2 or 3; -1 before a choice).
extern int g_ChannelType;

namespace LobbyScreens {

// CRoomLobbyDlg::SetSlotHighlight: a player slot of the room lobby highlighted as ready or not.
void SetSlotHighlight(int nSlot, int nValue);
// The round is over for good: the room password box, the result window, the score board and
// the sliding notice hidden; the room lobby and the settings panel shown and the room list and
// user list hidden; the ready banner hidden; the panel's selection reset; the further lobby
// dialog hidden; the level panel shown; g_bZoomed cleared and g_fFieldOfView back to 60.
void ShowRoomLobbyAfterGame();

}  // namespace LobbyScreens

namespace LobbyScreens {

// Logged in: the server list screen hidden, the room list and user list screens shown.
void ShowLobbyLists();

}  // namespace LobbyScreens

namespace LobbyScreens {

// Showing the room: the room password box hidden (unless bKeepPasswordBox), the room lobby and
// the settings panel shown, the lobby layout 0, the panel's selection reset, slot 0 selected,
// the room list and user list hidden, the panel given the room's kind, map and rules, and the
// lobby layout set to the own team.
void ShowRoom(int nRoomKind, int nMapIndex, int nRuleA, int nRuleB, int nRuleC, int nOwnTeam,
              bool bKeepPasswordBox);
// CRoomLobbyDlg::SetMasterMode and CRoomSettingPanel::EnableMasterControls.
void SetMasterMode(bool bMaster);
void HidePasswordBox();
// The room list and user list screens shown.
void ShowRoomAndUserLists();
// The room list's page buttons blink for five seconds (a refused join).
void StartRoomListBlink();
// The room lobby screen's join state value back to 0.
void ResetRoomLobbyState();
// The HUD with its in-game flag, shown.
void ShowHud(bool bInGame);
// Leaving a room as an observer: the level panel shown; the screen damage effect's values
// cleared and its effects 4, 2 and 5 stopped; the room password box, result window, ready
// banner, score board and sliding notice hidden; the room lobby and the panel hidden and the
// room list and user list shown; the panel's selection reset.
void LeaveRoomAsObserver();
// Leaving a room as a player: a further lobby dialog hidden; the equipment preview freed and the
// equipment grid and spawn map hidden; the room password box, result window, ready banner,
// score board, sliding notice and help pages hidden; the options page of game settings disabled;
// the room lobby and panel hidden, the room list and user list shown, the panel's selection
// reset, the level panel shown; the screen damage effect's values cleared; g_bZoomed cleared
// and g_fFieldOfView back to 60.
void LeaveRoomAsPlayer();
// The players the room lobby shows.
int ShownPlayerCount();
// A coloured line in the room lobby's chat.
void AddRoomLobbyChat(const char* szText, int r, int g, int b);
// True while the invitation box, the room creation screen, the training screen and the
// equipment grid are all hidden.
bool CanShowInvitation();
// The invitation box: title, its kind's controls, the room number and password (kept for the
// join; never shown), the text; shown and focused.
void ShowInvitation(const char* szTitle, int nKind, int nRoomNumber, const char* szPassword,
                    const char* szText);

}  // namespace LobbyScreens

namespace GameServices {

// CMineManager::Clear and CMineManager::RemoveByOwner.
void ClearMines();
void RemoveMinesOfOwner(int nSlot);
// Deletes the soldier of a room slot (an observer watching it drops it).
void DeleteSoldier(int nSlot);

}  // namespace GameServices

namespace LobbyScreens {

// The ready banner: hidden, or shown as a win or a loss.
void HideReadyBanner();
void ShowReadyBanner(bool bWin);
// The team roster hidden and its state cleared.
void HideTeamRoster();
// The round result window: the winning team and the start time; shown and focused when bShow.
void SetRoundResult(int nWinningTeam, DWORD nTime, bool bShow);

}  // namespace LobbyScreens

namespace GameServices {

// ResetGameRound: the round's state back to its start.
void ResetGameRound();
// The local soldier's looping sound and the four looping game sounds stopped.
void StopLoopingSounds();
// The round is lost or won for the local soldier: a win plays its gesture 3; a loss kills it
// (dead, pitch 0, its ragdoll taken from the physics world and posed from its bones; without a
// ragdoll it plays its death animation).
void EndRoundForLocalSoldier(bool bWin);
// The living soldier of a room slot dies at the round's end: in mode 0 or 5 one of three random
// death animations on both channels (blend 0.15 s), in modes 1, 2 and 3 animations 155, 156 and
// 160; then sub-state 0, action state 3 (dead), mode 0 and pitch 0.
void KillSoldierAtRoundEnd(int nSlot);

}  // namespace GameServices

namespace LobbyScreens {

// CScoreBoardWnd::SetState(5), focused: it shows the room's team values and the slots' scores.
void ShowScoreBoard();
// CGameResultWnd::SetState(5), focused: the window keeps the time it opened, the winner flag and
// that a round result opened it.
void ShowGameResult(DWORD nTime, bool bWinner);
// A result window still counting down its seconds brought back in front of the screens shown
// after it (the room lobby the game's end shows), its keys left where they are.
void KeepGameResultInFront();
// CTimedMessageBox: the title (empty or null: the box's own name) and the text, shown and
// focused; it closes by itself.
void ShowTimedMessage(const char* szTitle, const char* szText);
// CItemListDlg: the selected row of the item list (-1 for none), and the selection cleared.
int ItemListSelection();
void ClearItemListSelection();

}  // namespace LobbyScreens
