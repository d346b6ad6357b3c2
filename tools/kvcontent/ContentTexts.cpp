/*
 * Holds the demo's user-visible texts in English and Korean and converts UTF-8 text to a Windows
 * code page. The table keeps both languages side by side under one id, in UTF-8; the conversion is
 * a separate step, run by the code that writes the text tables. That step goes through UTF-16 and
 * refuses a text rather than write a damaged one when the calls report malformed input or a
 * substituted character. A new text therefore has to fit the code page of its language as well as
 * being valid UTF-8.
 */
#include "tools/kvcontent/ContentTexts.h"

#include <kv/text/CodePage.h>

namespace kvcontent {

// Each row gives the id, the English text and the Korean text, in that order. The id becomes the
// name of a Lua global, so it is spelled exactly as its readers look it up, as with m_137 beside
// m136. The text repeats its id in brackets, which shows on screen which entry was used; a new or
// renamed row has to change the id in all three places. Some texts, such as m22 and m27, have two
// blanks after the bracket in both languages, and m890 contains a line break; keep these the same
// in both columns.
const std::vector<CTextRow>& TextRows() {
    // Immutable after its first construction (thread-safe static initialisation).
    static const std::vector<CTextRow> rows = {
        {"m155", u8"[m155] Start", u8"[m155] 시작"},
        {"m156", u8"[m156] Exit", u8"[m156] 종료"},
        {"m157", u8"[m157] Options", u8"[m157] 설정"},
        {"m158", u8"[m158] Sound test", u8"[m158] 소리 시험"},
        {"m159", u8"[m159] Texture test", u8"[m159] 텍스처 시험"},
        {"m160", u8"[m160] Loading...", u8"[m160] 불러오는 중..."},
        {"m1", u8"[m1] Could not return to your room's server.",
         u8"[m1] 방이 있던 서버로 돌아가지 못했습니다."},
        {"m2", u8"[m2] Reconnect", u8"[m2] 재접속"},
        {"m409", u8"[m409] Loading the map failed.", u8"[m409] 맵을 불러오지 못했습니다."},
        {"m408", u8"[m408] Return to the battlefield", u8"[m408] 전장으로 돌아가십시오"},
        {"m408_1", u8"[m408_1] s", u8"[m408_1] 초"},
        {"m892", u8"[m892] Too high to get out.", u8"[m892] 너무 높아서 내릴 수 없습니다."},
        {"m894", u8"[m894] Get out of the vehicle first.", u8"[m894] 먼저 차량에서 내리십시오."},
        {"m230_1", u8"[m230_1] Leave the game for the server list?",
         u8"[m230_1] 게임을 나가 서버 목록으로 가시겠습니까?"},
        {"m230_2", u8"[m230_2] Leave the game for the lobby?",
         u8"[m230_2] 게임을 나가 대기실로 가시겠습니까?"},
        {"m7", u8"[m7] This account is blocked", u8"[m7] 접속이 제한된 계정입니다"},
        {"m8", u8"[m8] The server is full.", u8"[m8] 서버가 가득 찼습니다."},
        {"m9", u8"[m9] Wrong account or password", u8"[m9] 계정 또는 비밀번호가 틀립니다"},
        {"m115", u8"[m115] No error", u8"[m115] 오류 없음"},
        {"m116", u8"[m116] Send failed", u8"[m116] 보내기 실패"},
        {"m117", u8"[m117] Receive failed", u8"[m117] 받기 실패"},
        {"m118", u8"[m118] Line too long", u8"[m118] 줄이 너무 깁니다"},
        {"m119", u8"[m119] Socket error", u8"[m119] 소켓 오류"},
        {"m120", u8"[m120] Closed by the server", u8"[m120] 서버가 연결을 닫았습니다"},
        {"m121", u8"[m121] Connection lost", u8"[m121] 연결이 끊겼습니다"},
        {"m122", u8"[m122] Timed out", u8"[m122] 시간 초과"},
        {"m123", u8"[m123] Unknown reason", u8"[m123] 알 수 없는 이유"},
        {"m124", u8"[m124] Connecting...", u8"[m124] 연결하는 중..."},
        {"m125", u8"[m125] Connected", u8"[m125] 연결되었습니다"},
        {"m126", u8"[m126] Disconnected from the server", u8"[m126] 서버와의 연결이 끊겼습니다"},
        {"m128", u8"[m128] This account is already logged in.", u8"[m128] 이미 접속 중인 계정입니다."},
        {"m129", u8"[m129] The service is under maintenance.", u8"[m129] 점검 중입니다."},
        {"m130", u8"[m130] Please choose a nickname.", u8"[m130] 닉네임을 정해 주세요."},
        {"m131", u8"[m131] Login refused", u8"[m131] 로그인이 거부되었습니다"},
        {"m132", u8"[m132] This nickname is taken.", u8"[m132] 이미 쓰고 있는 닉네임입니다."},
        {"m133", u8"[m133] Please set your nickname.", u8"[m133] 닉네임을 설정해 주세요."},
        {"m134", u8"[m134] This nickname cannot be used", u8"[m134] 쓸 수 없는 닉네임입니다"},
        {"m135", u8"[m135] Nickname changed.", u8"[m135] 닉네임이 바뀌었습니다."},
        {"m136", u8"[m136] Account suspended", u8"[m136] 정지된 계정입니다"},
        {"m_137", u8"[m_137] Account not verified", u8"[m_137] 인증되지 않은 계정입니다"},
        {"m_138", u8"[m_138] Account expired", u8"[m_138] 만료된 계정입니다"},
        {"m212", u8"[m212] Room", u8"[m212] 방"},
        {"m212_1", u8"[m212_1] Command", u8"[m212_1] 명령"},
        {"m212_2", u8"[m212_2] Sender", u8"[m212_2] 보낸이"},
        {"m212_3", u8"[m212_3] Slot", u8"[m212_3] 자리"},
        {"m839", u8"[m839] The login server refused the connection.",
         u8"[m839] 로그인 서버가 연결을 거부했습니다."},
        {"m732", u8"[m732] The item data belongs to another version. Run the updater and start again.",
         u8"[m732] 아이템 데이터의 버전이 다릅니다. 업데이트를 실행한 뒤 다시 시작하십시오."},
        {"m417", u8"[m417] Notice", u8"[m417] 알림"},
        {"m5", u8"[m5] The client version does not match the server.",
         u8"[m5] 클라이언트 버전이 서버와 맞지 않습니다."},
        {"m11", u8"[m11] Could not reach the game host", u8"[m11] 게임 호스트에 연결할 수 없습니다"},
        {"m14", u8"[m14] The room is full.", u8"[m14] 방이 가득 찼습니다."},
        {"m15", u8"[m15] The game in this room has already started.",
         u8"[m15] 이 방의 게임은 이미 시작되었습니다."},
        {"m16", u8"[m16] The password is wrong.", u8"[m16] 비밀번호가 틀렸습니다."},
        {"m17", u8"[m17] There is no room to join.", u8"[m17] 들어갈 수 있는 방이 없습니다."},
        {"m18", u8"[m18] The room no longer exists.", u8"[m18] 방이 더 이상 없습니다."},
        {"m19", u8"[m19] Could not join the room.", u8"[m19] 방에 들어갈 수 없습니다."},
        {"m20", u8"[m20] You were removed from the room.", u8"[m20] 방에서 내보내졌습니다."},
        {"m21", u8"[m21] You cannot invite yourself.", u8"[m21] 자신을 초대할 수 없습니다."},
        {"m22", u8"[m22]  invites you to a room.", u8"[m22]  님이 방으로 초대했습니다."},
        {"m23", u8"[m23] That player is not online.", u8"[m23] 그 플레이어는 접속해 있지 않습니다."},
        {"m24", u8"[m24] That player cannot be invited now.",
         u8"[m24] 그 플레이어는 지금 초대할 수 없습니다."},
        {"m25", u8"[m25]  : whisper sent", u8"[m25]  : 귓속말을 보냈습니다"},
        {"m26", u8"[m26] Announcement", u8"[m26] 공지"},
        {"m27", u8"[m27]  is not online.", u8"[m27]  님은 접속해 있지 않습니다."},
        {"m29", u8"[m29] The game will start soon.", u8"[m29] 곧 게임이 시작됩니다."},
        {"m30", u8"[m30] Choose your equipment now.", u8"[m30] 지금 장비를 선택하세요."},
        {"m31", u8"[m31] Get ready!", u8"[m31] 준비하세요!"},
        {"m32", u8"[m32] The game starts in", u8"[m32] 게임 시작까지"},
        {"m34", u8"[m34] You are badly wounded.", u8"[m34] 심하게 부상당했습니다."},
        {"m41", u8"[m41] That item cannot be equipped.", u8"[m41] 장착할 수 없는 아이템입니다."},
        {"m42", u8"[m42] The item's period has ended.", u8"[m42] 아이템 기간이 끝났습니다."},
        {"m43", u8"[m43] Equipment", u8"[m43] 장비"},
        {"m744", u8"[m744] The server will close soon.", u8"[m744] 서버가 곧 닫힙니다."},
        {"m745", u8"[m745] The server is closing now.", u8"[m745] 서버가 지금 닫힙니다."},
        {"m748", u8"[m748] Player information", u8"[m748] 플레이어 정보"},
        {"m749", u8"[m749] Number", u8"[m749] 번호"},
        {"m750", u8"[m750] Text", u8"[m750] 내용"},
        {"m751", u8"[m751] No such player", u8"[m751] 그런 플레이어가 없습니다"},
        {"m752", u8"[m752] Player information failed", u8"[m752] 플레이어 정보를 받지 못했습니다"},
        {"m753", u8"[m753] The server is full.", u8"[m753] 서버가 가득 찼습니다."},
        {"m754", u8"[m754] The server refused the connection.", u8"[m754] 서버가 연결을 거부했습니다."},
        {"m756", u8"[m756] The account is blocked.", u8"[m756] 차단된 계정입니다."},
        {"m757", u8"[m757] The account is not registered.", u8"[m757] 등록되지 않은 계정입니다."},
        {"m758", u8"[m758] The password is wrong.", u8"[m758] 비밀번호가 틀렸습니다."},
        {"m759", u8"[m759] The account is already connected.", u8"[m759] 이미 접속 중인 계정입니다."},
        {"m760", u8"[m760] The account could not be read.", u8"[m760] 계정을 읽을 수 없습니다."},
        {"m761", u8"[m761] The server is not ready.", u8"[m761] 서버가 준비되지 않았습니다."},
        {"m762", u8"[m762] The login was refused.", u8"[m762] 로그인이 거부되었습니다."},
        {"m762_1", u8"[m762_1] The login time has run out.", u8"[m762_1] 로그인 시간이 지났습니다."},
        {"m762_2", u8"[m762_2] The login time of this account has run out.",
         u8"[m762_2] 이 계정의 로그인 시간이 지났습니다."},
        {"m762_3", u8"[m762_3] This account cannot log in from here.",
         u8"[m762_3] 이 계정은 여기서 로그인할 수 없습니다."},
        {"m763", u8"[m763] The login failed.", u8"[m763] 로그인에 실패했습니다."},
        {"m764", u8"[m764] Server notice 1", u8"[m764] 서버 공지 1"},
        {"m765", u8"[m765] Server notice 2", u8"[m765] 서버 공지 2"},
        {"m766", u8"[m766] Server notice 3", u8"[m766] 서버 공지 3"},
        {"m767", u8"[m767] Server notice 4", u8"[m767] 서버 공지 4"},
        {"m768", u8"[m768] Server notice 5", u8"[m768] 서버 공지 5"},
        {"m769", u8"[m769] Server notice 6", u8"[m769] 서버 공지 6"},
        {"m770", u8"[m770] Server notice 7", u8"[m770] 서버 공지 7"},
        {"m771", u8"[m771] Server notice 8", u8"[m771] 서버 공지 8"},
        {"m772", u8"[m772] Server notice 9", u8"[m772] 서버 공지 9"},
        {"m773", u8"[m773] The command could not be sent.", u8"[m773] 명령을 보낼 수 없습니다."},
        {"m774", u8"[m774] The game command was refused.", u8"[m774] 게임 명령이 거부되었습니다."},
        {"m775", u8"[m775] The round is starting.", u8"[m775] 라운드가 시작됩니다."},
        {"m776", u8"[m776] The round is over.", u8"[m776] 라운드가 끝났습니다."},
        {"m777", u8"[m777] The game is over.", u8"[m777] 게임이 끝났습니다."},
        {"m778", u8"[m778] Waiting for players.", u8"[m778] 플레이어를 기다리는 중입니다."},
        {"m875", u8"[m875] Room invitation", u8"[m875] 방 초대"},
        {"m884", u8"[m884] The account is suspended.", u8"[m884] 정지된 계정입니다."},
        {"m885", u8"[m885] The account is under review.", u8"[m885] 검토 중인 계정입니다."},
        {"m886", u8"[m886] The account has no access to this server.",
         u8"[m886] 이 서버에 들어갈 수 없는 계정입니다."},
        {"m887", u8"[m887] The account's age does not allow this server.",
         u8"[m887] 나이 제한으로 이 서버에 들어갈 수 없습니다."},
        {"m888", u8"[m888] The account is not activated.", u8"[m888] 활성화되지 않은 계정입니다."},
        {"m889", u8"[m889] The account's session has expired.", u8"[m889] 계정의 세션이 만료되었습니다."},
        {"m890", u8"[m890] The account is locked.\nPlease contact support.",
         u8"[m890] 잠긴 계정입니다.\n고객 지원에 문의하세요."},
        {"m619", u8"[m619] The slot is not open.", u8"[m619] 열리지 않은 슬롯입니다."},
        {"m620", u8"[m620] The equipment could not be changed.", u8"[m620] 장비를 바꿀 수 없습니다."},
        {"m891", u8"[m891]  is now the room master.", u8"[m891]  님이 방장이 되었습니다."},
        {"m897", u8"[m897] The code does not exist.", u8"[m897] 없는 코드입니다."},
        {"m898", u8"[m898] The code was already used.", u8"[m898] 이미 사용된 코드입니다."},
        {"m899", u8"[m899] The code has expired.", u8"[m899] 기간이 지난 코드입니다."},
        {"m899_1", u8"[m899_1] The code is not for this account.", u8"[m899_1] 이 계정의 코드가 아닙니다."},
        {"m899_2", u8"[m899_2] The inventory is full.", u8"[m899_2] 인벤토리가 가득 찼습니다."},
        {"m899_3", u8"[m899_3] The code cannot be used now.", u8"[m899_3] 지금은 코드를 사용할 수 없습니다."},
        {"m899_4", u8"[m899_4] Ridoz were added.", u8"[m899_4] Ridoz가 지급되었습니다."},
        {"m899_5", u8"[m899_5] An item was added.", u8"[m899_5] 아이템이 지급되었습니다."},
        {"m899_6", u8"[m899_6] An item was added and equipped.",
         u8"[m899_6] 아이템이 지급되어 장착되었습니다."},
        {"m900", u8"[m900] Code", u8"[m900] 코드"},
        {"m953", u8"[m953] One more player can join.", u8"[m953] 한 명 더 들어올 수 있습니다."},
        {"m954", u8"[m954] The room is full.", u8"[m954] 방이 가득 찼습니다."},
        {"m975", u8"[m975] A room with this title exists.", u8"[m975] 같은 제목의 방이 있습니다."},
        {"m976", u8"[m976] No more rooms can be made.", u8"[m976] 더 이상 방을 만들 수 없습니다."},
        {"m977", u8"[m977] The room could not be made.", u8"[m977] 방을 만들 수 없습니다."},
        {"m978", u8"[m978] There is no clan room to join.", u8"[m978] 들어갈 수 있는 클랜 방이 없습니다."},
        {"m979", u8"[m979] The clan room is full.", u8"[m979] 클랜 방이 가득 찼습니다."},
        {"m980", u8"[m980] The clan is not online.", u8"[m980] 클랜이 접속해 있지 않습니다."},
        {"m981", u8"[m981] Clan invitation", u8"[m981] 클랜 초대"},
        // A folder name, used as such: the same in both tables.
        {"m410", u8"OldTexture", u8"OldTexture"},
    };
    // The reference stays valid until the program's static objects are destroyed, so callers can
    // loop over it without copying. The rows come in the order written above, which is also the
    // order the table writer receives them in.
    return rows;
}

// Converts in two steps, UTF-8 to UTF-16 and UTF-16 to the code page, and each step calls its
// function twice: once with no buffer to learn the length, once to fill a buffer of that length.
// For "[m155] 시작" the 13 bytes of UTF-8 become 9 UTF-16 units and then 11 bytes in code page 949,
// where each Hangul syllable takes two bytes. Returns false on failure and leaves out as it was;
// out is replaced only when everything has succeeded.
bool Utf8ToCodePage(unsigned nCodePage, std::string_view utf8, std::string& out) {
    // An empty text is a valid result, but the checks below treat a length of 0 as failure, so it
    // has to be answered before the first call.
    if (utf8.empty()) {
        out.clear();
        return true;
    }
    // The calls take the length as an int, so the text must be no longer than an int can count.
    // Passing the length also means that utf8 need not end in a zero byte and that no terminator
    // is counted or converted.
    const int nUtf8 = static_cast<int>(utf8.size());
    // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail here; without it the bad bytes could be
    // replaced or dropped and the damaged text would go on to the second step. The null buffer and
    // size 0 ask only for the number of UTF-16 units.
    const int nWide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), nUtf8, nullptr, 0);
    if (nWide <= 0) return false;
    // Sized to exactly the measured length; the string keeps its own terminator beyond that, and
    // it takes no part in the conversion.
    std::u16string wide(static_cast<std::size_t>(nWide), u'\0');
    // The second call must use the same flags and input as the first, so that it yields the same
    // count. Any other count means the buffer was not filled as measured, and the text is given
    // up.
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), nUtf8, wide.data(), nWide) != nWide)
        return false;
    // Set by the conversion when a character has no place in the code page and the default
    // character is written instead. Hangul in a text meant for code page 1252 is such a case.
    BOOL bUsedDefault = FALSE;
    // Only measures. The flag is passed here too, but its value is not looked at until the real
    // conversion has run.
    const int nBytes =
        WideCharToMultiByte(nCodePage, 0, wide.data(), nWide, nullptr, 0, nullptr, &bUsedDefault);
    if (nBytes <= 0) return false;
    // A local buffer, so that a failure in the conversion below cannot leave half a text in out.
    std::string bytes(static_cast<std::size_t>(nBytes), '\0');
    // Cleared again because the measuring call may already have set it; the test below must speak
    // for the real conversion alone.
    bUsedDefault = FALSE;
    // Both conditions are needed. A text with substituted characters can still have the measured
    // length, so the count alone would let question marks or the like through; the flag is read
    // after the call because || evaluates its left side first.
    if (WideCharToMultiByte(nCodePage, 0, wide.data(), nWide, bytes.data(), nBytes, nullptr, &bUsedDefault) !=
            nBytes ||
        bUsedDefault)
        return false;
    // The finished bytes are moved in, not copied. By now utf8 is no longer read, so replacing out
    // is harmless even if utf8 was a view of it.
    out = std::move(bytes);
    return true;
}

}  // namespace kvcontent
