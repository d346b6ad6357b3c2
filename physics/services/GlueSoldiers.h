#pragma once
// What the physics glue needs of the soldiers and their shots. The soldier code defines these
// over its own CChar and CShotManager, and the glue's tests link recording fakes. Main thread
// only.
#include <cstdint>

#include "engine/math/Vector3.h"

class CChar;
class CMuzzleFlash;
class CShellEjector;

// The local (or watched) soldier; null while there is none.
extern CChar* g_pLocalChar;

namespace CharData {
// The soldier of room slot nSlot; null outside 0..31 or while the slot has none.
[[nodiscard]] CChar* GetChar(int nSlot);
}  // namespace CharData

// True when a soldier in the stance (0 standing, 1 crouching) fits at the position: a box of
// half-width 6 and height 40 (28 crouching) against the collision brushes and the scene tree.
[[nodiscard]] bool TestStanceSpace(const CVector3& vPosition, std::int16_t nStance);

namespace CharGlue {
// Where the soldier is put: the position field, and the second position field when bBoth is
// set, take vPosition; then CChar::SetPosition (previous position kept, velocity from the frame
// time).
void PlaceChar(CChar* pChar, const CVector3& vPosition, bool bBoth);
// The unit index the soldier rides (-1 on foot) and its seat; the seat field written.
[[nodiscard]] int GetRideUnit(const CChar* pChar);
void SetSeat(CChar* pChar, int nSeat);
// The soldier's muzzle-flash object 0 or 1 and its shell ejector; null when it has none.
[[nodiscard]] CMuzzleFlash* GetMuzzleFlash(CChar* pChar, int nIndex);
[[nodiscard]] CShellEjector* GetShellEjector(CChar* pChar);
}  // namespace CharGlue

// The crosshair's lock-on of a guided weapon.
struct CrosshairLock {
    bool bLocked = false;  // the lock is complete
    int nTargetKind = -1;  // 0 a physics unit, 1 a soldier
    int nTargetIndex = -1;
};
[[nodiscard]] CrosshairLock GetCrosshairLock();

// One shot handed to the shot manager (its ShotEvent, as a vehicle weapon fills it).
struct UnitShotRecord {
    CVector3 vPosition;          // start and previous position
    CVector3 vVelocity;          // units per second
    float fGravityScale = 0.0f;  // the weapon's 16-bit shot factor x 0.001
    float fLife = 0.0f;          // seconds
    int nKind = 0;               // 0 a vehicle weapon
    int nWeaponIndex = -1;       // item number of the seat weapon
    int nShooterSlot = 0;
    int nSeatWeaponRow = 0;
    char szSeatWeaponCode[32] = {};
    int nTargetKind = -1;
    int nTargetIndex = -1;
    float fTurnRate = 0.0f;
};
namespace ShotGlue {
// CShotManager::AddShot of the level's shot manager; nothing without one.
void AddShot(const UnitShotRecord& shot);
}  // namespace ShotGlue
