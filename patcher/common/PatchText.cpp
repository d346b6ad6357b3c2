#include "patcher/common/PatchText.h"

#include <cstring>

namespace patcher {

char* TrimSpaces(char* szText) noexcept {
    if (!szText) return szText;
    std::size_t nStart = 0;
    while (szText[nStart] == ' ') ++nStart;
    std::size_t nEnd = std::strlen(szText + nStart) + nStart;
    while (nEnd > nStart && szText[nEnd - 1] == ' ') --nEnd;
    std::memmove(szText, szText + nStart, nEnd - nStart);
    szText[nEnd - nStart] = '\0';
    return szText;
}

}  // namespace patcher
