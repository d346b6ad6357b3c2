// setsockopt and getsockopt: WinSock's levels, options and value shapes, each translated to the
// system's through the option table.
#include "Translate.h"

#include <kv/winsock/AsyncSelect.h>

#include "Internal.h"

#include <cstring>

namespace ws = platform::winsock;

namespace {

// Copies the bytes out instead of casting the pointer, so optval may have any alignment. Exactly
// sizeof(T) bytes are read, so the caller must have checked the length first; setsockopt does that
// through ValueSize.
template <typename T>
T ReadValue(const char* optval) {
    T v{};
    std::memcpy(&v, optval, sizeof v);
    return v;
}

// Minimum size of the value WinSock takes or gives for the option.
int ValueSize(ws::OptionValue value) {
    // Only SO_LINGER carries a struct. SO_DONTLINGER works on the same system option but takes a
    // plain int on the WinSock side, so it belongs to the second branch.
    return value == ws::OptionValue::kLinger ? static_cast<int>(sizeof(::winsock::linger))
                                             : static_cast<int>(sizeof(int));
}

}  // namespace

int winsock::setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
    int nError = 0;
    const ws::OptionRule* pRule = ws::FindOption(level, optname, &nError);
    if (!pRule) return ws::Fail(nError);
    // Tested before the pointer and length, so setting a read-only option such as SO_TYPE gives
    // WSAENOPROTOOPT even when optval is null.
    if (pRule->bReadOnly) return ws::Fail(WSAENOPROTOOPT);
    // A longer buffer is accepted and its extra bytes are ignored. ValueSize returns a signed int,
    // so a negative optlen compares as too small and fails here too.
    if (!optval || optlen < ValueSize(pRule->value)) return ws::Fail(WSAEFAULT);

    int nSet = 0;
    ::linger posixLinger{};
    ::timeval posixTime{};
    // The int is the default value to send. Cases whose system value is a struct must redirect
    // both pValue and nLength, or the system would get the wrong bytes.
    const void* pValue = &nSet;
    socklen_t nLength = sizeof nSet;
    switch (pRule->value) {
        case ws::OptionValue::kBool:
            nSet = ReadValue<int>(optval) != 0 ? 1 : 0;
            break;
        case ws::OptionValue::kInt:
        case ws::OptionValue::kBufferSize:
            nSet = ReadValue<int>(optval);
            break;
        case ws::OptionValue::kLinger: {
            const auto l = ReadValue<linger>(optval);
            // The two linger structs differ in field width, so the fields are carried over one by
            // one.
            posixLinger.l_onoff = l.l_onoff != 0 ? 1 : 0;
            posixLinger.l_linger = l.l_linger;
            pValue = &posixLinger;
            nLength = sizeof posixLinger;
            break;
        }
        case ws::OptionValue::kDontLinger:
            // Keeps the linger time a SO_LINGER set, as WinSock does.
            {
                // The system has one option for both settings, so the current value is read first
                // and only l_onoff is replaced. With {1, 5} stored, SO_DONTLINGER set to TRUE
                // sends {0, 5}; sending a fresh struct would reset the 5 to 0.
                socklen_t nOld = sizeof posixLinger;
                if (::getsockopt(s, pRule->nPosixLevel, pRule->nPosixName, &posixLinger, &nOld) != 0)
                    return ws::FailFromErrno();
            }
            posixLinger.l_onoff = ReadValue<int>(optval) != 0 ? 0 : 1;
            pValue = &posixLinger;
            nLength = sizeof posixLinger;
            break;
        case ws::OptionValue::kMilliseconds: {
            const auto dwMs = ReadValue<DWORD>(optval);
            // 1500 ms becomes 1 s and 500000 µs. The split keeps tv_usec below one million, as a
            // timeval requires, and 0 ms stays an all-zero timeval, which means no timeout.
            posixTime.tv_sec = static_cast<time_t>(dwMs / 1000);
            posixTime.tv_usec = static_cast<suseconds_t>((dwMs % 1000) * 1000);
            pValue = &posixTime;
            nLength = sizeof posixTime;
            break;
        }
        // The table marks both kinds read-only, so the earlier check has already returned for
        // them; the cases keep the switch complete.
        case ws::OptionValue::kError:
        case ws::OptionValue::kType:
            return ws::Fail(WSAENOPROTOOPT);
    }
    if (::setsockopt(s, pRule->nPosixLevel, pRule->nPosixName, pValue, nLength) != 0)
        return ws::FailFromErrno();
    return 0;
}

int winsock::getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
    int nError = 0;
    const ws::OptionRule* pRule = ws::FindOption(level, optname, &nError);
    if (!pRule) return ws::Fail(nError);
    const int nSize = ValueSize(pRule->value);
    // Checked before the system is asked, because reading SO_ERROR also clears it: a call with too
    // small a buffer must not use up the pending error.
    if (!optval || !optlen || *optlen < nSize) return ws::Fail(WSAEFAULT);

    int nValue = 0;
    ::linger posixLinger{};
    ::timeval posixTime{};
    void* pValue = &nValue;
    socklen_t nLength = sizeof nValue;
    // The system writes its own struct for these kinds, so the receiving buffer is chosen before
    // the call and converted after it.
    if (pRule->value == ws::OptionValue::kLinger || pRule->value == ws::OptionValue::kDontLinger) {
        pValue = &posixLinger;
        nLength = sizeof posixLinger;
    } else if (pRule->value == ws::OptionValue::kMilliseconds) {
        pValue = &posixTime;
        nLength = sizeof posixTime;
    }
    if (::getsockopt(s, pRule->nPosixLevel, pRule->nPosixName, pValue, &nLength) != 0)
        return ws::FailFromErrno();

    switch (pRule->value) {
        case ws::OptionValue::kBool:
            nValue = nValue != 0 ? 1 : 0;
            break;
        case ws::OptionValue::kInt:
            break;
        case ws::OptionValue::kBufferSize:
            // A reported 16384 is returned as 8192. setsockopt passes the size on undoubled, so
            // the correction belongs only here.
            nValue /= 2;  // the system keeps (and reports) twice the size asked for its bookkeeping
            break;
        case ws::OptionValue::kLinger: {
            const linger l{static_cast<u_short>(posixLinger.l_onoff != 0 ? 1 : 0),
                           static_cast<u_short>(posixLinger.l_linger)};
            // The result is not an int, so this case writes the value and its length itself and
            // returns, bypassing the shared copy at the end.
            std::memcpy(optval, &l, sizeof l);
            *optlen = static_cast<int>(sizeof l);
            return 0;
        }
        case ws::OptionValue::kDontLinger:
            nValue = posixLinger.l_onoff != 0 ? 0 : 1;
            break;
        case ws::OptionValue::kMilliseconds: {
            // Computed in 64 bits so that large second counts do not overflow before the clamp
            // below. 2 s and 250000 µs give 2250; anything above 0xFFFFFFFF is reported as
            // 0xFFFFFFFF.
            const long long ms = static_cast<long long>(posixTime.tv_sec) * 1000 + posixTime.tv_usec / 1000;
            const DWORD dwMs = ms > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<DWORD>(ms);
            std::memcpy(optval, &dwMs, sizeof dwMs);
            *optlen = static_cast<int>(sizeof dwMs);
            return 0;
        }
        case ws::OptionValue::kError:
            // The call itself succeeded; nValue is the socket's pending error as an errno number,
            // which WinSock callers could not compare with their WSA codes.
            nValue = ws::WsaErrorFromErrno(nValue);
            break;
        case ws::OptionValue::kType:
            // The reverse of the type mapping in ToPosixSocketKind. A system type outside these
            // three is passed through unchanged.
            nValue = nValue == platform::winsock::posix::kSockStream  ? SOCK_STREAM
                     : nValue == platform::winsock::posix::kSockDgram ? SOCK_DGRAM
                     : nValue == platform::winsock::posix::kSockRaw   ? SOCK_RAW
                                                                      : nValue;
            break;
    }
    // Shared ending for the kinds whose WinSock value is an int. *optlen is set to the size
    // written, even if the caller's buffer was larger.
    std::memcpy(optval, &nValue, sizeof nValue);
    *optlen = static_cast<int>(sizeof nValue);
    return 0;
}
