/*
 * Cuts a text into fields kept in fixed arrays inside the tokenizer. SetSeparator has to succeed
 * once before Split yields anything; Split then passes the pointer each NextToken call returns
 * into the next call, until the text or the field slots run out. The count it leaves bounds what
 * GetField and GetFieldOffset hand out.
 */
#include "patcher/common/PatchTokenizer.h"

#include "patcher/common/PatchText.h"

#include <cstring>

namespace patcher {

bool CTokenizer::SetSeparator(const char* szSeparator) {
    if (!szSeparator || std::strlen(szSeparator) > kPatchSeparatorChars) return false;
    (void)CopyPatchText(m_szSeparator, szSeparator);
    m_bSeparatorSet = true;
    return true;
}

namespace {

// True when the separator (all of it) stands at szText; a tab matches any of its characters.
bool PatchSeparatorAt(const char* szText, const char* szSeparator, std::size_t nSeparator) {
    if (nSeparator == 0) return false;
    for (std::size_t k = 0; k < nSeparator; ++k) {
        const char c = szText[k];
        // Stopping at the NUL keeps the comparison inside the text when fewer characters than the
        // separator has are left.
        if (c == '\0') return false;
        if (c != szSeparator[k] && c != '\t') return false;
    }
    return true;
}

}  // namespace

const char* CTokenizer::NextToken(char (&szField)[kPatchFieldBytes], const char* szText,
                                  const char* szSeparator) {
    if (!szText || szText[0] == '\0') return nullptr;
    if (!szSeparator) szSeparator = "";
    const std::size_t nSeparator = std::strlen(szSeparator);
    // Only Split sets m_pSplitText, so a direct call leaves the offsets alone. In "a=b" field 1
    // gets offset 2.
    if (m_pSplitText && m_nCount < kPatchFields)
        m_nOffsets[m_nCount] = static_cast<int32_t>(szText - m_pSplitText);
    std::size_t nStored = 0;
    const char* p = szText;
    while (*p != '\0') {
        if (PatchSeparatorAt(p, szSeparator, nSeparator)) {
            p += nSeparator;
            szField[nStored] = '\0';
            return p;
        }
        if (nStored < kPatchFieldBytes - 1) szField[nStored++] = *p;
        ++p;
    }
    szField[nStored] = '\0';
    return p;
}

int CTokenizer::Split(const char* szText) {
    m_nCount = 0;
    if (!m_bSeparatorSet || !szText) return 0;
    m_pSplitText = szText;
    const char* p = szText;
    while (m_nCount < kPatchFields) {
        // At the end of the text p points at its NUL, for which the next call returns null. So
        // "a=" gives one field, while "=a" gives two, the first empty.
        p = NextToken(m_szFields[m_nCount], p, m_szSeparator);
        if (!p) break;
        ++m_nCount;
    }
    m_pSplitText = nullptr;
    return m_nCount;
}

char* CTokenizer::GetField(int i) {
    if (i < 0 || i >= m_nCount) return nullptr;
    return m_szFields[i];
}

int CTokenizer::GetFieldOffset(int i) const {
    if (i < 0 || i >= m_nCount) return 0;
    return m_nOffsets[i];
}

}  // namespace patcher
