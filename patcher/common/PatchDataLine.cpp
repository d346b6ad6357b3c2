#include "patcher/common/PatchDataLine.h"

namespace patcher {

namespace {

int PatchHexDigit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The next character of the file, EOF at its end (or at a broken digit pair of a keyed file).
int NextPatchChar(FILE* pFile, BYTE byKey) {
    const int c = std::fgetc(pFile);
    if (byKey == 0 || c == EOF) return c;
    const int hi = PatchHexDigit(c);
    const int lo = PatchHexDigit(std::fgetc(pFile));
    if (hi < 0 || lo < 0) {
        (void)std::fseek(pFile, 0, SEEK_END);  // the rest of a damaged keyed file is not read
        return EOF;
    }
    return ((hi << 4) | lo) ^ byKey;
}

bool IsPatchBlank(int c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int ReadDataLine(FILE* pFile, char (&szLine)[kPatchLineBytes], BYTE byKey) {
    szLine[0] = '\0';
    if (!pFile) return 0;
    for (;;) {
        int nStored = 0;
        bool bBlankPending = false;
        bool bComment = false;
        int c = NextPatchChar(pFile, byKey);
        if (c == EOF) return 0;
        for (; c != EOF && c != '\n'; c = NextPatchChar(pFile, byKey)) {
            if (bComment) continue;  // the rest of a '*' line
            if (IsPatchBlank(c)) {
                bBlankPending = true;
                continue;
            }
            const int nNeeded = bBlankPending ? 2 : 1;
            if (nStored + nNeeded > kPatchLineChars) {
                szLine[nStored] = '\0';
                return -1;
            }
            if (bBlankPending) szLine[nStored++] = ' ';
            bBlankPending = false;
            if (nStored == 0 && c == '*') {
                bComment = true;
                continue;
            }
            szLine[nStored++] = static_cast<char>(c);
        }
        if (bComment) {
            if (c == EOF) return 0;
            continue;
        }
        szLine[nStored] = '\0';
        return nStored;
    }
}

}  // namespace patcher
