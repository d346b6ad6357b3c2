// Input: the URL's bytes (cut at the first NUL, at most 1023 of them, as the profile's field).
#include "game/system/ClanMarkName.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// Holds ClanMarkFileName to both answers. A refusal must leave an empty name; an acceptance must
// give exactly the text after the last slash, within the length limit and the allowed characters.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    std::string url(reinterpret_cast<const char*>(pData), nSize < 1023 ? nSize : 1023);
    url = url.c_str();
    char szName[kClanMarkNameMax + 1];
    // The filler makes a result without a terminator, or a buffer left untouched, fail the checks
    // below.
    std::memset(szName, 'z', sizeof szName);
    if (!ClanMarkFileName(url.c_str(), szName)) {
        if (szName[0] != '\0') std::abort();
        return 0;
    }
    const std::string name(szName);
    if (name.empty() || name.size() > kClanMarkNameMax || name == "." || name == "..") std::abort();
    for (const char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') std::abort();
    const std::size_t nSlash = url.rfind('/');
    if (nSlash == std::string::npos || url.substr(nSlash + 1) != name) std::abort();
    return 0;
}
