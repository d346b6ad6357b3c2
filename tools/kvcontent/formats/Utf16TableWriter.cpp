/*
 * Builds a UTF-16 table in two steps: the script is made as UTF-8, then converted behind a
 * byte-order mark. Both functions fill a local string first, so a failure leaves the caller's
 * bytes alone.
 */
#include "tools/kvcontent/formats/Utf16TableWriter.h"

#include <kv/text/CodePage.h>

namespace formats {

bool Utf8ToUtf16File(const std::string& strUtf8, std::string& bytes) {
    std::string out = "\xFF\xFE";
    // Empty text skips the conversion, which fails on a zero length, and gives just the two mark
    // bytes.
    if (!strUtf8.empty()) {
        const int nUtf8 = static_cast<int>(strUtf8.size());
        const int nWide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strUtf8.data(), nUtf8, nullptr, 0);
        if (nWide <= 0) return false;
        std::u16string wide(static_cast<std::size_t>(nWide), u'\0');
        if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strUtf8.data(), nUtf8, wide.data(), nWide) != nWide)
            return false;
        out.reserve(2 + wide.size() * 2);
        for (char16_t unit : wide) {
            // Low byte first: U+AC00 becomes 00 AC.
            out += static_cast<char>(unit & 0xFF);
            out += static_cast<char>(unit >> 8);
        }
    }
    bytes = std::move(out);
    return true;
}

bool WriteUtf16LuaTable(const char* szTitle, const std::vector<LuaGlobal>& globals, std::string& bytes) {
    std::string strScript;
    if (!WriteLuaTable(szTitle, globals, strScript)) return false;
    return Utf8ToUtf16File(strScript, bytes);
}

}  // namespace formats
