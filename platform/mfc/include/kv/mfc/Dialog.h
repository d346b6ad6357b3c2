#pragma once
// CDialog: a modal dialog made from a DIALOG resource (kv/mfc/DialogTemplate.h). DoModal creates the
// popup and its controls, runs OnInitDialog (which binds the members to the controls through
// DoDataExchange), then reads messages with GetMessageA, giving each to PreTranslateMessage before
// it is translated and dispatched, until the dialog's own code calls EndDialog. The window is then
// destroyed, with what is still queued for it, and DoModal returns EndDialog's result. A closing
// request (WM_CLOSE, WM_SYSCOMMAND SC_CLOSE) becomes IDCANCEL, which reaches OnCancel through the
// map; a dialog that must not close yet handles WM_CLOSE or overrides OnCancel.
#include <kv/mfc/Wnd.h>
#include <kv/win32/MessageBox.h>  // IDOK, IDCANCEL

class CDialog;

class CDataExchange {
public:
    CDataExchange(CDialog* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;
    CDialog* m_pDlgWnd;
    bool m_bFailed = false;  // a control could not be bound
};

// Binds rControl to the dialog's control nIDC (once); a missing control fails the exchange.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // EndDialog's result; -1 when the template is missing or bad or the window cannot be made (the
    // reason goes to stderr). WM_QUIT ends the loop as well (-1), and is posted again for the
    // caller's loop.
    virtual int DoModal();
    // Default: UpdateData(FALSE), TRUE.
    virtual BOOL OnInitDialog();
    void EndDialog(int nResult);
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    // Enter sends a click of the default button (IDOK when the template names none), Esc the
    // IDCANCEL command, to the dialog; TRUE for both.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();      // EndDialog(IDOK)
    virtual void OnCancel();  // EndDialog(IDCANCEL)

    UINT m_nIDHelp;

    DECLARE_MESSAGE_MAP()

private:
    bool CreateFromTemplate();
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    bool m_bEnded = false;
    int m_nResult = 0;
    int m_nDefaultId = IDOK;
    bool m_showAfterInit = false;
};
