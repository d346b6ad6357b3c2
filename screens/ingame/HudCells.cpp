/*
 * Draws cells of the atlas bound to stage 0, so a caller binds first, then draws with the factors
 * from GetLayoutScale. DrawCell passes the cell's own size on to DrawCellSized, which tests the
 * cell and alone reaches UI::DrawSprite.
 */
#include "screens/ingame/HudCells.h"

#include <algorithm>

#include "engine/renderer/Renderer.h"
#include "ui/sprite/Sprite.h"
#include "ui/toolkit/WindowManager.h"

namespace ingame {

// The size is subtracted from nSide because u + nWidth could overflow for a huge u. In a 512 atlas
// a cell 24 wide passes up to u = 488.
bool IsInsideAtlas(const CCell& cell, int nSide) {
    return cell.u >= 0 && cell.v >= 0 && cell.nWidth > 0 && cell.nHeight > 0 && cell.u <= nSide - cell.nWidth &&
           cell.v <= nSide - cell.nHeight;
}

bool DrawCell(const CCell& cell, float x, float y, float sx, float sy, int nArgb, int nSide) {
    return DrawCellSized(cell, x, y, static_cast<float>(cell.nWidth), static_cast<float>(cell.nHeight), sx, sy, nArgb,
                         nSide);
}

bool DrawCellSized(const CCell& cell, float x, float y, float fWidth, float fHeight, float sx, float sy, int nArgb,
                   int nSide) {
    if (!IsInsideAtlas(cell, nSide)) return false;
    UI::DrawSprite(x * sx, y * sy, fWidth * sx, fHeight * sy, static_cast<float>(cell.u), static_cast<float>(cell.v),
                   static_cast<float>(cell.nWidth), static_cast<float>(cell.nHeight), nSide, nSide, nArgb);
    return true;
}

void GetLayoutScale(const CRenderer* pDevice, float* pSx, float* pSy) {
    float sx = 1.0f, sy = 1.0f;
    // A back buffer with a zero side keeps the scale 1, as a factor of 0 would shrink each quad to
    // nothing.
    if (pDevice != nullptr && pDevice->m_d3dsdBackBuffer.Width > 0 && pDevice->m_d3dsdBackBuffer.Height > 0) {
        sx = static_cast<float>(pDevice->m_d3dsdBackBuffer.Width) / kLayoutWidth;
        sy = static_cast<float>(pDevice->m_d3dsdBackBuffer.Height) / kLayoutHeight;
    }
    if (pSx != nullptr) *pSx = sx;
    if (pSy != nullptr) *pSy = sy;
}

void BindAtlas(CRenderer* pDevice, CBaseTexture* pTexture) {
    if (pDevice != nullptr) (void)pDevice->SetTexture(0, pTexture);
}

void BindUiTexture(CRenderer* pDevice, int nIndex) {
    BindAtlas(pDevice, GUI::GetTexture(nIndex));
}

int WhiteWithAlpha(float fAlpha) {
    const float a = std::clamp(fAlpha, 0.0f, 1.0f);
    // The cast truncates: 0.5 gives 127, so the colour is 0x7FFFFFFF.
    const auto nAlpha = static_cast<unsigned>(a * 255.0f);
    return static_cast<int>((nAlpha << 24) | 0x00FFFFFFu);
}

}  // namespace ingame
