#pragma once
// Folder listing with wildcards. The entries of one search are sorted by name ignoring case, so
// "the first one found" is the same on every machine. '*' matches any run of characters, '?' one
// character, letters ignoring case; "*.*" matches every name, with or without a dot. As on
// Windows, "." and ".." are listed for a folder that is not a drive root.
#include <kv/fs/FileTypes.h>

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;  // the last-write time: Linux keeps no creation time
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];  // always empty
};

// Starts a search for lpFileName ("Data\*.pak"); fills the first entry. INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND when the folder is missing.
// Names too long for cFileName are skipped. Close the handle with FindClose.
HANDLE FindFirstFileA(const char* lpFileName, WIN32_FIND_DATAA* lpFindFileData);
// Next entry; FALSE with ERROR_NO_MORE_FILES at the end.
BOOL FindNextFileA(HANDLE hFindFile, WIN32_FIND_DATAA* lpFindFileData);
// Ends a search. FALSE with ERROR_INVALID_HANDLE for a handle FindFirstFileA did not return.
BOOL FindClose(HANDLE hFindFile);
