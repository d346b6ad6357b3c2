#pragma once
// The small ground explosion (g_SmallExplosionEffects, 32): the explosion of CExplosionEffect at a
// smaller count and without streaks: six fire balls at the point, their black follow-smoke, a ring
// of fifteen smoke puffs within 55 x scale of the point and fifteen clods of dirt. The starter
// writes the scale first. Main thread, except LoadTexture (InitEffects on the loading thread).
#include "render/effects/GroundExplosion.h"

class CSmallExplosionEffect : public CGroundExplosion<6, 15, 15> {
public:
    // Starts the explosion at vPosition on a surface with the unit normal vNormal, with the scale
    // the instance holds. A point, normal or scale that is not finite starts nothing.
    void Start(const CVector3& vPosition, const CVector3& vNormal);
    // The first nine textures of kGroundExplosionTextures.
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // The shared arrays; the effect ends in the update after its last particle dies.
    void Update(float fFrameTime);
    // While active and visible: ring, follow-smoke, fire and dirt (fading over the last 0.15 s).
    void Render(CRenderer* pRenderer);
};
