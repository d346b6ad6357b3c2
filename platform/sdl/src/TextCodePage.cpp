/*
 * Converts text between UTF-8 and code pages through iconv, and from UTF-8 to UTF-16 by its own
 * arithmetic. Both functions that read UTF-8 step through it with Utf8SequenceLength, so they
 * agree on what is malformed. IconvName turns a code page number into a converter name, and CIconv
 * owns one open converter that is fed a character at a time, so a failure costs that character and
 * not the whole text. AnsiToUtf8 asks AnsiCodePage for its source code page on each call.
 */
#include "TextCodePage.h"

#include "Settings.h"

#include <iconv.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::wm {
namespace {

// glibc's names of the code pages the layouts use.
bool IconvName(UINT cp, char (&name)[16]) {
    // On false the name is left unwritten, so callers must test the result before they use it.
    switch (cp) {
        case 949:
            std::snprintf(name, sizeof name, "CP949");
            return true;
        case 932:
            std::snprintf(name, sizeof name, "CP932");
            return true;
        case 936:
            std::snprintf(name, sizeof name, "GBK");
            return true;
        case 950:
            std::snprintf(name, sizeof name, "BIG5");
            return true;
        case 874:
            std::snprintf(name, sizeof name, "CP874");
            return true;
        case 65001:
            std::snprintf(name, sizeof name, "UTF-8");
            return true;
        default:
            if (cp >= 1250 && cp <= 1258) {
                std::snprintf(name, sizeof name, "CP%u", cp);
                return true;
            }
            return false;
    }
}

// Length of the UTF-8 sequence at p, or 0 when it is malformed (overlong, surrogate, too large).
std::size_t Utf8SequenceLength(const unsigned char* p) {
    // Needs NUL-terminated text: a sequence cut short by the end meets the NUL, which fails the
    // continuation test, so nothing beyond it is read.
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    std::size_t n = 0;
    uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    for (std::size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // The smallest value that needs each length. C0 80 decodes to 0, below 0x80 for two bytes, and
    // is refused as overlong; ED A0 80 gives 0xD800, a surrogate.
    constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Not copyable, since two owners would close the same descriptor twice.
class CIconv {
public:
    CIconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CIconv() {
        if (IsOpen()) iconv_close(m_cd);
    }
    CIconv(const CIconv&) = delete;
    CIconv& operator=(const CIconv&) = delete;
    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    // Converts one whole unit; false when the target cannot express it.
    bool Convert(const char* in, std::size_t n, std::string& out) {
        char buf[16];
        char* src = const_cast<char*>(in);
        char* dst = buf;
        std::size_t inLeft = n, outLeft = sizeof buf;
        // Puts the converter back in its initial state, so a unit that failed before cannot affect
        // this one.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(m_cd, &src, &inLeft, &dst, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
            return false;
        // Null input makes iconv write out anything it still holds back. Only after this succeeds
        // is out touched, so a failed unit adds no bytes.
        if (iconv(m_cd, nullptr, nullptr, &dst, &outLeft) == static_cast<std::size_t>(-1)) return false;
        out.append(buf, static_cast<std::size_t>(dst - buf));
        return true;
    }

private:
    iconv_t m_cd;
};

}  // namespace

bool Utf8ToCodePage(const char* utf8, UINT codePage, std::string& out) {
    out.clear();
    char name[16];
    if (!utf8 || !IconvName(codePage, name)) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    const std::size_t len = std::strlen(utf8);
    // The whole text is checked before anything is converted, so malformed input leaves out empty.
    for (std::size_t i = 0; i < len;) {
        const std::size_t n = Utf8SequenceLength(p + i);
        if (n == 0 || i + n > len) return false;
        i += n;
    }
    CIconv cv(name, "UTF-8");
    if (!cv.IsOpen()) return false;
    for (std::size_t i = 0; i < len;) {
        const std::size_t n = Utf8SequenceLength(p + i);
        (void)cv.Convert(utf8 + i, n, out);  // a character the code page lacks is dropped
        i += n;
    }
    return true;
}

bool Utf8ToUtf16(const char* utf8, std::u16string& out) {
    out.clear();
    if (!utf8) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8);
    const std::size_t len = std::strlen(utf8);
    for (std::size_t i = 0; i < len;) {
        const std::size_t n = Utf8SequenceLength(p + i);
        if (n == 0 || i + n > len) {
            // Checking and converting share one pass here, so the part already written has to be
            // taken back.
            out.clear();
            return false;
        }
        uint32_t cp = n == 1 ? p[i] : n == 2 ? (p[i] & 0x1Fu) : n == 3 ? (p[i] & 0x0Fu) : (p[i] & 0x07u);
        for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (p[i + k] & 0x3Fu);
        // Values beyond 16 bits become a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving
        // 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += n;
    }
    return true;
}

void AnsiToUtf8(const char* ansi, std::string& out) {
    out.clear();
    if (!ansi) return;
    char name[16];
    // A KV_ACP number that IconvName does not know falls back to CP949.
    if (!IconvName(AnsiCodePage(), name)) std::snprintf(name, sizeof name, "CP949");
    CIconv cv("UTF-8", name);
    const std::size_t len = std::strlen(ansi);
    for (std::size_t i = 0; i < len;) {
        // Try one byte, then a double-byte pair; a byte that decodes neither way becomes U+FFFD.
        if (cv.IsOpen() && cv.Convert(ansi + i, 1, out)) {
            i += 1;
        } else if (cv.IsOpen() && i + 1 < len && cv.Convert(ansi + i, 2, out)) {
            // In CP949, B0 alone is incomplete and fails, then B0 A1 together gives U+AC00.
            i += 2;
        } else {
            out += "\xEF\xBF\xBD";
            i += 1;
        }
    }
}

UINT AnsiCodePage() {
    const char* value = GetLayerSetting("KV_ACP", "949");
    char* end = nullptr;
    const unsigned long cp = std::strtoul(value, &end, 10);
    // No digits, zero, or 65536 and above give 949.
    return (end != value && cp > 0 && cp < 65536) ? static_cast<UINT>(cp) : 949;
}

}  // namespace platform::wm
