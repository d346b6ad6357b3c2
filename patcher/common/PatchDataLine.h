#pragma once
// The patch programs' line reader for text files such as "version.cfg": one logical line per
// call, with blank runs folded and '*' comment lines skipped.
#include <kv/base/Win32Types.h>

#include <cstdio>

namespace patcher {

constexpr int kPatchLineChars = 4095;                 // the longest line
constexpr int kPatchLineBytes = kPatchLineChars + 1;  // with its NUL

// Reads the next line into szLine. A line ends at LF or at the end of the file. Every run of
// blanks, tabs, VT, FF and CR becomes one blank: a leading run gives one leading blank, a trailing
// run leaves nothing. A line whose first stored character is '*' is skipped. The text is always
// NUL-terminated. Returns the number of characters stored: 0 for an empty or all-blank line and
// at the end of the file, -1 for a line of more than 4095 characters (the file then stands just
// after the character that did not fit). byKey 0 reads plain text; any other key reads every
// character as two upper-case hexadecimal digits of the character XOR the key, and a digit pair
// that is cut off or not hexadecimal ends the file.
[[nodiscard]] int ReadDataLine(FILE* pFile, char (&szLine)[kPatchLineBytes], BYTE byKey);

}  // namespace patcher
