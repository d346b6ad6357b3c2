#include "patcher/common/PatchVersion.h"

#include "patcher/common/PatchDataLine.h"
#include "patcher/common/PatchText.h"
#include "patcher/common/PatchTokenizer.h"

#include <kv/crt/Stdio.h>

#include <limits>
#include <memory>

void CPatchVersion::Clear() {
    m_nFormat = m_nLauncher = m_nUpdater = m_nClient = m_nSub = m_nOption = 0;
}

uint16_t ParseVersionValue(const char* szText) {
    if (!szText) return 0;
    const char* p = szText;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool bNegative = false;
    if (*p == '+' || *p == '-') bNegative = *p++ == '-';
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    uint64_t nValue = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const uint64_t nDigit = static_cast<uint64_t>(*p - '0');
        nValue = nValue > (kMax - nDigit) / 10 ? kMax : nValue * 10 + nDigit;
    }
    if (bNegative) nValue = 0 - nValue;  // two's complement, kept modulo 2^64
    return static_cast<uint16_t>(nValue & 0xFFFFu);
}

namespace {

// The reader's working storage: one line and the tokenizer's fields, about 30 KB, kept off the
// stack of the patch worker.
struct CVersionReadState {
    char szLine[patcher::kPatchLineBytes] = {};
    patcher::CTokenizer tokenizer;
};

// The fields in the order of the file's value lines.
constexpr uint16_t CPatchVersion::*kVersionFields[] = {
    &CPatchVersion::m_nFormat, &CPatchVersion::m_nLauncher, &CPatchVersion::m_nUpdater,
    &CPatchVersion::m_nClient, &CPatchVersion::m_nSub,      &CPatchVersion::m_nOption};

}  // namespace

int ReadVersionFile(FILE* pFile, CPatchVersion& version, BYTE byKey) {
    if (!pFile) return 0;
    auto state = std::make_unique<CVersionReadState>();
    int nBlock = 0;
    int nPosition = 0;
    int nResult = 0;
    for (;;) {
        if (patcher::ReadDataLine(pFile, state->szLine, byKey) <= 0) break;
        char* szLine = patcher::TrimSpaces(state->szLine);
        if (szLine[0] == '[') {
            if (szLine[1] == '/') break;  // the closing "[/PATCH INFOMATION]"
            continue;
        }
        if (szLine[0] == '<') {
            if (szLine[1] == '/') {
                ++nBlock;
                nPosition = 0;
            } else if (szLine[1] == '!' && szLine[2] == 'D') {
                return 0;  // an HTML document type line: a server's error page
            }
            continue;
        }
        // A value line. One without "=" has no second field: its value is 0.
        (void)state->tokenizer.SetSeparator("=");
        const int nFields = state->tokenizer.Split(szLine);
        const char* szValue = nFields >= 2 ? patcher::TrimSpaces(state->tokenizer.GetField(1)) : "";
        if (nBlock == 0) {
            if (nPosition < 6) version.*kVersionFields[nPosition] = ParseVersionValue(szValue);
            if (nPosition == 5) nResult = 1;
        }
        if (nPosition < std::numeric_limits<int>::max()) ++nPosition;
    }
    return nResult;
}

int WriteVersionFile(const CPatchVersion& version) {
    // Binary mode: the CR LF line ends are written here, as the file has always had them.
    FILE* pFile = kv_fopen("version.cfg", "wb+");
    if (!pFile) return 0;
    const int nWritten = std::fprintf(pFile,
                                      "<!--\r\n"
                                      "[PATCH INFOMATION]\r\n"
                                      "\tFormat\t=\t%d\r\n"
                                      "\tLauncher\t=\t%d\r\n"
                                      "\tUpdater\t=\t%d\r\n"
                                      "\tClient\t=\t%d\r\n"
                                      "\tSub\t=\t%d\r\n"
                                      "\tOption\t=\t%d\r\n"
                                      "[/PATCH INFOMATION]\r\n"
                                      "//-->\r\n",
                                      version.m_nFormat, version.m_nLauncher, version.m_nUpdater,
                                      version.m_nClient, version.m_nSub, version.m_nOption);
    const bool bClosed = std::fclose(pFile) == 0;
    return nWritten > 0 && bClosed ? 1 : 0;
}
