/*
 * Filters a table file, character by character, into one buffer. ReadStored undoes the key, and
 * ReadDataLine folds white space and keeps reading past lines that begin with '*'.
 */
#include "net/data/DataLine.h"

namespace {

constexpr int kEnd = -1;

// Upper-case letters only: 'A' is 65, and 65 - 55 gives 10.
int HexDigitValue(int c) {
    return c <= 0x40 ? c - '0' : c - 55;
}

// The next stored character, or kEnd at the end of the file (keyed: on either digit).
int ReadStored(FILE* pFile, BYTE byKey) {
    const int c1 = std::fgetc(pFile);
    if (byKey == 0) return c1 == EOF ? kEnd : c1;
    if (c1 == EOF) return kEnd;
    const int c2 = std::fgetc(pFile);
    if (c2 == EOF) return kEnd;
    return ((HexDigitValue(c1) * 16 + HexDigitValue(c2)) & 0xFF) ^ byKey;
}

bool IsBlank(int c) {
    return c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == ' ';
}

}  // namespace

int ReadDataLine(FILE* pFile, char (&szBuffer)[kDataLineBytes], BYTE byKey) {
    if (!pFile) return byKey ? -1 : 0;
    for (;;) {
        int nLength = 0;
        bool bPendingBlank = false;
        for (;;) {
            const int c = ReadStored(pFile, byKey);
            if (c == kEnd) {
                if (byKey) return -1;
                break;
            }
            if (c == '\n') break;
            if (IsBlank(c)) {
                bPendingBlank = true;
                continue;
            }
            // A blank is written only together with the character after it, which drops trailing
            // ones.
            const int nNeeded = bPendingBlank ? 2 : 1;
            if (nLength + nNeeded > kDataLineBytes - 1) return -1;
            if (bPendingBlank) szBuffer[nLength++] = ' ';
            szBuffer[nLength++] = static_cast<char>(c);
            bPendingBlank = false;
        }
        szBuffer[nLength] = '\0';
        if (nLength == 0) return 0;
        // Leading white space has become a blank by now, so an indented '*' does not hide the
        // line.
        if (szBuffer[0] != '*') return nLength;
    }
}
