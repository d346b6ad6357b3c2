#pragma once
// Text at the SDL boundary: SDL speaks UTF-8, the layer's callers speak code-page bytes.
#include <kv/base/Win32Types.h>

#include <string>

namespace platform::wm {
// Converts UTF-8 to the code page's bytes. Characters the code page cannot express are left
// out; false (and out empty) when the UTF-8 itself is invalid or the code page unknown.
[[nodiscard]] bool Utf8ToCodePage(const char* utf8, UINT codePage, std::string& out);
// Converts UTF-8 to UTF-16; false (and out empty) when the UTF-8 is invalid.
[[nodiscard]] bool Utf8ToUtf16(const char* utf8, std::u16string& out);
// Converts code-page bytes (the ANSI code page, KV_ACP) to UTF-8 for SDL; bytes that do not
// decode are shown as U+FFFD, so a message box never loses its whole text.
void AnsiToUtf8(const char* ansi, std::string& out);
// The ANSI code page of the process.
[[nodiscard]] UINT AnsiCodePage();
}  // namespace platform::wm
