#include "game/tables/Tokenizer.h"

#include "game/tables/TextScan.h"

#include <algorithm>
#include <cstring>

namespace {

// Scans one field of szText: characters are consumed until the delimiter has matched as a
// contiguous run (a tab matches any position of it) or the text ends. The field is what was
// consumed without the delimiter; its first 511 characters go to szOut. Returns the number of
// characters consumed, delimiter included. An empty delimiter never matches.
std::size_t ScanField(const char* szText, const char* szDelimiter, std::size_t nDelimiter,
                      char (&szOut)[kTokenizerFieldBytes]) {
    std::size_t nMatched = 0;
    std::size_t nConsumed = 0;
    bool bDelimiterFound = false;
    while (szText[nConsumed] != '\0') {
        const char c = szText[nConsumed];
        // A mismatch resets the run without trying the character as a new start, so with the
        // delimiter "ab" the text "xaab" stays whole.
        if (nDelimiter > 0 && (c == szDelimiter[nMatched] || c == '\t'))
            ++nMatched;
        else
            nMatched = 0;
        ++nConsumed;
        if (nDelimiter > 0 && nMatched == nDelimiter) {
            bDelimiterFound = true;
            break;
        }
    }
    const std::size_t nLength = bDelimiterFound ? nConsumed - nDelimiter : nConsumed;
    const std::size_t nKeep = std::min<std::size_t>(nLength, kTokenizerFieldBytes - 1);
    std::memcpy(szOut, szText, nKeep);
    szOut[nKeep] = '\0';
    return nConsumed;
}

int32_t AddOffset(int32_t nOffset, std::size_t nConsumed) {
    const std::size_t nRoom = static_cast<std::size_t>(INT32_MAX - nOffset);
    return nConsumed > nRoom ? INT32_MAX : nOffset + static_cast<int32_t>(nConsumed);
}

}  // namespace

int CTokenizer::SetDelimiter(const char* szDelimiter) {
    if (!szDelimiter) return 0;
    const std::size_t nLength = strnlen(szDelimiter, kTokenizerDelimiterChars + 1);
    if (nLength > static_cast<std::size_t>(kTokenizerDelimiterChars)) return 0;
    std::memcpy(m_szDelimiter, szDelimiter, nLength + 1);
    m_bDelimiterSet = true;
    return static_cast<int>(nLength) + 1;
}

const char* CTokenizer::Split(const char* szText) {
    if (!m_bDelimiterSet || !szText) return nullptr;
    const std::size_t nDelimiter = std::strlen(m_szDelimiter);
    m_nCount = 0;
    m_nOffsets[0] = 0;
    const char* p = szText;
    while (*p != '\0' && m_nCount < kTokenizerFields) {
        const std::size_t nConsumed = ScanField(p, m_szDelimiter, nDelimiter, m_szFields[m_nCount]);
        m_nOffsets[m_nCount + 1] = AddOffset(m_nOffsets[m_nCount], nConsumed);
        p += nConsumed;
        ++m_nCount;
    }
    return p;
}

char* CTokenizer::GetField(int i) {
    if (i < 0 || i >= m_nCount) return nullptr;
    return TrimSpaces(m_szFields[i]);
}

int CTokenizer::GetFieldOffset(int i) const {
    if (i < 0 || i > m_nCount) return 0;
    return m_nOffsets[i];
}

const char* CTokenizer::NextToken(char (&szOut)[kTokenizerFieldBytes], const char* szText,
                                  const char* szDelimiter) {
    if (!szText || *szText == '\0') return nullptr;
    if (!szDelimiter) szDelimiter = "";
    const std::size_t nConsumed = ScanField(szText, szDelimiter, std::strlen(szDelimiter), szOut);
    if (m_nCount == 0) m_nOffsets[0] = 0;
    if (m_nCount < kTokenizerFields) m_nOffsets[m_nCount + 1] = AddOffset(m_nOffsets[m_nCount], nConsumed);
    return szText + nConsumed;
}
