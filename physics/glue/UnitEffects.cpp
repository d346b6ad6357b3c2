/*
 * Turns a unit's state (health, throttle, speed, position) into settings for its sound emitters
 * and visual effects. UpdateUnitEffects handles the fire first, then works out the box centre and
 * throttle ratios once, and a switch on the kind sets the engine sound and calls the helper for
 * that kind's turret, wake, dust or trails. The helpers remember nothing between calls: each
 * decides again whether its effect runs and either updates it or stops it. EffectSlots holds
 * different effect types for different kinds, so a helper may run only for the kinds whose slots
 * match its casts.
 */
#include "physics/glue/UnitEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/math/Matrix4.h"
#include "engine/sound/SoundEmitter.h"
#include "models/terrain/Terrain.h"
#include "physics/glue/Tables.h"
#include "physics/glue/VehicleSound.h"
#include "physics/services/GlueEffects.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"

std::int16_t g_bLevelHasWater = 0;

namespace {

// Node matrices keep their translation in the fourth row, unlike the column-vector rotation that
// SetRotationQuaternion builds.
CVector3 Translation(const CMatrix4& m) {
    return CVector3(m.m[3][0], m.m[3][1], m.m[3][2]);
}

void SetEmitter(CSoundEmitter* pEmitter, const CVector3& vPosition, float fVolume) {
    pEmitter->SetPosition(vPosition);
    pEmitter->m_fVolume = fVolume;
}

// Water applies when the level has water and a water surface exists.
bool GetWater(float* pHeight) {
    return g_bLevelHasWater != 0 && EffectGlue::GetWaterHeight(pHeight);
}

void UpdateFire(CPhysicUnit& unit, CSoundEmitter* pExtra) {
    auto* pFlame = static_cast<CFlameLickEffect*>(unit.FlameEffect);
    // Fire starts below half health and ends once the unit is destroyed.
    if (unit.Health < 0.5f && !unit.Destroyed) {
        std::vector<CMatrix4> nodes;
        (void)unit.CollectNodeMatrices("Bone_BN_", nodes, -1);
        // There is one flame and one emitter, so with several matching nodes the last one decides
        // where both end up.
        for (const CMatrix4& node : nodes) {
            const CVector3 p = Translation(node);
            if (pFlame != nullptr) {
                // A flame that already burns is only moved, not started again each frame.
                if (!EffectGlue::IsFlameActive(pFlame)) EffectGlue::StartFlame(pFlame, p);
                // d grows from 0 at half health to 1 at none. Health 0.25 gives d = 0.5, opacity
                // 0.8 and size 0.75, which for a car becomes a scale of 0.75 * 0.4 = 0.3.
                const float d = 1.0f - 2.0f * unit.Health;
                const float fOpacity = std::min(d + 0.3f, 1.0f);
                const float fSize = std::min((d + 1.0f) * 0.5f, 1.0f);
                // Other kinds set no scale here and keep the one the flame already has.
                if (unit.Kind == kUnitCar)
                    EffectGlue::SetFlameScale(pFlame, fSize * 0.4f);
                else if (unit.Kind == kUnitTank)
                    EffectGlue::SetFlameScale(pFlame, fSize * 0.65f);
                else if (unit.Kind == kUnitMotorcycle)
                    EffectGlue::SetFlameScale(pFlame, fSize * 0.15f);
                EffectGlue::SetFlameOpacity(pFlame, fOpacity);
                EffectGlue::SetFlamePosition(pFlame, p);
            }
            SetEmitter(pExtra, p, 1.0f);
        }
        return;
    }
    if (pFlame != nullptr) EffectGlue::StopFlame(pFlame);
    // The crackle is silenced by volume; the emitter itself is not stopped.
    SetEmitter(pExtra, CVector3(0.0f, 0.0f, 0.0f), 0.0f);
}

void UpdateTurretSound(CPhysicUnit& unit, CSoundEmitter* pTurret, const CVector3& c) {
    if (pTurret == nullptr) return;
    pTurret->SetPosition(c);
    const float a = std::fabs(unit.GetSeatYawDelta(0));
    const float b = std::fabs(unit.GetSeatPitchDelta(0));
    // Any turret movement is heard at 0.3 or more: a combined step of 0.002 gives 0.5, and from
    // 0.007 on the volume stays at 1.
    pTurret->m_fVolume = a == 0.0f && b == 0.0f ? 0.0f : std::min((a + b) * 100.0f + 0.3f, 1.0f);
}

void UpdateWake(CPhysicUnit& unit, const CVector3& vBoxMin) {
    auto* pSplashA = static_cast<CShipSplashWaterEffect*>(unit.EffectSlots[0]);
    auto* pSplashB = static_cast<CShipSplashWaterEffect*>(unit.EffectSlots[1]);
    auto* pShallow = static_cast<CShipShallowWaterEffect*>(unit.EffectSlots[2]);
    // The wake's strength rises from 0 at speed 10 through 0.5 at 22.5 to 1 at 35.
    const float s = std::clamp((unit.GetSpeed() - 10.0f) * 0.04f, 0.0f, 1.0f);
    float fWater = 0.0f;
    const bool bWater = GetWater(&fWater);
    bool bRuns = s > 0.00001f && !unit.Destroyed;
    // A boat needs no water test, but another kind makes a wake only when the water surface lies
    // above the bottom of its box.
    if (unit.Kind != kUnitBoat) bRuns = bRuns && bWater && fWater > vBoxMin.y;
    if (!bRuns) {
        EffectGlue::StopShallowWater(pShallow);
        EffectGlue::StopSplashWater(pSplashA);
        EffectGlue::StopSplashWater(pSplashB);
        return;
    }
    std::vector<CMatrix4> nodes;
    (void)unit.CollectNodeMatrices("Bone_EF_trail_", nodes, -1);
    // The heading: the body-frame axis (0, 1, 0) turned by the body orientation, with the
    // quaternion's w negated as the move direction takes it.
    CQuaternion q;
    (void)unit.GetBodyPose(nullptr, &q);
    q.w = -q.w;
    CMatrix4 rotation;
    rotation.SetRotationQuaternion(q);
    // Negating w gives the inverse rotation, whose matrix is the transpose, so this row equals the
    // second column of the unnegated one: the body's Y axis in world space.
    const CVector3 h(rotation.m[1][0], rotation.m[1][1], rotation.m[1][2]);
    // Flattened to the horizontal and reversed, so w points behind the unit.
    const CVector3 w = CVector3(h.x, 0.0f, h.z).Normalize().Scale(-1.0f);
    CVector3 p[2];
    for (std::size_t k = 0; k < 2 && k < nodes.size(); ++k) {
        p[k] = Translation(nodes[k]);
        // The spray sits on the water surface whatever height the node has.
        if (bWater) p[k].y = fWater;
    }
    // w points backwards, so subtracting it moves the points 50 units forward: heading (0, 0, 1)
    // gives w = (0, 0, -1) and adds 50 to z. The shallow-water effect then sits midway between the
    // two.
    p[0] = p[0].Subtract(w.Scale(50.0f));
    p[1] = p[1].Subtract(w.Scale(50.0f));
    const CVector3 m = p[0].Add(p[1]).Scale(0.5f);
    EffectGlue::StartShallowWater(pShallow, m, w);
    EffectGlue::StartSplashWater(pSplashA);
    EffectGlue::StartSplashWater(pSplashB);
    EffectGlue::SetShallowWaterEmitter(pShallow, m, w);
    EffectGlue::SetShallowWater(pShallow, 35.0f, s);
    EffectGlue::SetSplashWaterEmitter(pSplashA, p[0], w);
    EffectGlue::SetSplashWaterEmitter(pSplashB, p[1], w);
    EffectGlue::SetSplashWaterStrength(pSplashA, s);
    EffectGlue::SetSplashWaterStrength(pSplashB, s);
}

void UpdateRotorDust(CPhysicUnit& unit, const CVector3& c) {
    auto* pDust = static_cast<CDustWindEffect*>(unit.DustEffect);
    if (pDust == nullptr) return;
    // No driver means no rotor wash, whatever the throttle still reads.
    if (unit.GetDriverSeat() == -1) {
        EffectGlue::StopDust(pDust);
        return;
    }
    // Outside the terrain grid there is no ground height: the dust stops there.
    const CTerrain* pTerrain = unit.World != nullptr ? unit.World->m_pTerrain : nullptr;
    float g = 0.0f;
    if (pTerrain == nullptr || !pTerrain->GetHeight(&g, c.x, c.z)) {
        EffectGlue::StopDust(pDust);
        return;
    }
    bool bOverWater = false;
    float fWater = 0.0f;
    // Dust rises from whichever is higher, ground or water, and the flag tells the effect which
    // one it was.
    if (GetWater(&fWater) && fWater > g) {
        g = fWater;
        bOverWater = true;
    }
    const float a = c.y - g;
    if (a > 0.0f && a < 500.0f && unit.Throttle > 1.0f && !unit.Destroyed) {
        if (!EffectGlue::IsDustStarted(pDust)) EffectGlue::StartDust(pDust);
        // The strength fades linearly with height above the surface: 1 at the surface, 0.5 at 250
        // units and 0 at the 500 limit tested above.
        EffectGlue::SetDustLook(pDust, 1.0f, 1.0f - a * 0.002f, bOverWater);
        EffectGlue::SetDustPosition(pDust, CVector3(c.x, g, c.z));
        return;
    }
    EffectGlue::StopDust(pDust);
}

void UpdateTrails(CPhysicUnit& unit) {
    CTraceEffect* trails[2] = {static_cast<CTraceEffect*>(unit.EffectSlots[0]),
                               static_cast<CTraceEffect*>(unit.EffectSlots[1])};
    CAfterBurnerEffect* burners[2] = {static_cast<CAfterBurnerEffect*>(unit.EffectSlots[2]),
                                      static_cast<CAfterBurnerEffect*>(unit.EffectSlots[3])};
    const float v = unit.GetSpeed();
    // The trails' strength is 0 up to speed 150, 0.5 at 175 and 1 from 200.
    const float s = std::clamp((v - 150.0f) * 0.02f, 0.0f, 1.0f);
    if (unit.Destroyed) {
        EffectGlue::HideAfterBurner(burners[0]);
        EffectGlue::HideAfterBurner(burners[1]);
        return;
    }
    std::vector<CMatrix4> nodes;
    if (s > 0.00001f) {
        (void)unit.CollectNodeMatrices("Bone_Trail_", nodes, -1);
        // Slots and nodes are paired by index, and the second bound covers a model with fewer than
        // two nodes.
        for (std::size_t k = 0; k < 2 && k < nodes.size(); ++k) {
            const CVector3 p = Translation(nodes[k]);
            EffectGlue::StartTrace(trails[k], p, 3);
            EffectGlue::SetTracePosition(trails[k], p);
        }
    } else {
        EffectGlue::FadeOutTrace(trails[0]);
        EffectGlue::FadeOutTrace(trails[1]);
    }
    // The burners show at almost any speed, but weakly: 0.15 up to speed 150, then rising with s,
    // for example 0.65 at 175.
    if (v > 1.0f) {
        (void)unit.CollectNodeMatrices("Bone_AfterBurner_", nodes, -1);
        for (std::size_t k = 0; k < 2 && k < nodes.size(); ++k)
            EffectGlue::ShowAfterBurner(burners[k], 5.5f, std::min(s + 0.15f, 1.0f), nodes[k]);
    } else {
        EffectGlue::FadeOutTrace(trails[0]);
        EffectGlue::FadeOutTrace(trails[1]);
        EffectGlue::HideAfterBurner(burners[0]);
        EffectGlue::HideAfterBurner(burners[1]);
    }
}

}  // namespace

void Physic::UpdateUnitEffects(CPhysicUnit* pUnit) {
    if (pUnit == nullptr || pUnit->Kind == kUnitFixed || pUnit->VehicleSound == nullptr) return;
    CPhysicUnit& unit = *pUnit;
    CVehicleSound& sound = *unit.VehicleSound;
    // UpdateFire writes to this emitter without a null test of its own, so the check here must
    // stay.
    if (sound.m_pExtra != nullptr) UpdateFire(unit, sound.m_pExtra);

    float box[6] = {};
    unit.GetAABB(box);
    // GetAABB fills the minimum corner in elements 0 to 2 and the maximum corner in 3 to 5.
    const CVector3 c((box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f);
    const CVector3 vBoxMin(box[0], box[1], box[2]);
    // T and S measure the throttle against the reverse limit; without one they are 0, so a pitch
    // never runs away to infinity.
    const float fMaxReverse = unit.Info ? unit.Info->m_fMaxReverse : 0.0f;
    // T is the magnitude and S keeps the sign: throttle -2 with a reverse limit of 4 gives T = 0.5
    // and S = -0.5.
    const float T = fMaxReverse != 0.0f ? std::fabs(unit.Throttle) / fMaxReverse : 0.0f;
    const float S = fMaxReverse != 0.0f ? unit.Throttle / fMaxReverse : 0.0f;
    // r stays 0 when the unit has no usable drive, so the sums below need no separate failure
    // case.
    float r = 0.0f;
    (void)Physic::GetUnitThrottleRatio(&unit, &r);

    CSoundEmitter* pPitch = sound.m_pEngine[0];
    CSoundEmitter* pVolume = sound.m_pEngine[1];
    // Pitch goes to the first engine emitter and volume to the second. With bPitch false the first
    // one is not even moved.
    auto engine = [&](bool bPitch, float fPitch, float fVolume) {
        if (pPitch != nullptr && bPitch) {
            pPitch->m_fPitch = fPitch;
            pPitch->SetPosition(c);
        }
        if (pVolume != nullptr) {
            pVolume->m_fVolume = fVolume;
            pVolume->SetPosition(c);
        }
    };
    switch (unit.Kind) {
        case kUnitTank:
            engine(true, T + 0.2f, std::min(T + 0.8f, 5.0f));
            UpdateTurretSound(unit, sound.m_pEngine[2], c);
            break;
        case kUnitCar:
            engine(true, T + 0.7f, S);
            // Among cars, only this exact unit name gets a wake, and UpdateWake still asks for
            // water above its underside.
            if (std::strcmp(unit.UnitName, "CAR_LUCHS") == 0) UpdateWake(unit, vBoxMin);
            break;
        case kUnitMotorcycle:
            engine(true, T + 0.1f, S);
            break;
        case kUnitHelicopter:
            engine(true, T + 0.7f, std::min(unit.Throttle + 0.5f, 1.0f));
            UpdateRotorDust(unit, c);
            break;
        case kUnitAirplane:
            engine(true, r + 0.7f, r + 3.0f);
            UpdateTrails(unit);
            break;
        case kUnitBoat: {
            float fValue = 0.0f;
            // Only the success of GetFirstEngine matters here: without an engine record the pitch
            // is left alone, and r is 0, so the volume is 0.
            engine(Physic::GetFirstEngine(&unit, &fValue, nullptr, nullptr), r + 0.7f, r);
            UpdateWake(unit, vBoxMin);
            break;
        }
        default:
            break;
    }
}
