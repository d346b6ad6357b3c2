#pragma once
// WinSock's records and numbers to the system's and back. Only the layer's sources (and its
// tests) include this: it brings the system's socket headers.
#include "Posix.h"

#include <kv/winsock/WinSock.h>

namespace platform::winsock {

// The system address for a WinSock one: 0, or WSAEFAULT (null, or shorter than a sockaddr_in)
// or WSAEAFNOSUPPORT (a family other than AF_INET).
[[nodiscard]] int ToPosixAddress(const ::winsock::sockaddr* pName, int nLength, ::sockaddr_in& out);

// Writes a system address as WinSock's sockaddr_in into pName and its size into *pLength: 0,
// or WSAEFAULT when pName or pLength is null or *pLength is under 16 bytes (the system would
// cut the address without saying so). An address of another family is written as AF_UNSPEC.
[[nodiscard]] int FromPosixAddress(const ::sockaddr_storage& a, ::winsock::sockaddr* pName, int* pLength);

// The system's family, type and protocol for socket(): 0, or WSAEAFNOSUPPORT,
// WSAESOCKTNOSUPPORT, WSAEPROTONOSUPPORT.
[[nodiscard]] int ToPosixSocketKind(int af, int type, int protocol, int& posixAf, int& posixType,
                                    int& posixProtocol);

// The system's send/recv flags: 0, or WSAEINVAL for a bit WinSock does not define.
[[nodiscard]] int ToPosixFlags(int flags, int& posixFlags);

// How an option's value is carried on each side.
enum class OptionValue {
    kBool,          // BOOL, sent as 0/1
    kInt,           // int as it stands
    kBufferSize,    // int; the system reports twice what was asked, WinSock what was asked
    kLinger,        // WinSock's 4-byte linger, the system's 8-byte one
    kDontLinger,    // BOOL: the negation of SO_LINGER's l_onoff
    kMilliseconds,  // DWORD milliseconds, the system's timeval
    kError,         // SO_ERROR: errno as a WinSock error
    kType,          // SO_TYPE: the socket type
};

struct OptionRule {
    int nLevel;  // WinSock's
    int nName;
    int nPosixLevel;
    int nPosixName;
    OptionValue value;
    bool bReadOnly;
};

// The rule for a WinSock option; null with *pError WSAEINVAL for an unknown level or
// WSAENOPROTOOPT for an option the level does not have.
[[nodiscard]] const OptionRule* FindOption(int nLevel, int nName, int* pError);

}  // namespace platform::winsock
