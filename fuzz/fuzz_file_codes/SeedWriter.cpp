// Writes the seeds of fuzz_file_codes into the folder given on the command line: the generator's
// "FileCodes.bin" and the variants the table's tests load.
#include "tools/kvcontent/ContentTree.h"
#include "tools/kvcontent/formats/FileCodesWriter.h"
#include "tools/kvcontent/formats/KeyedLineWriter.h"

#include "game/datakey/DataTableKey.h"

#include <kv/testing/SeedFiles.h>

#include <string>
#include <vector>

namespace {

bool MakeSeeds(std::vector<platform::testing::CSeedFile>& seeds) {
    for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree()) {
        // The loop does not stop at a match, and a tree without this name just adds no generator
        // seed; only a failing make ends the function.
        if (row.strName != "FileCodes.bin") continue;
        std::string bytes;
        if (!row.make(bytes)) return false;
        seeds.push_back({"generator", bytes});
    }
    // A failed write gives an empty seed here, while a failed WriteFileCodes below makes MakeSeeds
    // return false.
    auto keyed = [](const std::vector<std::string>& lines) {
        std::string stored;
        return formats::WriteKeyedLines(lines, kDataTableKey, stored) ? stored : std::string();
    };
    std::string twoGroups;
    if (!formats::WriteFileCodes({{5, {{"Cable.dat", 1, 2}, {"Init.dat", 3, 4}}}, {7, {{"CAR_Demo.phy", 5, 6}}}},
                                 kDataTableKey, twoGroups))
        return false;
    seeds.push_back({"two_groups", twoGroups});
    // 4294967295 is the largest unsigned 32-bit value; 99999999999 does not fit in 32 bits.
    seeds.push_back({"wide_numbers", keyed({"Group 5", "</>", "Cable.dat 4294967295 1", "b -1 99999999999"})});
    // Group numbers 11 and -1 are ones for which the target expects GetGroup to return null; other
    // lines lack a number.
    seeds.push_back({"bad_groups", keyed({"Group 11", "</>", "a 1 1", "[/F]", "Group -1", "</>", "b 2", "[/F]",
                                          "Group", "</>", "c 3 3", "/", "d 4 4"})});
    // The target traps on a stored name longer than 254 characters, and this one has 300.
    seeds.push_back({"long_name", keyed({"Group 1", "</>", std::string(300, 'n') + " 1 2"})});
    std::string strFields;
    // Tabs and spaces alternate as separators, "f0\tf1 f2\t", and with "end" the line holds 61
    // fields.
    for (int i = 0; i < 60; ++i) strFields += "f" + std::to_string(i) + (i % 2 ? " " : "\t");
    seeds.push_back({"many_fields", keyed({"Group 1", "</>", strFields + "end"})});
    seeds.push_back({"cut_line", twoGroups.substr(0, twoGroups.size() / 2 + 1)});
    // Not passed through keyed, so the loader applies the key to plain text.
    seeds.push_back({"plain_text", "Group 5\n</>\nCable.dat 1 2\n"});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_file_codes_seeds", MakeSeeds);
}
