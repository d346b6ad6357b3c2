#pragma once
// The 21 effect pools under their names, and the manager's five orders over them (fill, update,
// render, clear, release) as fixed lists in EffectPoolTable.cpp. A pool whose class has not been
// built yet has no class in its fill row and stays empty: the starters find nothing in it and the
// hand-out accessor answers null. Each effect class fills its own row (class and size) there.
#include <array>

#include "render/effects/EffectPool.h"

class CAfterBurnerEffect;
class CBigExplosionEffect;
class CBlackSmokeEffect;
class CBloodEffect;
class CBulletImpactEffect;
class CCannonFireEffect;
class CDirtPlumeEffect;
class CDustWindEffect;
class CExplosionEffect;
class CFireBallEffect;
class CFlameLickEffect;
class CFlashExplosionEffect;
class CFractalSmokeEffect;
class CShipShallowWaterEffect;
class CShipSplashWaterEffect;
class CSmallExplosionEffect;
class CSmokePuffEffect;
class CSparkSmokeEffect;
class CTraceEffect;
class CWaterSplashEffect;

extern CEffectPool<CCannonFireEffect> g_CannonFireEffects;
extern CEffectPool<CSmokePuffEffect> g_SmokePuffEffects;
extern CEffectPool<CBloodEffect> g_BloodEffects;
extern CEffectPool<CBigExplosionEffect> g_BigExplosionEffects;
extern CEffectPool<CFlameLickEffect> g_FlameLickEffects;
extern CEffectPool<CDustWindEffect> g_DustWindEffects;
extern CEffectPool<CTraceEffect> g_TraceEffects;   // thrown weapons' trails
extern CEffectPool<CTraceEffect> g_TraceEffects2;  // aeroplanes' wing trails, handed out at level load
extern CEffectPool<CBulletImpactEffect> g_BulletImpactEffects;
extern CEffectPool<CWaterSplashEffect> g_WaterSplashEffects;
extern CEffectPool<CFractalSmokeEffect> g_FractalSmokeEffects;
extern CEffectPool<CFlashExplosionEffect> g_FlashExplosionEffects;
extern CEffectPool<CDirtPlumeEffect> g_DirtPlumeEffects;
extern CEffectPool<CBlackSmokeEffect> g_BlackSmokeEffects;
extern CEffectPool<CSparkSmokeEffect> g_SparkSmokeEffects;
extern CEffectPool<CFireBallEffect> g_FireBallEffects;
extern CEffectPool<CShipSplashWaterEffect> g_ShipSplashWaterEffects;
extern CEffectPool<CShipShallowWaterEffect> g_ShipShallowWaterEffects;
extern CEffectPool<CAfterBurnerEffect> g_AfterBurnerEffects;
extern CEffectPool<CSmallExplosionEffect> g_SmallExplosionEffects;
extern CEffectPool<CExplosionEffect> g_ExplosionEffects;

inline constexpr int kEffectPoolCount = 21;

// A pool with the class that fills it and its size; no class (null ops, size 0) until the class is
// built.
struct EffectPoolRow {
    CEffectPoolBase* pPool;
    const EffectClassOps* pOps;
    int nSize;
};

// InitEffects makes the instances pool by pool in this order.
extern const std::array<EffectPoolRow, kEffectPoolCount> kEffectFillOrder;
// UpdateEffects, RenderEffects and ClearEffects walk the pools in these orders.
extern const std::array<CEffectPoolBase*, kEffectPoolCount> kEffectUpdateOrder;
extern const std::array<CEffectPoolBase*, kEffectPoolCount> kEffectRenderOrder;
extern const std::array<CEffectPoolBase*, kEffectPoolCount> kEffectClearOrder;
// ReleaseEffects empties the pools in this order; the null entry is where the shell models go.
extern const std::array<CEffectPoolBase*, kEffectPoolCount + 1> kEffectReleaseOrder;
