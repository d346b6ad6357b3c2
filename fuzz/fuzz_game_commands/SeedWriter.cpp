// Writes the seeds of fuzz_game_commands: the relayed records of the command tests.
#include <kv/testing/SeedFiles.h>

#include <string>

namespace {

// Byte 0: the room (see FuzzGameCommands.cpp); then the relayed line: result, iSlot, iRoom, iType,
// iCommand, bFlag, bExtended, eight reserves and, when extended, four ints, eight floats and the
// code.
std::string Seed(int nRoom, const std::string& line) {
    // The room number becomes one raw byte, not digits, and "1 " is the result code the target
    // reads before the record. Seed(16, "0 12 ...") gives the byte 0x10 followed by "1 0 12 ...".
    return std::string(1, static_cast<char>(nRoom)) + "1 " + line;
}

// The head holds only iSlot, iRoom, iType and iCommand, since bFlag 0 and bExtended 1 are added
// here. Reserves must hold eight numbers and extras twelve, or later values shift into the wrong
// fields. An empty code leaves just two spaces at the end.
std::string Extended(const std::string& head, const std::string& reserves, const std::string& extras,
                     const std::string& code) {
    return head + " 0 1 " + reserves + " " + extras + " " + code + " ";
}

}  // namespace

// Room byte 0 means channel type 2, room kind 0, no observer and no equipment at start, because
// the target picks type 1 only when bit 0 is set. Records name room 12, the one the target's
// session is in, except offline_start.
int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_game_commands_seeds", [](auto& seeds) {
        // Read by field: slot 4, room 12, type 2, command 50, bFlag 1, bExtended 0, then the eight
        // reserves, 5 and seven zeros.
        seeds.push_back({"ready", Seed(0, "4 12 2 50 1 0 5 0 0 0 0 0 0 0 ")});
        seeds.push_back({"time_limit", Seed(0, "0 12 2 54 1 0 7 0 0 0 0 0 0 0 ")});
        seeds.push_back({"slot_change", Seed(0, "3 12 2 56 1 0 0 20 0 0 0 0 0 0 ")});
        // Slot 33 lies past the 32 slots, 0 to 31, that the target fills.
        seeds.push_back({"observer_slot", Seed(0, "33 12 2 56 1 0 0 6 -1 0 0 0 0 0 ")});
        seeds.push_back({"tool_damage", Seed(0, "5 12 2 101 0 0 3 250 1 0 0 0 0 0 ")});
        // Same command as tool_damage; only the second and third reserves differ.
        seeds.push_back({"heal", Seed(0, "5 12 2 101 0 0 3 320 0 0 0 0 0 0 ")});
        seeds.push_back({"repair", Seed(0, "5 12 2 102 0 0 0 15 20 0 0 0 0 0 ")});
        seeds.push_back({"supply", Seed(0, "5 12 2 105 0 0 3 0 0 0 0 0 0 0 ")});
        seeds.push_back({"soldier_hit", Seed(0, Extended("3 12 2 103", "1 10 3 0 0 1 0 0",
                                                         "0 0 640 0 10.0000 "
                                                         "0 0 0 0 0 0 0",
                                                         "DB01"))});
        // Slots 3 and 10 trade places against soldier_hit, 3 being the target's local player. The
        // second float is "nan", so a value that is not a number reaches the float fields.
        seeds.push_back({"own_hit", Seed(0, Extended("10 12 2 103", "1 3 10 0 0 1 0 0",
                                                     "0 0 200 0 10.0000 "
                                                     "nan 0 0 0 0 0 0",
                                                     "DB01"))});
        seeds.push_back({"vehicle_hit", Seed(0, Extended("10 12 2 104", "1 1 10 0 0 9 0 0",
                                                         "0 0 5 0 0 0 0 0 0 0 "
                                                         "0 0",
                                                         "DL01"))});
        // Differs from vehicle_hit only in the sixth and eighth reserves and the code.
        seeds.push_back({"shell_hit", Seed(0, Extended("10 12 2 104", "1 1 10 0 0 1 0 1",
                                                       "0 0 5 0 0 0 0 0 0 0 "
                                                       "0 0",
                                                       "EK01"))});
        // Room byte 2 sets bits 1-2 to 1, which the target maps to room kind 1.
        seeds.push_back({"regen", Seed(2, "7 12 2 150 0 0 4 2 7 0 9 0 12 0 ")});
        seeds.push_back({"unit_regen", Seed(0, "0 12 2 151 0 0 1 0 0 0 0 0 0 0 ")});
        seeds.push_back({"kill", Seed(0, Extended("5 12 2 152", "0 10 5 0 0 1 0 0",
                                                  "0 0 0 0 1.0000 0 0 99.0000 "
                                                  "0 0 0 0",
                                                  "DB01"))});
        seeds.push_back({"unit_fire", Seed(0, Extended("5 12 2 153", "0 0 5 0 0 0 0 0",
                                                       "0 0 0 0 0 0 0 0 0 0 0 "
                                                       "0",
                                                       "FFFF"))});
        seeds.push_back({"down", Seed(0, "10 12 2 154 0 0 0 0 0 0 0 0 0 0 ")});
        seeds.push_back({"weapon", Seed(0, "10 12 2 155 0 0 4 0 0 0 0 0 0 0 ")});
        // Command 156 comes twice: here with channel type 1 and first reserve 1, in capture with
        // type 2 and first reserve 2.
        seeds.push_back({"bomb", Seed(1, "10 12 2 156 0 0 1 0 0 0 0 0 0 0 ")});
        seeds.push_back({"capture", Seed(0, "10 12 2 156 0 0 2 0 0 0 0 0 0 0 ")});
        seeds.push_back({"die", Seed(0, Extended("3 12 2 157", "0 5 0 0 0 0 0 0",
                                                 "0 0 0 0 0 1.0000 0 40.0000 0 0 "
                                                 "0 0",
                                                 ""))});
        seeds.push_back({"destroy", Seed(0, "5 12 2 158 0 0 2 0 0 0 0 0 0 0 ")});
        // 65541 is 0x10005, too wide for 16 bits, and the last reserve is negative.
        seeds.push_back({"ride", Seed(0, "3 12 2 200 0 0 1 0 5 20 65541 6 7 -8 ")});
        seeds.push_back({"seat", Seed(0, "3 12 2 201 0 0 1 1 0 0 0 0 0 0 ")});
        seeds.push_back({"alight", Seed(0, "5 12 2 202 0 0 2 1 0 0 0 0 0 0 ")});
        // Room 999 is the one the target sets, with offlineMode on, before it applies the record a
        // second time through ApplyCommandLocally.
        seeds.push_back({"offline_start", Seed(0, "0 999 2 402 0 0 0 0 0 0 0 0 0 0 ")});
        seeds.push_back({"game_go", Seed(1, "0 12 2 403 0 0 5 0 0 1 0 0 0 0 ")});
        // Room byte 16 sets only bit 4, equipment at start, so the channel type is 2 here and 1 in
        // game_go.
        seeds.push_back({"game_go_new", Seed(16, "0 12 2 403 0 0 4 0 1 0 0 0 0 0 ")});
        seeds.push_back({"damage", Seed(0, Extended("3 12 2 500", "1 4 3 250 0 250 610 0",
                                                    "0 0 0 0 0.5000 -1.0000 "
                                                    "0 12.2500 0 0 0 0",
                                                    ""))});
        // Command 500 again, with first reserve 0 instead of 1 and all extras zero, where damage
        // carries fractions and a negative float.
        seeds.push_back({"unit_damage", Seed(0, Extended("3 12 2 500", "0 12 1 0 0 5 0 0",
                                                         "0 0 0 0 0 0 0 0 0 0 0 "
                                                         "0",
                                                         ""))});
        return true;
    });
}
