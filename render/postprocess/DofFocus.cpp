// The focus values, their keys, the lookup texture that turns depth into blur amount, and the strip
// that shows it.
#include <kv/d3d8/D3D8.h>
#include <kv/win32/Input.h>

#include <algorithm>
#include <cmath>

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GameRenderer.h"
#include "render/postprocess/DepthOfField.h"
#include "render/postprocess/PostProcessTargets.h"
#include "render/postprocess/ShaderSupport.h"

// Camera-space depth at the middle of the sharp band. With the half width of 350, a focus of 600
// keeps 250 to 950 sharp.
float g_fDofFocusDistance = 600.0f;
// Depth of the last lookup entry. DepthToLookupMatrix divides by it, so it must not be zero, and
// both must use the same value or depths would hit the wrong entries.
const float g_fDofMaxDepth = 2500.0f;
const float g_fDofFocusHalfWidth = 350.0f;
// Multiplies the sample offsets of both blurs, so it widens or narrows them together.
float g_fDofBlurScale = 0.65f;

namespace PostProcess {

namespace {

constexpr float kDofHalfPi = 1.57079632679f;
constexpr float kDofFocusBarHeight = 10.0f;

// The high bit means the key is down now; the low bit is ignored.
bool IsDofKeyHeld(int nKey) {
    return (GetAsyncKeyState(nKey) & 0x8000) != 0;
}

}  // namespace

void MoveDofFocus(const DofFocusKeys& keys, float fFrameTime) {
    // Written as a negated comparison so that NaN is rejected too; one bad frame time would
    // otherwise stay in the focus values for good.
    if (!(fFrameTime > 0.0f) || !std::isfinite(fFrameTime)) return;
    // Right wins over left and up over down when both are held, while the two pairs work
    // independently.
    if (keys.bRight) {
        g_fDofFocusDistance = std::min(g_fDofFocusDistance + kDofFocusSpeed * fFrameTime, g_fDofMaxDepth);
    } else if (keys.bLeft) {
        g_fDofFocusDistance -= kDofFocusSpeed * fFrameTime;
        if (g_fDofFocusDistance < kDofFocusLowest) g_fDofFocusDistance = kDofFocusLowest;
    }
    if (keys.bUp)
        g_fDofBlurScale = std::min(g_fDofBlurScale + kDofBlurScaleSpeed * fFrameTime, kDofBlurScaleHighest);
    else if (keys.bDown)
        g_fDofBlurScale = std::max(g_fDofBlurScale - kDofBlurScaleSpeed * fFrameTime, kDofBlurScaleLowest);
}

// Writes kDofLookupEntries bytes, where 0 is sharp. The near side falls along a cosine from 255 at
// depth 0; the far side rises along a sine to half strength within the first quarter of the
// remaining depth. At focus 600, entry 12 (depth 118) gets 188, entries 26 to 96 get 0, and from
// entry 137 (depth 1343) on the value is 127.
void FillDofFocusLookup(float fFocusDistance, std::uint8_t* pEntries) {
    const float lo = fFocusDistance - g_fDofFocusHalfWidth;
    const float hi = fFocusDistance + g_fDofFocusHalfWidth;
    for (int i = 0; i < kDofLookupEntries; ++i) {
        const float z = static_cast<float>(i) * (1.0f / 255.0f) * g_fDofMaxDepth;
        float value = 0.0f;
        // z < lo needs lo > z >= 0, and the far side needs hi below the last depth: neither divides
        // by zero or by a negative width.
        if (z < lo)
            value = 255.0f * std::cos((z / lo) * kDofHalfPi);
        else if (z > hi && hi < g_fDofMaxDepth)
            value = 255.0f * 0.5f * std::sin(std::min(4.0f * (z - hi) / (g_fDofMaxDepth - hi), 1.0f) * kDofHalfPi);
        // The clamp keeps a rounding error just below zero from reaching the unsigned conversion,
        // which also drops the fraction.
        pEntries[i] = static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
    }
}

// The keys act before the texture is tested, so the focus moves even when there is no lookup to
// fill.
std::int16_t UpdateDofFocus() {
    if (g_bPostProcessAvailable == 0) return 0;
    DofFocusKeys keys;
    keys.bRight = IsDofKeyHeld(VK_RIGHT);
    keys.bLeft = IsDofKeyHeld(VK_LEFT);
    keys.bUp = IsDofKeyHeld(VK_UP);
    keys.bDown = IsDofKeyHeld(VK_DOWN);
    MoveDofFocus(keys, g_fFrameTime);
    CTexture* pLookup = g_Targets.pFocusLookup;
    if (pLookup == nullptr) return -1;
    D3DLOCKED_RECT locked{};
    // The entries form one row, so the pitch is not needed.
    if (FAILED(pLookup->LockRect(0, &locked, nullptr, 0)) || locked.pBits == nullptr) return -1;
    FillDofFocusLookup(g_fDofFocusDistance, static_cast<std::uint8_t*>(locked.pBits));
    (void)pLookup->UnlockRect(0);
    return 1;
}

std::int16_t DrawDofFocusBar() {
    if (g_bPostProcessAvailable == 0) return 0;
    CTexture* pLookup = g_Targets.pFocusLookup;
    CRenderer* pRenderer = GetGameRenderer();
    if (pLookup == nullptr || pRenderer == nullptr) return 0;
    CRenderer& r = *pRenderer;
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)r.SetTexture(0, pLookup);
    // The lookup is stretched across the width, with depth 0 at the left and the last depth at the
    // right. At focus 600 and width 1024 the dark sharp band runs from about 102 to 389.
    post_shader::DrawScreenQuad(r, static_cast<float>(g_Targets.size.nWidth), kDofFocusBarHeight, 0xFFFFFFFFu);
    (void)r.SetTexture(0, nullptr);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    return 1;
}

}  // namespace PostProcess
