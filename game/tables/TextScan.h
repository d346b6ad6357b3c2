#pragma once
// The small text scanners of the data tables and of the chat code. Blanks here are ' ' and the
// control characters 9 to 13 unless a function says otherwise; bytes of 0x80 and above (CP949
// text) are never blanks.
#include <cstddef>

// Advances the caller's cursor over blanks and the control characters 9 to 13; stops at the
// first other character or the NUL. A null cursor stays null.
void SkipSpaces(const char*& rpCursor);

// Skips blanks, then copies one word (up to a blank, a control character 9 to 13 or the end) into
// szOut, lower-casing 'A'..'Z' when bLowercase is set. At most nOutSize - 1 characters are kept,
// the rest of a longer word is passed over. Always terminates szOut (nOutSize > 0) and returns the
// character that ended the word; a null cursor gives an empty szOut and null.
const char* ReadWord(const char* pCursor, char* szOut, std::size_t nOutSize, bool bLowercase);

// In place: removes leading blanks (moving the rest down) and trailing blanks. Only the blank
// character 32 counts; tabs stay. Returns szText (null stays null).
char* TrimSpaces(char* szText);
