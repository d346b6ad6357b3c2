/*
 * Supplies the base URL of the patch server and builds file URLs from it. GetPatchBaseUrl prefers
 * the override, one function-local object guarded by its own mutex, and otherwise asks for the
 * setting. JoinPatchUrl accepts a base only after IsPatchUrl has passed it; that check has
 * PatchUrlHost cut out the host and, for plain http, IsLoopbackPatchHost judge it.
 */
#include "patcher/common/PatchUrl.h"

#include <kv/base/Config.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#ifndef KV_PATCH_BASE_URL
#define KV_PATCH_BASE_URL ""
#endif

namespace patcher {

namespace {

struct CPatchUrlOverride {
    std::mutex lock;
    bool bSet = false;
    std::string strUrl;
};

CPatchUrlOverride& PatchUrlOverride() {
    static CPatchUrlOverride s_override;
    return s_override;
}

}  // namespace

void SetPatchBaseUrlForTests(const char* szUrl) {
    CPatchUrlOverride& seam = PatchUrlOverride();
    std::lock_guard lock(seam.lock);
    // The flag is separate from the text so that an empty string still counts as an override.
    seam.bSet = szUrl != nullptr;
    seam.strUrl = szUrl ? szUrl : "";
}

const char* GetPatchBaseUrl() {
    {
        CPatchUrlOverride& seam = PatchUrlOverride();
        std::lock_guard lock(seam.lock);
        if (seam.bSet) return seam.strUrl.c_str();
    }
    const char* szBase = platform::GetSetting("KV_PATCH_URL", KV_PATCH_BASE_URL);
    return szBase ? szBase : "";
}

namespace {

bool IsLoopbackPatchHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]") return true;
    if (host.substr(0, 4) != "127.") return false;
    // A dotted IPv4 address of four decimal parts.
    int nParts = 0;
    std::size_t i = 0;
    // The bound includes host.size() so that a trailing dot gets one more round, which finds no
    // digits: "127.0.0." is refused.
    while (i <= host.size()) {
        std::size_t nDigits = 0;
        int nValue = 0;
        // Four digits are enough for the length check below to refuse a part, and nValue cannot
        // overflow.
        while (i < host.size() && host[i] >= '0' && host[i] <= '9' && nDigits < 4) {
            nValue = nValue * 10 + (host[i] - '0');
            ++nDigits;
            ++i;
        }
        if (nDigits == 0 || nDigits > 3 || nValue > 255) return false;
        ++nParts;
        if (i == host.size()) break;
        if (host[i] != '.') return false;
        ++i;
    }
    return nParts == 4;
}

// The host of a URL after its scheme: up to the port, path, query or end; "[...]" for IPv6.
std::string_view PatchUrlHost(std::string_view rest) {
    if (!rest.empty() && rest[0] == '[') {
        const std::size_t nClose = rest.find(']');
        return nClose == std::string_view::npos ? std::string_view{} : rest.substr(0, nClose + 1);
    }
    return rest.substr(0, rest.find_first_of(":/?#"));
}

}  // namespace

bool IsPatchUrl(const char* szUrl) {
    if (!szUrl) return false;
    const std::string_view url(szUrl);
    // PatchUrlHost stops at the first ":", so with "@" allowed it could take a user name for the
    // host.
    if (url.find_first_of(" \t\r\n@\\") != std::string_view::npos) return false;
    if (url.substr(0, 8) == "https://") return !PatchUrlHost(url.substr(8)).empty();
    if (url.substr(0, 7) == "http://") return IsLoopbackPatchHost(PatchUrlHost(url.substr(7)));
    return false;
}

bool JoinPatchUrl(char (&szUrl)[kPatchUrlBytes], const char* szBase, const char* szFile) {
    // Emptied first, so that the early returns leave no old URL behind.
    szUrl[0] = '\0';
    if (!szBase || !szFile || !IsPatchUrl(szBase)) return false;
    const std::size_t nBase = std::strlen(szBase);
    if (nBase == 0 || szBase[nBase - 1] != '/') return false;
    const int n = std::snprintf(szUrl, sizeof szUrl, "%s%s", szBase, szFile);
    // snprintf returns the full length it needed: 1023 characters fit, 1024 do not, and the cut
    // URL is dropped.
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof szUrl) {
        szUrl[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace patcher
