#pragma once
// Builds "branch.bin" as plain lines of the data script: "<!--", then per branch "[BRANCH]", a
// block of its name and ten values (numbers and factors alternately), a block of sixteen slot
// lines (default weapon code, type letters, for slots 0 to 7) and "[/BRANCH]".
#include <string>
#include <vector>

namespace formats {

struct BranchRecord {
    std::string strName;              // CP949 bytes
    std::vector<std::string> values;  // lines 1 to 10 of block 0
    std::vector<std::string> slots;   // block 1: even lines default codes, odd lines type lists
};

struct BranchTableText {
    std::string strFirstLine = "<!--";
    std::vector<BranchRecord> branches;
};

[[nodiscard]] std::vector<std::string> BranchTableLines(const BranchTableText& text);

// The five branches of the demo installation; their default weapons are items of DemoItemTable.
[[nodiscard]] BranchTableText DemoBranches();

}  // namespace formats
