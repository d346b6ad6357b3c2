// Writes the seed INI files of fuzz_profile into the folder given on the command line.
#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>
#include <kv/testing/SeedFiles.h>

#include <cstdio>
#include <string>

namespace {

struct CSeed {
    const char* szName;
    // Carries its own length, because nul.ini holds zero bytes that C text would end at.
    std::string bytes;
};

}  // namespace

int main(int argc, char** argv) {
    // An empty argument is refused here too: its first character is the terminator, not '/'.
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: fuzz_profile_seeds <absolute folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!platform::testing::MakeSeedFolder(folder)) {
        std::fprintf(stderr, "fuzz_profile_seeds: cannot create %s\n", folder.c_str());
        return 1;
    }
    // nul.ini states its length since the bare literal would stop at its first zero, after 7
    // bytes; the 20 takes in both inner zeros and the literal's own terminator.
    const CSeed seeds[] = {
        {"engine_crlf.ini",
         "[Display]\r\nWidth=1024\r\nHeight = 768 \r\nGamma=1,0\r\n[Sound]\r\nVolume=7\r\n"},
        {"lf_and_cr.ini", "[A]\nx=1\n[B]\ry=2\rz=\"quoted\"\r"},
        {"duplicates.ini", "[a]\nk=1\nK=2\n[A]\nk=3\n"},
        {"junk.ini", "no section=1\n[broken\nkey\n=value\n[ok]\nk='v'\n"},
        {"no_final_end.ini", "[Net]\nPort=7777"},
        {"nul.ini", std::string("[N]\nk=a\0b\n[M\0]\nx=1\n", 20)},
        {"long_line.ini", "[L]\nk=" + std::string(3000, 'v') + "\n"},
        {"empty.ini", ""},
    };
    for (const CSeed& seed : seeds) {
        const std::string path = platform::fs::NativeToWindows(folder + "/" + seed.szName);
        // Binary mode matters: the seeds differ in their CR, LF and CRLF line ends, which must
        // reach the disk unchanged.
        FILE* f = kv_fopen(path.c_str(), "wb");
        // For empty.ini zero bytes are asked for and zero written, so it passes.
        if (!f || std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), f) != seed.bytes.size()) {
            std::fprintf(stderr, "fuzz_profile_seeds: cannot write %s\n", path.c_str());
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
    }
    return 0;
}
