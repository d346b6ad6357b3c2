#pragma once
// The blast of a flash grenade (g_FlashExplosionEffects, 20): a bright flash, a column of ten smoke
// puffs rising from the point, a ring of forty puffs that races outward just above the ground and
// five stone chips thrown up. It follows the common frame of the effect family and ends in the
// update after its last particle dies. Main thread, except LoadTexture (InitEffects).
#include <cstdint>

#include "engine/math/BoundBox.h"
#include "render/effects/Particle.h"

class CBaseTexture;
class CRenderer;
class CTextureManager;

class CFlashExplosionEffect {
public:
    static constexpr int kColumnCount = 10;
    static constexpr int kRingCount = 40;
    static constexpr int kStoneCount = 5;

    CFlashExplosionEffect() = default;
    CFlashExplosionEffect(const CFlashExplosionEffect&) = delete;
    CFlashExplosionEffect& operator=(const CFlashExplosionEffect&) = delete;

    // Starts a blast at (x, y, z). The ring's angle steps by 2 pi / 39, so its first and last puffs
    // start at the same angle. A point that is not finite starts nothing. Random draws from the
    // calling thread's kv_rand.
    void Start(float x, float y, float z);
    // "Sprite\smoke_frnt.dds", "Sprite\flashexplosion.dds", "Sprite\stone_piece1.dds" and
    // "Sprite\stone_piece2.dds".
    void LoadTexture(CRenderer* pRenderer, CTextureManager* pTextures);
    // While active: the column (each puff's growth first cut by 2 x frame time x growth), the ring,
    // the stones and the flash advance; the box covers all but the flash.
    void Update(float fFrameTime);
    // While active and visible: column and ring in the smoke picture at half strength and less, the
    // flash added onto the frame while it lives, then the stones.
    void Render(CRenderer* pRenderer);

    std::int16_t m_bActive = 0;
    CParticle m_Column[kColumnCount];
    CParticle m_Ring[kRingCount];
    CParticle m_Flash;
    CParticle m_Stones[kStoneCount];
    CBaseTexture* m_pTextures[4] = {};
    CBoundBox m_Box;
    std::int16_t m_bVisible = 0;
};
