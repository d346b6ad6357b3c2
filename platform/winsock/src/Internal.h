#pragma once
// Helpers shared by the layer's sources. The system's socket headers come first (Posix.h), so
// WinSock's numbers are the ones that stand in every source of the layer.
#include "Posix.h"

#include <kv/winsock/WinSock.h>

namespace platform::winsock {

// Stores errno's WinSock error for the calling thread and returns SOCKET_ERROR.
int FailFromErrno();
// Stores nWsaError for the calling thread and returns SOCKET_ERROR.
int Fail(int nWsaError);
// The pending error of a socket (SO_ERROR, cleared by reading it) as a WinSock error; 0 for none.
int TakeSocketError(int fd);

}  // namespace platform::winsock
