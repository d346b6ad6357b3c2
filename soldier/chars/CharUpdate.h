#pragma once
// What the per-soldier update (CChar::Update) keeps for the whole program, and the soldier
// operations it calls that the firing code, the soldier actions and the weapon-slot selection
// define. Until those land, the client links their absent definitions (game/absent) and the
// soldier tests link recording stand-ins. Main thread only.
#include <cstdint>

class CChar;

// The reload ends a shell-by-shell weapon (type letter I) has heard since its last refill; reset
// when the local soldier spawns.
extern std::int32_t g_nShellReloads;

// Fires the weapon in hand of the soldier of room slot nSlot on the upper-body event nEventNumber
// of its fire motion (nRemote 1 for a state received from the room); the weapon's type letter, or
// -1 when the weapon has no item data.
std::int16_t FireWeapon(CChar* pChar, int nSlot, int nFireVariant, int nEventNumber, int nRemote);
// The first equipment slot (0..7) of the own side whose weapon can be taken up; -1 none.
std::int16_t FindUsableWeaponSlot(CChar* pChar);
// Switches to the weapon of equipment slot nSlot: -1 refused, 0 nothing changed, 1 handled.
int SelectWeaponSlot(CChar* pChar, int nSlot);
// Whether g_pLocalChar is the soldier of room slot nSlot (the own or the watched soldier).
bool IsLocalCharSlot(int nSlot);
