#pragma once
// The system's socket headers for the layer's own sources, included before WinSock.h. WinSock
// spells its numbers as macros with the same names and other values (SOL_SOCKET is 0xFFFF here,
// 1 on Linux), so this header keeps the system's numbers under names of its own and removes the
// system's macros; every later use of SOL_SOCKET, SO_RCVBUF, FIONBIO ... means WinSock's.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::winsock::posix {

inline constexpr int kAfUnspec = AF_UNSPEC;
inline constexpr int kAfInet = AF_INET;
inline constexpr int kSockStream = SOCK_STREAM;
inline constexpr int kSockDgram = SOCK_DGRAM;
inline constexpr int kSockRaw = SOCK_RAW;
inline constexpr int kIpprotoIp = IPPROTO_IP;
inline constexpr int kIpprotoIcmp = IPPROTO_ICMP;
inline constexpr int kIpprotoTcp = IPPROTO_TCP;
inline constexpr int kIpprotoUdp = IPPROTO_UDP;

inline constexpr int kSolSocket = SOL_SOCKET;
inline constexpr int kSoDebug = SO_DEBUG;
inline constexpr int kSoAcceptConn = SO_ACCEPTCONN;
inline constexpr int kSoReuseAddr = SO_REUSEADDR;
inline constexpr int kSoKeepAlive = SO_KEEPALIVE;
inline constexpr int kSoDontRoute = SO_DONTROUTE;
inline constexpr int kSoBroadcast = SO_BROADCAST;
inline constexpr int kSoLinger = SO_LINGER;
inline constexpr int kSoOobInline = SO_OOBINLINE;
inline constexpr int kSoSndBuf = SO_SNDBUF;
inline constexpr int kSoRcvBuf = SO_RCVBUF;
inline constexpr int kSoSndLowat = SO_SNDLOWAT;
inline constexpr int kSoRcvLowat = SO_RCVLOWAT;
inline constexpr int kSoSndTimeo = SO_SNDTIMEO;
inline constexpr int kSoRcvTimeo = SO_RCVTIMEO;
inline constexpr int kSoError = SO_ERROR;
inline constexpr int kSoType = SO_TYPE;
inline constexpr int kTcpNoDelay = TCP_NODELAY;

inline constexpr int kMsgOob = MSG_OOB;
inline constexpr int kMsgPeek = MSG_PEEK;
inline constexpr int kMsgDontRoute = MSG_DONTROUTE;
inline constexpr int kMsgWaitAll = MSG_WAITALL;
inline constexpr int kMsgNoSignal = MSG_NOSIGNAL;
inline constexpr int kMsgDontWait = MSG_DONTWAIT;

inline constexpr unsigned long kFionRead = FIONREAD;

}  // namespace platform::winsock::posix

#undef AF_UNSPEC
#undef AF_INET
#undef PF_UNSPEC
#undef PF_INET
#undef SOCK_STREAM
#undef SOCK_DGRAM
#undef SOCK_RAW
#undef IPPROTO_IP
#undef IPPROTO_ICMP
#undef IPPROTO_TCP
#undef IPPROTO_UDP
#undef SOL_SOCKET
#undef SO_DEBUG
#undef SO_ACCEPTCONN
#undef SO_REUSEADDR
#undef SO_KEEPALIVE
#undef SO_DONTROUTE
#undef SO_BROADCAST
#undef SO_LINGER
#undef SO_OOBINLINE
#undef SO_SNDBUF
#undef SO_RCVBUF
#undef SO_SNDLOWAT
#undef SO_RCVLOWAT
#undef SO_SNDTIMEO
#undef SO_RCVTIMEO
#undef SO_ERROR
#undef SO_TYPE
#undef TCP_NODELAY
#undef MSG_OOB
#undef MSG_PEEK
#undef MSG_DONTROUTE
#undef MSG_WAITALL
#undef MSG_NOSIGNAL
#undef MSG_DONTWAIT
#undef FIONBIO
#undef FIONREAD
#undef INADDR_ANY
#undef INADDR_LOOPBACK
#undef INADDR_BROADCAST
#undef INADDR_NONE
#undef SOMAXCONN
#undef h_addr
#undef FD_SETSIZE
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#undef FD_ZERO
// glibc makes the byte-order calls macros when optimising; the layer's names are functions.
#undef htons
#undef ntohs
#undef htonl
#undef ntohl
