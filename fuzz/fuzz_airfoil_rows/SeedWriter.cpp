// Writes the seed texts of fuzz_airfoil_rows into the folder given on the command line: the demo
// table and the malformed texts the reader must stop on.
#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>
#include <kv/testing/SeedFiles.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/AirfoilWriter.h"

// Makes the demo table's text once, derives a CR LF copy from it, adds short hand-written texts
// and writes the named list to the folder. The run stops at the first failure: exit code 2 means a
// bad argument, 1 a folder or file that could not be written, and files finished earlier stay
// behind.
int main(int argc, char** argv) {
    // argc is tested first, so argv[1] exists when its first character is read; an empty argument
    // is refused by the same test.
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: fuzz_airfoil_rows_seeds <absolute folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!platform::testing::MakeSeedFolder(folder)) {
        std::fprintf(stderr, "fuzz_airfoil_rows_seeds: cannot create %s\n", folder.c_str());
        return 1;
    }
    const std::string table = formats::AirfoilTableText(formats::DemoAirfoilRows());
    std::string crlf;
    for (char c : table) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"demo.afl", table},
        {"crlf.afl", crlf},
        {"word_in_middle.afl", "0 0 0 0\n1 0.1 0.01 0\nstall 2 2 2\n3 0.3 0.03 0\n"},
        {"partial_last_row.afl", "0 0 0 0\n1 0.1 0.01\n"},
        {"nan_inf.afl", "0 0 0 0\nnan 1 1 0\ninf 2 2 0\n"},
        {"duplicates.afl", "0 0 0 0\n0 1 1 0\n5 2 2 0\n5 3 3 0\n"},
        {"out_of_order.afl", "0 0 0 0\n20 2 0 0\n10 1 0 0\n30 3 0 0\n"},
        {"one_row.afl", "12.5 0.8 0.02 0\n"},
        {"comma_decimals.afl", "0,5 0,1 0,01 0\n"},
    };
    for (const auto& [strName, text] : seeds) {
        const std::string path = platform::fs::NativeToWindows(folder + "/" + strName);
        // Binary mode keeps the line ends as built, so demo.afl and crlf.afl stay different.
        FILE* f = kv_fopen(path.c_str(), "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
            std::fprintf(stderr, "fuzz_airfoil_rows_seeds: cannot write %s\n", path.c_str());
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
    }
    return 0;
}
