#include "engine/console/ConsoleCommand.h"

#include <kv/text/CodePage.h>

#include <cstring>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Copies the word at p into szWord, cut after the last whole character that fits, and returns
// where the word ends.
const char* ReadWord(const char* p, char (&szWord)[CConsoleCommand::kWordSize]) {
    std::size_t n = 0;
    bool bFull = false;
    while (*p != '\0' && !IsBlank(*p)) {
        const bool bTwoBytes = IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != '\0' && !IsBlank(p[1]);
        const std::size_t nChar = bTwoBytes ? 2 : 1;
        if (!bFull && n + nChar < sizeof szWord) {
            std::memcpy(szWord + n, p, nChar);
            n += nChar;
        } else {
            bFull = true;
        }
        p += nChar;
    }
    szWord[n] = '\0';
    return p;
}

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

}  // namespace

void ParseConsoleCommand(const char* szText, CConsoleCommand& out) {
    out = CConsoleCommand{};
    const char* p = ReadWord(SkipBlanks(szText), out.szCommand);
    if (*p != '\0') ++p;  // the character after the command word
    for (int i = 0; i < CConsoleCommand::kMaxArgs; ++i) {
        p = SkipBlanks(p);
        if (*p == '\0') break;
        p = ReadWord(p, out.szArgs[i]);
        out.nArgs = i + 1;
    }
}

bool IsSafeMapName(const char* szName) {
    if (std::strpbrk(szName, "\\/:") != nullptr) return false;
    return std::strcmp(szName, "..") != 0;
}
