/*
 * Turns one line of a data script into a line kind and, for key lines, a value as text, number or
 * flag. A reader calls ReadDataScriptLine first, then takes the value with GetDataLineValue and
 * passes it to a parser. The parsers give 0 or false for null and clamp large numbers instead of
 * overflowing.
 */
#include "game/tables/DataScriptLine.h"

#include "game/tables/TextScan.h"

#include <locale.h>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Created on first use and kept for the life of the process, so later parses reuse it.
locale_t CLocale() {
    static const locale_t s_c = newlocale(LC_ALL_MASK, "C", nullptr);
    return s_c;
}

}  // namespace

EDataLine ClassifyDataLine(const char* szLine) {
    if (!szLine || szLine[0] == '\0') return EDataLine::Empty;
    switch (szLine[0]) {
        case '[':
            return szLine[1] == '/' ? EDataLine::SectionClose : EDataLine::SectionOpen;
        case '<':
            if (szLine[1] == '!') return EDataLine::RowOpen;
            return szLine[1] == '/' ? EDataLine::BlockClose : EDataLine::BlockOpen;
        case '/':
            return szLine[1] == '/' ? EDataLine::RowEnd : EDataLine::SlashLine;
        default:
            return EDataLine::KeyLine;
    }
}

bool IsDataScriptHeader(const char* szLine) {
    return szLine && std::strcmp(szLine, "<!--") == 0;
}

EDataLine ReadDataScriptLine(FILE* pFile, char (&szLine)[kDataLineBytes], BYTE byKey) {
    const int nLength = ReadDataLine(pFile, szLine, byKey);
    if (nLength <= 0) {
        szLine[0] = '\0';
        return nLength < 0 ? EDataLine::End : EDataLine::Empty;
    }
    return ClassifyDataLine(TrimSpaces(szLine));
}

const char* GetDataLineValue(CTokenizer& tokenizer, const char* szLine) {
    tokenizer.Split(szLine);
    const char* szValue = tokenizer.GetField(1);
    return szValue ? szValue : "";
}

int ParseDataInt(const char* szValue) {
    if (!szValue) return 0;
    const long long n = std::strtoll(szValue, nullptr, 10);
    // strtoll itself stops at the long long limits, so longer digit strings are clamped here too:
    // 3000000000 gives 2147483647.
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
}

float ParseDataFloat(const char* szValue) {
    if (!szValue) return 0.0f;
    const double f = strtod_l(szValue, nullptr, CLocale());
    // "nan" is a number to strtod; a factor must never become one, so it reads as no number.
    if (std::isnan(f)) return 0.0f;
    // Infinity also compares greater, so "inf" becomes FLT_MAX. Clamping comes before the cast,
    // which is undefined for values outside the float range.
    if (f > FLT_MAX) return FLT_MAX;
    if (f < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(f);
}

bool IsDataFlag(const char* szValue) {
    return szValue && szValue[0] == 'T';
}
