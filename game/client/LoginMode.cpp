#include "game/client/LoginMode.h"

#include "game/tables/Tokenizer.h"

#include <climits>
#include <memory>

int ParseLoginMode(const char* szCommandLine) {
    if (szCommandLine == nullptr) return 0;
    // The tokenizer is about 26 KB: it lives on the heap for the one call at start-up.
    auto pFields = std::make_unique<CTokenizer>();
    (void)pFields->SetDelimiter(" ");
    if (pFields->Split(szCommandLine) == nullptr || pFields->GetCount() == 0) return 0;
    const char* p = pFields->GetField(0);  // trimmed of blanks
    if (p == nullptr) return 0;
    bool bNegative = false;
    if (*p == '+' || *p == '-') bNegative = *p++ == '-';
    long long nValue = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        nValue = nValue * 10 + (*p - '0');
        // Beyond the int range the mode is 0: the conversion never overflows.
        if (nValue > static_cast<long long>(INT_MAX) + 1) return 0;
    }
    if (bNegative) nValue = -nValue;
    if (nValue > INT_MAX || nValue < INT_MIN) return 0;
    return static_cast<int>(nValue);
}
