// The dialog programs' entry: the probe program prints m_lpCmdLine for each argument list and ends
// with 0 once InitInstance has returned FALSE.
#include <kv/app/WinMain.h>
#include <kv/testing/ChildProcess.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#ifndef KV_MFC_ENTRY_PROBE
#error "KV_MFC_ENTRY_PROBE names the probe program"
#endif

namespace {

TEST(MfcEntry, CommandLineReachesTheApplicationAndFalseEndsWithZero) {
    const std::vector<std::vector<std::string>> table = {
        {},
        {"-patch"},
        {"a b", "c"},
        {"", "x", ""},
        {"say \"hi\"", "C:\\my dir\\"},
        {"x\\\"y", "  two  blanks  "},
        {std::string(2000, 'k')},
    };
    for (const std::vector<std::string>& args : table) {
        std::vector<std::string> argv{KV_MFC_ENTRY_PROBE};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<const char*> raw;
        for (const std::string& a : argv) raw.push_back(a.c_str());
        const std::string expected =
            "[" + platform::app::BuildCommandLine(static_cast<int>(raw.size()), raw.data()) + "]";

        platform::testing::CChildProcess probe;
        ASSERT_TRUE(probe.Start(argv));
        std::string line;
        ASSERT_TRUE(probe.ReadLine(line)) << expected;
        EXPECT_EQ(line, expected);
        std::string more;
        EXPECT_FALSE(probe.ReadLine(more)) << more;  // nothing else, and the output closes
        EXPECT_EQ(probe.Stop(), 0);
    }
}

// SIGTERM reaches a running dialog as a close request (WM_CLOSE), which ends it in order: the
// program still returns 0 from InitInstance's FALSE.
TEST(MfcEntry, TerminateSignalClosesTheDialogInOrder) {
    platform::testing::CChildProcess probe;
    ASSERT_TRUE(probe.Start({KV_MFC_ENTRY_PROBE, "--dialog"}));
    std::string line;
    ASSERT_TRUE(probe.ReadLine(line));
    EXPECT_EQ(line, "[--dialog]");
    ASSERT_TRUE(probe.ReadLine(line, 20000));
    ASSERT_EQ(line, "dialog up");
    ASSERT_EQ(::kill(probe.Pid(), SIGTERM), 0);
    ASSERT_TRUE(probe.ReadLine(line, 20000));
    EXPECT_EQ(line, "close request");
    ASSERT_TRUE(probe.ReadLine(line, 20000));
    EXPECT_EQ(line, "dialog ended 2");  // IDCANCEL
    EXPECT_FALSE(probe.ReadLine(line));
    EXPECT_EQ(probe.Stop(), 0);
}

}  // namespace
