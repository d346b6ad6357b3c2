/*
 * Measures zero-terminated 16-bit strings and decodes little-endian UTF-16 file bytes.
 */
#include <kv/text/WideString.h>

#include <climits>

int lstrlenW(const WCHAR* lpString) {
    if (!lpString)
        return 0;
    int n = 0;
    while (lpString[n] != 0 && n < INT_MAX)
        ++n;
    return n;
}

bool platform::ReadUtf16Le(const void* bytes, std::size_t nSize, std::u16string& text) {
    if ((nSize % 2) != 0 || (!bytes && nSize != 0))
        return false;
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::size_t nStart = 0;
    // The size test comes first, so a null pointer with size 0 is never read and gives empty text.
    if (nSize >= 2 && p[0] == 0xFF && p[1] == 0xFE)
        nStart = 2;
    std::u16string decoded;
    decoded.reserve((nSize - nStart) / 2);
    // Low byte first: AC 00 becomes 0x00AC, 00 AC becomes 0xAC00.
    for (std::size_t i = nStart; i < nSize; i += 2)
        decoded.push_back(static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
    text = std::move(decoded);
    return true;
}
