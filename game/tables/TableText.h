#pragma once
// Copies text read from the data tables into the fixed fields of their records.
#include <kv/text/CodePage.h>

#include <cstddef>
#include <cstring>

// Copies szSource into szDest, cut at N - 1 bytes and always terminated. The tables are CP949
// text, so a cut never keeps the lead byte of a character without its trail byte.
template <std::size_t N>
void CopyTableText(char (&szDest)[N], const char* szSource) {
    static_assert(N > 1);
    if (!szSource) szSource = "";
    std::size_t nLength = strnlen(szSource, N);
    if (nLength > N - 1) {
        // Walk the characters from the start: the byte at the cut is only a lone lead byte when a
        // double-byte character starts right before it.
        std::size_t i = 0;
        while (i < N - 1) {
            const std::size_t nChar =
                IsDBCSLeadByteEx(949, static_cast<unsigned char>(szSource[i])) && szSource[i + 1] != '\0' ? 2
                                                                                                          : 1;
            if (i + nChar > N - 1) break;
            i += nChar;
        }
        nLength = i;
    }
    std::memcpy(szDest, szSource, nLength);
    szDest[nLength] = '\0';
}
