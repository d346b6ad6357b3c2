#pragma once
// The splash where a bullet or projectile enters the water: a ring spreading flat on the water, two
// vertical columns turned toward the camera that shoot up and fade, and ten droplets, all scaled by
// the start's scale. The shot code starts it on the first idle instance of g_WaterSplashEffects
// (50). Main thread, except LoadTexture (InitEffects).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"
#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CWaterSplashEffect {
public:
    static constexpr int kDropletCount = 10;
    static constexpr int kColumnCount = 2;

    // One vertical column of water.
    struct Column {
        float fLifeSpan = 0.0f;
        float fLife = 0.0f;
        float fWidthSpeed = 0.0f;
        float fHeightSpeed = 0.0f;
        float fWidth = 0.0f;
        float fHeight = 0.0f;
    };

    // Starts a splash half a unit above the point. A point that is not finite, or a scale of 0 or
    // below (or not a number), starts nothing.
    void Start(CVector3 vPosition, float fScale);
    // "Sprite\splash_water_piece.dds" (droplets), "Sprite\splash_water_wake1.dds" (ring),
    // "Sprite\splash_water.dds" (columns).
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While active: the ring spreads and slows, the columns grow and slow, the droplets fly; idle
    // once all have died. The box spans the ring across and the first column up; droplets may leave
    // it.
    void Update(float fFrameTime);
    // While active and visible: the ring, each live column, then the droplets.
    void Render(CRenderer* pRenderer);

    float m_fTime = 0.0f;
    std::int16_t m_bActive = 0;
    CParticle m_Droplets[kDropletCount];
    float m_fScale = 1.0f;
    CVector3 m_vPosition;  // X, half a unit above the start's point
    CVector3 m_vRingDirection;
    CVector3 m_vRingSide;
    float m_fRingLifeSpan = 0.0f;
    float m_fRingLife = 0.0f;
    float m_fRingSpeed = 0.0f;
    float m_fRingSize = 0.0f;
    CVector3 m_vColumnPositions[kColumnCount];
    Column m_Columns[kColumnCount];
    CBaseTexture* m_pDropletTexture = nullptr;
    CBaseTexture* m_pRingTexture = nullptr;
    CBaseTexture* m_pColumnTexture = nullptr;
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;
};
