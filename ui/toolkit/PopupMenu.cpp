/*
 * Runs a context menu as a modal wait: TrackPopup lays the window out, shows it and blocks until
 * MsgProc, called from inside that wait, writes a non-negative answer to m_nResult. One row
 * formula, RowRect, serves both hit testing and drawing, so what is clicked matches what is seen.
 * The second panel is a child window that supplies only the frame; the menu itself tests its rows
 * and draws its texts. Which children it shows follows from m_nHovered, so that index and
 * m_bChildPanelOpen have to change together.
 */
#include "ui/toolkit/PopupMenu.h"

#include <kv/win32/Message.h>

#include <algorithm>
#include <string>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "ui/font/GUIText.h"
#include "ui/sprite/Sprite.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/ModalWait.h"
#include "ui/toolkit/SkinLook.h"
#include "ui/toolkit/WindowText.h"

namespace {

// The frame of the menu and of its second panel in the 512 x 512 interface atlas ("tex1").
constexpr int kMenuSkinX = 0, kMenuSkinY = 24, kMenuSkinSide = 11, kMenuAtlasSide = 512;
constexpr int kRowPadding = 6;   // a row is the line height + 6 high
constexpr int kFirstRow = 8;     // the first row's top below the panel's top
constexpr int kPanelExtra = 16;  // the panel is the text's width (or rows' height) + 16
constexpr int kHitInset = 5;     // a row's hit area lies this far in from either side
// The text gets the panel width less 14, and the panel is the widest text plus 16, so the widest
// text has 2 pixels to spare.
constexpr int kTextInset = 7;
constexpr int kHoverInset = 3;
constexpr DWORD kMenuTextFormat = 0x248;
// Mouse-transparent because the menu tests the panel's rows itself, in screen coordinates, through
// m_rcChildPanel.
constexpr DWORD kChildPanelStyle = CGUIWindow::kStyleMouseTransparent | CGUIWindow::kStyleTopmost;
constexpr int kGrey = 128;

void SkinMenuFrame(CGUIFrameWindow& frame, CRenderer* pDevice) {
    const std::string strAtlas = GetScriptString("tex1");
    (void)frame.SetSkin(pDevice, strAtlas.c_str(), kMenuSkinX, kMenuSkinY, kMenuSkinSide, kMenuSkinSide,
                        kMenuAtlasSide, kMenuAtlasSide);
}

// The widest of the texts in the normal font (measuring needs no device).
int WidestText(const std::vector<CPopupMenu::CMenuEntry>& entries) {
    CGUIFont* pFont = g_GUISkin.GetNormalFont();
    // An empty list gives 0, which leaves a panel just the 16 extra pixels wide.
    int nWidest = 0;
    for (const CPopupMenu::CMenuEntry& e : entries)
        nWidest = std::max(nWidest, GUI::GetTextWidth(pFont, e.szText));
    return nWidest;
}

}  // namespace

CPopupMenu::CPopupMenu() = default;

CPopupMenu::~CPopupMenu() = default;

int CPopupMenu::AddItem(int nId, const char* szText) {
    CMenuEntry& entry = m_Entries.emplace_back();
    toolkit::CopyWindowText(entry.szText, sizeof entry.szText, szText);
    entry.nId = nId;
    // The count is one more than the new entry's index: after the first AddItem returns 1, its
    // children are added with AddSubItem(0, ...).
    return GetEntryCount();
}

int CPopupMenu::AddSubItem(int nEntry, int nId, const char* szText) {
    CMenuEntry* pParent = GetEntry(nEntry);
    if (pParent == nullptr) return 0;
    CMenuEntry& child = pParent->children.emplace_back();
    toolkit::CopyWindowText(child.szText, sizeof child.szText, szText);
    child.nId = nId;
    return static_cast<int>(pParent->children.size());
}

CPopupMenu::CMenuEntry* CPopupMenu::GetEntry(int nEntry) {
    if (nEntry < 0 || nEntry >= GetEntryCount()) return nullptr;
    // The pointer goes into the vector's storage, so a later AddItem may leave it dangling. Use it
    // at once or fetch it again.
    return &m_Entries[static_cast<std::size_t>(nEntry)];
}

int CPopupMenu::TrackPopup(CRenderer* pDevice, int x, int y) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    // The wait lasts while this is below 0, so an answer left from an earlier tracking would end
    // it at once. An entry's id must therefore be 0 or more, or choosing it does not close the
    // menu.
    m_nResult = -1;
    if (Layout(pDevice, x, y) == 0) return kCancel;
    (void)SetState(kStateShown);
    (void)SetFocus(true);
    // The menu is the caller's local: it outlives the wait, which returns before the caller goes.
    return GUI::WaitForResult(m_nResult);
}

int CPopupMenu::Layout(CRenderer* pDevice, int x, int y) {
    CGUIFont* pFont = g_GUISkin.GetNormalFont();
    (void)GUI::BeginText(pDevice);
    const int nLineHeight = GUI::GetFontHeight(pFont, "A");
    const int nWidest = WidestText(m_Entries);
    GUI::EndText(pDevice);
    m_nLineHeight = nLineHeight;
    // With 2 entries, line height 12 and a widest text of 80, the rows are 18 high: height 2 * 18
    // + 16 = 52, width 96. The rows span 8 to 44, which leaves 8 pixels above and below.
    const int nHeight = GetEntryCount() * (nLineHeight + kRowPadding) + kPanelExtra;
    CRectangle rc(x, y, x + nWidest + kPanelExtra, y + nHeight);
    if (!m_bLaidOut) {
        if (CreateFrame(kBorder, kBorder, "", kStyleTopmost, &rc, nullptr, kMenuId) == 0) return 0;
        SkinMenuFrame(*this, pDevice);
        // A placeholder size: OpenChildPanel gives the panel its real place and size each time it
        // opens.
        CRectangle rcPanel(0, 0, 1, 1);
        (void)m_ChildPanel.CreateFrame(kBorder, kBorder, "", kChildPanelStyle, &rcPanel, this, 0);
        SkinMenuFrame(m_ChildPanel, pDevice);
        // Set only after the frame exists, so a failed creation is tried afresh by the next
        // Layout.
        m_bLaidOut = true;
    } else {
        // Tracked again: the frame and the panel exist; a second Create would list them twice.
        (void)MoveWindow(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
        // Rows are placed and hit from m_rcWindow, so it has to be current before the next mouse
        // message and not just after the next drawing.
        UpdateWindowRect();
    }
    m_nHovered = -1;
    CloseChildPanel();
    (void)SetFocus(true);
    return 1;
}

CRectangle CPopupMenu::RowRect(const CRectangle& rc, int i) const {
    const int nRow = m_nLineHeight + kRowPadding;
    const int nTop = rc.top + kFirstRow + i * nRow;
    return CRectangle(rc.left, nTop, rc.right, nTop + nRow);
}

int CPopupMenu::EntryAt(const std::vector<CMenuEntry>& entries, const CRectangle& rc, int x, int y) const {
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].nEnabled == 0) continue;  // grey: skipped, but it keeps its row
        const CRectangle row = RowRect(rc, static_cast<int>(i));
        const CRectangle hit(row.left + kHitInset, row.top, row.right - kHitInset, row.bottom);
        // IsInRect includes the bottom edge, so neighbouring rows share one line of pixels. With
        // line height 10 and the panel at 0, rows 0 and 1 span 8 to 24 and 24 to 40: y = 24 picks
        // row 0, or row 1 when row 0 is grey.
        if (toolkit::IsInRect(hit, x, y)) return static_cast<int>(i);
    }
    return -1;
}

void CPopupMenu::OpenChildPanel(int nEntry) {
    const std::vector<CMenuEntry>& children = m_Entries[static_cast<std::size_t>(nEntry)].children;
    const CRectangle row = RowRect(m_rcWindow, nEntry);
    // Beside the row's hit area, its first row level with the entry.
    const int nLeft = row.right - kHitInset + kHitInset;
    // Raised by the first row's offset so the rows line up: an entry whose row starts at 124 gets
    // a panel top of 116, and the first child starts at 116 + 8 = 124.
    const int nTop = row.top - kFirstRow;
    const int nWidth = WidestText(children) + kPanelExtra;
    const int nHeight = static_cast<int>(children.size()) * (m_nLineHeight + kRowPadding) + kPanelExtra;
    m_rcChildPanel = CRectangle(nLeft, nTop, nLeft + nWidth, nTop + nHeight);
    (void)m_ChildPanel.MoveWindow(nLeft - m_rcWindow.left, nTop - m_rcWindow.top, nWidth, nHeight);
    (void)m_ChildPanel.SetState(kStateShown);
    m_bChildPanelOpen = 1;
}

void CPopupMenu::CloseChildPanel() {
    m_rcChildPanel = CRectangle();
    (void)m_ChildPanel.SetState(kStateHidden);
    m_bChildPanelOpen = 0;
    // m_nHovered is left alone, so the entry keeps its bar when its panel closes.
    m_nHoveredChild = -1;
}

int CPopupMenu::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    if (DispatchToChildren(msg, wParam, lParam) == 2) return 2;
    if ((m_dwStyle & kStyleMouseTransparent) != 0) return 0;
    const int x = toolkit::MouseX(lParam), y = toolkit::MouseY(lParam);
    const bool bInMenu = IsPointInside(x, y);
    // The open panel belongs to the hovered entry.
    const CMenuEntry* pOpen = m_bChildPanelOpen != 0 ? GetEntry(m_nHovered) : nullptr;
    const bool bInPanel = pOpen != nullptr && toolkit::IsInRect(m_rcChildPanel, x, y);
    switch (msg) {
        case WM_LBUTTONDOWN:
            if (bInMenu) {
                const int i = EntryAt(m_Entries, m_rcWindow, x, y);
                // A press on the padding, a grey row or an entry with children leaves the result
                // at -1, so the menu stays open.
                if (i >= 0 && m_Entries[static_cast<std::size_t>(i)].children.empty())
                    m_nResult = m_Entries[static_cast<std::size_t>(i)].nId;
            } else if (bInPanel) {
                const int j = EntryAt(pOpen->children, m_rcChildPanel, x, y);
                if (j >= 0) m_nResult = pOpen->children[static_cast<std::size_t>(j)].nId;
            } else {
                m_nResult = kCancel;
            }
            break;
        case WM_RBUTTONDOWN:
            // The open second panel counts as outside here: a right press on it cancels too.
            if (!bInMenu) m_nResult = kCancel;
            break;
        case WM_MOUSEMOVE:
            if (bInMenu) {
                const int i = EntryAt(m_Entries, m_rcWindow, x, y);
                // Without a hit, the hover and the panel stay as they are. That lets the pointer
                // cross the 5 pixel margin between a row's hit area and the second panel without
                // closing it.
                if (i >= 0) {
                    m_nHovered = i;
                    CloseChildPanel();
                    if (!m_Entries[static_cast<std::size_t>(i)].children.empty()) OpenChildPanel(i);
                }
            } else if (bInPanel) {
                const int j = EntryAt(pOpen->children, m_rcChildPanel, x, y);
                if (j >= 0) m_nHoveredChild = j;
            }
            break;
        default:
            break;
    }
    // The open menu takes every message from the windows behind it.
    return 2;
}

void CPopupMenu::DrawPanel(CRenderer* pDevice, const std::vector<CMenuEntry>& entries, const CRectangle& rc,
                           int nHovered) {
    const int nRow = m_nLineHeight + kRowPadding;
    // -1 means nothing is hovered, and then no bar is drawn. The bar comes before the texts so
    // that it lies under them.
    if (nHovered >= 0 && nHovered < static_cast<int>(entries.size())) {
        // A solid bar: nothing bound at stage 0, so the sprite shows its colour alone.
        if (pDevice != nullptr) (void)pDevice->SetTexture(0, nullptr);
        const CRectangle row = RowRect(rc, nHovered);
        UI::DrawSprite(static_cast<float>(rc.left + kHoverInset), static_cast<float>(row.top),
                       static_cast<float>(rc.right - rc.left - 2 * kHoverInset), static_cast<float>(nRow),
                       0.0f, 0.0f, 1.0f, 1.0f, 1, 1, static_cast<int>(kHoverColour));
    }
    CGUIFont* pFont = g_GUISkin.GetNormalFont();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CRectangle row = RowRect(rc, static_cast<int>(i));
        CRectangle rcText(rc.left + kTextInset, row.top, rc.right - kTextInset, row.bottom);
        const int nShade = entries[i].nEnabled != 0 ? 255 : kGrey;
        GUI::DrawText(&rcText, entries[i].szText, pFont, nShade, nShade, nShade, kMenuTextFormat, -1, -1, -1);
    }
}

int CPopupMenu::Render(CRenderer* pDevice) {
    const int nResult = CGUIWindow::Render(pDevice);
    if (nResult == 3) return 3;
    (void)GUI::BeginText(pDevice);
    DrawPanel(pDevice, m_Entries, m_rcWindow, m_nHovered);
    // Drawn after the menu's own rows and from the same hovered entry that MsgProc tests, so the
    // texts shown are the ones a click answers.
    if (const CMenuEntry* pOpen = m_bChildPanelOpen != 0 ? GetEntry(m_nHovered) : nullptr)
        DrawPanel(pDevice, pOpen->children, m_rcChildPanel, m_nHoveredChild);
    GUI::EndText(pDevice);
    return nResult;
}
