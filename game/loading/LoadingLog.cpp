#include "game/loading/LoadingLog.h"

#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"

#include <kv/win32/Message.h>

#include <cstdarg>
#include <cstdio>

namespace {
constexpr LPARAM kSystemChannel = 0x8C8;
}  // namespace

void LoadingLog(const char* szFormat, ...) {
    if (g_hMainWnd == nullptr) return;
    char szLine[1024];
    va_list args;
    va_start(args, szFormat);
    std::vsnprintf(szLine, sizeof szLine, szFormat, args);
    va_end(args);
    SendMessageA(g_hMainWnd, WM_LOG_MESSAGE, reinterpret_cast<WPARAM>(szLine), kSystemChannel);
}
