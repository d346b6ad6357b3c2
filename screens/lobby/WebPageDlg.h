#pragma once
// The charge page (g_pWebPageDlg, "WEB", style 0x52, id 1400, 550 x 600, placed at (55, 55) by the
// UI manager): shown, it opens the platform's browser (g_WebBrowserWnd) once on the charge address
// of the logged-in account and shows it, keeping it over (box left + 30, box top + 60), 467 x 511;
// hidden, it hides the browser; its close button closes the browser, so the next show navigates
// anew. Any other state asks the server for the cash state. While it is shown, pointer moves and
// presses outside it reach no window behind it. Main thread only.
//
// The address is "https://" KV_CHARGE_HOST "/ZqChargeCash/ZqCash.asp?ZQID=" user id "&CHID=KORV",
// the user id converted from the code page to UTF-8 and percent-encoded. The page gets nothing but
// the id and must authenticate the account itself. Without a charge host, a session or a user id
// that converts, no browser is made and the box stays empty.
#include <kv/base/Win32Types.h>

#include <string>

#include "ui/toolkit/BaseDlg.h"

class CRenderer;

class CWebPageDlg : public CBaseDlg {
public:
    static constexpr int kScreenId = 1400;
    static constexpr DWORD kScreenStyle = 0x52;
    static constexpr int kBrowserLeft = 30, kBrowserTop = 60;
    static constexpr int kBrowserWidth = 467, kBrowserHeight = 511;
    // The browser is made taller than it is kept: each frame sizes it again.
    static constexpr int kCreatedHeight = 620;
    static constexpr int kCashStateKind = 1113;

    CWebPageDlg();
    ~CWebPageDlg() override;

    // The empty box. 0 when it is not created.
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);

    // 5: the browser made (once) and shown; 0: a shown browser hidden; any other value: the cash
    // state asked for (0x7800, kind 1113) when a session exists. Then the base's.
    int SetState(int nState) override;
    // Disabled or hidden: 1. Enter hides the page first. A pointer move or left press outside the
    // box: 2 (swallowed). Then the base's.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's first (2 returns 2); the close button hides the page and closes the browser. The
    // base's result.
    int OnCommand(int nKind, int nId, int a, int b) override;
    // The base's (3 when hidden); disabled: 1; otherwise the browser follows the box and is sized
    // 467 x 511.
    int Render(CRenderer* pDevice) override;

    // The charge address for the user id (text of the code page) on the host; false, out
    // untouched, when the host is not a bare host name or the id does not convert.
    [[nodiscard]] static bool BuildChargeAddress(const std::string& strHost, const char* szUserId,
                                                 std::u16string& address);
};

extern CWebPageDlg* g_pWebPageDlg;
