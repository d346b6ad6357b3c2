#pragma once
// The in-game windows' one way of putting an atlas cell on the screen: a cell of the 1024 x 768
// layout, scaled to the back buffer, from the texture bound before. A cell that does not lie wholly
// inside its atlas is not drawn, so a value that picks a cell (a digit, a level, a weapon number)
// can never make the quad read texels of a neighbouring picture or outside the texture.
// Main thread only.

class CBaseTexture;
class CRenderer;

namespace ingame {

inline constexpr int kAtlasSide = 512;
inline constexpr int kOpaqueWhite = -1;
inline constexpr float kLayoutWidth = 1024.0f;
inline constexpr float kLayoutHeight = 768.0f;

// An atlas cell: its top-left texel and its size in texels.
struct CCell {
    int u, v, nWidth, nHeight;
};

// True when the cell lies inside an atlas of nSide x nSide texels.
[[nodiscard]] bool IsInsideAtlas(const CCell& cell, int nSide);
// Draws the cell of an nSide atlas at layout (x, y), its size and position times (sx, sy), in the
// ARGB colour; nothing for a cell outside the atlas. Returns whether it was drawn.
bool DrawCell(const CCell& cell, float x, float y, float sx, float sy, int nArgb = kOpaqueWhite,
              int nSide = kAtlasSide);
// The same, drawn fWidth x fHeight layout pixels (a cell stretched or shrunk).
bool DrawCellSized(const CCell& cell, float x, float y, float fWidth, float fHeight, float sx, float sy,
                   int nArgb = kOpaqueWhite, int nSide = kAtlasSide);
// The back buffer's scale of the layout: width / 1024 and height / 768; 1 and 1 without a device.
void GetLayoutScale(const CRenderer* pDevice, float* pSx, float* pSy);
// Binds the texture (null unbinds) to stage 0; BindUiTexture binds the UI texture manager's entry.
void BindAtlas(CRenderer* pDevice, CBaseTexture* pTexture);
void BindUiTexture(CRenderer* pDevice, int nIndex);
// ARGB white with the alpha of the fraction (clamped to 0..1).
[[nodiscard]] int WhiteWithAlpha(float fAlpha);

}  // namespace ingame
