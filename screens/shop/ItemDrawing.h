#pragma once
// What the shop and the inventory draw alike: the icon cells of the weapon and item atlases that
// the UI manager loads (ui/toolkit IconTextures.h), parts of a named atlas, whole item names
// bounded by their field, and the keyboard's code page that chooses between the two names.
// Main thread only.
#include <kv/base/Win32Types.h>

#include "game/tables/ItemData.h"

class CBaseTexture;
class CGUIFont;
class CRenderer;

namespace ItemDrawing {

inline constexpr int kAtlasSize = 512;
inline constexpr int kIconWidth = 242, kIconHeight = 102;
inline constexpr unsigned kKoreanCodePage = 949;

// An icon's atlas (null when it did not load or the index lies beyond the pages) and the corner
// of its 242 x 102 cell.
struct CIconCell {
    CBaseTexture* pTexture = nullptr;
    int u = 0, v = 0;
};

// A weapon's icon: atlas index / 10; of m = index % 10, column m / 5 and row m % 5. A negative
// index has no icon.
[[nodiscard]] CIconCell WeaponIconCell(int nIndex);
// Another item's icon: "tex32" for indexes up to 9, "tex33" for 10 on (b = index - 10); column
// b % 2, row (b / 2) % 5. Laid out apart from the weapons' on purpose: these atlases hold pairs.
// A negative index has no icon.
[[nodiscard]] CIconCell ItemIconCell(int nIndex);

// The atlas the texture id names, if the interface's texture manager has it loaded; else null.
[[nodiscard]] CBaseTexture* LoadedAtlas(const char* szTextureId);

// Draws the atlas part (u, v, uw, vh) of a 512 x 512 atlas stretched over (x, y, w, h) in the
// colour; a null atlas draws nothing (an unbound stage would draw the colour alone).
void DrawAtlasPart(CRenderer* pDevice, CBaseTexture* pTexture, float x, float y, float w, float h, int u,
                   int v, int uw, int vh, int nArgb = -1);
// The whole icon cell fitted into (x, y, w, h).
void DrawIconCell(CRenderer* pDevice, const CIconCell& cell, int x, int y, int w, int h, int nArgb = -1);

// The code page of the current keyboard layout.
[[nodiscard]] unsigned KeyboardCodePage();

// A whole name field (prefix included) copied and terminated; a field without a terminator is cut
// at its last byte.
void CopyWholeName(const char (&szField)[kItemNameBytes], char (&szOut)[kItemNameBytes]);
// The Korean name on the Korean code page, else the other name, whole.
void CopyWholeName(const ItemData& item, unsigned nCodePage, char (&szOut)[kItemNameBytes]);

}  // namespace ItemDrawing
