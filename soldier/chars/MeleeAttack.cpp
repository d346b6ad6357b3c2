// Close combat and tools (type letters A, Q, R, U, W): the local soldier's blow along 40 units of
// its aim, told to the room by letter (the knife's damage report, the healing kit, the repair
// tool, the defuse kit's charge record), then the ammunition and the view kick. A remote soldier's
// blow is decided by its own client: here it only shakes the view of a player watching it.
#include <cstdio>

#include "engine/sound/SoundManager.h"
#include "game/tables/ItemData.h"
#include "physics/services/GlueGame.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/Firing.h"
#include "soldier/chars/FiringSupport.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/WeaponSlots.h"
#include "soldier/services/DamageReportServices.h"
#include "soldier/services/FiringServices.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/SoldierSession.h"

namespace {

constexpr float kReach = 40.0f;
constexpr int kSoundDefuse = 106;  // Effect.txt
constexpr int kCommandHeal = 101;
constexpr int kCommandRepair = 102;
constexpr int kCommandSoldierHit = 103;
constexpr int kDefuseEvents = 8;
constexpr int kChargeDefuse = 2;

void SendKnifeHit(const CChar& c, const firing::HeldWeapon& w, int nSlot, int nHitSlot) {
    SoldierSession::DamageCommandRecord report;
    report.nCommand = kCommandSoldierHit;
    report.iReserve[0] = 1;
    report.iReserve[1] = nHitSlot;
    report.iReserve[2] = nSlot;
    report.iReserve[3] = c.m_nWeaponInHand;
    report.iReserve[5] = c.m_nWeaponInHand;
    report.iReserve[6] = c.m_nEquipSlot;
    std::snprintf(report.szText, sizeof report.szText, "%s", w.pItem->Code);
    SoldierSession::SendDamageCommand(report);
}

// The defuse kit counts its events; the eighth sends the defuse and puts the kit away.
void CountDefuse(CChar& c, int nSlot) {
    if (c.m_nUseProgress < kDefuseEvents) {
        ++c.m_nUseProgress;
        return;
    }
    SoldierSession::ChargeRecord record;
    record.senderSlot = nSlot;
    record.action = kChargeDefuse;
    record.target = g_nObjectiveZone;
    SoldierSession::SendBombEvent(record);
    c.m_nAction = CChar::kActionNone;
    (void)SelectWeaponSlot(&c, 0);
    c.m_nUseProgress = 0;
}

}  // namespace

int MeleeAttack(CChar* pChar, const ItemData* pItem, int nSlot) {
    if (pChar == nullptr || pItem == nullptr) return 0;
    CChar& c = *pChar;
    const firing::HeldWeapon w = firing::MakeHeldWeapon(*pItem);
    if (!IsLocalChar(nSlot)) {
        if (firing::IsWatchingOther() && IsLocalCharSlot(nSlot)) KickCamera(w.fRecoil * 0.125f);
        return 0;
    }
    const CVector3 vAim = firing::AimDirection(c);
    std::int32_t nHitSlot = -1, nHitUnit = -1;
    const std::int16_t nResult =
        CharData::RayTraceNoPoint(c.m_vAimEnd, c.m_vAimEnd.Add(vAim.Scale(kReach)), &nHitSlot, &nHitUnit);
    const bool bSoldierHit = nResult == 2 && nHitSlot >= 0;
    const bool bUnitHit = nResult == 1 && nHitUnit >= 0;
    if (w.cLetter == 'W')
        (void)PlaySound3D(firing::kListEffect, kSoundDefuse, c.m_vPos, false);
    else
        (void)PlaySound3D(firing::kListWeapons, w.nIndex, c.m_vPos, false);
    if (SessionGlue::HasSession()) {
        switch (w.cLetter) {
            case 'A':
                if (bSoldierHit) SendKnifeHit(c, w, nSlot, nHitSlot);
                break;
            case 'Q':
                SoldierSession::SendGameCommand(kCommandHeal, bSoldierHit ? nHitSlot : nSlot, 0);
                break;
            case 'R':
                if (bUnitHit) SoldierSession::SendGameCommand(kCommandRepair, nHitUnit, 0);
                break;
            case 'W':
                CountDefuse(c, nSlot);
                break;
            default:
                break;
        }
    }
    if (w.cLetter != 'W') firing::SpendRound(c);
    firing::KickView(w.fRecoil, -0.5f * w.fRecoil, w.fKickRecovery * 0.5f);
    KickCamera(w.fRecoil * 0.3f);
    return 1;
}
