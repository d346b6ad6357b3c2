/*
 * Turns branch records into the script lines of the branch table and supplies the demo set. Branch
 * fills a record's values and slots as flat lists of pairs, and BranchTableLines recovers each key
 * from the position in the list, so the order and the even length of both lists matter.
 */
#include "tools/kvcontent/formats/BranchTableWriter.h"

#include <kv/text/Ansi.h>

namespace formats {
namespace {

// An empty value leaves no blank after the equals sign.
std::string KeyLine(const std::string& strKey, const std::string& strValue) {
    return strValue.empty() ? strKey + " =" : strKey + " = " + strValue;
}

BranchRecord Branch(const char8_t* szName, const std::string& strPrimary, const std::string& strPrimaryTypes,
                    int nNumber) {
    BranchRecord branch;
    branch.strName = platform::Ansi(szName);
    // Number 2 yields "20", "2.1", "21", "2.2" and so on, ten entries in all.
    for (int i = 0; i < 5; ++i) {
        branch.values.push_back(std::to_string(nNumber * 10 + i));
        branch.values.push_back(std::to_string(nNumber) + "." + std::to_string(i + 1));
    }
    // Three pairs for slots 0 to 2; the loop adds five more, making the sixteen entries.
    branch.slots = {strPrimary, strPrimaryTypes, "DG01", "G", "DA01", "A"};
    for (int nSlot = 3; nSlot < 8; ++nSlot) {
        branch.slots.push_back("none");
        branch.slots.push_back("");
    }
    return branch;
}

}  // namespace

std::vector<std::string> BranchTableLines(const BranchTableText& text) {
    std::vector<std::string> lines = {text.strFirstLine};
    for (const BranchRecord& branch : text.branches) {
        lines.push_back("[BRANCH]");
        lines.push_back("<INFO>");
        lines.push_back(KeyLine("Name", branch.strName));
        // Even and odd neighbours share an index: entry 2 becomes Number1 and entry 3 Factor1.
        for (std::size_t i = 0; i < branch.values.size(); ++i)
            lines.push_back(
                KeyLine((i % 2 == 0 ? "Number" : "Factor") + std::to_string(i / 2), branch.values[i]));
        lines.push_back("</INFO>");
        lines.push_back("<SLOTS>");
        for (std::size_t i = 0; i < branch.slots.size(); ++i)
            lines.push_back(
                KeyLine((i % 2 == 0 ? "Default" : "Types") + std::to_string(i / 2), branch.slots[i]));
        lines.push_back("</SLOTS>");
        lines.push_back("[/BRANCH]");
    }
    return lines;
}

BranchTableText DemoBranches() {
    BranchTableText text;
    text.branches = {
        Branch(u8"소총병", "DB01", "B,C,G", 1), Branch(u8"저격병", "DC01", "C", 2),
        Branch(u8"공병", "DB01", "B,G", 3),     Branch(u8"의무병", "DG01", "G", 4),
        Branch(u8"기갑병", "DB01", "B", 5),
    };
    return text;
}

}  // namespace formats
