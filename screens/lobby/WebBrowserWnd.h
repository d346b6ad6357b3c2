#pragma once
// The platform's web browser application, steered from the game: created once through COM with
// its bars off and invisible, navigated to one address, then moved, sized, shown and hidden until
// it is closed; a close and a new Create start a new application. On this platform the browser
// cannot live inside the game window: it is the desktop's browser beside it (or none at all, when
// the platform refuses the class; then every call but Create does nothing). The one instance is
// g_WebBrowserWnd. Main thread only.
#include <kv/base/Win32Types.h>

#include <memory>

class IWebBrowser2;

class CWebBrowserWnd {
public:
    CWebBrowserWnd();
    // Releases a browser still held.
    ~CWebBrowserWnd();
    CWebBrowserWnd(const CWebBrowserWnd&) = delete;
    CWebBrowserWnd& operator=(const CWebBrowserWnd&) = delete;

    // Makes the browser (size, place, bars off, invisible, not offline, not registered, not a drop
    // target, not silent), navigates to szAddress and remembers hParent as its parent window; the
    // browser stays invisible until Show. Nothing changes when the platform has no browser.
    void Create(HWND hParent, const WCHAR* szAddress, int nLeft, int nTop, int nWidth, int nHeight);
    // Each of these does nothing unless the browser is created.
    void Move(int x, int y);
    void Resize(int nWidth, int nHeight);
    // Browser visible, the parent window shown; visible 1.
    void Show();
    // Browser invisible; visible 0.
    void Hide();
    // Ends the browser application and lets it go; created and visible 0.
    void Close();

    [[nodiscard]] bool IsCreated() const { return m_nCreated != 0; }
    [[nodiscard]] bool IsVisible() const { return m_nVisible != 0; }
    [[nodiscard]] int GetWidth() const { return m_nWidth; }
    [[nodiscard]] int GetHeight() const { return m_nHeight; }
    [[nodiscard]] HWND GetParentWindow() const { return m_hParent; }

private:
    struct CReleaser {
        void operator()(IWebBrowser2* p) const;
    };

    std::unique_ptr<IWebBrowser2, CReleaser> m_pBrowser;
    int m_nWidth = 0;
    int m_nHeight = 0;
    HWND m_hParent = nullptr;
    HWND m_hBrowser = nullptr;  // the browser's own window (a handle of the platform's browser)
    int m_nVisible = 0;
    int m_nCreated = 0;
};

extern CWebBrowserWnd g_WebBrowserWnd;
