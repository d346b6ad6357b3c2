// The texts the player sees for a connection error, kept in UTF-8 here and handed out in the
// ANSI code page the fonts are indexed by.
#include "net/socket/SocketBase.h"

#include <kv/text/Ansi.h>

namespace {

// One row of the Korean table. The text is char8_t, which does not convert to const char* by
// itself, so it cannot be returned without going through platform::Ansi.
struct ErrorText {
    int nCode;
    const char8_t* szUtf8;
};

// The same texts for an interface in English, code for code.
struct EnglishErrorText {
    int nCode;
    // Plain ASCII, which has the same bytes in UTF-8 and in the ANSI code pages, so this text is
    // returned without conversion.
    const char* szText;
};

// The rows are searched from the top, so their order does not matter as long as no code appears
// twice; of two equal codes the first would win. A code added here needs a row in kEnglishTexts
// too, or the English interface answers it with the unknown text.
constexpr ErrorText kErrorTexts[] = {
    {0, u8"정상"},
    {10004, u8"블록킹 호출이 WSACancelBlockingCall 함수에서 취소되었습니다."},
    {10013,
     u8"요청된 주소가 브로트캐스트에 적절한 플래그가 셋팅되어 있지 않습니다. setsockopt 함수를 호출 하여 "
     u8"SO_BROADCAST를 셋팅하세요."},
    {10014, u8"buf 매개변수가 제대로 된 형태가 아닙니다."},
    {10022,
     u8"알수 없는 플래그가 사용되었거나, SO_OOBINLINE 옵션을 가능하게 한 상태 에서 MSG_OOB 플래그가 소켓에 "
     u8"대해서 명시되었습니다. 또는 len 매개변수가 0 이거나 0보다 작습니다."},
    {10035, u8"소켓이 넌블록킹(비동기)로 마킹되어 있고, 수신 연산이 블록킹 상태입니다."},
    {10036,
     u8"블럭킹 윈속 v1.1 이 현재 진행 중이거나, 서비스 프로바이더가 콜백 함수를 여전히 처리하고 있습니다."},
    {10038, u8"기술자(descriptor)가 소켓 기술자가 아닙니다."},
    {10039, u8"목적지 주소가 필요합니다."},
    {10040,
     u8"소켓이 메시지 지향형(message oriented)이고, 메시지의 크기가 허용할 수 있는 최대 크기 보다 큽니다."},
    {10045, u8"MSG_OOB 가 명시되었지만, 소켓은 SOCK_STREAM 과 같은 형태의 스트림 형태가 아닙니다."},
    {10047, u8"지정된 어드레스 체계가 이 소켓에서 사용될 수 없습니다."},
    {10049, u8"원격지 주소가 올바를 형태가 아닙니다. 예를들어 ADDR_ANY와 같은 형태는 잘못된 형태입니다."},
    {10050, u8"네트워크 서브 시스템이 실패하였습니다."},
    {10051, u8"웍격 시스템까지 네트웍이 도달할 수 없습니다."},
    {10052, u8"연산이 진행되고 있는 도중 접속이 끊겨버렸습니다."},
    {10053, u8"가상 연결 회로망이 타임아웃이나 다른 실패 때문에 끊어져 버렸습니다."},
    {10054, u8"가상 회로망이 원격지에서 hard나 abortive 종료를 수행해서 리셋되었습니다."},
    {10055, u8"전송하기 위해 사용할 수 있는 버퍼 공간이 없습니다."},
    {10057, u8"소켓이 접속된 상태가 아닙니다."},
    {10058, u8"소켓이 셧다운 되었습니다."},
    {10060, u8"접속이 네트웍 실패나 상대방 시스템의 응답 실패로 인하여 드랍 되어 버렸습니다."},
    {10065, u8"네트웍 시스템 장애 등에 의해서 원격호스트까지 도달 할 수 없습니다."},
    {10093, u8"WinsockInit를 먼저 호출해야 합니다."},
    {14100, u8"정상적인 프로토콜 헤더가 아닙니다."},
    {14101, u8"입력버퍼에서 오버플로우가 발생하였습니다."},
    {14102, u8"상대방에 의해 접속이 종료되었습니다."},
};

// Kept apart from the table, so that a code without a row still gets a text instead of a null
// pointer.
constexpr const char8_t* kUnknownCode = u8"알수없는 에러코드 입니다.";

constexpr EnglishErrorText kEnglishTexts[] = {
    {0, "No error"},
    {10004, "The blocking call was cancelled."},
    {10013, "Permission denied: the address needs the broadcast option."},
    {10014, "A buffer given to the call is not valid."},
    {10022, "An argument of the call is not valid."},
    {10035, "The operation would block and the socket does not wait."},
    {10036, "A blocking operation is still in progress."},
    {10038, "The descriptor is not a socket."},
    {10039, "A destination address is required."},
    {10040, "The message is larger than the socket allows."},
    {10045, "The operation is not supported on this kind of socket."},
    {10047, "The address family cannot be used with this socket."},
    {10049, "The remote address is not valid."},
    {10050, "The network is down."},
    {10051, "The network cannot reach the remote system."},
    {10052, "The connection broke while the operation was in progress."},
    {10053, "The connection was ended by a time-out or another failure."},
    {10054, "The connection was reset by the remote side."},
    {10055, "No buffer space is available for sending."},
    {10057, "The socket is not connected."},
    {10058, "The socket was shut down."},
    {10060, "The connection timed out: the other side did not answer."},
    {10065, "The remote host cannot be reached."},
    {10093, "The network was not started."},
    {14100, "The protocol header is not valid."},
    {14101, "The input buffer overflowed."},
    {14102, "The other side closed the connection."},
};

constexpr const char* kEnglishUnknownCode = "Unknown error code.";

}  // namespace

// Callers that name no language get the Korean text.
const char* CSocketBase::GetSocketErrorText(int nCode) {
    return GetSocketErrorText(nCode, true);
}

// Looks the code up by a linear search in the table of the chosen language. Code 10054 with
// bKorean false returns "The connection was reset by the remote side."; 10061 has no row and
// returns the unknown text.
const char* CSocketBase::GetSocketErrorText(int nCode, bool bKorean) {
    if (!bKorean) {
        for (const EnglishErrorText& t : kEnglishTexts)
            if (t.nCode == nCode) return t.szText;
        // Both English returns are string literals, valid for the whole run of the program; the
        // caller must not free them.
        return kEnglishUnknownCode;
    }
    // The conversion is done at each call and for the matching row alone; how long the result
    // stays valid is up to platform::Ansi.
    for (const ErrorText& t : kErrorTexts)
        if (t.nCode == nCode) return platform::Ansi(t.szUtf8);
    return platform::Ansi(kUnknownCode);
}
