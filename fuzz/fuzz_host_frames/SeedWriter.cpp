// Writes the seeds of fuzz_host_frames: every distinct datagram the room host received in the
// walk-through (run here, recording, as "walk_<source>_<n>"), and hand-made ones the walk-through
// does not send: a member's join from a stranger's endpoint, a relay the prepared room passes on,
// relays across rooms and from strangers, frames of odd sizes.
#include "tools/kvserver/FrameCodec.h"
#include "tools/kvserver/tests/WalkRecording.h"
#include "tools/kvserver/tests/WalkSeedFiles.h"

#include <kv/testing/SeedFiles.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

std::string Record(unsigned char bySource, const std::vector<uint8_t>& frame) {
    std::string out(1, static_cast<char>(bySource));
    out += static_cast<char>(frame.size() >> 8);
    out += static_cast<char>(frame.size() & 0xFF);
    return out + std::string(frame.begin(), frame.end());
}

kvserver::FrameHeader Data(int16_t nSender, int16_t nIndex, int16_t nCommand) {
    kvserver::FrameHeader h;
    h.nType = kvserver::kFrameData;
    h.nSenderId = nSender;
    h.nRoom = 0;
    h.nSenderIndex = nIndex;
    h.nCommand = nCommand;
    return h;
}

// The walk-through's datagrams, each once. The walk's first two players to log in get player
// ids 1 and 2, as the target's prepared members do, so a frame with one of those sender ids comes
// from that member's endpoint; any other frame comes from a stranger's.
bool AddWalkSeeds(const char* szProgram, std::vector<platform::testing::CSeedFile>& seeds) {
    kvserver::ReceivedTraffic traffic;
    if (!kvserver::testing::RecordWalkThrough(szProgram, traffic)) return false;
    std::set<std::string> seen;
    for (const kvserver::ReceivedDatagram& d : traffic.datagrams) {
        kvserver::FrameHeader h;
        const bool bFrame = kvserver::ParseFrame(d.bytes.data(), static_cast<int>(d.bytes.size()), h);
        const unsigned char bySource = bFrame && (h.nSenderId == 1 || h.nSenderId == 2)
                                           ? static_cast<unsigned char>(h.nSenderId - 1)
                                           : 2;
        const std::string bytes = Record(bySource, d.bytes);
        if (!seen.insert(bytes).second) continue;
        seeds.push_back(
            {"walk_" + std::string(bySource < 2 ? "member_" : "stranger_") + std::to_string(seen.size()),
             bytes});
    }
    if (seen.empty()) std::fprintf(stderr, "%s: the room host received no datagrams\n", szProgram);
    return !seen.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2) kvserver::testing::RemoveWalkSeeds(argv[1]);
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_host_frames_seeds", [&](auto& seeds) {
        if (!AddWalkSeeds(argv[0], seeds)) return false;
        // The prepared users get player ids 1 (alice, slot 0) and 2 (bob, slot 1).
        kvserver::FrameHeader join;
        join.nType = kvserver::kFrameJoin;
        join.byFlag = 1;
        join.nSenderId = 1;
        join.nValue = 100001;
        seeds.push_back({"join", Record(0, kvserver::BuildControlFrame(join)) +
                                     Record(2, kvserver::BuildControlFrame(join))});
        kvserver::FrameHeader relay = Data(1, 0, 0x3100);
        relay.byRelayFlag = 1;
        relay.nTargetId = 2;
        relay.nTargetIndex = 1;
        const uint8_t payload[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        seeds.push_back({"relay", Record(0, kvserver::BuildDataFrame(relay, payload, 8))});
        kvserver::FrameHeader across = relay;
        across.nTargetRoom = 3;
        seeds.push_back({"relay_across", Record(0, kvserver::BuildDataFrame(across, payload, 8)) +
                                             Record(2, kvserver::BuildDataFrame(relay, payload, 8)) +
                                             Record(1, kvserver::BuildDataFrame(relay, payload, 8))});
        seeds.push_back({"odd_sizes",
                         Record(0, std::vector<uint8_t>(20, 0x10)) + Record(1, std::vector<uint8_t>(13, 1))});
        return true;
    });
}
