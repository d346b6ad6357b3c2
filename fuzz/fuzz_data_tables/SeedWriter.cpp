// Writes the seeds of fuzz_data_tables into the folder given on the command line: the
// generator's three tables and the variants the table tests load.
#include "fuzz/fuzz_data_tables/FuzzDataTables.h"

#include "game/datakey/DataTableKey.h"
#include "tools/kvcontent/formats/BranchTableWriter.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "tools/kvcontent/formats/KeyedLineWriter.h"
#include "tools/kvcontent/formats/WeaponDataWriter.h"

#include <kv/testing/SeedFiles.h>

#include <string>
#include <vector>

namespace {

// A table that cannot be written becomes an empty string, which Pack takes as a table of no bytes,
// so the seed still comes out.
std::string Keyed(const std::vector<std::string>& lines) {
    std::string stored;
    if (!formats::WriteKeyedLines(lines, kDataTableKey, stored)) return {};
    return stored;
}

std::string Items(const formats::ItemTableText& table) {
    return Keyed(formats::ItemTableLines(table));
}

bool MakeSeeds(std::vector<platform::testing::CSeedFile>& seeds) {
    // Each variant below starts as its own copy of demo text, so a change in one leaves the
    // others, and the shared items, weapons and branches bytes, as they were.
    const formats::ItemTableText demo = formats::DemoItemTable();
    const std::string items = Items(demo);
    const std::string weapons = Keyed(formats::WeaponDataLines(formats::DemoWeaponData()));
    const std::string branches = Keyed(formats::BranchTableLines(formats::DemoBranches()));

    formats::ItemTableText version5 = demo;
    version5.strVersion = "5";
    formats::ItemTableText header = demo;
    header.strFirstLine = "<!-";
    formats::ItemTableText limits = demo;
    formats::AddVehicleBlocks(limits.rows[4][1], 3,
                              {{"FA01", 12, 0, 1, 1, 1, 1}, {"FA01", 0, 2, 1, 1, 1, 1}});
    limits.rows[4][1].blocks[2][2] = "6";
    limits.rows[4][1].blocks[2][3] = "1,2,3,4,5,6";
    limits.rows[4][1].blocks[6][7] = "6";
    limits.rows[4][1].blocks[7][1] = "9";
    formats::ItemTableText cut = demo;
    // This cut is made in the text, before keying, whereas cut_file cuts bytes already stored.
    // back() needs rows[5] to hold at least one row.
    cut.rows[5].back().bComplete = false;
    formats::BranchTableText sixth = formats::DemoBranches();
    // Copy first, then extend: the appended branch keeps the original slots, and only branches[0]
    // gets the four extra ones.
    sixth.branches.push_back(sixth.branches[0]);
    for (int i = 0; i < 4; ++i) sixth.branches[0].slots.push_back("DB01");
    // Factors spelled as NaN: they must read as numbers a weapon or branch can use.
    formats::BranchTableText nanFactors = formats::DemoBranches();
    // Both are spellings strtod accepts: letter case does not matter, and a sign and a
    // parenthesised tail are allowed.
    nanFactors.branches[0].values[1] = "nan";
    nanFactors.branches[0].values[3] = "-NAN(1)";
    formats::WeaponDataText unknown = formats::DemoWeaponData();
    unknown.records[1].strCode = "DZ99";

    // Pack measures the strings it is given, so the lengths in cut_file match its cut parts: items
    // of 101 bytes would be kept as 50 and announced as 50. There weapons loses its first byte,
    // which needs a non-empty string because substr(1) throws on an empty one, and branches gains
    // a byte. The empty seed is still 8 bytes, two zero lengths.
    seeds = {
        {"generated", fuzz_data_tables::Pack(items, weapons, branches)},
        {"version_5", fuzz_data_tables::Pack(Items(version5), weapons, branches)},
        {"bad_header", fuzz_data_tables::Pack(Items(header), weapons, branches)},
        {"limits", fuzz_data_tables::Pack(Items(limits), Keyed(formats::WeaponDataLines(unknown)),
                                          Keyed(formats::BranchTableLines(sixth)))},
        {"cut_row", fuzz_data_tables::Pack(Items(cut), weapons, branches)},
        {"cut_file",
         fuzz_data_tables::Pack(items.substr(0, items.size() / 2), weapons.substr(1), branches + "4")},
        {"nan_factors", fuzz_data_tables::Pack(items, weapons, Keyed(formats::BranchTableLines(nanFactors)))},
        {"empty", fuzz_data_tables::Pack("", "", "")},
    };
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_data_tables_seeds", MakeSeeds);
}
