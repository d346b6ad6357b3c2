/*
 * Turns a text table into rows and answers interpolated lookups in them. Loading pulls
 * blank-separated numbers one at a time and groups them by four, so line ends carry no meaning and
 * a missing number shifts every row after it. The lookup scans the rows in stored order and
 * expects angles that rise, because a falling pair encloses nothing.
 */
#include "physics/records/AirfoilRows.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace {

enum class ETokenResult { kNumber, kEnd, kBad };

bool IsBlank(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// One blank-separated token as a finite float. from_chars ignores the locale, which "%f" in
// scanf would not.
ETokenResult ReadNumber(FILE* pFile, float& f) {
    int c = std::fgetc(pFile);
    while (c != EOF && IsBlank(c)) c = std::fgetc(pFile);
    if (c == EOF) return ETokenResult::kEnd;
    char token[64];
    std::size_t nLength = 0;
    bool bTooLong = false;
    while (c != EOF && !IsBlank(c)) {
        // The last byte is kept for the terminator, so 63 characters fit; a longer token is still
        // consumed to its end before it is refused.
        if (nLength < sizeof token - 1)
            token[nLength++] = static_cast<char>(c);
        else
            bTooLong = true;
        c = std::fgetc(pFile);
    }
    if (bTooLong) return ETokenResult::kBad;
    token[nLength] = '\0';
    const char* pBegin = token;
    // from_chars takes a minus sign but no leading plus.
    if (*pBegin == '+') ++pBegin;
    const char* pEnd = token + nLength;
    const auto [pStop, ec] = std::from_chars(pBegin, pEnd, f);
    // The whole token must be used up: "1.5x" stops at the x and is refused.
    if (ec != std::errc() || pStop != pEnd || !std::isfinite(f)) return ETokenResult::kBad;
    return ETokenResult::kNumber;
}

}  // namespace

int ReadAirfoilRows(FILE* pFile, const char* szName, std::vector<CVector3>& rows, bool* pComplete) {
    if (pComplete != nullptr) *pComplete = false;
    if (pFile == nullptr) return 0;
    int nRows = 0;
    for (;;) {
        float values[4] = {};
        int nRead = 0;
        ETokenResult result = ETokenResult::kNumber;
        while (nRead < 4 && (result = ReadNumber(pFile, values[nRead])) == ETokenResult::kNumber) ++nRead;
        // An end before the first number of a row is the normal one; after one to three numbers it
        // means a cut row.
        if (nRead == 0 && result == ETokenResult::kEnd) {
            if (pComplete != nullptr) *pComplete = true;
            break;
        }
        if (nRead < 4) {
            std::fprintf(stderr, "%s: row %d does not hold four numbers; reading stopped\n",
                         szName != nullptr ? szName : "airfoil table", nRows + 1);
            break;
        }
        rows.emplace_back(values[0], values[1], values[2]);
        ++nRows;
    }
    return nRows;
}

bool LookupAirfoilRow(const std::vector<CVector3>& rows, float fAngle, CVector3& out) {
    if (rows.size() < 2) return false;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        const CVector3& lo = rows[i];
        const CVector3& hi = rows[i + 1];
        // Both ends are included; a NaN angle fails the comparison for each pair, so the answer is
        // false.
        if (!(lo.x <= fAngle && fAngle <= hi.x)) continue;
        // Equal angles would divide 0 by 0; the first row answers instead.
        const float fSpan = hi.x - lo.x;
        // Between angles 0 and 10, an angle of 4 gives t = 0.4, so lifts of 0.2 and 0.6 answer
        // 0.36.
        float t = fSpan > 0.0f ? (fAngle - lo.x) / fSpan : 0.0f;
        if (t < 0.0f) t = 0.0f;
        if (t > 1.0f) t = 1.0f;
        out = CVector3(lo.x + (hi.x - lo.x) * t, lo.y + (hi.y - lo.y) * t, lo.z + (hi.z - lo.z) * t);
        return true;
    }
    return false;
}
