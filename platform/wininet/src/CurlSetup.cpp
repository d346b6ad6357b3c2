#include "CurlSetup.h"

#include <kv/base/Config.h>
#include <kv/wininet/HttpTestHooks.h>

#include <openssl/crypto.h>

#include <atomic>
#include <mutex>
#include <string>

namespace {

std::atomic<uint32_t> s_nStallMsForTests{0};
std::mutex s_caLock;
std::string s_strCaFileForTests;  // guarded by s_caLock; empty: the setting or the system's store

long SettingSeconds(const char* szName, int nDefault) {
    const int n = platform::GetSettingInt(szName, nDefault);
    return n > 0 ? n : nDefault;
}

}  // namespace

bool platform::wininet::EnsureCurl() {
    static std::once_flag s_once;
    static bool s_bReady = false;
    std::call_once(s_once, [] {
        // The TLS library would otherwise free its global state in an exit handler, while a worker
        // that used a transfer may still be running its own thread-exit clean-up of that state
        // (a patch program's worker tells its waiter it is done before its thread has ended): the
        // two free the same memory. Initialised here first, it keeps its state to the end.
        (void)OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
        s_bReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    });
    return s_bReady;
}

uint32_t platform::wininet::StallLimitMs() {
    const uint32_t nTest = s_nStallMsForTests.load(std::memory_order_relaxed);
    return nTest ? nTest : static_cast<uint32_t>(SettingSeconds("KV_HTTP_STALL_S", 60)) * 1000u;
}

bool platform::wininet::ConfigureEasy(CURL* h, const char* szURL, const CEasyOptions& options) {
    bool bSet = curl_easy_setopt(h, CURLOPT_URL, szURL) == CURLE_OK;
    bSet = bSet && curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    bSet = bSet && curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    bSet = bSet && curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    // Verification is never switched off: no setting, flag or caller reaches these two.
    bSet = bSet && curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    bSet = bSet && curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    bSet = bSet && curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;  // worker threads
    bSet = bSet &&
           curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, SettingSeconds("KV_HTTP_CONNECT_S", 15)) == CURLE_OK;
    if (options.bLowSpeedAbort) {
        const long nStallS = static_cast<long>((StallLimitMs() + 999u) / 1000u);
        bSet = bSet && curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
        bSet = bSet && curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, nStallS) == CURLE_OK;
    }
    if (options.bDirect) bSet = bSet && curl_easy_setopt(h, CURLOPT_PROXY, "") == CURLE_OK;
    std::string caFile;
    {
        std::lock_guard lock(s_caLock);
        caFile = s_strCaFileForTests;
    }
    if (caFile.empty()) caFile = GetSetting("KV_HTTP_CA_FILE", "");
    if (!caFile.empty()) {
        // Instead of the system's store, not beside it: the folder of single certificates goes too.
        bSet = bSet && curl_easy_setopt(h, CURLOPT_CAINFO, caFile.c_str()) == CURLE_OK;
        bSet = bSet && curl_easy_setopt(h, CURLOPT_CAPATH, static_cast<const char*>(nullptr)) == CURLE_OK;
    }
    return bSet;
}

void platform::SetHttpCaFileForTests(const char* szNativePath) {
    std::lock_guard lock(s_caLock);
    s_strCaFileForTests = szNativePath ? szNativePath : "";
}

void platform::SetHttpStallLimitMsForTests(uint32_t nMilliseconds) {
    s_nStallMsForTests.store(nMilliseconds, std::memory_order_relaxed);
}
