/*
 * Hangul syllables are consumed as two bytes each, and the length limits count bytes too, so eight
 * syllables already fill the 16.
 */
#include "game/tables/NickName.h"

#include <cstring>

int CheckNickName(const char* szName) {
    if (!szName) return -1;
    const std::size_t nLength = std::strlen(szName);
    if (nLength < 4) return -1;
    if (nLength > 16) return -2;
    const auto* p = reinterpret_cast<const unsigned char*>(szName);
    for (std::size_t i = 0; i < nLength; ++i) {
        const unsigned char c = p[i];
        // A high byte in last place has no trail byte; it falls through to the letter test and
        // gives -4.
        if ((c & 0x80) && i + 1 < nLength) {
            if (c >= 0xB0 && c <= 0xC8 && p[i + 1] >= 0xA1 && p[i + 1] <= 0xFE) {
                ++i;
                continue;
            }
            return -4;
        }
        const bool bAlnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!bAlnum) return -4;
    }
    return 1;
}
