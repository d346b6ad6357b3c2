// Writes the seeds of fuzz_server_lines: the requests of the server tests, scrambled as the
// client sends them, on an authentication connection (first byte 0) and a lobby one (1).
#include "net/keys/SessionKeys.h"

#include <kv/testing/SeedFiles.h>

#include <string>
#include <vector>

namespace {

std::string Wire(unsigned char byConnection, const std::vector<std::string>& lines) {
    std::string out(1, static_cast<char>(byConnection));
    for (const std::string& line : lines)
        for (char c : line + " \n") out += static_cast<char>(c ^ static_cast<char>(kClientKey));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_server_lines_seeds", [](auto& seeds) {
        seeds.push_back({"auth_login", Wire(0, {"4352 0 alice pw-alice NULL Nick 0 20 NULL"})});
        seeds.push_back({"auth_short", Wire(0, {"4352 0 alice pw-alice NULL 0 0", "4353 NewNick"})});
        seeds.push_back({"auth_garbage", std::string("\0\x13\x37garbage\r\n", 12)});
        seeds.push_back({"lobby_lists", Wire(1, {"28928 0", "29184 0 0 0", "25600 1234", "28673 2"})});
        seeds.push_back(
            {"lobby_second_login",
             Wire(1, {std::string("25088 11 -1 alice N 0 0 0 -1 -1 0 0 NULL -1 ") + kLoginToken})});
        seeds.push_back({"room_chat", Wire(1, {"29696 3 0 NULL hi", "29696 4 0 NULL x\x1Dy",
                                               "29696 6 -1 Bob psst", "29696 6 -1 Nobody psst"})});
        seeds.push_back(
            {"room_commands",
             Wire(1, {"30000 0 0 2 50 0 0 1 0 0 0 0 0 0 0", "30000 0 0 1 1 0 0 0 0 0 0 0 0 0 0",
                      "30000 0 0 2 103 0 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 DA02",
                      "30000 0 0 2 56 0 0 1 0 0 0 0 0 0 0", "30000 0 0 1 9 0 0 0 0 0 0 0 0 0 0"})});
        seeds.push_back({"room_leave_kick", Wire(1, {"29505 1", "29504", "29440 Again 1 pw 4 1 0 0 0"})});
        seeds.push_back({"long_line", std::string(1, '\1') + std::string(12300, 'x')});
        return true;
    });
}
