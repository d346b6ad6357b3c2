#include "tools/kvcontent/ContentTexts.h"

#include <kv/text/CodePage.h>

namespace kvcontent {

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
        // A folder name, used as such: the same in both tables.
        {"m410", u8"OldTexture", u8"OldTexture"},
    };
    return rows;
}

bool Utf8ToCodePage(unsigned nCodePage, std::string_view utf8, std::string& out) {
    if (utf8.empty()) {
        out.clear();
        return true;
    }
    const int nUtf8 = static_cast<int>(utf8.size());
    const int nWide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), nUtf8, nullptr, 0);
    if (nWide <= 0) return false;
    std::u16string wide(static_cast<std::size_t>(nWide), u'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), nUtf8, wide.data(), nWide) != nWide)
        return false;
    BOOL bUsedDefault = FALSE;
    const int nBytes =
        WideCharToMultiByte(nCodePage, 0, wide.data(), nWide, nullptr, 0, nullptr, &bUsedDefault);
    if (nBytes <= 0) return false;
    std::string bytes(static_cast<std::size_t>(nBytes), '\0');
    bUsedDefault = FALSE;
    if (WideCharToMultiByte(nCodePage, 0, wide.data(), nWide, bytes.data(), nBytes, nullptr, &bUsedDefault) !=
            nBytes ||
        bUsedDefault)
        return false;
    out = std::move(bytes);
    return true;
}

}  // namespace kvcontent
