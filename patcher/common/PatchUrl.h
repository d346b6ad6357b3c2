#pragma once
// Where the patch server is: the setting KV_PATCH_URL (environment, then "platform.ini" beside the
// program), by default the build's KV_PATCH_BASE_URL, which is empty unless a build sets it. The
// patch procedures join it with a file name.
#include <cstddef>

namespace patcher {

constexpr std::size_t kPatchUrlBytes = 1024;  // a joined URL and its NUL

// The base URL in effect; never null, possibly empty.
[[nodiscard]] const char* GetPatchBaseUrl();
// Makes GetPatchBaseUrl return szUrl instead of the setting (read once per process), for tests
// whose loopback server has a port of its own; null returns to the setting. Set it while no patch
// run is under way: the text returned before stays valid only until the next call.
void SetPatchBaseUrlForTests(const char* szUrl);

// True for a URL the downloader may open: "https://" followed by a host, or "http://" to a
// loopback host (127.0.0.0/8, [::1], localhost).
[[nodiscard]] bool IsPatchUrl(const char* szUrl);

// szUrl = szBase followed by szFile ("%s%s"). When the base is not a patch URL ending in "/", or
// the result would not fit, szUrl becomes empty (which the downloader refuses as an invalid URL)
// and the result is false.
bool JoinPatchUrl(char (&szUrl)[kPatchUrlBytes], const char* szBase, const char* szFile);

}  // namespace patcher
