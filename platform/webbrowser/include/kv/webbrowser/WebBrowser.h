#pragma once
// The platform's web browser behind COM-shaped calls. No browser can live inside the game's
// window here, so the browser application is either none (KV_WEB_BROWSER=none, the default: the
// class is not registered and CoCreateInstance fails) or the desktop's own browser beside the game
// window (KV_WEB_BROWSER=external: each Navigate starts "xdg-open <address>" without a shell; size,
// place and visibility are only recorded). Only https addresses on the host KV_CHARGE_HOST names
// are ever opened; with no such host nothing is. Main thread only.
#include <kv/base/ComObject.h>
#include <kv/base/HResult.h>
#include <kv/base/Win32Types.h>

#include <string>
#include <vector>

using OLECHAR = WCHAR;
using BSTR = OLECHAR*;
using VARIANT_BOOL = short;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;
using SHANDLE_PTR = intptr_t;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using CLSID = GUID;
using IID = GUID;
[[nodiscard]] bool operator==(const GUID& a, const GUID& b);

// The browser application's class and its automation interface.
extern const CLSID CLSID_InternetExplorer;
extern const IID IID_IWebBrowser2;

// Only the empty variant is used: Navigate's flags, target, post data and headers are all empty.
constexpr WORD VT_EMPTY = 0;
struct VARIANT {
    WORD vt = VT_EMPTY;
};
void VariantInit(VARIANT* pVariant);

using IUnknown = platform::IUnknownLike;

// The browser application's automation object, with the operations the game calls. Every one
// returns S_OK, or E_POINTER for a null out-pointer; after Quit they return E_FAIL.
class IWebBrowser2 : public platform::IUnknownLike {
public:
    virtual HRESULT put_Width(long nWidth) = 0;
    virtual HRESULT put_Height(long nHeight) = 0;
    virtual HRESULT put_Left(long nLeft) = 0;
    virtual HRESULT put_Top(long nTop) = 0;
    virtual HRESULT put_ToolBar(int nValue) = 0;
    virtual HRESULT put_MenuBar(VARIANT_BOOL bValue) = 0;
    virtual HRESULT put_AddressBar(VARIANT_BOOL bValue) = 0;
    virtual HRESULT put_StatusBar(VARIANT_BOOL bValue) = 0;
    virtual HRESULT put_Visible(VARIANT_BOOL bValue) = 0;
    // The handle of the browser's window: here a dummy that names no window of the layer, so the
    // window calls made on it (SetWindowLongA, SetParent) find nothing and change nothing.
    virtual HRESULT get_HWND(SHANDLE_PTR* pHwnd) = 0;
    virtual HRESULT put_Offline(VARIANT_BOOL bValue) = 0;
    virtual HRESULT put_RegisterAsBrowser(VARIANT_BOOL bValue) = 0;
    virtual HRESULT put_RegisterAsDropTarget(VARIANT_BOOL bValue) = 0;
    virtual HRESULT put_Silent(VARIANT_BOOL bValue) = 0;
    // Opens the address in the desktop's browser when it is an https address on the charge host
    // (S_OK), else opens nothing (E_INVALIDARG); a browser that cannot be started gives E_FAIL.
    // The variants are not read.
    virtual HRESULT Navigate(BSTR szUrl, VARIANT* pFlags, VARIANT* pTarget, VARIANT* pPostData,
                             VARIANT* pHeaders) = 0;
    // Ends the application: later calls fail. The desktop's browser stays open.
    virtual HRESULT Quit() = 0;
};

// S_OK; nothing is to be set up.
HRESULT CoInitialize(void* pReserved);
void CoUninitialize();
// The browser application (CLSID_InternetExplorer, IID_IWebBrowser2) with the external backend:
// S_OK and *ppv set. With the none backend, or for any other class: REGDB_E_CLASSNOTREG; another
// interface: E_NOINTERFACE; an outer object: CLASS_E_NOAGGREGATION; *ppv null on every failure.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* pOuter, DWORD dwClsContext, const IID& iid,
                         void** ppv);

// A copy of the terminated wide text (null for a null text); freed with SysFreeString.
[[nodiscard]] BSTR SysAllocString(const OLECHAR* szText);
void SysFreeString(BSTR szText);

namespace platform::webbrowser {

// What the layer was configured with; from KV_WEB_BROWSER and KV_CHARGE_HOST unless a test set
// its own. szProgram is started by name through PATH ("xdg-open") or by its path.
struct CBrowserSettings {
    bool bExternal = false;
    std::string strChargeHost;
    std::string strProgram = "xdg-open";
    // When set (tests of the screens), the address a navigation would open is appended here and no
    // program starts; every check applies as before.
    std::vector<std::string>* pOpened = nullptr;
};
// Replaces the settings for the rest of the process (null: the environment's again).
void SetBrowserSettingsForTests(const CBrowserSettings* pSettings);

// The charge host the layer opens addresses on (KV_CHARGE_HOST, or a test's); empty when none.
[[nodiscard]] std::string GetChargeHost();
// True when szHost is a bare host name (letters, digits, '-' and '.', optionally ":port"), as
// KV_CHARGE_HOST must be.
[[nodiscard]] bool IsValidChargeHost(const std::string& strHost);
// True when the UTF-8 address is "https://<host>" followed by nothing or by a path, query or
// fragment, with no blank, control character, backslash or "/../" segment, and the host equals
// strHost (letter case ignored). False for an invalid strHost.
[[nodiscard]] bool IsChargeAddress(const std::string& strUrl, const std::string& strHost);
// Waits for every browser program Navigate started to end (the tests read what it recorded).
void WaitForStartedPrograms();

}  // namespace platform::webbrowser
