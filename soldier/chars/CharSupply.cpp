// The supply boxes and the supply vehicle. Main thread only.
#include "soldier/chars/CharSupply.h"


#include <kv/crt/StrCompat.h>

#include "Collision/scene/SceneItem.h"
#include "engine/services/GameGlobals.h"
#include "game/tables/ItemData.h"
#include "game/tables/ItemTable.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/StaticMesh.h"
#include "physics/services/GlueGame.h"
#include "physics/unit/PhysicUnit.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/OwnGameEvent.h"
#include "soldier/services/MovementServices.h"
#include "soldier/services/SoldierSession.h"

namespace SoldierSupply {

float g_fAmmoSupplyTime = 0.0f;
float g_fHealTime = 0.0f;
float g_fAmmoSupplyCooldown = 0.0f;
float g_fHealCooldown = 0.0f;
// Both supply paths clear these two flags first and set them again only in a frame where the time
// grows. Between frames they hold the last result, which FinishSupply and the change test in
// PickupSupplyBox rely on.
std::uint8_t g_bAmmoSupplying = 0;
std::uint8_t g_bHealing = 0;
float g_fAmmoSupplyDuration = 5.0f;
float g_fHealDuration = 5.0f;

}  // namespace SoldierSupply

namespace {

using namespace SoldierSupply;

constexpr int kWeaponKind = 3;
constexpr int kFullHitPoints = 1000;
constexpr int kHealCommand = 101;
constexpr int kAmmoCommand = 105;
constexpr int kAmmoEvent = 600;
constexpr int kHealEvent = 700;
constexpr float kAmmoCooldown = 20.0f;
constexpr float kHealCooldown = 2.0f;
// At three quarters of the frame time, a duration of 5 takes about 6.7 seconds in the seat.
constexpr float kVehicleRate = 0.75f;
constexpr int kFirstRearSeat = 2;
constexpr char kSupplyVehicle[] = "TANK_K200";
constexpr char kAmmoBox[] = "armobox";
constexpr char kMedicalBox[] = "medibox";

// The values are not clamped: 0.01 left with a dt of 0.016 ends at -0.006 and stays there, so
// readiness is tested with <= 0 and not with == 0.
void RunCooldowns(float dt) {
    if (g_fAmmoSupplyCooldown > 0.0f) g_fAmmoSupplyCooldown -= dt;
    if (g_fHealCooldown > 0.0f) g_fHealCooldown -= dt;
}

// What follows the build-up in both ways: a time without its flag drops to 0, a time past its
// duration asks for the refill or the heal and starts the cooldown.
void FinishSupply() {
    // Partial progress is not kept: 3 of 5 seconds are lost in the first frame that leaves the
    // flag at 0.
    if (g_bAmmoSupplying == 0) g_fAmmoSupplyTime = 0.0f;
    if (g_bHealing == 0) g_fHealTime = 0.0f;
    const bool bSession = SessionGlue::HasSession();
    const int nOwnSlot = SessionGlue::GetOwnSlot();
    // The test is strict, so a time of exactly 5 waits one more frame. The cooldown starts even
    // without a session; only the command depends on one.
    if (g_fAmmoSupplyTime > g_fAmmoSupplyDuration) {
        g_fAmmoSupplyCooldown = kAmmoCooldown;
        g_fAmmoSupplyTime = 0.0f;
        if (bSession) SoldierSession::SendGameCommand(kAmmoCommand, nOwnSlot, 0);
    }
    if (g_fHealTime > g_fHealDuration) {
        g_fHealCooldown = kHealCooldown;
        g_fHealTime = 0.0f;
        // Without a session IsHealthMissing reports a need, so the time can run out here with
        // nothing to send; the hit points are therefore tested again before the command.
        const int nHitPoints = SoldierSession::GetOwnHitPoints();
        if (bSession && nHitPoints >= 0 && nHitPoints < kFullHitPoints)
            SoldierSession::SendGameCommand(kHealCommand, nOwnSlot, 0);
    }
}

// The mesh name of a placed standard mesh among the range results; null for anything else.
const char* BoxName(const CSceneItem* pItem) {
    // The kind must be tested before the cast below, which checks nothing itself.
    if (pItem == nullptr || pItem->kind != CSceneItem::kKindStandardMesh || pItem->owner == nullptr) return nullptr;
    const auto* pObject = static_cast<const CStandardMeshObject*>(pItem->owner);
    return pObject->m_pStandardMesh != nullptr ? pObject->m_pStandardMesh->m_szName : nullptr;
}

}  // namespace

bool SoldierSupply::IsAmmunitionMissing() {
    const int nWeapons = g_ItemTable.GetItemCount(kWeaponKind);
    for (int n = 0; n < nWeapons; ++n) {
        int nRounds = 0, nSpare = 0;
        const ItemData* pItem = g_ItemTable.GetItem(n, kWeaponKind);
        const ItemWeaponData* pWeapon = pItem != nullptr ? pItem->GetWeapon() : nullptr;
        if (pWeapon == nullptr || !SoldierWorld::GetAmmunition(n, &nRounds, &nSpare) || nSpare < 0) continue;
        // With a magazine size of 30 and 3 spare magazines, 30 rounds and 2 spares count as
        // missing, as do 29 rounds and 3 spares; 30 and 3 do not.
        if (nSpare < pWeapon->SpareMagazines || nRounds < pWeapon->MagazineSize) return true;
    }
    return false;
}

bool SoldierSupply::IsHealthMissing() {
    if (!SessionGlue::HasSession()) return true;
    const int nHitPoints = SoldierSession::GetOwnHitPoints();
    // A negative value counts as no need, so no healing builds up on it.
    return nHitPoints >= 0 && nHitPoints < kFullHitPoints;
}

std::int16_t PickupSupplyBox(const std::vector<CSceneItem*>& rangeResults) {
    const std::uint8_t bWasSupplying = g_bAmmoSupplying;
    const std::uint8_t bWasHealing = g_bHealing;
    g_bAmmoSupplying = 0;
    g_bHealing = 0;
    const float dt = g_fFrameTime;
    RunCooldowns(dt);
    const bool bNeedsAmmunition = IsAmmunitionMissing();
    const bool bNeedsHealth = IsHealthMissing();
    for (const CSceneItem* pItem : rangeResults) {
        const char* szName = BoxName(pItem);
        if (szName == nullptr) continue;
        if (bNeedsAmmunition && g_fAmmoSupplyCooldown <= 0.0f && _stricmp(szName, kAmmoBox) == 0) {
            // The flag doubles as the mark that this frame's time was added, so it is tested
            // before it is set.
            if (g_bAmmoSupplying == 0) g_fAmmoSupplyTime += dt;
            g_bAmmoSupplying = 1;
        } else if (bNeedsHealth && g_fHealCooldown <= 0.0f && _stricmp(szName, kMedicalBox) == 0) {
            if (g_bHealing == 0) g_fHealTime += dt;
            g_bHealing = 1;
        }
    }
    // This must follow the loop, since a flag still at 0 would wipe the time built up so far.
    FinishSupply();
    if (SessionGlue::HasSession()) {
        // FinishSupply leaves the flags set, so the frame that completes a supply reports no
        // change; the 0 goes out in the next frame, when the cooldown blocks the build-up.
        if (g_bAmmoSupplying != bWasSupplying) SendOwnGameEvent(kAmmoEvent, g_bAmmoSupplying);
        if (g_bHealing != bWasHealing) SendOwnGameEvent(kHealEvent, g_bHealing);
    }
    return 1;
}

std::int16_t UpdateVehicleSupply(CChar* pLocal) {
    g_bAmmoSupplying = 0;
    g_bHealing = 0;
    if (pLocal == nullptr || pLocal->m_nStance != CChar::kStanceRiding || pLocal->m_pRideUnit == nullptr) return 0;
    const float dt = g_fFrameTime;
    RunCooldowns(dt);
    const bool bNeedsAmmunition = IsAmmunitionMissing();
    const bool bNeedsHealth = IsHealthMissing();
    if (_stricmp(pLocal->m_pRideUnit->UnitName, kSupplyVehicle) != 0) return 0;
    // In a front seat both flags stay 0, so FinishSupply drops whatever a rear seat had built up.
    if (pLocal->m_nRideSeat >= kFirstRearSeat) {
        if (bNeedsAmmunition && g_fAmmoSupplyCooldown <= 0.0f) {
            g_fAmmoSupplyTime += kVehicleRate * dt;
            g_bAmmoSupplying = 1;
        }
        if (bNeedsHealth && g_fHealCooldown <= 0.0f) {
            g_fHealTime += kVehicleRate * dt;
            g_bHealing = 1;
        }
    }
    FinishSupply();
    return 1;
}
