/*
 * Answers every window call with a fixed result and never changes its state; the first request to
 * show it writes one log line.
 */
#include "ui/manager/RowPlaceholder.h"

#include <kv/win32/Message.h>

#include <cstdio>

#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"

CRowPlaceholder::CRowPlaceholder(UI::EUIRow key) : m_Key(key) {
    m_nState = kStateHidden;
}

int CRowPlaceholder::SetState(int nState) {
    if (nState != kStateShown || m_bLogged) return 1;
    m_bLogged = true;
    constexpr LPARAM kSystemChannel = 0x8C8;
    char szLine[96];
    std::snprintf(szLine, sizeof szLine, "no screen in row: %s", UI::GetRowName(m_Key));
    // SendMessageA returns only after the message is handled, so the line may live on the stack.
    if (g_hMainWnd)
        (void)SendMessageA(g_hMainWnd, WM_LOG_MESSAGE, reinterpret_cast<WPARAM>(szLine), kSystemChannel);
    return 1;
}

int CRowPlaceholder::SetFocus(bool) {
    return 0;
}

int CRowPlaceholder::MsgProc(UINT, WPARAM, LPARAM) {
    return 0;
}

int CRowPlaceholder::Render(CRenderer*) {
    return 3;
}
