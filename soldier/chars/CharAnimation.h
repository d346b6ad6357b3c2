#pragma once
// The animation choice: each frame the soldier's lower body (channel 0) follows its move state and
// its upper body (channel 1) its action state, with motion ids from the weapon motion tables. The
// local control runs it for the local soldier, the control step for every smoothed soldier. Main
// thread only; it keeps no state besides the soldier record.
#include <cstdint>

class CChar;

// -1 for a null soldier; 0 and nothing played for a riding or dead soldier or one thrown by a
// blast (move state 4); else 1.
std::int16_t ChooseCharAnimation(CChar* pChar);

// The choosers. The weapon is the weapon in hand; a number outside 0..64 plays nothing.
void ChooseStillAnimation(CChar* pChar);
void ChooseMoveAnimation(CChar* pChar);
void ChooseJumpAnimation(CChar* pChar);
void ChooseDodgeAnimation(CChar* pChar);
void ChooseGestureAnimation(CChar* pChar);
void ChooseUpperAnimation(CChar* pChar, int nWeapon);
void ChooseIdleFidgetAnimation(CChar* pChar, int nWeapon);
void ChooseFireAnimation(CChar* pChar, int nWeapon);
void ChooseWeaponChangeAnimation(CChar* pChar);
void ChooseReloadAnimation(CChar* pChar, int nWeapon);
void ChooseStance4Animation(CChar* pChar);
void ChooseStance5Animation(CChar* pChar, int nWeapon);
