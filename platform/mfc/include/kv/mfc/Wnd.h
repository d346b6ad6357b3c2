#pragma once
// CWnd: a framework object bound to a window of the layer. Windows belong to the main thread (the
// thread rule is checked in every call of a validating build); other threads reach a window only
// through ::PostMessageA. A window made by Create, or bound by Attach or SubclassDlgItem, runs every
// message through the object's WindowProc: the message map first, then DefWindowProc.
#include <kv/base/ThreadRole.h>
#include <kv/mfc/CmdTarget.h>
#include <kv/mfc/String.h>
#include <kv/mfc/Types.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;  // destroys the window it is still bound to
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    operator HWND() const { return m_hWnd; }
    [[nodiscard]] HWND GetSafeHwnd() const { return m_hWnd; }

    // The object bound to hWnd; for a window without one, a stand-in of this thread that answers
    // for hWnd until the next call (enough to ask its id). Null for a null handle.
    [[nodiscard]] static CWnd* FromHandle(HWND hWnd);
    // The marker window of SetWindowPos that keeps a window above the others.
    static const CWnd wndTopMost;

    // A window of a class of AfxRegisterWndClass (or any class whose WndProc is the framework's).
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID);
    virtual BOOL DestroyWindow();
    // Binds the object to an existing window of the framework's WndProc (the dialog's controls).
    BOOL Attach(HWND hWnd);
    HWND Detach();
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);

    BOOL ShowWindow(int nCmdShow);
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetClientRect(RECT* lpRect) const;
    void GetWindowRect(RECT* lpRect) const;
    [[nodiscard]] BOOL IsWindowVisible() const;
    [[nodiscard]] BOOL IsIconic() const;

    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(const RECT* lpRect, BOOL bErase = TRUE);
    void UpdateWindow();

    void SetWindowText(LPCSTR lpszString);
    [[nodiscard]] CString GetWindowText() const;
    [[nodiscard]] CWnd* GetDlgItem(int nID) const;
    [[nodiscard]] int GetDlgCtrlID() const;
    [[nodiscard]] CWnd* GetParent() const;
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);

    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // The message map, then DefWindowProc for what no row took.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // ::DefWindowProcA; WM_COMMAND no row of the window took goes to the application's map first.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Called by a modal loop before a message is translated and dispatched; TRUE takes it.
    virtual BOOL PreTranslateMessage(MSG* pMsg);

    // The framework's WndProc, which every class of AfxRegisterWndClass has.
    static LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // DefWindowProc of the message being handled.
    LRESULT Default();
    // Default handlers, for maps that send a message on to the default handling.
    afx_msg void OnPaint();
    afx_msg void OnClose();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg HCURSOR OnQueryDragIcon();

    // The thread that made the object: the only one that may call it.
    platform::ThreadRole m_threadRole;

private:
    explicit CWnd(HWND hMarker) : m_hWnd(hMarker) {}
    MSG m_currentMsg{};
};

// A class name for CWnd::Create: registered once per distinct set of arguments, always painting in
// software (CS_KV_SOFTWARE) and with the framework's WndProc. The name stays valid for the thread.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                           HICON hIcon = nullptr);
