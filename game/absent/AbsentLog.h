#pragma once
// The one log line an absent subsystem gives when start-up reaches it: on the System channel,
// through the main window, so it is stamped and copied like every other line.
#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"

#include <kv/win32/Message.h>

namespace absent {

inline void LogMissing(const char* szLine) {
    constexpr LPARAM kSystemChannel = 0x8C8;
    if (g_hMainWnd)
        (void)SendMessageA(g_hMainWnd, WM_LOG_MESSAGE, reinterpret_cast<WPARAM>(szLine), kSystemChannel);
}

}  // namespace absent
