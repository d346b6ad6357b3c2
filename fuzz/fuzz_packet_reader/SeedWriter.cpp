// Writes the seeds of fuzz_packet_reader (the block cases of the packet reader tests) into the
// folder given on the command line.
#include <kv/testing/SeedFiles.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: fuzz_packet_reader_seeds <absolute folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!platform::testing::MakeSeedFolder(folder)) return 1;
    struct Seed {
        const char* szName;
        std::string bytes;
    };
    // Byte 0 chooses the reads and their capacities; the rest is the payload.
    auto block = [](int n, const std::string& bytes) {
        return std::string(1, static_cast<char>(n & 0xFF)) +
               std::string(1, static_cast<char>((n >> 8) & 0xFF)) + bytes;
    };
    const Seed seeds[] = {
        {"soldier_state", std::string(1, 0) + block(72, std::string(72, '\x11'))},
        {"string_then_int", std::string(1, 0x25) + block(4, "name") + "\x78\x56\x34\x12"},
        {"zero_length", std::string(1, 1) + block(0, "")},
        {"negative_length", std::string(1, 2) + block(-5, "abcde")},
        {"past_the_end", std::string(1, 3) + block(4, "abc")},
        {"over_capacity", std::string(1, 0x40) + block(40, std::string(40, 'r'))},
        {"two_blocks", std::string(1, 0x10) + block(3, "abc") + block(2, "de")},
    };
    for (const Seed& s : seeds)
        if (!platform::testing::WriteSeedFile(folder, s.szName, s.bytes)) {
            std::fprintf(stderr, "fuzz_packet_reader_seeds: cannot write %s\n", s.szName);
            return 1;
        }
    return 0;
}
