/*
 * Uses libcurl's URL parser to decide whether a URL may be opened and to turn a Location value
 * into an absolute URL. ResolveRedirect only builds the target and does not apply the transport
 * rule, so its result must go through CheckTransportUrl before it is opened.
 */
#include "TransportRules.h"

#include <kv/wininet/WinInet.h>

#include <arpa/inet.h>
#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace {

struct CUrlDeleter {
    void operator()(CURLU* p) const noexcept { curl_url_cleanup(p); }
};
struct CCurlTextDeleter {
    void operator()(char* p) const noexcept { curl_free(p); }
};
using CCurlText = std::unique_ptr<char, CCurlTextDeleter>;

CCurlText UrlPart(CURLU* pUrl, CURLUPart ePart) {
    char* p = nullptr;
    // A part the URL lacks is reported as an error code and becomes null here. On success the text
    // was allocated by libcurl, hence the curl_free deleter.
    if (curl_url_get(pUrl, ePart, &p, 0) != CURLUE_OK) return nullptr;
    return CCurlText(p);
}

bool EqualsAsciiNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = *a;
        char y = *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    // The loop stops at the first NUL of either text, so "http" against "https" ends with NUL
    // against 's' and is unequal.
    return *a == *b;
}

bool IsLoopbackHost(const char* szHost) {
    if (EqualsAsciiNoCase(szHost, "localhost")) return true;
    in_addr v4{};
    if (inet_pton(AF_INET, szHost, &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    // libcurl hands IPv6 hosts over in brackets.
    const size_t n = std::strlen(szHost);
    if (n >= 2 && szHost[0] == '[' && szHost[n - 1] == ']') {
        char szBare[64];
        // Leaves room for the NUL, so at most 63 bytes may stand between the brackets; "[::1]" has
        // 3.
        if (n - 2 >= sizeof szBare) return false;
        std::memcpy(szBare, szHost + 1, n - 2);
        szBare[n - 2] = '\0';
        in6_addr v6{};
        return inet_pton(AF_INET6, szBare, &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
    }
    return false;
}

}  // namespace

DWORD platform::wininet::CheckTransportUrl(const char* szUrl) {
    if (!szUrl || !*szUrl || std::strlen(szUrl) > kMaxUrlBytes) return ERROR_INTERNET_INVALID_URL;
    std::unique_ptr<CURLU, CUrlDeleter> url(curl_url());
    // Any scheme is parsed (so that file: and ftp: are told apart from garbage); none is assumed.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, szUrl, CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return ERROR_INTERNET_INVALID_URL;
    const CCurlText scheme = UrlPart(url.get(), CURLUPART_SCHEME);
    if (!scheme) return ERROR_INTERNET_INVALID_URL;
    if (EqualsAsciiNoCase(scheme.get(), "https")) {
        return UrlPart(url.get(), CURLUPART_HOST) ? 0 : ERROR_INTERNET_INVALID_URL;
    }
    if (EqualsAsciiNoCase(scheme.get(), "http")) {
        const CCurlText host = UrlPart(url.get(), CURLUPART_HOST);
        if (!host) return ERROR_INTERNET_INVALID_URL;
        return IsLoopbackHost(host.get()) ? 0 : ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    }
    return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
}

bool platform::wininet::ResolveRedirect(const char* szBase, std::string_view location, std::string& target) {
    if (location.empty() || location.size() > kMaxUrlBytes) return false;
    std::unique_ptr<CURLU, CUrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, szBase, 0) != CURLUE_OK) return false;
    const std::string value(location);
    // Setting a relative URL on a handle that already holds one resolves it against that one: with
    // the base path /x/y, "z" gives /x/z.
    if (curl_url_set(url.get(), CURLUPART_URL, value.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return false;
    const CCurlText full = UrlPart(url.get(), CURLUPART_URL);
    if (!full || std::strlen(full.get()) > kMaxUrlBytes) return false;
    target = full.get();
    return true;
}
