#pragma once
// UI::DrawSprite: the interface's one way of putting a rectangle of a texture atlas on the screen.
#include <cstdint>

namespace UI {

// The vertex format of the quad: XYZRHW|DIFFUSE|TEX1.
inline constexpr std::uint32_t kSpriteFvf = 0x144;

// Draws the atlas rectangle (u, v, uWidth × vHeight texels of an nAtlasWidth × nAtlasHeight
// atlas) as a pre-transformed quad at (x, y) with the size fWidth × fHeight in pixels, shifted by
// -0.5 pixel so that texel centres meet pixel centres, tinted by the ARGB colour (-1 is white).
// The caller binds the texture and sets the states; the quad goes through the game renderer
// (GetGameRenderer), and nothing is drawn without one or with an atlas side of 0.
void DrawSprite(float x, float y, float fWidth, float fHeight, float u, float v, float uWidth, float vHeight,
                int nAtlasWidth, int nAtlasHeight, int nArgb);

}  // namespace UI
