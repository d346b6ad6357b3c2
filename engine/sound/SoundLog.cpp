/*
 * Formats a line into a 512-byte stack buffer, cutting longer text; SendMessageA returns only
 * after the window has handled it, so the buffer outlives its use.
 */
#include "engine/sound/SoundLog.h"

#include "engine/services/GameMessages.h"

#include <kv/win32/Message.h>

#include <cstdarg>
#include <cstdio>

void SoundLog(HWND hWnd, const char* szFormat, ...) {
    if (hWnd == nullptr) return;
    char szLine[512];
    va_list args;
    va_start(args, szFormat);
    std::vsnprintf(szLine, sizeof szLine, szFormat, args);
    va_end(args);
    SendMessageA(hWnd, WM_LOG_MESSAGE, reinterpret_cast<WPARAM>(szLine), kSoundLogChannel);
}
