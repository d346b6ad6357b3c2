#pragma once
// The external backend's browser object: it records what the game asks of the browser window and
// starts the desktop's browser program on each navigation to the charge host.
#include <kv/webbrowser/WebBrowser.h>

namespace platform::webbrowser {

class CExternalBrowser final : public platform::CComObject<IWebBrowser2> {
public:
    explicit CExternalBrowser(CBrowserSettings settings);

    HRESULT put_Width(long nWidth) override;
    HRESULT put_Height(long nHeight) override;
    HRESULT put_Left(long nLeft) override;
    HRESULT put_Top(long nTop) override;
    HRESULT put_ToolBar(int nValue) override;
    HRESULT put_MenuBar(VARIANT_BOOL bValue) override;
    HRESULT put_AddressBar(VARIANT_BOOL bValue) override;
    HRESULT put_StatusBar(VARIANT_BOOL bValue) override;
    HRESULT put_Visible(VARIANT_BOOL bValue) override;
    HRESULT get_HWND(SHANDLE_PTR* pHwnd) override;
    HRESULT put_Offline(VARIANT_BOOL bValue) override;
    HRESULT put_RegisterAsBrowser(VARIANT_BOOL bValue) override;
    HRESULT put_RegisterAsDropTarget(VARIANT_BOOL bValue) override;
    HRESULT put_Silent(VARIANT_BOOL bValue) override;
    HRESULT Navigate(BSTR szUrl, VARIANT* pFlags, VARIANT* pTarget, VARIANT* pPostData,
                     VARIANT* pHeaders) override;
    HRESULT Quit() override;

private:
    // S_OK, or E_FAIL after Quit.
    [[nodiscard]] HRESULT Alive() const;

    CBrowserSettings m_settings;
    long m_nWidth = 0, m_nHeight = 0, m_nLeft = 0, m_nTop = 0;
    bool m_bVisible = false;
    bool m_bQuit = false;
};

// Starts the program with the address as its one argument, without a shell. False when it could
// not be started.
[[nodiscard]] bool StartBrowserProgram(const std::string& strProgram, const std::string& strUrl);

}  // namespace platform::webbrowser
