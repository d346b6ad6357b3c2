// Checks the seed folder fuzz_server_lines_seeds wrote: the lines recorded from the walk-through
// ("walk_*" files) must be there, and among them every kind of request the walk-through sends.
// A walk that stops recording, or stops sending one of them, fails here instead of leaving the
// target's corpus quietly poorer.
#include "net/keys/SessionKeys.h"
#include "tools/kvserver/tests/WalkSeedFiles.h"

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Kind {
    const char* szName;
    bool bLobby;         // on a lobby connection, else an authentication one
    std::string prefix;  // the line's first tokens
};

// Every kind the walk-through's clients send, by its leading tokens. Game commands (30000) are
// "slot room type command", so their kind is told by type and command alone.
const Kind kKinds[] = {
    {"authentication login", false, "4352"},
    {"lobby hello", true, "24832"},
    {"lobby login", true, "25088"},
    {"channel", true, "28673"},
    {"user list", true, "28928"},
    {"room list", true, "29184"},
    {"room creation", true, "29440"},
    {"room join", true, "29456"},
    {"room leave", true, "29504"},
    {"lobby chat", true, "29696 3"},
    {"room chat", true, "29696 4"},
    {"team chat", true, "29696 5"},
    {"whisper", true, "29696 6"},
    {"ready (50)", true, "30000 * * 2 50"},
    {"game start (type 1, id 1)", true, "30000 * * 1 1"},
    {"hit (103)", true, "30000 * * 2 103"},
};

std::vector<std::string> Tokens(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

bool Matches(const std::string& line, const std::string& prefix) {
    const std::vector<std::string> want = Tokens(prefix);
    const std::vector<std::string> have = Tokens(line);
    if (have.size() < want.size()) return false;
    for (std::size_t i = 0; i < want.size(); ++i)
        if (want[i] != "*" && want[i] != have[i]) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    std::vector<std::string> seeds;
    if (!kvserver::testing::ReadWalkSeeds(argv[1], seeds)) return 1;
    std::vector<std::pair<bool, std::string>> lines;  // (lobby, line)
    for (const std::string& bytes : seeds) {
        std::string text;
        for (std::size_t i = 1; i < bytes.size(); ++i)
            text += static_cast<char>(bytes[i] ^ static_cast<char>(kClientKey));
        std::istringstream split(text);
        for (std::string line; std::getline(split, line);) lines.emplace_back((bytes[0] & 1) != 0, line);
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "%s: no lines recorded from the walk-through in %s\n", argv[0], argv[1]);
        return 1;
    }
    int nMissing = 0;
    for (const Kind& k : kKinds) {
        bool bFound = false;
        for (const auto& [bLobby, line] : lines)
            bFound = bFound || (bLobby == k.bLobby && Matches(line, k.prefix));
        if (!bFound) {
            std::fprintf(stderr, "%s: the recorded lines hold no %s\n", argv[0], k.szName);
            ++nMissing;
        }
    }
    std::printf("%s: %zu recorded seeds, %zu lines\n", argv[0], seeds.size(), lines.size());
    return nMissing == 0 ? 0 : 1;
}
