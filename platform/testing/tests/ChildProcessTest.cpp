// A program started and watched from outside: its lines through the pipe, its counters, its end.
#include <kv/testing/ChildProcess.h>

#include <gtest/gtest.h>

#include <string>

using platform::testing::CChildProcess;

TEST(ChildProcess, ReadsOutputAndErrorLinesAndTheEnd) {
    CChildProcess child;
    ASSERT_TRUE(child.Start({"/bin/sh", "-c", "echo one; echo two >&2; printf three; exit 3"}));
    std::string line;
    ASSERT_TRUE(child.ReadLine(line));
    EXPECT_EQ(line, "one");
    ASSERT_TRUE(child.ReadLine(line));
    EXPECT_EQ(line, "two");
    EXPECT_FALSE(child.ReadLine(line));  // "three" never ends; the output closes
    EXPECT_EQ(child.Stop(), 3);
    EXPECT_EQ(child.Stop(), -1);  // nothing runs any more
}

TEST(ChildProcess, CountsARunningProgramAndStopsIt) {
    CChildProcess child;
    ASSERT_TRUE(child.Start({"/bin/sh", "-c", "echo ready; exec sleep 30"}));
    EXPECT_FALSE(child.Start({"/bin/true"}));  // one at a time
    std::string line;
    ASSERT_TRUE(child.ReadLine(line));
    EXPECT_EQ(line, "ready");
    EXPECT_GE(child.CpuTimeMs(), 0);
    EXPECT_GT(child.ResidentKiB(), 0);
    EXPECT_FALSE(child.ReadLine(line, 50));  // quiet, still running
    EXPECT_EQ(child.Stop(), 128 + 15);       // ended by SIGTERM
    EXPECT_EQ(child.CpuTimeMs(), -1);
}

TEST(ChildProcess, RefusesAProgramThatIsNotThere) {
    CChildProcess child;
    EXPECT_FALSE(child.Start({"/no/such/program"}));
    EXPECT_FALSE(child.Start({}));
    EXPECT_EQ(child.Pid(), -1);
}
