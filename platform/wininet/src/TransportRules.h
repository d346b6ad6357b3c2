#pragma once
// Which URLs the Internet calls may open: https to any host, http only to loopback (127.0.0.0/8,
// ::1, "localhost"). The same rule judges every redirect.
#include <kv/base/Win32Types.h>

#include <string>
#include <string_view>

namespace platform::wininet {

// The longest URL opened or followed.
constexpr size_t kMaxUrlBytes = 2048;

// 0 when szUrl may be opened; ERROR_INTERNET_INVALID_URL when it is no URL (or longer than
// kMaxUrlBytes), ERROR_INTERNET_UNRECOGNIZED_SCHEME for any other scheme or http to another host.
[[nodiscard]] DWORD CheckTransportUrl(const char* szUrl);

// The absolute URL a Location value leads to from szBase (relative values resolved); false when it
// cannot be made or is longer than kMaxUrlBytes.
[[nodiscard]] bool ResolveRedirect(const char* szBase, std::string_view location, std::string& target);

}  // namespace platform::wininet
