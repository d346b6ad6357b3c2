// What the shop draws over its controls every frame: the listed items in the six cells, the
// selected item's panel, the balance line and the notice of a Cash purchase in flight. Every value
// is read again each frame from the item table, the Cash list and the session, so an answer that
// changed them since the last frame shows at once.
#include <kv/text/Ansi.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/tables/ItemData.h"
#include "game/tables/ItemRatings.h"
#include "game/tables/ItemTable.h"
#include "game/tables/ShownItemName.h"
#include "net/session/AccountRecords.h"
#include "net/session/ClientSession.h"
#include "screens/shop/ItemDrawing.h"
#include "screens/shop/ShopDlg.h"
#include "screens/shop/TimeLeft.h"
#include "ui/toolkit/ItemKindText.h"

namespace {

using ItemDrawing::CopyWholeName;
using ItemDrawing::DrawAtlasPart;
using ItemDrawing::DrawIconCell;
using ItemDrawing::ItemIconCell;
using ItemDrawing::WeaponIconCell;

constexpr DWORD kLeftTop = 0x208;
constexpr DWORD kRightTop = 0x210;
constexpr DWORD kLeftCentred = 0x248;
constexpr DWORD kRightCentred = 0x250;

// Cash cells draw their icons 5 pixels narrower than weapon cells, at the same height.
constexpr int kCellIconWidth = 126, kCashCellIconWidth = 121, kCellIconHeight = 51;
constexpr int kPanelIconWidth = 155, kPanelIconHeight = 51;
// Pixels of bar per rating point: a rating of 50 draws a bar 56.5 pixels wide.
constexpr float kRatingBarScale = 1.13f;
// Offsets from the window's top, one per rating in ItemRating's index order. The last step is 23
// pixels and not 22, so the tops are listed and cannot be computed from the index.
constexpr int kRatingBarTops[kItemRatings] = {524, 546, 568, 591};
constexpr int kKindLinesShown = 3;
constexpr int kPeriodLineStep = 17;
// A shop panel leaves out a last second: one second or less shows no time.
constexpr int kLeastSecondsShown = 2;

std::string Label(const char* szId) {
    return GetScriptString(szId);
}

// The next piece of a kind text from *pszAt, splitting at "/" with a run of separators taken as
// one (and none at either end); false when no piece is left.
bool NextKindPiece(const char*& szAt, char* szOut, std::size_t nSize) {
    while (*szAt == '/') ++szAt;
    if (*szAt == '\0') return false;
    const char* szEnd = std::strchr(szAt, '/');
    const std::size_t nLength = szEnd != nullptr ? static_cast<std::size_t>(szEnd - szAt) : std::strlen(szAt);
    std::snprintf(szOut, nSize, "%.*s", static_cast<int>(nLength), szAt);
    // The position moves by the whole piece even if the copy was cut to nSize, so the next call
    // starts at the following separator. "a//b/" gives "a", then "b", then false.
    szAt += nLength;
    return true;
}

}  // namespace

// Shifts the whole window rectangle and keeps its size. Left-aligned text therefore starts dx from
// the window's left edge, while right-aligned text ends dx from its right edge: Moved(-75, 432)
// ends 75 pixels inside it.
CRectangle CShopDlg::Moved(int dx, int dy) const {
    return CRectangle(m_rcWindow.left + dx, m_rcWindow.top + dy, m_rcWindow.right + dx,
                      m_rcWindow.bottom + dy);
}

CGUIFont* CShopDlg::TextFont() const {
    return m_pFont != nullptr ? m_pFont : g_GUISkin.GetBoldFont();
}

// Draws the text and also keeps a copy in m_FrameTexts. Once that array is full, further texts are
// still drawn but not recorded, and a recorded text may be cut to its buffer while the drawn one
// is whole. Without a shadow, -1 is passed for all three shadow values.
void CShopDlg::WriteText(const CRectangle& rc, const char* szText, CGUIFont* pFont, int red, int green,
                         int blue, DWORD dwFormat, bool bShadow) {
    if (m_nFrameTexts < kFrameTextCapacity) {
        CFrameText& t = m_FrameTexts[m_nFrameTexts++];
        std::snprintf(t.szText, sizeof t.szText, "%s", szText);
        t.rc = rc;
        t.red = red, t.green = green, t.blue = blue;
        t.dwFormat = dwFormat;
        t.bShadow = bShadow;
    }
    CRectangle r = rc;
    const int nShadow = bShadow ? 0 : -1;
    GUI::DrawText(&r, szText, pFont, red, green, blue, dwFormat, nShadow, nShadow, nShadow);
}

int CShopDlg::Render(CRenderer* pDevice) {
    // The record covers one frame, so it is emptied before anything can write to it, even when the
    // base dialog ends the frame early.
    m_nFrameTexts = 0;
    const int nResult = CBaseDlg::Render(pDevice);
    // This return comes before BeginText, so no EndText is owed.
    if (nResult == 3) return 3;
    (void)GUI::BeginText(pDevice);
    CGUIFont* pFont = TextFont();
    char szBalance[64] = {};
    if (m_nMode == kModeCash) {
        // An empty list: the Cash renderer has ended the text drawing, and there is no balance.
        if (RenderCashShop(pDevice) == 0) return nResult;
        WriteText(Moved(319, 565), Label("m947_1").c_str(), pFont, 194, 3, 67, kLeftTop);
        if (g_pClientSession != nullptr)
            std::snprintf(szBalance, sizeof szBalance, "%d Cash", g_pClientSession->gameState.cashBalance);
    } else {
        // Category 0 and any number without a tab of its own are drawn as tab 0.
        switch (m_nCategory) {
            case 1:
                RenderTab1(pDevice);
                break;
            case 2:
                RenderTab2(pDevice);
                break;
            case 3:
                RenderTab3(pDevice);
                break;
            default:
                RenderTab0(pDevice);
                break;
        }
        WriteText(Moved(319, 565), Label("m947").c_str(), pFont, 194, 3, 67, kLeftTop);
        if (g_pClientSession != nullptr) {
            char szRidoz[32];
            // This balance is 64 bits wide, hence PRId64. The longest value takes 20 characters,
            // so both buffers hold it with room left.
            std::snprintf(szRidoz, sizeof szRidoz, "%" PRId64, g_pClientSession->ownSlot.ridoz);
            std::snprintf(szBalance, sizeof szBalance, "%s Ridoz", szRidoz);
        }
    }
    // Without a session the text stays empty and no balance is drawn, though its label already is.
    if (szBalance[0] != '\0') {
        // Right-aligned, so the amount ends 484 pixels from the window's left edge and grows
        // leftwards as it gets longer.
        const CRectangle rc(m_rcWindow.left + 228, m_rcWindow.top + 565, m_rcWindow.left + 484,
                            m_rcWindow.top + 580);
        WriteText(rc, szBalance, g_GUISkin.GetBoldFont(), 194, 3, 67, kRightCentred, true);
    }
    // The notice hangs on the Buy button alone: it is drawn in either tab for as long as that
    // button is hidden.
    if (m_Buy.IsVisible() == 0)
        WriteText(Moved(346, 519), Label("m946_2").c_str(), pFont, 255, 0, 0, kLeftTop);
    GUI::EndText(pDevice);
    return nResult;
}

// The four tabs differ only in the category number they hand on, which IsInCategory turns into a
// set of code letters.
void CShopDlg::RenderTab0(CRenderer* pDevice) {
    RenderWeaponTab(pDevice, 0);
}

void CShopDlg::RenderTab1(CRenderer* pDevice) {
    RenderWeaponTab(pDevice, 1);
}

void CShopDlg::RenderTab2(CRenderer* pDevice) {
    RenderWeaponTab(pDevice, 2);
}

void CShopDlg::RenderTab3(CRenderer* pDevice) {
    RenderWeaponTab(pDevice, 3);
}

// Draws in two passes: first the icons and rating bars, then the texts, with MarkSelectedPeriod
// between them. The list is counted afresh for the category given, so the cells and the scroll
// range follow the table on each frame.
void CShopDlg::RenderWeaponTab(CRenderer* pDevice, int nCategory) {
    ShowList(CountListedIn(kModeRidoz, nCategory));
    // Read after ShowList, which may just have changed the bar's range.
    const int nFirst = FirstVisiblePosition(m_ScrollBar.GetPos());
    (void)m_RatingBack.SetState(kStateShown);
    for (int i = 0; i < kCells; ++i) {
        const ItemData* pWeapon = Weapon(ListedAtIn(kModeRidoz, nCategory, nFirst + i));
        // Listed positions have no gaps, so the first cell without a weapon means the later ones
        // have none either. Past the end ListedAtIn gives -1, and this test depends on Weapon
        // answering null for it.
        if (pWeapon == nullptr) break;
        CRectangle rc;
        (void)m_Cells[i].GetWindowRect(&rc);
        (void)pDevice->SetTexture(1, nullptr);
        DrawIconCell(pDevice, WeaponIconCell(pWeapon->Index), rc.left + 5, rc.top + 26, kCellIconWidth,
                     kCellIconHeight);
    }
    // The panel shows the selected weapon, the one a purchase buys, never the row's.
    const ItemData* pSelected = Weapon(m_nSelectedItem);
    const int l = m_rcWindow.left, t = m_rcWindow.top;
    if (pSelected != nullptr) {
        DrawIconCell(pDevice, WeaponIconCell(pSelected->Index), l + 34, t + 402, kPanelIconWidth,
                     kPanelIconHeight);
        // If the atlas is not available the bars are left out and the rest of the panel is still
        // drawn.
        if (CBaseTexture* pBars = ItemDrawing::LoadedAtlas("tex14")) {
            for (int j = 0; j < kItemRatings; ++j)
                DrawAtlasPart(
                    pDevice, pBars, static_cast<float>(l + 123), static_cast<float>(t + kRatingBarTops[j]),
                    static_cast<float>(ItemRating(*pSelected, j)) * kRatingBarScale, 6.0f, 176, 399, 191, 6);
        }
    }
    // The title picture's rectangle widened by 4 up and down, moved by (190, 378).
    WriteText(CRectangle(l + 202, t + 377, l + 329, t + 407), Label("m715").c_str(), TextFont(), 0, 255, 0,
              kLeftTop);
    // Can move m_nSelectedPeriod to a priced period, so the selection is settled again on every
    // frame.
    MarkSelectedPeriod();
    const unsigned nCodePage = ItemDrawing::KeyboardCodePage();
    if (pSelected != nullptr) {
        const std::string strDays = Label("m274_7");
        // Line k sits beside bullet k, so an unpriced period leaves its line blank instead of
        // pulling the later ones up. Period 2 is always at 432 + 17 * 2 = 466.
        for (int k = 0; k < kPeriods; ++k) {
            if (pSelected->Prices[k] <= 0) continue;
            char szText[64];
            std::snprintf(szText, sizeof szText, "%d%s", kRentalDays[k], strDays.c_str());
            WriteText(Moved(354, 432 + kPeriodLineStep * k), szText, TextFont(), 0, 0, 0, kLeftTop);
            std::snprintf(szText, sizeof szText, "%d Ridoz", pSelected->Prices[k]);
            WriteText(Moved(-75, 432 + kPeriodLineStep * k), szText, TextFont(), 0, 0, 0, kRightTop);
        }
    }
    // Walks the same positions as the icon loop, so nFirst must not change between the two or
    // names would land beside other icons.
    for (int i = 0; i < kCells; ++i) {
        const ItemData* pWeapon = Weapon(ListedAtIn(kModeRidoz, nCategory, nFirst + i));
        if (pWeapon == nullptr) break;
        RenderWeaponCell(i, *pWeapon, nCodePage);
    }
    if (pSelected != nullptr) {
        RenderWeaponPanel(*pSelected, nCodePage);
        RenderOwnership(*pSelected);
    }
}

// The kind text supplies a heading and then up to three lines below it. szAt carries the place
// reached from one NextKindPiece call to the next, and it points into strKind, which must
// therefore stay alive and unchanged until the loop ends.
void CShopDlg::RenderWeaponCell(int nCell, const ItemData& weapon, unsigned nCodePage) {
    CRectangle rc;
    (void)m_Cells[nCell].GetWindowRect(&rc);
    CGUIFont* pFont = TextFont();
    // The name's rectangle is the cell's own width moved 40 pixels right, so it reaches 40 pixels
    // past the cell's right edge.
    WriteText(CRectangle(rc.left + 40, rc.top + 7, rc.right + 40, rc.top + 25),
              ShownItemName(weapon, nCodePage), pFont, 0, 0, 0, kLeftCentred);
    const char cLetter = GetItemTypeLetter(weapon);
    const std::string strKind = GetItemKindText(cLetter);
    const char* szAt = strKind.c_str();
    char szPiece[kFrameTextBytes];
    if (NextKindPiece(szAt, szPiece, sizeof szPiece))
        WriteText(CRectangle(rc.left + 130, rc.top + 5, rc.left + 386, rc.top + 218), szPiece, pFont, 255,
                  255, 255, kLeftTop);
    const int nLines = GetItemInfoLineCount(cLetter);
    // Lines start at 20, 35 and 50 pixels below the cell's top. NextKindPiece is tested last so
    // that it takes a piece only when there is still a line to put it on.
    for (int k = 0; k < kKindLinesShown && k < nLines && NextKindPiece(szAt, szPiece, sizeof szPiece); ++k)
        WriteText(CRectangle(rc.left + 130, rc.top + 20 + 15 * k, rc.left + 386, rc.top + 218), szPiece,
                  pFont, 255, 255, 255, kLeftTop);
    const ItemWeaponData* pParts = weapon.GetWeapon();
    // A value of -1 in either field drops the whole ammunition line; 0 is still printed. A
    // magazine of 30 with 3 spares reads "30/3" after the label.
    if (pParts != nullptr && pParts->MagazineSize != -1 && pParts->SpareMagazines != -1) {
        char szAmmo[kFrameTextBytes];
        std::snprintf(szAmmo, sizeof szAmmo, "%s: %d/%d", Label("m716").c_str(), pParts->MagazineSize,
                      pParts->SpareMagazines);
        WriteText(CRectangle(rc.left + 130, rc.top + 65, rc.right + 140, rc.top + 78), szAmmo, pFont, 255,
                  255, 255, kLeftCentred);
    }
}

// Draws the texts of the selected weapon: its name, its description and one percentage per rating.
// The bars beside those percentages were drawn earlier by RenderWeaponTab.
void CShopDlg::RenderWeaponPanel(const ItemData& weapon, unsigned nCodePage) {
    const int l = m_rcWindow.left, t = m_rcWindow.top, r = m_rcWindow.right;
    CGUIFont* pFont = TextFont();
    WriteText(CRectangle(l + 46, t + 372, r + 140, t + 390), ShownItemName(weapon, nCodePage), pFont, 255,
              255, 255, kLeftCentred);
    char szCode[kItemNameBytes];
    // The item's code serves as the script key of its description, so it is first copied into a
    // buffer of its own.
    CopyWholeName(weapon.Code, szCode);
    WriteText(CRectangle(l + 46, t + 455, l + 296, t + 550), GetScriptString(szCode).c_str(), pFont, 0, 0, 0,
              kLeftTop);
    for (int j = 0; j < kItemRatings; ++j) {
        // The text shows the table's value as it stands; only the bar is held to its frame.
        char szRating[32];
        std::snprintf(szRating, sizeof szRating, "%0.0f %%", static_cast<double>(weapon.WeaponStats[j]));
        // The percentages are evenly spaced at 522, 544, 566 and so on, unlike the bars, which
        // follow kRatingBarTops. Moving one set means checking it against the other.
        const CRectangle rc = Moved(251, 522 + 22 * j);
        WriteText(CRectangle(rc.left, rc.top, rc.right, t + 535 + 22 * j), szRating, pFont, 0, 0, 0,
                  kLeftCentred);
    }
}

// An owned weapon gets a label, a second label behind a slash and the time left, side by side on
// one line. One that is not owned gets the other label, m718, in the first place.
void CShopDlg::RenderOwnership(const ItemData& weapon) {
    CGUIFont* pFont = TextFont();
    const CAccountItem* pOwned = FindOwnedRecord(&weapon);
    if (pOwned == nullptr) {
        WriteText(Moved(267, 377), Label("m718").c_str(), pFont, 0, 255, 0, kLeftTop);
        WriteText(Moved(390, 377), "", pFont, 0, 255, 0, kLeftTop);
        return;
    }
    char szTime[kFrameTextBytes];
    // The time is worked out from the record's expiry on each frame, so it counts down while the
    // shop stays open.
    FormatPanelTimeLeft(SecondsLeft(pOwned->expiry), szTime, sizeof szTime);
    WriteText(Moved(267, 377), Label("m717").c_str(), pFont, 0, 255, 0, kLeftTop);
    char szLeft[kFrameTextBytes];
    std::snprintf(szLeft, sizeof szLeft, "/ %s", Label("m714").c_str());
    WriteText(Moved(310, 377), szLeft, pFont, 0, 255, 0, kLeftTop);
    WriteText(Moved(390, 377), szTime, pFont, 0, 255, 0, kLeftTop);
}

void CShopDlg::FormatPanelTimeLeft(int nSeconds, char* szOut, std::size_t nSize) {
    CTimeUnits units;
    LoadTimeUnits(units);
    (void)FormatTimeLeft(nSeconds, kLeastSecondsShown, "", units, szOut, nSize);
}

// Items are matched by address and not by code, so pItem has to be the same object the records
// point at. The returned record still belongs to the session; use it within the frame and do not
// store it.
const CAccountItem* CShopDlg::FindOwnedRecord(const ItemData* pItem) {
    if (g_pClientSession == nullptr || pItem == nullptr) return nullptr;
    for (const auto& pRecord : g_pClientSession->itemRecords) {
        // The first empty slot ends the search, so a record after a gap would not be found.
        if (pRecord == nullptr) break;
        if (pRecord->item == pItem) return pRecord.get();
    }
    return nullptr;
}

// Returns 0 when the Cash list is empty, with text drawing already ended, and 1 when the caller
// must go on and end it itself. A list with entries of which none can be listed still returns 1.
int CShopDlg::RenderCashShop(CRenderer* pDevice) {
    // Done before the check for an empty list, so that a list that has become empty hides its
    // cells and resets the scroll range.
    ShowList(CountListedIn(kModeCash, 0));
    const int nFirst = FirstVisiblePosition(m_ScrollBar.GetPos());
    (void)m_RatingBack.SetState(kStateHidden);
    if (g_nCashItemCount <= 0) {
        GUI::EndText(pDevice);
        return 0;
    }
    CGUIFont* pFont = TextFont();
    for (int i = 0; i < kCells; ++i) {
        // Past the last listed entry ListedAtIn gives -1, which ListedCashEntry refuses, and the
        // loop stops there.
        const CCashItemEntry* pEntry = ListedCashEntry(ListedAtIn(kModeCash, 0, nFirst + i));
        if (pEntry == nullptr) break;
        const ItemData* pItem = g_ItemTable.FindItem(pEntry->Code());
        // ListedCashEntry has already found this item by the same code; the test guards the
        // dereferences below.
        if (pItem == nullptr) continue;
        CRectangle rc;
        (void)m_Cells[i].GetWindowRect(&rc);
        // An entry may name any kind of item, so the icon comes from ItemIconCell and not from the
        // weapon version used in the other tab.
        DrawIconCell(pDevice, ItemIconCell(pItem->Index), rc.left + 5, rc.top + 26, kCashCellIconWidth,
                     kCellIconHeight);
        char szName[kItemNameBytes];
        CopyWholeName(*pItem, ItemDrawing::KeyboardCodePage(), szName);
        WriteText(CRectangle(rc.left + 46, rc.top, rc.right + 140, rc.top + 30), szName, pFont, 0, 0, 0,
                  kLeftCentred);
    }
    // m_nSelectedItem is a Cash index here. It is checked again on each frame, so if a new list no
    // longer offers that entry the panel is simply not drawn.
    if (const CCashItemEntry* pSelected = ListedCashEntry(m_nSelectedItem))
        RenderCashPanel(pDevice, *pSelected, ItemDrawing::KeyboardCodePage());
    return 1;
}

// Draws the selected entry's icon, prices, name and description. The prices come from the entry
// itself, so they are written even if the item lookup fails; the icon, name and description need
// the item.
void CShopDlg::RenderCashPanel(CRenderer* pDevice, const CCashItemEntry& entry, unsigned nCodePage) {
    const int l = m_rcWindow.left, t = m_rcWindow.top, r = m_rcWindow.right;
    const ItemData* pItem = g_ItemTable.FindItem(entry.Code());
    if (pItem != nullptr)
        DrawIconCell(pDevice, ItemIconCell(pItem->Index), l + 48, t + 406, ItemDrawing::kIconWidth,
                     ItemDrawing::kIconHeight);
    // For an entry with a single price this also sets the selected period to 0, in line with the
    // single row drawn below.
    MarkSelectedPeriod();
    CGUIFont* pFont = TextFont();
    char szText[64];
    // Prices come as the server sent them: drawn, never used to pick anything.
    if (entry.PeriodCount() == 0) {
        // The one-use label is no text of the tables: it is written here in either language, as
        // the interface (the keyboard's code page) reads.
        WriteText(Moved(354, 432),
                  nCodePage == ItemDrawing::kKoreanCodePage ? platform::Ansi(u8"1회용") : "Once", pFont, 0, 0,
                  0, kLeftTop);
        std::snprintf(szText, sizeof szText, "%d Cash", entry.Price());
        WriteText(Moved(-75, 432), szText, pFont, 0, 0, 0, kRightTop);
    } else {
        const std::string strDays = Label("m274_7");
        // Stops at the first period HasPeriod refuses. A period without a price still gets its two
        // texts here, while SetCashPeriods disables its bullet.
        for (int k = 0; entry.HasPeriod(k); ++k) {
            std::snprintf(szText, sizeof szText, "%d%s", entry.PeriodDays(k), strDays.c_str());
            WriteText(Moved(354, 432 + kPeriodLineStep * k), szText, pFont, 0, 0, 0, kLeftTop);
            std::snprintf(szText, sizeof szText, "%d Cash", entry.PeriodPrice(k));
            // Both texts of a period share one height, so the price lines up with its days: period
            // 1 puts both at 449.
            WriteText(Moved(-75, 432 + kPeriodLineStep * k), szText, pFont, 0, 0, 0, kRightTop);
        }
    }
    if (pItem == nullptr) return;
    char szName[kItemNameBytes];
    CopyWholeName(*pItem, nCodePage, szName);
    WriteText(CRectangle(l + 46, t + 372, r + 140, t + 390), szName, pFont, 255, 255, 255, kLeftCentred);
    // The entry's code is the script key of the description, as a weapon's code is in
    // RenderWeaponPanel, but the text starts at 520 here and not at 455.
    WriteText(CRectangle(l + 48, t + 520, l + 296, t + 580), GetScriptString(entry.Code()).c_str(), pFont, 0,
              0, 0, kLeftTop);
}
