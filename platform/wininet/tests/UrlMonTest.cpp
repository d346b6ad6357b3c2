// URL downloads against a loopback server: what arrives whole is stored, everything else leaves
// the target folder as it was.
#include <kv/testing/LoopbackHttpServer.h>
#include <kv/testing/LoopbackPeers.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/wininet/UrlMon.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

using platform::testing::CHttpReply;
using platform::testing::LoopbackHttpServer;
using platform::testing::TempInstallTree;

// The names come back as a set because a directory iterator has no fixed order. Subfolders would
// be listed as well, so comparing with an exact set shows anything left behind.
std::set<std::string> FilesIn(const std::string& native) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(native))
        names.insert(e.path().filename().string());
    return names;
}

// Binary mode keeps zero bytes and line ends as they are. A file that cannot be opened reads as an
// empty string, which differs from each non-empty body compared here.
std::string ReadAll(const std::string& native) {
    std::ifstream in(native, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Target and Folder name the same Texture folder in two spellings: the Windows path goes to the
// call under test, the native path to the checks that look at the disk directly.
class UrlMonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.IsListening());
        // A short total limit keeps the stalled download brief. It is set outside the fixture
        // object, so TearDown passes 0 again before another test runs.
        platform::SetDownloadTotalLimitMsForTests(1500);
    }
    void TearDown() override { platform::SetDownloadTotalLimitMsForTests(0); }
    std::string Target(const char* name) const { return m_tree.WindowsRoot() + "\\Texture\\" + name; }
    std::string Folder() const { return m_tree.NativePath("Texture"); }

    TempInstallTree m_tree;
    LoopbackHttpServer m_server;
};

TEST_F(UrlMonTest, StoresTheBodyOfASuccessfulAnswer) {
    // The length 30 is spelled out because the text holds a zero byte. Built from the bare
    // literal, the string would end after 17 bytes and the test would no longer show that a zero
    // passes through.
    const std::string body("\xFF\xD8 picture bytes \0 with a zero", 30);
    m_server.Serve("/12/3/77.jpg", {200, "", body});
    ASSERT_EQ(URLDownloadToFileA(nullptr, m_server.Url("/12/3/77.jpg").c_str(), Target("77.jpg").c_str(), 0,
                                 nullptr),
              S_OK);
    EXPECT_EQ(ReadAll(m_tree.NativePath("Texture/77.jpg")), body);
    EXPECT_EQ(FilesIn(Folder()), std::set<std::string>{"77.jpg"}) << "no temporary file stays";
}

TEST_F(UrlMonTest, FollowsAnHttpRedirectAndReplacesAnOlderFile) {
    ASSERT_TRUE(m_tree.WriteFile("Texture/m.jpg", "old"));
    m_server.Serve("/moved", {302, "Location: " + m_server.Url("/new") + "\r\n", ""});
    m_server.Serve("/new", {200, "", "new picture"});
    ASSERT_EQ(
        URLDownloadToFileA(nullptr, m_server.Url("/moved").c_str(), Target("m.jpg").c_str(), 0, nullptr),
        S_OK);
    EXPECT_EQ(ReadAll(m_tree.NativePath("Texture/m.jpg")), "new picture");
    // The list is in order of arrival: the redirect is asked first, then its target, and each of
    // them once.
    EXPECT_EQ(m_server.Requests(), (std::vector<std::string>{"/moved", "/new"}));
}

TEST_F(UrlMonTest, ABodyOfExactlyTheLimitIsStored) {
    // The limit itself is still allowed; the failure test below sends one byte more.
    m_server.Serve("/big", {200, "", std::string(platform::kMaxDownloadBytes, 'x')});
    ASSERT_EQ(
        URLDownloadToFileA(nullptr, m_server.Url("/big").c_str(), Target("big.jpg").c_str(), 0, nullptr),
        S_OK);
    EXPECT_EQ(std::filesystem::file_size(m_tree.NativePath("Texture/big.jpg")), platform::kMaxDownloadBytes);
}

TEST_F(UrlMonTest, FailuresLeaveTheFolderAsItWas) {
    const std::string over(platform::kMaxDownloadBytes + 1, 'x');
    m_server.Serve("/missing-page", {404, "", "<html>gone</html>"});
    m_server.Serve("/server-error", {500, "", "oops"});
    m_server.Serve("/to-file", {302, "Location: file:///etc/hostname\r\n", ""});
    m_server.Serve("/to-ftp", {302, "Location: ftp://127.0.0.1/x\r\n", ""});
    m_server.Serve("/over", {200, "", over});
    CHttpReply overUnannounced{200, "", over};
    // With no length in the headers the excess cannot be known in advance, so it has to be noticed
    // while the body is arriving.
    overUnannounced.bNoLength = true;
    m_server.Serve("/over-unannounced", overUnannounced);
    const uint16_t nClosed = platform::testing::FindClosedTcpPort();
    struct Case {
        const char* label;
        std::string url;
    };
    const Case cases[] = {
        {"unknown path (404)", m_server.Url("/nothing")},
        {"404 with an error page", m_server.Url("/missing-page")},
        {"500", m_server.Url("/server-error")},
        {"redirect to file:", m_server.Url("/to-file")},
        {"redirect to ftp:", m_server.Url("/to-ftp")},
        {"body over the limit", m_server.Url("/over")},
        {"unannounced body over the limit", m_server.Url("/over-unannounced")},
        {"file: URL", "file:///etc/hostname"},
        {"no scheme", "127.0.0.1/x.jpg"},
        {"empty URL", ""},
        {"nobody listening", "http://127.0.0.1:" + std::to_string(nClosed) + "/x.jpg"},
        {"https to a plain server", "https://127.0.0.1:" + std::to_string(m_server.Port()) + "/x.jpg"},
    };
    // The target exists before each attempt. Its old content must survive, so a download may not
    // open or truncate it until the whole body has arrived.
    ASSERT_TRUE(m_tree.WriteFile("Texture/kept.jpg", "previous"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Refused schemes, HTTP error statuses, bodies over the limit and connection failures all
        // come back as the same result code.
        EXPECT_EQ(URLDownloadToFileA(nullptr, c.url.c_str(), Target("kept.jpg").c_str(), 0, nullptr),
                  INET_E_DOWNLOAD_FAILURE);
        EXPECT_EQ(ReadAll(m_tree.NativePath("Texture/kept.jpg")), "previous");
        EXPECT_EQ(FilesIn(Folder()), std::set<std::string>{"kept.jpg"});
    }
}

TEST_F(UrlMonTest, NullArgumentsAndABadPathFail) {
    m_server.Serve("/a", {200, "", "a"});
    // Each call has one thing wrong and is otherwise valid, so a failure can only come from that
    // argument.
    EXPECT_EQ(URLDownloadToFileA(nullptr, nullptr, Target("a.jpg").c_str(), 0, nullptr),
              INET_E_DOWNLOAD_FAILURE);
    EXPECT_EQ(URLDownloadToFileA(nullptr, m_server.Url("/a").c_str(), nullptr, 0, nullptr),
              INET_E_DOWNLOAD_FAILURE);
    EXPECT_EQ(URLDownloadToFileA(nullptr, m_server.Url("/a").c_str(), "Q:\\unmapped\\a.jpg", 0, nullptr),
              INET_E_DOWNLOAD_FAILURE);
    EXPECT_EQ(URLDownloadToFileA(nullptr, m_server.Url("/a").c_str(), Target("NoFolder\\a.jpg").c_str(), 0,
                                 nullptr),
              INET_E_DOWNLOAD_FAILURE);
    // The missing NoFolder must not be created either: FilesIn lists folders too, so it would show
    // up here.
    EXPECT_TRUE(FilesIn(Folder()).empty());
}

TEST_F(UrlMonTest, AStalledServerEndsWithTheTotalLimit) {
    CHttpReply stall{200, "", "partial"};
    // The server sends the partial body and then goes quiet with the connection open, so nothing
    // but the time limit can end the download.
    stall.bStall = true;
    m_server.Serve("/stall.jpg", stall);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(URLDownloadToFileA(nullptr, m_server.Url("/stall.jpg").c_str(), Target("stall.jpg").c_str(), 0,
                                 nullptr),
              INET_E_DOWNLOAD_FAILURE);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The limit is 1500 ms; the lower bound leaves 100 ms for timer differences and still shows
    // that the call waited instead of failing at once.
    EXPECT_GE(elapsed, std::chrono::milliseconds(1400));
    EXPECT_LT(elapsed, std::chrono::seconds(30)) << "only a hang would take this long";
    EXPECT_TRUE(FilesIn(Folder()).empty());
}

}  // namespace

namespace {

// https against a loopback server whose certificate is its own: trusted only when the test names
// it, refused against the system's store.
class UrlMonHttpsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(m_server.CaFile().empty()) << "TLS set-up failed"; }
    // Null takes the test's certificate away again, so the next test starts with the system's
    // store.
    void TearDown() override { platform::SetHttpCaFileForTests(nullptr); }
    std::string Target(const char* name) const { return m_tree.WindowsRoot() + "\\Texture\\" + name; }

    TempInstallTree m_tree;
    LoopbackHttpServer m_server{LoopbackHttpServer::Transport::Https};
};

TEST_F(UrlMonHttpsTest, ATrustedCertificateDownloads) {
    m_server.Serve("/s/77.jpg", {200, "", "secure picture"});
    // The certificate has to be named before the download starts, because the server has to prove
    // itself while the connection is being made.
    platform::SetHttpCaFileForTests(m_server.CaFile().c_str());
    // rfind with position 0 tests for a prefix: it makes sure that the download really goes over
    // https and not over plain http.
    ASSERT_EQ(m_server.Url("/s/77.jpg").rfind("https://", 0), 0u);
    ASSERT_EQ(
        URLDownloadToFileA(nullptr, m_server.Url("/s/77.jpg").c_str(), Target("77.jpg").c_str(), 0, nullptr),
        S_OK);
    EXPECT_EQ(ReadAll(m_tree.NativePath("Texture/77.jpg")), "secure picture");
}

TEST_F(UrlMonHttpsTest, ACertificateNobodyVouchesForIsRefused) {
    m_server.Serve("/s/77.jpg", {200, "", "secure picture"});
    // No certificate is named in this test, so the system's store decides, and it does not know
    // the one the loopback server made.
    EXPECT_EQ(
        URLDownloadToFileA(nullptr, m_server.Url("/s/77.jpg").c_str(), Target("77.jpg").c_str(), 0, nullptr),
        INET_E_DOWNLOAD_FAILURE);
    EXPECT_TRUE(FilesIn(m_tree.NativePath("Texture")).empty());
    EXPECT_TRUE(m_server.Requests().empty()) << "nothing is asked of a server that did not prove itself";
}

}  // namespace
