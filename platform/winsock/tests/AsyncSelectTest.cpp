/*
 * Checks when socket notifications are due by calling PollAsyncSelect directly, with no window or
 * message queue. Each poll reports through a callback that unpacks the message into a vector of
 * notes. One helper polls until something arrives, the other polls for a fixed time to show that
 * nothing does, and the tests alternate them because a missing note matters as much as a posted
 * one. The first test depends on the exact number of bytes read at each step.
 */
#include <kv/testing/LoopbackPeers.h>
#include <kv/winsock/AsyncSelect.h>
#include <kv/winsock/WinSock.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Note {
    HWND hWnd;
    UINT uMsg;
    WPARAM wParam;
    WORD event;
    WORD error;
};

void Collect(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, void* pContext) {
    // The context is the vector the polling helper passed in. Event and error are split out of
    // lParam here so the tests can compare them separately.
    static_cast<std::vector<Note>*>(pContext)->push_back(
        {hWnd, uMsg, wParam, winsock::WSAGETSELECTEVENT(lParam), winsock::WSAGETSELECTERROR(lParam)});
}

// Polls like the pump does, a few rounds until something arrives or half a second passed.
std::vector<Note> PumpUntilSomething() {
    std::vector<Note> notes;
    for (int i = 0; i < 100 && notes.empty(); ++i) {
        platform::winsock::PollAsyncSelect(&Collect, &notes);
        if (notes.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return notes;
}

// Rounds that must post nothing.
std::vector<Note> PumpQuietRounds() {
    std::vector<Note> notes;
    // Runs all ten rounds, about 20 ms, even after a note arrives, so that every unexpected one is
    // collected.
    for (int i = 0; i < 10; ++i) {
        platform::winsock::PollAsyncSelect(&Collect, &notes);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return notes;
}

// An invented handle: the tests only check that it comes back unchanged in the note.
const HWND kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x4242));
constexpr UINT kMsg = 0xDB0;
constexpr long kEvents = winsock::FD_READ | winsock::FD_CONNECT | winsock::FD_CLOSE;

winsock::sockaddr_in LoopbackAt(uint16_t nPort) {
    winsock::sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = winsock::htons(nPort);
    a.sin_addr.s_addr = winsock::inet_addr("127.0.0.1");
    return a;
}

}  // namespace

TEST(WinSockAsyncSelect, ConnectReadAndCloseFollowTheWindowsRules) {
    platform::testing::CTestTcpServer server;
    ASSERT_TRUE(server.IsListening());
    const winsock::SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    // FD_READ 1, FD_CONNECT 16 and FD_CLOSE 32 add up to 49.
    ASSERT_EQ(kEvents, 49);
    // Registered before connect, so that the socket is already non-blocking and the outcome of the
    // connect arrives as a note.
    ASSERT_EQ(platform::winsock::RegisterAsyncSelect(s, kWindow, kMsg, kEvents), 0);
    const winsock::sockaddr_in to = LoopbackAt(server.Port());
    EXPECT_EQ(winsock::connect(s, reinterpret_cast<const winsock::sockaddr*>(&to), sizeof to),
              winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEWOULDBLOCK);

    std::vector<Note> notes = PumpUntilSomething();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].hWnd, kWindow);
    EXPECT_EQ(notes[0].uMsg, kMsg);
    EXPECT_EQ(notes[0].wParam, static_cast<WPARAM>(s));
    EXPECT_EQ(notes[0].event, winsock::FD_CONNECT);
    EXPECT_EQ(notes[0].error, 0);
    EXPECT_TRUE(PumpQuietRounds().empty()) << "FD_CONNECT is posted once";

    platform::testing::CTestStream peer = server.Accept();
    ASSERT_TRUE(peer.IsOpen());
    ASSERT_TRUE(peer.SendBytes("abcd"));
    notes = PumpUntilSomething();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].event, winsock::FD_READ);
    EXPECT_TRUE(PumpQuietRounds().empty()) << "no second FD_READ before recv";

    char buf[8] = {};
    ASSERT_EQ(winsock::recv(s, buf, 1, 0), 1);  // data is left: recv re-enables FD_READ
    notes = PumpUntilSomething();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].event, winsock::FD_READ);

    peer.Close();  // the peer closes while three bytes still wait
    EXPECT_TRUE(PumpQuietRounds().empty()) << "no FD_CLOSE while data waits and no recv since FD_READ";
    // Of the four bytes one is gone and this takes two more. The last one still waits, so the next
    // note is FD_READ and not FD_CLOSE, although the peer has already closed.
    ASSERT_EQ(winsock::recv(s, buf, 2, 0), 2);
    notes = PumpUntilSomething();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].event, winsock::FD_READ);
    // Asks for eight bytes and gets the one left. With the data drained, the close can be
    // reported.
    ASSERT_EQ(winsock::recv(s, buf, sizeof buf, 0), 1);
    notes = PumpUntilSomething();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].event, winsock::FD_CLOSE);
    EXPECT_EQ(notes[0].error, 0);
    EXPECT_TRUE(PumpQuietRounds().empty()) << "FD_CLOSE is posted once";

    EXPECT_EQ(winsock::closesocket(s), 0);
    EXPECT_TRUE(PumpQuietRounds().empty()) << "closesocket unregisters";
}

TEST(WinSockAsyncSelect, RefusedConnectIsOneFdConnectWithTheError) {
    const uint16_t nPort = platform::testing::FindClosedTcpPort();
    const winsock::SOCKET s = winsock::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(platform::winsock::RegisterAsyncSelect(s, kWindow, kMsg, kEvents), 0);
    const winsock::sockaddr_in to = LoopbackAt(nPort);
    EXPECT_EQ(winsock::connect(s, reinterpret_cast<const winsock::sockaddr*>(&to), sizeof to),
              winsock::SOCKET_ERROR);
    EXPECT_EQ(winsock::WSAGetLastError(), winsock::WSAEWOULDBLOCK);
    const std::vector<Note> notes = PumpUntilSomething();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].event, winsock::FD_CONNECT);
    // The failure travels in the note's error half; the connect call itself reported only
    // WSAEWOULDBLOCK.
    EXPECT_EQ(notes[0].error, winsock::WSAECONNREFUSED);
    EXPECT_TRUE(PumpQuietRounds().empty());
    EXPECT_EQ(winsock::closesocket(s), 0);
}
