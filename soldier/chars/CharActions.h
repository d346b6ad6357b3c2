#pragma once
// The short actions a key starts on the local soldier (scope zoom, reload, gesture, jump, dodge)
// under the busy rules, and the weapon tests of the weapon selection. Main thread only.
#include <cstdint>

class CChar;

// The actions that a busy soldier may refuse; each has its row of the busy table.
enum class SoldierAction { Reload, Gesture, Dodge, Jump };
// Whether the action is refused for the soldier's action state, move state and stance.
[[nodiscard]] bool IsBusyFor(const CChar& soldier, SoldierAction action);

// Action state 4 and the zoom off; refused while busy.
void StartReload(CChar* pChar);
// The gesture motions of nIndex (0..9; any other index is refused), move and action state 6,
// third-person view and game event 400; refused while busy.
void StartGesture(CChar* pChar, int nIndex);
// With at least 20 stamina, standing on the ground and not busy: the jump motion, move state 2,
// the upward speed added, a jump sound, 20 stamina spent.
void Jump(CChar* pChar, float fSpeed);
// With at least 30 stamina and not busy: the dodge towards the held key (W, A, D, S standing or
// crouching; A, D prone), game event 300, 30 stamina spent. No key held: nothing.
void StartDodge(CChar* pChar);

// Whether the weapon can be taken up: false for a number the item table lacks or without an
// ammunition inventory; true with negative spares (unlimited), with rounds or spares left, or
// with none for the firearms (type letters B to I, T).
[[nodiscard]] bool IsWeaponUsable(int nWeapon);
// Whether the weapon can be used lying down: with a session and byWeapon 0, x is an equipment slot
// of the own side, else a weapon number. False for a weapon the item table lacks, for type letters
// P, U, W, and for A2 and T2.
[[nodiscard]] bool IsProneUsableWeapon(int x, int byWeapon);
// The first equipment slot (0..7) of the own side whose weapon is usable; for a prone soldier a
// weapon that cannot be used lying down counts only where the soldier can stand up (the standing
// box fits). -1 when none, or without a session.
[[nodiscard]] std::int16_t FindUsableWeaponSlot(const CChar* pChar);

// The scope zoom key (ToggleScopeZoom, declared with the soldier list) switches by the type letter
// of the weapon in hand: E, J, K zoom to 20 degrees and off; G zooms to 20, then 10 (unless the
// code's fourth character is '3'), then off. Each change sends game event 500.
