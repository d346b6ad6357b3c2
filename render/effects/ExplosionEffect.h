#pragma once
// The explosion of a grenade, rocket, shell or bomb on the ground (g_ExplosionEffects, 32): three
// columns of six fire balls along the surface normal, each shedding black smoke as it burns out, a
// grey smoke ring in the plane of the surface, thirty clods of dirt and eight dirt streaks shot out
// around the normal. The starter writes the scale first; Start tilts everything to the surface
// that was hit. It follows the common frame of the effect family and ends in the update after its
// last particle or streak dies. Main thread, except LoadTexture (InitEffects on the loading thread).
#include "render/effects/GroundExplosion.h"

class CExplosionEffect : public CGroundExplosion<18, 25, 30> {
public:
    static constexpr int kStreakCount = 8;
    // A streak is fully opaque until its life falls below this.
    static constexpr float kStreakFade = 0.23f;

    // Starts the explosion at vPosition on a surface with the unit normal vNormal, with the scale the
    // instance holds: the ring (25, at 50 to 100 x scale from the point), the streaks, the fire
    // around three anchors (the point, and two points 50 units out along jittered normals) and the
    // dirt. A point, normal or scale that is not finite starts nothing. Random draws from the
    // calling thread's kv_rand.
    void Start(const CVector3& vPosition, const CVector3& vNormal);
    // The ten textures of kGroundExplosionTextures.
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While active: the shared arrays, then the streaks (each moving along its direction at its
    // speed, the speed decaying to a stop at 0, growing while it fades). Streaks keep the effect
    // active but stay out of the box.
    void Update(float fFrameTime);
    // While active and visible: the streaks as quads from their start points, then ring,
    // follow-smoke, fire and dirt (fading over the last 0.25 s).
    void Render(CRenderer* pRenderer);

    // A streak's velocity holds its unit direction, its gravity factor its speed and its drag the
    // speed's decay per second; its previous position stays at its start point.
    CParticle m_Streaks[kStreakCount];
    CBaseTexture* m_pStreakTexture = nullptr;

private:
    void EmitStreaks();
    [[nodiscard]] bool AdvanceStreaks(float dt);
    void DrawStreaks(const CRenderer& renderer);
};
