#include <cstring>
#include <string>
#include <string_view>

#include "game/tables/TableText.h"
#include "net/services/LobbyScreens.h"
#include "ui/panels/ChatInput.h"
#include "ui/manager/WhisperNames.h"
#include "ui/panels/ChatSupport.h"

namespace {

constexpr int kWhisperEntries = kWhisperNameCount;

bool IsFree(int i) {
    return g_WhisperNames[i][0] == '\0';
}

// The entry holding the name (any case), or -1.
int FindPartner(std::string_view name) {
    if (name.empty()) return -1;
    for (int i = 0; i < kWhisperEntries; ++i)
        if (!IsFree(i) && ChatSupport::EqualsIgnoringCase(name, g_WhisperNames[i])) return i;
    return -1;
}

// The entry the rotation moves to from entry i (-1: the name is no partner), or -1 for none.
int NextPartner(int i) {
    if (i < 0) return 0;
    for (int k = i + 1; k < kWhisperEntries; ++k)
        if (!IsFree(k)) return k;
    for (int k = 0; k < i; ++k)
        if (!IsFree(k)) return k;
    return -1;
}
int PrevPartner(int i) {
    if (i < 0) return 0;
    for (int k = i - 1; k >= 0; --k)
        if (!IsFree(k)) return k;
    for (int k = kWhisperEntries - 1; k >= i; --k)
        if (!IsFree(k)) return k;
    return -1;
}

int RewriteWhisper(char* szLine, std::size_t nLineBytes, int (*pick)(int)) {
    if (szLine == nullptr || nLineBytes == 0 || szLine[0] != '"') return 0;
    const std::string_view name = ChatSupport::FirstWord(szLine + 1);
    const int nEntry = pick(FindPartner(name));
    if (nEntry < 0) return 0;
    std::string line = "\"";
    line += g_WhisperNames[nEntry];
    line += ' ';
    line += ChatSupport::AfterWord(name);
    if (line.size() >= nLineBytes) return 0;
    std::memcpy(szLine, line.c_str(), line.size() + 1);
    return 1;
}

}  // namespace

void UI::AddWhisperName(const char* szName) {
    if (szName == nullptr || szName[0] == '\0') return;
    char szKept[sizeof g_WhisperNames[0]];
    CopyTableText(szKept, szName);  // a longer name keeps its first 63 bytes, whole characters only
    const int nFound = FindPartner(szKept);
    if (nFound == 0) return;
    // The others keep their order; a new name pushes the oldest out.
    for (int i = nFound > 0 ? nFound : kWhisperEntries - 1; i > 0; --i)
        std::memcpy(g_WhisperNames[i], g_WhisperNames[i - 1], sizeof g_WhisperNames[i]);
    std::memcpy(g_WhisperNames[0], szKept, sizeof szKept);
}

int UI::NextWhisperName(char* szLine, std::size_t nLineBytes) {
    return RewriteWhisper(szLine, nLineBytes, &NextPartner);
}

int UI::PrevWhisperName(char* szLine, std::size_t nLineBytes) {
    return RewriteWhisper(szLine, nLineBytes, &PrevPartner);
}
