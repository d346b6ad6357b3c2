#pragma once
// Enciphered data-table text ("items.bin", "weapondata.bin", "branch.bin", "FileCodes.bin"): every
// byte of the plain text, line feeds included, XOR the key byte, written as two upper-case
// hexadecimal digits. Every line ends in LF, the last one too, because the reader ends the file
// on a line that the end of the file cuts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// Enciphers plain text as it stands (its line feeds included).
[[nodiscard]] std::string EncipherKeyedText(std::string_view plain, uint8_t byKey);

// Joins the lines with LF after each and enciphers them. Returns false, with strOut untouched,
// when the key is 0 (the reader's "plain text"), a line is empty (the reader skips empty lines,
// so rows would shift silently) or holds a line feed.
[[nodiscard]] bool WriteKeyedLines(const std::vector<std::string>& lines, uint8_t byKey, std::string& strOut);

// The plain text of enciphered bytes, for tests and dumps; false on an odd digit count or a
// character that is not an upper-case hexadecimal digit.
[[nodiscard]] bool DecipherKeyedText(std::string_view stored, uint8_t byKey, std::string& strPlain);

}  // namespace formats
