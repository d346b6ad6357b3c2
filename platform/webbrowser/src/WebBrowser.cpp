// The COM-shaped entry points and the choice of the browser backend.
#include <kv/base/Config.h>
#include <kv/webbrowser/WebBrowser.h>

#include <cstring>
#include <memory>
#include <optional>

#include "ExternalBrowser.h"

const CLSID CLSID_InternetExplorer = {
    0x0002DF01, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IWebBrowser2 = {0xD30C1661, 0xCDAF, 0x11D0, {0x8A, 0x3E, 0x00, 0xC0, 0x4F, 0xC9, 0xE2, 0x6E}};

bool operator==(const GUID& a, const GUID& b) {
    // Data4 is an array member, so sizeof gives its full 8 bytes and not a pointer's size.
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

void VariantInit(VARIANT* pVariant) {
    if (pVariant != nullptr) pVariant->vt = VT_EMPTY;
}

namespace {

// Main thread only, as every caller of the layer's browser.
std::optional<platform::webbrowser::CBrowserSettings> s_testSettings;

platform::webbrowser::CBrowserSettings EnvironmentSettings() {
    platform::webbrowser::CBrowserSettings settings;
    // Only the exact lower-case word "external" selects the backend; any other value means none.
    settings.bExternal = std::strcmp(platform::GetSetting("KV_WEB_BROWSER", "none"), "external") == 0;
    settings.strChargeHost = platform::GetSetting("KV_CHARGE_HOST", "");
    return settings;
}

platform::webbrowser::CBrowserSettings CurrentSettings() {
    // A test's settings replace the environment's as a whole, not field by field.
    return s_testSettings ? *s_testSettings : EnvironmentSettings();
}

}  // namespace

void platform::webbrowser::SetBrowserSettingsForTests(const CBrowserSettings* pSettings) {
    // The struct is copied, so a later change needs another call to take effect. The copy still
    // holds the caller's pOpened pointer, whose list must outlive its use.
    if (pSettings != nullptr)
        s_testSettings = *pSettings;
    else
        s_testSettings.reset();
}

std::string platform::webbrowser::GetChargeHost() {
    return CurrentSettings().strChargeHost;
}

HRESULT CoInitialize(void*) {
    return S_OK;
}

void CoUninitialize() {}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* pOuter, DWORD, const IID& iid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    const platform::webbrowser::CBrowserSettings settings = CurrentSettings();
    // Class and backend are tested first: with the none backend even an outer object or a foreign
    // interface gives REGDB_E_CLASSNOTREG.
    if (!(clsid == CLSID_InternetExplorer) || !settings.bExternal) return REGDB_E_CLASSNOTREG;
    if (pOuter != nullptr) return CLASS_E_NOAGGREGATION;
    // The pointer is stored as IWebBrowser2*, the type the caller casts the void* back to. The
    // object keeps its own copy of the settings, so later changes do not reach it.
    if (!(iid == IID_IWebBrowser2)) return E_NOINTERFACE;
    *ppv = static_cast<IWebBrowser2*>(new platform::webbrowser::CExternalBrowser(settings));
    return S_OK;
}

BSTR SysAllocString(const OLECHAR* szText) {
    if (szText == nullptr) return nullptr;
    std::size_t n = 0;
    while (szText[n] != 0) ++n;
    // One more unit for the terminator: "ab" plus one Hangul syllable counts n = 3 and allocates
    // 4. No length is stored before the text.
    auto* p = new OLECHAR[n + 1];
    std::memcpy(p, szText, (n + 1) * sizeof(OLECHAR));
    return p;
}

void SysFreeString(BSTR szText) {
    // Must match the new[] in SysAllocString; a null pointer is allowed.
    delete[] szText;
}
