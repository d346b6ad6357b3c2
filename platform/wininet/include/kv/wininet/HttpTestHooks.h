#pragma once
// Test hooks shared by URLDownloadToFileA and the Internet calls. Settings are read once per
// process, so a test that needs another value sets it here; a hook always wins over the setting.
#include <cstdint>

namespace platform {

// Makes later https transfers trust the certificates of the PEM file at szNativePath instead of
// KV_HTTP_CA_FILE or the system's store; null or empty returns to those. For tests against a
// loopback server.
void SetHttpCaFileForTests(const char* szNativePath);

// Replaces KV_HTTP_STALL_S (milliseconds) for the Internet calls' reads; 0 returns to the setting.
// URLDownloadToFileA rounds it up to whole seconds.
void SetHttpStallLimitMsForTests(uint32_t nMilliseconds);

}  // namespace platform
