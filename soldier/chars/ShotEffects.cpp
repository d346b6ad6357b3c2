// The shots' effects on the game's pools, managers, sounds and console.
#include "soldier/chars/ShotEffects.h"

#include "engine/sound/SoundManager.h"
#include "game/leveldata/WaterValues.h"
#include "physics/services/GlueEffects.h"
#include "render/effects/AttenuationLights.h"
#include "render/effects/BloodEffect.h"
#include "render/effects/BulletImpactEffect.h"
#include "render/effects/DecalManager.h"
#include "render/effects/EffectPool.h"
#include "render/effects/EffectPools.h"
#include "render/effects/ExplosionEffect.h"
#include "render/effects/FlashExplosionEffect.h"
#include "render/effects/SmallExplosionEffect.h"
#include "render/effects/SparkSmokeEffect.h"
#include "render/effects/WaterSplashEffect.h"
#include "ui/console/Console.h"

namespace {
// Both sound helpers pass this list number, so an index means the same entry in 3D and in 2D.
constexpr int kEffectList = 0;
constexpr int kBloodKindHit = 1;
}  // namespace

void ShotEffects::PlaySound3D(int nIndex, const CVector3& vAt) {
    (void)::PlaySound3D(kEffectList, nIndex, vAt, false);
}

// The leading :: is needed: the bare name would stop at this namespace's one-argument function,
// and the call would not compile.
void ShotEffects::PlaySound2D(int nIndex) {
    (void)::PlaySound2D(kEffectList, nIndex, false);
}

// The material code is narrowed to 16 bits for Start, so callers must keep it within that range;
// 101 passes unchanged.
void ShotEffects::StartBulletImpact(const CVector3& vAt, const CVector3& vNormal, int nMaterial) {
    if (CBulletImpactEffect* pImpact = FindIdleEffect(g_BulletImpactEffects))
        pImpact->Start(vAt.x, vAt.y, vAt.z, vNormal.x, vNormal.y, vNormal.z, static_cast<std::int16_t>(nMaterial));
}

void ShotEffects::AddSurfaceDecal(const CVector3& vAt, const CVector3& vNormal, int nFace, const CSceneItem* pSurface,
                                  int nBaseKind, int nMaterial, float fScale) {
    // The result is dropped, so a caller can't tell whether a decal was placed.
    if (g_pDecalManager != nullptr)
        (void)g_pDecalManager->AddSurfaceDecal(vAt, vNormal, nFace, pSurface, nBaseKind, nMaterial, fScale);
}

void ShotEffects::AddLight(const CVector3& vAt, float fLife, float fRadius) {
    // Life goes first and radius last here; both are floats, so swapping them would still compile.
    if (g_pAttenuationLights != nullptr) (void)g_pAttenuationLights->AddLight(fLife, &vAt, fRadius);
}

// The direction is passed on as given, not normalised or reversed, so the caller decides its sign.
void ShotEffects::StartBlood(const CVector3& vAt, const CVector3& vDirection) {
    if (CBloodEffect* pBlood = FindIdleEffect(g_BloodEffects))
        pBlood->Start(vAt.x, vAt.y, vAt.z, vDirection.x, vDirection.y, vDirection.z, kBloodKindHit);
}

void ShotEffects::StartSmallExplosion(const CVector3& vAt, const CVector3& vNormal, float fScale) {
    CSmallExplosionEffect* pExplosion = FindIdleEffect(g_SmallExplosionEffects);
    if (pExplosion == nullptr) return;
    // Zero counts as a scale: 0 and 1.5 are stored, -1 leaves the field alone. Stored before
    // Start, so it is in place when the effect begins.
    if (fScale >= 0.0f) pExplosion->m_fScale = fScale;
    pExplosion->Start(vAt, vNormal);
}

void ShotEffects::StartExplosion(const CVector3& vAt, const CVector3& vNormal, float fScale) {
    CExplosionEffect* pExplosion = FindIdleEffect(g_ExplosionEffects);
    if (pExplosion == nullptr) return;
    // Written on every start, unlike the small explosion's, so a reused instance can't carry over
    // an earlier scale; a negative value is stored too.
    pExplosion->m_fScale = fScale;
    pExplosion->Start(vAt, vNormal);
}

void ShotEffects::StartFlashExplosion(const CVector3& vAt) {
    if (CFlashExplosionEffect* pFlash = FindIdleEffect(g_FlashExplosionEffects)) pFlash->Start(vAt.x, vAt.y, vAt.z);
}

void ShotEffects::StartSparkSmoke(const CVector3& vAt) {
    if (CSparkSmokeEffect* pSmoke = FindIdleEffect(g_SparkSmokeEffects)) pSmoke->Start(vAt.x, vAt.y, vAt.z);
}

void ShotEffects::StartWaterSplash(const CVector3& vAt, float fScale) {
    if (CWaterSplashEffect* pSplash = FindIdleEffect(g_WaterSplashEffects)) pSplash->Start(vAt, fScale);
}

void ShotEffects::ConsoleLine(const char* szText) {
    if (g_pConsole != nullptr) (void)g_pConsole->AddLine(szText, false);
}

bool ShotEffects::GetWaterHeight(float* pHeight) {
    // The tests run left to right, so a null pointer never reaches the glue call. If either of the
    // first two fails, *pHeight stays untouched; FlyStep reads it only after true.
    return g_bWaterEnable != 0 && pHeight != nullptr && EffectGlue::GetWaterHeight(pHeight);
}
