/*
 * Formats physics messages and the rigid-body library's error, debug and message reports into
 * single lines and hands each to a window synchronously.
 */
#include "physics/world/PhysicLog.h"

#include <kv/win32/Message.h>
#include <ode/ode.h>

#include <cstdio>

#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"

namespace {

void SendLine(const char* szKind, int nNumber, const char* szFormat, va_list args) {
    // The longest prefix, "ODE INTERNAL ERROR -2147483648: ", is 32 characters, so 447 characters
    // of text still fit the 512-byte line.
    char szText[448];
    std::vsnprintf(szText, sizeof szText, szFormat, args);
    PhysicLog(g_hMainWnd, "ODE %s %d: %s", szKind, nNumber, szText);
}

void OnOdeError(int nNumber, const char* szFormat, va_list args) {
    SendLine("Error", nNumber, szFormat, args);
}
void OnOdeDebug(int nNumber, const char* szFormat, va_list args) {
    SendLine("INTERNAL ERROR", nNumber, szFormat, args);
}
void OnOdeMessage(int nNumber, const char* szFormat, va_list args) {
    SendLine("Message", nNumber, szFormat, args);
}

}  // namespace

void PhysicLog(HWND hWnd, const char* szFormat, ...) {
    if (hWnd == nullptr) return;
    char szLine[512];
    va_list args;
    va_start(args, szFormat);
    std::vsnprintf(szLine, sizeof szLine, szFormat, args);
    va_end(args);
    // SendMessageA returns only after the window has handled the line, so a pointer to this stack
    // buffer is enough; a posted message would outlive it.
    SendMessageA(hWnd, WM_LOG_MESSAGE, reinterpret_cast<WPARAM>(szLine), kPhysicLogChannel);
}

void InstallOdeLogHandlers() {
    dSetErrorHandler(&OnOdeError);
    dSetDebugHandler(&OnOdeDebug);
    dSetMessageHandler(&OnOdeMessage);
}
