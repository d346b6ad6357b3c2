#pragma once
// The per-user folder where named mutexes and the single-instance lock and socket live.
#include <string>

namespace platform {

// The native runtime folder, made on first use with mode 0700: the KV_RUNTIME_DIR setting, else
// "$XDG_RUNTIME_DIR/korvane", else "/tmp/korvane-<uid>". A folder that is a link, belongs to
// another user or is open to others is refused (empty result), so another user cannot take or
// fake our locks. Thread-safe.
[[nodiscard]] std::string GetRuntimeFolder();

// Tests point the runtime folder at a throw-away folder (nullptr: back to the setting).
void SetRuntimeFolderForTests(const char* szNative);

// "<runtime folder>/<name><suffix>", or empty when the folder is unusable or the name is empty,
// longer than 200 bytes or holds '/', '\' or a control byte.
[[nodiscard]] std::string RuntimeFilePath(const char* szName, const char* szSuffix);

}  // namespace platform
