#pragma once
// What the in-game command handlers ask of the screens and the game above them: the HUD, the room
// lobby and its settings panel, the spawn map, the equipment grid and the quick select panel, the
// warning loops, one-shot sounds and the music state, the camera shake, the view and the
// ammunition store. The owners define these; the command tests link recording fakes.
//
// Main thread only. Texts are code-page bytes.
#include "engine/math/Vector3.h"

namespace CommandScreens {

// CHudWnd::AddMessageLine: one message line in the colour.
void AddHudMessage(const char* szText, int r, int g, int b);
// CHudWnd::AddGameEvent: a marker of the kind at the point.
void AddGameEvent(int nKind, const CVector3& vPosition);
// The HUD's pick-up text, cut at the HUD's buffer.
void SetPickupText(const char* szText);
// One of the HUD's two supply indicators (0 the ammunition box, 1 the repair box) switched: from on
// to off its countdown restarts (20 and 2 seconds); switched on, its countdown and timer clear.
void SwitchHudIndicator(int nIndicator, bool bOn);
// CHudWnd::AddKill: one kill-feed entry.
void AddKill(const char* szAttacker, int nWeaponIndex, const char* szVictim, bool bHead, bool bExplosive,
             bool bFriendly);
// CRoomLobbyDlg::SetModeLayout: 1 shows the second team's layout, 0 the first's.
void SetLobbyLayout(int nTeam);
// CRoomLobbyDlg's hold value and its time list (AddString, then ScrollTo(-2)).
void SetLobbyHold(int nValue);
void AddLobbyTimeLine(const char* szText);
// CRoomSettingPanel's choices.
void SetPanelMap(int nValue);
void SetPanelMode(int nValue);
void SetPanelRuleA(int nValue);
void SetPanelTime(int nValue);
void SetPanelKill(int nValue);
// CSpawnMapWnd's pending value cleared.
void ClearSpawnMapValue();
// The round's equipment screens for a player entering it: the equipment grid's preview rebuilt,
// the grid shown at (16, 55), the spawn map shown, the equipment screens' display flag set from
// bOneFlag (rooms of kind 1).
void ShowEquipForRound(bool bOneFlag);
// CQuickSelectPanel shown or hidden.
void ShowQuickSelect(bool bShow);
// CGameReadyWnd::SetState(0), and the options screen's in-game control switched on.
void HideGameReadyForRound();
// A message box with its caption (MB_OK).
void ShowMessageBox(const char* szText, const char* szCaption);

}  // namespace CommandScreens

namespace CommandGame {

// The looping warning sounds (128 vehicle low health, 129 soldier low health): started once,
// stopped, and whether one plays.
void StartWarningLoop(int nSound);
void StopWarningLoop(int nSound);
[[nodiscard]] bool IsWarningLoopPlaying(int nSound);
// One-shot sounds of sound list 0, at a point or plain.
void PlaySound3D(int nSound, const CVector3& vPosition);
void PlaySound2D(int nSound);
// CSoundManager::Play2D_Sound of the sound table's entry.
void PlayTableSound2D(int nEntry);
// The application object's display flag, which the soldier code sets and clears as well: cleared.
void ClearDisplayFlag();
// The music state (-1 none, 2 losing, 3 winning a point); the music timer becomes 3.0 when the
// state changes.
void SetMusicState(int nState);
// AddCameraShake: kind, strength, rate (amplitude), lifetime and decay.
void AddCameraShake(int nKind, float fStrength, float fRate, float fLifetime, float fDecay);
// CAmmoInventory::Refill with flag 1 when the store exists.
void RefillAmmo();
// The fog's far distance (g_fFogFar) and whether a point lies in the view frustum (g_Frustum).
[[nodiscard]] float GetFogFar();
[[nodiscard]] bool IsInViewFrustum(const CVector3& vPoint);
// The local view: yaw in degrees, pitch offset 0.
void SetViewYaw(float fYaw);
// The soldier code's local vehicle-control values back to their start: three flags 0, two values
// 5.0, four values 0, one index -1.
void ResetVehicleControl();
// The equipment-at-start flag of the round.
[[nodiscard]] bool IsEquipAtStart();
void ClearEquipAtStart();
// The bomb round's chosen bomb target back to -1 and its planting timer to 0.
void ResetBombPlanting();
// The one-objective round: the current objective's number, and its owner.
[[nodiscard]] int GetObjectiveNumber();
void SetObjectiveOwner(int nOwner);
// FlashControlPoint: the point flashes on the map.
void FlashControlPoint(int nPoint);

}  // namespace CommandGame
