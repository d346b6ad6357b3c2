// The server list's download against loopback https servers: how much of a body is taken for each
// announced length, bodies in parts, and every failure giving no text at all.
#include "screens/lobby/ServerListDownload.h"
#include "screens/lobby/ServerListText.h"

#include <kv/testing/LoopbackHttpServer.h>
#include <kv/testing/LoopbackPeers.h>
#include <kv/wininet/HttpTestHooks.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::testing::CHttpReply;
using platform::testing::LoopbackHttpServer;

// The limit is the announced length plus one while that stays within kMaxServerListBody, so "10"
// gives 11 and "0" gives 1. A missing header, a number too large for the bound and text that is
// not purely digits ("-5", "+5", "12 ", "abc", "") fall back to the bound itself.
TEST(ServerListDownload, TheAnnouncedLengthIsBounded) {
    struct Case {
        const char* szText;  // null: no header
        std::size_t nLimit;
    };
    const Case cases[] = {
        {nullptr, kMaxServerListBody}, {"10", 11},       {"0", 1},
        {"65534", 65535},              {"65535", 65536}, {"99999999999", kMaxServerListBody},
        {"-5", kMaxServerListBody},    {"abc", kMaxServerListBody}, {"", kMaxServerListBody},
        {"12 ", kMaxServerListBody},   {"+5", kMaxServerListBody},
        {"99999999999999999999999999", kMaxServerListBody},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServerListBodyLimit(c.szText), c.nLimit) << (c.szText ? c.szText : "<none>");
    }
}

TEST(ServerListDownload, TheHostSettingMayNameAPort) {
    struct Case {
        const char* szUrl;
        bool bUsable;
        const char* szHost;
        uint16_t nPort;
    };
    // A port of 0 with a usable host means that none was named. "::1" holds more than one colon
    // and is taken whole as a host. A single colon must be followed by digits from 1 to 65535 and
    // preceded by a host, or the setting is refused.
    const Case cases[] = {
        {"", false, "", 0},
        {"lists.example", true, "lists.example", 0},
        {"127.0.0.1:8443", true, "127.0.0.1", 8443},
        {"::1", true, "::1", 0},
        {":443", false, "", 0},
        {"host:", false, "", 0},
        {"host:0", false, "", 0},
        {"host:65536", false, "", 0},
        {"host:x", false, "", 0},
        {"host:80x", false, "", 0},
        {"host:-1", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szUrl);
        // The old host and the port 7 show that both outputs are written in each case: a refused
        // setting leaves an empty host and port 0, not the earlier values.
        std::string host = "old";
        uint16_t nPort = 7;
        EXPECT_EQ(SplitServerListHost(c.szUrl, host, nPort), c.bUsable);
        EXPECT_EQ(host, c.szHost);
        EXPECT_EQ(nPort, c.nPort);
    }
}

// A list of n bytes: records, one per line, padded with comment words.
std::string ServerListOfSize(std::size_t n) {
    std::string text;
    // Whole records are added until the text is at least n bytes, then the surplus is cut off, so
    // the last record may end in the middle of a word. Each record carries the load 3451, which
    // makes a split number easy to detect.
    for (int i = 1; text.size() < n; ++i)
        text += "ADDSERVER t Server" + std::to_string(i) + " 127.0.0.1 " + std::to_string(i) + " 0 0 3451\n";
    return text.substr(0, n);
}

class ServerListDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_server.CaFile().empty()) << "TLS set-up failed";
        platform::SetHttpCaFileForTests(m_server.CaFile().c_str());
    }
    // Both hooks outlive the fixture object, so they are put back here; otherwise the certificate
    // file and the short stall limit of one test would act on the next. TearDown also runs when
    // the assertion in SetUp fails.
    void TearDown() override {
        platform::SetHttpCaFileForTests(nullptr);
        platform::SetHttpStallLimitMsForTests(0);
    }
    // The head is sent as written, status line to blank line, so its Content-Length can disagree
    // with the body or be no number at all.
    static CHttpReply RawReply(const std::string& head, const std::string& body) {
        CHttpReply r{200, head, body};
        r.bRawHead = true;
        return r;
    }

    LoopbackHttpServer m_server{LoopbackHttpServer::Transport::Https};
};

TEST_F(ServerListDownloadTest, BodiesAreTakenWholeUpToTheirLengthAndTheBound) {
    const std::string list = "; servers\nADDSERVER t Alpha 127.0.0.1 1 0 0 100\nADDSERVER t Beta 127.0.0.1 2 0 0 1400\n";
    // These 100 KiB must stay above kMaxServerListBody, or the bound would cut nothing in the
    // cases without a usable length.
    const std::string big = ServerListOfSize(100 * 1024);
    CHttpReply parts{200, "", list};
    parts.burstSizes = {5, 30, 7};
    parts.nBurstPauseMs = 20;
    CHttpReply noLength{200, "", big};
    noLength.bNoLength = true;
    m_server.Serve("/list", {200, "", list});
    m_server.Serve("/parts", parts);
    // The list has 86 bytes but 40 are announced: the 10 of the comment line and 30 of Alpha's
    // record, ending after its "1 ". The expected body is exactly these 40 bytes.
    m_server.Serve("/longer", RawReply("HTTP/1.1 200 OK\r\nContent-Length: 40\r\nConnection: close\r\n\r\n", list));
    m_server.Serve("/no-length", noLength);
    // The server sends far less than it announces, yet this fetch succeeds, because the body
    // passes the bound before the shortage can matter.
    m_server.Serve("/absurd", RawReply("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n", big));
    m_server.Serve("/empty", {200, "", ""});
    // Where a body cut at the bound ends: before the word the cut split.
    const std::size_t nBoundCut = big.find_last_of(" \n", kMaxServerListBody - 1) + 1;
    struct Case {
        const char* path;
        std::string body;
    };
    const Case cases[] = {
        {"/list", list},
        {"/parts", list},
        {"/longer", list.substr(0, 40)},
        {"/no-length", big.substr(0, nBoundCut)},
        {"/absurd", big.substr(0, nBoundCut)},
        {"/empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The leftover byte must be gone after the fetch, which matters most for "/empty", where
        // success has to give an empty vector.
        std::vector<char> body{'x'};
        ASSERT_TRUE(FetchServerList("127.0.0.1", m_server.Port(), c.path, body));
        EXPECT_EQ(std::string(body.begin(), body.end()), c.body);
    }
    // Cut at the bound, every record the text still holds is whole: no load of 3451 became 34.
    std::vector<char> body;
    ASSERT_TRUE(FetchServerList("127.0.0.1", m_server.Port(), "/absurd", body));
    const CServerListText parsed = ParseServerList(body);
    ASSERT_FALSE(parsed.records.empty());
    for (const CServerListRecord& r : parsed.records) EXPECT_EQ(r.nLoad, 3451) << r.nIndex;
    // One request for each case and one for the repeated "/absurd" fetch: 6 + 1 = 7, so no fetch
    // asks twice.
    EXPECT_EQ(m_server.Requests().size(), std::size(cases) + 1);
}

TEST_F(ServerListDownloadTest, AFailedTransferGivesNoText) {
    // The stalling case waits for this limit to run out; 300 ms keeps the test short.
    platform::SetHttpStallLimitMsForTests(300);
    const std::string list = "ADDSERVER t Alpha 127.0.0.1 1 0 0 100\n";
    CHttpReply stall{200, "", list};
    stall.bStall = true;
    CHttpReply cut{200, "", list + list};
    // The list is 38 bytes, so the value is 48 against a body of 76. That lies past the first
    // whole record, and even this usable part must not be handed out.
    cut.nCutAfter = static_cast<long long>(list.size()) + 10;
    // A stalling server answers nobody else until it goes: it has one of its own.
    LoopbackHttpServer stalling{LoopbackHttpServer::Transport::Https};
    ASSERT_FALSE(stalling.CaFile().empty());
    stalling.Serve("/stall", stall);
    m_server.Serve("/cut", cut);
    // ServerListBodyLimit answers "-5" and "abc" with the bound, but over a real connection both
    // headers must make the fetch fail.
    m_server.Serve("/negative", RawReply("HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", list));
    m_server.Serve("/text", RawReply("HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\n", list));
    m_server.Serve("/missing", {404, "", list});
    // This server has a valid list but its case trusts m_server's certificate file, so only the
    // verification can stop the fetch.
    LoopbackHttpServer untrusted{LoopbackHttpServer::Transport::Https};
    ASSERT_FALSE(untrusted.CaFile().empty());
    untrusted.Serve("/list", {200, "", list});
    const char* szOwnCa = m_server.CaFile().c_str();
    struct Case {
        const char* label;
        const char* szCaFile;  // the certificate trusted
        uint16_t nPort;
        const char* path;
    };
    const Case cases[] = {
        {"a stalling server", stalling.CaFile().c_str(), stalling.Port(), "/stall"},
        {"a body shorter than its header", szOwnCa, m_server.Port(), "/cut"},
        {"a negative length", szOwnCa, m_server.Port(), "/negative"},
        {"a length that is no number", szOwnCa, m_server.Port(), "/text"},
        {"an error status", szOwnCa, m_server.Port(), "/missing"},
        {"a certificate that does not verify", szOwnCa, untrusted.Port(), "/list"},
        {"a refused connection", szOwnCa, platform::testing::FindClosedTcpPort(), "/list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The trusted file is set anew for each case, since the stalling server needs its own
        // certificate accepted to get as far as the stall.
        platform::SetHttpCaFileForTests(c.szCaFile);
        std::vector<char> body{'x'};
        EXPECT_FALSE(FetchServerList("127.0.0.1", c.nPort, c.path, body));
        EXPECT_TRUE(body.empty());
    }
    EXPECT_EQ(stalling.Requests().size(), 1u) << "the stall was reached, not refused before";
    // No request arrived, so the connection was given up at the certificate, before the path was
    // sent.
    EXPECT_TRUE(untrusted.Requests().empty());
}

}  // namespace
