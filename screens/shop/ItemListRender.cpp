// The item list screen's drawing: the selection's panel, the list rows or the gallery cells of the
// entries the table holds in this frame, and the tab labels.
#include <cstdio>
#include <string>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/tables/ItemData.h"
#include "game/tables/ItemTable.h"
#include "game/tables/ShownItemName.h"
#include "net/handlers/ItemList.h"
#include "net/session/ItemListOwnEntry.h"
#include "screens/shop/ItemDrawing.h"
#include "screens/shop/ItemListDlg.h"
#include "ui/toolkit/IconTextures.h"

namespace {

constexpr DWORD kLabelFormat = 608;
constexpr DWORD kCellTitleFormat = 352;
// The width and height are also the cell pitch inside the vehicle atlas, so changing them to
// resize the picture on screen would move the source rectangles as well.
constexpr int kPictureWidth = 121;
constexpr int kPictureHeight = 51;
constexpr int kVehicleColumns = 10;  // vehicle pictures down one column of its atlas

// The rectangle comes by value because GUI::DrawText wants the address of one and the callers pass
// temporaries. The three trailing -1 values are fixed here; the gallery's titles need others and
// call GUI::DrawText themselves.
void Draw(CRectangle rc, const char* szText, CGUIFont* pFont, int r, int g, int b, DWORD dwFormat) {
    GUI::DrawText(&rc, szText, pFont, r, g, b, dwFormat, -1, -1, -1);
}

// An item's picture scaled to 121 x 51: a weapon's ('D') from its icon atlas, a vehicle's ('E')
// from its vehicle atlas; other letters have none.
void DrawItemPicture(CRenderer* pDevice, char cLetter, int nIndex, int x, int y) {
    // A negative index has to stop here. For a vehicle, -1 would divide to atlas 0, pass the size
    // test below and ask for a source y of -51.
    if (nIndex < 0) return;
    if (cLetter == 'D') {
        ItemDrawing::DrawIconCell(pDevice, ItemDrawing::WeaponIconCell(nIndex), x, y, kPictureWidth,
                                  kPictureHeight);
    } else if (cLetter == 'E') {
        const std::size_t nAtlas = static_cast<std::size_t>(nIndex / UI::kVehiclesPerAtlas);
        // The index comes from the item table and the number of loaded atlases is separate from
        // it, so an index beyond them draws nothing.
        if (nAtlas >= g_VehicleIconTextures.size()) return;
        // Pictures run down a column before the next column starts. A remainder of 13 gives column
        // 1, row 3, so the source corner is (121 * 1, 51 * 3) = (121, 153).
        const int c = nIndex % UI::kVehiclesPerAtlas;
        ItemDrawing::DrawAtlasPart(pDevice, g_VehicleIconTextures[nAtlas], static_cast<float>(x),
                                   static_cast<float>(y), kPictureWidth, kPictureHeight,
                                   kPictureWidth * (c / kVehicleColumns),
                                   kPictureHeight * (c % kVehicleColumns), kPictureWidth, kPictureHeight);
    }
}

// The frame code calls this and HideIfShown every frame, so SetState runs only when there is
// something to change. They are not exact opposites: a window in a state that is neither hidden
// nor shown is left alone here but hidden by HideIfShown.
void ShowIfHidden(CGUIWindow& window) {
    if (window.GetState() == CGUIWindow::kStateHidden) (void)window.SetState(CGUIWindow::kStateShown);
}

void HideIfShown(CGUIWindow& window) {
    if (window.GetState() != CGUIWindow::kStateHidden) (void)window.SetState(CGUIWindow::kStateHidden);
}

}  // namespace

// A font set on the dialog replaces both skin fonts, so bold and normal text then look the same.
CGUIFont* CItemListDlg::BoldFont() const {
    return m_pFont != nullptr ? m_pFont : g_GUISkin.GetBoldFont();
}

CGUIFont* CItemListDlg::NormalFont() const {
    return m_pFont != nullptr ? m_pFont : g_GUISkin.GetNormalFont();
}

// The base draws first, so the tab's pictures and texts land on top of it. Its result 3 ends the
// frame before anything else is drawn, and any other result is passed on unchanged. The window's
// rectangle is read every frame, so the contents follow the window when it moves.
int CItemListDlg::Render(CRenderer* pDevice) {
    const int nResult = CBaseDlg::Render(pDevice);
    if (nResult == 3) return 3;
    CRectangle rc;
    (void)GetWindowRect(&rc);
    if (m_nTab == kSearchTab)
        RenderSearchTab(pDevice, rc.left, rc.top);
    else if (m_nTab == kGalleryTab)
        RenderGalleryTab(pDevice, rc.left, rc.top);
    return nResult;
}

// Must run between GUI::BeginText and GUI::EndText, as both tab renderers do. L and T are the
// window's absolute corner.
void CItemListDlg::RenderTabLabels(int L, int T) {
    const bool bSearch = m_nTab == kSearchTab;
    const int nOn[3] = {196, 223, 155}, nOff[3] = {154, 154, 154};
    const int* pSearch = bSearch ? nOn : nOff;
    const int* pGallery = bSearch ? nOff : nOn;
    Draw(CRectangle(L + 31, T + 45, L + 111, T + 79), GetScriptString("m291").c_str(), BoldFont(), pSearch[0],
         pSearch[1], pSearch[2], kLabelFormat);
    Draw(CRectangle(L + 155, T + 45, L + 235, T + 79), GetScriptString("m292").c_str(), BoldFont(),
         pGallery[0], pGallery[1], pGallery[2], kLabelFormat);
}

// Works in three steps: the controls that depend on the selection, then the scroll range, then the
// headings and rows inside one text block. The table is read anew each frame, so entries that come
// or go show up without a notification.
void CItemListDlg::RenderSearchTab(CRenderer* pDevice, int L, int T) {
    const CItemListOwnEntry& own = g_ItemListOwnEntry;
    if (m_nSelectedEntry >= 0) {
        // A selection can exist while the own entry has no item. The panel is then shown without a
        // picture and with an empty name.
        if (own.item != nullptr) DrawItemPicture(pDevice, own.itemCode[0], own.itemIndex, L + 22, T + 244);
        ShowIfHidden(m_Answer);
        ShowIfHidden(m_Panel);
        ShowIfHidden(m_OwnItemName);
        // The own item under the name the item box lists it by, not its code-prefixed one.
        (void)m_OwnItemName.SetText(
            own.item != nullptr ? ShownItemName(*own.item, ItemDrawing::KeyboardCodePage()) : "");
    } else {
        HideIfShown(m_Answer);
        HideIfShown(m_Panel);
        HideIfShown(m_OwnItemName);
    }

    const int nUsed = CountUsedEntries();
    const int nWanted = ScrollMaximum(nUsed, kScrollBarHeight);
    int nMin = 0, nMax = 0;
    (void)m_ScrollBar.GetRange(&nMin, &nMax);
    // The number of used entries can change between frames, but the range is written only when it
    // differs from the one the bar already has.
    if (nMin != 0 || nMax != nWanted) (void)m_ScrollBar.SetRange(0, nWanted);

    (void)GUI::BeginText(pDevice);
    RenderTabLabels(L, T);
    // The third column shows a lock where an entry has a password: its heading says so in a word
    // that fits the column's 57 pixels, clear of the scroll bar beside it.
    static constexpr const char* kHeads[3] = {"m293", "m294", "m290_1"};
    // Neighbouring columns share an edge: column n runs from edge n to edge n + 1, which gives
    // widths of 140, 80 and 57 pixels.
    static constexpr int kHeadEdges[4] = {21, 161, 241, 298};
    for (int n = 0; n < 3; ++n) {
        const CRectangle rcHead(L + kHeadEdges[n], T + 334, L + kHeadEdges[n + 1], T + 353);
        Draw(rcHead, GetScriptString(kHeads[n]).c_str(), NormalFont(), 154, 155, 157, kLabelFormat);
    }
    // Read after the range was brought up to date, so the rows use the position that the bar holds
    // under the new range.
    const int nScroll = m_ScrollBar.GetPos();
    for (int r = 0; r < kRows; ++r) {
        const int nEntry = RowEntry(nScroll, r);
        // Rows fill from the top, so the first row without an entry ends the list. Leaving by
        // break still reaches GUI::EndText.
        if (nEntry < 0) break;
        const CItemListEntry& entry = g_ItemListEntries[nEntry];
        const int x = L + 22, y = T + 354 + kRowPixels * r;
        // The comparison uses the entry's index in the table, not the row, so the highlight moves
        // with its entry when the list scrolls. It is drawn before the row's texts so that they
        // stay readable on top.
        if (nEntry == m_nSelectedEntry)
            ItemDrawing::DrawAtlasPart(pDevice, m_pTex5, static_cast<float>(x), static_cast<float>(y), 275,
                                       35, 0, 401, 275, 35);
        char szTitle[kItemListTextBytes];
        // The precision stops the read after kItemListTextBytes - 1 bytes, so a label with no
        // terminator within them is not read further and the copy always fits with its own.
        std::snprintf(szTitle, sizeof szTitle, "%.*s", kItemListTextBytes - 1, entry.label);
        Draw(CRectangle(x + 12, y, x + 137, y + kRowPixels), szTitle, NormalFont(), 255, 255, 255,
             kLabelFormat);
        char szCost[16];
        std::snprintf(szCost, sizeof szCost, "%d", static_cast<int>(entry.cost));
        Draw(CRectangle(x + 138, y, x + 216, y + kRowPixels), szCost, NormalFont(), 167, 167, 167,
             kLabelFormat);
        if (entry.locked != 0)
            ItemDrawing::DrawAtlasPart(pDevice, m_pTex1, static_cast<float>(x + 225),
                                       static_cast<float>(y + 17), 17, 13, 376, 456, 17, 13);
    }
    GUI::EndText(pDevice);
}

void CItemListDlg::RenderGalleryTab(CRenderer* pDevice, int L, int T) {
    // Cell k always shows the k-th used entry of the page, as the join buttons count: an entry whose
    // item the table does not know keeps its title and cost but gets no picture and no buttons.
    const ItemData* pItems[kCells] = {};
    int nEntries[kCells];
    for (int k = 0; k < kCells; ++k) {
        nEntries[k] = GalleryEntry(m_nGalleryPage, k);
        // The item pointer stays null here, so the next loop hides an empty cell's controls in the
        // same way as those of an unknown item.
        if (nEntries[k] < 0) continue;
        const CItemListEntry& entry = g_ItemListEntries[nEntries[k]];
        pItems[k] = g_ItemTable.GetItemIfCode(entry.itemCode, entry.itemKind);
    }
    for (int i = 0; i < kCells; ++i) {
        CImageButton& picture = m_CellPictures[i];
        if (pItems[i] == nullptr) {
            // The picture's state stands for all three controls of the cell. They are switched
            // together, so code that changes one of them alone would make this test skip the
            // others.
            if (picture.GetState() != kStateHidden) {
                (void)picture.SetState(kStateHidden);
                (void)m_CellNotes[i].SetState(kStateHidden);
                (void)m_CellJoins[i].SetState(kStateHidden);
            }
            continue;
        }
        const char cLetter = pItems[i]->Code[0];
        if (cLetter != 'D' && cLetter != 'E') continue;
        if (picture.GetState() == kStateHidden) {
            (void)picture.SetState(kStateShown);
            (void)m_CellNotes[i].SetState(kStateShown);
            (void)m_CellJoins[i].SetState(kStateShown);
        }
        const CRectangle rc = CellRect(i);
        DrawItemPicture(pDevice, cLetter, pItems[i]->Index, L + rc.left - 1, T + rc.top + 18);
    }

    (void)GUI::BeginText(pDevice);
    RenderTabLabels(L, T);
    // Used entries occupy the first cells, so the first negative entry ends the texts.
    for (int i = 0; i < kCells && nEntries[i] >= 0; ++i) {
        const CItemListEntry& entry = g_ItemListEntries[nEntries[i]];
        const CRectangle rcCell = CellRect(i);
        const CRectangle rc(L + rcCell.left, T + rcCell.top, L + rcCell.right, T + rcCell.top + 80);
        // The brackets and spaces add four bytes to a label of at most kItemListTextBytes - 1,
        // which with the terminator stays inside the eight extra bytes.
        char szText[kItemListTextBytes + 8];
        std::snprintf(szText, sizeof szText, " [%.*s] ", kItemListTextBytes - 1, entry.label);
        CRectangle rcTitle(rc.left, rc.top + 2, rc.right, rc.top + 20);
        GUI::DrawText(&rcTitle, szText, BoldFont(), 154, 154, 154, kCellTitleFormat, 64, 64, 64);
        std::snprintf(szText, sizeof szText, "Cost : %d", static_cast<int>(entry.cost));
        Draw(CRectangle(rc.left, rc.top + 64, rc.right, rc.bottom), szText, BoldFont(), 154, 154, 154,
             kLabelFormat);
    }
    GUI::EndText(pDevice);
}
