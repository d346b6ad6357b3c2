/*
 * Supplies string calls of the Windows C runtime without consulting the locale. The comparisons
 * all end in _strnicmp, which folds one byte at a time. Formatting and number parsing report text
 * that does not fit and values out of range through their results, not through errno.
 */
#include <kv/crt/StrCompat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <limits>

namespace {
// Taking an unsigned char keeps bytes from 0x80 up positive; they are returned unchanged.
int AsciiLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}
}  // namespace

int _strnicmp(const char* a, const char* b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const int ca = AsciiLower(static_cast<unsigned char>(a[i]));
        const int cb = AsciiLower(static_cast<unsigned char>(b[i]));
        // Stopping at a shared zero keeps the loop inside both strings, even with the huge count
        // _stricmp passes. "abc" against "ABD" gives 'c' - 'd' = -1.
        if (ca != cb || ca == 0) return ca - cb;
    }
    return 0;
}

int _stricmp(const char* a, const char* b) {
    return _strnicmp(a, b, std::numeric_limits<size_t>::max());
}

int strcmpi(const char* a, const char* b) {
    return _stricmp(a, b);
}

char* _strupr(char* str) {
    for (char* p = str; *p; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return str;
}

int _snprintf(char* buf, size_t count, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int nNeeded = std::vsnprintf(buf, count, format, args);  // terminates whenever count > 0
    va_end(args);
    // vsnprintf returns the length without the terminator, so "hello" in 5 bytes gives 5 >= 5: the
    // buffer holds "hell" and the result is -1.
    if (nNeeded < 0 || static_cast<size_t>(nNeeded) >= count) return -1;
    return nNeeded;
}

int64_t _atoi64(const char* str) {
    const char* p = str;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool bNegative = false;
    if (*p == '-' || *p == '+') bNegative = (*p++ == '-');
    // Accumulated as a negative number so INT64_MIN itself fits.
    int64_t nValue = 0;
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    for (; *p >= '0' && *p <= '9'; ++p) {
        const int nDigit = *p - '0';
        // Tests before multiplying, because signed overflow is undefined. With nValue at
        // -922337203685477580, a digit 8 still fits and lands exactly on kMin, while 9 saturates.
        if (nValue < (kMin + nDigit) / 10) {
            return bNegative ? kMin : std::numeric_limits<int64_t>::max();
        }
        nValue = nValue * 10 - nDigit;
    }
    if (bNegative) return nValue;
    // kMin has no positive counterpart, so negating it would overflow.
    return nValue == kMin ? std::numeric_limits<int64_t>::max() : -nValue;
}
