#pragma once
// Log lines of the loading code: WM_LOG_MESSAGE to g_hMainWnd on the System channel. From the
// loading thread each line waits until the main thread has handled it.

// Formats and sends one line of at most 1023 characters; nothing without a main window.
void LoadingLog(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
