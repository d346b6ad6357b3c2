/*
 * Takes one TCP connection through connect, incoming data and the peer's close, and reads each
 * socket notification from a window's message queue with PeekMessageA. A small class owns the
 * window and collects only the registered message, and the test compares the window, socket, event
 * and error packed in what it gets. The stages depend on each other: each one empties the queue
 * and consumes its data before the next begins, so that exactly one note is expected every time.
 */
#include <kv/testing/LoopbackPeers.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>
#include <kv/winsock/WinSock.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr UINT kSocketNote = WM_USER + 0x09B0;  // the notification message the test registers

LRESULT QuietProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

class CSocketWindow {
public:
    CSocketWindow() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &QuietProc;
        wc.lpszClassName = "KvSocketTest";
        EXPECT_NE(RegisterClassA(&wc), 0);
        m_hWnd = CreateWindowExA(0, "KvSocketTest", "sockets", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    ~CSocketWindow() {
        if (m_hWnd) DestroyWindow(m_hWnd);
        // A window class can't be unregistered while a window of it exists, so the window goes
        // first.
        UnregisterClassA("KvSocketTest", nullptr);
    }
    HWND Handle() const { return m_hWnd; }

    // The socket notifications PeekMessageA hands out within a bounded wait (at least one).
    std::vector<MSG> Notifications() {
        std::vector<MSG> out;
        // At most 200 rounds of 5 ms, about a second. The round that finds something still drains
        // the queue, so a surplus notification shows up in the size check.
        for (int i = 0; i < 200 && out.empty(); ++i) {
            MSG msg;
            while (PeekMessageA(&msg, m_hWnd, kSocketNote, kSocketNote, PM_REMOVE)) out.push_back(msg);
            if (out.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return out;
    }

private:
    HWND m_hWnd = nullptr;
};

}  // namespace

TEST(WinSockAsyncSelect, NotificationsArriveThroughPeekMessage) {
    CSocketWindow window;
    ASSERT_NE(window.Handle(), nullptr);
    platform::testing::CTestTcpServer server;
    ASSERT_TRUE(server.IsListening());
    const winsock::SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    // WSAAsyncSelect also makes the socket non-blocking, hence WSAEWOULDBLOCK from the connect
    // below.
    ASSERT_EQ(winsock::WSAAsyncSelect(s, window.Handle(), kSocketNote,
                                      winsock::FD_READ | winsock::FD_CONNECT | winsock::FD_CLOSE),
              0);
    winsock::sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = winsock::htons(server.Port());
    to.sin_addr.s_addr = winsock::inet_addr("127.0.0.1");
    EXPECT_EQ(winsock::connect(s, reinterpret_cast<const winsock::sockaddr*>(&to), sizeof to),
              winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEWOULDBLOCK);

    std::vector<MSG> notes = window.Notifications();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].hwnd, window.Handle());
    EXPECT_EQ(notes[0].wParam, static_cast<WPARAM>(s));
    EXPECT_EQ(notes[0].lParam, winsock::WSAMAKESELECTREPLY(static_cast<WORD>(winsock::FD_CONNECT), 0));

    platform::testing::CTestStream peer = server.Accept();
    ASSERT_TRUE(peer.SendBytes("line\n"));
    notes = window.Notifications();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(winsock::WSAGETSELECTEVENT(notes[0].lParam), winsock::FD_READ);
    char buf[16];
    // Takes all five bytes; a rest would bring another FD_READ ahead of the FD_CLOSE expected
    // next.
    EXPECT_EQ(winsock::recv(s, buf, sizeof buf, 0), 5);

    peer.Close();
    notes = window.Notifications();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].lParam, winsock::WSAMAKESELECTREPLY(static_cast<WORD>(winsock::FD_CLOSE), 0));
    EXPECT_EQ(winsock::closesocket(s), 0);
}
