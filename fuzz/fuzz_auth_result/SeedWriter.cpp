// Writes the seeds of fuzz_auth_result: the answers of the authentication tests.
#include <kv/testing/SeedFiles.h>

#include <string>

// Fills the seed list in a callback and leaves the command line and the writing to RunSeedWriter.
// A seed is one control byte, which picks the login mode and age, followed by the text of the
// answer.
int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_auth_result_seeds", [](auto& seeds) {
        const std::string ok = "1 77 3 user1 pw1 nick 0 20 ";
        // The control byte is built by length because a zero byte in a literal would end the
        // string.
        seeds.push_back({"two_servers", std::string(1, 0) + ok +
                                            "2 2 5 alpha 127.0.0.1 10 100 0 6 beta 127.0.0.1 20 100 1 "});
        seeds.push_back(
            {"grade_five", std::string(1, 1) + ok.substr(0, ok.size() - 1) +
                               "5 3 21 f 10.0.0.21 1 9 0 3 a 10.0.0.3 1 9 2 7 e 10.0.0.7 1 9 5 "});
        // 0x80 is 128: 128 % 3 picks mode 2 and the top bit picks age 17.
        seeds.push_back({"grade_zero", std::string(1, 0x80) + "1 77 3 u p n 0 20 0 0 "});
        seeds.push_back({"refused_nick", std::string(1, 1) + "74070"});
        seeds.push_back({"refused_detail", std::string(1, 0) + "70201"});
        // Announces 2147483647 entries while the text ends after the first.
        seeds.push_back({"huge_count", std::string(1, 2) + "1 77 3 u p n 0 20 2 2147483647 1 a b 1 1 1"});
        seeds.push_back({"long_fields", std::string(1, 0) + "1 77 3 " + std::string(700, 'n') + " " +
                                            std::string(40, 'p') + " x 1 2 3 1 9 " + std::string(64, 's') +
                                            " a 1 2 3"});
        seeds.push_back({"not_numbers", std::string(1, 0) + "1 x y z w v u t s r"});
        return true;
    });
}
