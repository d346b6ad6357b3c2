// Writes the lines of the chat tests' tables into the folder given on the command line, one file
// each, after a first byte that chooses the place (room list, room lobby, game) and the kind.
#include <kv/testing/SeedFiles.h>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(
        argc, argv, "fuzz_chat_line_seeds", [](std::vector<platform::testing::CSeedFile>& seeds) {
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
            for (const std::string& line : lines)
                for (unsigned char byPlace : places)
                    seeds.push_back({"line" + std::to_string(seeds.size()) + ".bin",
                                     std::string(1, static_cast<char>(byPlace)) + line});
            return true;
        });
}
