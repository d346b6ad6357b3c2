#pragma once
// What the firing code asks of the session beyond the soldier list's seams: the fire record of a
// launched or thrown weapon (0x3400), the charge record of a placed or defused charge (0x7520),
// the soldier damage report of a knife blow (in-game command 103), the equipment lookup by item
// code, the own record's fired flag and the lock-on target of the last fire record received.
// Every record is built fresh and zeroed by the caller: a field the caller does not write goes out
// as 0. The game defines these (game/world); the soldier tests link recording fakes. Main thread.
#include <cstdint>

namespace SoldierSession {

// The fire record as the firing client fills it; the sender writes its own slot.
struct WeaponFireRecord {
    std::int16_t weapon = 0;        // item index of the weapon (kind 3)
    std::int16_t mode = 0;          // 1 for a launched or thrown weapon
    float position[3] = {};         // muzzle or hand position
    float direction[3] = {};        // the aim direction
    std::int16_t lockOnTarget = 0;  // launchers: the locked target, -1 none
    std::int16_t fireVariant = 0;   // thrown weapons: 0 thrown, 1 rolled
};
// CRequestSender::SendWeaponFire; nothing without a session.
void SendWeaponFire(const WeaponFireRecord& record);

// The charge record: plant (action 0, kind 0), a mine-like charge (action 0, kind 2) or a defuse
// (action 2).
struct ChargeRecord {
    std::int32_t senderSlot = 0;
    std::int32_t action = 0;
    std::int32_t kind = 0;
    std::int32_t target = 0;  // the objective zone, 0 for a mine-like charge
    std::int32_t weapon = 0;  // the weapon in hand, 0 for a defuse
    float position[3] = {};   // hand position
    float direction[3] = {};  // aim direction x 300
};
// CRequestSender::SendBombEvent; nothing without a session.
void SendBombEvent(const ChargeRecord& record);

// The first equipment slot of the own chosen set that holds the item code; -1 without a session
// or when none does.
[[nodiscard]] int FindEquipSlotByCode(const char* szCode);
// Sets the own player record's fired flag (a gun shot was made while the player was not
// watching); nothing without a session.
void MarkOwnShotFired();
// The lock-on target of the last fire record a room member sent (-1 none, or without a session).
[[nodiscard]] int GetReceivedLockOnTarget();

}  // namespace SoldierSession
