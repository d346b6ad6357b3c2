/*
 * Cuts and trims text for fixed buffers, leaving a terminated result in the caller's own memory.
 */
#include "patcher/common/PatchText.h"

#include <kv/text/CodePage.h>

#include <cstring>

namespace patcher {

std::size_t CopyPatchTextWhole(char* dst, std::size_t nSize, const char* szSrc) noexcept {
    if (!dst || nSize == 0) return 0;
    if (!szSrc) szSrc = "";
    const std::size_t nMax = nSize - 1;
    std::size_t n = 0;
    while (szSrc[n] != '\0' && n < nMax) {
        // A lead byte before the terminator counts alone, so the terminator is never passed.
        const std::size_t nChar =
            (IsDBCSLeadByte(static_cast<BYTE>(szSrc[n])) && szSrc[n + 1] != '\0') ? 2 : 1;
        // With nSize 4 and "ab" followed by a two-byte character, n is 2 and 2 + 2 exceeds 3, so
        // only "ab" is kept.
        if (n + nChar > nMax) break;
        n += nChar;
    }
    std::memmove(dst, szSrc, n);
    dst[n] = '\0';
    return n;
}

char* TrimSpaces(char* szText) noexcept {
    if (!szText) return szText;
    std::size_t nStart = 0;
    while (szText[nStart] == ' ') ++nStart;
    std::size_t nEnd = std::strlen(szText + nStart) + nStart;
    while (nEnd > nStart && szText[nEnd - 1] == ' ') --nEnd;
    // The ranges may overlap, hence memmove. For a text of blanks only, nEnd equals nStart and the
    // result is "".
    std::memmove(szText, szText + nStart, nEnd - nStart);
    szText[nEnd - nStart] = '\0';
    return szText;
}

}  // namespace patcher
