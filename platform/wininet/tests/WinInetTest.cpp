// The Internet calls against loopback HTTPS servers: how a body comes out in pieces, what the
// headers say, how a transfer fails, and whom the calls trust.
#include <kv/base/ThreadRole.h>
#include <kv/testing/LoopbackHttpServer.h>
#include <kv/testing/LoopbackPeers.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/wininet/UrlMon.h>
#include <kv/wininet/WinInet.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using platform::testing::CHttpReply;
using platform::testing::LoopbackHttpServer;

// What reading a request to its end in pieces of nPiece bytes gave.
struct CInternetReadLog {
    std::vector<DWORD> pieces;  // every successful read's count, the final 0 included
    std::string body;
    DWORD dwError = 0;  // GetLastError of the read that failed; 0 when the body ended
};

// Reads until a read gives 0 bytes or fails. A failed read adds no piece, so a list ending in 0
// means the body ended and one without it means an error: 5000 bytes read by 1024 give 1024 four
// times, 904 and 0. It has to run on the thread that opened the request.
CInternetReadLog ReadInternetPieces(HINTERNET hRequest, DWORD nPiece = 1024) {
    CInternetReadLog log;
    std::vector<char> buffer(nPiece);
    for (int i = 0; i < 100000; ++i) {  // far more reads than any body of these tests needs
        DWORD dwRead = 0;
        if (!InternetReadFile(hRequest, buffer.data(), nPiece, &dwRead)) {
            log.dwError = GetLastError();
            return log;
        }
        log.pieces.push_back(dwRead);
        log.body.append(buffer.data(), dwRead);
        if (dwRead == 0) return log;
    }
    // Reached only when no read in the whole loop returned 0 or failed, so a body without an end
    // becomes a test failure instead of a hang.
    ADD_FAILURE() << "the body never ended";
    return log;
}

// The same n gives the same text each time. The i / 251 term shifts the letters every 251 bytes,
// so the text does not simply repeat every 26. If a piece of 1024 bytes were lost, the letters
// after it would be off by 22 or 23 places out of 26, and the comparison would fail.
std::string PatternBody(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

// dwLength goes in as the size of the buffer and comes back as the length of the text without its
// NUL. dwNumber receives the HTTP status after an answer and the error code after a failed
// transfer.
std::string LastInternetResponse(DWORD& dwNumber) {
    char szText[1024];
    DWORD dwLength = sizeof szText;
    if (!InternetGetLastResponseInfoA(&dwNumber, szText, &dwLength)) return "<no last response>";
    return std::string(szText, dwLength);
}

class WinInetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_server.CaFile().empty()) << "TLS set-up failed";
        // The certificate is named before the session opens any address; without it each https
        // open in this fixture would end in a certificate error.
        platform::SetHttpCaFileForTests(m_server.CaFile().c_str());
        m_hSession = InternetOpenA("KV_UPDATER", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        ASSERT_NE(m_hSession, nullptr);
    }
    void TearDown() override {
        // The test framework runs TearDown even after SetUp has stopped at a failed ASSERT, so the
        // session may still be null here.
        if (m_hSession) {
            EXPECT_TRUE(InternetCloseHandle(m_hSession));
        }
        platform::SetHttpCaFileForTests(nullptr);
        // Only some tests shorten or lengthen the stall limit, but it is put back after each one,
        // so no test depends on the order they run in.
        platform::SetHttpStallLimitMsForTests(0);
    }
    HINTERNET Open(const std::string& url) const {
        return InternetOpenUrlA(m_hSession, url.c_str(), nullptr, 0, INTERNET_FLAG_DONT_CACHE, 0);
    }
    // m_server.Url puts the https scheme, host and port of the loopback server in front of the
    // path.
    HINTERNET OpenPath(const char* path) const { return Open(m_server.Url(path)); }

    LoopbackHttpServer m_server{LoopbackHttpServer::Transport::Https};
    HINTERNET m_hSession = nullptr;
};

TEST_F(WinInetTest, BodiesComeInFullPiecesUntilTheEnd) {
    const std::string body = PatternBody(5000);
    CHttpReply bursts{200, "", body};
    // The server sends the body in bursts of uneven size with pauses between them. The expected
    // pieces stay the same as for an unbroken body, which shows that a read waits until its buffer
    // is full or the body ends.
    bursts.burstSizes = {1, 7, 3000};
    bursts.nBurstPauseMs = 1;
    CHttpReply chunked{200, "", body};
    chunked.bChunked = true;
    // The chunk sizes do not line up with the 1024 bytes of a read, so a single read has to join
    // bytes from several chunks.
    chunked.burstSizes = {700, 1, 3000};
    m_server.Serve("/5000", {200, "", body});
    m_server.Serve("/empty", {200, "", ""});
    m_server.Serve("/bursts", bursts);
    m_server.Serve("/chunked", chunked);
    // Four full reads take 4096 bytes, the fifth takes the remaining 904, and the 0 marks the end.
    const std::vector<DWORD> kFiveThousand = {1024, 1024, 1024, 1024, 904, 0};
    struct Case {
        const char* path;
        std::string expectedBody;
        std::vector<DWORD> pieces;
    };
    const Case cases[] = {
        {"/5000", body, kFiveThousand},
        {"/empty", "", {0}},
        {"/bursts", body, kFiveThousand},
        {"/chunked", body, kFiveThousand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HINTERNET h = OpenPath(c.path);
        ASSERT_NE(h, nullptr) << GetLastError();
        const CInternetReadLog log = ReadInternetPieces(h);
        EXPECT_EQ(log.dwError, 0u);
        EXPECT_EQ(log.pieces, c.pieces);
        EXPECT_EQ(log.body, c.expectedBody);
        // Set to something other than 0, so that the 0 checked below must have been written by the
        // call.
        DWORD dwRead = 7;
        char c1[16];
        EXPECT_TRUE(InternetReadFile(h, c1, sizeof c1, &dwRead));
        EXPECT_EQ(dwRead, 0u) << "the end stays the end";
        EXPECT_TRUE(InternetCloseHandle(h));
    }
}

TEST_F(WinInetTest, ABodyLargerThanTheBufferArrivesWhole) {
    // The transfer pauses while 64 KiB wait; reads larger than that still fill the request.
    const std::string body = PatternBody(300 * 1024 + 5);
    m_server.Serve("/big", {200, "", body});
    HINTERNET h = OpenPath("/big");
    ASSERT_NE(h, nullptr);
    const CInternetReadLog small = ReadInternetPieces(h);
    EXPECT_EQ(small.dwError, 0u);
    // A plain comparison inside EXPECT_TRUE, so a difference does not print two texts of 300 KiB.
    EXPECT_TRUE(small.body == body);
    // 300 full pieces, one of 5 bytes, and the final 0.
    EXPECT_EQ(small.pieces.size(), 300u + 2u);
    EXPECT_TRUE(InternetCloseHandle(h));

    h = OpenPath("/big");
    ASSERT_NE(h, nullptr);
    const CInternetReadLog large = ReadInternetPieces(h, 200 * 1024);
    // One read of 204800 bytes is more than three times the 64 KiB that may wait, so it has to
    // collect its bytes over several rounds of the transfer. The second read gets the remaining
    // 102405.
    EXPECT_EQ(large.pieces, (std::vector<DWORD>{200 * 1024, 100 * 1024 + 5, 0}));
    EXPECT_TRUE(large.body == body);
    EXPECT_TRUE(InternetCloseHandle(h));
}

TEST_F(WinInetTest, ContentLengthIsCopiedAsTextOrRefused) {
    // 66 zeros and "5000" make a header value of 70 digits whose number is still 5000: too long as
    // text for a 64-byte buffer, but an ordinary length for the transfer.
    const std::string digits70 = std::string(66, '0') + "5000";
    CHttpReply longLength{200, "Content-Length: " + digits70 + "\r\n", PatternBody(5000)};
    // The header text above already carries the length, so the server must not add one of its own.
    longLength.bNoLength = true;
    CHttpReply chunked{200, "", "abc"};
    chunked.bChunked = true;
    m_server.Serve("/long", longLength);
    m_server.Serve("/chunked", chunked);
    m_server.Serve("/plain", {200, "", PatternBody(5000)});

    HINTERNET h = OpenPath("/plain");
    ASSERT_NE(h, nullptr);
    char szText[64];
    // The length is read and written by the call: the buffer's size goes in, the length of the
    // text without its NUL comes out. It has to be set again before each query.
    DWORD dwLength = sizeof szText;
    DWORD dwIndex = 0;
    ASSERT_TRUE(HttpQueryInfoA(h, HTTP_QUERY_CONTENT_LENGTH, szText, &dwLength, &dwIndex));
    EXPECT_STREQ(szText, "5000");
    EXPECT_EQ(dwLength, 4u);
    // The index says which header of that name is wanted and moves on after a hit. It was 0 for
    // the first one; with 1 the next query asks for a second one, which does not exist.
    EXPECT_EQ(dwIndex, 1u);
    dwLength = sizeof szText;
    EXPECT_FALSE(HttpQueryInfoA(h, HTTP_QUERY_CONTENT_LENGTH, szText, &dwLength, &dwIndex));
    EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND) << "there is only one";
    // With the number flag the value comes back as a binary DWORD instead of text, so the buffer
    // is a DWORD and its length is 4.
    DWORD dwStatus = 0;
    dwLength = sizeof dwStatus;
    ASSERT_TRUE(
        HttpQueryInfoA(h, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &dwStatus, &dwLength, nullptr));
    EXPECT_EQ(dwStatus, 200u);
    EXPECT_TRUE(InternetCloseHandle(h));

    h = OpenPath("/long");
    ASSERT_NE(h, nullptr) << GetLastError();
    dwLength = sizeof szText;
    EXPECT_FALSE(HttpQueryInfoA(h, HTTP_QUERY_CONTENT_LENGTH, szText, &dwLength, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // 70 digits and the NUL need 71 bytes. On this failure the length counts the NUL, while after
    // a success it does not, so a caller can allocate exactly what is reported.
    EXPECT_EQ(dwLength, 71u) << "the bytes needed, NUL included";
    char szLarger[128];
    dwLength = sizeof szLarger;
    ASSERT_TRUE(HttpQueryInfoA(h, HTTP_QUERY_CONTENT_LENGTH, szLarger, &dwLength, nullptr));
    EXPECT_EQ(std::string(szLarger), digits70);
    // The refused query did no harm to the transfer, and the zeros in front did not change the
    // length: all 5000 bytes arrive.
    EXPECT_EQ(ReadInternetPieces(h).body.size(), 5000u);
    EXPECT_TRUE(InternetCloseHandle(h));

    h = OpenPath("/chunked");
    ASSERT_NE(h, nullptr);
    dwLength = sizeof szText;
    // A chunked answer does not announce its length, so a caller has to read until the 0 instead
    // of relying on this header.
    EXPECT_FALSE(HttpQueryInfoA(h, HTTP_QUERY_CONTENT_LENGTH, szText, &dwLength, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
    EXPECT_TRUE(InternetCloseHandle(h));
}

TEST_F(WinInetTest, TheStatusIsKeptNotJudged) {
    m_server.Serve("/gone", {404, "", "<html>gone</html>"});
    HINTERNET h = OpenPath("/gone");
    // The open succeeds on a 404, unlike URLDownloadToFileA, which fails on one. A caller of these
    // functions has to query the status before it uses the body.
    ASSERT_NE(h, nullptr);
    DWORD dwNumber = 0;
    EXPECT_EQ(LastInternetResponse(dwNumber), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(dwNumber, 404u);
    char szStatus[8];
    DWORD dwLength = sizeof szStatus;
    ASSERT_TRUE(HttpQueryInfoA(h, HTTP_QUERY_STATUS_CODE, szStatus, &dwLength, nullptr));
    EXPECT_STREQ(szStatus, "404");
    EXPECT_EQ(ReadInternetPieces(h).body, "<html>gone</html>");
    EXPECT_TRUE(InternetCloseHandle(h));

    // An informational answer first: the open waits for the real one.
    CHttpReply hints{
        200, "HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n",
        "body"};
    // The text is sent as the whole head, exactly as written, which is how two header blocks can
    // come before one body.
    hints.bRawHead = true;
    m_server.Serve("/hints", hints);
    h = OpenPath("/hints");
    ASSERT_NE(h, nullptr) << GetLastError();
    // The 103 and its Link header are gone once the open returns; the status line and the length
    // belong to the final answer.
    EXPECT_EQ(LastInternetResponse(dwNumber), "HTTP/1.1 200 OK");
    dwLength = sizeof szStatus;
    ASSERT_TRUE(HttpQueryInfoA(h, HTTP_QUERY_CONTENT_LENGTH, szStatus, &dwLength, nullptr));
    EXPECT_STREQ(szStatus, "4");
    EXPECT_EQ(ReadInternetPieces(h).body, "body");
    EXPECT_TRUE(InternetCloseHandle(h));
}

TEST_F(WinInetTest, BrokenBodiesFailTheRead) {
    const std::string body = PatternBody(5000);
    CHttpReply cut{200, "", body};
    // The server announces 5000 bytes but stops after 3000, so the end of the connection cannot
    // pass for the end of the body.
    cut.nCutAfter = 3000;
    CHttpReply reset{200, "", body};
    reset.nCutAfter = 3000;
    // The connection is reset here instead of being closed in order, which may also discard bytes
    // already on their way.
    reset.bResetAtCut = true;
    CHttpReply chunkedCut{200, "", body};
    chunkedCut.bChunked = true;
    chunkedCut.nCutAfter = 3000;
    m_server.Serve("/cut", cut);
    m_server.Serve("/reset", reset);
    m_server.Serve("/chunked-cut", chunkedCut);
    struct Case {
        const char* path;
        std::vector<DWORD> errors;  // any of these
        bool bMayFailOpen;
    };
    const Case cases[] = {
        {"/cut", {ERROR_INTERNET_CONNECTION_ABORTED}, false},
        {"/chunked-cut", {ERROR_INTERNET_CONNECTION_ABORTED}, false},
        // A reset throws away what the server had not sent yet: even the headers may be lost.
        {"/reset", {ERROR_INTERNET_CONNECTION_RESET, ERROR_INTERNET_CONNECTION_ABORTED}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HINTERNET h = OpenPath(c.path);
        // Only the reset may fail this early, and then the open itself has to report the reset.
        if (!h && c.bMayFailOpen) {
            EXPECT_EQ(GetLastError(), ERROR_INTERNET_CONNECTION_RESET);
            continue;
        }
        ASSERT_NE(h, nullptr) << GetLastError();
        const CInternetReadLog log = ReadInternetPieces(h);
        // Any of the listed errors will do, since the moment at which a reset is noticed varies
        // from run to run.
        EXPECT_NE(std::find(c.errors.begin(), c.errors.end(), log.dwError), c.errors.end()) << log.dwError;
        EXPECT_LE(log.body.size(), 3000u);
        EXPECT_EQ(log.body, body.substr(0, log.body.size())) << "what came is what was sent";
        // Each piece but the last must be full; the last may hold whatever came before the break.
        // Writing i + 1 < size also keeps an empty list out of the loop, where size - 1 would wrap
        // round to a huge number.
        for (size_t i = 0; i + 1 < log.pieces.size(); ++i) {
            EXPECT_EQ(log.pieces[i], 1024u);
        }
        DWORD dwNumber = 0;
        EXPECT_FALSE(LastInternetResponse(dwNumber).empty());
        // The last response carries the same code as GetLastError, so a caller can log either one.
        EXPECT_EQ(dwNumber, log.dwError);
        EXPECT_TRUE(InternetCloseHandle(h));
    }
    // The plain cut is exact: two full pieces, the rest, then the failure.
    HINTERNET h = OpenPath("/cut");
    ASSERT_NE(h, nullptr);
    const CInternetReadLog log = ReadInternetPieces(h);
    // 1024 + 1024 + 952 make the 3000 bytes that were sent. The bytes that did arrive are handed
    // out first, and the failure comes with the read after them, so there is no final 0.
    EXPECT_EQ(log.pieces, (std::vector<DWORD>{1024, 1024, 952}));
    EXPECT_EQ(log.dwError, ERROR_INTERNET_CONNECTION_ABORTED);
    EXPECT_TRUE(InternetCloseHandle(h));
}

TEST_F(WinInetTest, AStalledBodyEndsTheReadWithATimeOut) {
    // Set before the open, so that it holds for this transfer; 400 ms keep the test short.
    platform::SetHttpStallLimitMsForTests(400);
    CHttpReply stall{200, "", PatternBody(2000)};
    stall.bStall = true;
    m_server.Serve("/stall", stall);
    HINTERNET h = OpenPath("/stall");
    ASSERT_NE(h, nullptr);
    const auto start = std::chrono::steady_clock::now();
    const CInternetReadLog log = ReadInternetPieces(h);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30))
        << "only a hang takes this long";
    // All 2000 bytes sent are delivered, 1024 and then 976. The second read comes back short once
    // the wait has run out, and the one after it reports the time-out.
    EXPECT_EQ(log.pieces, (std::vector<DWORD>{1024, 976}));
    EXPECT_EQ(log.dwError, ERROR_INTERNET_TIMEOUT);
    EXPECT_TRUE(InternetCloseHandle(h));
}

TEST_F(WinInetTest, BadHeaderBlocksFailTheOpen) {
    // Builds an answer with the given extra headers and no length from the server, so a
    // Content-Length under test stands alone and does not clash with a correct one.
    auto withHeaders = [](std::string headers) {
        CHttpReply r{200, std::move(headers), "body"};
        r.bNoLength = true;
        return r;
    };
    std::string many;
    // Makes the 65 headers X-H0 to X-H64, each harmless by itself; it is their number that has to
    // be refused.
    for (int i = 0; i < 65; ++i) many += "X-H" + std::to_string(i) + ": v\r\n";
    m_server.Serve("/negative", withHeaders("Content-Length: -5\r\n"));
    m_server.Serve("/text", withHeaders("Content-Length: abc\r\n"));
    // Thirty digits are more than a 64-bit number can hold, which ends at 20 digits, so the value
    // must be refused and not wrapped or cut.
    m_server.Serve("/30-digits", withHeaders("Content-Length: " + std::string(30, '9') + "\r\n"));
    // Two lengths that contradict each other leave the end of the body undecided, so neither may
    // simply be picked.
    m_server.Serve("/disagree", withHeaders("Content-Length: 4\r\nContent-Length: 5\r\n"));
    m_server.Serve("/many", withHeaders(many));
    m_server.Serve("/huge", withHeaders("X-Huge: " + std::string(9000, 'h') + "\r\n"));
    // Unlike withHeaders, this gives the complete head as it goes over the wire, status line
    // included, so the status line itself can be broken.
    auto rawHead = [](std::string head) {
        CHttpReply r{200, std::move(head), "body"};
        r.bRawHead = true;
        return r;
    };
    m_server.Serve("/garbled", rawHead("HTTP/1.1 2x0 OK\r\nContent-Length: 4\r\n\r\n"));
    m_server.Serve("/not-http", rawHead("HELLO THERE\r\n\r\n"));
    // A line of 200000 bytes without an end and no blank line after it. The open has to give up by
    // itself instead of collecting bytes for a block that never finishes.
    m_server.Serve("/endless", rawHead("HTTP/1.1 200 OK\r\n" + std::string(200000, 'h')));
    for (const char* path : {"/negative", "/text", "/30-digits", "/disagree", "/many", "/huge", "/garbled",
                             "/not-http", "/endless"}) {
        SCOPED_TRACE(path);
        // A bad block fails the open itself, so a caller never holds a handle whose headers cannot
        // be relied on.
        EXPECT_EQ(OpenPath(path), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_HTTP_INVALID_SERVER_RESPONSE);
        DWORD dwNumber = 0;
        EXPECT_FALSE(LastInternetResponse(dwNumber).empty());
        // With no usable answer there is no HTTP status to report, so the number is the error
        // code.
        EXPECT_EQ(dwNumber, ERROR_HTTP_INVALID_SERVER_RESPONSE);
    }
}

TEST_F(WinInetTest, RedirectsAreFollowedFiveTimesAtMost) {
    // Builds a chain in which /r0 leads to /r1 and so on up to /r5, which leads to /r6. The
    // locations are bare paths, so they have to be resolved against the address just asked.
    for (int i = 0; i < 6; ++i)
        m_server.Serve("/r" + std::to_string(i), {302, "Location: /r" + std::to_string(i + 1) + "\r\n", ""});
    m_server.Serve("/r6", {200, "", "arrived"});
    // This redirect names a full address. With it the chain is again five long: /abs to /r2, then
    // /r3, /r4, /r5 and /r6.
    m_server.Serve("/abs", {301, "Location: " + m_server.Url("/r2") + "\r\n", ""});

    HINTERNET h = OpenPath("/r1");  // five redirects
    ASSERT_NE(h, nullptr) << GetLastError();
    EXPECT_EQ(ReadInternetPieces(h).body, "arrived");
    EXPECT_TRUE(InternetCloseHandle(h));
    h = OpenPath("/abs");
    ASSERT_NE(h, nullptr) << GetLastError();
    EXPECT_EQ(ReadInternetPieces(h).body, "arrived");
    EXPECT_TRUE(InternetCloseHandle(h));

    EXPECT_EQ(OpenPath("/r0"), nullptr) << "six redirects";
    // A chain that is too long has an error of its own, so it can be told apart from a server that
    // cannot be reached.
    EXPECT_EQ(GetLastError(), ERROR_HTTP_REDIRECT_FAILED);
}

TEST_F(WinInetTest, HandlesAreCheckedAndClosedOnce) {
    m_server.Serve("/a", {200, "", PatternBody(100)});
    HINTERNET h = OpenPath("/a");
    ASSERT_NE(h, nullptr);
    char buffer[16];
    DWORD dwRead = 0;
    // Session and request handles share one type in C++, so the compiler accepts the wrong one and
    // the call has to notice it at run time.
    EXPECT_FALSE(InternetReadFile(m_hSession, buffer, sizeof buffer, &dwRead));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    EXPECT_EQ(InternetOpenUrlA(h, m_server.Url("/a").c_str(), nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    EXPECT_TRUE(InternetCloseHandle(h)) << "closing in the middle of a body";
    // Once closed, a handle is unknown, which is a different error from a live handle of the wrong
    // kind. That holds for a second close as well as for a read.
    EXPECT_FALSE(InternetCloseHandle(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(InternetReadFile(h, buffer, sizeof buffer, &dwRead));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(InternetCloseHandle(nullptr));

    // A request outlives the session it was opened on.
    HINTERNET hSession = InternetOpenA("KV_LAUNCHER", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    ASSERT_NE(hSession, nullptr);
    h = InternetOpenUrlA(hSession, m_server.Url("/a").c_str(), nullptr, 0, INTERNET_FLAG_DONT_CACHE, 0);
    ASSERT_NE(h, nullptr);
    // Closed before the first read: the request keeps what it needs by itself and still delivers
    // its whole body. The case of a read or open already waiting when its session closes is tested
    // further down.
    EXPECT_TRUE(InternetCloseHandle(hSession));
    EXPECT_EQ(ReadInternetPieces(h).body, PatternBody(100));
    EXPECT_TRUE(InternetCloseHandle(h));

    // The length passed is sizeof minus 1, because the NUL at the end is not part of the header
    // text.
    const char szExtra[] = "X-Extra: 1\r\n";
    EXPECT_EQ(InternetOpenUrlA(m_hSession, m_server.Url("/a").c_str(), szExtra, sizeof szExtra - 1, 0, 0),
              nullptr)
        << "extra request headers are not offered";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(InternetOpenA("x", 3, "proxy:8080", nullptr, 0), nullptr) << "named proxies are not offered";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(WinInetTest, ARequestBelongsToItsThread) {
    m_server.Serve("/a", {200, "", PatternBody(3000)});
    HINTERNET h = OpenPath("/a");
    ASSERT_NE(h, nullptr);
    // The handler below is a lambda without captures, so it can reach the counter only if that is
    // static. A static keeps its value when the test is repeated in one process, hence the reset
    // on the next line.
    static std::atomic<int> s_wrongThreadCalls{0};
    s_wrongThreadCalls = 0;
    // Replaces the reaction to a call from the wrong thread with a counter, so the test can go on
    // and look at what the calls return.
    platform::SetThreadRoleFailureHandler([](const char*, const char*, int) { ++s_wrongThreadCalls; });
    // Both results start as TRUE, so the FALSE expected later must have come from the calls.
    BOOL bRead = TRUE;
    BOOL bQuery = TRUE;
    DWORD dwReadError = 0;
    DWORD dwQueryError = 0;
    std::thread intruder([&] {
        char buffer[16];
        DWORD dwRead = 0;
        bRead = InternetReadFile(h, buffer, sizeof buffer, &dwRead);
        // GetLastError is kept per thread, so it has to be read here, straight after the call, and
        // carried out in a variable; the main thread would see its own value.
        dwReadError = GetLastError();
        char szText[64];
        DWORD dwLength = sizeof szText;
        bQuery = HttpQueryInfoA(h, HTTP_QUERY_CONTENT_LENGTH, szText, &dwLength, nullptr);
        dwQueryError = GetLastError();
    });
    // The join comes before the results are looked at, because the other thread writes them
    // without a lock.
    intruder.join();
    platform::SetThreadRoleFailureHandler(nullptr);
    EXPECT_FALSE(bRead);
    EXPECT_EQ(dwReadError, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    EXPECT_FALSE(bQuery);
    EXPECT_EQ(dwQueryError, ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    // One report for the read and one for the query: each refused call reports once.
    EXPECT_EQ(s_wrongThreadCalls.load(), 2);
    // The refused read took nothing out of the body; otherwise the text would lack its first
    // bytes.
    EXPECT_EQ(ReadInternetPieces(h).body, PatternBody(3000)) << "the owner's reads are untouched";
    EXPECT_TRUE(InternetCloseHandle(h));
}

TEST_F(WinInetTest, ClosingFromAnotherThreadEndsAWaitingRead) {
    platform::SetHttpStallLimitMsForTests(60000);  // only the close may end the wait
    CHttpReply stall{200, "", PatternBody(1024)};
    stall.bStall = true;
    m_server.Serve("/stall", stall);
    // Carries the handle from the reader to this thread. The open has to happen on the reader,
    // because a request may be read only by the thread that opened it.
    std::promise<HINTERNET> opened;
    DWORD dwFirst = 0;
    DWORD dwError = 0;
    std::thread reader([&] {
        HINTERNET h = OpenPath("/stall");
        char buffer[1024];
        // The first read takes all 1024 bytes the server sends, so the second has nothing to
        // return and must wait.
        if (h) (void)InternetReadFile(h, buffer, sizeof buffer, &dwFirst);
        // Given out between the two reads, so that the close below falls close to the start of the
        // waiting one. A null handle is passed on as well; otherwise the main thread would wait
        // for ever.
        opened.set_value(h);
        DWORD dwRead = 0;
        if (h && !InternetReadFile(h, buffer, sizeof buffer, &dwRead)) dwError = GetLastError();
    });
    HINTERNET h = opened.get_future().get();
    ASSERT_NE(h, nullptr);
    // Closing is the one call allowed from another thread, since it is the way to stop a reader
    // that is stuck.
    EXPECT_TRUE(InternetCloseHandle(h));
    reader.join();  // a hang here is the fault
    EXPECT_EQ(dwFirst, 1024u);
    // The close lands inside the waiting read, or just before it begins.
    EXPECT_TRUE(dwError == ERROR_INTERNET_OPERATION_CANCELLED || dwError == ERROR_INVALID_HANDLE) << dwError;
}

// Closing a session from another thread ends the waits of what was opened on it: a read of a body
// that stalls, and an open whose server holds back its headers (the server's hook holds them until
// the open has returned, so only the close can end it).
TEST_F(WinInetTest, ClosingTheSessionEndsTheWaitsOfItsRequests) {
    // Ten minutes, far beyond the length of the test, so a stall time-out cannot be what ends the
    // wait.
    platform::SetHttpStallLimitMsForTests(600000);
    CHttpReply stall{200, "", PatternBody(1024)};
    stall.bStall = true;
    m_server.Serve("/stall", stall);
    m_server.Serve("/held", {200, "", PatternBody(10)});
    for (const char* szPath : {"/stall", "/held"}) {
        SCOPED_TRACE(szPath);
        const HINTERNET hSession =
            InternetOpenA("KV_UPDATER", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        ASSERT_NE(hSession, nullptr);
        // A new promise for each path, since it can be fulfilled only once: by the hook for /held,
        // and by the worker after its first read for /stall.
        std::promise<void> waiting;
        std::atomic<bool> bDone{false};
        m_server.SetRequestHook([&](const std::string& path) {
            if (path != "/held") return;
            waiting.set_value();
            // Holds the headers back until the worker is done, but for no more than 6000 sleeps of
            // 10 ms, about a minute, so that a close without effect cannot block the server for
            // good.
            for (int i = 0; i < 6000 && !bDone.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        HINTERNET hOpened = nullptr;
        DWORD dwError = 0;
        std::thread worker([&] {
            hOpened = InternetOpenUrlA(hSession, m_server.Url(szPath).c_str(), nullptr, 0, 0, 0);
            if (!hOpened) {
                dwError = GetLastError();
            } else {
                char buffer[1024];
                DWORD dwRead = 0;
                (void)InternetReadFile(hOpened, buffer, sizeof buffer, &dwRead);  // what arrived
                // The bytes that arrived have been taken by now, so the next read is the one that
                // waits. For /held the hook has given the signal already, and giving it twice
                // would throw.
                if (std::string_view(szPath) == "/stall") waiting.set_value();
                if (!InternetReadFile(hOpened, buffer, sizeof buffer, &dwRead)) dwError = GetLastError();
            }
            // Lets the hook return, and with it the server's answer to /held.
            bDone = true;
        });
        waiting.get_future().wait();
        // Only the session is closed here; the worker's own request handle is not touched.
        EXPECT_TRUE(InternetCloseHandle(hSession));
        worker.join();  // a hang here is the fault
        // The hook refers to local variables of this loop turn, so it is removed before they go
        // out of scope.
        m_server.SetRequestHook({});
        // Only the cancelled error is right here. The request handle is still open, so a read that
        // starts just after the close must not find it invalid, unlike in the test above, where
        // the request itself was closed.
        EXPECT_EQ(dwError, ERROR_INTERNET_OPERATION_CANCELLED);
        // For /held the open was still waiting and so gave no handle; for /stall it had succeeded
        // before the close.
        EXPECT_EQ(hOpened == nullptr, std::string_view(szPath) == "/held");
        if (hOpened) {
            // Closing the session cancels the request but does not close its handle, so that one
            // still needs a close of its own.
            EXPECT_TRUE(InternetCloseHandle(hOpened));
        }
    }
}

// Sets the proxy variables of the environment for one scope and puts back what was there.
class CProxyEnvironment {
public:
    explicit CProxyEnvironment(const std::string& proxy) {
        // All seven variables are saved before the first one is changed. The values are copied
        // into strings, since the pointer from getenv need not stay valid once setenv is called.
        for (const char* szName : kNames) {
            const char* szOld = std::getenv(szName);
            m_saved.push_back({szName, szOld != nullptr, szOld ? szOld : ""});
        }
        // libcurl takes http_proxy in lower case only, so the upper-case spelling of that one is
        // not in the list.
        for (const char* szName : {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy", "ALL_PROXY"})
            setenv(szName, proxy.c_str(), 1);
        // An exception list set on the machine could exempt the loopback address, and then the
        // proxy under test would never be used.
        unsetenv("no_proxy");
        unsetenv("NO_PROXY");
    }
    ~CProxyEnvironment() {
        for (const auto& v : m_saved) {
            // A variable that was not set is removed again instead of being left empty; bSet keeps
            // those two apart.
            if (v.bSet)
                setenv(v.name.c_str(), v.value.c_str(), 1);
            else
                unsetenv(v.name.c_str());
        }
    }
    // A copy would put the old values back a second time, possibly while the other object's scope
    // is still running.
    CProxyEnvironment(const CProxyEnvironment&) = delete;
    CProxyEnvironment& operator=(const CProxyEnvironment&) = delete;

private:
    static constexpr const char* kNames[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "all_proxy",
                                             "ALL_PROXY",   "no_proxy",    "NO_PROXY"};
    struct CSaved {
        std::string name;
        bool bSet;
        std::string value;
    };
    std::vector<CSaved> m_saved;
};

TEST_F(WinInetTest, DirectSessionsIgnoreTheEnvironmentsProxy) {
    m_server.Serve("/a", {200, "", "direct"});
    // The proxy points to a port where nobody listens, so whatever goes through it must fail. The
    // object needs a name: a temporary would restore the environment at the end of this statement.
    const CProxyEnvironment proxy("http://127.0.0.1:" +
                                  std::to_string(platform::testing::FindClosedTcpPort()));
    HINTERNET h = OpenPath("/a");
    ASSERT_NE(h, nullptr) << GetLastError();
    EXPECT_EQ(ReadInternetPieces(h).body, "direct");
    EXPECT_TRUE(InternetCloseHandle(h));

    HINTERNET hPreconfig = InternetOpenA("KV_UPDATER", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    ASSERT_NE(hPreconfig, nullptr);
    // The same address that the direct session has just read now fails, so the proxy was really
    // tried. The server itself is up, and its certificate is trusted.
    EXPECT_EQ(InternetOpenUrlA(hPreconfig, m_server.Url("/a").c_str(), nullptr, 0, 0, 0), nullptr)
        << "the preconfigured session goes through the dead proxy";
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
    EXPECT_TRUE(InternetCloseHandle(hPreconfig));
    // One request in all, from the direct session; the other never reached the server by a detour.
    EXPECT_EQ(m_server.Requests(), std::vector<std::string>{"/a"});
}

TEST_F(WinInetTest, TheLastResponseNeedsRoomForItsText) {
    m_server.Serve("/a", {200, "", "x"});
    HINTERNET h = OpenPath("/a");
    ASSERT_NE(h, nullptr);
    DWORD dwNumber = 0;
    char szSmall[4];
    DWORD dwLength = sizeof szSmall;
    EXPECT_FALSE(InternetGetLastResponseInfoA(&dwNumber, szSmall, &dwLength));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // sizeof counts the NUL of the literal, so 16 bytes are needed for a status line of 15
    // characters.
    EXPECT_EQ(dwLength, sizeof "HTTP/1.1 200 OK");
    // The refused call did not use up the text: with enough room it comes back whole.
    EXPECT_EQ(LastInternetResponse(dwNumber), "HTTP/1.1 200 OK");
    EXPECT_EQ(dwNumber, 200u);
    EXPECT_TRUE(InternetCloseHandle(h));
}

}  // namespace

namespace {

// Whom the calls trust: the certificate of the server the test names, nothing else; and which
// addresses they open at all.
class WinInetTrustTest : public ::testing::Test {
protected:
    // No certificate is named here, unlike in WinInetTest: which one is trusted is the subject of
    // these tests, so each of them sets it.
    void SetUp() override {
        ASSERT_FALSE(m_server.CaFile().empty()) << "TLS set-up failed";
        m_server.Serve("/file", {200, "", "patch bytes"});
        m_hSession = InternetOpenA("KV_UPDATER", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        ASSERT_NE(m_hSession, nullptr);
    }
    void TearDown() override {
        EXPECT_TRUE(InternetCloseHandle(m_hSession));
        platform::SetHttpCaFileForTests(nullptr);
    }
    // The open's handle; dwError the error of a failed open.
    HINTERNET Open(const std::string& url, DWORD& dwError) const {
        HINTERNET h = InternetOpenUrlA(m_hSession, url.c_str(), nullptr, 0, INTERNET_FLAG_DONT_CACHE, 0);
        // Read at once after the open, before another call can replace the value; 0 stands for a
        // successful open, so the tables can compare a single number.
        dwError = h ? 0 : GetLastError();
        return h;
    }

    LoopbackHttpServer m_server{LoopbackHttpServer::Transport::Https};
    HINTERNET m_hSession = nullptr;
};

TEST_F(WinInetTrustTest, OnlyTheNamedCertificateIsTrusted) {
    LoopbackHttpServer other{LoopbackHttpServer::Transport::Https};
    ASSERT_FALSE(other.CaFile().empty());
    // This certificate is later named as trusted itself, so its date is the only thing left to
    // refuse it for.
    LoopbackHttpServer expired{LoopbackHttpServer::Transport::Https,
                               LoopbackHttpServer::Certificate::Expired};
    ASSERT_FALSE(expired.CaFile().empty());
    expired.Serve("/file", {200, "", "patch bytes"});
    struct Case {
        const char* label;
        const char* caFile;  // null: the system's store
        std::string url;
        DWORD dwError;
    };
    // One thing changes from row to row. The row with another name reaches the same server on the
    // same port, but as localhost, which its certificate does not cover.
    const Case cases[] = {
        {"the server's own certificate", m_server.CaFile().c_str(), m_server.Url("/file"), 0},
        {"the system's store", nullptr, m_server.Url("/file"), ERROR_INTERNET_SECURE_FAILURE},
        {"another server's certificate", other.CaFile().c_str(), m_server.Url("/file"),
         ERROR_INTERNET_SECURE_FAILURE},
        {"a certificate for another name", m_server.CaFile().c_str(),
         "https://localhost:" + std::to_string(m_server.Port()) + "/file", ERROR_INTERNET_SECURE_FAILURE},
        {"an expired certificate, itself trusted", expired.CaFile().c_str(), expired.Url("/file"),
         ERROR_INTERNET_SECURE_FAILURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Set for each row just before the open, so a change must take effect on a session that is
        // already open.
        platform::SetHttpCaFileForTests(c.caFile);
        // The count is taken before the open, since the server adds up the requests of all rows.
        const size_t nRequestsBefore = m_server.Requests().size();
        DWORD dwError = 0;
        HINTERNET h = Open(c.url, dwError);
        EXPECT_EQ(dwError, c.dwError);
        if (h) {
            char buffer[64];
            DWORD dwRead = 0;
            EXPECT_TRUE(InternetReadFile(h, buffer, sizeof buffer, &dwRead));
            EXPECT_EQ(std::string(buffer, dwRead), "patch bytes");
            EXPECT_TRUE(InternetCloseHandle(h));
            EXPECT_EQ(m_server.Requests().size(), nRequestsBefore + 1);
        } else {
            // The check of the certificate comes before the request line, so a refused server does
            // not even learn which path was wanted.
            EXPECT_EQ(m_server.Requests().size(), nRequestsBefore)
                << "no request before the server proved itself";
            DWORD dwNumber = 0;
            EXPECT_FALSE(LastInternetResponse(dwNumber).empty());
            EXPECT_EQ(dwNumber, c.dwError);
        }
    }
    // The certificate of this server was named in one row, but no row has its address.
    EXPECT_TRUE(other.Requests().empty());
    // This one was contacted, yet the connection ended at its certificate, before a request could
    // be sent.
    EXPECT_TRUE(expired.Requests().empty());
}

TEST_F(WinInetTrustTest, OnlyHttpsOrLoopbackHttpIsOpened) {
    // The https server is trusted here, so a refusal comes from the address or the redirect and
    // not from a certificate.
    platform::SetHttpCaFileForTests(m_server.CaFile().c_str());
    LoopbackHttpServer plain;
    ASSERT_TRUE(plain.IsListening());
    plain.Serve("/file", {200, "", "plain bytes"});
    const std::string port = std::to_string(m_server.Port());
    // The first hop of these redirects is allowed and is really asked; it is the target that has
    // to pass the same rule as an address given directly.
    m_server.Serve("/to-http", {302, "Location: http://patch.example.invalid/file\r\n", ""});
    m_server.Serve("/to-file", {302, "Location: file:///etc/hostname\r\n", ""});
    m_server.Serve("/to-loopback-http", {302, "Location: " + plain.Url("/file") + "\r\n", ""});
    struct Case {
        const char* label;
        std::string url;
        DWORD dwError;
    };
    // Names under .invalid never resolve. The scheme error expected for them, instead of a failure
    // to connect, shows that the address is refused before anyone looks it up.
    const Case cases[] = {
        {"http to another host", "http://patch.example.invalid:" + port + "/file",
         ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {"http to a public address", "http://192.0.2.1:" + port + "/file",
         ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {"file", "file:///etc/hostname", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {"ftp", "ftp://127.0.0.1:" + port + "/file", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {"no scheme", "127.0.0.1:" + port + "/file", ERROR_INTERNET_INVALID_URL},
        {"empty", "", ERROR_INTERNET_INVALID_URL},
        {"redirect to http elsewhere", m_server.Url("/to-http"), ERROR_HTTP_REDIRECT_FAILED},
        {"redirect to file", m_server.Url("/to-file"), ERROR_HTTP_REDIRECT_FAILED},
        {"nobody listening",
         "https://127.0.0.1:" + std::to_string(platform::testing::FindClosedTcpPort()) + "/file",
         ERROR_INTERNET_CANNOT_CONNECT},
        {"http to loopback", plain.Url("/file"), 0},
        {"http to localhost", "http://localhost:" + std::to_string(plain.Port()) + "/file", 0},
        {"redirect to loopback http", m_server.Url("/to-loopback-http"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DWORD dwError = 0;
        HINTERNET h = Open(c.url, dwError);
        EXPECT_EQ(dwError, c.dwError);
        if (h) {
            EXPECT_TRUE(InternetCloseHandle(h));
        }
    }
    // One request for each redirect row and none for the refused addresses, although the ftp row
    // and the one without a scheme carry this server's host and port.
    EXPECT_EQ(m_server.Requests(), (std::vector<std::string>{"/to-http", "/to-file", "/to-loopback-http"}))
        << "refused addresses are never asked, refused redirects never followed";
    // Three opens arrive here: the loopback address, the name localhost, and the redirect that
    // came from the https server.
    EXPECT_EQ(plain.Requests(), (std::vector<std::string>{"/file", "/file", "/file"}));
}

}  // namespace

namespace {

// KV_HTTP_CA_FILE, read once per process: the ctest case wininet_ca_setting runs these cases with
// the setting naming a file they fill with the server's certificate; elsewhere they are skipped.
TEST(WinInetCaSettingTest, TheSettingsFileIsTrustedByBothDownloadPathsAndTheHookWins) {
    const char* szSetting = std::getenv("KV_HTTP_CA_FILE");
    // An empty setting counts as none, so the test is skipped and does not try to write to a file
    // without a name.
    if (!szSetting || !*szSetting) GTEST_SKIP() << "run through the ctest case wininet_ca_setting";
    LoopbackHttpServer server{LoopbackHttpServer::Transport::Https};
    LoopbackHttpServer other{LoopbackHttpServer::Transport::Https};
    ASSERT_FALSE(server.CaFile().empty());
    ASSERT_FALSE(other.CaFile().empty());
    std::filesystem::create_directories(std::filesystem::path(szSetting).parent_path());
    // Has to happen before the first transfer of the process, because the setting is read once.
    // The copy replaces a file left by an earlier run, whose certificate belonged to another
    // server.
    std::filesystem::copy_file(server.CaFile(), szSetting, std::filesystem::copy_options::overwrite_existing);
    server.Serve("/f", {200, "", "bytes"});
    other.Serve("/f", {200, "", "other bytes"});
    // No certificate from the hook, so what is trusted next can only come from the setting.
    platform::SetHttpCaFileForTests(nullptr);

    HINTERNET hSession = InternetOpenA("KV_UPDATER", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    ASSERT_NE(hSession, nullptr);
    // Opens an address and closes it again: gives 0 on success and otherwise the error, which is
    // read before the close could change it.
    auto openError = [&](const std::string& url) {
        HINTERNET h = InternetOpenUrlA(hSession, url.c_str(), nullptr, 0, INTERNET_FLAG_DONT_CACHE, 0);
        const DWORD dwError = h ? 0 : GetLastError();
        if (h) (void)InternetCloseHandle(h);
        return dwError;
    };
    platform::testing::TempInstallTree tree;
    const std::string target = tree.WindowsRoot() + "\\f.bin";
    EXPECT_EQ(openError(server.Url("/f")), 0u);
    EXPECT_EQ(URLDownloadToFileA(nullptr, server.Url("/f").c_str(), target.c_str(), 0, nullptr), S_OK);
    // The setting names one certificate and does not open the door to others: the second server is
    // refused by both ways of downloading.
    EXPECT_EQ(openError(other.Url("/f")), ERROR_INTERNET_SECURE_FAILURE);
    EXPECT_EQ(URLDownloadToFileA(nullptr, other.Url("/f").c_str(), target.c_str(), 0, nullptr),
              INET_E_DOWNLOAD_FAILURE);

    // From here on the hook names the second server's certificate, and the two answers swap: it
    // replaces the setting's file and is not added to it.
    platform::SetHttpCaFileForTests(other.CaFile().c_str());
    EXPECT_EQ(openError(other.Url("/f")), 0u);
    EXPECT_EQ(openError(server.Url("/f")), ERROR_INTERNET_SECURE_FAILURE) << "the hook replaces the setting";
    platform::SetHttpCaFileForTests(nullptr);
    EXPECT_TRUE(InternetCloseHandle(hSession));
}

}  // namespace

namespace {

// A server named by host and port, and requests opened on it and sent: what the server list's
// download uses.
class WinInetRequestTest : public ::testing::Test {
protected:
    // The order matters: the certificate first, then the session, then the connection that is
    // opened on that session.
    void SetUp() override {
        ASSERT_FALSE(m_server.CaFile().empty()) << "TLS set-up failed";
        platform::SetHttpCaFileForTests(m_server.CaFile().c_str());
        m_hSession = InternetOpenA("Korvane Dunmoth", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        ASSERT_NE(m_hSession, nullptr);
        m_hConnect = Connect("127.0.0.1", m_server.Port());
        ASSERT_NE(m_hConnect, nullptr) << GetLastError();
    }
    void TearDown() override {
        // Null when SetUp stopped early, or when a test has closed the handle itself and cleared
        // the member.
        if (m_hConnect) {
            EXPECT_TRUE(InternetCloseHandle(m_hConnect));
        }
        if (m_hSession) {
            EXPECT_TRUE(InternetCloseHandle(m_hSession));
        }
        platform::SetHttpCaFileForTests(nullptr);
    }
    // Empty strings for user and password count as none given. Nothing is contacted yet, so this
    // works for a host or port that nobody answers on.
    HINTERNET Connect(const char* szHost, INTERNET_PORT nPort) const {
        return InternetConnectA(m_hSession, szHost, nPort, "", "", INTERNET_SERVICE_HTTP, 0, 0);
    }
    // Takes the connection as an argument so that tests can pass another one, or a handle of the
    // wrong kind. INTERNET_FLAG_SECURE chooses https; with dwFlags 0 the request is plain http.
    static HINTERNET OpenGet(HINTERNET hConnect, const char* szPath, DWORD dwFlags = INTERNET_FLAG_SECURE) {
        return HttpOpenRequestA(hConnect, "GET", szPath, "HTTP/1.0", nullptr, nullptr,
                                dwFlags | INTERNET_FLAG_NO_CACHE_WRITE, 0);
    }

    LoopbackHttpServer m_server{LoopbackHttpServer::Transport::Https};
    HINTERNET m_hSession = nullptr;
    HINTERNET m_hConnect = nullptr;
};

TEST_F(WinInetRequestTest, ARequestIsSentOnlyWhenAskedAndThenReadsLikeAnOpenedUrl) {
    m_server.Serve("/kv_patch/serverlist.txt", {200, "", "ADDSERVER a b 127.0.0.1 1 2 3 4\n"});
    HINTERNET h = OpenGet(m_hConnect, "/kv_patch/serverlist.txt");
    ASSERT_NE(h, nullptr) << GetLastError();
    EXPECT_TRUE(m_server.Requests().empty()) << "opening sends nothing";
    char szText[32];
    DWORD dwLength = sizeof szText;
    // Before the request is sent there are no headers to ask for. The error speaks of the handle's
    // state, not of a missing header, so a caller can see that the send was left out.
    EXPECT_FALSE(HttpQueryInfoA(h, HTTP_QUERY_CONTENT_LENGTH, szText, &dwLength, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    // Starts at 5 to show that a failed read sets the count to 0, so a caller that uses the count
    // without looking at the result takes no stale bytes.
    DWORD dwRead = 5;
    EXPECT_FALSE(InternetReadFile(h, szText, sizeof szText, &dwRead));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    EXPECT_EQ(dwRead, 0u);

    // The send returns when the headers are there, so the length can be queried at once, before
    // any of the body has been read.
    ASSERT_TRUE(HttpSendRequestA(h, nullptr, 0, nullptr, 0)) << GetLastError();
    EXPECT_EQ(m_server.Requests(), (std::vector<std::string>{"/kv_patch/serverlist.txt"}));
    dwLength = sizeof szText;
    ASSERT_TRUE(HttpQueryInfoA(h, HTTP_QUERY_CONTENT_LENGTH, szText, &dwLength, nullptr));
    // The list's one line is 32 bytes long, its newline included.
    EXPECT_STREQ(szText, "32");
    EXPECT_EQ(ReadInternetPieces(h).body, "ADDSERVER a b 127.0.0.1 1 2 3 4\n");
    // Sending again is a new transfer of the same request.
    ASSERT_TRUE(HttpSendRequestA(h, nullptr, 0, nullptr, 0)) << GetLastError();
    // The second transfer starts from the first byte again, although the first one had been read
    // to its end.
    EXPECT_EQ(ReadInternetPieces(h).body.size(), 32u);
    EXPECT_EQ(m_server.Requests().size(), 2u);
    EXPECT_TRUE(InternetCloseHandle(h));

    // A path without its leading slash, and no path at all.
    m_server.Serve("/", {200, "", "root"});
    // The cast gives both entries the same type; a string literal next to a bare nullptr would
    // leave the loop's list without one.
    for (const char* szPath : {"kv_patch/serverlist.txt", static_cast<const char*>(nullptr)}) {
        h = OpenGet(m_hConnect, szPath);
        ASSERT_NE(h, nullptr);
        // An empty header string passes as no extra headers, just like null.
        ASSERT_TRUE(HttpSendRequestA(h, "", 0, nullptr, 0));
        // The path without a slash finds the same file as the one with it, and a null path asks
        // for "/".
        EXPECT_EQ(ReadInternetPieces(h).body, szPath ? "ADDSERVER a b 127.0.0.1 1 2 3 4\n" : "root");
        EXPECT_TRUE(InternetCloseHandle(h));
    }
    // The request outlives its connection and session.
    h = OpenGet(m_hConnect, "/kv_patch/serverlist.txt");
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(InternetCloseHandle(m_hConnect));
    // Cleared so that TearDown does not close the handle a second time; the session below is
    // treated the same way.
    m_hConnect = nullptr;
    EXPECT_TRUE(InternetCloseHandle(m_hSession));
    m_hSession = nullptr;
    // The first contact with the server happens here, after connection and session are gone, so
    // the request must have kept the host, the port and the session's settings.
    ASSERT_TRUE(HttpSendRequestA(h, nullptr, 0, nullptr, 0));
    EXPECT_EQ(ReadInternetPieces(h).body.size(), 32u);
    EXPECT_TRUE(InternetCloseHandle(h));
}

TEST_F(WinInetRequestTest, ArgumentsOutsideWhatIsOfferedAreRefused) {
    const std::string longName(256, 'a');
    struct ConnectCase {
        const char* label;
        const char* szHost;
        const char* szUser;
        DWORD dwService;
        DWORD dwError;
    };
    // The rows expect two errors: an invalid parameter for what is not offered or is left empty,
    // and an invalid URL for a host name that could not stand in an address.
    const ConnectCase connects[] = {
        {"a user name", "127.0.0.1", "user", INTERNET_SERVICE_HTTP, ERROR_INVALID_PARAMETER},
        {"another service", "127.0.0.1", nullptr, 1, ERROR_INVALID_PARAMETER},
        {"no server", "", nullptr, INTERNET_SERVICE_HTTP, ERROR_INVALID_PARAMETER},
        {"a blank in the name", "127.0.0.1 x", nullptr, INTERNET_SERVICE_HTTP, ERROR_INTERNET_INVALID_URL},
        {"a path in the name", "127.0.0.1/x", nullptr, INTERNET_SERVICE_HTTP, ERROR_INTERNET_INVALID_URL},
        {"credentials in the name", "u@127.0.0.1", nullptr, INTERNET_SERVICE_HTTP, ERROR_INTERNET_INVALID_URL},
        {"256 bytes", longName.c_str(), nullptr, INTERNET_SERVICE_HTTP, ERROR_INTERNET_INVALID_URL},
    };
    for (const ConnectCase& c : connects) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(InternetConnectA(m_hSession, c.szHost, 0, c.szUser, nullptr, c.dwService, 0, 0), nullptr);
        EXPECT_EQ(GetLastError(), c.dwError);
    }
    // Lists of accept types end with a null entry. One that holds nothing but this end asks for
    // nothing and is let through.
    LPCSTR acceptAll[] = {"*/*", nullptr};
    LPCSTR acceptNone[] = {nullptr};
    struct OpenCase {
        const char* label;
        const char* szVerb;
        const char* szPath;
        const char* szVersion;
        const char* szReferrer;
        LPCSTR* accept;
        DWORD dwError;
    };
    // The line end in the path matters most: put into the request as it is, it would start a
    // header line of its own. The last row shows what counts as not given: a null verb, an empty
    // referrer and an empty list.
    const OpenCase opens[] = {
        {"POST", "POST", "/a", nullptr, nullptr, nullptr, ERROR_INVALID_PARAMETER},
        {"HTTP/2", "GET", "/a", "HTTP/2", nullptr, nullptr, ERROR_INVALID_PARAMETER},
        {"a referrer", "GET", "/a", nullptr, "https://x/", nullptr, ERROR_INVALID_PARAMETER},
        {"accept types", "GET", "/a", nullptr, nullptr, acceptAll, ERROR_INVALID_PARAMETER},
        {"a blank in the path", "GET", "/a b", nullptr, nullptr, nullptr, ERROR_INTERNET_INVALID_URL},
        {"a line end in the path", "GET", "/a\r\nX: 1", nullptr, nullptr, nullptr, ERROR_INTERNET_INVALID_URL},
        {"an empty accept list", nullptr, "/a", "HTTP/1.1", "", acceptNone, 0},
    };
    for (const OpenCase& c : opens) {
        SCOPED_TRACE(c.label);
        HINTERNET h = HttpOpenRequestA(m_hConnect, c.szVerb, c.szPath, c.szVersion, c.szReferrer, c.accept,
                                       INTERNET_FLAG_SECURE, 0);
        // A handle counts as error 0, so the row that must succeed fits into the same table as the
        // refused ones.
        EXPECT_EQ(h == nullptr ? GetLastError() : 0u, c.dwError);
        if (h) {
            EXPECT_TRUE(InternetCloseHandle(h));
        }
    }
    // Handles of the wrong kind.
    EXPECT_EQ(InternetConnectA(m_hConnect, "127.0.0.1", 0, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    EXPECT_EQ(OpenGet(m_hSession, "/a"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    // A connection is neither a session nor a request, so it is refused for sending and reading
    // alike.
    EXPECT_FALSE(HttpSendRequestA(m_hConnect, nullptr, 0, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    char buffer[8];
    DWORD dwRead = 0;
    EXPECT_FALSE(InternetReadFile(m_hConnect, buffer, sizeof buffer, &dwRead));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    // No extra headers and no body.
    HINTERNET h = OpenGet(m_hConnect, "/a");
    ASSERT_NE(h, nullptr);
    // The request itself is valid; what gets refused is the extra header text, and after it a body
    // of one byte.
    const char szExtra[] = "X-Extra: 1\r\n";
    EXPECT_FALSE(HttpSendRequestA(h, szExtra, sizeof szExtra - 1, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    char body[] = "x";
    EXPECT_FALSE(HttpSendRequestA(h, nullptr, 0, body, 1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(InternetCloseHandle(h));
    // All refusals happened before anything was sent.
    EXPECT_TRUE(m_server.Requests().empty());
}

TEST_F(WinInetRequestTest, TheTransportRulesAndTheServersCertificateDecide) {
    m_server.Serve("/list", {200, "", "list"});
    LoopbackHttpServer plain;
    ASSERT_TRUE(plain.IsListening());
    plain.Serve("/list", {200, "", "plain list"});
    LoopbackHttpServer other{LoopbackHttpServer::Transport::Https};
    ASSERT_FALSE(other.CaFile().empty());
    other.Serve("/list", {200, "", "other list"});
    // Five connections that differ in host or port. Even those to the closed port and to the name
    // that cannot resolve succeed, since connecting only notes the target.
    HINTERNET hPlain = Connect("127.0.0.1", plain.Port());
    HINTERNET hOther = Connect("127.0.0.1", other.Port());
    HINTERNET hRemote = Connect("patch.example.invalid", 0);
    HINTERNET hClosed = Connect("127.0.0.1", platform::testing::FindClosedTcpPort());
    HINTERNET hName = Connect("localhost", m_server.Port());
    ASSERT_TRUE(hPlain && hOther && hRemote && hClosed && hName);
    struct Case {
        const char* label;
        HINTERNET hConnect;
        DWORD dwFlags;
        DWORD dwOpenError;  // HttpOpenRequestA's
        DWORD dwSendError;  // HttpSendRequestA's
        const char* szBody;
    };
    // Shows where each rule takes effect: plain http to another host is refused when the request
    // is opened, while certificates and unreachable ports come up only at the send.
    const Case cases[] = {
        {"https, its certificate trusted", m_hConnect, INTERNET_FLAG_SECURE, 0, 0, "list"},
        {"http to loopback", hPlain, 0, 0, 0, "plain list"},
        {"http to another host", hRemote, 0, ERROR_INTERNET_UNRECOGNIZED_SCHEME, 0, nullptr},
        {"a certificate nobody trusts", hOther, INTERNET_FLAG_SECURE, 0, ERROR_INTERNET_SECURE_FAILURE, nullptr},
        {"a certificate for another name", hName, INTERNET_FLAG_SECURE, 0, ERROR_INTERNET_SECURE_FAILURE, nullptr},
        {"nobody listening", hClosed, INTERNET_FLAG_SECURE, 0, ERROR_INTERNET_CANNOT_CONNECT, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HINTERNET h = OpenGet(c.hConnect, "/list", c.dwFlags);
        EXPECT_EQ(h ? 0u : GetLastError(), c.dwOpenError);
        // A request refused at the open has nothing to send or close, and its dwSendError of 0 is
        // never looked at.
        if (!h) continue;
        const BOOL bSent = HttpSendRequestA(h, nullptr, 0, nullptr, 0);
        EXPECT_EQ(bSent ? 0u : GetLastError(), c.dwSendError);
        if (bSent) {
            EXPECT_EQ(ReadInternetPieces(h).body, c.szBody);
        } else {
            char buffer[8];
            DWORD dwRead = 0;
            EXPECT_FALSE(InternetReadFile(h, buffer, sizeof buffer, &dwRead)) << "nothing to read after a failed send";
        }
        EXPECT_TRUE(InternetCloseHandle(h));
    }
    EXPECT_TRUE(other.Requests().empty()) << "no request before the server proved itself";
    // One request, from the first row; the row that used the name localhost went to this server
    // too, but failed at the certificate.
    EXPECT_EQ(m_server.Requests().size(), 1u);
    for (HINTERNET h : {hPlain, hOther, hRemote, hClosed, hName}) EXPECT_TRUE(InternetCloseHandle(h));
}

}  // namespace
