#pragma once
// Where a patch program runs: the folder that holds it, which is the installation it patches.
#include <cstddef>

constexpr std::size_t kExeDirBytes = 1024;  // g_szExeDir and g_szCmdLine, with their NUL

// The folder of the running program, without a trailing backslash; and the program's command
// line, cut to 1023 characters. Each patch program defines its own pair; the worker makes
// g_szExeDir its current folder, and extraction writes below it.
extern char g_szExeDir[kExeDirBytes];
extern char g_szCmdLine[kExeDirBytes];

// Fills szDir with the running program's path (GetModuleFileNameA) cut before its last
// backslash: Z:\Games\Korvane\KVUpdater.exe gives Z:\Games\Korvane. False, with szDir empty, when
// the path is unknown, does not fit the buffer or has no backslash: a cut path would name a
// different folder.
[[nodiscard]] bool GetExeDirectory(char (&szDir)[kExeDirBytes]);
