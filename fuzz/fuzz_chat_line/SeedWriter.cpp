// Writes the lines of the chat tests' tables into the folder given on the command line, one file
// each, after a first byte that chooses the place (room list, room lobby, game) and the kind.
#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>
#include <kv/testing/SeedFiles.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] != '/') {
        std::fprintf(stderr, "usage: fuzz_chat_line_seeds <absolute folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    if (!platform::testing::MakeSeedFolder(folder)) {
        std::fprintf(stderr, "fuzz_chat_line_seeds: cannot create %s\n", folder.c_str());
        return 1;
    }
    const std::string lines[] = {
        "good game",
        "\"abc hello",
        "\"abc  two blanks",
        "\"abc %s%n%d",
        "\"ab hi",
        "\"abc",
        "\"",
        "!x",
        "",
        "   ",
        "/o " + std::string(60, 'x'),
        "/o " + std::string(61, 'x'),
        "OPTIONS",
        "/VS",
        "Ballot now",
        "Friend x",
        "friend x",
        "/g 17",
        "/g",
        "/go 8",
        "Page 23",
        "/g 99999999999",
        "/J 5",
        "join 5",
        "/i",
        "Invites",
        "/w",
        "effects",
        "/b",
        "GORE",
        "kick Target",
        "kick ab",
        "/?",
        "help",
        "/ar",
        "\"" + std::string(70, 'n') + " hi",
        "ok \xB0",
        std::string(200, 'L'),
    };
    // Room list, kind 0; room lobby; game, team; room list in channel mode 2.
    const unsigned char places[] = {0x04, 0x02, 0x09, 0x14};
    int nIndex = 0;
    for (const std::string& line : lines) {
        for (unsigned char byPlace : places) {
            const std::string bytes = std::string(1, static_cast<char>(byPlace)) + line;
            const std::string path =
                platform::fs::NativeToWindows(folder + "/line" + std::to_string(nIndex++) + ".bin");
            FILE* f = kv_fopen(path.c_str(), "wb");
            if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
                std::fprintf(stderr, "fuzz_chat_line_seeds: cannot write %s\n", path.c_str());
                if (f) std::fclose(f);
                return 1;
            }
            std::fclose(f);
        }
    }
    return 0;
}
