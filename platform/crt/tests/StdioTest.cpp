/*
 * Runs the stdio calls against a temporary folder tree, with names whose letter case often differs
 * from the disk. The fixture makes that tree the thread's current directory, so the tests can use
 * relative Windows paths. The steps of the first test build on each other: the folder made by
 * _mkdir receives the renamed file, which is then removed.
 */
#include <kv/crt/Stdio.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

class PlatformStdio : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the change because the directory belongs to the thread and would otherwise
        // carry over into later tests.
        m_saved = platform::fs::GetThreadDirectory();
        platform::fs::SetThreadDirectory(m_tree.WindowsRoot());
        // Ten bytes, the size the _stat check expects.
        ASSERT_TRUE(m_tree.WriteFile("Data/Table.lua", "0123456789"));
    }
    void TearDown() override { platform::fs::SetThreadDirectory(m_saved); }
    platform::testing::TempInstallTree m_tree;
    std::string m_saved;
};

TEST_F(PlatformStdio, StatAccessMkdirRenameRemoveOnWindowsNames) {
    struct _stat st;
    ASSERT_EQ(_stat("data\\TABLE.LUA", &st), 0);
    EXPECT_EQ(st.st_size, 10);
    EXPECT_EQ(st.st_mode & _S_IFMT, _S_IFREG);
    EXPECT_GT(st.st_mtime, 0);
    ASSERT_EQ(_stat("DATA", &st), 0);
    EXPECT_EQ(st.st_mode & _S_IFMT, _S_IFDIR);
    EXPECT_EQ(_stat("Data\\none.lua", &st), -1);

    EXPECT_EQ(_access("Data\\table.lua", 0), 0);
    EXPECT_EQ(_access("Data\\table.lua", 6), 0);
    EXPECT_EQ(_access("Data\\none.lua", 0), -1);

    EXPECT_EQ(_mkdir("Data\\Sub"), 0);
    // Cleared because earlier failing calls may have left a value that would hide a missing
    // assignment.
    errno = 0;
    EXPECT_EQ(_mkdir("data\\SUB"), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(_mkdir("Missing\\Sub"), -1);
    EXPECT_EQ(errno, ENOENT);

    EXPECT_EQ(kv_rename("Data\\TABLE.lua", "data\\sub\\Moved.lua"), 0);
    EXPECT_EQ(_access("Data\\Sub\\moved.LUA", 4), 0);
    EXPECT_EQ(kv_remove("Data\\Sub\\moved.lua"), 0);
    // The file is gone after the first removal, so the same call now has to fail.
    EXPECT_EQ(kv_remove("Data\\Sub\\moved.lua"), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(PlatformStdio, FopenRefusesBadModesAndPaths) {
    errno = 0;
    // The file exists, so only the mode can be the cause of this failure.
    EXPECT_EQ(kv_fopen("Data\\Table.lua", "x"), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(kv_fopen("Z:\\..\\etc\\passwd", "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    // A single component of 300 characters exceeds the 255 bytes Linux allows for a file name.
    EXPECT_EQ(kv_fopen(("Data\\" + std::string(300, 'x')).c_str(), "wb"), nullptr);
    EXPECT_EQ(errno, ENAMETOOLONG);
    FILE* f = kv_fopen("data\\table.lua", "rt");
    ASSERT_NE(f, nullptr);
    // Zero-filled and read for only three bytes, so the fourth ends the string for the comparison.
    char buffer[4] = {};
    EXPECT_EQ(std::fread(buffer, 1, 3, f), 3u);
    EXPECT_STREQ(buffer, "012");
    std::fclose(f);
}

}  // namespace
