#pragma once
// The libcurl set-up both URLDownloadToFileA and the Internet calls use, so that the two cannot
// drift apart: global initialisation once, the allowed protocols, peer and host verification
// (always on), the CA file (the test hook, else KV_HTTP_CA_FILE, else the system's store) and the
// time limits (KV_HTTP_CONNECT_S, KV_HTTP_STALL_S).
#include <curl/curl.h>

#include <cstdint>

namespace platform::wininet {

// curl_global_init, once per process; false when it failed.
[[nodiscard]] bool EnsureCurl();

struct CEasyOptions {
    bool bDirect = true;         // no proxy at all, whatever the environment says
    bool bLowSpeedAbort = true;  // libcurl ends a transfer below 1 byte/s for the stall limit
};

// Sets URL, protocols (http and https only), verification, CA file, connect limit and, when asked,
// libcurl's own stall limit on h. Follows no redirect. False when an option was refused.
[[nodiscard]] bool ConfigureEasy(CURL* h, const char* szURL, const CEasyOptions& options);

// The stall limit in milliseconds: the test hook, else KV_HTTP_STALL_S (60) seconds.
[[nodiscard]] uint32_t StallLimitMs();

}  // namespace platform::wininet
