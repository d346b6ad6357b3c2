// Writes the seeds of fuzz_lobby_handlers: the lobby lines of the handlers' tests.
#include <kv/testing/SeedFiles.h>

#include <string>

namespace {

// Byte 0 picks the opcode by its place among the handler set's lobby rows: 0x6011, 0x6100,
// 0x6200, 0x7001, 0x6300, 0x6400, 0x7100, 0x7110, 0x7200, 0x7210, 0x7400, 0x7530, 0x9900,
// 0x7300, 0x7310, 0x7320, 0x7360, 0x7330, 0x7340, 0x7341, 0x7350, 0x7500, 0x7501, 0x7531, 0x7550,
// 0x7560, 0x8100, 0x8200, 0x7700.
std::string Seed(int nRow, int nState, const std::string& line) {
    return std::string(1, static_cast<char>(nRow)) + std::string(1, static_cast<char>(nState)) + line;
}

std::string Room(const std::string& title, long long nClan = -1) {
    return "7 1 0 " + title + " 1 16 0 3 1 2 0 0 4 1 0 1 0 " + std::to_string(nClan) + " ";
}

}  // namespace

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
        seeds.push_back({"ping", Seed(5, 0x21, "99000 7322 ")});
        seeds.push_back(
            {"users", Seed(6, 4, "2 2 23 1 1001 alice 0 g 5 6 1 2 3 35 2 1002 bob 0 g 5 6 1 2 3 ")});
        seeds.push_back({"user_info", Seed(7, 2, "1 2 1 12 1 1001 erin 4 g 5 6 1 2 3 ")});
        seeds.push_back(
            {"rooms", Seed(8, 1, "3 0 1 40 " + Room("a") + "41 " + Room("b", 9) + "31 32 42 " + Room("c"))});
        seeds.push_back({"room_update", Seed(9, 0, "9 1 " + Room("renamed", 5) + "1 2 ")});
        seeds.push_back({"room_update_inside", Seed(9, 0x20, "0 new\x1Dtitle 1 secret 24 ")});
        seeds.push_back({"chat", Seed(10, 0, "1 5 mate 4 6 NULL mate\x1D>>\x1Dhello ")});
        seeds.push_back({"whisper", Seed(10, 0, "1 5 me 6 6 mate " + std::string(600, 'x') + " ")});
        seeds.push_back(
            {"command", Seed(11, 0, "1 7 4 2 150 0 1 0 0 0 0 0 0 0 0 1 2 3 4 1.5 0 0 0 0 0 0 0 DA02 ")});
        seeds.push_back({"game_start", Seed(11, 0, "1 7 4 1 4 0 0 2 0 0 0 0 0 0 0 ")});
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
        seeds.push_back({"members", Seed(21, 0x20, "3 " + member + member + "1 2 32 ")});
        seeds.push_back({"observer", Seed(22, 0x20, "1 1 3 300 167772161 5350 3232235521 6000 ")});
        seeds.push_back({"countdown", Seed(23, 0x20, "1 20 ")});
        seeds.push_back({"score_board", Seed(24, 0x20, "1 2 3 40 50 2 5 11 12 13 14 15 77 1 1 1 1 1 ")});
        seeds.push_back(
            {"game_result",
             Seed(25, 0x20, "1 1 2 10 11 12 13 14 15 2 40 1 1 1 1 1 1 1 5 1 2 3 4 9000000000 6 777 5 ")});
        seeds.push_back({"code_result", Seed(26, 0, "0 2 A1,B2 T,T ")});
        seeds.push_back({"promotion", Seed(27, 0, "0 0 5 20000 300 ")});
        seeds.push_back(
            {"item_list", Seed(28, 0, "1 1210 2 2 11 0 label11 AA01 3 1 250 12 1 label12 AA02 3 0 10 ")});
        seeds.push_back({"item_taken_back", Seed(28, 0, "1 1214 2 0 6 ")});
        seeds.push_back({"round_start", Seed(11, 0x20, "1 7 4 1 5 0 0 1 4 6 0 0 0 0 0 ")});
        seeds.push_back({"round_end", Seed(11, 0x20, "1 7 4 1 6 0 0 1 0 0 0 0 0 0 0 ")});
        seeds.push_back({"game_over", Seed(11, 0x20, "1 7 4 1 9 0 0 0 0 0 0 0 0 0 0 ")});
        seeds.push_back({"check", Seed(12, 0, "4294967295 ")});
        return true;
    });
}
