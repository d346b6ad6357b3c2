#pragma once
// Leaves what a DC or bitmap holds as a PNG for a reader (tests write into test-output/).
#include <kv/gdi/Gdi.h>

#include <string>

namespace platform::testing {

// The pixels of a memory DC's bitmap, a window DC's client area or a bitmap, as an opaque PNG at
// path (its folders are made). False for a wrong handle or when the file cannot be written.
[[nodiscard]] bool SaveDcPng(HGDIOBJ hdcOrBitmap, const std::string& path);

}  // namespace platform::testing
