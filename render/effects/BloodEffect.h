#pragma once
// The blood of a hit on a soldier: a red core (kind 1 only), five drops, fifteen fast streaks
// stretched along their motion and ten heavy drops that fall and leave blood decals where they land
// on terrain or a static object. The shot code starts kind 1 and the hit handler kind 0
// (Effects::StartBlood) on the first idle instance of g_BloodEffects (40). Main thread, except
// LoadTexture (InitEffects).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"
#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CBloodEffect {
public:
    static constexpr int kDropCount = 5;
    static constexpr int kStreakCount = 15;
    static constexpr int kHeavyDropCount = 10;
    // Heavy drops below this number leave decal kind 2, the others kind 1.
    static constexpr int kFirstSmallDecalDrop = 7;

    // Starts a burst at the point along the direction; kind 0 shows no core. A point or direction
    // that is not finite starts nothing.
    void Start(float x, float y, float z, float dx, float dy, float dz, std::int32_t nKind);
    // "Sprite\blood_core.dds", "Sprite\blood_drop.dds" (drops and streaks), "UI\Temp\blood_piece.dds".
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While active: every set ages; each falling heavy drop's step is traced through the level's
    // scene tree, and a hit ends the drop, with a blood decal (Effects::AddDecal) on terrain or a
    // static object. Idle once every set has died.
    void Update(float fFrameTime);
    // While active and visible: core, drops, streaks and heavy drops, blood red, source alpha.
    void Render(CRenderer* pRenderer);

    std::int16_t m_bActive = 0;
    float m_fTime = 0.0f;
    CParticle m_Core;
    CParticle m_Drops[kDropCount];
    CParticle m_Streaks[kStreakCount];
    CParticle m_HeavyDrops[kHeavyDropCount];
    CBaseTexture* m_pCoreTexture = nullptr;
    CBaseTexture* m_pDropTexture = nullptr;
    CBaseTexture* m_pPieceTexture = nullptr;
    std::int32_t m_nKind = 0;
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;

private:
    // Traces heavy drop g's last step; true when it hit the level (it is then dead).
    bool TraceHeavyDrop(int g);
    void RenderStreaks(const CRenderer& renderer);
};
