#pragma once
// The window messages of the two patch programs: what the downloader, the extraction and the patch
// thread post to the dialog's window. lParam is 0 in every message; wParam carries a size in bytes
// (32-bit unsigned) or 0.
#include <kv/win32/Message.h>

constexpr UINT WM_DOWNLOAD_BEGIN = WM_USER + 1100;     // wParam: the total size
constexpr UINT WM_DOWNLOAD_PROGRESS = WM_USER + 1110;  // wParam: bytes received so far
constexpr UINT WM_DOWNLOAD_DONE = WM_USER + 1120;
constexpr UINT WM_DOWNLOAD_ABORT = WM_USER + 1130;
constexpr UINT WM_EXTRACT_BEGIN = WM_USER + 2100;     // wParam: the entry's uncompressed size
constexpr UINT WM_EXTRACT_PROGRESS = WM_USER + 2110;  // wParam: bytes of the entry written so far
constexpr UINT WM_EXTRACT_DONE = WM_USER + 2120;
constexpr UINT WM_EXTRACT_ABORT = WM_USER + 2130;
constexpr UINT WM_PATCH_DELETING = WM_USER + 3110;
constexpr UINT WM_PATCH_DONE = WM_USER + 3120;
constexpr UINT WM_PATCH_FAILED = WM_USER + 3130;
constexpr UINT WM_START_CLIENT = WM_USER + 3140;
constexpr UINT WM_START_UPDATER = 0x7EC6;
