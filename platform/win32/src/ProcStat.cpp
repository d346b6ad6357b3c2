/*
 * Picks the state, parent, thread count and start time out of one stat line. Numbers saturate
 * instead of wrapping. The result is written only on success, and its flags tell whether the line
 * reached fields 20 and 22.
 */
#include <kv/win32/ProcStat.h>

namespace {

// The leading decimal digits of field, saturated at the type's largest value.
unsigned long long LeadingNumber(std::string_view field) {
    unsigned long long n = 0;
    for (const char ch : field) {
        if (ch < '0' || ch > '9') break;
        const unsigned digit = static_cast<unsigned>(ch - '0');
        // Tested before multiplying: after 1844674407370955161 a digit 5 still fits exactly, while
        // a 6 saturates.
        if (n > (~0ull - digit) / 10) return ~0ull;
        n = n * 10 + digit;
    }
    return n;
}

DWORD AsDword(unsigned long long n) {
    return n > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(n);
}

}  // namespace

bool platform::ParseProcStat(std::string_view text, CProcStat& out) {
    // The command name may itself hold blanks and parentheses, so the last ')' ends it: in "7 (a)
    // b) S 1" the state is S.
    const std::size_t nClose = text.rfind(')');
    if (nClose == std::string_view::npos || nClose + 2 >= text.size()) return false;
    CProcStat stat;
    stat.state = text[nClose + 2];
    // Fields 3, 4, ... follow ") ", one blank apart.
    std::string_view rest = text.substr(nClose + 2);
    for (int nField = 3; nField <= 22 && !rest.empty(); ++nField) {
        const std::size_t nEnd = rest.find(' ');
        const std::string_view field = rest.substr(0, nEnd);
        if (nField == 4) stat.parent = AsDword(LeadingNumber(field));
        if (nField == 20) {
            stat.threads = AsDword(LeadingNumber(field));
            stat.bHasThreads = true;
        }
        if (nField == 22) {
            stat.startTime = LeadingNumber(field);
            stat.bHasStartTime = true;
        }
        if (nEnd == std::string_view::npos) break;
        rest.remove_prefix(nEnd + 1);
    }
    out = stat;
    return true;
}
