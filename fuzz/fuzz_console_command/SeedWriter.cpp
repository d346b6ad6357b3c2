// Writes the command lines of the console tests' table into the folder given on the command line,
// one file each.
#include "engine/console/tests/ConsoleCommandTable.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>

#include <cstdio>
#include <string>

namespace {

bool MakeFolders(const std::string& native) {
    for (std::size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1)) {
        const std::string folder = slash == std::string::npos ? native : native.substr(0, slash);
        const std::string win = platform::fs::NativeToWindows(folder);
        if (_mkdir(win.c_str()) != 0 && _access(win.c_str(), 0) != 0) return false;
        if (slash == std::string::npos) return true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: fuzz_console_command_seeds <absolute folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!MakeFolders(folder)) {
        std::fprintf(stderr, "fuzz_console_command_seeds: cannot create %s\n", folder.c_str());
        return 1;
    }
    int nIndex = 0;
    for (const ConsoleCommandCase& c : ConsoleCommandTable()) {
        const std::string path =
            platform::fs::NativeToWindows(folder + "/command" + std::to_string(nIndex++) + ".txt");
        FILE* f = kv_fopen(path.c_str(), "wb");
        if (!f || std::fwrite(c.text.data(), 1, c.text.size(), f) != c.text.size()) {
            std::fprintf(stderr, "fuzz_console_command_seeds: cannot write %s\n", path.c_str());
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
    }
    return 0;
}
