#pragma once
// The effects, sounds and lights that the shots' flight and hit steps start, each on the first
// idle instance of its pool (nothing when every one is busy or the manager is missing). In a file
// of their own so the shot tests can record them in place of the pools. Sounds are entries of the
// effect list ("Effect.txt"). Main thread only.
#include "engine/math/Vector3.h"

struct CSceneItem;

namespace ShotEffects {

void PlaySound3D(int nIndex, const CVector3& vAt);
void PlaySound2D(int nIndex);
// CBulletImpactEffect::Start with the surface material code (101 sparks, others dust).
void StartBulletImpact(const CVector3& vAt, const CVector3& vNormal, int nMaterial);
// CDecalManager::AddSurfaceDecal on the scene item and face a ray hit.
void AddSurfaceDecal(const CVector3& vAt, const CVector3& vNormal, int nFace, const CSceneItem* pSurface,
                     int nBaseKind, int nMaterial, float fScale);
// CAttenuationLights::AddLight.
void AddLight(const CVector3& vAt, float fLife, float fRadius);
// CBloodEffect::Start of kind 1 along the direction.
void StartBlood(const CVector3& vAt, const CVector3& vDirection);
// CSmallExplosionEffect::Start; a negative scale keeps the scale the instance holds.
void StartSmallExplosion(const CVector3& vAt, const CVector3& vNormal, float fScale);
// CExplosionEffect::Start at the scale.
void StartExplosion(const CVector3& vAt, const CVector3& vNormal, float fScale);
void StartFlashExplosion(const CVector3& vAt);
void StartSparkSmoke(const CVector3& vAt);
void StartWaterSplash(const CVector3& vAt, float fScale);
// A line on the debug console, not written to the log file.
void ConsoleLine(const char* szText);
// The level's water height while the level enables water and its surface exists; false otherwise.
[[nodiscard]] bool GetWaterHeight(float* pHeight);

}  // namespace ShotEffects
