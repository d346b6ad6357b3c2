#pragma once
// Reads the data tables: one logical line per call, stored as plain text or, with a key, every
// character as two upper-case hexadecimal digits of the character XOR the key.
#include <kv/base/Win32Types.h>

#include <cstdio>

constexpr int kDataLineBytes = 8192;  // a line of at most 8191 characters and its NUL

// Reads the next line that does not start with '*'. Runs of blanks, tabs, VT, FF and CR become
// one blank, white space at the end disappears. Returns the length (text NUL-terminated); 0 for an
// empty line and at the end of a plain file; -1 at the end of a keyed file (also inside a line)
// and for a line longer than 8191 characters. byKey 0 reads plain text.
[[nodiscard]] int ReadDataLine(FILE* pFile, char (&szBuffer)[kDataLineBytes], BYTE byKey);
