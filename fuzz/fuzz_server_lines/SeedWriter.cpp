// Writes the seeds of fuzz_server_lines, scrambled as the client sends them, on an
// authentication connection (first byte 0) or a lobby one (1 the master's, 3 the other member's):
// every distinct line the clients of the walk-through sent (run here, recording, as
// "walk_<connection>_<opcode>_<n>"), and hand-made requests the walk-through does not send (a new
// nickname, ping, another channel, a kick, the shop's purchases, refusals, chat holding password-like
// texts, garbage, an endless line).
#include "net/keys/SessionKeys.h"
#include "tools/kvserver/LineCodec.h"
#include "tools/kvserver/tests/WalkRecording.h"
#include "tools/kvserver/tests/WalkSeedFiles.h"

#include <kv/testing/SeedFiles.h>

#include <cstdio>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

std::string Wire(unsigned char byConnection, const std::vector<std::string>& lines) {
    std::string out(1, static_cast<char>(byConnection));
    for (const std::string& line : lines)
        for (char c : line + " \n") out += static_cast<char>(c ^ static_cast<char>(kClientKey));
    return out;
}

// The connections a recorded line is written for: its first byte and its seed name.
struct Target {
    char byConnection;
    const char* szName;
};
const Target kAuthTarget[] = {{0, "auth"}};
const Target kLobbyTargets[] = {{1, "master"}, {3, "member"}};

// The walk-through's lines, each once, on the connection kind they came on. A lobby line goes to
// both prepared members, so it meets the sender checks from the master's slot and the other's.
bool AddWalkSeeds(const char* szProgram, std::vector<platform::testing::CSeedFile>& seeds) {
    kvserver::ReceivedTraffic traffic;
    if (!kvserver::testing::RecordWalkThrough(szProgram, traffic)) return false;
    std::set<std::string> seen;
    for (const kvserver::ReceivedLine& line : traffic.lines) {
        const bool bLobby = line.kind == kvserver::ConnectionKind::kLobby;
        const std::string strOpcode = line.text.substr(0, line.text.find(' '));
        const std::string scrambled = kvserver::Scramble(line.text + "\n", kClientKey);
        for (const Target& t :
             bLobby ? std::span<const Target>(kLobbyTargets) : std::span<const Target>(kAuthTarget)) {
            const std::string bytes = t.byConnection + scrambled;
            if (!seen.insert(bytes).second) continue;
            seeds.push_back(
                {"walk_" + std::string(t.szName) + "_" + strOpcode + "_" + std::to_string(seen.size()),
                 bytes});
        }
    }
    if (seen.empty()) std::fprintf(stderr, "%s: the walk-through sent no lines\n", szProgram);
    return !seen.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) kvserver::testing::RemoveWalkSeeds(argv[1]);
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_server_lines_seeds", [&](auto& seeds) {
        if (!AddWalkSeeds(argv[0], seeds)) return false;
        seeds.push_back({"auth_short", Wire(0, {"4352 0 alice pw-alice NULL 0 0", "4353 NewNick"})});
        seeds.push_back({"auth_garbage", std::string("\0\x13\x37garbage\r\n", 12)});
        seeds.push_back({"lobby_lists", Wire(1, {"28928 0", "29184 0 0 0", "25600 1234", "28673 2"})});
        seeds.push_back(
            {"room_commands",
             Wire(1, {"30000 0 0 2 50 0 0 1 0 0 0 0 0 0 0", "30000 0 0 1 1 0 0 0 0 0 0 0 0 0 0",
                      "30000 0 0 2 103 0 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 DA02",
                      "30000 0 0 2 56 0 0 1 0 0 0 0 0 0 0", "30000 0 0 1 9 0 0 0 0 0 0 0 0 0 0"})});
        seeds.push_back({"room_leave_kick", Wire(1, {"29505 1", "29504", "29440 Again 1 pw 4 1 0 0 0"})});
        seeds.push_back({"lobby_equipment", Wire(1, {"29970 0 1 I 2 DB04 0", "29970 0 1 D 0 DA02 1",
                                                      "29970 1 1 I 0 DB04 -1", "29970 0 4 I 9 DG04 6"})});
        seeds.push_back({"shop", Wire(1, {"30208 1110 DB01 1 -1 0", "30720 1113", "30720 1110 602 12 1 500 CD01",
                                          "30720 1110 501 -1 -1 300 CB01", "30208 1110 DB01 1 -1 9",
                                          "30720 1110 601 11 0 1 CD01"})});
        seeds.push_back({"item_list", Wire(1, {"30464 1213 Deal 1 pw 250 3 0", "30464 1213 Open 0 NULL 10 3 1",
                                               "30464 1210 0 DC01", "30464 1210 1", "30464 1211",
                                               "30464 1212 1 0 0 DC01", "30464 1215 2 1 DC01", "30464 1214 1 0",
                                               "30464 1214 2 -1"})});
        // Chat is relayed as it was typed, a password's look-alike and a typed password too.
        seeds.push_back({"chat_password_texts",
                         Wire(1, {"29696 4 0 NULL Alice\x1D>>\x1Dhello>>pw-x", "29696 3 0 NULL pw-alice"})});
        seeds.push_back({"long_line", std::string(1, '\1') + std::string(12300, 'x')});
        return true;
    });
}
