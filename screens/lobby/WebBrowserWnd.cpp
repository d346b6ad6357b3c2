/*
 * Drives a browser running in its own process through the IWebBrowser2 automation interface,
 * holding one COM reference to it. Create obtains the reference and sets m_nCreated last; Move,
 * Resize, Show and Hide test both before forwarding to the browser, and Close drops both. Results
 * of the property calls are discarded, so the stored flags and sizes tell what was asked for, not
 * what the browser did.
 */
#include "screens/lobby/WebBrowserWnd.h"

#include <kv/webbrowser/WebBrowser.h>
#include <kv/win32/Window.h>

CWebBrowserWnd g_WebBrowserWnd;

// Gives back the reference instead of deleting, since a COM object's lifetime follows its count;
// unique_ptr never calls this with null.
void CWebBrowserWnd::CReleaser::operator()(IWebBrowser2* p) const {
    (void)p->Release();
}

CWebBrowserWnd::CWebBrowserWnd() = default;

CWebBrowserWnd::~CWebBrowserWnd() = default;

void CWebBrowserWnd::Create(HWND hParent, const WCHAR* szAddress, int nLeft, int nTop, int nWidth,
                            int nHeight) {
    (void)CoInitialize(nullptr);
    void* pv = nullptr;
    if (FAILED(
            CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_LOCAL_SERVER, IID_IWebBrowser2, &pv)) ||
        pv == nullptr)
        return;
    // Takes over the reference CoCreateInstance already counted, so no AddRef is needed.
    m_pBrowser.reset(static_cast<IWebBrowser2*>(pv));
    IWebBrowser2& b = *m_pBrowser;
    (void)b.put_Width(nWidth);
    (void)b.put_Height(nHeight);
    (void)b.put_Left(nLeft);
    (void)b.put_Top(nTop);
    (void)b.put_ToolBar(0);
    (void)b.put_MenuBar(VARIANT_FALSE);
    (void)b.put_AddressBar(VARIANT_FALSE);
    (void)b.put_StatusBar(VARIANT_FALSE);
    (void)b.put_Visible(VARIANT_FALSE);
    SHANDLE_PTR hBrowser = 0;
    if (SUCCEEDED(b.get_HWND(&hBrowser))) m_hBrowser = reinterpret_cast<HWND>(hBrowser);
    (void)b.put_Offline(VARIANT_FALSE);
    (void)b.put_RegisterAsBrowser(VARIANT_FALSE);
    (void)b.put_RegisterAsDropTarget(VARIANT_FALSE);
    (void)b.put_Silent(VARIANT_FALSE);
    BSTR szUrl = SysAllocString(szAddress);
    // One VT_EMPTY variant stands for all four optional Navigate arguments; it owns nothing, so it
    // needs no clearing.
    VARIANT empty;
    VariantInit(&empty);
    (void)b.Navigate(szUrl, &empty, &empty, &empty, &empty);
    // The caller keeps ownership of a BSTR passed as input, so it is freed here.
    SysFreeString(szUrl);
    // The desktop's browser cannot become a child of the game window here: its handle names no
    // window of ours, so the child style is asked for and nothing more.
    m_hParent = hParent;
    (void)SetWindowLongA(m_hBrowser, GWL_STYLE,
                         static_cast<LONG>(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    m_nCreated = 1;
}

void CWebBrowserWnd::Move(int x, int y) {
    if (m_nCreated == 0 || !m_pBrowser) return;
    (void)m_pBrowser->put_Left(x);
    (void)m_pBrowser->put_Top(y);
}

void CWebBrowserWnd::Resize(int nWidth, int nHeight) {
    if (m_nCreated == 0 || !m_pBrowser) return;
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    (void)m_pBrowser->put_Width(nWidth);
    (void)m_pBrowser->put_Height(nHeight);
}

void CWebBrowserWnd::Show() {
    if (m_nCreated == 0 || !m_pBrowser) return;
    (void)m_pBrowser->put_Visible(VARIANT_TRUE);
    if (m_hParent != nullptr) (void)ShowWindow(m_hParent, SW_SHOW);
    m_nVisible = 1;
}

void CWebBrowserWnd::Hide() {
    if (m_nCreated == 0 || !m_pBrowser) return;
    (void)m_pBrowser->put_Visible(VARIANT_FALSE);
    m_nVisible = 0;
}

void CWebBrowserWnd::Close() {
    if (m_nCreated == 0 || !m_pBrowser) return;
    (void)m_pBrowser->Quit();
    // Released only after Quit, which still needs the pointer.
    m_pBrowser.reset();
    m_hBrowser = nullptr;
    m_nCreated = 0;
    m_nVisible = 0;
}
