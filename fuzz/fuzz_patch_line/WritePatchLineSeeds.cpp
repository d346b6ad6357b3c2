// Writes the seeds of fuzz_patch_line (plain and keyed files of the line reader's tests) into the
// folder given on the command line. Byte 0 of each seed is the key.
#include <kv/testing/SeedFiles.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: fuzz_patch_line_seeds <absolute folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!platform::testing::MakeSeedFolder(folder)) return 1;
    auto keyed = [](const std::string& text, unsigned char key) {
        static const char kHex[] = "0123456789ABCDEF";
        std::string out(1, static_cast<char>(key));
        for (unsigned char c : text) {
            out += kHex[(c ^ key) >> 4];
            out += kHex[(c ^ key) & 15];
        }
        return out;
    };
    const std::string plain(1, '\0');
    struct Seed {
        const char* szName;
        std::string bytes;
    };
    const Seed seeds[] = {
        {"blank_runs", plain + "a \t\v\f\r b\n\t\tFormat\t=\t1\r\n"},
        {"comments", plain + "*note\n\t*indented\nvalue\n*last"},
        {"empty_lines", plain + "a\n\n \t\r\nb"},
        {"line_4095", plain + std::string(4095, 'L') + "\nx\n"},
        {"line_4096", plain + std::string(4096, 'L') + "\n"},
        {"fields", plain + std::string(600, 'x') + "=v\n" + std::string(51, '=') + "\n"},
        {"keyed", keyed("*c\na\t\tb\r\nlast", 0x6B)},
        {"keyed_broken", keyed("ab", 0x6B) + "zz4"},
    };
    for (const Seed& s : seeds)
        if (!platform::testing::WriteSeedFile(folder, s.szName, s.bytes)) {
            std::fprintf(stderr, "fuzz_patch_line_seeds: cannot write %s\n", s.szName);
            return 1;
        }
    return 0;
}
