#pragma once
// What the game-state and shop handlers ask of the modules above them: the physics units of the
// world, the soldiers, the explosion effects and the camera shake, the placed explosives
// (CMineManager), the HUD's game values and the shop screens. Their owners define these; the
// network tests link recording fakes.
//
// Main thread only. Positions are game units; texts are code-page bytes.
#include <cstdint>

// A unit's state as the room's snapshot (DO_GDATA_INFO) carries it.
struct UnitSnapshot {
    float control[18] = {};  // the unit's control inputs
    float position[3] = {};
    float orientation[4] = {};  // quaternion, as the physics world keeps it
    int16_t turretYaw[4] = {};  // degrees, one per seat
    int16_t turretPitch[4] = {};
};

namespace GameServices {

// The number of units of the physics world (CPhysicWorld::GetUnit answers 0 to this minus one);
// 0 without a world.
int UnitCount();
// The snapshot applied to the unit (GetUnit): control inputs (three further ones cleared),
// position and orientation as current and target, each seat's turret at yaw/360 and pitch/360
// (seats beyond the fourth keep theirs), previous controls, speed and state values, the body
// posed, the state reset and the turret joints posed. False, changing nothing, without the unit.
bool ApplyUnitSnapshot(int nUnit, const UnitSnapshot& snapshot);
// The soldier of the room slot rides the unit: when the unit exists and has a driver seat the
// soldier gets the unit and the seat, mode 3 and synchronisation counter 0, the unit's seat entry
// records the slot (only for seats 0 to 10: the unit and the seat come from the server), and a
// rider of seat 0 starts the engine sound.
void SeatSoldierOnUnit(int nSlot, int nUnit, int nSeat);
// The soldier of the room slot takes the slot's weapon: a riding soldier restarts its current
// weapon's animations on both channels; any other takes the weapon's animations and fields and
// the branch (CChar::SetBranch).
void ApplySlotWeapon(int nSlot, int nWeapon, int nBranch);
// The unit's health value (thousandths) and its fraction of the unit's maximum.
void SetUnitHealth(int nUnit, int nValue);

// The local soldier: -1 when there is none, 0 dead, 1 living.
int LocalSoldierLife();
// The soldier of the room slot plays the sound at its position; nothing without a soldier.
void PlaySoundAtSoldier(int nSlot, int nSound);
// The local soldier's looping sound: stopped; or the sound started as it when none plays.
void StopLocalLoopSound();
void StartLocalLoopSound(int nSound);

// The first idle ground explosion effect of the pool started at the position with the size and
// surface normal; false when every effect is busy.
bool StartGroundExplosion(const float* pPosition, float fSize, const float* pNormal);
// ShakeCameraByExplosion: a camera shake scaled by the camera's distance to the explosion.
void ShakeCameraByExplosion(const float* pPosition, float fStrength);
// The first idle large explosion effect (CBigExplosionEffect::Start) at the position; false when
// every one is busy.
bool StartBigExplosion(const float* pPosition);

// CMineManager::Add: a placed explosive of the kind (3 a player's, 0 the mission bomb) with its
// owner slot, serial, position, direction, item value and the two timing values.
void AddMine(int nKind, int nOwner, int nSerial, const float* pPosition, const float* pDirection,
             int16_t nItemValue, float fTimeA, float fTimeB);
// CMineManager::Remove: the first explosive with the serial.
void RemoveMine(int nSerial);

}  // namespace GameServices

namespace Hud {

// The HUD's game value, its second game value and the bomb seconds it shows.
void SetGameValue(int nValue);
void SetSecondGameValue(int nValue);
void SetBombSeconds(int nSeconds);
// CHudWnd::AddMessageLine: a coloured message line.
void AddMessageLine(const char* szText, int r, int g, int b);

}  // namespace Hud

namespace ShopScreens {

// A dialog of the room lobby hidden (the respawn of a large room closes it).
void HideLobbyDialog();
// After any item answer: the shop's buy button and the message box's OK and Cancel shown again
// (a Cash purchase hides them until its answer).
void ShowResultControls();
// After a purchase answered: the message box holding its result shown and focused.
void ShowItemView();
// The Cash offers arrived: the shop's selected item and row cleared and the shop switched to the
// tab (CShopDlg::SetTab), shown or not.
void ResetToTab(int nTab);
// The message box shown and focused with the text it holds.
void ShowMessageBox();
// CChangeNickDlg after a nickname answer: the text (null keeps the one it shows), marked as
// answered, shown and focused.
void AnswerChangeNick(const char* szText);

}  // namespace ShopScreens
