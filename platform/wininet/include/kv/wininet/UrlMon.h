#pragma once
// Downloading a URL into a file. Only http and https are spoken, redirects included; https
// checks the server's certificate and name against the system's store, or against the PEM file
// that KV_HTTP_CA_FILE names (SetHttpCaFileForTests in kv/wininet/HttpTestHooks.h for tests).
// The body goes into a temporary file beside the target and replaces the target only once it is
// complete, so a failed download never leaves a partial file behind.
//
// Limits (settings, read once): KV_HTTP_CONNECT_S (15) seconds to connect, KV_HTTP_STALL_S (60)
// seconds below one byte per second, KV_HTTP_TOTAL_S (5) seconds for the whole transfer, and
// bodies of at most 1 MiB. Thread-safe: each call is its own transfer.
#include <kv/base/HResult.h>
#include <kv/base/Win32Types.h>
#include <kv/wininet/HttpTestHooks.h>

#include <cstdint>

constexpr HRESULT INET_E_DOWNLOAD_FAILURE = static_cast<HRESULT>(0x800C0008u);

// szURL into the file szFileName (a Windows path, see kv/fs/Path.h; its folder must exist).
// pCaller, dwReserved and lpfnCB are accepted and ignored. S_OK once the whole body of a 2xx
// answer is stored; INET_E_DOWNLOAD_FAILURE for a null or unsupported URL, a bad path, an HTTP
// status of 400 or more, a redirect to another scheme, a certificate that does not verify, a
// limit passed or a file that cannot be written; the target is then left as it was.
[[nodiscard]] HRESULT URLDownloadToFileA(void* pCaller, LPCSTR szURL, LPCSTR szFileName, DWORD dwReserved,
                                         void* lpfnCB);

namespace platform {

// The largest body URLDownloadToFileA stores.
constexpr uint64_t kMaxDownloadBytes = 1024u * 1024u;

// Replaces the total time limit of every later download (milliseconds); 0 returns to the
// setting. For tests of servers that never finish.
void SetDownloadTotalLimitMsForTests(uint32_t nMilliseconds);

}  // namespace platform
