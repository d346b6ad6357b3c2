#pragma once
// The data-script syntax of the data tables ("items.bin", "weapondata.bin", "branch.bin",
// "FileCodes.bin"): each line, read through ReadDataLine and trimmed, is classified by its first
// characters; key lines carry "key = value" and the readers take a value's meaning from the
// position of its line within its block, not from its key.
#include "game/tables/Tokenizer.h"
#include "net/data/DataLine.h"

#include <kv/base/Win32Types.h>

#include <cstdio>

enum class EDataLine {
    End,           // the end of the file, a line cut by it or a line too long: ends every reader
    Empty,         // an empty line: ends a reader too, but only drops the row it falls in
    SectionClose,  // "[/"
    SectionOpen,   // "[" (any other): carries no data
    RowOpen,       // "<!": a row of the item table begins
    BlockClose,    // "</"
    BlockOpen,     // "<" (any other): opens a block or a group
    RowEnd,        // "//"
    SlashLine,     // "/" and anything else: inside an item row, judged from its second character
    KeyLine,       // anything else: "key = value"
};

// The kind of a trimmed line; an empty text (or null) is Empty.
[[nodiscard]] EDataLine ClassifyDataLine(const char* szLine);

// True when szLine is exactly "<!--", the first line of every data script.
[[nodiscard]] bool IsDataScriptHeader(const char* szLine);

// Reads the next line with ReadDataLine, trims it (TrimSpaces) and classifies it. End when the
// reader gives -1 (the end of a keyed file, also inside a line, or a line over 8191 characters),
// Empty for an empty line (and the end of a plain file); the buffer is then empty.
[[nodiscard]] EDataLine ReadDataScriptLine(FILE* pFile, char (&szLine)[kDataLineBytes], BYTE byKey);

// The value of a key line: its second "="-field, trimmed; "" when the line has no "=". The
// tokenizer must have "=" as its delimiter; the result lives in it until its next split.
const char* GetDataLineValue(CTokenizer& tokenizer, const char* szLine);

// atoi rules without the overflow: leading blanks, an optional sign, digits; anything else ends
// the number, no digits give 0, values beyond the int range stop at its limits.
[[nodiscard]] int ParseDataInt(const char* szValue);
// atof rules in the C locale whatever the process locale; values beyond the float range stop at
// its largest finite value, and "nan" in any spelling reads as 0 like any other non-number.
[[nodiscard]] float ParseDataFloat(const char* szValue);
// A flag is true exactly when the value begins with "T".
[[nodiscard]] bool IsDataFlag(const char* szValue);
