#pragma once
// The fire on a damaged vehicle (g_FlameLickEffects, 40; each physics unit owns the instance of its
// spawn number for the whole level): up to fifteen flames, one more every 0.035 s, that lick upward
// around the emitter and are emitted again as they die, each shedding a black smoke puff as it
// burns out. The flames are kept relative to the emitter, so moving the emitter moves them all; the
// smoke stays where it was shed. Stop ends the emission; the fire then dies out by itself and the
// effect goes idle. Main thread, except LoadTexture (InitEffects on the loading thread).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"
#include "render/effects/FireBallParts.h"
#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CFlameLickEffect {
public:
    static constexpr float kFlameInterval = 0.035f;
    static constexpr int kSmokeCount = 30;

    CFlameLickEffect() = default;
    CFlameLickEffect(const CFlameLickEffect&) = delete;
    CFlameLickEffect& operator=(const CFlameLickEffect&) = delete;

    // Active and emitting at (x, y, z) with no flame out; smoke still alive keeps rising. A point
    // that is not finite starts nothing.
    void Start(float x, float y, float z);
    // Clears the emitting flag only.
    void Stop();
    // Moves the emitter, and every flame with it; a point that is not finite is not taken.
    void SetPosition(float x, float y, float z);
    // The scale of the flames and smoke made from now on (0 or below makes them invisible); a scale
    // that is not finite is not taken.
    void SetScale(float fScale);
    // The strength of the fire's colour and of the smoke's alpha; not finite is not taken.
    void SetIntensity(float fIntensity);
    // Flame nIndex (0 .. 14) around the emitter, relative to it, licking upward.
    void EmitFlame(int nIndex);
    // The first smoke particle whose life is 0 or less, at the world point; none when all 30 live.
    void EmitSmoke(const CVector3& vPoint);
    // "Sprite\smk_p_top_blk_a.dds" .. "_c" and "Sprite\flame_lick_a.dds" .. "_f".
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While active: the flames due are released while emitting; each released flame advances, and a
    // dead one is emitted again while emitting (advanced by the time it was overdue); a flame below
    // a tenth of its life sheds its smoke once; the smoke advances. Live flames and smoke keep it
    // active (before the first flame, it stays active); the box covers the smoke.
    void Update(float fFrameTime);
    // While active and visible: the smoke, then the live flames at the emitter, faded by intensity.
    void Render(CRenderer* pRenderer);

    std::int16_t m_bActive = 0;
    std::int16_t m_bEmitting = 0;
    float m_fReleaseTimer = 0.0f;
    CVector3 m_vPosition;
    float m_fScale = 1.0f;
    float m_fIntensity = 1.0f;
    std::int32_t m_nFlameCount = 0;
    CParticle m_Smoke[kSmokeCount];  // world positions
    std::int16_t m_bSmokeReleased[kFirePuffCount] = {};
    CParticle m_Flames[kFirePuffCount];  // positions relative to m_vPosition
    CBaseTexture* m_pSmokeTextures[3] = {};
    CBaseTexture* m_pFlameTextures[6] = {};
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;

private:
    [[nodiscard]] float MadeScale() const { return m_fScale > 0.0f ? m_fScale : 0.0f; }
};
