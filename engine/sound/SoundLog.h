#pragma once
// Log lines of the sound code: WM_LOG_MESSAGE to the main window on the Game channel.
#include <kv/base/Win32Types.h>

inline constexpr LPARAM kSoundLogChannel = 0x8CB;

// Formats and sends one line to hWnd (nothing without a window). Never call it while holding the
// sound lock: a line sent from the loading thread waits for the main thread.
void SoundLog(HWND hWnd, const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
