/*
 * Turns item table indexes into cells of the icon atlases, draws those cells, and copies item
 * names into terminated buffers. A cell function picks the atlas and the corner; DrawIconCell
 * hands both to DrawAtlasPart, which binds the texture and draws the stretched part. A cell
 * without an atlas is an ordinary value: it travels the same path and ends as nothing drawn.
 */
#include "screens/shop/ItemDrawing.h"

#include <kv/win32/Input.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "game/services/GUI.h"
#include "ui/sprite/Sprite.h"
#include "ui/toolkit/IconTextures.h"
#include "ui/toolkit/WindowManager.h"

namespace ItemDrawing {

namespace {

constexpr int kWeaponIconRows = 5;  // icons down one column of a weapon atlas
constexpr int kItemIconsInFirstAtlas = 10;
constexpr int kItemIconColumns = 2;
constexpr int kItemIconRows = 5;

CBaseTexture* AtlasAt(const std::vector<CBaseTexture*>& atlases, int n) {
    return n >= 0 && static_cast<std::size_t>(n) < atlases.size() ? atlases[static_cast<std::size_t>(n)]
                                                                  : nullptr;
}

}  // namespace

CIconCell WeaponIconCell(int nIndex) {
    CIconCell cell;
    if (nIndex < 0) return cell;
    const int m = nIndex % UI::kWeaponsPerAtlas;
    // Icons run down a column before the next column starts. Index 17, at ten icons an atlas,
    // gives atlas 1 and m = 7: column 1, row 2, so the corner is (242, 204).
    cell.pTexture = AtlasAt(g_WeaponIconTextures, nIndex / UI::kWeaponsPerAtlas);
    cell.u = kIconWidth * (m / kWeaponIconRows);
    cell.v = kIconHeight * (m % kWeaponIconRows);
    return cell;
}

CIconCell ItemIconCell(int nIndex) {
    CIconCell cell;
    if (nIndex < 0) return cell;
    const bool bFirst = nIndex < kItemIconsInFirstAtlas;
    // Counting starts again in the second atlas, and icons run across a row first: index 13 gives
    // b = 3, column 1, row 1, corner (242, 102).
    const int b = bFirst ? nIndex : nIndex - kItemIconsInFirstAtlas;
    cell.pTexture = AtlasAt(g_ItemIconTextures, bFirst ? 0 : 1);
    cell.u = kIconWidth * (b % kItemIconColumns);
    cell.v = kIconHeight * (b / kItemIconColumns % kItemIconRows);
    return cell;
}

CBaseTexture* LoadedAtlas(const char* szTextureId) {
    return GUI::GetTexture(GUI::FindTexture(GetScriptString(szTextureId).c_str()));
}

void DrawAtlasPart(CRenderer* pDevice, CBaseTexture* pTexture, float x, float y, float w, float h, int u,
                   int v, int uw, int vh, int nArgb) {
    if (pTexture == nullptr || pDevice == nullptr) return;
    (void)pDevice->SetTexture(0, pTexture);
    UI::DrawSprite(x, y, w, h, static_cast<float>(u), static_cast<float>(v), static_cast<float>(uw),
                   static_cast<float>(vh), kAtlasSize, kAtlasSize, nArgb);
}

void DrawIconCell(CRenderer* pDevice, const CIconCell& cell, int x, int y, int w, int h, int nArgb) {
    DrawAtlasPart(pDevice, cell.pTexture, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                  static_cast<float>(h), cell.u, cell.v, kIconWidth, kIconHeight, nArgb);
}

unsigned KeyboardCodePage() {
    return GUI::GetCodePageFromLayout(static_cast<int>(reinterpret_cast<intptr_t>(GetKeyboardLayout(0))));
}

void CopyWholeName(const char (&szField)[kItemNameBytes], char (&szOut)[kItemNameBytes]) {
    // The bound keeps the last byte free for the terminator, so the write after the copy stays
    // inside szOut even when the field is full.
    const std::size_t nLength = strnlen(szField, kItemNameBytes - 1);
    std::memcpy(szOut, szField, nLength);
    szOut[nLength] = '\0';
}

void CopyWholeName(const ItemData& item, unsigned nCodePage, char (&szOut)[kItemNameBytes]) {
    CopyWholeName(nCodePage == kKoreanCodePage ? item.DisplayName : item.Name, szOut);
}

}  // namespace ItemDrawing
