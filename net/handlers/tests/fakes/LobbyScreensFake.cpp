/*
 * Records the calls made to the lobby screens, the chat, the round and soldier services and the
 * character data, and holds the state that the fakes share. Actions append a text to
 * session_fakes::Calls(), while queries such as the shown player count read the single State
 * behind Get(). Applied character states are the exception: they are kept as data in that State. A
 * test calls Reset() first, then sets the answers it wants, since Reset() would wipe them.
 */
#include "net/handlers/tests/fakes/LobbyScreensFake.h"

#include "engine/renderer/Renderer.h"
#include "net/services/BattleNotice.h"
#include "net/services/LobbyScreens.h"
#include "net/session/tests/fakes/GameRendererFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <cstdio>
#include <cstring>
#include <string>

using session_fakes::Calls;

namespace lobby_fakes {

CRenderer& Renderer() {
    return room_fakes::Renderer();
}

State& Get();

// Assigning a fresh State brings back the default of each field, so a field added with an
// initializer needs no line here. The recorded Calls() are not emptied by this function itself.
void Reset() {
    Get() = State{};
    std::memset(Renderer().m_strDebugText, 0, sizeof Renderer().m_strDebugText);
    g_ChannelType = -1;
}

}  // namespace lobby_fakes

namespace UI {

// Weak, as the room lobby's below: a program with the chat's own lines (ui/panels) takes those.
__attribute__((weak)) void AddChatLine(const char* szText, int r, int g, int b, int) {
    // The buffer holds just the prefix, at most 45 characters with three 11-character numbers. The
    // text is added as a std::string, so its length does not matter. The unnamed last argument is
    // not recorded.
    char sz[64];
    std::snprintf(sz, sizeof sz, "ChatLine %d %d %d ", r, g, b);
    Calls().push_back(sz + std::string(szText));
}
__attribute__((weak)) void AddWhisperName(const char* szName) {
    Calls().push_back(std::string("Whisper ") + szName);
}

}  // namespace UI

namespace LobbyScreens {

void ShowAnnouncement(const char* szTitle, const char* szText) {
    Calls().push_back(std::string("Announce ") + szTitle + "|" + szText);
}
__attribute__((weak)) void ShowPrizeNotice(const char* szServer, const char* szNickname, const char* szPrize, int nValue) {
    Calls().push_back(std::string("PrizeNotice ") + szServer + "|" + szNickname + "|" + szPrize + "|" +
                      std::to_string(nValue));
}
__attribute__((weak)) void ShowBattleNotice(const char* szText) {
    Calls().push_back(std::string("BattleNotice ") + szText);
}
void SetGameTimer(int nSeconds, int nMinutes, int nHours) {
    char sz[64];
    std::snprintf(sz, sizeof sz, "GameTimer %d %d %d", nSeconds, nMinutes, nHours);
    Calls().push_back(sz);
}
void ClearGameTimer() {
    Calls().push_back("ClearGameTimer");
}
void SetSendStateInterval(float fSeconds) {
    char sz[64];
    // Two decimals are kept, so 0.5 gives "SendInterval 0.50" and smaller differences do not show.
    std::snprintf(sz, sizeof sz, "SendInterval %.2f", fSeconds);
    Calls().push_back(sz);
}
// The room lobby's answers are weak here and in the other recorders of the room lobby below: a
// program with the real screen (screens/lobby) takes its answers in their place.
__attribute__((weak)) void SetSlotHighlight(int nSlot, int nValue) {
    char sz[64];
    std::snprintf(sz, sizeof sz, "Highlight %d %d", nSlot, nValue);
    Calls().push_back(sz);
}
__attribute__((weak)) void ShowRoomLobbyAfterGame() {
    Calls().push_back("RoomLobbyAfterGame");
}

void KeepGameResultInFront() {}  // no window order here

}  // namespace LobbyScreens

namespace lobby_fakes {

// The static is built on the first call, so the state is ready however early a caller asks, and
// all the fakes share this one object.
State& Get() {
    static State state;
    return state;
}

}  // namespace lobby_fakes

namespace LobbyScreens {

__attribute__((weak)) void ShowRoom(int nRoomKind, int nMapIndex, int nRuleA, int nRuleB, int nRuleC, int nOwnTeam,
              bool bKeepPasswordBox) {
    char sz[96];
    // ShowRoom(1, 2, 3, 4, 5, 0, true) gives "ShowRoom 1 2 3 4 5 team 0 keep". The longest
    // possible text is 90 characters, which fits the buffer with its terminator.
    std::snprintf(sz, sizeof sz, "ShowRoom %d %d %d %d %d team %d%s", nRoomKind, nMapIndex, nRuleA, nRuleB,
                  nRuleC, nOwnTeam, bKeepPasswordBox ? " keep" : "");
    Calls().push_back(sz);
}
__attribute__((weak)) void SetMasterMode(bool bMaster) {
    Calls().push_back(std::string("MasterMode ") + (bMaster ? "1" : "0"));
}
__attribute__((weak)) void ResetRoomLobbyState() {
    Calls().push_back("ResetRoomLobbyState");
}
void ShowHud(bool bInGame) {
    Calls().push_back(std::string("ShowHud ") + (bInGame ? "1" : "0"));
}
__attribute__((weak)) int ShownPlayerCount() {
    return lobby_fakes::Get().shownPlayers;
}
__attribute__((weak)) void AddRoomLobbyChat(const char* szText, int r, int g, int b) {
    char sz[64];
    std::snprintf(sz, sizeof sz, "RoomLobbyChat %d %d %d ", r, g, b);
    Calls().push_back(sz + std::string(szText));
}

}  // namespace LobbyScreens

namespace GameServices {

void ClearMines() {
    Calls().push_back("ClearMines");
}
void RemoveMinesOfOwner(int nSlot) {
    Calls().push_back("RemoveMines " + std::to_string(nSlot));
}
// The soldier's flag in State stays as it was, so HasChar keeps its answer until the test changes
// the flag.
void DeleteSoldier(int nSlot) {
    Calls().push_back("DeleteSoldier " + std::to_string(nSlot));
}

}  // namespace GameServices

namespace CharData {

bool HasChar(int nSlot) {
    // The range is tested before the array is read, so slots -1 and 32 give false instead of an
    // access outside the 32 flags.
    return nSlot >= 0 && nSlot < 32 && lobby_fakes::Get().soldiers[nSlot];
}
void ApplyNetState(int nSlot, const NetCharState& state, float fSmoothTime) {
    // The whole state is stored so that a test can compare its fields. No text is recorded, so
    // Calls() does not show where this came among other calls.
    lobby_fakes::Get().applied.push_back({nSlot, state, fSmoothTime});
}

}  // namespace CharData

namespace CharData {

void FireWeapon(int nSlot, int nShotValue, int nValue0, int nValue1) {
    char sz[64];
    std::snprintf(sz, sizeof sz, "FireWeapon %d %d %d %d", nSlot, nShotValue, nValue0, nValue1);
    Calls().push_back(sz);
}

}  // namespace CharData

namespace LobbyScreens {

void HideReadyBanner() {
    Calls().push_back("HideReadyBanner");
}
void ShowReadyBanner(bool bWin) {
    Calls().push_back(std::string("ReadyBanner ") + (bWin ? "win" : "loss"));
}
void HideTeamRoster() {
    Calls().push_back("HideTeamRoster");
}
void SetRoundResult(int nWinningTeam, DWORD nTime, bool bShow) {
    char sz[64];
    // The cast makes the DWORD match %u on any platform. Team 1 at time 5000 gives "RoundResult 1
    // 5000 shown", or the same without " shown" when bShow is false.
    std::snprintf(sz, sizeof sz, "RoundResult %d %u%s", nWinningTeam, static_cast<unsigned>(nTime),
                  bShow ? " shown" : "");
    Calls().push_back(sz);
}

}  // namespace LobbyScreens

namespace GameServices {

void ResetGameRound() {
    Calls().push_back("ResetGameRound");
}
void StopLoopingSounds() {
    Calls().push_back("StopLoopingSounds");
}
void EndRoundForLocalSoldier(bool bWin) {
    Calls().push_back(std::string("LocalSoldier ") + (bWin ? "win" : "loss"));
}
void KillSoldierAtRoundEnd(int nSlot) {
    Calls().push_back("KillSoldier " + std::to_string(nSlot));
}

}  // namespace GameServices

namespace LobbyScreens {

void ShowScoreBoard() {
    Calls().push_back("ShowScoreBoard");
}
void ShowGameResult(DWORD nTime, bool bWinner) {
    char sz[64];
    std::snprintf(sz, sizeof sz, "GameResult %u %s", static_cast<unsigned>(nTime),
                  bWinner ? "winner" : "loser");
    Calls().push_back(sz);
}

int ItemListSelection() {
    return lobby_fakes::Get().itemListSelection;
}
void ClearItemListSelection() {
    // The selection is changed as well as recorded, so a later ItemListSelection() returns -1, as
    // it does after Reset().
    lobby_fakes::Get().itemListSelection = -1;
    Calls().push_back("ClearItemListSelection");
}

}  // namespace LobbyScreens
