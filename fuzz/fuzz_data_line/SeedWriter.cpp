// Writes the seeds of fuzz_data_line (the plain and keyed files of the data-line tests) into the
// folder given on the command line.
#include <kv/testing/SeedFiles.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: fuzz_data_line_seeds <absolute folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!platform::testing::MakeSeedFolder(folder)) return 1;
    struct Seed {
        const char* szName;
        std::string bytes;
    };
    // Byte 0 is the key (0 reads plain text); the rest is the file.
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
    const Seed seeds[] = {
        {"keyed_tabs", keyed("a\t\tb\r\n", 0x6B)},
        {"plain_no_final_end", plain + "first\nlast"},
        {"keyed_no_final_end", keyed("one\ntwo", 0x6B)},
        {"comments", plain + "*note\n*more\nvalue  x \n"},
        {"comment_at_end", plain + "v\n*last"},
        {"line_8191", plain + std::string(8191, 'L') + "\n"},
        {"line_8192", plain + std::string(8192, 'L') + "\n"},
        {"odd_digits", keyed("ab", 0x6B) + "4"},
        {"bad_digits", std::string(1, 0x6B) + "zz7f!!ab0a" + "61"},
    };
    for (const Seed& s : seeds)
        if (!platform::testing::WriteSeedFile(folder, s.szName, s.bytes)) {
            std::fprintf(stderr, "fuzz_data_line_seeds: cannot write %s\n", s.szName);
            return 1;
        }
    return 0;
}
