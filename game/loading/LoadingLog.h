#pragma once
// Log lines of the loading code: WM_LOG_MESSAGE to g_hMainWnd, on the System channel unless a
// channel is given. From the loading thread each line waits until the main thread has handled it.

inline constexpr long kLoadingLogPhysics = 0x8CA;
inline constexpr long kLoadingLogGame = 0x8CB;

// Formats and sends one line of at most 1023 characters; nothing without a main window.
void LoadingLog(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
// The same on the given channel.
void LoadingLogTo(long nChannel, const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
