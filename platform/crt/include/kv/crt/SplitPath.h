#pragma once
// _splitpath and _makepath with Windows semantics: "C:\dir\sub\title.ext" splits into drive "C:",
// dir "\dir\sub\" (with its trailing separator), file name "title" and extension ".ext" (with the
// dot; the last dot of the last component). Both separators, '\' and '/', are recognised.

constexpr int _MAX_PATH = 260;
constexpr int _MAX_DRIVE = 3;
constexpr int _MAX_DIR = 256;
constexpr int _MAX_FNAME = 256;
constexpr int _MAX_EXT = 256;

// Any output may be nullptr. Each output must hold its _MAX_* size and is always terminated;
// a part longer than its buffer is cut at _MAX_* - 1 instead of overflowing.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// Joins the parts into path, which must hold _MAX_PATH bytes: a separator is added after dir when
// it lacks one, and a dot before ext when it lacks one. The result is cut at _MAX_PATH - 1.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);
