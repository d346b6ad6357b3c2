// CWnd: binding objects to the layer's windows and routing their messages.
#include <kv/gdi/Paint.h>
#include <kv/mfc/WinApp.h>
#include <kv/mfc/Wnd.h>
#include <kv/win32/Cursor.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

// The objects bound to this thread's windows. Windows belong to the main thread, so the table is
// the thread's own; the object being created is bound at its first message (WM_NCCREATE).
struct CWndTable {
    // Holds at most one object per window. While an entry exists, the object's m_hWnd is its key.
    std::map<HWND, CWnd*> bound;
    // Set only while Create waits for its window's first message.
    CWnd* pCreating = nullptr;
    std::set<std::string> classNames;  // AfxRegisterWndClass's names, alive for the thread
};

// Each thread has its own table, so a lookup from another thread does not find these windows.
CWndTable& WndTable() {
    thread_local CWndTable table;
    return table;
}

}  // namespace

// Wraps a special handle for use as SetWindowPos's first argument. It is in no table, so its
// destructor destroys nothing.
const CWnd CWnd::wndTopMost(HWND_TOPMOST);

// Destroys the window only if the table binds it to this very object. The derived parts are gone
// by now, so messages sent during the destruction reach CWnd's own functions.
CWnd::~CWnd() {
    CWndTable& t = WndTable();
    const auto it = t.bound.find(m_hWnd);
    if (m_hWnd && it != t.bound.end() && it->second == this) {
        ::DestroyWindow(m_hWnd);
        // WM_NCDESTROY may already have removed the entry and set m_hWnd to null. Null is never a
        // key, so the erase then does nothing.
        t.bound.erase(m_hWnd);
    }
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (!hWnd) return nullptr;
    CWndTable& t = WndTable();
    if (const auto it = t.bound.find(hWnd); it != t.bound.end()) return it->second;
    thread_local CWnd standIn;
    standIn.m_hWnd = hWnd;  // never bound: its destructor leaves the window alone
    return &standIn;
}

// The window procedure of the classes made by AfxRegisterWndClass. It finds the object for the
// window, or binds the one Create is waiting for, and passes the message to its WindowProc.
LRESULT CWnd::AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWndTable& t = WndTable();
    CWnd* pWnd = nullptr;
    if (const auto it = t.bound.find(hWnd); it != t.bound.end()) {
        pWnd = it->second;
    } else if (t.pCreating) {
        pWnd = t.pCreating;
        // Cleared at once, so that a window made by a handler during the creation is not bound to
        // the same object.
        t.pCreating = nullptr;
        pWnd->m_hWnd = hWnd;
        t.bound[hWnd] = pWnd;
    }
    if (!pWnd) return ::DefWindowProcA(hWnd, message, wParam, lParam);
    // Handlers can send more messages to the same window. Saving the outer message lets Default()
    // still forward the right one after such a nested call.
    const MSG saved = pWnd->m_currentMsg;
    pWnd->m_currentMsg = MSG{hWnd, message, wParam, lParam, 0, {}};
    const LRESULT result = pWnd->WindowProc(message, wParam, lParam);
    pWnd->m_currentMsg = saved;
    // The last message a window gets. The binding is undone only after the handler has run, so
    // m_hWnd is still good inside it. pWnd is used after the handler, which therefore must not
    // delete its object.
    if (message == WM_NCDESTROY) {
        t.bound.erase(hWnd);
        pWnd->m_hWnd = nullptr;
    }
    return result;
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID) {
    KV_ASSERT_THREAD(m_threadRole);
    if (m_hWnd) return FALSE;
    CWndTable& t = WndTable();
    // Must be set before CreateWindowExA, as the first messages arrive inside that call.
    t.pCreating = this;
    HWND h = ::CreateWindowExA(0, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top,
                               pParentWnd ? pParentWnd->m_hWnd : nullptr,
                               reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID)), nullptr, nullptr);
    // If no message took the object, for example because the class is unknown, a later window must
    // not be bound to it.
    t.pCreating = nullptr;
    if (!h) {
        m_hWnd = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    KV_ASSERT_THREAD(m_threadRole);
    if (!m_hWnd) return FALSE;
    // Copied because WM_NCDESTROY sets m_hWnd to null during the call, and the table still has to
    // be cleared by handle.
    const HWND h = m_hWnd;
    const BOOL ok = ::DestroyWindow(h);
    WndTable().bound.erase(h);
    m_hWnd = nullptr;
    return ok;
}

// Binds an existing window. Refused when the object already has a window, or the window is gone or
// already has an object, which keeps the table one to one.
BOOL CWnd::Attach(HWND hWnd) {
    KV_ASSERT_THREAD(m_threadRole);
    CWndTable& t = WndTable();
    if (m_hWnd || !hWnd || !::IsWindow(hWnd) || t.bound.count(hWnd)) return FALSE;
    t.bound[hWnd] = this;
    m_hWnd = hWnd;
    return TRUE;
}

// Undoes the binding and leaves the window alive; the caller gets the handle.
HWND CWnd::Detach() {
    KV_ASSERT_THREAD(m_threadRole);
    const HWND h = m_hWnd;
    WndTable().bound.erase(h);
    m_hWnd = nullptr;
    return h;
}

// Swaps no window procedure: messages reach the object only if the control's class already uses
// AfxWndProc, as the controls made by CDialog do. A missing control gives a null handle, which
// Attach refuses.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent) return FALSE;
    return Attach(::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)));
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    KV_ASSERT_THREAD(m_threadRole);
    return ::ShowWindow(m_hWnd, nCmdShow);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    KV_ASSERT_THREAD(m_threadRole);
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(const RECT& rect, BOOL bRepaint) {
    // The rectangle holds edges and the other form wants a size: left 20 and right 120 give a
    // width of 100.
    MoveWindow(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    KV_ASSERT_THREAD(m_threadRole);
    // A null object passes a null handle, which Windows reads as HWND_TOP; &wndTopMost puts the
    // window above all ordinary ones.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
}

void CWnd::GetClientRect(RECT* lpRect) const {
    KV_ASSERT_THREAD(m_threadRole);
    ::GetClientRect(m_hWnd, lpRect);
}

void CWnd::GetWindowRect(RECT* lpRect) const {
    KV_ASSERT_THREAD(m_threadRole);
    ::GetWindowRect(m_hWnd, lpRect);
}

BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}

void CWnd::Invalidate(BOOL bErase) {
    KV_ASSERT_THREAD(m_threadRole);
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}

void CWnd::InvalidateRect(const RECT* lpRect, BOOL bErase) {
    KV_ASSERT_THREAD(m_threadRole);
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}

void CWnd::UpdateWindow() {
    KV_ASSERT_THREAD(m_threadRole);
    ::UpdateWindow(m_hWnd);
}

void CWnd::SetWindowText(LPCSTR lpszString) {
    KV_ASSERT_THREAD(m_threadRole);
    ::SetWindowTextA(m_hWnd, lpszString);
}

CString CWnd::GetWindowText() const {
    KV_ASSERT_THREAD(m_threadRole);
    // A title longer than 1023 characters is cut.
    char text[1024];
    const int n = ::GetWindowTextA(m_hWnd, text, static_cast<int>(sizeof text));
    return CString(text, n);
}

CWnd* CWnd::GetDlgItem(int nID) const {
    KV_ASSERT_THREAD(m_threadRole);
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

int CWnd::GetDlgCtrlID() const {
    return ::GetDlgCtrlID(m_hWnd);
}

CWnd* CWnd::GetParent() const {
    KV_ASSERT_THREAD(m_threadRole);
    return FromHandle(::GetParent(m_hWnd));
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    KV_ASSERT_THREAD(m_threadRole);
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);  // any thread, as the layer allows
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(m_threadRole);
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

// The message maps come first; what they do not handle goes to the virtual DefWindowProc, where
// CDialog catches WM_CLOSE.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (FindHandler(message, wParam, lParam, result)) return result;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // A command the window has no entry for is offered to the application object before the
    // system's default handling.
    if (message == WM_COMMAND)
        if (CWinApp* app = AfxGetApp(); app && app->FindHandler(message, wParam, lParam, result))
            return result;
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Lets a class take a message before it is dispatched; FALSE leaves it to the loop.
BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// Forwards the message as it arrived, so values a handler has changed in its own arguments have no
// effect here.
LRESULT CWnd::Default() {
    return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

// This and the handlers below fall back on the default handling, so an override can call its base
// version to get it.
void CWnd::OnPaint() {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
HCURSOR CWnd::OnQueryDragIcon() {
    return reinterpret_cast<HCURSOR>(Default());
}

// Builds the class name from the arguments, so equal arguments share one class, registered on
// first use. The returned pointer stays valid because a std::set does not move its elements.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    char name[96];
    std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
                  static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    CWndTable& t = WndTable();
    const auto [it, added] = t.classNames.insert(name);
    if (added) {
        WNDCLASSA wc{};
        wc.style = nClassStyle | CS_KV_SOFTWARE;
        wc.lpfnWndProc = &CWnd::AfxWndProc;
        wc.hIcon = hIcon;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.lpszClassName = it->c_str();
        if (!RegisterClassA(&wc)) {
            // Forgotten again, so that a later call tries to register it and does not return an
            // unregistered name.
            t.classNames.erase(it);
            return nullptr;
        }
    }
    return it->c_str();
}
