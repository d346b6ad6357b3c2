// CBitmapButton: an owner-drawn picture button.
#include <kv/gdi/Paint.h>
#include <kv/mfc/BitmapButton.h>
#include <kv/res/Resource.h>

#include "PaintBitmap.h"

BEGIN_MESSAGE_MAP(CBitmapButton, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CBitmapButton::~CBitmapButton() {
    // Runs after any derived part is gone, and the CWnd destructor that follows takes the window
    // away.
    FreeBitmaps();
}

// The button owns its three bitmaps. Each one is deleted and its slot set to null, so a second
// call, or a slot that was never loaded, does nothing.
void CBitmapButton::FreeBitmaps() {
    for (HBITMAP* b : {&m_hNormal, &m_hPressed, &m_hFocused}) {
        if (*b) ::DeleteObject(*b);
        *b = nullptr;
    }
}

BOOL CBitmapButton::LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel,
                                UINT nIDBitmapResourceFocus) {
    KV_ASSERT_THREAD(m_threadRole);
    // The old pictures go before the new ones load, so they are gone even when the new load fails.
    FreeBitmaps();
    // An ID of 0 means no picture for that state and gives a null handle without a lookup.
    auto load = [](UINT id) { return id ? ::LoadBitmapA(nullptr, MAKEINTRESOURCEA(id)) : nullptr; };
    m_hNormal = load(nIDBitmapResource);
    m_hPressed = load(nIDBitmapResourceSel);
    m_hFocused = load(nIDBitmapResourceFocus);
    // Only the normal picture decides the answer: OnPaint falls back on it when the pressed one is
    // missing.
    return m_hNormal ? TRUE : FALSE;
}

void CBitmapButton::SizeToContent() {
    KV_ASSERT_THREAD(m_threadRole);
    BITMAP bm{};
    if (!m_hNormal || !::GetObjectA(m_hNormal, sizeof bm, &bm)) return;
    SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::OnPaint() {
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    platform::mfc::PaintBitmapAtOrigin(dc, IsPressedLook() && m_hPressed ? m_hPressed : m_hNormal);
    ::EndPaint(m_hWnd, &ps);
}

void CBitmapButton::OnLButtonDown(UINT, CPoint) {
    // Marks the press as begun; without it OnMouseMove and OnLButtonUp ignore what they get. The
    // capture below keeps both coming while the pointer is outside the button.
    m_bPressed = true;
    m_bInside = true;
    ::SetCapture(m_hWnd);
    Invalidate(FALSE);
}

bool CBitmapButton::IsOver(CPoint point) const {
    CRect client;
    GetClientRect(&client);
    return client.PtInRect(point);
}

void CBitmapButton::OnMouseMove(UINT, CPoint point) {
    if (!m_bPressed) return;
    const bool inside = IsOver(point);
    // Repaints only when the pointer crosses the edge, not on each move.
    if (inside != m_bInside) {
        m_bInside = inside;
        Invalidate(FALSE);
    }
}

void CBitmapButton::OnLButtonUp(UINT, CPoint point) {
    if (!m_bPressed) return;
    const bool clicked = IsOver(point);
    // The state is reset and the capture released before the parent is told, because SendMessageA
    // runs the parent's handler to its end before it returns.
    m_bPressed = false;
    m_bInside = false;
    ::ReleaseCapture();
    Invalidate(FALSE);
    if (clicked)
        if (const HWND parent = ::GetParent(m_hWnd))
            ::SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED),
                           reinterpret_cast<LPARAM>(m_hWnd));
}
