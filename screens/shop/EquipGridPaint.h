#pragma once
// What the equipment grid's drawing files share: the layout's scale from the back buffer, pieces of
// a 512 x 512 atlas placed in layout pixels from a screen corner, the icon cells of the weapon and
// equipment atlases, and text boxes whose corner is scaled while their size stays in screen pixels.
// Main thread only.
#include <kv/base/Win32Types.h>

class CBaseTexture;
class CGUIFont;
class CRenderer;

namespace equip_grid {

// The layout's factors: back-buffer width / 1024 and height / 768, a height of 1024 counting as
// 960 (so 1280 x 1024 gets 1.25 both ways). 1, 1 without a renderer or with an empty back buffer.
struct CGridScale {
    float sx = 1.0f, sy = 1.0f;
};
[[nodiscard]] CGridScale GridScale(const CRenderer* pDevice);

// A screen corner and the layout's factors: every layout position drawn from it is scaled.
struct CGridPen {
    CRenderer* pDevice = nullptr;
    float x = 0.0f, y = 0.0f, sx = 1.0f, sy = 1.0f;
};

// Binds the interface texture of index nTexture (-1 or a missing one unbinds the stage).
void BindTexture(const CGridPen& pen, int nTexture);
void BindTexture(const CGridPen& pen, CBaseTexture* pTexture);
// Layout rectangle (dx, dy, dw, dh) <- atlas rectangle (u, v, uw, vh) of the bound 512 x 512 atlas,
// tinted by the ARGB colour (-1 white).
void Piece(const CGridPen& pen, float dx, float dy, float dw, float dh, float u, float v, float uw, float vh,
           int nArgb = -1);
// The same over a source of nAtlas x nAtlas texels (the grid tile: a 16 x 16 source that wraps).
void PieceOf(const CGridPen& pen, int nAtlas, float dx, float dy, float dw, float dh, float u, float v, float uw,
             float vh);

// An icon's atlas and its cell's corner; a null atlas draws nothing.
struct CIconCell {
    CBaseTexture* pTexture = nullptr;
    int u = 0, v = 0, w = 0, h = 0;
};
// Weapon icon n: the shop's cell (ItemDrawing::WeaponIconCell) with its 242 x 102 size.
[[nodiscard]] CIconCell WeaponIconCell(int nIndex);
// Equipment icon n: 121 x 51 cells, atlas n / 40, column (n % 40) / 10, row (n % 40) % 10.
[[nodiscard]] CIconCell EquipmentIconCell(int nIndex);
// The icon at layout rectangle (dx, dy, dw, dh); nothing for a cell without an atlas.
void DrawIcon(const CGridPen& pen, const CIconCell& cell, float dx, float dy, float dw, float dh);

// A text in the box from layout corner (dx, dy) with the size w x h in screen pixels; bShadow
// draws a black shadow, else the font's shadow colour is kept.
void TextBox(const CGridPen& pen, float dx, float dy, int w, int h, const char* szText, CGUIFont* pFont, int r,
             int g, int b, DWORD dwFormat, bool bShadow);
// A text in the layout rectangle (left, top) to (right, bottom), all four scaled.
void TextRect(const CGridPen& pen, float left, float top, float right, float bottom, const char* szText,
              CGUIFont* pFont, int r, int g, int b, DWORD dwFormat, bool bShadow);

// The code page of the keyboard layout now (949 shows the whole Korean name).
[[nodiscard]] UINT KeyboardCodePage();

}  // namespace equip_grid
