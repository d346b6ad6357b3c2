// The format of a log line: the time stamp, the channel's tag and the text.
#include "game/client/PostMan.h"

#include <cstdio>
#include <cstring>

namespace {

const char* ChannelFormat(LPARAM nChannel) {
    switch (nChannel) {
        case kLogGVoice:
            return "[GVoice ]  %-15.22s: %s";
        case kLogPhysics:
            return "[Physics]  %-15.22s: %s";
        case kLogGame:
            return "[Game   ]  %-15.22s: %s";
        case kLogNetwork:
            return "[Network]  %-15.22s: %s";
        case kLogPostMan:
            return "[PostMan]  %-15.22s: %s";
        case kLogError:
            return "[Error  ]  %-15.22s: %s";
        default:
            return "[System ]  %-15.22s: %s";
    }
}

}  // namespace

int FormatLogLine(char* szOut, std::size_t nSize, const char* szText, LPARAM nChannel, const SYSTEMTIME& st) {
    if (szText == nullptr || nChannel == kLogSilent || szOut == nullptr || nSize == 0) return -1;
    if (strnlen(szText, kLogTextMax + 1) > kLogTextMax) return -1;
    // Day, month, year, then the minute before the hour, as every log line of the client has it.
    char szStamp[64];
    std::snprintf(szStamp, sizeof szStamp, "%d/%d/%d %d:%d:%d ", st.wDay, st.wMonth, st.wYear, st.wMinute,
                  st.wHour, st.wSecond);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int nLength = std::snprintf(szOut, nSize, ChannelFormat(nChannel), szStamp, szText);
#pragma GCC diagnostic pop
    if (nLength < 0) {
        szOut[0] = '\0';
        return -1;
    }
    return static_cast<std::size_t>(nLength) < nSize ? nLength : static_cast<int>(nSize - 1);
}
