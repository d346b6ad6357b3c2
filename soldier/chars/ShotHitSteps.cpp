// What happens where a shot first hits: impacts, explosions, bounces, splashes and detonations with
// their sounds, lights, decals and shakes. The damage the local player causes is reported by the
// report steps (ShotDamageReports.cpp, ShotExplosionDamage.cpp) at the points marked.
#include <kv/crt/Rand.h>

#include "Collision/scene/SceneHirerachyTree.h"
#include "Collision/scene/SceneItem.h"
#include "game/options/GameOption.h"
#include "game/tables/WeaponDamageValues.h"
#include "physics/services/GlueGame.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/FractalSmokeEffect.h"
#include "render/effects/TraceEffect.h"
#include "soldier/chars/ShotDamage.h"
#include "soldier/chars/ShotEffects.h"
#include "soldier/chars/ShotManager.h"

namespace {

// The decal numbers pick the mark that AddSurfaceDecal leaves: the bullet hole for bullet impacts,
// the scorch for projectile hits on the level and for thrown weapons that go off.
constexpr int kDecalBulletHole = 4;
constexpr int kDecalScorch = 14;
constexpr float kExplosionShakeRadius = 500.0f;
constexpr float kExplosionLightLife = 0.4f;
constexpr float kExplosionLightRadius = 500.0f;
constexpr int kMaterialDirt = 100;
constexpr int kMaterialMetal = 101;
// A speed, compared squared after the bounce has slowed the weapon. A head-on hit on the level at
// speed 30 leaves 7.5, so it rests; one at 40 leaves exactly 10, which is not below the limit, so
// it moves on.
constexpr float kThrownRest = 10.0f;

// Only static objects and terrain take decals.
bool TakesDecals(const CSceneItem* pItem) {
    return pItem != nullptr && (pItem->kind == CSceneItem::kKindStandardMesh || pItem->kind == CSceneItem::kKindTerrainCell);
}

// The first of the three impact sounds of a surface material.
int ImpactSoundBase(int nMaterial) {
    // The callers add 0, 1 or 2 to the base, so dirt plays 18 to 20 and metal 21 to 23. Any other
    // code, the -1 of a missing scene tree included, falls to 15.
    if (nMaterial == kMaterialDirt) return 18;
    if (nMaterial == kMaterialMetal) return 21;
    if (nMaterial == 102 || nMaterial == 111) return 117;
    return 15;
}

// The normal turned to face the shooter: against the flight.
CVector3 FacingShooter(const ShotEvent& shot, const CVector3& vNormal) {
    // A positive dot product means the normal points along the flight, away from the side the shot
    // came from. A normal at right angles to the flight, or a shot with no velocity, keeps its
    // normal as given.
    return shot.velocity.Dot(vNormal) > 0.0f ? vNormal.Scale(-1.0f) : vNormal;
}

float RandomUnitSpread() {
    // Runs from -0.5 to 0.5, so the factor of 360 in OnThrownHit turns it into a change between
    // -180 and 180 for each axis.
    return static_cast<float>(kv_rand()) / static_cast<float>(KV_RAND_MAX) - 0.5f;
}

// The local player's own shot, in a session: only its client reports what it did.
bool IsOwnReportedShot(const ShotEvent& shot) {
    // The session is asked first, so offline the own slot is not looked up and no hit is reported.
    return SessionGlue::HasSession() && shot.shooterSlot == SessionGlue::GetOwnSlot();
}

}  // namespace

// For a hit on the level, the material, triangle and item come from the scene tree's last ray, not
// from the arguments. No other ray may be traced on the tree between the one that found this hit
// and this call, or the decal lands on the wrong surface.
void CShotManager::OnBulletHit(ShotEvent& shot, const CVector3& vPoint, CVector3 vNormal, const ItemData* pWeapon,
                               int nHitKind, int nTarget, float fClass) {
    vNormal = FacingShooter(shot, vNormal);
    if (nHitKind == kHitWorld) {
        const CSceneHirerachyTree* pTree = g_pSceneTree;
        const int nMaterial = pTree != nullptr ? pTree->m_nSurfaceCode : -1;
        ShotEffects::StartBulletImpact(vPoint, vNormal, nMaterial);
        // The sound shares the decal's condition: a hit on an item that takes no decals shows the
        // impact effect alone.
        if (pTree != nullptr && TakesDecals(pTree->m_pHitItem)) {
            ShotEffects::AddSurfaceDecal(vPoint, vNormal, pTree->m_nTriangleId, pTree->m_pHitItem, kDecalBulletHole,
                                         nMaterial, 1.0f);
            ShotEffects::PlaySound3D(ImpactSoundBase(nMaterial) + kv_rand() % 3, vPoint);
        }
    } else if (nHitKind == kHitUnit) {
        // Offline training: a bullet wrecks the unit at once; in a room the server decides.
        if (!SessionGlue::HasSession() && g_pPhysicWorld != nullptr) {
            if (CPhysicUnit* pUnit = g_pPhysicWorld->GetUnit(nTarget)) pUnit->Destroy(false);
        }
        ShotEffects::StartBulletImpact(vPoint, vNormal, kMaterialMetal);
        // 21 is the metal base of ImpactSoundBase, in line with the metal material given to the
        // impact effect.
        ShotEffects::PlaySound3D(21 + kv_rand() % 3, vPoint);
    } else if (nHitKind == kHitSoldier && g_Option.m_nEnableGore != 0) {
        ShotEffects::StartBlood(vPoint, vNormal);
    }
    // Stands outside the branches, so a soldier hit is reported even when the gore option hides
    // its blood. The normal passed on is the one already turned to the shooter.
    if (IsOwnReportedShot(shot)) ReportBulletHit(shot, vPoint, vNormal, pWeapon, nHitKind, nTarget, fClass);
}

void CShotManager::OnProjectileHit(ShotEvent& shot, const CVector3& vPoint, CVector3 vNormal,
                                   const ItemData* pWeapon, int nHitKind, int nTarget, float) {
    vNormal = FacingShooter(shot, vNormal);
    ShotEffects::PlaySound3D(196 + kv_rand() % 9, vPoint);
    ShakeCameraByExplosion(vPoint.x, vPoint.y, vPoint.z, kExplosionShakeRadius);
    ShotEffects::AddLight(vPoint, kExplosionLightLife, kExplosionLightRadius);
    if (nHitKind == kHitSoldier) {
        ShotEffects::StartSmallExplosion(vPoint, vNormal, -1.0f);
    } else if (nHitKind == kHitWorld) {
        const char c = WeaponOf(pWeapon).cLetter;
        bool bLarge = false;
        float fScale = 1.0f;
        // Letters repeat between the kinds with other meanings, so the sizes apply to kind 0
        // alone. There G gives a large explosion at 2.0, L a large one at 2.5, F, I, J and K a
        // small one at 1.5, and H keeps the small 1.0, as does every kind 1 projectile.
        if (shot.kind == 0) {
            if (c == 'F' || c == 'I' || c == 'J' || c == 'K') fScale = 1.5f;
            if (c == 'G') {
                bLarge = true;
                fScale = 2.0f;
            } else if (c == 'L') {
                bLarge = true;
                fScale = 2.5f;
            }
        }
        if (bLarge)
            ShotEffects::StartExplosion(vPoint, vNormal, fScale);
        else
            ShotEffects::StartSmallExplosion(vPoint, vNormal, fScale);
        const CSceneHirerachyTree* pTree = g_pSceneTree;
        if (pTree != nullptr && TakesDecals(pTree->m_pHitItem))
            ShotEffects::AddSurfaceDecal(vPoint, vNormal, pTree->m_nTriangleId, pTree->m_pHitItem, kDecalScorch,
                                         pTree->m_nSurfaceCode, 1.0f);
    }
    if (IsOwnReportedShot(shot)) ReportProjectileHit(shot, vPoint, vNormal, pWeapon, nHitKind, nTarget);
    // Null for projectiles that carry no smoke, such as letters F and L of kind 0.
    if (CFractalSmokeEffect* pSmoke = SmokeTrailOf(shot)) pSmoke->Stop();
}

void CShotManager::OnThrownHit(ShotEvent& shot, const CVector3& vPoint, CVector3 vNormal, const ItemData*,
                               int nHitKind) {
    vNormal = FacingShooter(shot, vNormal);
    const CVector3 v = shot.velocity;
    // Mirrors the flight at the surface. A velocity of (10, -40, 0) on a floor with normal (0, 1,
    // 0) has a dot product of -40 and becomes (10, 40, 0). Scaled by 0.25 that is (2.5, 10, 0),
    // whose squared length of 106.25 is above 100, so it bounces on; off a soldier, 0.15 gives
    // (1.5, 6, 0) and it comes to rest.
    const CVector3 vReflected = v.Subtract(vNormal.Scale(2.0f * v.Dot(vNormal)));
    shot.velocity = vReflected.Scale(nHitKind == kHitSoldier ? 0.15f : 0.25f);
    // The mirrored velocity would be the same for either sign of the normal, but this offset would
    // not: only a normal facing against the flight puts the weapon back on the side it came from,
    // clear of the surface for the next step.
    shot.pos = vPoint.Add(vNormal.Scale(0.01f));
    shot.spin.x += RandomUnitSpread() * 360.0f;
    shot.spin.y += RandomUnitSpread() * 360.0f;
    shot.spin.z += RandomUnitSpread() * 360.0f;
    ShotEffects::PlaySound3D(195, vPoint);
    if (shot.velocity.LengthSq() < kThrownRest * kThrownRest) shot.velocity = CVector3();
    if (CTraceEffect* pRibbon = RibbonTrailOf(shot)) pRibbon->AddPoint(vPoint.x, vPoint.y, vPoint.z);
}

// The bullet and projectile families do not overlap, so at most one splash starts. A thrown weapon
// belongs to neither and makes the sound alone.
void CShotManager::OnWaterCross(ShotEvent& shot, const ItemData* pWeapon, const CVector3& vPoint) {
    ShotEffects::PlaySound3D(139 + kv_rand() % 3, vPoint);
    const char c = WeaponOf(pWeapon).cLetter;
    if (IsBulletShot(shot.kind, c)) ShotEffects::StartWaterSplash(vPoint, 1.0f);
    if (IsProjectileShot(shot.kind, c)) ShotEffects::StartWaterSplash(vPoint, 5.0f);
}

void CShotManager::DetonateThrown(ShotEvent& shot, const ItemData* pWeapon) {
    // Must stay ahead of the shared steps below, because the light, scorch mark and blast do not
    // look at the letter.
    if (shot.kind != 1) return;
    const ShotWeapon weapon = WeaponOf(pWeapon);
    const CVector3 vAt = shot.pos;
    if (weapon.cLetter == 'M' || weapon.cLetter == 'N') {
        ShakeCameraByExplosion(vAt.x, vAt.y, vAt.z, kExplosionShakeRadius);
        ShotEffects::PlaySound3D(191, vAt);
        ShotEffects::StartFlashExplosion(vAt);
    } else if (weapon.cLetter == 'O') {
        if (weapon.nSubType == 1) {
            ShotEffects::PlaySound3D(142, vAt);
            ShotEffects::StartSparkSmoke(vAt);
        } else if (weapon.nSubType == 2 || weapon.nSubType == 3) {
            ShotEffects::PlaySound3D(144, vAt);
            ShotEffects::StartFlashExplosion(vAt);
        }
    }
    ShotEffects::AddLight(vAt, kExplosionLightLife, kExplosionLightRadius);
    if (CSceneHirerachyTree* pTree = g_pSceneTree) {
        // Looks for ground up to 50 units straight below, so a weapon that goes off higher up
        // leaves no mark. The trace overwrites the tree's last hit, which the level branches of
        // OnBulletHit and OnProjectileHit read.
        pTree->RayTrace(vAt, vAt.Subtract(CVector3(0.0f, 50.0f, 0.0f)), CSceneHirerachyTree::kRayTriangle);
        if (pTree->m_bHit && TakesDecals(pTree->m_pHitItem))
            ShotEffects::AddSurfaceDecal(pTree->m_vHitPoint, pTree->m_vHitNormal, pTree->m_nTriangleId,
                                         pTree->m_pHitItem, kDecalScorch, pTree->m_nSurfaceCode, 1.2f);
    }
    if (IsOwnReportedShot(shot)) {
        // The blast gets 0.45 of the weapon's radius as its inner bound and the full radius as its
        // outer one: a radius of 200 gives 90 and 200.
        const float R = static_cast<float>(WeaponDamage::GetBlastRadius(pWeapon));
        (void)ApplyExplosionDamage(ShotBlast(shot, vAt, R * 0.45f, R));
    }
    if (CTraceEffect* pRibbon = RibbonTrailOf(shot)) pRibbon->FadeOut();
}
