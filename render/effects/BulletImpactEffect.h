#pragma once
// What a bullet throws up where it hits the world: on most surfaces a burst of ten debris puffs and
// two dust ribbons, tinted by the level's light; on metal (material 101) a flash of three stacked
// additive squares and a fan of fifteen spark streaks. Material 111 shows nothing. The shot code
// starts it on the first idle instance of g_BulletImpactEffects (50). Main thread, except
// LoadTexture (InitEffects).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"
#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CBulletImpactEffect {
public:
    static constexpr int kDebrisCount = 10;
    static constexpr int kPuffCount = 2;
    static constexpr int kSparkCount = 15;
    static constexpr std::int16_t kMaterialMetal = 101;
    static constexpr std::int16_t kMaterialNoImpact = 111;
    // Texture slots of m_pTextures.
    static constexpr int kFlashTexture = 0;  // three, by the flash's slot
    static constexpr int kSparkTexture = 3;
    static constexpr int kPuffTexture = 4;
    static constexpr int kDebrisTexture = 5;  // three, by each debris particle's slot
    static constexpr int kTextureCount = 8;

    // Starts a dust impact, or sparks for material 101, at the point with the unit surface normal.
    // Material 111, a point or normal that is not finite, and a zero normal start nothing and leave
    // the instance as it was.
    void Start(float x, float y, float z, float nx, float ny, float nz, std::int16_t nMaterial);
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While active: the debris and puffs (dust) or the flash and sparks age; idle once all died. The
    // box covers the debris (dust) or the flash and sparks (metal).
    void Update(float fFrameTime);
    // While active and visible: dust as debris squares by slot and the puffs as ribbons from their
    // origins, or the flash three times along the view and the sparks as additive streaks.
    void Render(CRenderer* pRenderer);

    // The dust's base colour at a surface with normal N: white without a level; otherwise the
    // level's ambient, plus its diffuse as far as N faces the light, halfway toward mid grey.
    [[nodiscard]] static CVector3 DustBaseColour(const CVector3& vNormal);

    float m_fTime = 0.0f;
    std::int16_t m_bMetal = 0;
    std::int16_t m_bActive = 0;
    float m_fScale = 0.7f;  // k: fixed for every impact
    CVector3 m_vPosition;
    CVector3 m_vNormal;
    CVector3 m_vPuffOrigins[kPuffCount];
    CParticle m_Puffs[kPuffCount];
    CParticle m_Debris[kDebrisCount];
    CParticle m_Flash;
    float m_fSparkTails[kSparkCount] = {};
    CVector3 m_vSparkDirections[kSparkCount];
    CParticle m_Sparks[kSparkCount];
    CBaseTexture* m_pTextures[kTextureCount] = {};
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;

private:
    void StartDust();
    void StartSparks();
    void RenderDust(const CRenderer& renderer);
    void RenderSparks(const CRenderer& renderer);
};
