#include "screens/lobby/ServerListText.h"

#include <kv/text/CodePage.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>

namespace {

bool IsServerListSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '\0';
}

// The words of the text, one after the other; a position can be taken back to read a word again.
class CServerListWords {
public:
    explicit CServerListWords(std::span<const char> text) : m_text(text) {}

    // The next word (at most kServerListWordBytes bytes); false at the end of the text.
    bool Next(std::string_view& word) {
        while (m_nPos < m_text.size() && IsServerListSeparator(m_text[m_nPos])) ++m_nPos;
        if (m_nPos == m_text.size()) return false;
        const std::size_t nStart = m_nPos;
        while (m_nPos < m_text.size() && !IsServerListSeparator(m_text[m_nPos])) ++m_nPos;
        word = std::string_view(m_text.data() + nStart, std::min(m_nPos - nStart, kServerListWordBytes));
        return true;
    }
    [[nodiscard]] std::size_t Position() const { return m_nPos; }
    void Rewind(std::size_t nPos) { m_nPos = nPos; }

private:
    std::span<const char> m_text;
    std::size_t m_nPos = 0;
};

// A whole word of an optional sign and decimal digits within the int range.
bool ReadServerListInt(std::string_view word, int& nValue) {
    const char* pBegin = word.data();
    const char* pEnd = word.data() + word.size();
    if (pBegin != pEnd && *pBegin == '+') {  // from_chars takes '-' only
        ++pBegin;
        if (pBegin == pEnd || *pBegin < '0' || *pBegin > '9') return false;
    }
    int n = 0;
    const auto result = std::from_chars(pBegin, pEnd, n);
    if (result.ec != std::errc() || result.ptr != pEnd) return false;
    nValue = n;
    return true;
}

// The longest start of word that fits nBytes - 1 bytes and ends on a whole character.
std::size_t ServerListNameLength(std::string_view word, std::size_t nBytes) {
    const std::size_t nLimit = std::min(word.size(), nBytes - 1);
    std::size_t i = 0;
    while (i < nLimit) {
        const std::size_t nChar = IsDBCSLeadByte(static_cast<BYTE>(word[i])) ? 2 : 1;
        if (i + nChar > nLimit) break;
        i += nChar;
    }
    return i;
}

}  // namespace

CServerListText ParseServerList(std::span<const char> text) {
    CServerListText result;
    CServerListWords words(text);
    int nCount = 0;
    std::string_view word;
    while (words.Next(word)) {
        if (word != "ADDSERVER") continue;  // comments (";", "//") and every other word
        std::string_view tag, name, address;
        if (!words.Next(tag) || !words.Next(name) || !words.Next(address)) break;
        int numbers[4] = {0, 0, 0, 0};
        for (int& n : numbers) {
            const std::size_t nBefore = words.Position();
            std::string_view number;
            if (!words.Next(number) || !ReadServerListInt(number, n)) {
                words.Rewind(nBefore);
                n = 0;
                break;
            }
        }
        const int nIndex = ++nCount;
        if (address.size() >= kServerListAddressBytes) {
            result.refusedIndexes.push_back(nIndex);
            continue;
        }
        CServerListRecord& r = result.records.emplace_back();
        r.nIndex = nIndex;
        const std::size_t nName = ServerListNameLength(name, sizeof r.szName);
        std::memcpy(r.szName, name.data(), nName);
        r.szName[nName] = '\0';
        std::memcpy(r.szAddress, address.data(), address.size());
        r.szAddress[address.size()] = '\0';
        r.nValue = numbers[0];
        r.nLoad = numbers[3];
    }
    return result;
}

std::size_t WholeServerListWords(std::span<const char> text) {
    std::size_t n = text.size();
    while (n > 0 && !IsServerListSeparator(text[n - 1])) --n;
    return n;
}
