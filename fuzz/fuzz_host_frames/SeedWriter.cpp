// Writes the seeds of fuzz_host_frames: the datagrams of the room host's tests (joins, an own
// address, relays within and across rooms) from members and from a stranger.
#include "tools/kvserver/FrameCodec.h"

#include <kv/testing/SeedFiles.h>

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

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_host_frames_seeds", [](auto& seeds) {
        // The prepared users get player ids 1 (alice, slot 0) and 2 (bob, slot 1).
        kvserver::FrameHeader join;
        join.nType = kvserver::kFrameJoin;
        join.byFlag = 1;
        join.nSenderId = 1;
        join.nValue = 100001;
        seeds.push_back({"join", Record(0, kvserver::BuildControlFrame(join)) +
                                     Record(2, kvserver::BuildControlFrame(join))});
        const uint8_t address[16] = {2 ^ 0x4B, 0 ^ 0x4B, 0x12, 0x34, 10, 0, 0, 10};
        seeds.push_back(
            {"own_address", Record(0, kvserver::BuildDataFrame(Data(1, 0, 0x2100), address, 16))});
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
