/*
 * Keeps one number and one fixed text buffer per thread; each new record overwrites the one before
 * it.
 */
#include "LastResponse.h"

#include <kv/base/LastError.h>

#include <algorithm>
#include <cstring>

namespace {

struct CLastResponse {
    DWORD dwNumber = 0;
    size_t nLength = 0;
    char szText[platform::wininet::kMaxLastResponseBytes + 1] = {};
};
thread_local CLastResponse t_lastResponse;

}  // namespace

void platform::wininet::SetLastResponse(DWORD dwNumber, std::string_view text) {
    CLastResponse& r = t_lastResponse;
    r.dwNumber = dwNumber;
    // A 600-byte text is cut to 511 bytes, and its NUL then takes index 511, the array's last.
    r.nLength = std::min(text.size(), kMaxLastResponseBytes);
    if (r.nLength) std::memcpy(r.szText, text.data(), r.nLength);
    r.szText[r.nLength] = '\0';
}

void platform::wininet::SetLastFailure(DWORD dwError, std::string_view text) {
    SetLastResponse(dwError, text);
    SetLastError(dwError);
}

DWORD platform::wininet::LastResponseNumber() {
    return t_lastResponse.dwNumber;
}

std::string_view platform::wininet::LastResponseText() {
    // The view points into the thread's buffer, so the thread's next SetLastResponse changes what
    // it shows.
    return {t_lastResponse.szText, t_lastResponse.nLength};
}
