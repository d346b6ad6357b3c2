/*
 * Scales layout positions to screen pixels and passes them to the sprite and text calls. The pen
 * carries the corner and the factors, which callers take from GridScale. Piece and PieceOf draw
 * from the texture already bound, so BindTexture comes first. DrawIcon binds the icon's own atlas
 * and leaves it bound, so a caller returning to another atlas must bind that again.
 */
#include "screens/shop/EquipGridPaint.h"

#include <kv/win32/Input.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/Rectangle.h"
#include "engine/renderer/Renderer.h"
#include "game/services/GUI.h"
#include "net/services/EquipGrid.h"
#include "ui/sprite/Sprite.h"
#include "ui/toolkit/IconTextures.h"
#include "ui/toolkit/WindowManager.h"
#include "screens/shop/ItemDrawing.h"

namespace equip_grid {
namespace {

constexpr int kAtlas = 512;
constexpr unsigned kTallHeight = 1024, kTallCounted = 960;
constexpr int kEquipmentCellW = 121, kEquipmentCellH = 51, kEquipmentColumnRows = 10;

CBaseTexture* AtlasAt(const std::vector<CBaseTexture*>& atlases, int n) {
    return n >= 0 && static_cast<std::size_t>(n) < atlases.size() ? atlases[static_cast<std::size_t>(n)] : nullptr;
}

// Icon n of atlases holding nPerAtlas icons each, in columns of nColumnRows cells of w x h.
CIconCell IconCellOf(const std::vector<CBaseTexture*>& atlases, int nPerAtlas, int nColumnRows, int w, int h,
                     int nIndex) {
    CIconCell cell;
    // Must come before the division: -1 / 40 is 0, which would pick the first atlas with a
    // negative row.
    if (nIndex < 0) return cell;
    // Icons fill a column downwards before the next begins. With 40 per atlas, columns of 10 and
    // 121 x 51 cells, icon 57 is number 17 of atlas 1: column 1, row 7, so u = 121 and v = 357.
    const int n = nIndex % nPerAtlas;
    cell.pTexture = AtlasAt(atlases, nIndex / nPerAtlas);
    cell.u = w * (n / nColumnRows);
    cell.v = h * (n % nColumnRows);
    cell.w = w;
    cell.h = h;
    return cell;
}

int Round(float f) {
    // Rounds to the nearest pixel, halves away from zero: 58 * 1.25 = 72.5 gives 73, where a plain
    // cast would give 72.
    return static_cast<int>(std::lround(f));
}

}  // namespace

CGridScale GridScale(const CRenderer* pDevice) {
    CGridScale scale;
    if (pDevice == nullptr) return scale;
    const unsigned nWidth = pDevice->m_d3dsdBackBuffer.Width;
    const unsigned nHeight = pDevice->m_d3dsdBackBuffer.Height;
    if (nWidth == 0 || nHeight == 0) return scale;
    scale.sx = static_cast<float>(nWidth) / CEquipGrid::kLayoutWidth;
    // Only a height of exactly 1024 is replaced; 1080 rows give 1080 / 768 = 1.40625.
    scale.sy = static_cast<float>(nHeight == kTallHeight ? kTallCounted : nHeight) / CEquipGrid::kLayoutHeight;
    return scale;
}

void BindTexture(const CGridPen& pen, int nTexture) {
    // The conditional yields a texture pointer, so this calls the overload below, not itself.
    BindTexture(pen, nTexture >= 0 ? GUI::GetTexture(nTexture) : nullptr);
}

void BindTexture(const CGridPen& pen, CBaseTexture* pTexture) {
    if (pen.pDevice != nullptr) (void)pen.pDevice->SetTexture(0, pTexture);
}

void PieceOf(const CGridPen& pen, int nAtlas, float dx, float dy, float dw, float dh, float u, float v, float uw,
             float vh) {
    UI::DrawSprite(pen.x + dx * pen.sx, pen.y + dy * pen.sy, dw * pen.sx, dh * pen.sy, u, v, uw, vh, nAtlas, nAtlas,
                   -1);
}

void Piece(const CGridPen& pen, float dx, float dy, float dw, float dh, float u, float v, float uw, float vh,
           int nArgb) {
    UI::DrawSprite(pen.x + dx * pen.sx, pen.y + dy * pen.sy, dw * pen.sx, dh * pen.sy, u, v, uw, vh, kAtlas, kAtlas,
                   nArgb);
}

CIconCell WeaponIconCell(int nIndex) {
    // The shop's and the inventory's cell, with its size for the grid's pieces.
    const ItemDrawing::CIconCell cell = ItemDrawing::WeaponIconCell(nIndex);
    return {cell.pTexture, cell.u, cell.v, ItemDrawing::kIconWidth, ItemDrawing::kIconHeight};
}

CIconCell EquipmentIconCell(int nIndex) {
    return IconCellOf(g_VehicleIconTextures, UI::kVehiclesPerAtlas, kEquipmentColumnRows, kEquipmentCellW,
                      kEquipmentCellH, nIndex);
}

void DrawIcon(const CGridPen& pen, const CIconCell& cell, float dx, float dy, float dw, float dh) {
    // Returns before binding, so the previous texture stays on the stage.
    if (cell.pTexture == nullptr) return;
    BindTexture(pen, cell.pTexture);
    Piece(pen, dx, dy, dw, dh, static_cast<float>(cell.u), static_cast<float>(cell.v), static_cast<float>(cell.w),
          static_cast<float>(cell.h));
}

void TextBox(const CGridPen& pen, float dx, float dy, int w, int h, const char* szText, CGUIFont* pFont, int r,
             int g, int b, DWORD dwFormat, bool bShadow) {
    // The corner is rounded before w and h are added, so the box keeps its exact pixel size at
    // every scale.
    const int l = Round(pen.x + dx * pen.sx), t = Round(pen.y + dy * pen.sy);
    CRectangle rc(l, t, l + w, t + h);
    const int nShadow = bShadow ? 0 : -1;
    GUI::DrawText(&rc, szText, pFont, r, g, b, dwFormat, nShadow, nShadow, nShadow);
}

void TextRect(const CGridPen& pen, float left, float top, float right, float bottom, const char* szText,
              CGUIFont* pFont, int r, int g, int b, DWORD dwFormat, bool bShadow) {
    // Each edge is rounded by itself, so rectangles sharing an edge meet without a gap. A caller
    // wanting a fixed pixel height divides it by sy first: at 1.25, 20 pixels are passed as 16
    // layout units.
    CRectangle rc(Round(pen.x + left * pen.sx), Round(pen.y + top * pen.sy), Round(pen.x + right * pen.sx),
                  Round(pen.y + bottom * pen.sy));
    const int nShadow = bShadow ? 0 : -1;
    GUI::DrawText(&rc, szText, pFont, r, g, b, dwFormat, nShadow, nShadow, nShadow);
}

UINT KeyboardCodePage() {
    // Asked anew on each call, so a switched layout counts from the next call. The handle is
    // pointer-sized, hence the step through intptr_t before narrowing to int.
    return GUI::GetCodePageFromLayout(static_cast<int>(reinterpret_cast<std::intptr_t>(GetKeyboardLayout(0))));
}

}  // namespace equip_grid
