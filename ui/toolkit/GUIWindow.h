#pragma once
// The base window of the UI toolkit: every window, control, screen and panel of the interface
// derives from it. A window holds an ordered list of child windows (front first), routes window
// messages down that tree, keeps focus and front-to-back order among its siblings, a rectangle
// relative to its parent, and draws one textured, coloured background quad. The window manager
// (WindowManager.h) holds the top-level windows. Main thread only; nothing is locked.
//
// Ownership: the child list holds pointers only. A window never deletes its children; they are
// members of their parent's object or are deleted by whoever made them. A window that goes away
// still listed in its parent's list leaves it, and its children forget it as their parent, so no
// list keeps a freed window.
//
// Message results: 0 not for this window, 1 disabled, hidden or inside the window (not consumed),
// 2 consumed (the dispatch ends).
#include <kv/base/Win32Types.h>

#include <vector>

#include "engine/math/Rectangle.h"
#include "ui/toolkit/GUIUVRect.h"

class CGUIFont;
class CRenderer;

class CGUIWindow {
public:
    static constexpr int kStateHidden = 0;
    static constexpr int kStateShown = 5;

    // Style bits of the base; 0x10 and above belong to the derived classes.
    static constexpr DWORD kStyleMouseTransparent = 0x1;  // claims nothing after its children
    static constexpr DWORD kStyleTopmost = 0x2;           // stays ahead of siblings without the bit
    static constexpr DWORD kStyleNoBackground = 0x4;      // draws only its children
    static constexpr DWORD kStyleFocusParent = 0x8;       // SetFocus(true) focuses the parent

    // The window's text holds 499 bytes and the terminator.
    static constexpr int kTextSize = 500;
    // The colour of a new window: opaque white.
    static constexpr DWORD kDefaultColor = 0xFFFFFFFFu;

    // Kinds of OnCommand a control sends its parent.
    static constexpr int kCommandClicked = 16;
    static constexpr int kCommandDoubleClicked = 0x10000010;
    static constexpr int kCommandChecked = 32;
    static constexpr int kCommandVScroll = 256;
    static constexpr int kCommandVScrollArrow = 257;
    static constexpr int kCommandHScroll = 512;
    static constexpr int kCommandHScrollArrow = 513;
    static constexpr int kCommandListHover = 768;
    static constexpr int kCommandListClick = 769;
    static constexpr int kCommandListDoubleClick = 770;
    static constexpr int kCommandTabSelected = 1024;
    static constexpr int kCommandComboHover = 1280;
    static constexpr int kCommandComboChosen = 1281;
    static constexpr int kCommandSliderDrag = 1536;
    static constexpr int kCommandSliderReleased = 1537;

    // Empty child list and text, not focused, enabled, shown, no parent, zero rectangles, texture
    // -1, zero texture coordinates, no font, opaque white.
    CGUIWindow();
    CGUIWindow(const CGUIWindow&) = delete;
    CGUIWindow& operator=(const CGUIWindow&) = delete;

    // The 33 operations, in their slot order; derived classes append theirs after these.

    // 1. Appends pChild at the back of the child list (no duplicate test); returns 1.
    virtual int AddChild(CGUIWindow* pChild);
    // 2. Removes the first entry of pChild; 1 when it was listed, else 0.
    virtual int RemoveChild(CGUIWindow* pChild);
    // 3. Brings pChild forward by the activation rule (focuses this window first when it is not);
    // 1 when pChild moved, 0 when the list is empty, pChild is already first or not listed.
    virtual int ActivateChild(CGUIWindow* pChild);
    // 4. The index of pChild in the list (0 = front), or -1.
    virtual int FindChild(CGUIWindow* pChild);
    // 5. Routes a window message to the children, then to this window: 0, 1 or 2 (see the top).
    virtual int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam);
    // 6. Draws the window's quad and then its children; 3 when hidden (nothing drawn), else 0.
    virtual int Render(CRenderer* pDevice);
    // 7. Leaves the window manager's list (top-level) or the parent's list (when still listed
    // there), and clears the parent pointer of every child still listing this window's parent.
    virtual ~CGUIWindow();
    // 8. Stores the parent and the relative rectangle; 0 for a zero width or height (the window
    // stays unregistered). Otherwise copies the name (cut to 499 bytes at a character boundary),
    // stores the id and the style, computes the window rectangle and registers the window with
    // its parent or the window manager (GUI::OpenWindow); 1.
    virtual int Create(const char* szName, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId);
    // 9. Copies uv; with a device loads szFile through the UI texture manager (or finds it
    // loaded), without one only looks for an already loaded texture. 1 when the index is not -1;
    // 0 leaves the index -1 and the quad is drawn in its colour alone.
    virtual int LoadTexture(CRenderer* pDevice, const char* szFile, const CGUIUVRect& uv);
    // 10. Leaves the parent's list, forgets the parent and the children (which are not touched);
    // 1. A top-level window stays in the window manager's list.
    virtual int Destroy();
    // 11-14. The flags; IsVisible is 1 for state 5 only.
    virtual int IsEnabled();
    virtual int Enable(int nEnable);  // returns nEnable
    virtual int IsFocused();
    virtual int IsVisible();
    // 15. Sets or clears the focus: clearing clears the whole subtree; setting brings the window
    // forward in its parent (or among the top-level windows), or with style 0x8 focuses the
    // parent instead. Returns the focused flag.
    virtual int SetFocus(bool bFocus);
    // 16. Copies the text, cut to 499 bytes without splitting a two-byte character; 1. Null is
    // taken as the empty text.
    virtual int SetText(const char* szText);
    // 17. Copies the text and its terminator into szOut, which holds kTextSize bytes; 1.
    virtual int GetText(char* szOut);
    // 18-19.
    virtual DWORD GetStyle();
    virtual int SetFont(CGUIFont* pFont);  // 1
    // 20-22. The absolute rectangle of the last Create or Render, the rectangle relative to the
    // parent (both 1), and SetRect = MoveWindow(left, top, width, height).
    virtual int GetWindowRect(CRectangle* pRect);
    virtual int GetRect(CRectangle* pRect);
    virtual int SetRect(CRectangle* pRect);
    // 23. 0 for a negative width or height (the rectangle stays); else the relative rectangle
    // becomes (x, y, x + nWidth, y + nHeight) and 1. Hit tests keep the old window rectangle until
    // the next Render.
    virtual int MoveWindow(int x, int y, int nWidth, int nHeight);
    // 24. Copies the eight texture coordinates; 1.
    virtual int SetUV(const CGUIUVRect& uv);
    // 25-27. The parent pointer; SetParent changes no list and returns 1.
    virtual int HasParent();
    virtual CGUIWindow* GetParent();
    virtual int SetParent(CGUIWindow* pParent);
    // 28. Kept for the slot order; returns 0 and does nothing.
    virtual int Reserved(int nValue);
    // 29. 5 shows, 0 hides. On any state but 5 the text input's focused edit box loses the focus
    // when it is a direct child of this window. Returns 1.
    virtual int SetState(int nState);
    // 30-31. Move pRect by the window's relative left and top (into the parent's coordinates), or
    // back; one level only. Return 0.
    virtual int ClientToScreen(CRectangle* pRect);
    virtual int ScreenToClient(CRectangle* pRect);
    // 32. A notification (kind, sender id, a, b) from a child; the base ignores it and returns 0.
    virtual int OnCommand(int nKind, int nId, int a, int b);
    // 33. Sets the colour here and, front to back, on every child; 1.
    virtual int SetColor(DWORD dwColor);

    // Offers the message to the children front to back; 2 as soon as one consumed it, else 0. A
    // child that a handler removed from the list meanwhile is skipped.
    int DispatchToChildren(UINT msg, WPARAM wParam, LPARAM lParam);
    // Draws the children from the back to the front (the front child last); 0.
    int RenderChildren(CRenderer* pDevice);
    // Keeps the controls of a window ahead of its decoration: a child that takes the focus itself
    // and claims the mouse (neither 0x8 nor 0x1) moves directly in front of the first sibling ahead
    // of it that passes the focus to this window (a frame, a picture) or claims no mouse message
    // (the pieces of the window's own frame skin), so it is drawn over them and sees the mouse
    // first; the order within each group stays that of creation. 1 when the child moved, else 0.
    int KeepBeforeDecoration(CGUIWindow* pChild);

    // The id given to Create; sent as the sender of OnCommand.
    [[nodiscard]] int GetID() const { return m_nID; }
    [[nodiscard]] int GetState() const { return m_nState; }
    [[nodiscard]] int GetTextureIndex() const { return m_nTexture; }
    [[nodiscard]] DWORD GetColor() const { return m_dwColor; }
    // The window's own font, null for the default font of its kind. A window given one of the
    // skin's three fonts keeps the slot, not the object, and so draws with the font that slot
    // holds now (the skin makes them anew on a language switch and deletes the old ones).
    [[nodiscard]] CGUIFont* GetFont() const;
    [[nodiscard]] const CGUIUVRect& GetUV() const { return m_UV; }
    // The children, front first.
    [[nodiscard]] const std::vector<CGUIWindow*>& GetChildren() const { return m_Children; }

protected:
    // The absolute rectangle from the parent's window rectangle and the relative one.
    void UpdateWindowRect();
    // True when (x, y) lies in the window rectangle, right and bottom edges included.
    [[nodiscard]] bool IsPointInside(int x, int y) const {
        return m_rcWindow.left <= x && x <= m_rcWindow.right && m_rcWindow.top <= y && y <= m_rcWindow.bottom;
    }

    // The members every message and frame reads come first, so that a walk over the tree touches
    // one cache line of each window; the text comes last.
    std::vector<CGUIWindow*> m_Children;  // front first
    int m_nID = 0;
    int m_nFocused = 0;
    int m_nEnabled = 1;
    int m_nState = kStateShown;
    CGUIWindow* m_pParent = nullptr;
    DWORD m_dwStyle = 0;
    CRectangle m_rcWindow;  // absolute, as of the last Create or Render
    CRectangle m_rcRect;    // relative to the parent's window rectangle (top-level: the screen)
    int m_nTexture = -1;    // index in the UI texture manager
    CGUIUVRect m_UV;
    CGUIFont* m_pFont = nullptr;  // null: the default font (or a skin slot's font)
    int m_nFontSlot = 0;          // kFontSlot*: which skin font the window was given
    DWORD m_dwColor = kDefaultColor;
    char m_szText[kTextSize] = {};
};

// The activation rule shared by CGUIWindow::ActivateChild and GUI::ActivateWindow: when pWindow is
// listed and not first, the focused front window loses the focus, and pWindow moves to the very
// front when it and the front window are both topmost, else directly behind the leading run of
// topmost windows (to the back when every other window is topmost). True after a move.
bool ActivateInList(std::vector<CGUIWindow*>& list, CGUIWindow* pWindow);
