#pragma once
// The window messages of the two patch programs: what the downloader, the zip extraction and the
// patch worker post to their dialog. wParam is given per message; lParam is always 0.
#include <kv/win32/Message.h>

constexpr UINT WM_DOWNLOAD_BEGIN = WM_USER + 1100;     // wParam: total size (low 32 bits)
constexpr UINT WM_DOWNLOAD_PROGRESS = WM_USER + 1110;  // wParam: bytes received (low 32 bits)
constexpr UINT WM_DOWNLOAD_DONE = WM_USER + 1120;
constexpr UINT WM_DOWNLOAD_ABORT = WM_USER + 1130;
constexpr UINT WM_EXTRACT_BEGIN = WM_USER + 2100;     // wParam: entry size
constexpr UINT WM_EXTRACT_PROGRESS = WM_USER + 2110;  // wParam: bytes written
constexpr UINT WM_EXTRACT_DONE = WM_USER + 2120;
constexpr UINT WM_EXTRACT_ABORT = WM_USER + 2130;
constexpr UINT WM_PATCH_DELETING = WM_USER + 3110;  // the launcher, before it empties the data folders
constexpr UINT WM_PATCH_DONE = WM_USER + 3120;
constexpr UINT WM_PATCH_FAILED = WM_USER + 3130;
constexpr UINT WM_START_CLIENT = WM_USER + 3140;
constexpr UINT WM_START_UPDATER = 0x7EC6;  // 32454, the launcher dialog to itself; not WM_USER-based

static_assert(WM_START_UPDATER == 32454);
