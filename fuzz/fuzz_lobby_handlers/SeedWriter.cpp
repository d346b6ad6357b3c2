// Writes the seeds of fuzz_lobby_handlers: the lobby lines of the handlers' tests.
#include <kv/testing/SeedFiles.h>

#include <string>

namespace {

// Byte 0 picks the opcode by its place among the handler set's lobby rows: 0x6011, 0x6100,
// 0x6200, 0x7001, 0x6300, 0x6400, 0x7100, 0x7110, 0x7200, 0x7210, 0x7400, 0x7530, 0x9900,
// 0x7300, 0x7310, 0x7320, 0x7360, 0x7330, 0x7340, 0x7341, 0x7350, 0x7500, 0x7501, 0x7531, 0x7550,
// 0x7560, 0x8100, 0x8200, 0x7700, 0x7512, 0x7510, 0x7540, 0x7541, 0x7520, 0x7600, 0x7800, 0x7900,
// 0x7450; adding 38 times q to it sets up the game's world q (see FuzzLobbyHandlers.cpp).
constexpr int kLobbyRows = 38;

// Packs row and world into byte 0, which the fuzzer takes apart with % and /. Row 30 in world 4
// gives 30 + 38 * 4 = 182, and 182 % 38 is 30 while 182 / 38 is 4. Values above 127 survive the
// cast to char because the fuzzer reads the byte as unsigned. A row added to or taken from the
// handler set shifts these numbers, so kLobbyRows and the rows below must follow it.
std::string Seed(int nRow, int nState, const std::string& line, int nWorld = 0) {
    return std::string(1, static_cast<char>(nRow + kLobbyRows * nWorld)) +
           std::string(1, static_cast<char>(nState)) + line;
}

// Builds one room entry with a variable title and last field. The closing blank lets entries and
// further fields be appended directly.
std::string Room(const std::string& title, long long nClan = -1) {
    return "7 1 0 " + title + " 1 16 0 3 1 2 0 0 4 1 0 1 0 " + std::to_string(nClan) + " ";
}

}  // namespace

// Each entry pairs a file name with the bytes made by Seed. The state argument becomes byte 1: bit
// 0 orders the room list, bits 1 and 2 hold the user list page, bits 3 and 4 the room list page,
// and 0x20 puts the session in the room given by the top two bits.
int main(int argc, char** argv) {
    return platform::testing::RunSeedWriter(argc, argv, "fuzz_lobby_handlers_seeds", [](auto& seeds) {
        seeds.push_back({"player_info", Seed(0, 0, "1 42 1 some\x1Dtext 9 ")});
        seeds.push_back({"hello", Seed(1, 0, "1 ")});
        seeds.push_back({"login_refused", Seed(2, 0, "92050 0 ")});
        seeds.push_back(
            {"login", Seed(2, 0,
                           "1 acc 5 1234 77 Nick 0 guild 1 2 11 1 4 1 500 0 0 123456789012 8 9 2 1 3 4 5 "
                           "T,F,T,T I1,DB01 NULL NULL NULL NULL BA01-1-5-06123118-0-1-0-0-0,CD01-1-1 0 "
                           "20061231 ")});
        seeds.push_back({"channel", Seed(3, 0, "0 2 ")});
        seeds.push_back({"prize", Seed(4, 0, "830 1 one my\x1Dnick ")});
        // State 0x21 combines an ordered room list with a session in room 0.
        seeds.push_back({"ping", Seed(5, 0x21, "99000 7322 ")});
        // State 4 is binary 100, so the session shows user list page 2; the next seed's state 2
        // gives page 1.
        seeds.push_back(
            {"users", Seed(6, 4, "2 2 23 1 1001 alice 0 g 5 6 1 2 3 35 2 1002 bob 0 g 5 6 1 2 3 ")});
        seeds.push_back({"user_info", Seed(7, 2, "1 2 1 12 1 1001 erin 4 g 5 6 1 2 3 ")});
        seeds.push_back(
            {"rooms", Seed(8, 1, "3 0 1 40 " + Room("a") + "41 " + Room("b", 9) + "31 32 42 " + Room("c"))});
        seeds.push_back({"room_update", Seed(9, 0, "9 1 " + Room("renamed", 5) + "1 2 ")});
        // The row is the same as in room_update, but 0x20 puts the session in room 0 before the
        // line arrives.
        seeds.push_back({"room_update_inside", Seed(9, 0x20, "0 new\x1Dtitle 1 secret 24 ")});
        seeds.push_back({"chat", Seed(10, 0, "1 5 mate 4 6 NULL mate\x1D>>\x1Dhello ")});
        // The run of 600 characters tests a chat text far longer than the other seeds carry.
        seeds.push_back({"whisper", Seed(10, 0, "1 5 me 6 6 mate " + std::string(600, 'x') + " ")});
        seeds.push_back(
            {"command", Seed(11, 0, "1 7 4 2 150 0 1 0 0 0 0 0 0 0 0 1 2 3 4 1.5 0 0 0 0 0 0 0 DA02 ")});
        seeds.push_back({"game_start", Seed(11, 0, "1 7 4 1 4 0 0 2 0 0 0 0 0 0 0 ")});
        // Shared by the create, join and observe seeds, which differ in the row and in the fields
        // put before it.
        const std::string block = "3 12 7 2 0 Title 0 16 0 2 1 2 0 0 4 1 0 0 0 5 red blue ";
        const std::string member =
            "100 205 5 1 0 5 1 2 1000 alice 4 1 2 0 0 3 0 0 0 0 900 -1 -1 167772161 5350 "
            "3232235521 6000 ";
        seeds.push_back({"create", Seed(13, 0, "1 " + block)});
        seeds.push_back({"join_running", Seed(14, 0, "1 " + block)});
        seeds.push_back({"join_bad_slot", Seed(14, 0, "1 45 12 7 1 0 T 0 16 0 2 1 2 0 0 4 1 0 0 0 -1 ")});
        seeds.push_back({"quick_join", Seed(15, 0, "94120 ")});
        seeds.push_back({"clan_quick_join", Seed(16, 0, "94130 ")});
        seeds.push_back({"observe", Seed(17, 0, "1 1 " + block)});
        seeds.push_back({"exit_other", Seed(18, 0x20, "1 200 0 0 3 0 0 ")});
        seeds.push_back({"kick", Seed(19, 0x20, "1 0 ")});
        seeds.push_back({"invitation", Seed(20, 0, "1 0 1 2 88 host 0 -1 -1 guild 0 0 100 note 12 pass ")});
        // The same member text is added twice, so both entries carry identical values.
        seeds.push_back({"members", Seed(21, 0x20, "3 " + member + member + "1 2 32 ")});
        seeds.push_back({"observer", Seed(22, 0x20, "1 1 3 300 167772161 5350 3232235521 6000 ")});
        seeds.push_back({"countdown", Seed(23, 0x20, "1 20 ")});
        seeds.push_back({"score_board", Seed(24, 0x20, "1 2 3 40 50 2 5 11 12 13 14 15 77 1 1 1 1 1 ")});
        // The value 9000000000 does not fit in 32 bits, so this line needs a 64-bit read to keep
        // it.
        seeds.push_back(
            {"game_result",
             Seed(25, 0x20, "1 1 2 10 11 12 13 14 15 2 40 1 1 1 1 1 1 1 5 1 2 3 4 9000000000 6 777 5 ")});
        seeds.push_back({"code_result", Seed(26, 0, "0 2 A1,B2 T,T ")});
        seeds.push_back({"promotion", Seed(27, 0, "0 0 5 20000 300 ")});
        seeds.push_back(
            {"item_list", Seed(28, 0, "1 1210 2 2 11 0 label11 AA01 3 1 250 12 1 label12 AA02 3 0 10 ")});
        seeds.push_back({"item_taken_back", Seed(28, 0, "1 1214 2 0 6 ")});
        // This and the next two lines go to row 11 like the command seeds, but with the session in
        // a room; their fifth field is 5, 6 and 9.
        seeds.push_back({"round_start", Seed(11, 0x20, "1 7 4 1 5 0 0 1 4 6 0 0 0 0 0 ")});
        seeds.push_back({"round_end", Seed(11, 0x20, "1 7 4 1 6 0 0 1 0 0 0 0 0 0 0 ")});
        seeds.push_back({"game_over", Seed(11, 0x20, "1 7 4 1 9 0 0 0 0 0 0 0 0 0 0 ")});
        // 4294967295 is the largest unsigned 32-bit value and would not fit a signed int.
        seeds.push_back({"check", Seed(12, 0, "4294967295 ")});
        const std::string snapshot =
            "1 2 0 1 55 2 5 9 10 11 2 4 650 1 0 40 1 1 1 1 1 1 1 1 1 1 300 167772161 5350 3232235521 6000 "
            "2 1 800 1.5 2.5 3.5 0 0 0 1 @ABC 90 180 0 0 -45 10 0 0 9 900 0 0 0 0 0 0 1 @ 0 0 0 0 0 0 0 0 ";
        // The same snapshot is sent to two worlds. World 4 has two control points, two bomb sites
        // and three physics units; world 3 has the units but no points or sites, so just byte 0
        // differs (182 against 144).
        seeds.push_back({"gdata_info", Seed(30, 0x20, snapshot, 4)});
        seeds.push_back({"gdata_info_wrong_points", Seed(30, 0x20, snapshot, 3)});
        seeds.push_back(
            {"gdata_info_huge_players", Seed(30, 0x20, "1 2 0 1 7 1000000 5 1 2 3 4 5 6 7 8 ", 6)});
        seeds.push_back({"round_clock", Seed(31, 0x20, "0 22000 0 2 3 40 50 9 ", 4)});
        // World 2 has the control points and bomb sites but no physics units, unlike world 4 in
        // the seed before.
        seeds.push_back({"bomb_timer", Seed(31, 0x20, "0 0 1500 2 3 40 50 9 ", 2)});
        // World 5 is set up like world 4, since the fuzzer treats quotients from 4 on alike; byte
        // 0 is 32 + 38 * 5 = 222.
        seeds.push_back({"health", Seed(32, 0x20,
                                        "0 6 3 150 -1 -1 5 299 -1 -1 6 1 -1 -1 7 300 2 1 50 1 0 0 "
                                        "8 1 0 0 4 10 20 30 40 ",
                                        5)});
        // World 1 is a loaded level without bomb sites, while the next two seeds use world 2,
        // where two sites exist and the second is armed.
        seeds.push_back({"bomb_lay", Seed(33, 0x20, "1 5 0 2 31 70000 1 2 3 0.5 0 -1 ", 1)});
        seeds.push_back({"bomb_site", Seed(33, 0x20, "1 5 0 0 1 70000 1 2 3 0.5 0 -1 ", 2)});
        seeds.push_back({"bomb_bad_site", Seed(33, 0x20, "1 5 2 0 5 0 1 2 3 0 0 0 ", 2)});
        seeds.push_back({"shop", Seed(34, 0, "1 1112 0 3 7 X1,X2 50 ")});
        // This and the next two seeds share row 35 and differ from the first field on: 1110, 1111
        // and 1113.
        seeds.push_back({"item_used", Seed(35, 0, "1110 1 4 I1,I2 T,T 0 98765 ")});
        seeds.push_back({"item_rename", Seed(35, 0, "1111 1 CB01 I1 T newname ")});
        seeds.push_back(
            {"item_shop_records", Seed(35, 0, "1113 1 9 1 1 2 3 4 5 6 7 first 1 1 1 1 1 1 1 10 11 12 13 ")});
        seeds.push_back({"expired", Seed(36, 0, "1 T,T,F B0 B1 B2 B3 B4 I7,I8 3 DA02 ZZ99 DB01 ")});
        seeds.push_back({"member_query", Seed(37, 0, "1 3 2 ")});
        return true;
    });
}
