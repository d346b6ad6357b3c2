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
