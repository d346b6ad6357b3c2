#pragma once
// The window procedure of the main window: idle time, routing to the window manager, the camera
// and the renderer, the log lines, the vehicle weapons, the login connection's socket events, the
// quit messages, focus, keys and mouse. Main thread (other threads log with SendMessageA).
#include "engine/services/GameGlobals.h"
#include "engine/services/IdleTime.h"

#include <kv/base/Win32Types.h>

#include <cstddef>

class CPhysicUnit;

// The log channels of WM_LOG_MESSAGE (lParam).
constexpr LPARAM kLogGVoice = 0x8C7;
constexpr LPARAM kLogSystem = 0x8C8;
constexpr LPARAM kLogPhysics = 0x8CA;
constexpr LPARAM kLogGame = 0x8CB;
constexpr LPARAM kLogNetwork = 0x8CC;
constexpr LPARAM kLogPostMan = 0x8CD;
constexpr LPARAM kLogError = 0x8CF;
constexpr LPARAM kLogSilent = 0x8D1;  // no line anywhere

constexpr std::size_t kLogTextMax = 1024;  // longer texts are dropped

// The position of the last mouse move that reset the idle time; unset until the first move.
struct CIdleMouse {
    int x = 0, y = 0;
    bool bSet = false;
};
extern CIdleMouse g_IdleMouse;
// The camera's distance, changed by the wheel in a level without a local soldier; 0 at start.
extern float g_fViewDistance;

LRESULT PostMan(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Fires the weapon row of the unit at the seat the local player holds; 1.
int OnUnitWeaponFire(CPhysicUnit* pUnit, int nWeaponRow);
void OnMouseMove(WPARAM wParam, LPARAM lParam);
void OnLButtonUp(WPARAM wParam, LPARAM lParam);
void OnRButtonDown(WPARAM wParam, LPARAM lParam);

// The log-line handling of WM_LOG_MESSAGE: formats the line, copies it into g_szStatusText, to
// stderr (as UTF-8) and into the console, and for the Network channel to the HUD while a level is
// loaded and N is held. Nothing for the silent channel, a null text or one over 1024 characters.
void WriteLogLine(const char* szText, LPARAM nChannel);
// Logs a line of the client itself: through the main window when it exists, else directly.
void ClientLog(const char* szText, LPARAM nChannel = kLogSystem);

// Formats a log line as the window procedure does: the stamp "day/month/year minute:hour:second "
// padded to 15 and cut at 22 characters, then the channel's tag and the text. Returns the line's
// length, or -1 for the silent channel and for a null text or one longer than 1024 characters
// (nothing written then). The line is cut to fit nSize.
int FormatLogLine(char* szOut, std::size_t nSize, const char* szText, LPARAM nChannel, const SYSTEMTIME& st);
