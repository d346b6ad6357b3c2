#pragma once
// What the physics glue needs of the effect manager: the soldiers' muzzle flashes and shell
// ejectors, the cannon smoke, the short lights, and the pooled effects a unit is given when the
// map loads (fire, rotor dust, wake, wing trails, afterburners), plus the level's water. The
// render code defines these over its effect classes, and the glue's tests link recording fakes.
// Every call on a null effect does nothing. Main thread only.
#include <cstdint>

#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"

class CMuzzleFlash;
class CShellEjector;
class CFlameLickEffect;
class CDustWindEffect;
class CShipSplashWaterEffect;
class CShipShallowWaterEffect;
class CTraceEffect;
class CAfterBurnerEffect;

// Set by the level loader when the level has water. Defined by the glue (UnitEffects.cpp).
extern std::int16_t g_bLevelHasWater;

namespace EffectGlue {

// The water surface's height; false while the level has no water surface (g_pWaterSurface null).
[[nodiscard]] bool GetWaterHeight(float* pHeight);

// CMuzzleFlash::Fire with the kind (0..5), then the flash is turned along vDirection and placed
// at vPosition.
void FireMuzzleFlash(CMuzzleFlash* pFlash, int nKind, const CVector3& vPosition, const CVector3& vDirection);
// CShellEjector::Eject: a casing of the size and item at the port's position along its first axis;
// kind 0 a vehicle weapon's casing, 1 a soldier's.
struct ShellRecord {
    CVector3 vPosition;
    CVector3 vDirection;
    float fSize = 0.0f;
    int nItem = -1;
    CMatrix4 world;
    int nKind = 0;
};
void EjectShell(CShellEjector* pEjector, const ShellRecord& shell);
// CCannonFireEffect::Start on the first idle effect of the pool; false when none is idle.
bool StartCannonFire(const CVector3& vPosition, const CVector3& vDirection);
// CAttenuationLights::AddLight; false without a light manager.
bool AddAttenuationLight(float fLife, const CVector3& vPosition, float fRadius);

// CFlameLickEffect.
[[nodiscard]] bool IsFlameActive(const CFlameLickEffect* pFlame);
void StartFlame(CFlameLickEffect* pFlame, const CVector3& vPosition);
void StopFlame(CFlameLickEffect* pFlame);
void SetFlamePosition(CFlameLickEffect* pFlame, const CVector3& vPosition);
void SetFlameScale(CFlameLickEffect* pFlame, float fScale);
void SetFlameOpacity(CFlameLickEffect* pFlame, float fOpacity);

// CDustWindEffect.
[[nodiscard]] bool IsDustStarted(const CDustWindEffect* pDust);
void StartDust(CDustWindEffect* pDust);
void StopDust(CDustWindEffect* pDust);
void SetDustPosition(CDustWindEffect* pDust, const CVector3& vPosition);
// Particle scale, opacity and the on-water flag (spray over water instead of dust).
void SetDustLook(CDustWindEffect* pDust, float fScale, float fOpacity, bool bOnWater);

// CShipShallowWaterEffect and CShipSplashWaterEffect.
void StartShallowWater(CShipShallowWaterEffect* pWake, const CVector3& vPosition, const CVector3& vDirection);
void SetShallowWaterEmitter(CShipShallowWaterEffect* pWake, const CVector3& vPosition,
                            const CVector3& vDirection);
void StopShallowWater(CShipShallowWaterEffect* pWake);
void SetShallowWater(CShipShallowWaterEffect* pWake, float fWaveSize, float fStrength);
void StartSplashWater(CShipSplashWaterEffect* pSplash);
void SetSplashWaterEmitter(CShipSplashWaterEffect* pSplash, const CVector3& vPosition,
                           const CVector3& vDirection);
void StopSplashWater(CShipSplashWaterEffect* pSplash);
void SetSplashWaterStrength(CShipSplashWaterEffect* pSplash, float fStrength);

// CTraceEffect: Start (colour kind 0 red, 1 green, 2 blue, 3 white) initialises a trail only
// when it is not running and always clears its fading.
void StartTrace(CTraceEffect* pTrace, const CVector3& vPosition, int nColour);
void SetTracePosition(CTraceEffect* pTrace, const CVector3& vPosition);
void FadeOutTrace(CTraceEffect* pTrace);

// CAfterBurnerEffect: visible flag, size, brightness and world matrix.
void ShowAfterBurner(CAfterBurnerEffect* pBurner, float fSize, float fBrightness, const CMatrix4& world);
void HideAfterBurner(CAfterBurnerEffect* pBurner);

}  // namespace EffectGlue
