#pragma once
// WinSock 2 with the Windows names, signatures and error numbers, on POSIX sockets. POSIX owns
// the names socket, connect, send ..., so the calls live in namespace winsock and callers write
// winsock::connect. A SOCKET is the file descriptor itself.
//
// Every call may run before main (the debug trace sender opens its socket from a static
// initialiser): nothing here depends on another object having been constructed.
//
// The address records (sockaddr, sockaddr_in, in_addr, hostent), timeval and the AF_/SOCK_/
// SOL_/SO_/IPPROTO_ numbers are the system's own; they match the Windows ones in layout and
// meaning for IPv4. fd_set is the WinSock one: a count and an array of up to FD_SETSIZE (64)
// sockets, so a socket of any descriptor number fits (the system's bit set stops at 1024, which a
// busy process passes). FD_SET, FD_CLR, FD_ISSET and FD_ZERO replace the system's macros.
#include <kv/base/Win32Types.h>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>

// glibc makes the byte-order calls macros when optimising; the names below are functions.
#undef htons
#undef ntohs
#undef htonl
#undef ntohl

// The system's bit-set macros go; the WinSock ones below take their names.
#undef FD_SETSIZE
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#undef FD_ZERO
#define FD_SETSIZE 64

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

using ::hostent;
using ::in_addr;
using ::sockaddr;
using ::sockaddr_in;
using ::timeval;
using u_long = ULONG;
using u_short = USHORT;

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

// SOCKET or INVALID_SOCKET.
SOCKET socket(int af, int type, int protocol);
// Also forgets the socket's WSAAsyncSelect registration and any pending connect.
int closesocket(SOCKET s);
int shutdown(SOCKET s, int how);
// FIONBIO only: *argp non-zero makes the socket non-blocking.
int ioctlsocket(SOCKET s, long cmd, u_long* argp);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);

// A blocking connect gives up after the setting KV_TCP_CONNECT_S (seconds, default 10) with
// 10060, so an unreachable server cannot hold the calling thread for the system's SYN timeout.
// A non-blocking connect that has started fails with 10035, as on Windows; its outcome shows
// through select (write set on success, except set on failure) or FD_CONNECT.
int connect(SOCKET s, const sockaddr* name, int namelen);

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
