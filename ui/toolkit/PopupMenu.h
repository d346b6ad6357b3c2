#pragma once
// A context menu. The caller builds it as a local object, adds entries (text and id) and calls
// TrackPopup with a screen position: the menu lays itself out around its texts, shows itself in
// front and runs the main loop until the player clicks an entry (its id is returned) or clicks
// anywhere else (kCancel). An entry may carry children, shown as a second panel to the right of the
// entry while the pointer rests on it; an entry with children cannot be chosen itself, a grey
// (disabled) entry not at all. While open the menu consumes every message that reaches it. Main
// thread only.
//
// Geometry, L the normal font's line height: the menu is (x, y, x + W + 16, y + n (L + 6) + 16)
// for n entries and the widest text W; row i starts 8 + i (L + 6) below its top and is L + 6
// high, its hit area 5 pixels in from either side.
#include <cstdint>
#include <vector>

#include "ui/toolkit/GUIFrameWindow.h"

class CRenderer;

class CPopupMenu : public CGUIFrameWindow {
public:
    static constexpr int kTextSize = 256;       // an entry's text: 255 bytes and the terminator
    static constexpr int kCancel = 0x7FFFFFFF;  // TrackPopup's answer to a click outside
    static constexpr int kMenuId = 30000;
    static constexpr int kBorder = 5;
    static constexpr DWORD kHoverColour = 0xFF6A4C1Au;

    struct CMenuEntry {
        char szText[kTextSize] = {};
        int nId = 0;
        std::int16_t nEnabled = 1;  // 0: grey and inert
        std::vector<CMenuEntry> children;
    };

    // Line height 10 until the layout measures the font; nothing hovered; no answer (-1).
    CPopupMenu();
    // The child panel, the entries and the frame go; a shown menu leaves the window list.
    ~CPopupMenu() override;

    // Disabled or hidden: 1. The children first (2 when one consumed it). Then a left press on an
    // enabled plain entry (or, outside the menu, on an enabled child in the open second panel)
    // answers its id, and a left press elsewhere outside both answers kCancel; a right press
    // outside the menu answers kCancel, inside it does nothing. A move over an enabled entry
    // hovers it and closes the second panel, which opens again beside an entry with children; a
    // move over an enabled child in the open panel hovers the child. 2 for every message.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The frame and the second panel, then the hover bars (untextured, nothing bound at stage 0)
    // and the texts of the entries, white or grey for a disabled one; 3 when hidden.
    int Render(CRenderer* pDevice) override;

    // Appends an enabled entry without children; the text is cut to 255 bytes on a character
    // boundary. The new number of entries.
    int AddItem(int nId, const char* szText);
    // Appends a child to entry nEntry (one level only: children have no children), cut as above.
    // The entry's new number of children, or 0 for an index outside the entries.
    int AddSubItem(int nEntry, int nId, const char* szText);
    // The entry of the index, or null; its fields may be changed before TrackPopup.
    [[nodiscard]] CMenuEntry* GetEntry(int nEntry);
    [[nodiscard]] int GetEntryCount() const { return static_cast<int>(m_Entries.size()); }

    // Lays the menu out at (x, y) in screen pixels, shows it in front and runs MainLoop
    // (ui/services/MainLoop.h) until an answer: the chosen id or kCancel. When the program ends
    // during the wait, WM_CLOSE goes to the main window and -1 is returned. kCancel when the menu
    // could not be laid out. The menu stays shown until the caller destroys it.
    int TrackPopup(CRenderer* pDevice, int x, int y);
    // Measures the texts in the normal font, then creates (or, laid out before, moves) the frame
    // as a topmost window of id 30000 and the hidden second panel, both skinned from "tex1", and
    // focuses the menu. 0 when the frame could not be created, else 1.
    int Layout(CRenderer* pDevice, int x, int y);

    [[nodiscard]] int GetLineHeight() const { return m_nLineHeight; }
    [[nodiscard]] int GetHoveredEntry() const { return m_nHovered; }
    [[nodiscard]] int GetHoveredChild() const { return m_nHoveredChild; }
    [[nodiscard]] int GetResult() const { return m_nResult; }
    [[nodiscard]] bool IsChildPanelOpen() const { return m_bChildPanelOpen != 0; }
    // The second panel's rectangle on the screen; empty while it is closed.
    [[nodiscard]] const CRectangle& GetChildPanelRect() const { return m_rcChildPanel; }
    [[nodiscard]] CGUIFrameWindow& GetChildPanel() { return m_ChildPanel; }

private:
    // The row of index i in a panel whose screen rectangle is rc: its whole extent.
    [[nodiscard]] CRectangle RowRect(const CRectangle& rc, int i) const;
    // The index of the first enabled entry whose row's hit area holds (x, y), or -1.
    [[nodiscard]] int EntryAt(const std::vector<CMenuEntry>& entries, const CRectangle& rc, int x,
                              int y) const;
    // Opens the second panel beside entry nEntry, which has children.
    void OpenChildPanel(int nEntry);
    void CloseChildPanel();
    // The hover bar on row i and the texts of the entries, in the panel rc.
    void DrawPanel(CRenderer* pDevice, const std::vector<CMenuEntry>& entries, const CRectangle& rc,
                   int nHovered);

    std::vector<CMenuEntry> m_Entries;
    int m_nLineHeight = 10;
    int m_nHovered = -1;
    int m_nResult = -1;
    CGUIFrameWindow m_ChildPanel;
    std::uint8_t m_bChildPanelOpen = 0;
    int m_nHoveredChild = -1;
    CRectangle m_rcChildPanel;
    bool m_bLaidOut = false;
};
