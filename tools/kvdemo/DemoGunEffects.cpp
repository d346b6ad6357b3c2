/*
 * Shows gun effects on demand: a row of muzzle flashes, a cannon shot and a burst of casings, each
 * placed relative to the crate's top. Load has to come first, since it gives the flashes their
 * textures and picks the item whose casing model EjectCasings throws. Update then moves flashes
 * and casings on once a frame, and the two render calls draw them. The cannon shot is the
 * exception: it is started in a shared pool and neither updated nor drawn here.
 */
#include "tools/kvdemo/DemoGunEffects.h"

#include <kv/d3d8/D3D8.h>

#include <cmath>

#include "engine/renderer/Renderer.h"
#include "game/datakey/DataTableKey.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "render/effects/CannonFireEffect.h"
#include "render/effects/EffectPools.h"

namespace {

constexpr int kFlashShotFrames = 4;    // a shot every fourth frame: 15 a second at 60 frames
constexpr float kFlashSpacing = 4.0f;  // between the flashes on the crate's top
constexpr int kCasingBurst = 12;
// The view looks from 160 units away: the casings are shown at a size that reads there.
constexpr float kDemoCasingScale = 3.0f;
constexpr int kItemKindWeapon = 3;

}  // namespace

bool CDemoGunEffects::Load(CRenderer* pRenderer, CTextureManager* pTextures) {
    for (CMuzzleFlash& flash : m_flashes) flash.LoadTexture(pRenderer, pTextures);
    if (LoadDataByScriptFile("Data\\items.bin", kDataScriptItems, kDataTableKey) != 1) return false;
    // Takes the first weapon whose second code letter has a soldier's shell model; an item with an
    // empty code is passed over before that letter is read. With no match m_nCasingItem keeps its
    // initial -1 and Load fails.
    for (int n = 0; n < g_ItemTable.GetItemCount(kItemKindWeapon); ++n) {
        const ItemData* pItem = g_ItemTable.GetItem(n, kItemKindWeapon);
        if (pItem != nullptr && pItem->Code[0] != '\0' &&
            CShellEjector::ShellModelOf(CShellEjector::kKindSoldier, pItem->Code[1]) >= 0) {
            m_nCasingItem = n;
            break;
        }
    }
    return m_nCasingItem >= 0;
}

void CDemoGunEffects::StartMuzzle(const CVector3& vCrateTop) {
    // Subtracting 2.5 centres the six: the offsets along x run -10, -6, -2, 2, 6 and 10.
    for (int k = 0; k < kFlashes; ++k) {
        CMuzzleFlash& flash = m_flashes[k];
        flash.Aim(CVector3(vCrateTop.x + (static_cast<float>(k) - 2.5f) * kFlashSpacing, vCrateTop.y + 2.0f,
                           vCrateTop.z),
                  CVector3(1.0f, 0.0f, 0.0f));  // the barrels point along +x
        flash.Fire(static_cast<std::int16_t>(k));
    }
    m_bMuzzleOn = true;
    // Each flash has just fired, so counting from 0 puts the next shot four updates later.
    m_nFrame = 0;
}

void CDemoGunEffects::ToggleMuzzle(const CVector3& vCrateTop) {
    if (m_bMuzzleOn) {
        // Nothing is cut short: Update keeps ageing the last shots.
        m_bMuzzleOn = false;
    } else {
        StartMuzzle(vCrateTop);
    }
}

bool CDemoGunEffects::FireCannon(const CVector3& vCrateTop) {
    CCannonFireEffect* pEffect = FindIdleEffect(g_CannonFireEffects);
    if (pEffect == nullptr) return false;
    pEffect->Start(vCrateTop.Add(CVector3(8.0f, 4.0f, 0.0f)), CVector3(1.0f, 0.0f, 0.0f));
    return true;
}

void CDemoGunEffects::EjectCasings(const CVector3& vCrateTop) {
    for (int k = 0; k < kCasingBurst; ++k) {
        const float fAngle = 6.2831853f * static_cast<float>(k) / kCasingBurst;
        // Slow throws land on the crate, fast ones beyond it on the ground.
        const float fReach = (k % 2) == 0 ? 0.1f : 0.9f;
        // Directions are 30 degrees apart: k = 0 throws along (0.1, 0.6, 0) and k = 1 along about
        // (0.78, 0.6, 0.45).
        const CVector3 vThrow(std::cos(fAngle) * fReach, 0.6f, std::sin(fAngle) * fReach);
        (void)m_ejector.Eject(vCrateTop.Add(CVector3(0.0f, 6.0f, 0.0f)), vThrow, kDemoCasingScale, m_nCasingItem,
                              CShellEjector::kKindSoldier);
    }
}

void CDemoGunEffects::Update(float dt) {
    ++m_nFrame;
    for (int k = 0; k < kFlashes; ++k) {
        (void)m_flashes[k].Update(dt);
        if (m_bMuzzleOn && m_nFrame % kFlashShotFrames == 0) m_flashes[k].Fire(static_cast<std::int16_t>(k));
    }
    (void)m_ejector.Update(dt);
}

void CDemoGunEffects::RenderFlashes(CRenderer* pRenderer) {
    for (CMuzzleFlash& flash : m_flashes) (void)flash.Render(pRenderer, CMuzzleFlash::kModeOutside, 1);
}

void CDemoGunEffects::RenderCasings(CRenderer* pRenderer) {
    // Without casings the render states stay as they were.
    if (m_ejector.GetCount() == 0) return;
    (void)pRenderer->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)pRenderer->SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)pRenderer->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)pRenderer->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    (void)pRenderer->SetTexture(0, nullptr);
    (void)pRenderer->SetTexture(1, nullptr);
    (void)m_ejector.Render(pRenderer);
}

void CDemoGunEffects::Release() {
    m_ejector.Clear();
    for (CMuzzleFlash& flash : m_flashes) {
        flash.Reset();
        flash.m_bActive = 0;
    }
    m_bMuzzleOn = false;
}
