#pragma once
// The effects the in-game command handlers start: the blood bursts (g_BloodEffects), decals
// (CDecalManager), the explosion pools and the units' flame and dust. The decal calls are defined over
// the decal manager (DecalCommandEffects.cpp, BloodSprayDecals.cpp), the others over the effect
// pools (ExplosionCommands.cpp and their likes). Tests link recording fakes. Main thread only.
#include "engine/math/Vector3.h"

namespace Effects {

// Starts the first idle blood burst of g_BloodEffects (none when all are busy).
void StartBlood(const CVector3& vPosition, const CVector3& vDirection);
// CDecalManager::AddDecal on the surface and face of the scene tree's last ray hit (nothing after a
// miss or without the tree or the manager): decal number 1 and 2 blood, 3 the burn mark.
void AddDecal(const CVector3& vPoint, const CVector3& vNormal, int nDecal, float fSize);
// SprayBloodDecals (DecalManager.h): nCount + rand() % nExtra jittered rays from the origin along
// the direction, fRange long, leaving blood decals of the size class where they hit.
void SprayBloodDecals(const CVector3& vOrigin, const CVector3& vDirection, float fRange, int nCount,
                      int nExtra, int nSizeClass);
// The first idle big explosion of g_BigExplosionEffects, scaled.
void StartBigExplosion(const CVector3& vPosition, float fScale);
// The first idle small explosion.
void StartSmallExplosion(const CVector3& vPosition);
// CFireBallEffect::Start on the first idle fire ball of the effect pool, with the direction and the
// strength; false when every one is busy.
bool StartFireBall(const CVector3& vPosition, const CVector3& vDirection, float fStrength);
// Stops the flame and dust effects attached to the unit.
void StopUnitEffects(int nUnit);

}  // namespace Effects
