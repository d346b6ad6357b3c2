// Writes the seeds of fuzz_account_lists: the account texts of the session's tests.
#include <kv/testing/SeedFiles.h>

#include <string>

namespace {

// Builds inputs of one control byte and four texts, then leaves the command line and the writing
// to RunSeedWriter. The callback in main fills the list it is handed, and the arguments of Texts
// must stay in the order in which the fuzz target splits its input.
std::string Texts(char byControl, const std::string& items, const std::string& equipment,
                  const std::string& flags, const std::string& shop) {
    // The separators are built by length because a literal "\0" would count as an empty string and
    // add nothing.
    return std::string(1, byControl) + items + std::string(1, '\0') + equipment + std::string(1, '\0') +
           flags + std::string(1, '\0') + shop;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_account_lists_seeds", [](auto& seeds) {
        std::string many;
        for (int i = 0; i < 55; ++i) many += (i ? "," : "") + std::string("DB01-1-1");
        // Control byte 33 gives the skip 33 % 64 - 2 = 31 and the branch (33 >> 5) - 1 = 0.
        seeds.push_back(
            {"owned_item", Texts(33, "BA01-1-5-06123118-0-1-0-0-0,CD01-1-1,CD01-1-1", "I0,I1,DB01,^,S,x",
                                 "T, T ,F,T", "1 1 2 3 4 5 6 7 a 1 1 1 1 1 1 2 1 2 3 4 5 6 7 8")});
        seeds.push_back(
            {"kinds", Texts(40, "CB01-9-07010203-1-2-3-4-5,CB03-2-7-0601010-0-0-0-0-0-11-12,^,CE02-1-1",
                            "I3,I77,Ixy,DA02,DZ99", "F,F,F,F,T", "150 1 2")});
        seeds.push_back({"many_positions", Texts(2, many, "I49,I50,I-1", "", "-5")});
        seeds.push_back({"long_position", Texts(1, "BA01-1-1-" + std::string(600, '7'), std::string(300, 'D'),
                                                std::string(100, ','), "2 x y z")});
        return true;
    });
}
