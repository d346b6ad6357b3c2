/*
 * Counts how long the local player's vehicle stays at an ammunition or repair point. Each check
 * works out what the vehicle needs, looks for matching mesh names in the range results, advances
 * or clears the two timers, and acts when one passes its period.
 */
#include "physics/glue/Supply.h"

#include "Collision/scene/SceneItem.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundManager.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/StaticMesh.h"
#include "physics/glue/Tables.h"
#include "physics/glue/WeaponFire.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/services/GlueGame.h"
#include "physics/unit/PhysicUnit.h"

#include <kv/crt/StrCompat.h>

float g_fAmmoSupplyTime = 0.0f;
float g_fRepairSupplyTime = 0.0f;
float g_fAmmoSupplyPeriod = 5.0f;
float g_fRepairSupplyPeriod = 5.0f;
bool g_bAtAmmoBase = false;
bool g_bAtRepairBase = false;

namespace {

constexpr int kRepairCommand = 102;
constexpr int kSupplySound = 109;

}  // namespace

std::int16_t Physic::CheckSupplyPoints(const std::vector<CSceneItem*>& rangeResults) {
    CPhysicUnit* pUnit = GetLocalPlayerUnit();
    if (pUnit == nullptr) return -1;
    const int nSeat = pUnit->LocalSeat;
    const CPhysicBodyInfo* pBody = FindSeatBody(pUnit, nSeat);
    g_bAtAmmoBase = false;
    g_bAtRepairBase = false;
    // Stays true unless some row is short. Rows without a weapon or with letter A are ignored, and
    // a missing body counts as 0 rounds.
    bool bAmmoFull = true;
    for (int nRow = 0; nRow < 2; ++nRow) {
        SeatWeaponValues w;
        if (GetSeatWeaponItem(pUnit, nSeat, nRow, &w) == nullptr || w.cLetter == 'A') continue;
        const int nCurrent = pBody != nullptr ? pBody->m_weapon[nRow].m_nShotsLeft : 0;
        if (nCurrent < w.nFullRounds) bAmmoFull = false;
    }
    const float fHealth = pUnit->Health;
    for (const CSceneItem* pItem : rangeResults) {
        if (pItem == nullptr || pItem->kind != CSceneItem::kKindStandardMesh || pItem->owner == nullptr)
            continue;
        const auto* pObject = static_cast<const CStandardMeshObject*>(pItem->owner);
        if (pObject->m_pMesh == nullptr) continue;
        const char* szName = pObject->m_pMesh->m_szName;
        if (!bAmmoFull && _stricmp(szName, "ammo_base") == 0) {
            // The flag lets the timer grow once per check even with two points in range. At half
            // speed a period of 5 takes 10 seconds.
            if (!g_bAtAmmoBase) g_fAmmoSupplyTime += g_fFrameTime * 0.5f;
            g_bAtAmmoBase = true;
        } else if (fHealth < 1.0f && _stricmp(szName, "repair_base") == 0) {
            if (!g_bAtRepairBase) g_fRepairSupplyTime += g_fFrameTime;
            g_bAtRepairBase = true;
        }
    }
    // Leaving the point loses the time gathered so far. So does having full magazines, since the
    // point is then not matched at all.
    if (!g_bAtAmmoBase) g_fAmmoSupplyTime = 0.0f;
    if (!g_bAtRepairBase) g_fRepairSupplyTime = 0.0f;
    if (g_fAmmoSupplyTime > g_fAmmoSupplyPeriod) {
        g_fAmmoSupplyTime = 0.0f;
        pUnit->RefillAmmo();
        (void)PlaySound2D(0, kSupplySound, false);
    }
    // Repair time runs at full speed, so the same period of 5 passes after 5 seconds.
    if (g_fRepairSupplyTime > g_fRepairSupplyPeriod) {
        if (SessionGlue::HasSession()) {
            GameCommandRecord record;
            record.nType = 2;
            record.nCommand = kRepairCommand;
            record.iReserve0 = GetUnitIndex(pUnit);
            record.iReserve1 = 1;
            CommandGlue::SendGameCommand(record);
        }
        g_fRepairSupplyTime = 0.0f;
        (void)PlaySound2D(0, kSupplySound, false);
    }
    return 1;
}
