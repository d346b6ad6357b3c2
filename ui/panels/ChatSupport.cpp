/*
 * Splits typed lines into words, compares words, reads numbers and tells whether a game or the
 * room lobby is up. FirstWord returns a view into the caller's text and AfterWord reads on from
 * the end of that view, so the text must stay alive and unchanged between the two calls.
 */
#include "ui/panels/ChatSupport.h"

#include <kv/text/CodePage.h>

#include <climits>
#include <cstdlib>

#include "game/leveldata/LevelFlags.h"
#include "net/services/RoomDialogs.h"
#include "ui/toolkit/BaseDlg.h"

namespace {

bool IsChatWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char FoldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string_view ChatSupport::FirstWord(const char* szText) {
    const char* p = szText;
    while (*p != '\0' && IsChatWhiteSpace(*p)) ++p;
    const char* pEnd = p;
    while (*pEnd != '\0' && !IsChatWhiteSpace(*pEnd)) ++pEnd;
    return {p, static_cast<std::size_t>(pEnd - p)};
}

const char* ChatSupport::AfterWord(std::string_view word) {
    const char* p = word.data() + word.size();
    // Only one separator is skipped: after "/g" and two blanks the result still starts with a
    // blank, which ReadNumber and FirstWord pass over themselves.
    return *p != '\0' ? p + 1 : p;
}

bool ChatSupport::EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A lead byte at the very end has no partner to read, so it is compared as a single byte.
        if (IsDBCSLeadByte(static_cast<BYTE>(a[i])) && i + 1 < a.size()) {
            // A double-byte character: its second byte may look like a letter but is none.
            if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    }
    return true;
}

int ChatSupport::ReadNumber(const char* szText) {
    char* pEnd = nullptr;
    const long n = std::strtol(szText, &pEnd, 10);
    if (pEnd == szText) return 0;
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

bool ChatSupport::IsInGame() {
    return g_bLevelLoaded.load(std::memory_order_acquire) != 0;
}

bool ChatSupport::IsRoomLobbyVisible() {
    CBaseDlg* pLobby = RoomDialogs::GetRoomLobbyDlg();
    return pLobby != nullptr && pLobby->IsVisible() != 0;
}
