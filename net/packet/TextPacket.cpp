/*
 * Turns values into blank-separated text fields and back. Begin writes the opcode, the appends go
 * through AppendField, which checks the length and sets the refusal that End also honours, and End
 * closes the line; numbers are first formatted in m_szNumberText. The readers take one token
 * through ReadToken into m_szToken and convert it there, so each read overwrites the token before
 * it. The refusal flag belongs to the object, so one object builds one line at a time.
 */
#include "net/packet/TextPacket.h"

#include <kv/text/CodePage.h>
#include <kv/win32/Time.h>

#include <locale.h>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The same set splits tokens in ReadToken and is escaped in AppendText; if the two differed, an
// escaped string could fall apart into several tokens.
bool IsSeparator(char c) {
    return c == ' ' || (c >= 9 && c <= 13);
}

// The C locale for parsing floats, created once and never changed.
locale_t CLocale() {
    static const locale_t s_c = newlocale(LC_ALL_MASK, "C", nullptr);
    return s_c;
}

// atoi/atol without the undefined overflow: out-of-range values stop at the int limits.
long long ParseInteger(const char* sz) {
    return std::strtoll(sz, nullptr, 10);
}

int ClampToInt(long long n) {
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
}

}  // namespace

CTextPacket::~CTextPacket() = default;

int CTextPacket::AppendField(char (&szLine)[kTextLineBytes], const char* szField) {
    if (m_bRefused) return -1;
    const size_t nLine = strnlen(szLine, kTextLineBytes);
    const size_t nField = std::strlen(szField);
    // The first test keeps the unsigned subtraction from wrapping when the line holds no NUL. With
    // 12281 characters in the line a field of 5 still fits: 6 > 6 is false, and the line ends up
    // with 12287 characters and its NUL.
    if (nLine >= static_cast<size_t>(kTextLineBytes) || nField + 1 > kTextLineBytes - 1 - nLine) {
        m_bRefused = true;
        szLine[0] = '\0';
        return -1;
    }
    szLine[nLine] = ' ';
    std::memcpy(szLine + nLine + 1, szField, nField + 1);
    return 0;
}

int CTextPacket::AppendNumberText(char (&szLine)[kTextLineBytes]) {
    return AppendField(szLine, m_szNumberText);
}

int CTextPacket::Begin(char (&szLine)[kTextLineBytes], int nOpcode) {
    // Only Begin clears a refusal, so the next line must start here after a failed one.
    m_bRefused = false;
    if (m_byMode == 1) {
        std::snprintf(szLine, kTextLineBytes, "%d", nOpcode);
    } else {
        std::snprintf(szLine, kTextLineBytes, "%u %d", static_cast<unsigned>(timeGetTime()), nOpcode);
    }
    std::snprintf(m_szNumberText, sizeof m_szNumberText, "%d", nOpcode);
    return 0;
}

int CTextPacket::AppendInt(char (&szLine)[kTextLineBytes], int nValue) {
    std::snprintf(m_szNumberText, sizeof m_szNumberText, "%d", nValue);
    return AppendNumberText(szLine);
}

int CTextPacket::AppendShort(char (&szLine)[kTextLineBytes], int16_t nValue) {
    return AppendInt(szLine, static_cast<int>(nValue));
}

int CTextPacket::AppendUInt(char (&szLine)[kTextLineBytes], unsigned int nValue) {
    std::snprintf(m_szNumberText, sizeof m_szNumberText, "%u", nValue);
    return AppendNumberText(szLine);
}

int CTextPacket::AppendInt64(char (&szLine)[kTextLineBytes], int64_t nValue) {
    std::snprintf(m_szNumberText, sizeof m_szNumberText, "%lld", static_cast<long long>(nValue));
    return AppendNumberText(szLine);
}

int CTextPacket::AppendFloat(char (&szLine)[kTextLineBytes], float fValue) {
    if (fValue == 0.0f || std::isnan(fValue)) {
        std::strcpy(m_szNumberText, "0");
    } else {
        // to_chars never looks at the locale, unlike printf's "%0.4f".
        const auto r = std::to_chars(m_szNumberText, m_szNumberText + sizeof m_szNumberText - 1,
                                     static_cast<double>(fValue), std::chars_format::fixed, 4);
        *r.ptr = '\0';
    }
    return AppendNumberText(szLine);
}

int CTextPacket::AppendChar(char (&szLine)[kTextLineBytes], char cValue) {
    m_szCharText[0] = cValue;
    m_szCharText[1] = '\0';
    return AppendString(szLine, m_szCharText);
}

int CTextPacket::AppendString(char (&szLine)[kTextLineBytes], const char* szText) {
    // Tested before the empty text, so that an empty field on a refused line also reports -1.
    if (m_bRefused) return -1;
    if (!szText || !*szText) return 0;  // an empty field writes nothing, not even the blank
    return AppendField(szLine, szText);
}

int CTextPacket::AppendText(char (&szLine)[kTextLineBytes], char* szText) {
    if (m_byMode == 1 && szText) {
        for (char* p = szText; *p; ++p)
            if (IsSeparator(*p)) *p = kTextBlankEscape;
    }
    return AppendString(szLine, szText);
}

int CTextPacket::End(char (&szLine)[kTextLineBytes]) {
    if (m_bRefused) return -1;
    const size_t nLine = strnlen(szLine, kTextLineBytes);
    // Blank, line feed and NUL need 3 bytes, so the longest line that can still be closed has
    // 12285 characters.
    if (nLine + 3 > static_cast<size_t>(kTextLineBytes)) {
        m_bRefused = true;
        szLine[0] = '\0';
        return -1;
    }
    std::memcpy(szLine + nLine, " \n", 3);
    return 0;
}

const char* CTextPacket::ReadToken(const char* pPos) {
    // Cleared before the null check, so that a null position also leaves an empty token, which the
    // number readers turn into 0. A caller cannot tell a missing number from a sent 0 by the
    // value.
    m_szToken[0] = '\0';
    if (!pPos) return nullptr;
    while (*pPos && IsSeparator(*pPos)) ++pPos;
    size_t n = 0;
    while (*pPos && !IsSeparator(*pPos)) {
        if (n < sizeof m_szToken - 1) m_szToken[n++] = *pPos;  // a longer token is cut
        ++pPos;
    }
    m_szToken[n] = '\0';
    return pPos;
}

const char* CTextPacket::SkipHeader(const char* pPos) {
    return m_byMode == 1 ? pPos : ReadToken(pPos);
}

const char* CTextPacket::ReadInt(const char* pPos, int& nOut) {
    pPos = ReadToken(pPos);
    nOut = ClampToInt(ParseInteger(m_szToken));
    return pPos;
}

const char* CTextPacket::ReadShort(const char* pPos, int16_t& nOut) {
    pPos = ReadToken(pPos);
    // The value is clamped to int first and only then cut to 16 bits: 40000 gives -25536, while
    // 3000000000 stops at 2147483647 and gives -1.
    nOut = static_cast<int16_t>(static_cast<uint16_t>(ClampToInt(ParseInteger(m_szToken)) & 0xFFFF));
    return pPos;
}

const char* CTextPacket::ReadInt64(const char* pPos, int64_t& nOut) {
    pPos = ReadToken(pPos);
    nOut = static_cast<int64_t>(ParseInteger(m_szToken));
    return pPos;
}

const char* CTextPacket::ReadFloat(const char* pPos, float& fOut) {
    pPos = ReadToken(pPos);
    fOut = static_cast<float>(strtod_l(m_szToken, nullptr, CLocale()));
    return pPos;
}

const char* CTextPacket::ReadUnsigned(const char* pPos, unsigned int& nOut) {
    pPos = ReadToken(pPos);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(m_szToken);
    while (*p >= 1 && *p <= 32) ++p;
    nOut = 0;
    if (*p == '-') return pPos;
    if (*p == '+') ++p;
    // Unlike in ReadInt nothing saturates: 4294967296 wraps to 0.
    for (; *p >= '0' && *p <= '9'; ++p) nOut = nOut * 10u + static_cast<unsigned>(*p - '0');
    return pPos;
}

const char* CTextPacket::ReadString(const char* pPos, char* szOut, int nCapacity, int* pnCopied) {
    pPos = ReadToken(pPos);
    if (!szOut || nCapacity <= 0) {
        if (pnCopied) *pnCopied = 0;
        return pPos;
    }
    int n = 0;
    while (m_szToken[n] && n < nCapacity - 1) {
        const BYTE c = static_cast<BYTE>(m_szToken[n]);
        // A pair is copied as it is, without testing its second byte for the escape. With a
        // capacity of 4 a second pair would fill bytes 2 and 3 and leave no place for the NUL, so
        // the copy stops after the first.
        if (IsDBCSLeadByte(c)) {
            if (!m_szToken[n + 1] || n + 2 > nCapacity - 1) break;  // keep a pair whole
            szOut[n] = m_szToken[n];
            szOut[n + 1] = m_szToken[n + 1];
            n += 2;
            continue;
        }
        szOut[n] = (m_byMode == 1 && m_szToken[n] == kTextBlankEscape) ? ' ' : m_szToken[n];
        ++n;
    }
    szOut[n] = '\0';
    if (pnCopied) *pnCopied = n + 1;
    return pPos;
}

bool CTextPacket::IsEnd(const char* pPos) const {
    // Testing *pPos first keeps pPos[1] inside the string. Once a further read has gone past the
    // last token, the line feed has been skipped as a separator and the answer is false again.
    return pPos && *pPos && pPos[1] == '\n';
}
