#pragma once
// INI text as the profile calls read it: "[Section]" lines followed by "Key=Value" lines, CR LF
// line ends, one blank line between sections. Values are written as given (no quoting), so a
// value such as "1,0" reaches a reader byte for byte.
#include <string>
#include <vector>

namespace formats {

struct IniKey {
    std::string strKey;
    std::string strValue;
};

struct IniSection {
    std::string strName;
    std::vector<IniKey> keys;
};

// The file's text, sections and keys in the order given. Returns false, with strText untouched,
// when a name is empty or holds a line break, a section name holds ']', a key holds '=', or a
// value holds a line break or has blanks at either end (the reader trims those).
[[nodiscard]] bool WriteIniText(const std::vector<IniSection>& sections, std::string& strText);

}  // namespace formats
