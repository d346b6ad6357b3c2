// WSAAsyncSelect proper: the registry (kv_winsock) joined to the message pump, whose socket step
// posts each due notification to its window with PostMessageA. Kept out of kv_winsock so the
// plain socket calls, which run before main in every program, need no window system.
#include <kv/win32/Message.h>
#include <kv/winsock/AsyncSelect.h>
#include <kv/winsock/WinSock.h>

namespace {

void Post(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, void*) {
    (void)PostMessageA(hWnd, uMsg, wParam, lParam);
}

void SocketStep() {
    (void)platform::winsock::PollAsyncSelect(&Post, nullptr);
}

}  // namespace

int winsock::WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long lEvent) {
    const int nResult = platform::winsock::RegisterAsyncSelect(s, hWnd, wMsg, lEvent);
    if (nResult == 0 && lEvent != 0)
        platform::AddMessagePoller(&SocketStep);  // once; repeats are kept as one
    return nResult;
}
