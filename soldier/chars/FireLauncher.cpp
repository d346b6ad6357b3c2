// Launchers (type letters J and K): one shot along the aim, homing on the locked target. The
// firing client makes the shot and tells the room with the fire record; other clients make it
// from that record, never from the shooter's animation.
#include "game/tables/ItemData.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/Firing.h"
#include "soldier/chars/FiringSupport.h"
#include "soldier/chars/ShotEvent.h"
#include "soldier/services/FiringServices.h"
#include "soldier/services/LocalControlValues.h"

namespace {

constexpr float kHomingTurnRate = 4.0f;

// A unit of this world: the target of a received record comes from another client.
bool IsUnitTarget(int nTarget) {
    return g_pPhysicWorld != nullptr && nTarget >= 0 && nTarget < g_pPhysicWorld->GetUnitCount();
}

}  // namespace

int FireLauncher(CChar* pChar, const ItemData* pItem, int nSlot, int nRemote) {
    if (pChar == nullptr || pItem == nullptr) return 0;
    CChar& c = *pChar;
    const bool bLocal = IsLocalChar(nSlot);
    if (nRemote == 0 && !bLocal) return 0;
    const firing::HeldWeapon w = firing::MakeHeldWeapon(*pItem);
    const CVector3 vAim = firing::AimDirection(c);
    ShotEvent shot;
    firing::BeginProjectile(c, w, nSlot, bLocal, vAim, &shot);
    const bool bLocked = g_bLockedOn && g_nLockOnTarget >= 0;
    if (nRemote == 0 && bLocked) {
        shot.targetKind = static_cast<std::int16_t>(g_nLockOnMode);
        shot.targetIndex = g_nLockOnTarget;
        shot.turnRate = kHomingTurnRate;
    } else if (nRemote != 0) {
        const int nTarget = SoldierSession::GetReceivedLockOnTarget();
        if (IsUnitTarget(nTarget)) {
            shot.targetKind = 0;
            shot.targetIndex = nTarget;
            shot.turnRate = kHomingTurnRate;
        }
    }
    firing::AddShot(shot);
    const CVector3 vMuzzle = firing::MuzzlePosition(c);
    if (nRemote != 0) return 1;
    firing::SendFireRecord(w, vMuzzle, vAim, static_cast<std::int16_t>(bLocked ? g_nLockOnTarget : -1), 0);
    firing::SpendRound(c);
    firing::KickView(w.fRecoil, -w.fRecoil, w.fKickRecovery);
    return 1;
}
