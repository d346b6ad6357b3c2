#pragma once
// The socket step of the message pump: the pump calls PollAsyncSelect once per PeekMessageA or
// GetMessageA round and posts what it is handed. Kept apart from WinSock.h because only the pump
// and tests call it.
#include <kv/base/Win32Types.h>

namespace platform::winsock {

using PostNotificationFn = void (*)(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, void* pContext);

// The registry half of WSAAsyncSelect, without the pump: makes s non-blocking and registers or
// (lEvent 0) cancels it. 0 or SOCKET_ERROR. WSAAsyncSelect (library kv_winsock_async) also has
// the message pump poll the registry and post the notifications with PostMessageA.
int RegisterAsyncSelect(int s, HWND hWnd, UINT wMsg, long lEvent);

// One zero-timeout poll of every socket registered with WSAAsyncSelect; calls post for each
// notification that is due, in registration order. Returns the number of notifications.
int PollAsyncSelect(PostNotificationFn post, void* pContext);

// The limit of a blocking connect in milliseconds; 0 goes back to the setting KV_TCP_CONNECT_S.
void SetConnectTimeoutForTests(DWORD dwMilliseconds);

// The WinSock error for an errno value (10035 for EWOULDBLOCK/EAGAIN and EINPROGRESS ...).
// An errno without a WinSock counterpart keeps its own number.
[[nodiscard]] int WsaErrorFromErrno(int nErrno);

}  // namespace platform::winsock
