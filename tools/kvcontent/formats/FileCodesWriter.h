#pragma once
// The file code table "FileCodes.bin": for each group, a section line, a line whose second word
// is the group number, a "</" line that starts the entries, one line per file of its name, its
// name CRC and its contents CRC (unsigned decimals), and a "[/" line; the whole text is a keyed
// data table (KeyedLineWriter.h). The CRCs are given, not computed here, so tests can list wrong
// ones on purpose.
#include <cstdint>
#include <string>
#include <vector>

namespace formats {

struct FileCodeRow {
    std::string strName;  // as the loader passes it: the file's name in its folder
    uint32_t nNameCrc = 0;
    uint32_t nContentCrc = 0;
};

struct FileCodeGroup {
    int nGroup = 0;  // 0 to 10 for a group the client keeps; others are written as given
    std::vector<FileCodeRow> rows;
};

// The plain lines: "<!--" first, then every group as above, then "/" (the reader's end). Returns
// false, with lines untouched, when a name is empty, longer than 254 characters, or holds a
// blank, a tab or a line break (the reader splits at blanks and tabs).
[[nodiscard]] bool FileCodeLines(const std::vector<FileCodeGroup>& groups, std::vector<std::string>& lines);

// FileCodeLines enciphered with the key. False, with strOut untouched, when the lines are refused
// or the key is 0.
[[nodiscard]] bool WriteFileCodes(const std::vector<FileCodeGroup>& groups, uint8_t byKey, std::string& strOut);

}  // namespace formats
