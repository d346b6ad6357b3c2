/*
 * Checks, records and launches the navigations of one browser object. Navigate turns the wide
 * address into UTF-8, tests it against the charge host, then either appends it to the test's list
 * or spawns the browser program. Started process ids gather in one list shared by all browser
 * objects; it is swept before each new start and emptied by WaitForStartedPrograms. Quit sets a
 * flag that makes the later calls fail, while programs already started run on.
 */
#include "ExternalBrowser.h"

#include <kv/text/CodePage.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <utility>
#include <vector>

extern char** environ;

namespace {

// The browser programs started and not yet waited for. Main thread only.
std::vector<pid_t> s_started;

// Collects the programs that ended, so none stays behind as a zombie.
void ReapEnded() {
    for (auto it = s_started.begin(); it != s_started.end();) {
        int nStatus = 0;
        const pid_t r = waitpid(*it, &nStatus, WNOHANG);
        // 0 means still running, so the entry stays; an ended program or a waitpid error drops it.
        // erase returns the next element, so there is no extra step forward.
        it = r == 0 ? it + 1 : s_started.erase(it);
    }
}

// The wide address as UTF-8; false for an address that does not convert.
bool ToUtf8(const OLECHAR* szWide, std::string& out) {
    // The length -1 makes the conversion run to the terminator and count it; this first call only
    // measures.
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, szWide, -1, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0) return false;
    std::string s(static_cast<std::size_t>(nBytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, szWide, -1, s.data(), nBytes, nullptr, nullptr) != nBytes)
        return false;
    s.pop_back();  // the terminator
    out = std::move(s);
    return true;
}

}  // namespace

namespace platform::webbrowser {

bool StartBrowserProgram(const std::string& strProgram, const std::string& strUrl) {
    ReapEnded();
    // argv needs writable char pointers, hence the local copies; they have to outlive the spawn
    // call.
    std::string program = strProgram, url = strUrl;
    char* argv[] = {program.data(), url.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns an error number instead of setting errno. On failure the pid is not
    // recorded, so nothing waits for it.
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    s_started.push_back(pid);
    return true;
}

void WaitForStartedPrograms() {
    for (const pid_t pid : s_started) {
        int nStatus = 0;
        // Only an interrupted wait is repeated; any other error moves on to the next program.
        while (waitpid(pid, &nStatus, 0) < 0 && errno == EINTR) {
        }
    }
    // A collected pid may be reused by the system, so it must not be waited for a second time.
    s_started.clear();
}

CExternalBrowser::CExternalBrowser(CBrowserSettings settings) : m_settings(std::move(settings)) {}

HRESULT CExternalBrowser::Alive() const {
    return m_bQuit ? E_FAIL : S_OK;
}

HRESULT CExternalBrowser::put_Width(long nWidth) {
    if (m_bQuit) return E_FAIL;
    m_nWidth = nWidth;
    return S_OK;
}
HRESULT CExternalBrowser::put_Height(long nHeight) {
    if (m_bQuit) return E_FAIL;
    m_nHeight = nHeight;
    return S_OK;
}
HRESULT CExternalBrowser::put_Left(long nLeft) {
    if (m_bQuit) return E_FAIL;
    m_nLeft = nLeft;
    return S_OK;
}
HRESULT CExternalBrowser::put_Top(long nTop) {
    if (m_bQuit) return E_FAIL;
    m_nTop = nTop;
    return S_OK;
}
HRESULT CExternalBrowser::put_ToolBar(int) {
    return Alive();
}
HRESULT CExternalBrowser::put_MenuBar(VARIANT_BOOL) {
    return Alive();
}
HRESULT CExternalBrowser::put_AddressBar(VARIANT_BOOL) {
    return Alive();
}
HRESULT CExternalBrowser::put_StatusBar(VARIANT_BOOL) {
    return Alive();
}
HRESULT CExternalBrowser::put_Visible(VARIANT_BOOL bValue) {
    if (m_bQuit) return E_FAIL;
    // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE; any other value counts as visible.
    m_bVisible = bValue != VARIANT_FALSE;
    return S_OK;
}
HRESULT CExternalBrowser::get_HWND(SHANDLE_PTR* pHwnd) {
    // Tested before the quit flag, so a null pointer gives E_POINTER even after Quit.
    if (pHwnd == nullptr) return E_POINTER;
    if (m_bQuit) return E_FAIL;
    // The object's own address: unique while it lives, and no window of the layer.
    *pHwnd = reinterpret_cast<SHANDLE_PTR>(this);
    return S_OK;
}
HRESULT CExternalBrowser::put_Offline(VARIANT_BOOL) {
    return Alive();
}
HRESULT CExternalBrowser::put_RegisterAsBrowser(VARIANT_BOOL) {
    return Alive();
}
HRESULT CExternalBrowser::put_RegisterAsDropTarget(VARIANT_BOOL) {
    return Alive();
}
HRESULT CExternalBrowser::put_Silent(VARIANT_BOOL) {
    return Alive();
}

HRESULT CExternalBrowser::Navigate(BSTR szUrl, VARIANT*, VARIANT*, VARIANT*, VARIANT*) {
    if (szUrl == nullptr) return E_POINTER;
    if (m_bQuit) return E_FAIL;
    std::string url;
    // Conversion comes first because the address check reads UTF-8. An empty charge host is
    // invalid there, so every address is then refused.
    if (!ToUtf8(szUrl, url) || !IsChargeAddress(url, m_settings.strChargeHost)) return E_INVALIDARG;
    if (m_settings.pOpened != nullptr) {
        m_settings.pOpened->push_back(url);
        return S_OK;
    }
    // S_OK says that the program was started; its exit status is not looked at.
    return StartBrowserProgram(m_settings.strProgram, url) ? S_OK : E_FAIL;
}

HRESULT CExternalBrowser::Quit() {
    if (m_bQuit) return E_FAIL;
    m_bQuit = true;
    m_bVisible = false;
    return S_OK;
}

}  // namespace platform::webbrowser
