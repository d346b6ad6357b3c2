/*
 * Drives the line client in two ways: from a script of received chunks without a socket, which
 * fixes exactly where the stream is cut, and over local connections, which exercise Open and Poll.
 * CRecordingClient scrambles with one key, unscrambles with another and records packets and
 * OnDisconnect calls; CScriptedClient puts the script in the place of the raw receive. The socket
 * tests poll in loops of at most 400 rounds with a pause of two milliseconds, since data, resets
 * and refusals arrive with a delay.
 */
#include "net/socket/TcpClient.h"

#include <kv/testing/LoopbackPeers.h>
#include <kv/winsock/AsyncSelect.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// A key for each direction, so that data run through the wrong hook comes out as garbage and fails
// the checks.
constexpr char kTestServerKey = 0x5A;
constexpr char kTestClientKey = 0x27;

// One call of OnPacket, without its three 16-bit values. The rest begins with the separator behind
// the opcode, and nLeading is the call's last argument.
struct LinePacket {
    std::string rest;
    int nLength;
    int nOpcode;
    int32_t nLeading;
};

std::string Scramble(std::string s, char key) {
    for (char& c : s) c ^= key;
    return s;
}

// A stream client with XOR hooks that records what it is handed.
class CRecordingClient : public CTcpClient {
public:
    int EncodeOutgoing(char* p, int n, int) override {
        for (int i = 0; i < n; ++i) p[i] ^= kTestClientKey;
        return n;
    }
    int DecodeIncoming(char* p, int n, int) override {
        for (int i = 0; i < n; ++i) p[i] ^= kTestServerKey;
        return n;
    }
    void OnPacket(const char* pData, int nLength, int nOpcode, int16_t, int16_t, int16_t,
                  int32_t nExtra) override {
        // The data is copied, because DeliverLine reuses its work buffer for the next line.
        packets.push_back({std::string(pData, static_cast<size_t>(nLength)), nLength, nOpcode, nExtra});
    }
    void OnDisconnect() override { ++nDisconnects; }

    std::vector<LinePacket> packets;
    int nDisconnects = 0;
};

// Receives from a script of chunks instead of a socket; an exhausted script would block, and a
// chunk "<close>" is the peer closing.
class CScriptedClient : public CRecordingClient {
public:
    explicit CScriptedClient(std::vector<std::string> chunks) : m_chunks(std::move(chunks)) {}

    // Calls ReceiveLines until the script is used up or the connection fails.
    int Drive() {
        int nLast = 0;
        // The limit ends a script that makes no progress. A "<close>" chunk is never used up; the
        // failure it causes ends the loop.
        for (int i = 0; i < 10000 && (m_nNext < m_chunks.size() || m_nOffset > 0); ++i) {
            nLast = ReceiveLines();
            if (nLast < 0) break;
        }
        return nLast;
    }

protected:
    // Keeps the contract of a raw receive: -1 with WSAEWOULDBLOCK when nothing waits, 0 when the
    // peer has closed, else the byte count. A chunk larger than nSize is handed out over several
    // calls, with m_nOffset marking how far it got.
    int ReceiveRaw(char* pBuffer, int nSize) override {
        if (m_nNext >= m_chunks.size()) {
            winsock::WSASetLastError(winsock::WSAEWOULDBLOCK);
            return -1;
        }
        const std::string& chunk = m_chunks[m_nNext];
        if (chunk == "<close>") return 0;
        const size_t n = std::min(chunk.size() - m_nOffset, static_cast<size_t>(nSize));
        // Scrambled here so that DecodeIncoming has something to undo, as with bytes from a
        // server.
        const std::string scrambled = Scramble(chunk.substr(m_nOffset, n), kTestServerKey);
        std::memcpy(pBuffer, scrambled.data(), n);
        m_nOffset += n;
        if (m_nOffset == chunk.size()) {
            ++m_nNext;
            m_nOffset = 0;
        }
        return static_cast<int>(n);
    }

private:
    std::vector<std::string> m_chunks;
    size_t m_nNext = 0;
    size_t m_nOffset = 0;
};

}  // namespace

TEST(TcpClient, ReceiveLinesSplitsTheStream) {
    // Both tokens are 40 characters long. Cut to 31 they are nothing but zeros and parse as 0;
    // uncut they would give 7 and 34.
    const std::string tokenTooLong = std::string(39, '0') + "7";
    const std::string opcodeTooLong = std::string(38, '0') + "34";
    struct Case {
        const char* szWhat;
        std::vector<std::string> chunks;
        std::vector<LinePacket> expect;
        std::string leftOver;
    };
    // In the first case "1 291" brings no line end, so the same call receives again and "84 0"
    // completes the opcode 29184. Seven digits alone leave the opcode token empty, which parses as
    // 0. The NUL case needs the explicit length 10, since otherwise the string would end at the
    // NUL.
    const std::vector<Case> cases = {
        {"opcode split across receives", {"1 291", "84 0\n"}, {{" 0", 2, 29184, 1}}, ""},
        {"four characters are dropped, five kept", {"12 3\r\n12 34\r\n"}, {{"", 0, 34, 12}}, ""},
        {"two lines and a partial one",
         {"1 100 a\n2 200 bb\n3 30"},
         {{" a", 2, 100, 1}, {" bb", 3, 200, 2}},
         "3 30"},
        {"CR LF, LF CR and blank lines",
         {"1 100 a\r\n\n\r2 200 b\n\r\r\n\n3 300 c\n"},
         {{" a", 2, 100, 1}, {" b", 2, 200, 2}, {" c", 2, 300, 3}},
         ""},
        {"seven digits alone", {"1234567\n"}, {{"", 0, 0, 1234567}}, ""},
        {"non-numeric opcode", {"5 hello there\n"}, {{" there", 6, 0, 5}}, ""},
        {"tokens longer than 31 characters are cut",
         {tokenTooLong + " " + opcodeTooLong + " x\n"},
         {{" x", 2, 0, 0}},
         ""},
        {"NUL inside the data ends the text", {std::string("1 100 a\0b\n", 10)}, {{" a", 2, 100, 1}}, ""},
        {"leading blanks and tabs", {" \t 9\t\t77 z\n"}, {{" z", 2, 77, 9}}, ""},
        {"one byte at a time", {"4", "2", " ", "1", "0", " ", "q", "\r", "\n"}, {{" q", 2, 10, 42}}, ""},
    };
    for (const Case& c : cases) {
        auto client = std::make_unique<CScriptedClient>(c.chunks);
        EXPECT_GE(client->Drive(), 0) << c.szWhat;
        // Has to stop the test on a mismatch, because the loop below indexes the packets by the
        // expected count.
        ASSERT_EQ(client->packets.size(), c.expect.size()) << c.szWhat;
        for (size_t i = 0; i < c.expect.size(); ++i) {
            EXPECT_EQ(client->packets[i].rest, c.expect[i].rest) << c.szWhat << " #" << i;
            EXPECT_EQ(client->packets[i].nLength, c.expect[i].nLength) << c.szWhat << " #" << i;
            EXPECT_EQ(client->packets[i].nOpcode, c.expect[i].nOpcode) << c.szWhat << " #" << i;
            EXPECT_EQ(client->packets[i].nLeading, c.expect[i].nLeading) << c.szWhat << " #" << i;
        }
        EXPECT_EQ(std::string(client->m_szLineBuffer), c.leftOver) << c.szWhat;
        EXPECT_EQ(client->m_nLineLength, static_cast<int>(c.leftOver.size())) << c.szWhat;
        EXPECT_FALSE(client->m_bBroken) << c.szWhat;
    }
}

TEST(TcpClient, ReceiveLinesBreaksOnOverflowAndPeerClose) {
    {
        // 12287 bytes without a line end fill the buffer up to the place kept for the NUL.
        auto client = std::make_unique<CScriptedClient>(std::vector<std::string>{std::string(12287, 'x')});
        EXPECT_EQ(client->Drive(), -1);
        EXPECT_TRUE(client->m_bBroken);
        EXPECT_EQ(client->m_byCloseReason, kCloseReasonLineOverflow);
        EXPECT_TRUE(client->packets.empty());
    }
    {
        // 4 + 12282 = 12286 characters leave room for exactly one byte, which the line end takes.
        // DeliverLine then cuts the line at 12158, and behind "1 2" there remain 12155 characters.
        auto client = std::make_unique<CScriptedClient>(
            std::vector<std::string>{"1 2 " + std::string(12282, 'y'), "\n"});
        EXPECT_EQ(client->Drive(), 1) << "12286 characters and a line end still fit";
        ASSERT_EQ(client->packets.size(), 1u);
        EXPECT_EQ(client->packets[0].nLength, 12158 - 3) << "the line is cut at 12158 characters";
        EXPECT_EQ(client->packets[0].nOpcode, 2);
    }
    {
        // The half line is received and kept, but the close that follows in the same call fails
        // it, so it is never delivered.
        auto client = std::make_unique<CScriptedClient>(std::vector<std::string>{"7 100 half", "<close>"});
        EXPECT_EQ(client->Drive(), -1);
        EXPECT_EQ(client->m_nLastError, kSocketErrorClosedByPeer);
        EXPECT_EQ(client->m_byCloseReason, kCloseReasonReceiveFailed);
        EXPECT_TRUE(client->m_bBroken);
        EXPECT_EQ(client->ReceiveLines(), -1) << "a broken connection stays unusable";
    }
}

TEST(TcpClient, LoopbackServerLinesInThreeSegments) {
    platform::testing::CTestTcpServer server;
    ASSERT_TRUE(server.IsListening());
    auto client = std::make_unique<CRecordingClient>();
    // Connecting succeeds before Accept is called, because the system completes the handshake for
    // a listening socket by itself.
    ASSERT_TRUE(client->Open("127.0.0.1", static_cast<short>(server.Port()), true));
    EXPECT_EQ(client->m_nMode, 1);
    EXPECT_EQ(client->m_nState, kSocketStateConnected);
    platform::testing::CTestStream peer = server.Accept();
    ASSERT_TRUE(peer.IsOpen());

    // The client's request reaches the server scrambled with the client's key.
    CLineRecord& request = *client->m_lineRecords[1];
    ASSERT_EQ(request.m_packet.Begin(request.m_szText, 29456), 0);
    request.m_packet.AppendInt(request.m_szText, 3);
    request.m_packet.AppendString(request.m_szText, "NULL");
    request.m_packet.End(request.m_szText);
    // Copied before the send, as the encoding hook works in place on the bytes it is given.
    const std::string line = request.m_szText;
    EXPECT_EQ(client->SendString(request.m_szText), static_cast<int>(line.size()));
    EXPECT_EQ(Scramble(peer.ReceiveBytes(line.size()), kTestClientKey), "29456 3 NULL \n");

    const std::string wire = Scramble("7 29184 0 abc\r\n8 29185 1\n", kTestServerKey);
    // The cuts fall inside both opcodes: "7 291", "84 0 abc\r\n8 2" and "9185 1\n". Whether the
    // segments arrive singly or joined, the same two packets must come out.
    ASSERT_TRUE(peer.SendSegments({wire.substr(0, 5), wire.substr(5, 13), wire.substr(18)}));
    for (int i = 0; i < 400 && client->packets.size() < 2; ++i) {
        client->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(client->packets.size(), 2u);
    EXPECT_EQ(client->packets[0].nOpcode, 29184);
    EXPECT_EQ(client->packets[0].nLeading, 7);
    EXPECT_EQ(client->packets[0].rest, " 0 abc");
    EXPECT_EQ(client->packets[1].nOpcode, 29185);
    EXPECT_EQ(client->packets[1].nLeading, 8);
    EXPECT_EQ(client->nDisconnects, 0);
}

// A line's handler that ends the connection (a box it opened let the player log out) or opens it
// anew: the lines that came in the same receive behind its line belong to the connection that is
// gone and are never handed on, neither now nor to the connection opened next.
TEST(TcpClient, LinesBehindALineWhoseHandlerClosedOrReopenedTheConnectionAreDropped) {
    class CClosingClient : public CRecordingClient {
    public:
        void OnPacket(const char* pData, int nLength, int nOpcode, int16_t a, int16_t b, int16_t c,
                      int32_t nExtra) override {
            // Recorded first, because pData points into the client's own work buffer and the calls
            // below change the client.
            CRecordingClient::OnPacket(pData, nLength, nOpcode, a, b, c, nExtra);
            if (packets.size() != 1) return;
            Close();
            // This Open runs inside ReceiveLines. The new socket may get the number of the one
            // just closed, which is why ReceiveLines compares the count of openings as well.
            if (bReopen) (void)Open("127.0.0.1", nPort, true);
        }
        bool bReopen = false;
        short nPort = 0;
    };
    for (bool bReopen : {false, true}) {
        SCOPED_TRACE(bReopen ? "opened anew" : "closed");
        platform::testing::CTestTcpServer server;
        ASSERT_TRUE(server.IsListening());
        auto client = std::make_unique<CClosingClient>();
        client->bReopen = bReopen;
        client->nPort = static_cast<short>(server.Port());
        ASSERT_TRUE(client->Open("127.0.0.1", client->nPort, true));
        platform::testing::CTestStream peer = server.Accept();
        ASSERT_TRUE(peer.IsOpen());
        // Two answers in one burst, and the start of a third.
        ASSERT_TRUE(peer.SendSegments({Scramble("1 25088 99999 0\n2 25088 99998 0\n3 250", kTestServerKey)}));
        for (int i = 0; i < 400 && client->packets.empty(); ++i) {
            client->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(client->packets.size(), 1u);
        EXPECT_EQ(client->packets[0].rest, " 99999 0");
        // After a plain close ReceiveLines empties the buffer, after a reopening Open has done it;
        // either way "3 250" must not stand in front of the next connection's bytes.
        EXPECT_EQ(client->m_nLineLength, 0);
        EXPECT_STREQ(client->m_szLineBuffer, "");
        // One more poll, in case the second line was only put off and not dropped.
        client->Poll();
        EXPECT_EQ(client->packets.size(), 1u);
    }
}

TEST(TcpClient, PollReportsABrokenConnectionOnEveryCall) {
    // An orderly close and a reset both show as readable and fail the receive (close reason 2),
    // each with its own error; neither arrives through the error set.
    struct Case {
        const char* szWhat;
        bool bReset;
        int nError;
    };
    const Case cases[] = {{"peer closes", false, kSocketErrorClosedByPeer},
                          {"peer resets (no lingering)", true, winsock::WSAECONNRESET}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        platform::testing::CTestTcpServer server;
        ASSERT_TRUE(server.IsListening());
        auto client = std::make_unique<CRecordingClient>();
        ASSERT_TRUE(client->Open("127.0.0.1", static_cast<short>(server.Port()), true));
        platform::testing::CTestStream peer = server.Accept();
        ASSERT_TRUE(peer.IsOpen());
        if (c.bReset)
            peer.Reset();
        else
            peer.Close();
        for (int i = 0; i < 400 && client->nDisconnects == 0; ++i) {
            client->Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The loop stops at the first OnDisconnect, so the two polls below must bring the count to
        // exactly 3.
        ASSERT_EQ(client->nDisconnects, 1);
        EXPECT_EQ(client->m_byCloseReason, kCloseReasonReceiveFailed);
        EXPECT_EQ(client->m_nLastError, c.nError);
        client->Poll();
        client->Poll();
        EXPECT_EQ(client->nDisconnects, 3);
    }
}

// A POSIX fd_set is a bit map, commonly of 1024 places, while a Winsock one is a list of handles.
// Poll puts its socket into such sets without looking at its number, so a number past the bit
// map's end has to work too.
TEST(TcpClient, ConnectionAfterAThousandDescriptorsPollsLikeAnyOther) {
    // Every number below 1024 is taken, so the client's socket gets a higher one.
    platform::testing::CDescriptorFiller filler(1024);
    if (!filler.IsFull()) GTEST_SKIP() << "the system gives fewer than 1024 descriptors";
    platform::testing::CTestTcpServer server;
    ASSERT_TRUE(server.IsListening());
    auto client = std::make_unique<CRecordingClient>();
    ASSERT_TRUE(client->Open("127.0.0.1", static_cast<short>(server.Port()), true));
    EXPECT_GE(client->m_socket, 1024);
    platform::testing::CTestStream peer = server.Accept();
    ASSERT_TRUE(peer.IsOpen());

    ASSERT_TRUE(peer.SendBytes(Scramble("5 29184 ok\n", kTestServerKey)));
    for (int i = 0; i < 400 && client->packets.empty() && client->nDisconnects == 0; ++i) {
        client->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(client->packets.size(), 1u);
    EXPECT_EQ(client->packets[0].nOpcode, 29184);
    EXPECT_EQ(client->packets[0].rest, " ok");
    // Nothing waits to be read now, and Poll must return without calling OnDisconnect.
    client->Poll();
    EXPECT_EQ(client->nDisconnects, 0) << "an idle connection is not broken";
    EXPECT_EQ(client->m_byCloseReason, 0);

    peer.Reset();
    for (int i = 0; i < 400 && client->nDisconnects == 0; ++i) {
        client->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(client->nDisconnects, 1);
    EXPECT_EQ(client->m_byCloseReason, kCloseReasonReceiveFailed);
    EXPECT_EQ(client->m_nLastError, winsock::WSAECONNRESET);
}

TEST(TcpClient, RefusedConnectShowsThroughPoll) {
    auto client = std::make_unique<CRecordingClient>();
    const short nPort = static_cast<short>(platform::testing::FindClosedTcpPort());
    EXPECT_FALSE(client->Open("127.0.0.1", nPort, true)) << "a blocking connect is refused at once";
    EXPECT_EQ(client->m_nLastError, winsock::WSAECONNREFUSED);
    // The refused connect leaves the client unusable; Close gives up the socket and ResetState
    // readies the object for the second attempt.
    client->Close();
    client->ResetState();

    ASSERT_TRUE(client->CreateSocket(2, 1, 0));
    // Non-blocking before Connect, the reverse of Open's order, so Connect returns true while the
    // attempt is under way and the refusal comes later, through the error set in Poll.
    ASSERT_TRUE(client->SetNonBlocking(client->m_socket, true));
    ASSERT_TRUE(client->Connect("127.0.0.1", nPort));
    for (int i = 0; i < 400 && client->nDisconnects == 0; ++i) {
        client->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(client->nDisconnects, 1);
    EXPECT_EQ(client->m_byCloseReason, kCloseReasonSocketError);
    EXPECT_EQ(client->m_nLastError, winsock::WSAECONNREFUSED);
}

TEST(TcpClient, OpenGivesUpOnAnUnansweredServer) {
    platform::testing::CUnansweredTcpPort silent;
    ASSERT_TRUE(silent.IsReady());
    // A short limit keeps the test from waiting for the normal one. It is set through a free
    // function and not on the client, so it is set to 0 at the end for the tests that follow; the
    // checks in between are EXPECTs, which do not leave the test before that line.
    platform::winsock::SetConnectTimeoutForTests(200);
    auto client = std::make_unique<CRecordingClient>();
    EXPECT_FALSE(client->Open("127.0.0.1", static_cast<short>(silent.Port()), true));
    EXPECT_EQ(client->m_nLastError, winsock::WSAETIMEDOUT);
    platform::winsock::SetConnectTimeoutForTests(0);
}
