#include "game/world/MapFileSyntax.h"

#include "engine/file/DataAccess.h"
#include "game/loading/LoadingOwners.h"
#include "game/loading/LoadingLog.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The blanks of the C locale, the only one the program runs in.
bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}

// Powers of ten a float holds exactly.
constexpr float kExactPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};

// The plain decimal forms the map files hold ("12", "-0.25", ".5", "3."): digits with at most one
// point, no exponent, at most 2^24 as an integer of all its digits and at most ten after the
// point. Such a number is an exact float divided by an exact power of ten, and that one division
// rounds to the nearest float as strtof does. False for every other form (left to strtof).
bool ParsePlainDecimal(const char* p, float& fOut, const char*& pEnd) {
    const bool bNegative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    std::uint32_t nDigits = 0;
    int nAfterPoint = 0;
    bool bAnyDigit = false;
    for (; IsDigit(*p); ++p) {
        nDigits = nDigits * 10 + static_cast<std::uint32_t>(*p - '0');
        bAnyDigit = true;
        if (nDigits > (1u << 24)) return false;
    }
    if (*p == '.') {
        for (++p; IsDigit(*p); ++p) {
            nDigits = nDigits * 10 + static_cast<std::uint32_t>(*p - '0');
            bAnyDigit = true;
            if (nDigits > (1u << 24) || ++nAfterPoint > 10) return false;
        }
    }
    // An exponent, a hexadecimal form, "inf" or "nan" is strtof's.
    if (!bAnyDigit || *p == 'e' || *p == 'E' || *p == 'x' || *p == 'X') return false;
    // Over 1 the quotient is the number itself: the division is left out.
    const float f = nAfterPoint == 0 ? static_cast<float>(nDigits)
                                     : static_cast<float>(nDigits) / kExactPowersOfTen[nAfterPoint];
    fOut = bNegative ? -f : f;
    pEnd = p;
    return true;
}

// One float at p (blanks before it skipped, as "%f" does); false when none starts there or it is
// not finite. pEnd receives the first character after it.
bool ParseFloatAt(const char* p, float& fOut, const char*& pEnd) {
    while (IsBlank(*p)) ++p;
    if (ParsePlainDecimal(p, fOut, pEnd)) return true;
    char* pStop = nullptr;
    errno = 0;
    const float f = std::strtof(p, &pStop);
    if (pStop == p || !std::isfinite(f)) return false;
    fOut = f;
    pEnd = pStop;
    return true;
}

}  // namespace

bool CDataFileLineSource::Next(char* szBuffer, int nSize) {
    if (m_pFile == nullptr || IsDataFileEnd(m_pFile)) return false;
    return ReadDataFileLine(szBuffer, nSize, m_pFile) != nullptr;
}

bool CTextLineSource::Next(char* szBuffer, int nSize) {
    if (m_text.empty() || nSize < 2) return false;
    std::size_t n = 0;
    const std::size_t nMax = static_cast<std::size_t>(nSize) - 1;
    while (n < nMax && n < m_text.size()) {
        const char c = m_text[n++];
        if (c == '\n') break;
    }
    m_text.copy(szBuffer, n);
    szBuffer[n] = '\0';
    m_text.remove_prefix(n);
    return true;
}

bool NextMapLine(IMapLineSource& source, char (&szLine)[kMapLineSize]) {
    if (!source.Next(szLine, kMapLineSize)) return false;
    std::size_t n = std::strlen(szLine);
    const bool bWhole = n > 0 && szLine[n - 1] == '\n';
    if (!bWhole && n == kMapLineSize - 1) {
        // The line goes on: what follows up to its end is not a line of its own.
        char szRest[kMapLineSize];
        while (source.Next(szRest, kMapLineSize)) {
            const std::size_t nRest = std::strlen(szRest);
            if (nRest > 0 && szRest[nRest - 1] == '\n') break;
        }
    }
    while (n > 0 && (szLine[n - 1] == '\n' || szLine[n - 1] == '\r')) szLine[--n] = '\0';
    return true;
}

bool SplitMapLine(const char* szLine, std::string_view& key, const char*& szValue) {
    key = {};
    if (std::strncmp(szLine, "rem", 3) == 0) return false;
    const char* p = szLine;
    while (*p != '\0' && IsBlank(*p)) ++p;
    std::size_t nKey = 0;
    while (p[nKey] != '\0' && !IsBlank(p[nKey]) && nKey < kMapLineSize - 1) ++nKey;
    if (nKey == 0) return false;
    key = std::string_view(p, nKey);
    // The value is counted from the start of the line, not from the key: one separator skipped
    // (the end of the line when it is shorter).
    szValue = szLine + strnlen(szLine, nKey + 1);
    return true;
}

bool SplitMapLine(const char* szLine, char (&szKey)[kMapLineSize], const char*& szValue) {
    szKey[0] = '\0';
    std::string_view key;
    if (!SplitMapLine(szLine, key, szValue)) return false;
    std::memcpy(szKey, key.data(), key.size());
    szKey[key.size()] = '\0';
    return true;
}

bool MapLine::Int(int& nOut) const {
    char* pStop = nullptr;
    errno = 0;
    const long n = std::strtol(szValue, &pStop, 10);
    if (pStop == szValue || errno == ERANGE || n < INT_MIN || n > INT_MAX) return false;
    nOut = static_cast<int>(n);
    return true;
}

bool MapLine::Float(float& fOut) const {
    const char* pEnd = nullptr;
    return ParseFloatAt(szValue, fOut, pEnd);
}

int MapLine::Floats(char cSeparator, float* pOut, int nCount) const {
    const char* p = szValue;
    for (int i = 0; i < nCount; ++i) {
        if (i > 0 && cSeparator != ' ') {
            if (*p != cSeparator) return i;
            ++p;
        }
        const char* pEnd = nullptr;
        if (!ParseFloatAt(p, pOut[i], pEnd)) return i;
        p = pEnd;
    }
    return nCount;
}

bool MapLine::Word(char* szOut, std::size_t nSize) const {
    const char* p = szValue;
    while (*p != '\0' && IsBlank(*p)) ++p;
    std::size_t n = 0;
    while (p[n] != '\0' && !IsBlank(p[n])) ++n;
    if (n == 0 || nSize == 0) return false;
    if (n >= nSize) {
        LoadingLog("%s: the value of %s is longer than %zu characters, line ignored", szFile, szKey,
                   nSize - 1);
        return false;
    }
    std::memcpy(szOut, p, n);
    szOut[n] = '\0';
    return true;
}

bool MapLine::HasWord() const {
    for (const char* p = szValue; *p != '\0'; ++p)
        if (!IsBlank(*p)) return true;
    return false;
}

void MapLine::Position(CTransform& transform) const {
    float v[3] = {transform.position.x, transform.position.y, transform.position.z};
    (void)Floats('/', v, 3);
    transform.SetPosition(v[0], v[1], v[2]);
}

void MapLine::Rotation(CTransform& transform) const {
    float v[3] = {transform.rotation.x, transform.rotation.y, transform.rotation.z};
    (void)Floats('/', v, 3);
    transform.SetRotation(v[0], v[1], v[2]);
}

void MapLine::Scale(CTransform& transform) const {
    float v[3] = {transform.scale.x, transform.scale.y, transform.scale.z};
    (void)Floats('/', v, 3);
    transform.SetScale(v[0], v[1], v[2]);
}

void CDataFileCloser::operator()(CDataFile* pFile) const {
    CloseDataFile(pFile);
}

bool MapFilePath(char* szOut, std::size_t nSize, const char* szFile) {
    const int n = std::snprintf(szOut, nSize, "%s\\%s", g_szLevelName, szFile);
    return n >= 0 && static_cast<std::size_t>(n) < nSize;
}

DataFilePtr OpenMapDataFile(const char* szPath) {
    DataFilePtr pFile(OpenDataFile(szPath));
    if (pFile && pFile->m_pStream == nullptr) pFile.reset();
    return pFile;
}
