/*
 * Tests the scanner from two sides: snippets that must each give exactly one finding, and snippets
 * that must give none. These go to FindBannedCalls as text, so no file is needed. The last test
 * writes a small tree to a temporary folder and runs ScanTree on it, to check which files are read
 * and how the findings are ordered.
 */
#include <kv/tools/BannedCalls.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using platform::tools::BannedRule;
using platform::tools::FindBannedCalls;

namespace {

// A snippet with the line and rule of the single finding expected from it.
struct Case {
    const char* szWhat;
    const char* szCode;
    int nLine;  // 0: the code must pass
    BannedRule rule;
};

TEST(BannedCalls, ReportsEachBannedFormWithItsLine) {
    const Case cases[] = {
        {"fopen", "int x;\nFILE* f = fopen(\"a\", \"rb\");\n", 2, BannedRule::kRawFile},
        {"global fopen", "auto f = ::fopen(p, \"r\");", 1, BannedRule::kRawFile},
        {"std fopen", "auto f = std::fopen(p, \"r\");", 1, BannedRule::kRawFile},
        {"freopen", "\n\nfreopen(p, \"w\", stdout);", 3, BannedRule::kRawFile},
        {"ifstream", "std::ifstream in(path);", 1, BannedRule::kRawFile},
        {"ofstream", "std::ofstream out{path};", 1, BannedRule::kRawFile},
        {"fstream", "using namespace std;\nfstream io;", 2, BannedRule::kRawFile},
        {"fcntl include", "#include <fcntl.h>\n", 1, BannedRule::kRawFile},
        {"rand", "int r = rand() % 6;", 1, BannedRule::kCRandom},
        {"srand", "srand(42);", 1, BannedRule::kCRandom},
        {"rand_r", "rand_r(&seed);", 1, BannedRule::kCRandom},
        {"random", "long r = random();", 1, BannedRule::kCRandom},
        {"srandom", "srandom (7);", 1, BannedRule::kCRandom},
        {"std rand", "std::rand();", 1, BannedRule::kCRandom},
        {"socket header", "#include <sys/socket.h>", 1, BannedRule::kPosixSocket},
        {"netinet header", "#  include <netinet/in.h>", 1, BannedRule::kPosixSocket},
        {"arpa header", "#include <arpa/inet.h>", 1, BannedRule::kPosixSocket},
        {"netdb header", "#include <netdb.h>", 1, BannedRule::kPosixSocket},
        {"select header", "#include <sys/select.h>", 1, BannedRule::kPosixSocket},
        {"poll header", "#include <poll.h>", 1, BannedRule::kPosixSocket},
        {"socket", "int s = socket(AF_INET, SOCK_STREAM, 0);", 1, BannedRule::kPosixSocket},
        {"global connect", "::connect(s, a, n);", 1, BannedRule::kPosixSocket},
        {"bind", "bind(s, a, n);", 1, BannedRule::kPosixSocket},
        {"listen", "listen(s, 5);", 1, BannedRule::kPosixSocket},
        {"accept", "accept(s, 0, 0);", 1, BannedRule::kPosixSocket},
        {"send", "send(s, b, n, 0);", 1, BannedRule::kPosixSocket},
        {"recv", "recv(s, b, n, 0);", 1, BannedRule::kPosixSocket},
        {"sendto", "sendto(s, b, n, 0, a, l);", 1, BannedRule::kPosixSocket},
        {"recvfrom", "recvfrom(s, b, n, 0, a, l);", 1, BannedRule::kPosixSocket},
        {"select", "select(n, &r, 0, 0, &t);", 1, BannedRule::kPosixSocket},
        {"poll", "poll(fds, 1, 0);", 1, BannedRule::kPosixSocket},
        {"setsockopt", "setsockopt(s, 1, 2, &v, 4);", 1, BannedRule::kPosixSocket},
        {"getsockopt", "getsockopt(s, 1, 2, &v, &l);", 1, BannedRule::kPosixSocket},
        {"getaddrinfo", "getaddrinfo(h, 0, 0, &r);", 1, BannedRule::kPosixSocket},
        {"gethostbyname", "gethostbyname(h);", 1, BannedRule::kPosixSocket},
        {"call with its ( on the next line", "int x;\nFILE* f = fopen\n    (\"a\", \"rb\");", 2,
         BannedRule::kRawFile},
        {"address taken", "auto* pOpen = &fopen;", 1, BannedRule::kRawFile},
        {"qualified address taken", "Use(1, & std::rand);", 1, BannedRule::kCRandom},
        {"quoted socket header", "#include \"sys/socket.h\"", 1, BannedRule::kPosixSocket},
        {"quoted netinet header", "# include \"netinet/tcp.h\"", 1, BannedRule::kPosixSocket},
    };
    for (const Case& c : cases) {
        const auto calls = FindBannedCalls("game/X.cpp", c.szCode);
        // ASSERT, because calls[0] below must not be read from an empty vector.
        ASSERT_EQ(calls.size(), 1u) << c.szWhat;
        EXPECT_EQ(calls[0].nLine, c.nLine) << c.szWhat;
        EXPECT_EQ(calls[0].rule, c.rule) << c.szWhat;
        // The name is only passed through to the finding; nothing is opened under it.
        EXPECT_EQ(calls[0].file, "game/X.cpp") << c.szWhat;
    }
}

TEST(BannedCalls, PassesLayerCallsMembersCommentsAndLiterals) {
    // Near misses that a plain text search would report. "kv_fopen" and "random_seed" merely
    // contain a banned name, "Poll" differs in case, and "std::bind" is not the socket call. In
    // "int& random" and "bReady && random" the '&' takes no address, so the bare name isn't
    // reported.
    const char* const allowed[] = {
        "FILE* f = kv_fopen(\"a\", \"rb\");",
        "int r = kv_rand();",
        "winsock::connect(s, a, n);",
        "obj.send(buf);",
        "p->recv(buf);",
        "CPackFile::open(\"x\");",
        "auto f = std::bind(&F::g, this);",
        "// fopen(\"x\") in a comment\n",
        "/* rand();\n socket(1,2,3); */",
        "const char* s = \"fopen( rand( socket(\";",
        "auto s = R\"x(ifstream in; send(a))x\";",
        "int random_seed = 3; bool bConnected = connected(1);",
        "std::random_device rd;",
        "int n = 1'000; int m = select_mode(n);",
        "#include <cstdio>\n#include <kv/crt/Stdio.h>",
        "void SelectMode(int); void Poll();",
        "int& random = Pick(); bool b = x & rand_ok;",
        "bool b = bReady && random;",
        "#include \"engine/net/Socket.h\"",
        "// #include \"sys/socket.h\"",
    };
    // The snippet itself is printed on failure, as these entries have no label.
    for (const char* code : allowed)
        EXPECT_TRUE(FindBannedCalls("game/X.cpp", code).empty()) << code;
}

TEST(BannedCalls, ScanTreeSkipsPlatformAndBuildTrees) {
    namespace fs = std::filesystem;
    // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
    char tmpl[] = "/tmp/kvbannedXXXXXX";
    // ASSERT stops the test before anything is written below a folder that was not created.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path root(tmpl);
    const auto write = [&](const fs::path& rel, const std::string& text) {
        fs::create_directories((root / rel).parent_path());
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the scan begins.
        std::ofstream(root / rel) << text;
    };
    // Breaks two rules on two lines, which lets the checks below see both the line order and the
    // different rules.
    const std::string bad = "#include <poll.h>\nint r = rand();\n";
    // The first three files stand in folders that the scan must not enter. Of the rest, Ok.cpp has
    // nothing to report, Bad.cpp has two findings, and Notes.txt holds the same bad text but isn't
    // a checked source.
    write("platform/winsock/src/WinSock.cpp", bad);
    write("build/gen.cpp", bad);
    write(".git/hooks.cpp", bad);
    write("engine/math/Ok.cpp", "int f() { return kv_rand(); }\n");
    write("net/Bad.cpp", bad);
    write("net/Notes.txt", bad);

    std::size_t nFiles = 0;
    const auto calls = platform::tools::ScanTree(root, &nFiles);
    // Removed before the checks, so the folder is gone even if the ASSERT below ends the test
    // early.
    fs::remove_all(root);

    // Only Ok.cpp and Bad.cpp count: a file without findings is included, while skipped folders
    // and Notes.txt are not.
    EXPECT_EQ(nFiles, 2u);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].file, "net/Bad.cpp");
    EXPECT_EQ(calls[0].nLine, 1);
    EXPECT_EQ(calls[0].rule, BannedRule::kPosixSocket);
    EXPECT_EQ(calls[1].nLine, 2);
    EXPECT_EQ(calls[1].rule, BannedRule::kCRandom);
}

}  // namespace
