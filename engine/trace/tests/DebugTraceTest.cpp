/*
 * Sends traces through real and throwaway senders and checks the exact bytes that come out, the
 * behaviour when nothing can be sent, and how senders share one socket. Most tests open a loopback
 * listener, aim the process-wide port override at it, trace, and then read the datagram back.
 * Where the socket calls themselves matter, a table of spy functions replaces them before the
 * sender is opened, and the spies count into one shared record that is reset before each use.
 */
#include "engine/trace/DebugTrace.h"

#include <kv/testing/LoopbackPeers.h>
#include <kv/win32/Thread.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Defined in the second source file. The header puts its sender in an unnamed namespace, so that
// file's sender can only be reached through functions compiled there.
bool IsSecondFileTraceReady();
void SecondFileTrace(const char* szText);

namespace {

using platform::testing::CTestUdpSocket;

// Open descriptors of this process.
std::size_t CountDescriptors() {
    // The iterator holds a descriptor on the directory while it counts, so a result is only
    // meaningful when compared with another result of this function.
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

std::string Prefix(DWORD nThreadId) {
    // Eight hex digits, a space and the terminator need 10 bytes. Thread id 0x1A2B gives "00001A2B
    // ".
    char sz[16];
    std::snprintf(sz, sizeof sz, "%08X ", static_cast<unsigned>(nThreadId));
    return sz;
}

void Trace(CDebugTrace& trace, const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
void Trace(CDebugTrace& trace, const char* szFormat, ...) {
    va_list args;
    va_start(args, szFormat);
    trace.TraceV(szFormat, args);
    va_end(args);
}

// Aims every sender of the process at a port for the length of a test.
class AimedAt {
public:
    explicit AimedAt(int nPort) { CDebugTrace::SetPortForTests(nPort); }
    // Resets to 0, not to the previous port, so two guards must not overlap. Being a destructor,
    // it also runs when a failed ASSERT leaves the test early.
    ~AimedAt() { CDebugTrace::SetPortForTests(0); }
};

// Socket calls that record what reaches them.
struct SpyRecord {
    int nSockets = 0;
    int nSends = 0;
    int nCloses = 0;
    std::string lastDatagram;
    winsock::SOCKET closed = 0;
};
// Global because the socket calls are plain function pointers and cannot carry state of their own.
SpyRecord s_spy;

winsock::SOCKET FailingSocket(int, int, int) {
    ++s_spy.nSockets;
    return winsock::INVALID_SOCKET;
}
winsock::SOCKET FakeSocket(int, int, int) {
    ++s_spy.nSockets;
    return 1000;  // never used as a descriptor: every call on it goes to the spies
}
int SpySendTo(winsock::SOCKET, const char* buf, int len, int, const winsock::sockaddr*, int) {
    ++s_spy.nSends;
    // Copied by length: the datagram has no terminator, and the buffer is a local of TraceV.
    s_spy.lastDatagram.assign(buf, static_cast<std::size_t>(len));
    return len;
}
int SpyClose(winsock::SOCKET s) {
    ++s_spy.nCloses;
    s_spy.closed = s;
    return 0;
}

}  // namespace

TEST(DebugTrace, DatagramIsThreadPrefixAndTextCutAt4095) {
    CTestUdpSocket listener;
    ASSERT_TRUE(listener.IsOpen());
    AimedAt aim(listener.Port());
    ASSERT_TRUE(g_DebugTraceSender.m_trace.IsReady());
    const std::string prefix = Prefix(GetCurrentThreadId());
    ASSERT_EQ(prefix.size(), 9u);

    struct Case {
        const char* szWhat;
        std::string text;
        std::size_t nExpect;
    };
    // Each expected size is the 9-character prefix plus at most 4095 characters. The last case
    // keeps all 2500 a's and the first 1595 b's, which shows that the end of the text is what gets
    // cut.
    const Case cases[] = {
        {"short text", "abc", 12},
        {"empty text", "", 9},
        {"100 characters", std::string(100, 'h'), 109},
        {"4095 characters fit", std::string(4095, 'f'), 9 + 4095},
        {"4096 characters are cut", std::string(4096, 'g'), 9 + 4095},
        {"5000 characters are cut", std::string(2500, 'a') + std::string(2500, 'b'), 9 + 4095},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        DebugTrace("%s", c.text.c_str());
        std::string datagram;
        ASSERT_TRUE(listener.ReceiveDatagram(datagram));
        EXPECT_EQ(datagram.size(), c.nExpect);
        EXPECT_EQ(datagram, prefix + c.text.substr(0, 4095));
    }

    // Formatting happens here, and a line end travels only when the text has one.
    DebugTrace("%d-%s\n", 42, "x");
    std::string datagram;
    ASSERT_TRUE(listener.ReceiveDatagram(datagram));
    EXPECT_EQ(datagram, prefix + "42-x\n");
}

TEST(DebugTrace, PrefixNamesTheCallingThreadAndEveryFileHasItsSender) {
    CTestUdpSocket listener;
    ASSERT_TRUE(listener.IsOpen());
    AimedAt aim(listener.Port());

    DWORD nWorkerId = 0;
    std::thread worker([&nWorkerId] {
        nWorkerId = GetCurrentThreadId();
        DebugTrace("from worker");
    });
    // Joining first makes nWorkerId safe to read and ensures the datagram has been sent before it
    // is awaited.
    worker.join();
    std::string datagram;
    ASSERT_TRUE(listener.ReceiveDatagram(datagram));
    EXPECT_NE(nWorkerId, GetCurrentThreadId());
    EXPECT_EQ(datagram, Prefix(nWorkerId) + "from worker");

    // The other file's sender was opened by its own initialiser and sends on its own.
    EXPECT_TRUE(IsSecondFileTraceReady());
    SecondFileTrace("abc");
    ASSERT_TRUE(listener.ReceiveDatagram(datagram));
    EXPECT_EQ(datagram, Prefix(GetCurrentThreadId()) + "second:abc");
}

TEST(DebugTrace, WithoutListenerEveryTraceReturns) {
    uint16_t nClosedPort = 0;
    {
        CTestUdpSocket taken;  // a port that was free a moment ago and has no listener now
        ASSERT_TRUE(taken.IsOpen());
        nClosedPort = taken.Port();
    }
    {
        AimedAt aim(nClosedPort);
        for (int i = 0; i < 20; ++i) DebugTrace("nobody listens %d", i);
    }
    // The sender still works afterwards.
    CTestUdpSocket listener;
    ASSERT_TRUE(listener.IsOpen());
    AimedAt aim(listener.Port());
    DebugTrace("still here");
    std::string datagram;
    ASSERT_TRUE(listener.ReceiveDatagram(datagram));
    EXPECT_EQ(datagram, Prefix(GetCurrentThreadId()) + "still here");
}

TEST(DebugTrace, SenderWithoutSocketMakesNoCall) {
    s_spy = {};
    // The sender keeps a pointer to this table, so the table is declared first and outlives it.
    const CDebugTrace::SocketCalls failing{&FailingSocket, &SpySendTo, &SpyClose};
    CDebugTrace::SetSocketCallsForTests(&failing);
    CDebugTrace trace;
    // WSAStartup succeeded but the socket did not, so Open returns 0 and the sender stays not
    // ready.
    EXPECT_NE(trace.Open(), 8);
    EXPECT_FALSE(trace.IsReady());
    for (int i = 0; i < 3; ++i) Trace(trace, "skipped %d", i);
    // Only balances WSAStartup here; the close spy stays at 0 because the sender never became
    // ready.
    trace.Close();
    CDebugTrace::SetSocketCallsForTests(nullptr);
    EXPECT_EQ(s_spy.nSockets, 1);
    EXPECT_EQ(s_spy.nSends, 0);
    EXPECT_EQ(s_spy.nCloses, 0);

    // The same spies see the calls of a sender whose socket was made.
    s_spy = {};
    const CDebugTrace::SocketCalls working{&FakeSocket, &SpySendTo, &SpyClose};
    CDebugTrace::SetSocketCallsForTests(&working);
    CDebugTrace opened;
    EXPECT_EQ(opened.Open(), 8);
    Trace(opened, "x=%d", 5);
    opened.Close();
    // Close cleared the ready flag, so this trace must not raise the send count above 1.
    Trace(opened, "after close");
    CDebugTrace::SetSocketCallsForTests(nullptr);
    EXPECT_EQ(s_spy.nSends, 1);
    EXPECT_EQ(s_spy.lastDatagram, Prefix(GetCurrentThreadId()) + "x=5");
    EXPECT_EQ(s_spy.nCloses, 1);
    EXPECT_EQ(s_spy.closed, 1000);
}

TEST(DebugTrace, SendersShareOneSocketAndKeepTheirOwnReadyFlag) {
    CTestUdpSocket listener;
    ASSERT_TRUE(listener.IsOpen());
    AimedAt aim(listener.Port());
    {
        CDebugTrace extra;
        ASSERT_EQ(extra.Open(), 8);
        Trace(extra, "extra");
        extra.Close();
        EXPECT_FALSE(extra.IsReady());
    }
    // Closing one sender leaves the shared socket to the others.
    ASSERT_TRUE(g_DebugTraceSender.m_trace.IsReady());
    DebugTrace("file sender");
    std::string first, second;
    ASSERT_TRUE(listener.ReceiveDatagram(first));
    // Both datagrams wait in the listener until read, and they are expected in the order they were
    // sent.
    ASSERT_TRUE(listener.ReceiveDatagram(second));
    EXPECT_EQ(first, Prefix(GetCurrentThreadId()) + "extra");
    EXPECT_EQ(second, Prefix(GetCurrentThreadId()) + "file sender");
}

TEST(DebugTrace, ManySendersHoldNoMoreDescriptors) {
    ASSERT_TRUE(g_DebugTraceSender.m_trace.IsReady());  // the shared socket exists already
    const std::size_t nBefore = CountDescriptors();
    std::vector<std::unique_ptr<CDebugTrace>> senders;
    for (int i = 0; i < 50; ++i) {
        senders.push_back(std::make_unique<CDebugTrace>());
        ASSERT_EQ(senders.back()->Open(), 8);
        // Open closes first, so the user count drops by one and rises again: 50 senders add 50
        // shares, not 100.
        ASSERT_EQ(senders.back()->Open(), 8);  // opening again takes no second share
    }
    EXPECT_EQ(CountDescriptors(), nBefore);
    // The file senders still hold their shares, so the count does not reach zero and the socket
    // stays open.
    senders.clear();  // destroyed without Close: each gives its share back
    EXPECT_EQ(CountDescriptors(), nBefore);
    EXPECT_TRUE(g_DebugTraceSender.m_trace.IsReady());

    // Opened only after the last count, since the listener's own descriptor would change it.
    CTestUdpSocket listener;
    ASSERT_TRUE(listener.IsOpen());
    AimedAt aim(listener.Port());
    DebugTrace("shared");
    std::string datagram;
    ASSERT_TRUE(listener.ReceiveDatagram(datagram));
    EXPECT_EQ(datagram, Prefix(GetCurrentThreadId()) + "shared");
}
