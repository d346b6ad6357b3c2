/*
 * Cursor scanners for zero-terminated text. ReadWord relies on SkipSpaces to reach its word and
 * leaves the cursor on the character that ended it, so calls can be chained.
 */
#include "game/tables/TextScan.h"

#include <cstring>

namespace {

bool IsSpace(char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

}  // namespace

void SkipSpaces(const char*& rpCursor) {
    if (!rpCursor) return;
    while (IsSpace(*rpCursor)) ++rpCursor;
}

const char* ReadWord(const char* pCursor, char* szOut, std::size_t nOutSize, bool bLowercase) {
    if (!szOut || nOutSize == 0) return pCursor;
    szOut[0] = '\0';
    if (!pCursor) return nullptr;
    SkipSpaces(pCursor);
    std::size_t nStored = 0;
    for (; *pCursor != '\0' && !IsSpace(*pCursor); ++pCursor) {
        // One byte stays reserved for the NUL: with nOutSize 4, "abcdef" is stored as "abc" while
        // the cursor still moves past the "f".
        if (nStored + 1 >= nOutSize) continue;  // a longer word is passed over, never written past
        char c = *pCursor;
        if (bLowercase && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        szOut[nStored++] = c;
    }
    szOut[nStored] = '\0';
    return pCursor;
}

char* TrimSpaces(char* szText) {
    if (!szText) return nullptr;
    std::size_t nStart = 0;
    while (szText[nStart] == ' ') ++nStart;
    std::size_t nLength = std::strlen(szText + nStart);
    while (nLength > 0 && szText[nStart + nLength - 1] == ' ') --nLength;
    // Source and destination overlap in the same buffer, which memcpy does not allow.
    std::memmove(szText, szText + nStart, nLength);
    szText[nLength] = '\0';
    return szText;
}
