// How the layer matches names ignoring case: ASCII letters fold, and a two-byte character of the
// ANSI code page (CP949 by default) is one character compared byte for byte, so its trail byte is
// never folded as if it were a letter ("\x81\x41" and "\x81\x61" are two names).
#include "PathInternal.h"

#include <kv/text/CodePage.h>

namespace platform::fs::detail {
namespace {

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Bytes of the character at p, with nLeft bytes left: 2 for a lead byte with a byte after it.
std::size_t CharBytes(const char* p, std::size_t nLeft) {
    const auto c = static_cast<unsigned char>(*p);
    return (c >= 0x80 && nLeft >= 2 && p[1] != '\0' && IsDBCSLeadByte(c)) ? 2 : 1;
}

}  // namespace

int CompareIgnoringCase(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size()) {
        const std::size_t nA = CharBytes(a.data() + i, a.size() - i);
        const std::size_t nB = CharBytes(b.data() + i, b.size() - i);
        for (std::size_t k = 0; k < nA && k < nB; ++k) {
            const char ca = nA == 1 ? AsciiLower(a[i + k]) : a[i + k];
            const char cb = nB == 1 ? AsciiLower(b[i + k]) : b[i + k];
            if (ca != cb) return static_cast<unsigned char>(ca) - static_cast<unsigned char>(cb);
        }
        if (nA != nB) return nA < nB ? -1 : 1;  // the same lead byte, one cut at the end
        i += nA;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareIgnoringCase(a, b) == 0;
}

std::string FoldCase(std::string_view name) {
    std::string folded(name);
    for (std::size_t i = 0; i < folded.size();) {
        const std::size_t n = CharBytes(folded.data() + i, folded.size() - i);
        if (n == 1) folded[i] = AsciiLower(folded[i]);
        i += n;
    }
    return folded;
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t nStar = std::string_view::npos;  // the last '*' seen, and where its run resumes
    std::size_t nResume = 0;
    while (n < name.size()) {
        const std::size_t nName = CharBytes(name.data() + n, name.size() - n);
        if (p < pattern.size() && pattern[p] == '*') {
            nStar = p++;
            nResume = n;
            continue;
        }
        if (p < pattern.size()) {
            const std::size_t nPattern = CharBytes(pattern.data() + p, pattern.size() - p);
            bool bSame = pattern[p] == '?';
            if (!bSame && nPattern == nName) {
                bSame = nName == 1 ? AsciiLower(pattern[p]) == AsciiLower(name[n])
                                   : pattern.compare(p, 2, name.substr(n, 2)) == 0;
            }
            if (bSame) {
                p += pattern[p] == '?' ? 1 : nPattern;
                n += nName;
                continue;
            }
        }
        if (nStar == std::string_view::npos) return false;
        // The star takes one more character of the name.
        p = nStar + 1;
        nResume += CharBytes(name.data() + nResume, name.size() - nResume);
        n = nResume;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace platform::fs::detail
