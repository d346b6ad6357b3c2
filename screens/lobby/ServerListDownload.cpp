/*
 * Downloads the server-list text over HTTPS into memory and works out two values for such a
 * request: host and port from a setting, and a byte bound from the Content-Length text.
 * FetchServerList opens session, connection and request in turn, checks the status, sizes its
 * buffer with ServerListBodyLimit and reads until the body ends or the buffer is full. The
 * caller's vector gets its bytes only after the last step has succeeded, so an early return leaves
 * it empty. No state is kept between calls.
 */
#include "screens/lobby/ServerListDownload.h"

#include "screens/lobby/ServerListText.h"

#include <kv/wininet/WinInet.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <system_error>

namespace {

// unique_ptr calls this only for a handle that is not null, so a failed open needs no test here.
// The three handles in FetchServerList close in reverse order: request, connection, session.
struct CInternetCloser {
    void operator()(void* h) const noexcept { (void)InternetCloseHandle(h); }
};
using CInternetPtr = std::unique_ptr<void, CInternetCloser>;

constexpr const char* kServerListAgent = "Korvane Dunmoth";
constexpr DWORD kContentLengthText = 32;

}  // namespace

std::size_t ServerListBodyLimit(const char* szContentLength) {
    if (szContentLength == nullptr) return kMaxServerListBody;
    const char* pEnd = szContentLength + std::strlen(szContentLength);
    if (szContentLength == pEnd || *szContentLength < '0' || *szContentLength > '9') return kMaxServerListBody;
    unsigned long long n = 0;
    const auto result = std::from_chars(szContentLength, pEnd, n);
    if (result.ec == std::errc::result_out_of_range) return kMaxServerListBody;
    if (result.ec != std::errc() || result.ptr != pEnd) return kMaxServerListBody;
    // The extra byte tells a complete body from a cut one. For "100" the limit is 101: a body of
    // 100 bytes leaves the buffer one short of full, and only a longer one fills it.
    return n >= kMaxServerListBody ? kMaxServerListBody : static_cast<std::size_t>(n) + 1;
}

bool FetchServerList(const char* szHost, uint16_t nPort, const char* szPath, std::vector<char>& body) {
    body.clear();
    const CInternetPtr session(InternetOpenA(kServerListAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session) return false;
    const CInternetPtr connection(
        InternetConnectA(session.get(), szHost, nPort, "", "", INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) return false;
    const CInternetPtr request(HttpOpenRequestA(connection.get(), "GET", szPath, "HTTP/1.0", nullptr, nullptr,
                                                INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_SECURE, 0));
    if (!request || !HttpSendRequestA(request.get(), nullptr, 0, nullptr, 0)) return false;
    DWORD dwStatus = 0;
    DWORD dwSize = sizeof dwStatus;
    if (!HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &dwStatus, &dwSize,
                        nullptr) ||
        dwStatus < 200 || dwStatus > 299)
        return false;  // an error page is no list
    char szLength[kContentLengthText] = {};
    DWORD dwLength = sizeof szLength;
    // A length too long for the text, like a missing one, leaves the bound.
    const bool bLength = HttpQueryInfoA(request.get(), HTTP_QUERY_CONTENT_LENGTH, szLength, &dwLength, nullptr);
    const std::size_t nLimit = ServerListBodyLimit(bLength ? szLength : nullptr);
    std::vector<char> bytes(nLimit);
    std::size_t nRead = 0;
    // One read returns what has arrived: a list sent in parts takes several.
    while (nRead < nLimit) {
        DWORD dwRead = 0;
        if (!InternetReadFile(request.get(), bytes.data() + nRead, static_cast<DWORD>(nLimit - nRead), &dwRead))
            return false;
        // A successful read of zero bytes is how WinINet reports the end of the body.
        if (dwRead == 0) break;
        nRead += dwRead;
    }
    // A full buffer may have cut the body: its last word may be a piece of a longer one.
    if (nRead == nLimit) nRead = WholeServerListWords(std::span<const char>(bytes.data(), nRead));
    bytes.resize(nRead);
    body = std::move(bytes);
    return true;
}

bool SplitServerListHost(const char* szUrl, std::string& host, uint16_t& nPort) {
    host.clear();
    nPort = 0;
    if (szUrl == nullptr || szUrl[0] == '\0') return false;
    const std::string_view url(szUrl);
    const std::size_t nColon = url.find(':');
    if (nColon == std::string_view::npos || url.find(':', nColon + 1) != std::string_view::npos) {
        host = url;  // no port, or an IPv6 address
        return true;
    }
    const std::string_view port = url.substr(nColon + 1);
    unsigned n = 0;
    const auto result = std::from_chars(port.data(), port.data() + port.size(), n);
    // The whole rest after the colon must be the number: "host:80x" stops at the x and fails, and
    // so do "host:", "host:0" and "host:70000".
    if (nColon == 0 || port.empty() || result.ec != std::errc() || result.ptr != port.data() + port.size() ||
        n == 0 || n > 65535)
        return false;
    host = url.substr(0, nColon);
    nPort = static_cast<uint16_t>(n);
    return true;
}
