// What the inventory draws every frame: the scroll range, the visible slots with their icons,
// names and time left, and the chosen entry's information (icon, ratings, branch and equipped
// marks, name, time left and description). Every entry is looked up again in the session's lists
// here, so a list rebuilt since the last frame is read as it is now.
#include <kv/win32/Input.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/tables/ItemData.h"
#include "game/tables/ShownItemName.h"
#include "net/session/AccountRecords.h"
#include "screens/shop/EquipGridPaint.h"
#include "screens/shop/InventoryDlg.h"
#include "screens/shop/services/BattleHud.h"
#include "ui/sprite/Sprite.h"
#include "ui/toolkit/IconTextures.h"
#include "ui/toolkit/ItemKindText.h"
#include "ui/toolkit/WindowManager.h"

namespace {

// Texture coordinates handed to the sprite call are in pixels of a 512 x 512 atlas, so a cell has
// to lie inside that square.
constexpr int kAtlas = 512;
constexpr int kIconCellWidth = 242, kIconCellHeight = 102;
// Half of a cell in both directions: the slots and the weapon information shrink the icon to this
// size, while the other items' information draws the cell at full size.
constexpr int kHalfIconWidth = 121, kHalfIconHeight = 51;
constexpr int kItemIconsInFirstAtlas = 10;
// Screen pixels per rating point: the full rating of 100 gives a bar 113 pixels wide.
constexpr float kRatingBarScale = 1.13f;
constexpr int kMaxRating = 100;
constexpr unsigned kKoreanCodePage = 949;

// The atlas and cell of an icon.
struct CIconCell {
    CBaseTexture* pTexture = nullptr;
    int u = 0, v = 0;
};

// An index outside the loaded atlases gives null instead of reading past the vector, and DrawFrom
// then skips the icon.
CBaseTexture* AtlasAt(const std::vector<CBaseTexture*>& atlases, int n) {
    return n >= 0 && static_cast<std::size_t>(n) < atlases.size() ? atlases[static_cast<std::size_t>(n)]
                                                                  : nullptr;
}

// A weapon's icon: atlas n / 10, column (n % 10) / 5, row (n % 10) % 5, as the grid cuts it.
CIconCell WeaponIcon(int nIndex) {
    const equip_grid::CIconCell cell = equip_grid::WeaponIconCell(nIndex);
    return {cell.pTexture, cell.u, cell.v};
}

// Another item's icon: "tex32" for index numbers up to 9, "tex33" for the others from 0, in cells
// by pairs: column d % 2, row (d / 2) % 5.
CIconCell ItemIcon(int nIndex) {
    // A negative index keeps the empty cell, whose null texture draws nothing. Index 7 takes atlas
    // 0 at u 242, v 306; index 13 gives d = 3 and takes atlas 1 at u 242, v 102. Five rows of 102
    // end at 510, still inside the atlas.
    CIconCell cell;
    if (nIndex < 0) return cell;
    const bool bFirst = nIndex < kItemIconsInFirstAtlas;
    const int d = bFirst ? nIndex : nIndex - kItemIconsInFirstAtlas;
    cell.pTexture = AtlasAt(g_ItemIconTextures, bFirst ? 0 : 1);
    cell.u = kIconCellWidth * (d % 2);
    cell.v = kIconCellHeight * (d / 2 % 5);
    return cell;
}

// A missing texture draws nothing (an unbound stage would draw the sprite's colour alone).
void DrawFrom(CRenderer* pDevice, CBaseTexture* pTexture, float x, float y, float w, float h, int u, int v,
              int uw, int vh, int nArgb = -1) {
    if (pTexture == nullptr) return;
    (void)pDevice->SetTexture(0, pTexture);
    // The default colour of -1 has all its bits set, which is opaque white in ARGB, so the picture
    // keeps its own colours.
    UI::DrawSprite(x, y, w, h, static_cast<float>(u), static_cast<float>(v), static_cast<float>(uw),
                   static_cast<float>(vh), kAtlas, kAtlas, nArgb);
}

void DrawIcon(CRenderer* pDevice, const CIconCell& cell, int x, int y, int w, int h, int nArgb = -1) {
    DrawFrom(pDevice, cell.pTexture, static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
             static_cast<float>(h), cell.u, cell.v, kIconCellWidth, kIconCellHeight, nArgb);
}

// The atlas the texture id names, if it is loaded.
CBaseTexture* LoadedAtlas(const char* szId) {
    // Looked up by name on each call and not kept, so no texture pointer is held here from one
    // frame to the next. Callers test the result for null.
    return GUI::GetTexture(GUI::FindTexture(GetScriptString(szId).c_str()));
}

// Layout 0 asks for the calling thread's keyboard layout. It is read again for each frame's texts,
// so the names follow a change of layout while the screen is open.
unsigned KeyboardCodePage() {
    return GUI::GetCodePageFromLayout(static_cast<int>(reinterpret_cast<intptr_t>(GetKeyboardLayout(0))));
}

// The whole name of the code page (the other items show the prefix too), bounded by its buffer.
void CopyFullName(const ItemData& item, unsigned nCodePage, char (&szOut)[kItemNameBytes]) {
    const char* szName = nCodePage == kKoreanCodePage ? item.DisplayName : item.Name;
    // The length stops one byte short of the buffer, which leaves room for the terminator even
    // when the name has none within the field's size.
    const std::size_t nLength = strnlen(szName, kItemNameBytes - 1);
    std::memcpy(szOut, szName, nLength);
    szOut[nLength] = '\0';
}

void DrawTextIn(int l, int t, int r, int b, const char* szText, CGUIFont* pFont, int red, int green, int blue,
                DWORD dwFormat, bool bShadow) {
    CRectangle rc(l, t, r, b);
    // The three shadow components are all 0 for a black shadow, or all -1 for text without one.
    const int nShadow = bShadow ? 0 : -1;
    GUI::DrawText(&rc, szText, pFont, red, green, blue, dwFormat, nShadow, nShadow, nShadow);
}

}  // namespace

int CInventoryDlg::Render(CRenderer* pDevice) {
    // The battle screen's rule runs every frame, also while this screen is hidden: the window
    // manager draws hidden windows too, and their Render answers 3.
    BattleHud::ApplyHudRule();
    // The base runs before the screen's own drawing, so icons and texts land on top of what it
    // drew. The scroll range is then brought up to date before the slots read the scroll position.
    const int nResult = CBaseDlg::Render(pDevice);
    if (nResult == 3) return 3;
    UpdateScrollRange();
    RenderSlots(pDevice);
    if (m_nCurrentTab == kWeaponTab)
        RenderWeaponInfo(pDevice);
    else
        RenderItemInfo(pDevice);
    return nResult;
}

void CInventoryDlg::UpdateScrollRange() {
    const int nRows = ListRows(GetListCount(m_nCurrentTab));
    // A single row or an empty list gives 0 or less here, and the range collapses to 0..0.
    const int nScroll = kRowHeight * (nRows - 1);
    if (nScroll <= 0) {
        (void)m_ScrollBar.SetRange(0, 0);
        return;
    }
    CRectangle rc;
    (void)m_ScrollBar.GetRect(&rc);
    // The bar's own height is added to the scroll distance. Nine entries make 3 rows and a
    // distance of 206; with the bar 245 high as created, the maximum is 451.
    const int nMaximum = rc.bottom - rc.top + nScroll;
    int nMinimum = 0, nCurrent = 0;
    (void)m_ScrollBar.GetRange(&nMinimum, &nCurrent);
    // This runs every frame, so the range is set only when it differs from the one the bar already
    // has.
    if (nMinimum != 0 || nCurrent != nMaximum) (void)m_ScrollBar.SetRange(0, nMaximum);
}

bool CInventoryDlg::FormatEntryTime(const CAccountItem& entry, bool bInformation, char* szOut,
                                    std::size_t nSize) const {
    // The 8 spare bytes hold the " : " and the terminator after a label that fills its buffer.
    char szPrefix[kTextBytes + 8];
    if (bInformation)
        std::snprintf(szPrefix, sizeof szPrefix, "%s : ", m_szTexts[kTextTimeLabel]);
    else
        std::snprintf(szPrefix, sizeof szPrefix, "* ");
    return FormatTimeLeft(SecondsLeft(entry.expiry), 1, szPrefix, m_Units, szOut, nSize);
}

void CInventoryDlg::RenderSlots(CRenderer* pDevice) {
    const int nCount = GetListCount(m_nCurrentTab);
    const int nFirst = FirstVisibleIndex();
    CGUIFont* pFont = m_pFont != nullptr ? m_pFont : g_GUISkin.GetBoldFont();
    const unsigned nCodePage = KeyboardCodePage();
    // The slots show consecutive entries from the first visible row on. At scroll position 150 the
    // first index is 150 / 103 x 3 = 3, so a list of 8 fills slots 0 to 4 with entries 3 to 7 and
    // leaves slot 5 without content.
    for (int nEntry = nFirst; nEntry < nFirst + kSlots && nEntry < nCount; ++nEntry) {
        const CAccountItem* pEntry = GetEntry(m_nCurrentTab, nEntry);
        // An empty entry leaves its slot blank; the later entries keep their places, because the
        // slot number comes from the list index. Past this check the entry's item is known to
        // exist.
        if (pEntry == nullptr) continue;
        const ItemData& item = *pEntry->item;
        CRectangle rc;
        (void)m_Slots[nEntry - nFirst].GetWindowRect(&rc);
        const CIconCell cell = m_nCurrentTab == kWeaponTab ? WeaponIcon(item.Index) : ItemIcon(item.Index);
        DrawIcon(pDevice, cell, rc.left + 10, rc.top + 10, kHalfIconWidth, kHalfIconHeight,
                 pEntry->locked != 0 ? static_cast<int>(kLockedTint) : -1);

        char szName[kItemNameBytes];
        if (m_nCurrentTab == kWeaponTab)
            std::snprintf(szName, sizeof szName, "%s", ShownItemName(item, nCodePage));
        else
            CopyFullName(item, nCodePage, szName);
        char szTime[2 * kTextBytes];
        const bool bTime = FormatEntryTime(*pEntry, false, szTime, sizeof szTime);
        (void)GUI::BeginText(pDevice);
        // Widened by 50 pixels on both sides, so a name has more room than the slot while the
        // rectangle's middle stays the slot's.
        DrawTextIn(rc.left - 50, rc.top + 10, rc.right + 50, rc.bottom + 30, szName, pFont, 0, 0, 0, 0x260,
                   false);
        // Drawn five times over itself: the light text stands out on the slot's picture.
        for (int n = 0; bTime && n < 5; ++n)
            DrawTextIn(rc.left - 50, rc.top + 30, rc.right + 50, rc.bottom + 50, szTime, pFont, 240, 240, 240,
                       0x260, false);
        // Closed within each pass, since the next slot starts with its icon, a sprite drawn
        // outside the text block.
        GUI::EndText(pDevice);
    }
}

void CInventoryDlg::RenderWeaponInfo(CRenderer* pDevice) {
    (void)m_StatPanel.SetState(kStateShown);
    (void)m_BranchPanel.SetState(kStateShown);
    (void)m_UseButton.SetState(kStateHidden);
    // Both tabs share one selected index, so after a switch of tabs the information is that of the
    // entry at the same place in the other list.
    const CAccountItem* pEntry = GetEntry(kWeaponTab, m_nSelectedIndex);
    // The panels were already shown above, so without a matching entry they stay up with no values
    // drawn on them.
    if (pEntry == nullptr || pEntry->item->Code[0] != 'D') return;
    const ItemData& item = *pEntry->item;
    const int l = m_rcWindow.left, t = m_rcWindow.top, r = m_rcWindow.right;

    DrawIcon(pDevice, WeaponIcon(item.Index), l + 55, t + 365, kHalfIconWidth, kHalfIconHeight);
    constexpr int kBarTops[kRatings] = {487, 509, 531, 554};
    if (CBaseTexture* pList = LoadedAtlas("tex14")) {
        for (int j = 0; j < kRatings; ++j) {
            // Clamped so that a bar never runs backwards or beyond 113 pixels: a rating of 50
            // gives 56.5, and 120 gives the same 113 as 100.
            const float fWidth =
                static_cast<float>(std::clamp<int>(item.WeaponStats[j], 0, kMaxRating)) * kRatingBarScale;
            // The source piece is the same 191 x 6 for every bar; only the width drawn changes, so
            // the picture is squeezed rather than cut off.
            DrawFrom(pDevice, pList, static_cast<float>(l + 131), static_cast<float>(t + kBarTops[j]), fWidth,
                     6.0f, 176, 399, 191, 6);
        }
    }
    if (CBaseTexture* pRow = LoadedAtlas("tex11")) {
        const std::vector<int> pattern = GetItemStatPattern(GetItemTypeLetter(item));
        // Bounded by the pattern's length and by the five branches, which keeps both the pattern
        // and the branch index in range.
        const int nMarks = std::min(static_cast<int>(pattern.size()), kBranches);
        for (int i = 0; i < nMarks; ++i) {
            // One step of 38 serves both the screen and the atlas: branch 2 is drawn at t + 457
            // from the picture at v 96.
            const int b = 38 * i;
            const float y = static_cast<float>(t + 381 + b);
            // A positive value draws the branch's own picture in the left column; otherwise a
            // common mark goes into the right column.
            if (pattern[static_cast<std::size_t>(i)] > 0)
                DrawFrom(pDevice, pRow, static_cast<float>(l + 325), y, 51.0f, 37.0f, 122, 20 + b, 51, 37);
            else
                DrawFrom(pDevice, pRow, static_cast<float>(l + 384), y, 51.0f, 37.0f, 174, 20, 46, 37);
            // Uses the same place as the mark in the right column, so it has to be drawn after it
            // to stay visible.
            if (pEntry->equippedIn[i] != 0)
                DrawFrom(pDevice, pRow, static_cast<float>(l + 384), y, 51.0f, 37.0f, 174, 58, 46, 37);
        }
    }

    CGUIFont* pBold = g_GUISkin.GetBoldFont();
    // The dialog's own font is used when it has one, with the bold skin font as the fallback. Only
    // the rating figures use it; the other texts are always bold.
    CGUIFont* pFont = m_pFont != nullptr ? m_pFont : pBold;
    char szTime[2 * kTextBytes];
    const bool bTime = FormatEntryTime(*pEntry, true, szTime, sizeof szTime);
    // The item's code doubles as the script id of its description.
    const std::string strDescription = GetScriptString(item.Code);
    (void)GUI::BeginText(pDevice);
    DrawTextIn(l + 54, t + 333, l + 554, t + 357, ShownItemName(item, KeyboardCodePage()), pBold, 255, 255,
               255, 0x248, true);
    if (bTime) DrawTextIn(l + 273, t + 339, l + 773, t + 363, szTime, pBold, 0, 255, 0, 0x208, true);
    DrawTextIn(l + 55, t + 418, l + 305, t + 483, strDescription.c_str(), pBold, 0, 0, 0, 0x208, true);
    for (int j = 0; j < kRatings; ++j) {
        char szRating[32];
        // The figure is the stored rating without the bar's clamping, rounded to a whole number: a
        // stored 120 reads "120 %" beside a full bar.
        std::snprintf(szRating, sizeof szRating, "%0.0f %%", static_cast<double>(item.WeaponStats[j]));
        DrawTextIn(l + 251, t + 485 + 22 * j, r + 251, t + 498 + 22 * j, szRating, pFont, 0, 0, 0, 0x248,
                   false);
    }
    GUI::EndText(pDevice);
}

void CInventoryDlg::RenderItemInfo(CRenderer* pDevice) {
    (void)m_StatPanel.SetState(kStateHidden);
    (void)m_BranchPanel.SetState(kStateHidden);
    const CAccountItem* pEntry = GetEntry(kItemTab, m_nSelectedIndex);
    // Only codes starting with 'C' have information on this tab; the use button's state is decided
    // after this check, from the item's usage value.
    if (pEntry == nullptr || pEntry->item->Code[0] != 'C') return;
    const ItemData& item = *pEntry->item;
    (void)m_UseButton.SetState(item.Usage == kUsableItem ? kStateShown : kStateHidden);
    const int l = m_rcWindow.left, t = m_rcWindow.top;
    // Drawn at full cell size, so it ends at t + 467. That is why the description starts at t +
    // 485 here, against t + 418 under the half-size weapon icon.
    DrawIcon(pDevice, ItemIcon(item.Index), l + 56, t + 365, kIconCellWidth, kIconCellHeight);

    CGUIFont* pBold = g_GUISkin.GetBoldFont();
    char szName[kItemNameBytes];
    // Copied in full, prefix included, where the weapon information takes its name from
    // ShownItemName.
    CopyFullName(item, KeyboardCodePage(), szName);
    char szTime[2 * kTextBytes];
    const bool bTime = FormatEntryTime(*pEntry, true, szTime, sizeof szTime);
    const std::string strDescription = GetScriptString(item.Code);
    (void)GUI::BeginText(pDevice);
    DrawTextIn(l + 54, t + 333, l + 554, t + 357, szName, pBold, 255, 255, 255, 0x248, true);
    if (bTime) DrawTextIn(l + 273, t + 339, l + 773, t + 363, szTime, pBold, 0, 255, 0, 0x208, true);
    DrawTextIn(l + 63, t + 485, l + 357, t + 549, strDescription.c_str(), pBold, 0, 0, 0, 0x208, true);
    GUI::EndText(pDevice);
}
