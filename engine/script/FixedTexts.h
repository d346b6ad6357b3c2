#pragma once
// The texts the program writes itself where no table text of the lobby's protocol names them: the
// bomb's plant and defusal on the HUD, a server's prize notice, the PC room's premium lines, the
// promotion box, the expired items line, the play-time reminders, the channel-change failure, a
// room's default title, the round time lines and the rank names. Each has an id in the text
// tables, which the content tool writes in both languages from this list, and the program's own
// twins for tables that lack the id: Korean on the Korean code page, English on every other, as
// the tables themselves are chosen by the keyboard layout's code page. So a player never reads
// Korean bytes drawn by a Latin font, nor English where the interface is Korean.
//
// A text with "%s" slots is never handed to printf: a table is a file that can arrive through the
// patch programs, and a stray '%n' in it must not reach a format. FillTextSlots fills them.
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CFixedText {
    const char* szId;
    const char8_t* szEnglish;  // ASCII
    const char8_t* szKorean;   // UTF-8
};

namespace fixed_text {
inline constexpr CFixedText kBombPlanted{"fx_bomb_planted", u8"The bomb has been planted.",
                                         u8"폭탄을 설치 하였습니다."};
inline constexpr CFixedText kBombDefused{"fx_bomb_defused", u8"The bomb has been defused.",
                                         u8"폭탄을 해체 하였습니다."};
inline constexpr CFixedText kChannelChangeFailed{"fx_channel_failed", u8"Changing the channel failed.",
                                                 u8"채널변경하는데 에러가 발생했습니다"};
inline constexpr CFixedText kPlayerInfoUnpacked{"fx_player_info", u8"Player info received, unpacking.",
                                                u8"언팩으로 Player Info 받습니다."};
// The prizes of values 0, 1 and 2, and the notice's two halves: the server and the nickname, then
// the prize.
inline constexpr CFixedText kPrizes[] = {{"fx_prize_0", u8"a headset", u8"헤드셋"},
                                         {"fx_prize_1", u8"a digital camera", u8"디지털카메라"},
                                         {"fx_prize_2", u8"a PMP", u8"PMP"}};
inline constexpr CFixedText kPrizeWinner{"fx_prize_who", u8"On server %s, %s", u8"%s서버에 접속중인 %s님이"};
inline constexpr CFixedText kPrizeWon{"fx_prize_what", u8"has won %s!", u8"%s경품에 당첨되었습니다."};
// The year, the month and the day; the minutes.
inline constexpr CFixedText kPremiumUntil{"fx_premium_date", u8"[PC room premium] Usable until %s-%s-%s.",
                                          u8"[PC방 프리미엄] %s년%s월%s일까지 사용이 가능합니다."};
inline constexpr CFixedText kPremiumMinutes{"fx_premium_minutes",
                                            u8"[PC room premium] %s minutes left in all.",
                                            u8"[PC방 프리미엄] 남은 총 잔여시간은 %s분 입니다."};
// The rank and the Ridoz; the rank, the pay grade and the Ridoz.
inline constexpr CFixedText kPromoted{"fx_promoted", u8"Promoted to %s (%s Ridoz won).",
                                      u8"%s 진급 하였습니다. [%s Ridoz 획득]"};
inline constexpr CFixedText kPayGrade{"fx_pay_grade", u8"%s, pay grade %s (%s Ridoz won).",
                                      u8"%s %s호봉이 되었습니다. [%s Ridoz 획득]"};
inline constexpr CFixedText kCongratulations{"fx_congratulations", u8"Congratulations!", u8"축하합니다!"};
// Follows the expired items' names.
inline constexpr CFixedText kItemsExpired{"fx_items_expired", u8" expired and were removed.",
                                          u8" 아이템이 기간만료로 삭제 되었습니다."};
inline constexpr CFixedText kPlayedOneHour{"fx_played_1h", u8"You have played for an hour.",
                                           u8"1시간이 경과했습니다"};
inline constexpr CFixedText kPlayedThreeHours{"fx_played_3h",
                                              u8"You have played for three hours. Please take a break.",
                                              u8"3시간이 경과했습니다. 잠시 쉬었다 하시기 바랍니다."};
inline constexpr CFixedText kPlayedTenHours{"fx_played_10h", u8"You have played for ten hours. ",
                                            u8"10시간이 경과했습니다. "};
inline constexpr CFixedText kDefaultRoomTitle{"fx_room_title", u8"Into the burning battlefield!",
                                              u8"불타는 전장속으로!"};
// The round time lines of time limits 0 to 4.
inline constexpr CFixedText kTimeLimits[] = {{"fx_time_0", u8"3 min", u8"3분"},
                                             {"fx_time_1", u8"5 min", u8"5분"},
                                             {"fx_time_2", u8"6 min", u8"6분"},
                                             {"fx_time_3", u8"10 min", u8"10분"},
                                             {"fx_time_4", u8"15 min", u8"15분"}};
// Ranks 0 to 16, and the name of any other rank.
inline constexpr CFixedText kRankNames[] = {
    {"fx_rank_0", u8"Private", u8"이등병"},        {"fx_rank_1", u8"Private First Class", u8"일병"},
    {"fx_rank_2", u8"Corporal", u8"상병"},         {"fx_rank_3", u8"Sergeant", u8"병장"},
    {"fx_rank_4", u8"Staff Sergeant", u8"하사"},   {"fx_rank_5", u8"Sergeant First Class", u8"중사"},
    {"fx_rank_6", u8"Master Sergeant", u8"상사"},  {"fx_rank_7", u8"Second Lieutenant", u8"소위"},
    {"fx_rank_8", u8"First Lieutenant", u8"중위"}, {"fx_rank_9", u8"Captain", u8"대위"},
    {"fx_rank_10", u8"Major", u8"소령"},           {"fx_rank_11", u8"Lieutenant Colonel", u8"중령"},
    {"fx_rank_12", u8"Colonel", u8"대령"},         {"fx_rank_13", u8"Brigadier General", u8"준장"},
    {"fx_rank_14", u8"Major General", u8"소장"},   {"fx_rank_15", u8"Lieutenant General", u8"중장"},
    {"fx_rank_16", u8"General", u8"대장"}};
inline constexpr CFixedText kRankUnknown{"fx_rank_unknown", u8"Unknown", u8"모름"};
}  // namespace fixed_text

// Every text above, in a fixed order (the content tool writes the tables' rows from it). Defined
// here, so the content tool needs none of the script host's libraries.
[[nodiscard]] inline std::span<const CFixedText> AllFixedTexts() {
    static const std::vector<CFixedText> s_all = [] {
        std::vector<CFixedText> all = {
            fixed_text::kBombPlanted,        fixed_text::kBombDefused,      fixed_text::kChannelChangeFailed,
            fixed_text::kPlayerInfoUnpacked, fixed_text::kPrizeWinner,      fixed_text::kPrizeWon,
            fixed_text::kPremiumUntil,       fixed_text::kPremiumMinutes,   fixed_text::kPromoted,
            fixed_text::kPayGrade,           fixed_text::kCongratulations,  fixed_text::kItemsExpired,
            fixed_text::kPlayedOneHour,      fixed_text::kPlayedThreeHours, fixed_text::kPlayedTenHours,
            fixed_text::kDefaultRoomTitle,   fixed_text::kRankUnknown};
        all.insert(all.end(), std::begin(fixed_text::kPrizes), std::end(fixed_text::kPrizes));
        all.insert(all.end(), std::begin(fixed_text::kTimeLimits), std::end(fixed_text::kTimeLimits));
        all.insert(all.end(), std::begin(fixed_text::kRankNames), std::end(fixed_text::kRankNames));
        return all;
    }();
    return s_all;
}

inline constexpr unsigned kFixedTextKoreanCodePage = 949;

// The ANSI code page of the keyboard layout in use (949 for Korean), which chose the text tables.
[[nodiscard]] unsigned InterfaceCodePage();

// The text tables' text for the id when they hold it, else the program's twin for nCodePage: the
// Korean one in CP949 on 949, the English one on every other code page. Any thread.
[[nodiscard]] std::string GetFixedText(const CFixedText& text, unsigned nCodePage);
// The same on the code page of the keyboard layout in use.
[[nodiscard]] std::string GetFixedText(const CFixedText& text);

// szTemplate with each "%s" replaced by the next value, in order ("" once the values run out);
// every other byte, '%' included, stays as it is.
[[nodiscard]] std::string FillTextSlots(std::string_view szTemplate,
                                        std::initializer_list<std::string_view> values);
