#pragma once
// What the soldier list asks of the client session and the game world above it. The session's
// presence, observer flag, own slot and slot sides are the physics glue's seams
// (physics/services/GlueGame.h, GlueFrame.h). Main thread (and the level loading thread for
// GetRoomSlot while the main thread only draws the loading screen).

namespace SoldierSession {

// What the list reads of one room slot record.
struct RoomSlotView {
    int nBranch = 0;     // as the server sent it; the list clamps where it must
    int nWeapon = 0;     // current weapon number
    int nOccupancy = -1; // negative: the slot is empty
    int nSide = 0;       // 0 or 1: which character meshes the soldier wears
};

// The record of room slot nSlot; false (and *pOut untouched) without a session, for a slot
// outside 0..31 or a null pOut.
[[nodiscard]] bool GetRoomSlot(int nSlot, RoomSlotView* pOut);
// Seconds of spawn protection the session gives a spawned soldier; 0 without a session.
[[nodiscard]] float GetSpawnProtectTime();

}  // namespace SoldierSession

namespace SoldierWorld {

// CAmmoInventory::Refill with flag 0: every weapon's ammunition full again.
void RefillAmmunition();
// CMineManager::RemoveByOwner: the explosives that room slot nSlot placed are removed.
void RemovePlacedExplosives(int nSlot);

}  // namespace SoldierWorld

namespace SoldierSession {

// The game event record of CRequestSender::SendGameEvent: 48 bytes, the own room slot (int at 0),
// the event code (int at 4), its argument (int at 8) and, for the scope zoom, the zoom's field of
// view (float at 28); the rest 0.
constexpr int kGameEventBytes = 48;
struct GameEventRecord {
    unsigned char bytes[kGameEventBytes] = {};
};
// Sends the record to the room; nothing without a session.
void SendGameEvent(const GameEventRecord& record);

}  // namespace SoldierSession

namespace SoldierApp {

// The application's view-return flag and first-person camera flag, cleared by a gesture and a dodge.
void ClearViewReturn();
void ClearFirstPersonCamera();
// The end of a backward dodge asks the application for the first-person camera (the flag above).
void RequestFirstPersonCamera();
// CGameApp::m_nViewTransition: 0 zooms the camera out, 1 zooms it in and then to first person.
void SetViewTransition(int nTransition);
// Whether a text input has the keyboard focus: the soldier's keys are not read then.
[[nodiscard]] bool IsTextInputFocused();

}  // namespace SoldierApp

namespace SoldierSession {

// The weapon number (item index of kind 3) that equipment slot nSlot (0..7) of the own side holds;
// -1 without a session, for an empty slot or one outside 0..7.
[[nodiscard]] int GetEquipmentWeapon(int nSlot);
// CRequestSender::SendGameCommand: in-game command nCommand with the local player's header
// (type 2), iReserve0 and iReserve1; nothing without a session.
void SendGameCommand(int nCommand, int nReserve0, int nReserve1);

}  // namespace SoldierSession

namespace SoldierHud {

// CHudWnd::ShowWeaponBar: the heads-up display shows the weapon bar of equipment slot nSlot;
// nothing while there is no display.
void ShowWeaponBar(int nSlot);

}  // namespace SoldierHud

namespace SoldierWorld {

// The ammunition inventory's record of weapon nWeapon: rounds in the magazine and spare
// magazines. False (outputs untouched) without an inventory or record, or for a null output.
[[nodiscard]] bool GetAmmunition(int nWeapon, int* pRounds, int* pSpare);
// Writes that record (a reload's refill); false without an inventory or record.
bool SetAmmunition(int nWeapon, int nRounds, int nSpare);

}  // namespace SoldierWorld

namespace SoldierSession {

// The soldier state record of CRequestSender::SendMove (command 0x3100) as the local soldier fills
// it: 72 bytes, little-endian. The elevation and heading (bytes 8 and 12) stay 0: the sender
// computes them from the unit aim direction given beside the record.
constexpr int kCharStateBytes = 72;
struct CharStateRecord {
    unsigned char bytes[kCharStateBytes] = {};
};
// Sends the record to the room's members with the aim direction (fAimX, fAimY, fAimZ), a unit
// vector or (0, 0, 0) for a soldier without aim; nothing without a session.
void SendMove(const CharStateRecord& record, float fAimX, float fAimY, float fAimZ);

}  // namespace SoldierSession
