#pragma once
// What the per-soldier update (CChar::Update) keeps for the whole program, and the firing call it
// makes, which the firing code defines (FireWeapon.cpp; the update tests link a recording
// stand-in). The usable-slot search, the weapon-slot
// switch and the local-slot test it also calls are the soldier actions' (CharActions.h,
// WeaponSlots.h, Char.h). Main thread only.
#include <cstdint>

class CChar;

// The reload ends a shell-by-shell weapon (type letter I) has heard since its last refill; reset
// when the local soldier spawns.
extern std::int32_t g_nShellReloads;

// Fires the weapon in hand of the soldier of room slot nSlot on the upper-body event nEventNumber
// of its fire motion (nRemote 1 for a state received from the room); the weapon's type letter, or
// -1 when the weapon has no item data.
std::int16_t FireWeapon(CChar* pChar, int nSlot, int nFireVariant, int nEventNumber, int nRemote);
