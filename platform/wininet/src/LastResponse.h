#pragma once
// The calling thread's last response, as InternetGetLastResponseInfoA hands it out: a number and a
// text of at most kMaxLastResponseBytes. Each thread has its own, as with GetLastError.
#include <kv/base/Win32Types.h>

#include <cstddef>
#include <string_view>

namespace platform::wininet {

constexpr size_t kMaxLastResponseBytes = 511;

// Records number and text (cut to kMaxLastResponseBytes) for the calling thread.
void SetLastResponse(DWORD dwNumber, std::string_view text);
// Records a failure: the number goes to SetLastError as well.
void SetLastFailure(DWORD dwError, std::string_view text);
[[nodiscard]] DWORD LastResponseNumber();
[[nodiscard]] std::string_view LastResponseText();

}  // namespace platform::wininet
