/*
 * Turns an atlas rectangle in texels into four screen-space vertices and draws them as two
 * triangles through the game renderer.
 */
#include "ui/sprite/Sprite.h"

#include <kv/d3d8/D3D8.h>

#include "engine/renderer/Renderer.h"
#include "game/services/GameRenderer.h"

namespace UI {

namespace {

// The field order must match kSpriteFvf: position with rhw, then colour, then one texture
// coordinate pair.
struct SpriteVertex {
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(SpriteVertex) == 28, "the pre-transformed sprite vertex has a stride of 28 bytes");

}  // namespace

void DrawSprite(float x, float y, float fWidth, float fHeight, float u, float v, float uWidth, float vHeight,
                int nAtlasWidth, int nAtlasHeight, int nArgb) {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr || nAtlasWidth <= 0 || nAtlasHeight <= 0) return;
    // With x = 10 and fWidth = 4 the quad spans 9.5 to 13.5, which covers pixels 10 to 13. On an
    // 8-texel atlas, u = 4 and uWidth = 4 give 0.5 to 1.0.
    const float fLeft = x - 0.5f;
    const float fTop = y - 0.5f;
    const float fRight = fLeft + fWidth;
    const float fBottom = fTop + fHeight;
    const float fU0 = u / static_cast<float>(nAtlasWidth);
    const float fV0 = v / static_cast<float>(nAtlasHeight);
    const float fU1 = (u + uWidth) / static_cast<float>(nAtlasWidth);
    const float fV1 = (v + vHeight) / static_cast<float>(nAtlasHeight);
    const auto dwColor = static_cast<std::uint32_t>(nArgb);
    // Strip order, top pair then bottom pair: both triangles wind clockwise, so counter-clockwise
    // culling keeps them.
    const SpriteVertex quad[4] = {
        {fLeft, fTop, 0.0f, 1.0f, dwColor, fU0, fV0},
        {fRight, fTop, 0.0f, 1.0f, dwColor, fU1, fV0},
        {fLeft, fBottom, 0.0f, 1.0f, dwColor, fU0, fV1},
        {fRight, fBottom, 0.0f, 1.0f, dwColor, fU1, fV1},
    };
    (void)pRenderer->SetVertexShader(kSpriteFvf);
    (void)pRenderer->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SpriteVertex));
}

}  // namespace UI
