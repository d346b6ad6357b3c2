#pragma once
// The chat word list "Unifilterword": the byte-order mark FF FE, then UTF-16 little-endian lines
// each ending in CR LF. The first line is the list's title and masks nothing; each further line
// is one entry (a word, or words joined by single blanks, which then never match).
#include <string>
#include <vector>

namespace formats {

// The file's bytes. Returns false, with strOut untouched, when a line holds a CR or an LF (it
// would split the entry) or a lone surrogate.
[[nodiscard]] bool WriteWordList(const std::vector<std::u16string>& lines, std::string& strOut);

}  // namespace formats
