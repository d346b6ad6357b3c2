#pragma once
// Text inside the system stays in ANSI code-page bytes (CP949 unless KV_ACP says otherwise). Our
// sources keep their Korean literals in UTF-8; Ansi() converts each one once, and the UTF-8
// helpers convert at the edges that speak UTF-8 (SDL text input, window titles, clipboard).
#include <string>
#include <string_view>

namespace platform {

// The ANSI bytes of a UTF-8 literal: Ansi(u8"...") is converted on first use and cached for the
// process, so the pointer stays valid and later calls do not allocate. Characters the code page
// lacks become '?'; invalid UTF-8 becomes '?'. Thread-safe. Null gives "".
const char* Ansi(const char8_t* szUtf8);

// UTF-8 text to ANSI bytes. Returns false, with ansi untouched, when the text is not valid UTF-8
// or holds a character the ANSI code page lacks.
[[nodiscard]] bool Utf8ToAnsi(std::string_view utf8, std::string& ansi);

// ANSI bytes to UTF-8. Returns false, with utf8 untouched, on an invalid sequence or a lead byte
// at the end.
[[nodiscard]] bool AnsiToUtf8(std::string_view ansi, std::string& utf8);

}  // namespace platform
