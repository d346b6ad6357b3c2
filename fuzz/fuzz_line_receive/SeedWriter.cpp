// Writes the seeds of fuzz_line_receive (the line cases of the stream client's tests) into the
// folder given on the command line.
#include <kv/testing/SeedFiles.h>

#include <cstdio>
#include <string>

// Puts a chunk-size byte in front of each stream and writes one file per case. It returns 2 for a
// bad command line and 1 when the folder or a file cannot be made.
int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: fuzz_line_receive_seeds <absolute folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!platform::testing::MakeSeedFolder(folder)) return 1;
    struct Seed {
        const char* szName;
        std::string bytes;
    };
    // The first byte is one less than the chunk size: 4 gives chunks of 5, so "1 29184 0" arrives
    // first as "1 291", inside the opcode. In nul_inside the explicit length 10 keeps the bytes
    // after the zero, which a plain C string would lose.
    const Seed seeds[] = {
        {"split_opcode", std::string(1, 4) + "1 29184 0\n"},
        {"short_lines", std::string(1, 63) + "12 3\r\n12 34\r\n"},
        {"two_and_partial", std::string(1, 7) + "1 100 a\n2 200 bb\n3 30"},
        {"line_ends", std::string(1, 2) + "1 100 a\r\n\n\r2 200 b\n\r\r\n\n3 300 c\n"},
        {"seven_digits", std::string(1, 0) + "1234567\n"},
        {"long_tokens", std::string(1, 17) + std::string(40, '0') + " " + std::string(40, '3') + " x\n"},
        {"nul_inside", std::string(1, 5) + std::string("1 100 a\0b\n", 10)},
        {"fields", std::string(1, 9) + "5 29456 0 name\x1Dwith\x1D"
                                       "blank 2.5000 -7 +8 4294967295 \n"},
        {"no_line_end", std::string(1, 63) + std::string(12400, 'x')},
    };
    for (const Seed& s : seeds)
        if (!platform::testing::WriteSeedFile(folder, s.szName, s.bytes)) {
            std::fprintf(stderr, "fuzz_line_receive_seeds: cannot write %s\n", s.szName);
            return 1;
        }
    return 0;
}
