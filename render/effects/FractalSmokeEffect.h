#pragma once
// The smoke trail behind a launched projectile: 300 puffs in a ring, one released every 0.005 s
// along the emitter's path, each living about 1.5 s, so a flying emitter leaves a continuous trail
// and a dead puff is emitted again in its own slot while the trail emits. Stop lets the trail fade
// where it is. The shot manager starts it at the projectile, moves the emitter every frame and
// stops it when the projectile ends. Pool g_FractalSmokeEffects (60). Main thread, except
// LoadTexture (InitEffects).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"
#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CFractalSmokeEffect {
public:
    static constexpr int kParticleCount = 300;
    static constexpr int kTextureCount = 3;
    // Seconds between two releases; a puff lives the interval times the ring's size (+- 0.25 s).
    static constexpr float kEmitInterval = 0.005f;

    // Active and emitting at the point (start point, emitter and last emission point), no puff in
    // use, the first released after 0.105 s. A point that is not finite starts nothing.
    void Start(float x, float y, float z);
    // Moves the emitter; a point that is not finite is ignored. While stopped nothing drawn moves.
    void SetPosition(float x, float y, float z);
    // Emitting ends (timer 0): the puffs in use live out their lives where they are.
    void Stop();
    // One puff at the point: life 1.5 +- 0.25 s, offset up to 4 on each axis, spinning, still,
    // half-size 3.5 to 8 growing 2.5 to 7 a second, grey 0.4 to 0.7, one of the three pictures.
    static void EmitParticle(CParticle& particle, const CVector3& vPoint);
    // The three "Sprite\smk_p_fractal_twht_*.dds" pictures; null for any that does not load.
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While active: the owed time is released puff by puff along the path from the last emission
    // point to the emitter (never more than the ring holds), each puff advanced by the time since
    // its own release; every puff in use ages, and a dead one is emitted again while emitting. The
    // trail ends when it no longer emits and its last puff has died.
    void Update(float fFrameTime);
    // While active and visible: each live puff's alpha (fading in over the first tenth of its life
    // and out over the second half, at most 0.65) and one batch per picture, source alpha over the
    // frame; in reverse order when the view looks along the path from the start point.
    void Render(CRenderer* pRenderer);

    std::int16_t m_bActive = 0;
    std::int16_t m_bEmitting = 0;
    float m_fEmitTimer = 0.0f;  // seconds owed to the emission
    std::int32_t m_nUsedCount = 0;
    CVector3 m_vStart;
    CVector3 m_vEmitter;
    CVector3 m_vLastEmit;
    CParticle m_Particles[kParticleCount];
    CBaseTexture* m_pTextures[kTextureCount] = {};
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;

private:
    // The point f of the way from the last emission point to the emitter.
    [[nodiscard]] CVector3 PathPoint(float f) const;
};
