#pragma once
// Firing: one fire event of a soldier becomes the shot records of the shot manager, the sound, the
// muzzle flash, the casing, the short light, the records sent to the room, the ammunition count and
// the kick of the local player's view. Guns of remote soldiers fire on every client from their
// animation; launched, thrown and placed weapons of remote soldiers come only from their fire
// record. nSlot is the soldier's room slot; "local" means the player's own slot (IsLocalChar).
// Main thread only.
#include <cstdint>

class CChar;
struct ItemData;

// FireWeapon's work (CharUpdate.h): looks the weapon in hand up (item kind 3) and calls the family
// of its type letter (A Q R U W close combat and tools, B to I and T guns, J K launchers, M N O
// thrown weapons, L P placed charges; any other letter nothing). The letter, or -1 when the weapon
// has no item data.
std::int16_t FireHeldWeapon(CChar* pChar, int nSlot, int nFireVariant, int nEventNumber, int nRemote);

// The families; their results are not used by the dispatch.
int MeleeAttack(CChar* pChar, const ItemData* pWeapon, int nSlot);
int FireGun(CChar* pChar, const ItemData* pWeapon, int nSlot, int nEventNumber);
int FireLauncher(CChar* pChar, const ItemData* pWeapon, int nSlot, int nRemote);
int ThrowGrenade(CChar* pChar, const ItemData* pWeapon, int nFireVariant, int nSlot, int nRemote);
int PlaceExplosive(CChar* pChar, const ItemData* pWeapon, int nSlot, int nRemote);

// Two camera shake impulses of the local view, kind 2 then kind 1: each of strength
// s + u x s x 0.5 (u uniform in 0..1) and rate 40 times that with a random sign, lasting 0.1 s.
void KickCamera(float fStrength);
