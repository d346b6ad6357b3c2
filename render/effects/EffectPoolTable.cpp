// The pools and the manager's orders over them, kept as data so each order reads as one list.
#include "render/effects/EffectPools.h"

#include "render/effects/AfterBurnerEffect.h"
#include "render/effects/BlackSmokeEffect.h"
#include "render/effects/BloodEffect.h"
#include "render/effects/BulletImpactEffect.h"
#include "render/effects/DirtPlumeEffect.h"
#include "render/effects/DustWindEffect.h"
#include "render/effects/FractalSmokeEffect.h"
#include "render/effects/ShipShallowWaterEffect.h"
#include "render/effects/ShipSplashWaterEffect.h"
#include "render/effects/SmokePuffEffect.h"
#include "render/effects/SparkSmokeEffect.h"
#include "render/effects/TraceEffect.h"
#include "render/effects/WaterSplashEffect.h"
#include "render/effects/CannonFireEffect.h"
#include "render/effects/BigExplosionEffect.h"
#include "render/effects/ExplosionEffect.h"
#include "render/effects/FireBallEffect.h"
#include "render/effects/FlameLickEffect.h"
#include "render/effects/FlashExplosionEffect.h"
#include "render/effects/SmallExplosionEffect.h"

// A new pool needs a definition here, an extern in EffectPools.h, a fill row, an entry in each of
// the four walk orders and a higher kEffectPoolCount. The pools start empty and get their
// instances from InitEffects. At program exit these globals are destroyed in reverse order of
// definition, and each destructor releases whatever its pool still holds.
CEffectPool<CCannonFireEffect> g_CannonFireEffects("g_CannonFireEffects");
CEffectPool<CSmokePuffEffect> g_SmokePuffEffects("g_SmokePuffEffects");
CEffectPool<CBloodEffect> g_BloodEffects("g_BloodEffects");
// Ten instances: StartBigExplosion takes the first idle one, so an eleventh explosion while ten
// are active is dropped without telling the caller.
CEffectPool<CBigExplosionEffect> g_BigExplosionEffects("g_BigExplosionEffects");
CEffectPool<CFlameLickEffect> g_FlameLickEffects("g_FlameLickEffects");
CEffectPool<CDustWindEffect> g_DustWindEffects("g_DustWindEffects");
// Same class and operations as the next pool, but separate instances. FindIdleEffect scans just
// the pool it is given, so 60 busy trails here take nothing from the 60 there.
CEffectPool<CTraceEffect> g_TraceEffects("g_TraceEffects");
CEffectPool<CTraceEffect> g_TraceEffects2("g_TraceEffects2");
CEffectPool<CBulletImpactEffect> g_BulletImpactEffects("g_BulletImpactEffects");
CEffectPool<CWaterSplashEffect> g_WaterSplashEffects("g_WaterSplashEffects");
CEffectPool<CFractalSmokeEffect> g_FractalSmokeEffects("g_FractalSmokeEffects");
CEffectPool<CFlashExplosionEffect> g_FlashExplosionEffects("g_FlashExplosionEffects");
CEffectPool<CDirtPlumeEffect> g_DirtPlumeEffects("g_DirtPlumeEffects");
CEffectPool<CBlackSmokeEffect> g_BlackSmokeEffects("g_BlackSmokeEffects");
CEffectPool<CSparkSmokeEffect> g_SparkSmokeEffects("g_SparkSmokeEffects");
// With all 20 active, StartFireBall returns false and starts nothing.
CEffectPool<CFireBallEffect> g_FireBallEffects("g_FireBallEffects");
CEffectPool<CShipSplashWaterEffect> g_ShipSplashWaterEffects("g_ShipSplashWaterEffects");
CEffectPool<CShipShallowWaterEffect> g_ShipShallowWaterEffects("g_ShipShallowWaterEffects");
CEffectPool<CAfterBurnerEffect> g_AfterBurnerEffects("g_AfterBurnerEffects");
// StartSmallExplosion sets m_fScale to 1 before Start, because a reused instance still holds
// whatever was last written there.
CEffectPool<CSmallExplosionEffect> g_SmallExplosionEffects("g_SmallExplosionEffects");
CEffectPool<CExplosionEffect> g_ExplosionEffects("g_ExplosionEffects");

// The pools in the order they are filled, with their sizes: 734 instances in all.
const std::array<EffectPoolRow, kEffectPoolCount> kEffectFillOrder = {{
    {&g_CannonFireEffects, &EffectOpsOf<CCannonFireEffect>(), 15},
    {&g_SmokePuffEffects, &EffectOpsOf<CSmokePuffEffect>(), 20},
    {&g_BloodEffects, &EffectOpsOf<CBloodEffect>(), 40},
    {&g_BigExplosionEffects, &EffectOpsOf<CBigExplosionEffect>(), 10},
    {&g_FlameLickEffects, &EffectOpsOf<CFlameLickEffect>(), 40},
    {&g_DustWindEffects, &EffectOpsOf<CDustWindEffect>(), 40},
    {&g_TraceEffects, &EffectOpsOf<CTraceEffect>(), 60},
    {&g_TraceEffects2, &EffectOpsOf<CTraceEffect>(), 60},
    {&g_BulletImpactEffects, &EffectOpsOf<CBulletImpactEffect>(), 50},
    {&g_WaterSplashEffects, &EffectOpsOf<CWaterSplashEffect>(), 50},
    {&g_FractalSmokeEffects, &EffectOpsOf<CFractalSmokeEffect>(), 60},
    {&g_FlashExplosionEffects, &EffectOpsOf<CFlashExplosionEffect>(), 20},
    {&g_DirtPlumeEffects, &EffectOpsOf<CDirtPlumeEffect>(), 20},
    {&g_BlackSmokeEffects, &EffectOpsOf<CBlackSmokeEffect>(), 40},
    {&g_SparkSmokeEffects, &EffectOpsOf<CSparkSmokeEffect>(), 20},
    {&g_FireBallEffects, &EffectOpsOf<CFireBallEffect>(), 20},
    {&g_ShipSplashWaterEffects, &EffectOpsOf<CShipSplashWaterEffect>(), 30},
    {&g_ShipShallowWaterEffects, &EffectOpsOf<CShipShallowWaterEffect>(), 15},
    {&g_AfterBurnerEffects, &EffectOpsOf<CAfterBurnerEffect>(), 60},
    {&g_SmallExplosionEffects, &EffectOpsOf<CSmallExplosionEffect>(), 32},
    {&g_ExplosionEffects, &EffectOpsOf<CExplosionEffect>(), 32},
}};

// Holds each of the 21 pools once. It differs from the fill order in two places: blood moves from
// third to sixth, and water splashes come before bullet impacts. The array size does not catch a
// forgotten pool: raise kEffectPoolCount without adding an entry and the last slot is a null
// pointer, while one entry too many fails to compile.
const std::array<CEffectPoolBase*, kEffectPoolCount> kEffectUpdateOrder = {
    &g_CannonFireEffects,    &g_SmokePuffEffects,       &g_BigExplosionEffects,     &g_FlameLickEffects,
    &g_DustWindEffects,      &g_BloodEffects,           &g_TraceEffects,            &g_TraceEffects2,
    &g_WaterSplashEffects,   &g_BulletImpactEffects,    &g_FractalSmokeEffects,     &g_FlashExplosionEffects,
    &g_DirtPlumeEffects,     &g_BlackSmokeEffects,      &g_SparkSmokeEffects,       &g_FireBallEffects,
    &g_ShipSplashWaterEffects, &g_ShipShallowWaterEffects, &g_AfterBurnerEffects,   &g_SmallExplosionEffects,
    &g_ExplosionEffects,
};

// The update order with its first two pools swapped. The sprite pack draws far groups first, so
// this list sets the order in which effects hand their groups to the pack, not by itself the order
// on screen. A pool left out here would still update and use up its instances without being drawn.
const std::array<CEffectPoolBase*, kEffectPoolCount> kEffectRenderOrder = {
    &g_SmokePuffEffects,     &g_CannonFireEffects,      &g_BigExplosionEffects,     &g_FlameLickEffects,
    &g_DustWindEffects,      &g_BloodEffects,           &g_TraceEffects,            &g_TraceEffects2,
    &g_WaterSplashEffects,   &g_BulletImpactEffects,    &g_FractalSmokeEffects,     &g_FlashExplosionEffects,
    &g_DirtPlumeEffects,     &g_BlackSmokeEffects,      &g_SparkSmokeEffects,       &g_FireBallEffects,
    &g_ShipSplashWaterEffects, &g_ShipShallowWaterEffects, &g_AfterBurnerEffects,   &g_SmallExplosionEffects,
    &g_ExplosionEffects,
};

// ClearAll writes nothing but the active flags of its own pool, so the result is the same in any
// order. What matters is that each pool is listed: one left out would keep its effects running
// after ClearEffects.
const std::array<CEffectPoolBase*, kEffectPoolCount> kEffectClearOrder = {
    &g_WaterSplashEffects,   &g_BulletImpactEffects,    &g_FractalSmokeEffects,     &g_FlashExplosionEffects,
    &g_DirtPlumeEffects,     &g_BlackSmokeEffects,      &g_SparkSmokeEffects,       &g_FireBallEffects,
    &g_SmokePuffEffects,     &g_CannonFireEffects,      &g_BigExplosionEffects,     &g_FlameLickEffects,
    &g_DustWindEffects,      &g_BloodEffects,           &g_TraceEffects,            &g_TraceEffects2,
    &g_ShipSplashWaterEffects, &g_ShipShallowWaterEffects, &g_AfterBurnerEffects,   &g_SmallExplosionEffects,
    &g_ExplosionEffects,
};

// The extra slot is the null at index 8, after eight pools and before the other 13: 8 + 1 + 13 =
// 22. A loop over this list must test each entry before calling Release, which reads the pool's
// members. A forgotten pool would leave a second null at the end, which reads as a second place
// for the shell models.
const std::array<CEffectPoolBase*, kEffectPoolCount + 1> kEffectReleaseOrder = {
    &g_CannonFireEffects,    &g_FlameLickEffects,       &g_DustWindEffects,         &g_BloodEffects,
    &g_SmokePuffEffects,     &g_BigExplosionEffects,    &g_TraceEffects,            &g_TraceEffects2,
    nullptr,  // the shell models
    &g_WaterSplashEffects,   &g_BulletImpactEffects,    &g_FractalSmokeEffects,     &g_FlashExplosionEffects,
    &g_DirtPlumeEffects,     &g_BlackSmokeEffects,      &g_SparkSmokeEffects,       &g_FireBallEffects,
    &g_ShipSplashWaterEffects, &g_ShipShallowWaterEffects, &g_AfterBurnerEffects,   &g_SmallExplosionEffects,
    &g_ExplosionEffects,
};
