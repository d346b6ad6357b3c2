/*
 * Builds a time-stamped line: a clock prefix on the stack, then the body, a line feed and a flush,
 * with a flag held over the whole span so that lines do not mix.
 */
#include "net/data/WriteLog.h"

#include <kv/win32/Time.h>

#include <atomic>

namespace {
// Set while a line is written; shared by every thread that logs.
constinit std::atomic<bool> s_bWriting{false};
}  // namespace

void WriteLog(FILE* pFile, const char* szFormat, va_list args) {
    if (!pFile) return;
    // The exchange hands back the old value, so one caller at a time passes and a rival loses its
    // line instead of waiting; a return added below must clear the flag, or no later line is
    // written.
    if (s_bWriting.exchange(true)) return;
    SYSTEMTIME st{};
    GetLocalTime(&st);
    char szPrefix[64];
    std::snprintf(szPrefix, sizeof szPrefix, "[%u/%u/%u::%s%u/%s%u/%s%u/%s%u]  ", st.wYear, st.wMonth,
                  st.wDay, st.wHour < 10 ? "0" : "", st.wHour, st.wMinute < 10 ? "0" : "", st.wMinute,
                  st.wSecond < 10 ? "0" : "", st.wSecond, st.wMilliseconds < 10 ? "0" : "", st.wMilliseconds);
    std::fprintf(pFile, "%-26.26s-> ", szPrefix);
    if (szFormat)
        std::vfprintf(pFile, szFormat, args);
    else
        std::fputs("SYSERR: log() received a NULL format.", pFile);
    std::fputc('\n', pFile);
    std::fflush(pFile);
    s_bWriting.store(false);
}

void WriteLogF(FILE* pFile, const char* szFormat, ...) {
    va_list args;
    va_start(args, szFormat);
    WriteLog(pFile, szFormat, args);
    va_end(args);
}
