/*
 * Formats loading messages and hands them to the main window; both public functions only collect
 * their arguments for SendLine.
 */
#include "game/loading/LoadingLog.h"

#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"

#include <kv/win32/Message.h>

#include <cstdarg>
#include <cstdio>

namespace {

constexpr long kSystemChannel = 0x8C8;

void SendLine(long nChannel, const char* szFormat, va_list args) {
    if (g_hMainWnd == nullptr) return;
    char szLine[1024];
    std::vsnprintf(szLine, sizeof szLine, szFormat, args);
    // The window gets a pointer to this stack buffer, which works because SendMessageA returns
    // only after the message is handled; a posted message would outlive the buffer.
    SendMessageA(g_hMainWnd, WM_LOG_MESSAGE, reinterpret_cast<WPARAM>(szLine), static_cast<LPARAM>(nChannel));
}

}  // namespace

void LoadingLog(const char* szFormat, ...) {
    va_list args;
    va_start(args, szFormat);
    SendLine(kSystemChannel, szFormat, args);
    va_end(args);
}

void LoadingLogTo(long nChannel, const char* szFormat, ...) {
    va_list args;
    va_start(args, szFormat);
    SendLine(nChannel, szFormat, args);
    va_end(args);
}
