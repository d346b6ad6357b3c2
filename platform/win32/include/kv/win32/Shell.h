#pragma once
// The shell's file operation, delete only: removing old files and folders of the installation.
#include <kv/base/Win32Types.h>

using FILEOP_FLAGS = WORD;
constexpr UINT FO_MOVE = 0x0001;
constexpr UINT FO_COPY = 0x0002;
constexpr UINT FO_DELETE = 0x0003;
constexpr UINT FO_RENAME = 0x0004;
constexpr FILEOP_FLAGS FOF_SILENT = 0x0004;
constexpr FILEOP_FLAGS FOF_NOCONFIRMATION = 0x0010;
constexpr FILEOP_FLAGS FOF_ALLOWUNDO = 0x0040;
constexpr FILEOP_FLAGS FOF_NOERRORUI = 0x0400;

struct SHFILEOPSTRUCTA {
    HWND hwnd;
    UINT wFunc;
    LPCSTR pFrom;  // one or more names, each ended by '\0', the list by a second '\0'
    LPCSTR pTo;
    FILEOP_FLAGS fFlags;
    BOOL fAnyOperationsAborted;
    LPVOID hNameMappings;
    LPCSTR lpszProgressTitle;
};

// FO_DELETE removes each named file or folder with everything below it, never following a
// symbolic link, and only inside the installation: a name outside it, empty, a drive root or
// climbing out with ".." is refused and nothing of it is touched. Names that do not exist are no
// error. 0 when every name is gone; otherwise ERROR_ACCESS_DENIED (refused or not removable).
// Other operations are not provided: ERROR_INVALID_FUNCTION. No dialog is ever shown.
[[nodiscard]] int SHFileOperationA(SHFILEOPSTRUCTA* lpFileOp);
