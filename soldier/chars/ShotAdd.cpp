// A fired shot enters the list: checked, given its spin and trail by letter, appended.
#include <cmath>

#include <kv/crt/Rand.h>

#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "render/effects/EffectPool.h"
#include "render/effects/EffectPools.h"
#include "render/effects/FractalSmokeEffect.h"
#include "render/effects/TraceEffect.h"
#include "soldier/chars/ShotManager.h"

namespace {

bool IsFiniteVector(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// (rnd / 32767 - 0.5) x 360: one spin component in degrees per second.
float SpinComponent() {
    return (static_cast<float>(kv_rand()) / static_cast<float>(KV_RAND_MAX) - 0.5f) * 360.0f;
}

// The first idle smoke trail, started at the point; null when every one is busy.
CFractalSmokeEffect* StartSmokeTrail(const CVector3& vAt) {
    CFractalSmokeEffect* pSmoke = FindIdleEffect(g_FractalSmokeEffects);
    if (pSmoke != nullptr) pSmoke->Start(vAt.x, vAt.y, vAt.z);
    return pSmoke;
}

// The thrown weapon's ribbon colour: O1 green, O2 and O3 blue, everything else red.
std::int32_t RibbonColourOf(const ShotWeapon& weapon) {
    if (weapon.cLetter != 'O') return 0;
    if (weapon.nSubType == 1) return 1;
    if (weapon.nSubType == 2 || weapon.nSubType == 3) return 2;
    return 0;
}

// Whether the shooter stands on the local player's team: only then does a thrown weapon show its
// ribbon, so the thrower's team sees what was thrown and the other team does not.
bool IsLocalTeam(int nShooterSlot) {
    if (!SessionGlue::HasSession()) return false;
    const int nOwnTeam = SessionGlue::GetSlotTeam(SessionGlue::GetOwnSlot());
    return nOwnTeam >= 0 && SessionGlue::GetSlotTeam(nShooterSlot) == nOwnTeam;
}

}  // namespace

int CShotManager::AddShot(ShotEvent& shot) {
    // A slot of 32 or more would index past the room's slots in the team look-up and the flight
    // step's soldier look-ups, so it is refused as a negative one is.
    if (shot.shooterSlot < 0 || shot.shooterSlot >= kRoomSlots) return -1;
    if (shot.kind != 0 && shot.kind != 1) return -1;
    if (!IsFiniteVector(shot.pos) || !IsFiniteVector(shot.velocity)) return -1;
    const ItemData* pItem = WeaponItemOf(shot.kind, shot.weaponIndex);
    if (pItem == nullptr) return -1;
    const ShotWeapon weapon = WeaponOf(pItem);

    const EShotTrail trail = TrailKindOf(shot.kind, weapon.cLetter);
    shot.trailEffect = nullptr;  // only a trail taken here is ever driven or idled through the shot
    if (trail == EShotTrail::Smoke) {
        shot.trailEffect = StartSmokeTrail(shot.pos);
    } else if (trail == EShotTrail::Ribbon) {
        shot.spin.x = SpinComponent();
        shot.spin.y = SpinComponent();
        shot.spin.z = SpinComponent();
        CTraceEffect* pRibbon = nullptr;
        if (IsLocalTeam(shot.shooterSlot)) {
            pRibbon = FindIdleEffect(g_TraceEffects);
            if (pRibbon != nullptr) pRibbon->Start(shot.pos.x, shot.pos.y, shot.pos.z, RibbonColourOf(weapon));
        }
        shot.trailEffect = pRibbon;
    }
    shot.origin = shot.pos;
    m_Shots.push_back(shot);
    return ++m_nCount;
}
