#pragma once
// The local player's weapon-slot keys and stance keys on the local soldier: the switch to the
// weapon of an equipment slot (told to the room), the jump key and the crouch key, each changing
// the stance only where the soldier's box fits (TestStanceSpace, physics/services/GlueSoldiers.h).
// Main thread only.

class CChar;

// Switches to the weapon of equipment slot nSlot (without a session the slot is the weapon number
// itself) and shows the weapon bar of the slot. A prone soldier whose new weapon cannot be used
// lying down stands up first, where the standing box fits. -1 when refused by the soldier's state
// (null, dead, thrown, riding, swimming, on a ladder); 0 when nothing changed (no room to stand,
// an empty slot, the weapon already requested or unusable); 1 when the switch was handled
// (command 155 sent in a session).
int SelectWeaponSlot(CChar* pChar, int nSlot);
// The jump key: a standing soldier that is still or moving jumps; a crouching or prone one stands
// up where the standing box fits. Anything else: nothing.
void JumpOrStandUp(CChar* pChar);
// The crouch key, for a soldier still or moving: stand to crouch, crouch to prone (only with a
// weapon usable lying down), prone back to crouch where the crouching box fits. Never stands up.
void ToggleProne(CChar* pChar);
