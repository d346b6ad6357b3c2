// Writes the seeds of fuzz_peer_handlers: the peer payloads of the handlers' tests.
#include <kv/testing/SeedFiles.h>

#include <cstring>
#include <string>

namespace {

// Byte 0 picks the command by its place among the handler set's peer rows: 0x2100, 0x3000,
// 0x3402, 0x3600, 0x3100, 0x3400, 0x3401, 0x3200, 0x3201; bit 7 loads the level. The sender id 3
// makes the player an observer, 2 a player.
std::string Seed(int nRow, int nRoom, int nIndex, const std::string& payload, int nSenderId = 3) {
    auto le = [](int v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    };
    return std::string(1, static_cast<char>(nRow)) + le(nSenderId) + le(nRoom) + le(nIndex) + payload;
}

void Put(std::string& s, std::size_t at, const void* p, std::size_t n) {
    std::memcpy(&s[at], p, n);  // the seeds are written on a little-endian machine, as the wire is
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

        // Game events of slot 2: an explosion, a pick-up for slot 1 (the own slot), a zoom and a
        // weapon change.
        auto event = [&](int nKind, int nValue) {
            std::string e(48, '\0');
            e[0] = 2;
            Put(e, 4, &nKind, 4);
            Put(e, 8, &nValue, 4);
            const float position[3] = {10.0f, 2.0f, -3.0f};
            Put(e, 28, position, sizeof position);
            return e;
        };
        seeds.push_back({"event_explosion", Seed(6 | 0x80, 1, 2, Block(event(100, 5000)))});
        seeds.push_back({"event_pick_up", Seed(6 | 0x80, 1, 2, Block(event(200, 1)))});
        seeds.push_back({"event_zoom", Seed(6 | 0x80, 1, 2, Block(event(500, 1)))});
        seeds.push_back({"event_weapon", Seed(6 | 0x80, 1, 2, Block(event(900, 1)), 2)});
        seeds.push_back({"event_cut", Seed(6 | 0x80, 1, 2, Block(event(400, 1).substr(0, 40)))});

        // Unit states of slot 2: the whole car, the aeroplane's gun seat, a seat out of range.
        std::string unit(76, '\0');
        unit[0] = 2;
        unit[3] = static_cast<char>(-1);
        const float pose[7] = {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f};
        Put(unit, 4, pose, sizeof pose);
        const int nStamp = 1000;
        Put(unit, 68, &nStamp, 4);
        seeds.push_back({"unit_state", Seed(7 | 0x80, 1, 2, Block(unit))});
        std::string seat = unit;
        seat[2] = 1;
        seat[3] = 1;
        seat[62] = 104;
        seat[63] = 1;
        seeds.push_back({"unit_seat", Seed(7 | 0x80, 1, 2, Block(seat))});
        seat[3] = 11;
        seeds.push_back({"unit_seat_11", Seed(7 | 0x80, 1, 2, Block(seat))});

        // Vehicle updates of slot 2: pose with three control values and the seat part; every flag.
        std::string head(12, '\0');
        head[0] = 2;
        Put(head, 4, &nStamp, 4);
        head[8] = 3 * 4 + 3;
        std::string posePart(36, '\0');
        Put(posePart, 0, pose, sizeof pose);
        const std::string update = Block(head) + Block(posePart) + Block(std::string(4, '\0')) +
                                   Block(std::string("\x40\x80\xff", 3)) +
                                   Block(std::string("\x01\0\x68\x01\0\0\x01\xff", 8));
        seeds.push_back({"unit_update", Seed(8 | 0x80, 1, 2, update)});
        head[8] = static_cast<char>(0xFF);
        seeds.push_back({"unit_update_all_flags", Seed(8 | 0x80, 1, 2, Block(head) + Block(posePart))});
        return true;
    });
}
