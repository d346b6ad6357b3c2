// Checks the seed folder fuzz_host_frames_seeds wrote: the datagrams recorded from the
// walk-through ("walk_*" files) must be there, and among them every kind the room host receives
// in it: a member's join, its own address (0x2100) and a soldier state relayed through the host.
#include "tools/kvserver/FrameCodec.h"
#include "tools/kvserver/tests/WalkSeedFiles.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

enum Seen { kJoin = 1, kOwnAddress = 2, kRelayedState = 4, kFromMember = 8 };

// The kinds of the records of one seed (source byte, 16-bit big-endian length, frame).
int KindsOf(const std::string& bytes) {
    int nKinds = 0;
    std::size_t nPos = 0;
    while (nPos + 3 <= bytes.size()) {
        const unsigned char bySource = static_cast<unsigned char>(bytes[nPos]);
        const std::size_t nLength =
            (static_cast<std::size_t>(static_cast<unsigned char>(bytes[nPos + 1])) << 8) |
            static_cast<unsigned char>(bytes[nPos + 2]);
        nPos += 3;
        if (nLength > bytes.size() - nPos) break;
        kvserver::FrameHeader h;
        if (kvserver::ParseFrame(reinterpret_cast<const uint8_t*>(bytes.data() + nPos),
                                 static_cast<int>(nLength), h)) {
            if (bySource < 2) nKinds |= kFromMember;
            if (h.nType == kvserver::kFrameJoin && h.byFlag == 1) nKinds |= kJoin;
            if (h.nType == kvserver::kFrameData && h.nCommand == 0x2100) nKinds |= kOwnAddress;
            if (h.nType == kvserver::kFrameData && h.nCommand == 0x3100 && h.byRelayFlag == 1)
                nKinds |= kRelayedState;
        }
        nPos += nLength;
    }
    return nKinds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    std::vector<std::string> seeds;
    if (!kvserver::testing::ReadWalkSeeds(argv[1], seeds)) return 1;
    int nKinds = 0;
    for (const std::string& bytes : seeds) nKinds |= KindsOf(bytes);
    if (seeds.empty()) {
        std::fprintf(stderr, "%s: no datagrams recorded from the walk-through in %s\n", argv[0], argv[1]);
        return 1;
    }
    const struct {
        int nKind;
        const char* szName;
    } kWanted[] = {{kJoin, "join of the room host"},
                   {kOwnAddress, "own address (0x2100)"},
                   {kRelayedState, "soldier state relayed through the host"},
                   {kFromMember, "frame from a member's endpoint"}};
    int nMissing = 0;
    for (const auto& w : kWanted)
        if ((nKinds & w.nKind) == 0) {
            std::fprintf(stderr, "%s: the recorded datagrams hold no %s\n", argv[0], w.szName);
            ++nMissing;
        }
    std::printf("%s: %zu recorded seeds\n", argv[0], seeds.size());
    return nMissing == 0 ? 0 : 1;
}
