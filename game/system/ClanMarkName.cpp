/*
 * Takes the last piece of a URL as a file name only when each character is on a short allow-list,
 * which has no slash, backslash or colon.
 */
#include "game/system/ClanMarkName.h"

#include <cstring>

namespace {

bool IsNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

}  // namespace

bool ClanMarkFileName(const char* szUrl, char (&szName)[kClanMarkNameMax + 1]) {
    szName[0] = '\0';
    if (!szUrl) return false;
    const char* pSlash = std::strrchr(szUrl, '/');
    if (!pSlash) return false;
    const char* pName = pSlash + 1;
    const std::size_t nLength = std::strlen(pName);
    if (nLength == 0 || nLength > kClanMarkNameMax) return false;
    for (std::size_t i = 0; i < nLength; ++i)
        if (!IsNameCharacter(pName[i])) return false;
    // Both pass the character test, yet in a path they mean folders.
    if (std::strcmp(pName, ".") == 0 || std::strcmp(pName, "..") == 0) return false;
    std::memcpy(szName, pName, nLength + 1);
    return true;
}
