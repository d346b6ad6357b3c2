// Writes the command lines of the console tests' table into the folder given on the command line,
// one file each.
#include "engine/console/tests/ConsoleCommandTable.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>
#include <kv/testing/SeedFiles.h>

#include <cstdio>
#include <string>

// Writes the text of each ConsoleCommandTable row unchanged to command0.txt, command1.txt and so
// on, numbered by the row's position. It returns 2 for a wrong call and 1 at the first folder or
// file that fails.
int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: fuzz_console_command_seeds <absolute folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!platform::testing::MakeSeedFolder(folder)) {
        std::fprintf(stderr, "fuzz_console_command_seeds: cannot create %s\n", folder.c_str());
        return 1;
    }
    int nIndex = 0;
    for (const ConsoleCommandCase& c : ConsoleCommandTable()) {
        const std::string path =
            platform::fs::NativeToWindows(folder + "/command" + std::to_string(nIndex++) + ".txt");
        FILE* f = kv_fopen(path.c_str(), "wb");
        // An empty command passes, since fwrite returns 0 and that equals its size.
        if (!f || std::fwrite(c.text.data(), 1, c.text.size(), f) != c.text.size()) {
            std::fprintf(stderr, "fuzz_console_command_seeds: cannot write %s\n", path.c_str());
            // A failed open also leads here, and fclose must not get a null pointer.
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
    }
    return 0;
}
