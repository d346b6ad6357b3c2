/*
 * Puts a web browser window inside a lobby dialog and keeps the two in step. The browser is one
 * global object, so whether it exists and whether it is visible outlive a single show of the
 * dialog. SetState is the hub: Enter in MsgProc and the close button in OnCommand both go through
 * it, and showing the dialog builds the address from the session's account only when no browser
 * exists yet. Render then pushes the dialog's position to the browser, so moving the box needs no
 * code of its own.
 */
#include "screens/lobby/WebPageDlg.h"

#include <kv/text/CodePage.h>
#include <kv/webbrowser/WebBrowser.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <cstdint>
#include <cstdio>

#include "engine/services/GameGlobals.h"
#include "net/session/ClientSession.h"
#include "screens/lobby/WebBrowserWnd.h"
#include "ui/toolkit/GUIThread.h"

CWebPageDlg* g_pWebPageDlg = nullptr;

namespace {

// RFC 3986's unreserved characters stay as they are; every other byte is written %XX.
bool IsUnreserved(unsigned char c) {
    // Spelled-out ranges keep the result independent of the C locale, unlike isalnum.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// The code page's text as UTF-8; false when it does not convert (a lone lead byte, say).
bool CodePageToUtf8(const char* szText, std::string& out) {
    // Length -1 makes both conversions count the terminator: "abc" measures 4, and the final
    // pop_back leaves 3. An empty text measures 1 and converts to an empty string, which is a
    // success.
    const int nWide = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, szText, -1, nullptr, 0);
    if (nWide <= 0) return false;
    std::u16string wide(static_cast<std::size_t>(nWide), u'\0');
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, szText, -1, wide.data(), nWide) != nWide)
        return false;
    const int nBytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0) return false;
    std::string utf8(static_cast<std::size_t>(nBytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, utf8.data(), nBytes, nullptr, nullptr) != nBytes)
        return false;
    utf8.pop_back();  // the terminator
    out = std::move(utf8);
    return true;
}

}  // namespace

CWebPageDlg::CWebPageDlg() = default;

CWebPageDlg::~CWebPageDlg() = default;

int CWebPageDlg::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, 550, 600);
    return CBaseDlg::Create("WEB", kScreenStyle, &rc, nullptr, kScreenId, pDevice) != 0 ? 1 : 0;
}

bool CWebPageDlg::BuildChargeAddress(const std::string& strHost, const char* szUserId,
                                     std::u16string& address) {
    // The host goes into the URL unescaped, so it has to pass the check before any text is joined.
    if (szUserId == nullptr || !platform::webbrowser::IsValidChargeHost(strHost)) return false;
    std::string utf8;
    if (!CodePageToUtf8(szUserId, utf8)) return false;
    std::string url = "https://" + strHost + "/ZqChargeCash/ZqCash.asp?ZQID=";
    for (const char c : utf8) {
        // Without the cast a signed char of 0xEA would widen to a negative int and print as
        // FFFFFFEA. With it the bytes EA B0 80 become "%EA%B0%80".
        const auto u = static_cast<unsigned char>(c);
        if (IsUnreserved(u)) {
            url += c;
        } else {
            char sz[4];
            std::snprintf(sz, sizeof sz, "%%%02X", u);
            url += sz;
        }
    }
    url += "&CHID=KORV";
    address.assign(url.begin(), url.end());  // ASCII by now
    return true;
}

int CWebPageDlg::SetState(int nState) {
    if (nState == kStateShown) {
        if (!g_WebBrowserWnd.IsCreated() && g_pClientSession != nullptr) {
            std::u16string address;
            if (BuildChargeAddress(platform::webbrowser::GetChargeHost(),
                                   g_pClientSession->ownSlot.profile.account, address))
                g_WebBrowserWnd.Create(g_hMainWnd, address.c_str(), m_rcRect.left + kBrowserLeft,
                                       m_rcRect.top + kBrowserTop, kBrowserWidth, kCreatedHeight);
        }
        g_WebBrowserWnd.Show();
    } else if (nState == kStateHidden) {
        if (g_WebBrowserWnd.IsCreated() && g_WebBrowserWnd.IsVisible()) g_WebBrowserWnd.Hide();
    } else if (g_pClientSession != nullptr) {
        (void)g_pClientSession->requests.SendItemRequest(kCashStateKind, 0, 0, 0, 0, "", "");
    }
    return CBaseDlg::SetState(nState);
}

int CWebPageDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    if (msg == WM_KEYDOWN && wParam == VK_RETURN) {
        (void)SetState(kStateHidden);
    } else if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN) {
        // The signed 16-bit cast keeps negative coordinates: 0xFFFB is -5, not 65531, so a point
        // left of the window counts as outside.
        const int x = static_cast<int16_t>(LOWORD(lParam));
        const int y = static_cast<int16_t>(HIWORD(lParam));
        if (!IsPointInside(x, y)) return 2;
    }
    return CBaseDlg::MsgProc(msg, wParam, lParam);
}

int CWebPageDlg::OnCommand(int nKind, int nId, int a, int b) {
    const int nResult = CBaseDlg::OnCommand(nKind, nId, a, b);
    if (nResult == 2) return 2;
    // Enter only hides the browser, so its page survives until the next show; this button also
    // discards it.
    if (nKind == kCommandClicked && nId == kCloseButtonId) {
        (void)SetState(kStateHidden);
        g_WebBrowserWnd.Close();
    }
    return nResult;
}

int CWebPageDlg::Render(CRenderer* pDevice) {
    const int nResult = CBaseDlg::Render(pDevice);
    if (nResult == 3) return 3;
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    if (g_WebBrowserWnd.IsCreated()) {
        // With the box at (55, 55) the browser lands at (85, 115).
        g_WebBrowserWnd.Move(m_rcRect.left + kBrowserLeft, m_rcRect.top + kBrowserTop);
        g_WebBrowserWnd.Resize(kBrowserWidth, kBrowserHeight);
    }
    return nResult;
}
