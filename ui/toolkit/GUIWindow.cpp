/*
 * Carries input, drawing and focus through the tree of windows. A message is offered to the
 * children from front to back and then to the window itself, unless a child answered 2; drawing
 * runs from back to front. Focus climbs instead: SetFocus(true) calls the parent's ActivateChild,
 * which focuses the parent and reorders its list, up to the window manager. Create gives a window
 * its rectangle and registers it, and Render refreshes the absolute rectangle that hit tests and
 * children rely on.
 */
#include "ui/toolkit/GUIWindow.h"

#include "game/services/GUISkin.h"

#include <kv/d3d8/D3D8.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/renderer/Renderer.h"
#include "game/services/IMEInput.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/SkinLook.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/WindowText.h"
#include "ui/toolkit/WindowWalk.h"

namespace {

// The background quad: pre-transformed position, one diffuse colour, one texture coordinate set.
constexpr DWORD kWindowQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(kWindowQuadFvf == 0x144);

struct WindowQuadVertex {
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(WindowQuadVertex) == 28, "the window quad's vertex has a stride of 28 bytes");

}  // namespace

// With T topmost and A, B plain, activating B in [T, A, B] gives [T, B, A]: the insertion point is
// the first plain window. A topmost window activated while a plain one is in front lands at index
// 0, since that search stops at once.
bool ActivateInList(std::vector<CGUIWindow*>& list, CGUIWindow* pWindow) {
    if (list.empty() || list.front() == pWindow) return false;
    if (std::find(list.begin(), list.end(), pWindow) == list.end()) return false;
    CGUIWindow* pFront = list.front();
    const bool bBothTopmost = (pFront->GetStyle() & CGUIWindow::kStyleTopmost) != 0 &&
                              (pWindow->GetStyle() & CGUIWindow::kStyleTopmost) != 0;
    if (pFront->IsFocused()) (void)pFront->SetFocus(false);
    // SetFocus may have changed the list (a derived window's handler): look the window up again.
    const auto it = std::find(list.begin(), list.end(), pWindow);
    if (it == list.end()) return false;
    list.erase(it);
    auto at = list.begin();
    if (!bBothTopmost)
        at = std::find_if(list.begin(), list.end(),
                          [](CGUIWindow* p) { return (p->GetStyle() & CGUIWindow::kStyleTopmost) == 0; });
    list.insert(at, pWindow);
    return true;
}

CGUIWindow::CGUIWindow() = default;

CGUIWindow::~CGUIWindow() {
    if (m_pParent == nullptr) {
        (void)GUI::CloseWindow(this);
    } else {
        // Deleted without Destroy: leave the parent's list, so its next Render or MsgProc does not
        // reach a freed window. Done without a virtual call: the parent may be in its destructor.
        std::erase(m_pParent->m_Children, this);
    }
    // Children that outlive this window must not reach it through their parent pointer.
    for (CGUIWindow* pChild : m_Children)
        if (pChild->m_pParent == this) pChild->m_pParent = nullptr;
}

int CGUIWindow::AddChild(CGUIWindow* pChild) {
    // A window created again (a screen set made anew after a failed start) is listed once: a
    // second entry would outlive the child's own removal when it is destroyed.
    if (std::find(m_Children.begin(), m_Children.end(), pChild) == m_Children.end()) m_Children.push_back(pChild);
    return 1;
}

int CGUIWindow::KeepBeforeDecoration(CGUIWindow* pChild) {
    // Decoration: what passes the focus to this window (frames, pictures) and what claims no mouse
    // message (the pieces of a frame's own skin).
    const auto isDecoration = [](CGUIWindow* pWindow) {
        return (pWindow->GetStyle() & (kStyleFocusParent | kStyleMouseTransparent)) != 0;
    };
    if (pChild == nullptr || isDecoration(pChild)) return 0;
    const auto it = std::find(m_Children.begin(), m_Children.end(), pChild);
    if (it == m_Children.end()) return 0;
    const auto decor = std::find_if(m_Children.begin(), it, isDecoration);
    if (decor == it) return 0;
    // Shifts the stretch from decor up to the child back by one: [edit, frame, picture, button]
    // becomes [edit, button, frame, picture], and no other pair changes its order.
    std::rotate(decor, it, it + 1);
    return 1;
}

int CGUIWindow::RemoveChild(CGUIWindow* pChild) {
    const auto it = std::find(m_Children.begin(), m_Children.end(), pChild);
    if (it == m_Children.end()) return 0;
    m_Children.erase(it);
    return 1;
}

// SetFocus(true) of a child arrives here. An unfocused parent takes the focus first, which repeats
// the step one level up; when it already has the focus the climb stops, and the order of the
// levels above stays as it is.
int CGUIWindow::ActivateChild(CGUIWindow* pChild) {
    if (m_nFocused == 0) (void)SetFocus(true);
    return ActivateInList(m_Children, pChild) ? 1 : 0;
}

int CGUIWindow::FindChild(CGUIWindow* pChild) {
    const auto it = std::find(m_Children.begin(), m_Children.end(), pChild);
    return it == m_Children.end() ? -1 : static_cast<int>(it - m_Children.begin());
}

int CGUIWindow::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    // A disabled or hidden window shuts off its whole subtree: the children are not asked, and the
    // answer 1 lets the caller go on to the next sibling.
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    if (!m_Children.empty() && DispatchToChildren(msg, wParam, lParam) == 2) return 2;
    if ((m_dwStyle & kStyleMouseTransparent) != 0) return 0;
    switch (msg) {
        case WM_LBUTTONDOWN:
            if (IsPointInside(toolkit::MouseX(lParam), toolkit::MouseY(lParam))) {
                // The click that gives the focus is consumed, but a later click inside the focused
                // window answers 1 and still goes on to the siblings behind it.
                if (m_nFocused != 0) return 1;
                (void)SetFocus(true);
                return 2;
            }
            (void)SetFocus(false);
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            return IsPointInside(toolkit::MouseX(lParam), toolkit::MouseY(lParam)) ? 1 : 0;
        default:
            return 0;
    }
}

int CGUIWindow::Render(CRenderer* pDevice) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nState == kStateHidden) return 3;
    // Must come before the children are drawn: a child adds its offset to the rectangle stored
    // here, so a later refresh would leave the children one frame behind a move.
    UpdateWindowRect();
    if ((m_dwStyle & kStyleNoBackground) == 0 && pDevice != nullptr) {
        // Direct3D 8 puts pixel centres at whole coordinates, so the edges move by half a pixel to
        // map texels one to one. A window from 100 to 164 spans 99.5 to 163.5 and fills pixels 100
        // to 163.
        const float fLeft = static_cast<float>(m_rcWindow.left) - 0.5f;
        const float fTop = static_cast<float>(m_rcWindow.top) - 0.5f;
        const float fRight = static_cast<float>(m_rcWindow.right) - 0.5f;
        const float fBottom = static_cast<float>(m_rcWindow.bottom) - 0.5f;
        const WindowQuadVertex quad[4] = {
            {fLeft, fBottom, 0.5f, 1.0f, m_dwColor, m_UV.m_fBottomLeftU, m_UV.m_fBottomLeftV},
            {fLeft, fTop, 0.5f, 1.0f, m_dwColor, m_UV.m_fTopLeftU, m_UV.m_fTopLeftV},
            {fRight, fBottom, 0.5f, 1.0f, m_dwColor, m_UV.m_fBottomRightU, m_UV.m_fBottomRightV},
            {fRight, fTop, 0.5f, 1.0f, m_dwColor, m_UV.m_fTopRightU, m_UV.m_fTopRightV},
        };
        (void)pDevice->SetTexture(0, GUI::GetTexture(m_nTexture));
        (void)pDevice->SetVertexShader(kWindowQuadFvf);
        (void)pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(WindowQuadVertex));
    }
    (void)RenderChildren(pDevice);
    return 0;
}

int CGUIWindow::Create(const char* szName, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    // Stored before the checks, so a window whose Create failed still holds the parent pointer and
    // the destructor treats it as a child.
    m_pParent = pParent;
    if (pRect == nullptr) return 0;
    m_rcRect = *pRect;
    if (m_rcRect.right == m_rcRect.left || m_rcRect.bottom == m_rcRect.top) return 0;
    toolkit::CopyWindowText(m_szText, sizeof m_szText, szName);
    m_nID = nId;
    m_dwStyle = dwStyle;
    UpdateWindowRect();
    (void)GUI::OpenWindow(this);
    return 1;
}

int CGUIWindow::LoadTexture(CRenderer* pDevice, const char* szFile, const CGUIUVRect& uv) {
    m_UV = uv;
    m_nTexture = pDevice != nullptr ? GUI::LoadTexture(pDevice, szFile) : GUI::FindTexture(szFile);
    return m_nTexture != -1 ? 1 : 0;
}

int CGUIWindow::Destroy() {
    // Runs while m_pParent is still set; with the pointer cleared first, the parent would keep
    // listing the window. Afterwards the window counts as top-level for UpdateWindowRect and the
    // destructor.
    if (m_pParent != nullptr) (void)m_pParent->RemoveChild(this);
    m_pParent = nullptr;
    m_Children.clear();
    return 1;
}

int CGUIWindow::IsEnabled() {
    return m_nEnabled;
}

int CGUIWindow::Enable(int nEnable) {
    m_nEnabled = nEnable;
    return nEnable;
}

int CGUIWindow::IsFocused() {
    return m_nFocused;
}

int CGUIWindow::IsVisible() {
    // A state such as 3 counts as not visible here, although MsgProc and Render, which test for 0,
    // still route messages to the window and draw it.
    return m_nState == kStateShown ? 1 : 0;
}

int CGUIWindow::SetFocus(bool bFocus) {
    m_nFocused = bFocus ? 1 : 0;
    if (!bFocus) {
        // Back to front, re-reading the size: a child's handler may shorten the list.
        for (std::size_t i = m_Children.size(); i-- > 0;)
            if (i < m_Children.size()) (void)m_Children[i]->SetFocus(false);
    } else if ((m_dwStyle & kStyleFocusParent) != 0) {
        // The window sets its own flag but keeps its place among the siblings, so a click on a
        // frame with this style does not lift it over the controls.
        if (m_pParent != nullptr) (void)m_pParent->SetFocus(true);
    } else if (m_pParent != nullptr) {
        (void)m_pParent->ActivateChild(this);
    } else {
        (void)GUI::ActivateWindow(this);
    }
    return m_nFocused;
}

int CGUIWindow::SetText(const char* szText) {
    toolkit::CopyWindowText(m_szText, sizeof m_szText, szText);
    return 1;
}

int CGUIWindow::GetText(char* szOut) {
    if (szOut != nullptr) std::memcpy(szOut, m_szText, std::strlen(m_szText) + 1);
    return 1;
}

DWORD CGUIWindow::GetStyle() {
    return m_dwStyle;
}

namespace {
// A further skin font needs a slot here and a case in both SetFont and GetFont; otherwise its raw
// pointer stays in m_pFont and goes stale when the skin deletes the font.
enum : int { kFontSlotNone = 0, kFontSlotBold = 1, kFontSlotNormal = 2, kFontSlotHeadline = 3 };
}  // namespace

int CGUIWindow::SetFont(CGUIFont* pFont) {
    m_nFontSlot = kFontSlotNone;
    if (pFont != nullptr) {
        if (pFont == g_GUISkin.GetBoldFont())
            m_nFontSlot = kFontSlotBold;
        else if (pFont == g_GUISkin.GetNormalFont())
            m_nFontSlot = kFontSlotNormal;
        else if (pFont == g_GUISkin.GetHeadlineFont())
            m_nFontSlot = kFontSlotHeadline;
    }
    m_pFont = m_nFontSlot == kFontSlotNone ? pFont : nullptr;
    return 1;
}

CGUIFont* CGUIWindow::GetFont() const {
    switch (m_nFontSlot) {
        case kFontSlotBold:
            return g_GUISkin.GetBoldFont();
        case kFontSlotNormal:
            return g_GUISkin.GetNormalFont();
        case kFontSlotHeadline:
            return g_GUISkin.GetHeadlineFont();
        default:
            return m_pFont;
    }
}

int CGUIWindow::GetWindowRect(CRectangle* pRect) {
    if (pRect != nullptr) *pRect = m_rcWindow;
    return 1;
}

int CGUIWindow::GetRect(CRectangle* pRect) {
    if (pRect != nullptr) *pRect = m_rcRect;
    return 1;
}

int CGUIWindow::SetRect(CRectangle* pRect) {
    if (pRect == nullptr) return 0;
    // Formed in 64 bits because the difference can exceed int: from -2000000000 to 2000000000 is
    // 4000000000, which is refused below.
    const long long nWidth = static_cast<long long>(pRect->right) - pRect->left;
    const long long nHeight = static_cast<long long>(pRect->bottom) - pRect->top;
    if (nWidth > INT_MAX || nHeight > INT_MAX) return 0;
    return MoveWindow(pRect->left, pRect->top, static_cast<int>(nWidth), static_cast<int>(nHeight));
}

int CGUIWindow::MoveWindow(int x, int y, int nWidth, int nHeight) {
    if (nWidth < 0 || nHeight < 0) return 0;
    // A corner that would pass the int range is refused like a negative size.
    if (static_cast<long long>(x) + nWidth > INT_MAX || static_cast<long long>(y) + nHeight > INT_MAX) return 0;
    // Both sums are known to fit by now. A size of 0 passes here, although Create refuses it.
    m_rcRect = CRectangle(x, y, x + nWidth, y + nHeight);
    return 1;
}

int CGUIWindow::SetUV(const CGUIUVRect& uv) {
    m_UV = uv;
    return 1;
}

int CGUIWindow::HasParent() {
    return m_pParent != nullptr ? 1 : 0;
}

CGUIWindow* CGUIWindow::GetParent() {
    return m_pParent;
}

int CGUIWindow::SetParent(CGUIWindow* pParent) {
    // Position and focus follow the new pointer from now on, while messages and drawing still come
    // through whichever list holds the window.
    m_pParent = pParent;
    return 1;
}

int CGUIWindow::Reserved(int) {
    return 0;
}

int CGUIWindow::SetState(int nState) {
    m_nState = nState;
    if (nState != kStateShown) {
        CIMEInput* pIme = GUI::GetIME();
        // Once hidden, the window passes no messages to its children, so a click elsewhere could
        // not take the focus from the edit box; it is taken here, and the text input lets go of
        // the box too.
        if (pIme != nullptr && pIme->m_pFocusEdit != nullptr && FindChild(pIme->m_pFocusEdit) != -1) {
            (void)pIme->m_pFocusEdit->SetFocus(false);
            pIme->m_pFocusEdit = nullptr;
        }
    }
    return 1;
}

// With m_rcRect starting at (10, 20), the rectangle (5, 5, 15, 15) becomes (15, 25, 25, 35). The
// result 0 does not tell a null argument from success.
int CGUIWindow::ClientToScreen(CRectangle* pRect) {
    if (pRect == nullptr) return 0;
    *pRect = CRectangle(pRect->left + m_rcRect.left, pRect->top + m_rcRect.top, pRect->right + m_rcRect.left,
                        pRect->bottom + m_rcRect.top);
    return 0;
}

int CGUIWindow::ScreenToClient(CRectangle* pRect) {
    if (pRect == nullptr) return 0;
    *pRect = CRectangle(pRect->left - m_rcRect.left, pRect->top - m_rcRect.top, pRect->right - m_rcRect.left,
                        pRect->bottom - m_rcRect.top);
    return 0;
}

int CGUIWindow::OnCommand(int, int, int, int) {
    return 0;
}

int CGUIWindow::SetColor(DWORD dwColor) {
    m_dwColor = dwColor;
    // Overwrites colours the children were given themselves, so a child's own colour has to be set
    // after its parent's.
    for (std::size_t i = 0; i < m_Children.size(); ++i) (void)m_Children[i]->SetColor(dwColor);
    return 1;
}

int CGUIWindow::DispatchToChildren(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_Children.empty()) return 0;  // most windows of a tree are leaves
    // A child's handler may add, remove or delete windows (a modal box runs the main loop): walk
    // the list as it was and skip the children that left it.
    toolkit::CWindowSnapshot children(m_Children);
    for (std::size_t i = 0; i < children.Size(); ++i) {
        CGUIWindow* pChild = children[i];
        if (!toolkit::IsListed(m_Children, i, pChild)) continue;
        // A child answering 1 does not end the walk, so overlapping siblings further back still
        // see the message.
        if (pChild->MsgProc(msg, wParam, lParam) == 2) return 2;
    }
    return 0;
}

int CGUIWindow::RenderChildren(CRenderer* pDevice) {
    if (m_Children.empty()) return 0;
    toolkit::CWindowSnapshot children(m_Children);
    // The front child is drawn last but asked first for messages, so where siblings overlap, the
    // one seen on top gets the click first.
    for (std::size_t i = children.Size(); i-- > 0;) {
        CGUIWindow* pChild = children[i];
        if (toolkit::IsListed(m_Children, i, pChild)) (void)pChild->Render(pDevice);
    }
    return 0;
}

void CGUIWindow::UpdateWindowRect() {
    if (m_pParent == nullptr) {
        m_rcWindow = m_rcRect;
        return;
    }
    CRectangle rcParent;
    (void)m_pParent->GetWindowRect(&rcParent);
    // Relies on the parent's rectangle being current, which Render ensures by working from the top
    // down. A parent at (100, 50) and a relative rectangle (10, 20, 74, 52) give (110, 70, 174,
    // 102).
    const int nLeft = rcParent.left + m_rcRect.left;
    const int nTop = rcParent.top + m_rcRect.top;
    m_rcWindow = CRectangle(nLeft, nTop, nLeft + (m_rcRect.right - m_rcRect.left),
                            nTop + (m_rcRect.bottom - m_rcRect.top));
}
