/*
 * Turns groups of file names and CRCs into the text lines of the code table, and on request passes
 * those lines on to be enciphered with a key. Both steps report failure through their result.
 */
#include "tools/kvcontent/formats/FileCodesWriter.h"

#include "tools/kvcontent/formats/KeyedLineWriter.h"

namespace formats {

bool FileCodeLines(const std::vector<FileCodeGroup>& groups, std::vector<std::string>& lines) {
    // Lines are gathered here and moved out only at the end, so a refused name in a later group
    // leaves the caller's list as it was.
    std::vector<std::string> out = {"<!--"};
    for (const FileCodeGroup& group : groups) {
        out.push_back("[FileCodes]");
        out.push_back("Group " + std::to_string(group.nGroup));
        out.push_back("</>");
        for (const FileCodeRow& row : group.rows) {
            if (row.strName.empty() || row.strName.size() > 254 ||
                row.strName.find_first_of(" \t\r\n") != std::string::npos)
                return false;
            out.push_back(row.strName + " " + std::to_string(row.nNameCrc) + " " + std::to_string(row.nContentCrc));
        }
        out.push_back("[/FileCodes]");
    }
    out.push_back("/");
    lines = std::move(out);
    return true;
}

bool WriteFileCodes(const std::vector<FileCodeGroup>& groups, uint8_t byKey, std::string& strOut) {
    std::vector<std::string> lines;
    if (!FileCodeLines(groups, lines)) return false;
    return WriteKeyedLines(lines, byKey, strOut);
}

}  // namespace formats
