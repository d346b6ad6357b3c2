// Writes the seeds of fuzz_peer_handlers: the peer payloads of the handlers' tests.
#include <kv/testing/SeedFiles.h>

#include <cstring>
#include <string>

namespace {

// Byte 0 picks the command by its place among the handler set's peer rows: 0x2100, 0x3000,
// 0x3402, 0x3600, 0x3100, 0x3400; bit 7 loads the level.
std::string Seed(int nRow, int nRoom, int nIndex, const std::string& payload) {
    auto le = [](int v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    };
    return std::string(1, static_cast<char>(nRow)) + le(3) + le(nRoom) + le(nIndex) + payload;
}

std::string Block(const std::string& bytes) {
    const auto n = bytes.size();
    return std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8)} + bytes;
}

}  // namespace

int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_peer_handlers_seeds", [](auto& seeds) {
        const std::string address = std::string("\x02\x00\x14\xE6\x0A\x01\x02\x03", 8) + std::string(8, '\0');
        seeds.push_back({"addresses", Seed(0, 0, 0, Block(address) + Block(address))});
        seeds.push_back({"cut_address", Seed(0, 0, 0, Block(address).substr(0, 9))});
        seeds.push_back({"keep_alive", Seed(1, 6, 2, "")});
        seeds.push_back({"keep_alive_observer", Seed(1, 6, 32, "")});
        seeds.push_back({"block", Seed(2 | 0x80, 1, 1, Block(std::string(48, 'k')))});
        seeds.push_back({"long_block", Seed(2, 1, 1, Block(std::string(49, 'k')))});
        seeds.push_back({"echo", Seed(3, 1, 1, std::string("\x05\0\0\0", 4) + Block("hello"))});
        std::string state(72, '\0');
        state[0] = 4;  // slot 4
        const char nan[4] = {0, 0, static_cast<char>(0xC0), static_cast<char>(0xFF)};
        std::memcpy(&state[16], nan, 4);  // the third aim value carries the marker
        seeds.push_back({"char_state", Seed(4 | 0x80, 1, 4, Block(state))});
        seeds.push_back({"char_state_other_slot", Seed(4 | 0x80, 1, 5, Block(state))});
        std::string lost = state;
        std::memcpy(&lost[28], nan, 4);
        seeds.push_back({"char_state_no_position", Seed(4 | 0x80, 1, 4, Block(lost))});
        seeds.push_back({"char_state_cut", Seed(4 | 0x80, 1, 4, Block(state.substr(0, 40)))});
        std::string shot(36, '\0');
        shot[0] = 2;
        shot[2] = 1;
        shot[4] = 1;
        shot[34] = 7;
        seeds.push_back({"shot", Seed(5 | 0x80, 1, 2, Block(shot))});
        seeds.push_back({"shot_other_sender", Seed(5 | 0x80, 1, 3, Block(shot))});
        return true;
    });
}
