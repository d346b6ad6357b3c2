#pragma once
// What the layer remembers about a socket beyond its descriptor: a non-blocking connect that has
// not ended yet (select's except rule, FD_CONNECT) and the WSAAsyncSelect registration with its
// notification state. Fixed-size and trivially destructible, so it is usable before main and
// after static destructors have run. Every function takes the registry's lock.
#include <kv/base/Win32Types.h>

namespace platform::winsock {

enum class ConnectState : BYTE { kIdle, kPending, kConnected, kFailed };

struct SocketEntry {
    int fd = -1;
    ConnectState connect = ConnectState::kIdle;
    int nConnectError = 0;  // WinSock error of a failed connect
    HWND hWnd = nullptr;    // WSAAsyncSelect target; null when not registered
    UINT uMsg = 0;
    long lEvents = 0;
    bool bReadEnabled = false;  // an FD_READ may be posted
    bool bConnectPosted = false;
    bool bClosePosted = false;  // FD_CLOSE went out; nothing more is posted
};

constexpr int kMaxTrackedSockets = 256;

// Records that a non-blocking connect of fd has started.
void NoteConnectPending(int fd);
// Records the end of fd's connect: error 0 for connected.
void NoteConnectResult(int fd, int nWsaError);
// The connect state of fd; kIdle when it is not tracked.
[[nodiscard]] ConnectState GetConnectState(int fd, int* pError);
// recv was called on fd.
void NoteRecv(int fd);
// Registers or cancels fd for notifications; false when the table is full.
[[nodiscard]] bool SetAsyncSelect(int fd, HWND hWnd, UINT uMsg, long lEvents, bool bConnected);
// Forgets fd (closesocket).
void Forget(int fd);
// Copies the registered entries (those with a window) into out; returns their number.
int SnapshotAsync(SocketEntry* pOut, int nMax);
// True once per recv: clears fd's FD_READ permission when it was set.
[[nodiscard]] bool TakeReadPermission(int fd);
// True when FD_CONNECT was not posted for fd yet; marks it posted.
[[nodiscard]] bool TakeConnectPermission(int fd);
// True when FD_CLOSE was not posted for fd yet; marks it posted.
[[nodiscard]] bool TakeClosePermission(int fd);

}  // namespace platform::winsock
