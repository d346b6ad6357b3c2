// Placed charges (type letters L and P). A charge planted at an objective (P) takes nine fire
// events: eight beeps, then the plant record, and the soldier puts the charge away; a mine-like
// charge (L) is sent at once. The server's answer places the charge (the mine manager), nothing is
// placed here. Every handled event spends a round while the magazine is not empty.
#include "engine/sound/SoundManager.h"
#include "game/tables/ItemData.h"
#include "physics/services/GlueGame.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/Firing.h"
#include "soldier/chars/FiringSupport.h"
#include "soldier/chars/WeaponSlots.h"
#include "soldier/services/FiringServices.h"
#include "soldier/services/LocalControlValues.h"

namespace {

constexpr int kSoundPlantBeep = 212;  // Effect.txt
constexpr int kPlantEvents = 8;
constexpr int kChargeMine = 2;
constexpr float kThrowScale = 300.0f;

void SendCharge(const CChar& c, int nSlot, int nKind, int nTarget, const CVector3& vHand,
                const CVector3& vAim) {
    if (!SessionGlue::HasSession()) return;
    SoldierSession::ChargeRecord record;
    record.senderSlot = nSlot;
    record.kind = nKind;
    record.target = nTarget;
    record.weapon = c.m_nWeaponInHand;
    firing::CopyVector(vHand, record.position);
    firing::CopyVector(vAim.Scale(kThrowScale), record.direction);
    SoldierSession::SendBombEvent(record);
}

}  // namespace

int PlaceExplosive(CChar* pChar, const ItemData* pItem, int nSlot, int nRemote) {
    if (pChar == nullptr || pItem == nullptr) return 0;
    CChar& c = *pChar;
    if (nRemote == 0 && !IsLocalChar(nSlot)) return 0;
    const firing::HeldWeapon w = firing::MakeHeldWeapon(*pItem);
    const CVector3 vHand = firing::MuzzlePosition(c);
    const CVector3 vAim = firing::AimDirection(c);
    if (nRemote != 0) return 0;
    if (w.cLetter == 'P') {
        if (c.m_nPlantProgress < kPlantEvents) {
            (void)PlaySound2D(firing::kListEffect, kSoundPlantBeep, false);
            ++c.m_nPlantProgress;
        } else {
            SendCharge(c, nSlot, 0, g_nObjectiveZone, vHand, vAim);
            c.m_nAction = CChar::kActionNone;
            (void)SelectWeaponSlot(&c, 0);
            c.m_nPlantProgress = 0;
        }
    } else if (w.cLetter == 'L') {
        SendCharge(c, nSlot, kChargeMine, 0, vHand, vAim);
    }
    firing::SpendRound(c);
    return 1;
}
