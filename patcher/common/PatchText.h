#pragma once
// Text helpers of the patch programs: the bounded copies into fixed buffers and the blank trim of
// the version-file reader. The patch programs share no library with the client, so they keep
// their own.
#include <algorithm>
#include <cstddef>
#include <string_view>

namespace patcher {

// Cuts at N-1 bytes and always terminates; false when src did not fit.
template <std::size_t N>
[[nodiscard]] bool CopyPatchText(char (&dst)[N], std::string_view src) noexcept {
    const std::size_t n = std::min(src.size(), N - 1);
    src.copy(dst, n);
    dst[n] = '\0';
    return n == src.size();
}

// Copies the terminated text szSrc into dst of nSize bytes, cut at nSize - 1 bytes but never
// between the two bytes of a character of the ANSI code page (entry names and status lines are
// shown to the player); always terminates. A null szSrc gives "", nSize 0 writes nothing. Returns
// the bytes copied.
std::size_t CopyPatchTextWhole(char* dst, std::size_t nSize, const char* szSrc) noexcept;
template <std::size_t N>
std::size_t CopyPatchTextWhole(char (&dst)[N], const char* szSrc) noexcept {
    return CopyPatchTextWhole(&dst[0], N, szSrc);
}

// Removes leading and trailing blanks (the character 32 only) in place; returns szText. A null
// text is returned as it is.
char* TrimSpaces(char* szText) noexcept;

}  // namespace patcher
