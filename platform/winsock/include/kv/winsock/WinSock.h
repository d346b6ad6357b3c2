#pragma once
// WinSock 2 with the Windows names, signatures and error numbers, on POSIX sockets. POSIX owns
// the names socket, connect, send ..., so the calls live in namespace winsock and callers write
// winsock::connect. A SOCKET is the file descriptor itself.
//
// Every call may run before main (the debug trace sender opens its socket from a static
// initialiser): nothing here depends on another object having been constructed.
//
// The address records (sockaddr, sockaddr_in, in_addr, hostent, linger), timeval and the
// AF_/SOCK_/SOL_/SO_/IPPROTO_/MSG_ numbers and FIONBIO are WinSock's own, with its layout and
// values (sockaddr_in is 16 bytes, SOL_SOCKET is 0xFFFF, SO_RCVBUF 0x1002, FIONBIO 0x8004667E):
// the layer translates them to the system's inside its sources, so a caller never sees a
// system socket header. fd_set is the WinSock one: a count and an array of up to FD_SETSIZE
// (64) sockets, so a socket of any descriptor number fits (the system's bit set stops at 1024,
// which a busy process passes). FD_SET, FD_CLR, FD_ISSET and FD_ZERO are WinSock's macros.
//
// The numbers are macros, as callers written for WinSock expect them to be; a source that also
// includes the system's socket headers must not include this one.
#include <kv/base/Win32Types.h>

// The C library's stdlib brings the system's bit-set macros (FD_SET ...) with it, and nearly every
// source reads it sooner or later. It is read here first, so WinSock's macros below replace the
// system's for good instead of being replaced by them.
#include <cstdlib>

#undef FD_SETSIZE
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#undef FD_ZERO
#define FD_SETSIZE 64

#define AF_UNSPEC 0
#define AF_INET 2
#define PF_UNSPEC AF_UNSPEC
#define PF_INET AF_INET

#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define SOCK_RAW 3

#define IPPROTO_IP 0
#define IPPROTO_ICMP 1
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17

// setsockopt/getsockopt levels and options.
#define SOL_SOCKET 0xFFFF
#define SO_DEBUG 0x0001
#define SO_ACCEPTCONN 0x0002
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_DONTROUTE 0x0010
#define SO_BROADCAST 0x0020
#define SO_LINGER 0x0080
#define SO_OOBINLINE 0x0100
#define SO_DONTLINGER (static_cast<int>(~SO_LINGER))
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_SNDLOWAT 0x1003
#define SO_RCVLOWAT 0x1004
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008
#define TCP_NODELAY 0x0001

// send/recv flags.
#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define MSG_DONTROUTE 0x4
#define MSG_WAITALL 0x8

// ioctlsocket commands: _IOW('f', 126, u_long) and _IOR('f', 127, u_long) of a 32-bit long.
#define FIONBIO (static_cast<long>(0x8004667Eu))
#define FIONREAD (static_cast<long>(0x4004667Fu))

#define INADDR_ANY (static_cast<ULONG>(0x00000000u))
#define INADDR_LOOPBACK (static_cast<ULONG>(0x7F000001u))
#define INADDR_BROADCAST (static_cast<ULONG>(0xFFFFFFFFu))
#define INADDR_NONE (static_cast<ULONG>(0xFFFFFFFFu))

#define SOMAXCONN 0x7FFFFFFF

namespace winsock {

using SOCKET = int;

struct fd_set {
    unsigned int fd_count;
    SOCKET fd_array[FD_SETSIZE];
};

// Appends s unless it is in the set already or the set is full.
void FdSetAdd(SOCKET s, fd_set* set);
// Removes s, keeping the order of the others.
void FdSetRemove(SOCKET s, fd_set* set);
// Non-zero when s is in the set.
int FdIsSet(SOCKET s, const fd_set* set);

using u_char = UCHAR;
using u_short = USHORT;
using u_long = ULONG;

// An IPv4 address in network order.
struct in_addr {
    ULONG s_addr;
};

// The generic address every call takes; an IPv4 one is a sockaddr_in of the same 16 bytes.
struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    short sin_family;  // AF_INET
    u_short sin_port;  // network order
    in_addr sin_addr;
    char sin_zero[8];
};

struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;  // null-terminated; each entry points at h_length bytes
};
#define h_addr h_addr_list[0]

// select's limit. The fields are 32 bits, as WinSock declares them.
struct timeval {
    LONG tv_sec;
    LONG tv_usec;
};

// SO_LINGER's value.
struct linger {
    u_short l_onoff;
    u_short l_linger;  // seconds
};

static_assert(sizeof(in_addr) == 4 && sizeof(sockaddr) == 16 && sizeof(sockaddr_in) == 16);
static_assert(sizeof(timeval) == 8 && sizeof(linger) == 4);

constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;
constexpr ULONG INADDR_NONE_VALUE = 0xFFFFFFFFu;  // inet_addr's failure (INADDR_NONE)

constexpr int SD_RECEIVE = 0;
constexpr int SD_SEND = 1;
constexpr int SD_BOTH = 2;

// Event bits of WSAAsyncSelect and of the notifications it posts.
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;

// lParam of a socket notification: the event in the low word, the WSA error in the high word.
constexpr LPARAM WSAMAKESELECTREPLY(WORD event, WORD error) {
    return MAKELPARAM(event, error);
}
constexpr WORD WSAGETSELECTEVENT(LPARAM l) {
    return LOWORD(static_cast<uintptr_t>(l));
}
constexpr WORD WSAGETSELECTERROR(LPARAM l) {
    return HIWORD(static_cast<uintptr_t>(l));
}

// WinSock error numbers (WSAGetLastError).
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEDESTADDRREQ = 10039;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEPROTOTYPE = 10041;
constexpr int WSAENOPROTOOPT = 10042;
constexpr int WSAEPROTONOSUPPORT = 10043;
constexpr int WSAESOCKTNOSUPPORT = 10044;
constexpr int WSAEOPNOTSUPP = 10045;
constexpr int WSAEPFNOSUPPORT = 10046;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAENETRESET = 10052;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETOOMANYREFS = 10059;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSANO_DATA = 11004;

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    USHORT iMaxSockets;
    USHORT iMaxUdpDg;
    char* lpVendorInfo;
};

// Reference counted; always succeeds with 0 and reports version 2.2. The first call makes a send
// on a closed connection an error (10054) instead of a signal that ends the process.
int WSAStartup(WORD wVersionRequested, WSADATA* lpWSAData);
// 0, or SOCKET_ERROR with 10093 when there was no matching WSAStartup.
int WSACleanup();

// The calling thread's error of its last failing call of this layer.
int WSAGetLastError();
void WSASetLastError(int iError);

// SOCKET or INVALID_SOCKET: AF_INET (or AF_UNSPEC) with SOCK_STREAM, SOCK_DGRAM or SOCK_RAW; another
// family fails with 10047, another type with 10044, a protocol that does not fit the type with
// 10043.
SOCKET socket(int af, int type, int protocol);
// Also forgets the socket's WSAAsyncSelect registration and any pending connect.
int closesocket(SOCKET s);
int shutdown(SOCKET s, int how);
// FIONBIO: *argp non-zero makes the socket non-blocking. FIONREAD: *argp gets the number of bytes
// waiting. Any other command fails with 10022.
int ioctlsocket(SOCKET s, long cmd, u_long* argp);
// The SOL_SOCKET options above and TCP_NODELAY, with WinSock's value shapes: BOOLs and ints in
// 4 bytes, linger in 4, SO_RCVTIMEO/SO_SNDTIMEO as DWORD milliseconds; SO_RCVBUF/SO_SNDBUF read
// back as set. An unknown level fails with 10022, an unknown option or a write to SO_ERROR,
// SO_TYPE or SO_ACCEPTCONN with 10042, a value too short for the option with 10014.
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);

// Addresses given to the calls below are sockaddr_in records of AF_INET (10047 for another
// family, 10014 when namelen is under 16); addresses they give back are sockaddr_in records of
// 16 bytes, and a *namelen under 16 fails with 10014 before anything is read. Flags are MSG_OOB,
// MSG_PEEK, MSG_DONTROUTE and MSG_WAITALL; another bit fails with 10022.

// A blocking connect gives up after the setting KV_TCP_CONNECT_S (seconds, default 10) with
// 10060, so an unreachable server cannot hold the calling thread for the system's SYN timeout.
// A non-blocking connect that has started fails with 10035, as on Windows; its outcome shows
// through select (write set on success, except set on failure) or FD_CONNECT.
int connect(SOCKET s, const sockaddr* name, int namelen);

// Binds s to an address; 10048 when it is taken, 10049 when it is not the machine's.
int bind(SOCKET s, const sockaddr* name, int namelen);
// Listens on a bound stream socket; 10022 when s was never bound, 10045 for a datagram socket.
// A backlog of SOMAXCONN asks for the system's largest queue.
int listen(SOCKET s, int backlog);
// The next connection, as a new socket with the blocking mode of s (a non-blocking s without a
// waiting connection fails with 10035), and the peer's address when addr is given (10014 when
// *addrlen is under 16). A listening socket shows in select's read set while a connection
// waits. WSAAsyncSelect registrations are not carried over and FD_ACCEPT is not posted.
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);

// Sends never raise SIGPIPE; a reset or closed peer gives SOCKET_ERROR with 10054.
int send(SOCKET s, const char* buf, int len, int flags);
// Bytes read, 0 when the peer closed, SOCKET_ERROR otherwise (10035 when nothing is waiting on a
// non-blocking socket). Re-enables FD_READ notifications for a WSAAsyncSelect socket.
int recv(SOCKET s, char* buf, int len, int flags);
int sendto(SOCKET s, const char* buf, int len, int flags, const sockaddr* to, int tolen);
int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen);

// nfds is ignored. As on Windows: read ⇐ data, an orderly close or a reset (the recv that follows
// reports it: 0, or SOCKET_ERROR with 10054), write ⇐ room to send or a completed non-blocking
// connect, except ⇐ urgent data or a failed non-blocking connect (then WSAGetLastError gives the
// connect's error, for example 10061 for a refused one). Each set keeps only its ready sockets. A
// null timeout waits without limit. Returns the number of ready entries over the three sets, 0 on
// timeout, SOCKET_ERROR on failure (10038 when a set holds something that is not a socket).
int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const timeval* timeout);

int gethostname(char* name, int namelen);
// IPv4 addresses of the name, at most 10. The record belongs to the calling thread and stays
// valid until its next gethostbyname. Null with 11001 when the name is unknown.
hostent* gethostbyname(const char* name);
int getsockname(SOCKET s, sockaddr* name, int* namelen);
int getpeername(SOCKET s, sockaddr* name, int* namelen);

// Network-order address of a dotted text, or INADDR_NONE_VALUE.
ULONG inet_addr(const char* cp);
// Dotted text of an address, in a buffer of the calling thread that the next call overwrites.
char* inet_ntoa(in_addr in);
u_short htons(u_short hostshort);
u_short ntohs(u_short netshort);
u_long htonl(u_long hostlong);
u_long ntohl(u_long netlong);

// Makes the socket non-blocking and has the message queue of hWnd's thread receive wMsg with
// wParam = s and lParam = WSAMAKESELECTREPLY(event, error) for the events of lEvent (FD_READ,
// FD_CONNECT, FD_CLOSE): FD_CONNECT once when a pending connect ends, FD_READ when data waits
// and the program has called recv since the last FD_READ, FD_CLOSE once when the peer has closed
// and every byte has been read. lEvent 0 cancels the registration. 0 or SOCKET_ERROR.
int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long lEvent);

}  // namespace winsock

#define FD_SET(fd, set) ::winsock::FdSetAdd((fd), (set))
#define FD_CLR(fd, set) ::winsock::FdSetRemove((fd), (set))
#define FD_ISSET(fd, set) ::winsock::FdIsSet((fd), (set))
#define FD_ZERO(set) (static_cast<void>((set)->fd_count = 0))
