// The vehicle weapons' shots from the physics glue, handed to the game's shot manager. In a file
// of its own, so that programs with their own stand-in of the glue's call keep it.
#include <cstring>
#include <string_view>

#include "physics/services/GlueSoldiers.h"
#include "soldier/chars/ShotManager.h"

void ShotGlue::AddShot(const UnitShotRecord& record) {
    if (g_pShotManager == nullptr) return;
    ShotEvent shot;
    shot.prevPos = record.vPosition;
    shot.pos = record.vPosition;
    shot.velocity = record.vVelocity;
    shot.gravityScale = record.fGravityScale;
    shot.life = record.fLife;
    shot.kind = record.nKind;
    shot.weaponIndex = record.nWeaponIndex;
    shot.shooterSlot = record.nShooterSlot;
    shot.seatWeaponRow = record.nSeatWeaponRow;
    // The glue's field may come without a terminator: only its own 32 bytes are read.
    (void)shot.SetSeatWeaponCode(std::string_view(record.szSeatWeaponCode,
                                                  strnlen(record.szSeatWeaponCode, sizeof record.szSeatWeaponCode)));
    shot.targetKind = static_cast<std::int16_t>(record.nTargetKind);
    shot.targetIndex = record.nTargetIndex;
    shot.turnRate = record.fTurnRate;
    (void)g_pShotManager->AddShot(shot);  // a refused shot (bad slot, item or position) is dropped
}
