#pragma once
// Log lines of the physics code: WM_LOG_MESSAGE to the main window on the Physics channel. The
// rigid-body library's error, debug and message handlers write here too.
#include <kv/base/Win32Types.h>

#include <cstdarg>

inline constexpr LPARAM kPhysicLogChannel = 0x8CA;

// Formats and sends one line to hWnd (nothing without a window). A line sent from the loading
// thread waits for the main thread, so never call it while holding a lock the main thread takes.
void PhysicLog(HWND hWnd, const char* szFormat, ...) __attribute__((format(printf, 2, 3)));

// Points the rigid-body library's error, debug and message handlers at PhysicLog with
// g_hMainWnd: one line "ODE <kind> <number>: <text>" each.
void InstallOdeLogHandlers();
