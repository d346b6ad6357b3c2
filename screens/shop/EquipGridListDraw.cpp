// The equipment grid's list panel: its frame and track, the row backgrounds, the selected slot's
// basic item or the information box, the account's weapons that fit the slot with their rental
// time left, and the thumb. Everything is looked up in the session's records as the frame draws.
#include <algorithm>
#include <cstring>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/tables/ItemData.h"
#include "game/tables/ShownItemName.h"
#include "net/services/EquipGrid.h"
#include "net/session/ClientSession.h"
#include "screens/shop/EquipGridPaint.h"
#include "screens/shop/TimeLeft.h"
#include "ui/toolkit/WindowManager.h"

using equip_grid::CGridPen;
using equip_grid::Piece;

namespace {

constexpr const char* kRowAtlasId = "tex11";
constexpr const char* kInfoBoxItemCode = "CA01";
constexpr DWORD kLabelFormat = 0x248;
constexpr DWORD kTimeFormat = 0x260;
constexpr int kLabelWidth = 500, kLabelHeight = 24, kInfoTimeWidth = 505, kTimeHeight = 20;
constexpr float kTimeLeft = 56.0f, kTimeRight = 156.0f;

// The rental time left of an entry as the list shows it; false (and no text) below one second.
bool TimeText(const CAccountItem& entry, const CTimeUnits& units, char (&szOut)[CGUIWindow::kTextSize]) {
    return FormatTimeLeft(SecondsLeft(entry.expiry), 1, "* ", units, szOut, sizeof szOut);
}

// The first entry of the account's other items whose code is exactly "CA01", or null.
const CAccountItem* InfoBoxItem(const CClientSession& session) {
    const int nCount = std::clamp(session.ownedItemCount, 0, kListedItems);
    for (int i = 0; i < nCount; ++i) {
        const CAccountItem* pEntry = session.ownedItems[i];
        if (pEntry != nullptr && pEntry->item != nullptr &&
            std::strncmp(pEntry->item->Code, kInfoBoxItemCode, sizeof pEntry->item->Code) == 0)
            return pEntry;
    }
    return nullptr;
}

// The equipped marker: the row's frame and the small corner mark.
void EquippedMarker(const CGridPen& pen, float fRowTop, float fMarkX, float fMarkY) {
    Piece(pen, 30, fRowTop, 136, 106, 359, 214, 136, 106);
    Piece(pen, fMarkX, fMarkY, 44, 17, 174, 96, 44, 17);
}

}  // namespace

int CEquipGrid::RenderItemList(CRenderer* pDevice, float x, float y, float sx, float sy) {
    const CGridPen pen{pDevice, x, y, sx, sy};
    Piece(pen, 0, 0, 198, 28, 0, 0, 198, 28);
    Piece(pen, 0, 28, 198, 459, 0, 26, 198, 1);
    Piece(pen, 0, 486, 198, 28, 0, 29, 198, 28);
    Piece(pen, 71, 26, 57, 16, 136, 58, 57, 16);

    // The row atlas is looked up every time: the loader finds the file it already holds.
    const int nRowAtlas = GUI::LoadTexture(pDevice, GetScriptString(kRowAtlasId).c_str());
    equip_grid::BindTexture(pen, nRowAtlas);
    const int nLastRows = m_nRowCount;
    for (int i = 0; i < std::min(nLastRows, kVisibleRows); ++i) {
        const float t = 46.0f + 110.0f * static_cast<float>(i);
        if (i == 0)
            Piece(pen, 32, t, 136, 106, 0, 210, 136, 106);
        else if (m_nFirstRow + i == m_nHoverRow && m_nFirstRow + i != m_nClickedRow)
            Piece(pen, 32, t, 136, 106, 359, 107, 136, 106);
        else
            Piece(pen, 32, t, 136, 106, 359, 0, 136, 106);
    }
    equip_grid::BindTexture(pen, m_nListTexture);
    Piece(pen, 171, 47, 6, 58, 205, 0, 6, 58);
    Piece(pen, 171, 105, 6, 380, 205, 53, 6, 1);

    // The rows of the selected slot, and what a click on the hovered one equips.
    (void)BuildList();
    const CClientSession* pSession = g_pClientSession;
    if (pSession != nullptr) {
        // Without a selected slot the information box still stands in row 0.
        m_nRowCount = std::max(m_nRowCount, 1);
        (void)GUI::BeginText(pDevice);
        DrawListRows(pDevice, x, y, sx, sy, *pSession);
    }

    GUI::EndText(pDevice);
    equip_grid::BindTexture(pen, m_nListTexture);
    m_nFirstRow = std::clamp(m_nFirstRow, 0, std::max(m_nRowCount - kVisibleRows, 0));
    if (m_nRowCount > kVisibleRows) Piece(pen, 171, 47 + ThumbTop(), 6, ThumbLength(), 199, 1, 6, 1);
    return 1;
}

void CEquipGrid::DrawListRows(CRenderer* pDevice, float x, float y, float sx, float sy,
                              const CClientSession& session) {
    const CGridPen pen{pDevice, x, y, sx, sy};
    CTimeUnits units;
    LoadTimeUnits(units);
    const UINT nCodePage = equip_grid::KeyboardCodePage();
    CGUIFont* pBold = g_GUISkin.GetBoldFont();
    CGUIFont* pTimeFont = GetFont() != nullptr ? GetFont() : pBold;
    const int nRowAtlas = GUI::FindTexture(GetScriptString(kRowAtlasId).c_str());
    char szText[kTextSize];

    if (m_nFirstRow == 0) {
        const int nSlot = m_nSelectedSlot;
        const bool bBasic = m_anListRows[0] != kRowInfoBox && nSlot >= 0 && nSlot < kSlots;
        const ItemData* pBasic = bBasic ? session.defaultEquipment[m_nBranch][nSlot].item : nullptr;
        if (pBasic != nullptr) {
            const CEquipSlot& slot = session.equipment[m_nBranch][nSlot];
            if (slot.used != 0 && slot.item == pBasic) {
                equip_grid::BindTexture(pen, nRowAtlas);
                EquippedMarker(pen, 46, 30, 46);
            }
            equip_grid::DrawIcon(pen, equip_grid::WeaponIconCell(pBasic->Index), 40, 52, 121, 51);
            equip_grid::TextBox(pen, 56, 106, kLabelWidth, kLabelHeight, ShownItemName(*pBasic, nCodePage), pBold, 0,
                                0, 0, kLabelFormat, true);
            equip_grid::TextBox(pen, 65, 124, kLabelWidth, kLabelHeight, GetScriptString("m882").c_str(), pBold, 255,
                                255, 255, kLabelFormat, true);
        } else {
            equip_grid::BindTexture(pen, nRowAtlas);
            Piece(pen, 32, 46, 136, 106, 222, 309, 136, 106);
            equip_grid::TextBox(pen, 58, 76, kLabelWidth, kLabelHeight, GetScriptString("m949").c_str(), pBold, 158,
                                11, 14, kLabelFormat, true);
            equip_grid::TextBox(pen, 56, 107, kLabelWidth, kLabelHeight, GetScriptString("m949_1").c_str(), pBold, 0,
                                0, 0, kLabelFormat, true);
            const CAccountItem* pInfo = InfoBoxItem(session);
            if (pInfo != nullptr && TimeText(*pInfo, units, szText))
                equip_grid::TextBox(pen, 60, 127, kInfoTimeWidth, kLabelHeight, szText, pBold, 115, 115, 115,
                                    kLabelFormat, true);
        }
    }

    // The account rows from the first visible one; the top row of a scrolled list stands where row
    // 0 stands.
    for (int r = std::max(m_nFirstRow, 1); r < m_nRowCount && r < m_nFirstRow + kVisibleRows; ++r) {
        const int nIndex = m_anListRows[r];
        if (nIndex < 0 || nIndex >= kListedAccountItems) continue;
        const CAccountItem* pEntry = session.defaultItems[nIndex];
        if (pEntry == nullptr || pEntry->item == nullptr) continue;
        const bool bTop = r == m_nFirstRow;
        const float b = bTop ? 0.0f : 110.0f * static_cast<float>(r - m_nFirstRow - 1);
        const float fRowTop = bTop ? 46.0f : 156.0f + b;
        if (m_nBranch >= 0 && m_nBranch < kBranches && pEntry->equippedIn[m_nBranch] != 0) {
            equip_grid::BindTexture(pen, nRowAtlas);
            EquippedMarker(pen, fRowTop, 28, fRowTop - 2);
        }
        equip_grid::DrawIcon(pen, equip_grid::WeaponIconCell(pEntry->item->Index), 40, fRowTop + 6, 121, 51);
        equip_grid::TextBox(pen, 56, bTop ? 110.0f : 216.0f + b, kLabelWidth, kLabelHeight,
                            ShownItemName(*pEntry->item, nCodePage), pBold, 0, 0, 0, kLabelFormat, true);
        if (TimeText(*pEntry, units, szText))
            equip_grid::TextRect(pen, kTimeLeft, bTop ? 124.0f : 234.0f + b, kTimeRight,
                                 (bTop ? 124.0f : 234.0f + b) + kTimeHeight / pen.sy, szText, pTimeFont, 255, 255, 255,
                                 kTimeFormat, false);
    }
}
