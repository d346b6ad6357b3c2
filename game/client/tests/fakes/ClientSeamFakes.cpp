#include "game/client/tests/fakes/ClientSeamFakes.h"

#include "engine/services/LevelPanel.h"
#include "engine/services/RoomScreens.h"
#include "game/app/AppOwners.h"
#include "game/app/GameKeys.h"
#include "game/client/ClientUIRows.h"
#include "game/loading/LoadingOwners.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/services/UIManager.h"
#include "net/services/BattleNotice.h"
#include "net/services/CommandServices.h"
#include "net/services/EquipGrid.h"
#include "net/services/GameStateServices.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomDialogs.h"
#include "net/services/RoomServices.h"
#include "net/services/SessionScreens.h"
#include "net/services/SpawnMapWnd.h"
#include "net/services/TrainingMapNames.h"
#include "physics/glue/Framemove.h"
#include "physics/glue/UnitSync.h"
#include "physics/glue/UnitTrace.h"
#include "physics/glue/VehicleCamera.h"
#include "physics/services/GlueFrame.h"
#include "physics/world/UnitWeapon.h"
#include "render/services/DamageEffectServices.h"
#include "render/services/OverlayServices.h"
#include "screens/lobby/LobbyMenu.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/NameTagServices.h"
#include "soldier/services/SoldierSession.h"
#include "ui/font/GUIFont.h"
#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/WindowManager.h"

#include <cstdio>

namespace {
client_fakes::CState s_state;
CGUIFont s_font(nullptr, nullptr);

void Record(const char* szName, long long nValue) {
    char sz[96];
    std::snprintf(sz, sizeof sz, "%s 0x%llX", szName, nValue);
    s_state.calls.emplace_back(sz);
}
}  // namespace

client_fakes::CState& client_fakes::State() {
    return s_state;
}
void client_fakes::Reset() {
    s_state = CState{};
}

int client_fakes::GlyphWidth(const char* p) {
    if (*p == '#') return 1000;
    return (static_cast<unsigned char>(*p) & 0x80) ? 20 : 10;
}

CGUISkin g_GUISkin;
bool g_bUICreated = false;

// The real notice needs the real windows; these tests record the announcement instead.
void LobbyScreens::ShowPrizeNotice(const char*, const char*, const char*, int nValue) {
    Record("LobbyScreens::ShowPrizeNotice", nValue);
}
// The in-game notice is screens/ingame's: a notice in a battle is recorded.
void LobbyScreens::ShowBattleNotice(const char*) {
    Record("LobbyScreens::ShowBattleNotice", 0);
}
// The announcement box and the item list screen are screens/shop's: the announcement is recorded,
// and no item list entry is ever selected here.
void LobbyScreens::ShowAnnouncement(const char*, const char*) {
    Record("LobbyScreens::ShowAnnouncement", 0);
}
int LobbyScreens::ItemListSelection() {
    return -1;
}
void LobbyScreens::ClearItemListSelection() {}
// The chat's lines and whisper partners belong to the panels as well: no chat box exists here.
void UI::AddChatLine(const char*, int, int, int, int) {}
void UI::AddWhisperName(const char*) {}

// The real info panels need the real windows too: the clock's and the quick select's calls are
// recorded, and neither panel is ever on the screen.
void LobbyScreens::SetGameTimer(int nSeconds, int, int) {
    Record("LobbyScreens::SetGameTimer", nSeconds);
}
void LobbyScreens::ClearGameTimer() {
    Record("LobbyScreens::ClearGameTimer", 0);
}
void SessionScreens::ClearRoundClock() {
    Record("SessionScreens::ClearRoundClock", 0);
}
void CommandScreens::ShowQuickSelect(bool bShow) {
    Record("CommandScreens::ShowQuickSelect", bShow ? 1 : 0);
}
void HideLevelPanel() {
    Record("HideLevelPanel", 0);
}
void ShowLevelPanel() {
    Record("ShowLevelPanel", 0);
}
void RoomServices::HideLevelPanel() {
    Record("RoomServices::HideLevelPanel", 0);
}
bool Owners::IsLevelPanelShown() {
    return false;
}
bool Owners::IsQuickSelectShown() {
    return false;
}

// The real boxes (screens/lobby) need the real windows; these tests record what they would show.
void SessionScreens::ShowMessageBox(const char*) {
    s_state.calls.emplace_back("SessionScreens::ShowMessageBox");
}
void SessionScreens::ShowWarning(const char*) {
    s_state.calls.emplace_back("SessionScreens::ShowWarning");
}
int SessionScreens::ShowConfirm(const char*, const char*, UINT uFlags) {
    Record("SessionScreens::ShowConfirm", uFlags);
    return -1;  // no box, no answer
}
void LobbyScreens::ShowTimedMessage(const char*, const char*) {
    s_state.calls.emplace_back("LobbyScreens::ShowTimedMessage");
}
// The room password and invitation boxes: no box is there to hide or to show an invitation in.
void LobbyScreens::HidePasswordBox() {
    s_state.calls.emplace_back("LobbyScreens::HidePasswordBox");
}
bool LobbyScreens::CanShowInvitation() {
    return false;
}
void LobbyScreens::ShowInvitation(const char*, int, int, const char*, const char*) {
    s_state.calls.emplace_back("LobbyScreens::ShowInvitation");
}
void CommandScreens::ShowMessageBox(const char*, const char*) {
    s_state.calls.emplace_back("CommandScreens::ShowMessageBox");
}
// The options screen is the lobby screens' own: these tests make none, so nothing is selected,
// enabled or locked, and the room steps find no screen to hide.
CBaseDlg* RoomDialogs::GetOptionDlg() {
    return nullptr;
}
void SessionScreens::SetGoreSelection(int nIndex) {
    Record("SessionScreens::SetGoreSelection", nIndex);
}
void CommandScreens::HideGameReadyForRound() {
    s_state.calls.emplace_back("CommandScreens::HideGameReadyForRound");
}
// The ready banner, the team roster and the HUD's values are the in-game screens' own: recorded.
void LobbyScreens::HideReadyBanner() {
    s_state.calls.emplace_back("LobbyScreens::HideReadyBanner");
}
void LobbyScreens::ShowReadyBanner(bool bWin) {
    Record("LobbyScreens::ShowReadyBanner", bWin ? 1 : 0);
}
void LobbyScreens::HideTeamRoster() {
    s_state.calls.emplace_back("LobbyScreens::HideTeamRoster");
}
// The round result and the score board are the in-game screens' too: recorded.
void LobbyScreens::SetRoundResult(int nWinningTeam, DWORD, bool) {
    Record("LobbyScreens::SetRoundResult", nWinningTeam);
}
void LobbyScreens::ShowGameResult(DWORD, bool bWinner) {
    Record("LobbyScreens::ShowGameResult", bWinner ? 1 : 0);
}
void LobbyScreens::ShowScoreBoard() {
    s_state.calls.emplace_back("LobbyScreens::ShowScoreBoard");
}
void DamageEffectServices::HideScoreBoard() {
    s_state.calls.emplace_back("DamageEffectServices::HideScoreBoard");
}
void CommandScreens::SwitchHudIndicator(int nIndicator, bool) {
    Record("CommandScreens::SwitchHudIndicator", nIndicator);
}
void Hud::SetGameValue(int nValue) {
    Record("Hud::SetGameValue", nValue);
}
void Hud::SetSecondGameValue(int nValue) {
    Record("Hud::SetSecondGameValue", nValue);
}
void Hud::SetBombSeconds(int nSeconds) {
    Record("Hud::SetBombSeconds", nSeconds);
}
void Owners::DisableOptionControls() {
    s_state.calls.emplace_back("Owners::DisableOptionControls");
}
void ShopScreens::ShowMessageBox() {
    s_state.calls.emplace_back("ShopScreens::ShowMessageBox");
}
void ShopScreens::ShowResultControls() {
    s_state.calls.emplace_back("ShopScreens::ShowResultControls");
}
void ShopScreens::ShowItemView() {
    s_state.calls.emplace_back("ShopScreens::ShowItemView");
}
void ShopScreens::ResetToTab(int) {
    s_state.calls.emplace_back("ShopScreens::ResetToTab");
}
void ShopScreens::HideLobbyDialog() {
    s_state.calls.emplace_back("ShopScreens::HideLobbyDialog");
}
// The exit, quit and warning boxes' screen changes (screens/lobby) and the game keys' boxes need the
// real windows as well: recorded.
void SessionScreens::HideLobbyScreens() {
    s_state.calls.emplace_back("SessionScreens::HideLobbyScreens");
}
void LobbyScreens::LeaveRoomAsObserver() {
    s_state.calls.emplace_back("LobbyScreens::LeaveRoomAsObserver");
}
void LobbyScreens::LeaveRoomAsPlayer() {
    s_state.calls.emplace_back("LobbyScreens::LeaveRoomAsPlayer");
}
void RoomServices::RestoreLobbyScreens() {
    s_state.calls.emplace_back("RoomServices::RestoreLobbyScreens");
}
void Owners::ShowQuitDialog() {
    s_state.calls.emplace_back("Owners::ShowQuitDialog");
}
void Owners::ToggleExitDialog(const char* szTextId) {
    s_state.calls.emplace_back(std::string("Owners::ToggleExitDialog ") + szTextId);
}

// The room settings panel (screens/lobby) needs the real windows too: no panel exists here, so the
// relayed settings land nowhere and nothing is hidden.
void CommandScreens::SetPanelMap(int) {}
void CommandScreens::SetPanelMode(int) {}
void CommandScreens::SetPanelRuleA(int) {}
void CommandScreens::SetPanelTime(int) {}
void CommandScreens::SetPanelKill(int) {}
CBaseDlg* RoomDialogs::GetRoomSettingPanel() {
    return nullptr;
}
void HideRoomSettingPanel() {}

int GUI::Initialize(CRenderer*, HWND) {
    s_state.calls.emplace_back("GUI::Initialize");
    return 1;
}
int GUI::Shutdown() {
    s_state.calls.emplace_back("GUI::Shutdown");
    return 1;
}
int GUI::MsgProc(HWND, UINT msg, WPARAM, LPARAM) {
    Record("GUI::MsgProc", msg);
    if (s_state.onGuiMessage) s_state.onGuiMessage(msg);
    return s_state.nGuiAnswer;
}
CIMEInput* GUI::GetIME() {
    return s_state.pIme;
}

// No window exists in these tests, so there is nothing to draw, nothing shown and no texture; no
// text is drawn either.
int GUI::RenderAll(CRenderer*) {
    return 0;
}
CGUIWindow* GUI::GetVisibleWindows(std::vector<CGUIWindow*>&) {
    return nullptr;
}
int GUI::ListVisibleWindowIds(int*, int) {
    return 0;
}
int GUI::LoadTexture(CRenderer*, const char*) {
    return -1;
}
CBaseTexture* GUI::GetTexture(int) {
    return nullptr;
}
int GUI::BeginText(CRenderer*) {
    return 1;
}
void GUI::EndText(CRenderer*) {}
void GUI::DrawTextAt(int, int, const char*, CGUIFont*, int, int, int, DWORD, int, int, int) {}
void GUI::DrawText(CRectangle*, const char*, CGUIFont*, int, int, int, DWORD, int, int, int) {}
CGUIFont* CGUISkin::GetNormalFont() const {
    return nullptr;
}
CGUIFont* CGUISkin::GetBoldFont() const {
    return nullptr;
}
int CGUISkin::CreateFonts(CRenderer*, HWND) {
    return 1;
}
CGUIFont* CGUISkin::GetHeadlineFont() const {
    return s_state.bFont ? &s_font : nullptr;
}
int CGUIFont::GetBreakIndex(const char* szText, int nLimit) const {
    int nWidth = 0;
    for (const char* p = szText; *p;) {
        if (*p == '\n') return static_cast<int>(p - szText);
        nWidth += client_fakes::GlyphWidth(p);
        if (nWidth > nLimit) return static_cast<int>(p - szText);
        p += ((static_cast<unsigned char>(*p) & 0x80) && p[1]) ? 2 : 1;
    }
    return -1;
}

void UI::LoadUITextures() {}
// The rows need the real screens; these tests record that start-up registers them first.
void RegisterClientUIRows() {
    s_state.calls.emplace_back("RegisterClientUIRows");
}
int UI::CreateAllUI() {
    s_state.calls.emplace_back("UI::CreateAllUI");
    return 1;
}
int UI::DestroyAllUI() {
    s_state.calls.emplace_back("UI::DestroyAllUI");
    return 1;
}

int Physic::GetLocalSeat(CPhysicUnit*) {
    return s_state.nLocalSeat;
}
bool Physic::GetSeatWeaponMuzzles(CPhysicUnit*, int, int, int* pnBytes, uint16_t* pnCounter) {
    if (!s_state.bWeaponEntry) return false;
    *pnBytes = s_state.nMuzzleBytes;
    *pnCounter = s_state.nShotCounter;
    return true;
}
std::int16_t Physic::FireUnitWeapon(CPhysicUnit*, int nSeat, int nRow, int nMuzzle, int nShooter,
                                    std::uint8_t) {
    s_state.fires.push_back({nSeat, nRow, nMuzzle, nShooter});
    return 1;
}
// The glue's frame entries stand still here: the loop's tests run without a physics world, and
// the real entries would bring the unit weapons whose stand-ins are above. The vehicle camera and
// the unit in sight are the real ones (the client's unit answers use the camera's mode and angles);
// without a world they place no camera and find no unit.
std::int16_t Physic::Framemove() {
    return 0;
}
std::int16_t Physic::Update(float, const CFrustum*) {
    return 0;
}
// The round reset's units (the real one beside Framemove): no world, nothing to put back.
std::int16_t Physic::ResetAllUnits() {
    return 0;
}
std::int32_t Physic::UpdateUnitSync() {
    return 0;
}
void Physic::SendUnitState(std::int32_t) {}

// The game keys stand in here, so their view mode of a ridden unit does too (the render passes read
// it; the soldier list resets it when the watching ends).
int g_nVehicleViewMode = 0;
void OnKeyDown(WPARAM nKey, LPARAM) {
    Record("OnKeyDown", static_cast<long long>(nKey));
}
void OnKeyUp(WPARAM nKey) {
    Record("OnKeyUp", static_cast<long long>(nKey));
}

// The headline font's texts: the band and the name tags draw nothing in the loop tests.
bool Owners::HasMessageFont() {
    return false;
}
bool Owners::IsResultWindowShown() {
    return false;
}
void Owners::DrawSystemMessage(float, float, float, float, const char*) {}
void GameGlue::DrawHeadlineText(float, float, const char*, std::uint32_t, float, std::uint32_t) {}
float GameGlue::GetHeadlineFontHeight() {
    return 0.0f;
}
void GameGlue::FlushHeadlineFont() {}
float SoldierApp::GetHeadlineTextWidth(const char*, float) {
    return 0.0f;
}

// The screens do not exist in these programs (their getters answer null), so nothing reaches this
// but the link of the room flows' hide step; a call is still recorded.
void CBaseDlg::SetStateImmediate(int nState) {
    Record("CBaseDlg::SetStateImmediate", nState);
}

void SessionScreens::HideLogin() {
    s_state.calls.emplace_back("SessionScreens::HideLogin");
}
// The lobby menu bar is the lobby screens'; the window procedure's tests see what reached it.
int OnLobbyMenuClick(WPARAM, LPARAM lParam) {
    Record("OnLobbyMenuClick", lParam);
    return 0;
}

// The real server list (screens/lobby) needs the real windows; these tests record what it is asked
// and keep the channel it would choose.
int g_ChannelType = -1;
void SessionScreens::ResetServers() {
    s_state.calls.emplace_back("SessionScreens::ResetServers");
}
void SessionScreens::AddServer(int nServerId, const char*, const char*, int16_t, int16_t, int16_t) {
    Record("SessionScreens::AddServer", nServerId);
}
void SessionScreens::ShowServerList() {
    s_state.calls.emplace_back("SessionScreens::ShowServerList");
}
// The nickname box and the charge page's browser are the lobby screens' (screens/lobby, linked by the
// program through the client's owner links); what reaches them is recorded.
void SessionScreens::ShowChangeNick(const char*) {
    s_state.calls.emplace_back("SessionScreens::ShowChangeNick");
}
void ShopScreens::AnswerChangeNick(const char*) {
    s_state.calls.emplace_back("ShopScreens::AnswerChangeNick");
}
void Owners::HideWebBrowser() {
    s_state.calls.emplace_back("Owners::HideWebBrowser");
}
CBaseTexture* OverlayServices::GetAircraftSightAtlas() {
    return nullptr;  // the display's atlas is not loaded without its window
}
bool OverlayServices::IsServerListShown() {
    return false;
}
// The room list (screens/lobby): never shown here; what the handlers ask of it is recorded.
bool OverlayServices::IsRoomListShown() {
    return false;
}
void LobbyScreens::ShowLobbyLists() {
    s_state.calls.emplace_back("LobbyScreens::ShowLobbyLists");
}
void LobbyScreens::ShowRoomAndUserLists() {
    s_state.calls.emplace_back("LobbyScreens::ShowRoomAndUserLists");
}
void LobbyScreens::AddTrainingMapName(const char*) {
    s_state.calls.emplace_back("LobbyScreens::AddTrainingMapName");
}
void LobbyScreens::StartRoomListBlink() {
    s_state.calls.emplace_back("LobbyScreens::StartRoomListBlink");
}
void LobbyScreens::AddRoomListChat(const char*) {
    s_state.calls.emplace_back("LobbyScreens::AddRoomListChat");
}

// The real room lobby (screens/lobby) needs the real windows; these tests record what it is asked,
// show no players and have no screen to hide.
void LobbyScreens::SetSlotHighlight(int nSlot, int) {
    Record("LobbyScreens::SetSlotHighlight", nSlot);
}
void LobbyScreens::ShowRoom(int, int, int, int, int, int nOwnTeam, bool) {
    Record("LobbyScreens::ShowRoom", nOwnTeam);
}
void LobbyScreens::SetMasterMode(bool bMaster) {
    Record("LobbyScreens::SetMasterMode", bMaster ? 1 : 0);
}
int LobbyScreens::ShownPlayerCount() {
    return 0;
}
void LobbyScreens::AddRoomLobbyChat(const char*, int, int, int) {
    s_state.calls.emplace_back("LobbyScreens::AddRoomLobbyChat");
}
void LobbyScreens::ResetRoomLobbyState() {
    s_state.calls.emplace_back("LobbyScreens::ResetRoomLobbyState");
}
void LobbyScreens::ShowRoomLobbyAfterGame() {
    s_state.calls.emplace_back("LobbyScreens::ShowRoomLobbyAfterGame");
}
void LobbyScreens::KeepGameResultInFront() {}  // no window order here
void CommandScreens::SetLobbyLayout(int nTeam) {
    Record("CommandScreens::SetLobbyLayout", nTeam);
}
void CommandScreens::SetLobbyHold(int nValue) {
    Record("CommandScreens::SetLobbyHold", nValue);
}
void CommandScreens::AddLobbyTimeLine(const char*) {
    s_state.calls.emplace_back("CommandScreens::AddLobbyTimeLine");
}
CBaseDlg* RoomDialogs::GetRoomLobbyDlg() {
    return nullptr;
}
void HideRoomLobby() {
    s_state.calls.emplace_back("HideRoomLobby");
}

// The loop runs without the shop screens: there is no equipment grid, so the branch stays 0 and
// nothing holds a preview soldier.
CEquipGrid* CEquipGrid::GetInstance() {
    return nullptr;
}
int CEquipGrid::FreePreview() {
    return 1;
}
int CEquipGrid::GetCurrentBranch() const {
    return 0;
}
void CEquipGrid::SetCurrentBranch(int) {}
void CEquipGrid::SetSelectedSlot(int) {}
int CEquipGrid::RebuildPreview() {
    return 1;
}
int CEquipGrid::InvalidateDeviceObjects() {
    return 1;
}
int CEquipGrid::RestoreDeviceObjects(CRenderer*) {
    return 1;
}
void CEquipGrid::InvalidateInstanceDeviceObjects() {}
void CEquipGrid::RestoreInstanceDeviceObjects(CRenderer*) {}
bool DamageEffectServices::IsEquipGridVisible() {
    return false;
}
void DamageEffectServices::RebuildEquipPreview() {}

// Nor is the spawn map: the loop finds no window, and the respawn choice is kept here as the
// window would keep it (its button state and the chosen area).
namespace {
int s_nRespawnState = 0;
int s_nChosenSpawnArea = -1;
}  // namespace
CSpawnMapWnd* CSpawnMapWnd::GetInstance() {
    return nullptr;
}
void RoomServices::SetRespawnCountdown(int) {}
int RoomServices::GetChosenSpawnArea() {
    return s_nChosenSpawnArea;
}
void RoomServices::SetChosenSpawnArea(int nArea) {
    s_nChosenSpawnArea = nArea < 0 ? -1 : nArea;
}
int RoomServices::GetLocalRespawnState() {
    return s_nRespawnState;
}
void RoomServices::SetLocalRespawnState(int nState) {
    s_nRespawnState = nState;
}
void CommandScreens::ClearSpawnMapValue() {
    s_nRespawnState = 0;
}
void CommandScreens::ShowEquipForRound(bool) {}
// No display keeps the first-start flag here: every round start enters at once.
bool CommandGame::IsEquipAtStart() {
    return false;
}
void CommandGame::ClearEquipAtStart() {
    s_state.calls.emplace_back("CommandGame::ClearEquipAtStart");
}
int DamageEffectServices::GetSpawnRespawnValue() {
    return -1;  // no window for the death timer to open
}
void DamageEffectServices::ShowRespawnScreens(int, int) {}

// The heads-up display is not made in these tests (the in-game windows' stand-ins answer for it):
// its lines and bar are recorded.
void CommandScreens::AddHudMessage(const char* szText, int, int, int) {
    s_state.calls.emplace_back(std::string("CommandScreens::AddHudMessage ") + szText);
}
void CommandScreens::AddGameEvent(int nKind, const CVector3&) {
    Record("CommandScreens::AddGameEvent", nKind);
}
void CommandScreens::SetPickupText(const char* szText) {
    s_state.calls.emplace_back(std::string("CommandScreens::SetPickupText ") + szText);
}
void CommandScreens::AddKill(const char* szAttacker, int, const char* szVictim, bool, bool, bool) {
    s_state.calls.emplace_back(std::string("CommandScreens::AddKill ") + szAttacker + " " + szVictim);
}
void Hud::AddMessageLine(const char* szText, int, int, int) {
    s_state.calls.emplace_back(std::string("Hud::AddMessageLine ") + szText);
}
void LobbyScreens::ShowHud(bool bInGame) {
    Record("LobbyScreens::ShowHud", bInGame ? 1 : 0);
}
void SoldierHud::ShowWeaponBar(int nSlot) {
    Record("SoldierHud::ShowWeaponBar", nSlot);
}
