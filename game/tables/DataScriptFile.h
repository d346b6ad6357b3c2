#pragma once
// Loading one data table at start-up: "items.bin" (kind 0), "branch.bin" (kind 1) and
// "weapondata.bin" (kind 6), in the order items, weapons, branches, since the last two look items
// up. Main thread (or the one thread that loads); the tables are read-only afterwards.
#include <kv/base/Win32Types.h>

#include <cstdio>

constexpr int kDataScriptItems = 0;
constexpr int kDataScriptBranches = 1;
constexpr int kDataScriptWeapons = 6;

// Opens the file (a Windows path, relative to the calling thread's folder) and reads it into
// g_ItemTable or g_BranchData by kind; any other kind reads nothing. An items file whose first line
// is right replaces what g_ItemTable held (CItemTable::Clear first). Returns 1 when the file was
// read; -1 when it cannot be opened, or when its first line is not exactly "<!--": then a message
// box captioned with the file name shows "[LoadDataByScriptFile ]data(%s)" with the line read
// (never the key, which would give the tables away).
[[nodiscard]] int LoadDataByScriptFile(const char* szFileName, int nKind, BYTE byKey);

// The same on an open file; szCaption names it in the message box. The file stays open.
[[nodiscard]] int LoadDataScript(FILE* pFile, const char* szCaption, int nKind, BYTE byKey);
