// The per-frame calls of the effect manager.
#include <kv/d3d8/D3D8.h>

#include "engine/math/Frustum.h"
#include "engine/math/Matrix4.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GameRenderer.h"
#include "render/effects/EffectPools.h"
#include "render/effects/Effects.h"
#include "render/effects/SmokeEffect.h"
#include "render/effects/SpritePack.h"

namespace {

// The longest step an update moves the effects on: a fifth of a second, the longest frame the
// physics steps. A burst lives half a second to a second; a frame longer than that (a stall while
// something loads, a very slow machine) would otherwise end an effect started in it before it was
// ever drawn. Past it the effects run slower than the clock, which only the eye sees.
constexpr float kLongestEffectStep = 0.2f;

}  // namespace

void UpdateEffects() {
    const float fFrameTime = g_fFrameTime < kLongestEffectStep ? g_fFrameTime : kLongestEffectStep;
    if (g_pSmokeEffect != nullptr) g_pSmokeEffect->Update(fFrameTime);
    for (CEffectPoolBase* pPool : kEffectUpdateOrder) pPool->UpdateAll(fFrameTime);
}

void RenderEffects() {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    (void)pRenderer->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    (void)pRenderer->SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)pRenderer->SetRenderState(D3DRS_ALPHAREF, 0);
    const CMatrix4 mIdentity = CMatrix4::Identity();
    (void)pRenderer->SetTransform(D3DTS_WORLD, &mIdentity);
    if (g_pSmokeEffect != nullptr) g_pSmokeEffect->Render(pRenderer);
    for (CEffectPoolBase* pPool : kEffectRenderOrder) pPool->RenderAll(pRenderer);
    if (g_pSpritePack != nullptr) {
        g_pSpritePack->SortGroups(g_Frustum.planes[CFrustum::kNear]);
        (void)g_pSpritePack->Render(pRenderer);
        g_pSpritePack->Reset();
    }
    (void)pRenderer->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    (void)pRenderer->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    (void)pRenderer->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
}
