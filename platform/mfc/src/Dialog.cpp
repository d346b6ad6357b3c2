// CDialog: modal dialogs made from templates.
#include <kv/gdi/Gdi.h>
#include <kv/mfc/Dialog.h>
#include <kv/mfc/DialogTemplate.h>
#include <kv/res/Resource.h>
#include <kv/win32/Cursor.h>
#include <kv/win32/Input.h>

#include <cstdio>

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

// Makes the dialog window first and then its controls as children. A failure part way leaves the
// window in m_hWnd, and DoModal destroys it.
bool CDialog::CreateFromTemplate() {
    const LPCSTR name = MAKEINTRESOURCEA(m_nIDTemplate);
    HRSRC res = FindResourceA(nullptr, name, RT_DIALOG);
    const void* bytes = res ? LockResource(LoadResource(nullptr, res)) : nullptr;
    if (!bytes) {
        std::fprintf(stderr, "dialog %u: the program has no such dialog template\n", m_nIDTemplate);
        return false;
    }
    platform::mfc::DialogTemplate tmpl;
    std::string error;
    if (!platform::mfc::ParseDialogTemplate(static_cast<const char*>(bytes), SizeofResource(nullptr, res),
                                            tmpl, error)) {
        std::fprintf(stderr, "dialog %u: %s\n", m_nIDTemplate, error.c_str());
        return false;
    }
    const LPCSTR dialogClass =
        AfxRegisterWndClass(0, LoadCursorA(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_BTNFACE), nullptr);
    // Controls get a class without a background brush. Its window procedure is the same as the
    // dialog's, which is what lets DDX_Control bind an object to a control later.
    const LPCSTR controlClass = AfxRegisterWndClass(0, LoadCursorA(nullptr, IDC_ARROW), nullptr, nullptr);
    // Shown after OnInitDialog, as a visible template asks.
    const DWORD style = (tmpl.dwStyle & ~WS_VISIBLE) | WS_POPUP;
    // The size comes from the template and the corner is 0, 0. The dialog is a popup, so
    // m_pParentWnd acts as its owner, and may be null.
    if (!dialogClass || !controlClass ||
        !Create(dialogClass, "", style, RECT{0, 0, tmpl.nWidth, tmpl.nHeight}, m_pParentWnd, 0)) {
        std::fprintf(stderr, "dialog %u: the window could not be made\n", m_nIDTemplate);
        return false;
    }
    // Return presses OK unless the template marks another button. If several are marked, the last
    // one wins.
    m_nDefaultId = IDOK;
    for (const platform::mfc::DialogControl& c : tmpl.controls) {
        // Pictures let the mouse through to the dialog, as static controls do on Windows.
        const DWORD exStyle = c.kind == platform::mfc::DialogControlKind::Static ? WS_EX_TRANSPARENT : 0;
        // Made directly and not through CWnd::Create, so no object is bound yet and messages get
        // the default handling. The rectangle holds edges: left 10 and right 90 give a width of
        // 80.
        const HWND h =
            ::CreateWindowExA(exStyle, controlClass, "", WS_CHILD | WS_VISIBLE, c.rect.left, c.rect.top,
                              c.rect.right - c.rect.left, c.rect.bottom - c.rect.top, m_hWnd,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(c.nID)), nullptr, nullptr);
        if (!h) {
            std::fprintf(stderr, "dialog %u: control %d could not be made\n", m_nIDTemplate, c.nID);
            return false;
        }
        if (c.bDefault) m_nDefaultId = c.nID;
    }
    // Kept for DoModal, because WS_VISIBLE was taken out of the style above.
    m_showAfterInit = (tmpl.dwStyle & WS_VISIBLE) != 0;
    return true;
}

int CDialog::DoModal() {
    KV_ASSERT_THREAD(m_threadRole);
    // Both are reset on each run, so the same object can be shown again. -1 stays the answer for a
    // dialog that could not be made or whose loop was broken off.
    m_bEnded = false;
    m_nResult = -1;
    if (!CreateFromTemplate()) {
        if (m_hWnd) DestroyWindow();
        return -1;
    }
    if (!OnInitDialog()) {
        // FALSE only tells Windows that the dialog set the focus itself; the dialog still runs.
    }
    // OnInitDialog may already have called EndDialog. Then the window is not shown and the loop
    // below does not run.
    if (m_showAfterInit && !m_bEnded && !::IsWindowVisible(m_hWnd)) ShowWindow(SW_SHOW);
    while (!m_bEnded) {
        MSG msg;
        // The null window filter takes messages for all of the thread's windows, so the others go
        // on being served while the dialog runs.
        const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        // WM_QUIT was meant for the outer loop too, but this call has consumed it, so it is posted
        // again with the same exit code.
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the caller's loop
            m_nResult = -1;
            break;
        }
        if (got < 0) break;
        // The dialog looks at keys first. A message it has used must not be dispatched as well.
        if (!PreTranslateMessage(&msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    // Destroying the window drops what is still queued for it and its controls.
    if (m_hWnd) DestroyWindow();
    return m_nResult;
}

// The first exchange runs DoDataExchange, where DDX_Control can bind the members. An override that
// uses bound controls has to call this first.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

// Only records the answer; DoModal leaves its loop once the current message is done. The window
// therefore still exists when a handler returns from this call.
void CDialog::EndDialog(int nResult) {
    KV_ASSERT_THREAD(m_threadRole);
    m_nResult = nResult;
    m_bEnded = true;
}

// The flag gives the direction: FALSE loads the dialog, TRUE saves from it. Exchange functions
// report trouble through m_bFailed, which becomes the return value.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return dx.m_bFailed ? FALSE : TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
    if (!pMsg || pMsg->message != WM_KEYDOWN || !m_hWnd) return FALSE;
    // Takes keys aimed at the dialog or one of its direct children; those for other windows pass
    // through.
    if (pMsg->hwnd != m_hWnd && ::GetParent(pMsg->hwnd) != m_hWnd) return FALSE;
    if (pMsg->wParam == VK_ESCAPE) {
        // Sent as a command and not as a direct call to OnCancel, so the message map of a derived
        // class has its say.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return TRUE;
    }
    if (pMsg->wParam == VK_RETURN) {
        // Null when the template has no control with that ID. The command is sent all the same, so
        // Return still reaches OnOK.
        const HWND button = ::GetDlgItem(m_hWnd, m_nDefaultId);
        SendMessage(WM_COMMAND, MAKEWPARAM(m_nDefaultId, BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
    }
    return FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) {  // a dialog is closed by its own code only: the request is a cancel
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // A control that is already bound is skipped, so each later UpdateData can run the same
    // exchange again without a second binding.
    if (!pDX || !pDX->m_pDlgWnd || rControl.m_hWnd) return;
    if (!rControl.SubclassDlgItem(static_cast<UINT>(nIDC), pDX->m_pDlgWnd)) {
        std::fprintf(stderr, "dialog: no control %d to bind\n", nIDC);
        pDX->m_bFailed = true;
    }
}
