#pragma once
// "kvdump patch DIR": the updater's patch procedure run on the installation in DIR, headless.
#include <cstdio>

namespace kvdump {

// Runs the updater's patch procedure on the installation in szDir (a native path, absolute or
// relative, or a Windows path with its drive) against the patch server of KV_PATCH_URL, with no
// window. Prints the local numbers, every status text as the procedure queues it, and the final
// code with its wording (and the downloader's last response after a failed download). Returns 0
// only when the procedure succeeded, 1 when it failed or could not start.
int RunUpdaterPatch(const char* szDir, FILE* pOut);

}  // namespace kvdump
