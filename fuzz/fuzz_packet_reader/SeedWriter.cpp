// Writes the seeds of fuzz_packet_reader (the block cases of the packet reader tests) into the
// folder given on the command line.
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

bool WriteSeed(const std::string& folder, const char* szName, const std::string& bytes) {
    const std::string path = platform::fs::NativeToWindows(folder + "/" + szName);
    FILE* f = kv_fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool bOk = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && bOk;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: fuzz_packet_reader_seeds <absolute folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!MakeFolders(folder)) return 1;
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
        if (!WriteSeed(folder, s.szName, s.bytes)) {
            std::fprintf(stderr, "fuzz_packet_reader_seeds: cannot write %s\n", s.szName);
            return 1;
        }
    return 0;
}
