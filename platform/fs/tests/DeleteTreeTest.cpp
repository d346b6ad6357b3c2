// The confined delete: trees go, links are removed as links, and nothing outside the folder is
// reached by name or through a link. And the check behind it for writers: a path reached inside.
#include <kv/fs/CurrentDir.h>
#include <kv/fs/DeleteTree.h>
#include <kv/fs/InsideOnDisk.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>
#include <unistd.h>

#include "FsTestSupport.h"

#include <filesystem>
#include <string>

namespace fsys = std::filesystem;

TEST(DeleteTree, RemovesTreesAndLinksButNothingOutside) {
    platform::testing::TempInstallTree tree;
    const std::string saved = platform::fs::GetThreadDirectory();
    ASSERT_TRUE(tree.WriteFile("Sound/Common/a.wav", "a"));
    ASSERT_TRUE(tree.WriteFile("Sound/Common/Deep/b.wav", "b"));
    ASSERT_TRUE(tree.WriteFile("Sound/Effect.txt", "index 1"));
    ASSERT_TRUE(tree.WriteFile("Outside/keep.wav", "k"));
    ASSERT_TRUE(tree.WriteFile("Outside/Nested/keep2.wav", "k"));
    fsys::create_directory_symlink(tree.NativePath("Outside"), tree.NativePath("Sound/Common/LinkOut"));
    fsys::create_directory_symlink(tree.NativePath("Outside"), tree.NativePath("Sound/Vehicle"));
    fsys::create_symlink(tree.NativePath("Outside/keep.wav"), tree.NativePath("Sound/Ambient.txt"));
    fsys::create_directory_symlink(tree.NativePath("Outside"), tree.NativePath("Sound/Player"));
    const std::string sound = tree.WindowsRoot() + "\\Sound";
    platform::fs::SetThreadDirectory(sound);

    struct Case { const char* szPath; bool bResult; const char* szGone; };
    const Case cases[] = {
        {"Common", true, "Sound/Common"},           // a tree holding a link out: the link goes, not its target
        {"effect.TXT", true, "Sound/Effect.txt"},   // case ignored
        {"Vehicle", true, "Sound/Vehicle"},         // a link to a folder: removed as a link
        {"Ambient.txt", true, "Sound/Ambient.txt"},  // a link to a file
        {"Weapons", true, nullptr},                 // nothing there: nothing left
        {"..\\Outside", false, nullptr},            // outside by name
        {"Player\\Nested", false, nullptr},         // outside through a linked folder on the way
        {".", false, nullptr},                      // the folder itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szPath);
        EXPECT_EQ(platform::fs::DeleteTreeInside(sound.c_str(), c.szPath), c.bResult);
        if (c.szGone) {
            EXPECT_FALSE(fsys::exists(fsys::symlink_status(tree.NativePath(c.szGone))));
        }
    }
    EXPECT_TRUE(fsys::exists(tree.NativePath("Outside/keep.wav")));
    EXPECT_TRUE(fsys::exists(tree.NativePath("Outside/Nested/keep2.wav")));
    platform::fs::SetThreadDirectory(saved);
}

namespace {

using PlatformInsideOnDisk = FsTreeTest;

// Names inside "Data" by their letters; the disk decides where links take them.
TEST_F(PlatformInsideOnDisk, LinksOnTheWayDecide) {
    Write("Outside/file.txt", "x");
    Write("Data/Real/file.txt", "x");
    ASSERT_EQ(::symlink(m_tree.NativePath("Outside").c_str(), m_tree.NativePath("Data/Out").c_str()), 0);
    ASSERT_EQ(::symlink(m_tree.NativePath("Outside/file.txt").c_str(), m_tree.NativePath("Data/out.txt").c_str()), 0);
    ASSERT_EQ(::symlink(m_tree.NativePath("Data/Real").c_str(), m_tree.NativePath("Data/In").c_str()), 0);
    ASSERT_EQ(::symlink(m_tree.NativePath("Data/None").c_str(), m_tree.NativePath("Data/Dangling").c_str()), 0);
    const struct {
        const char* szPath;
        bool bInside;
    } kRows[] = {
        {"Data\\Real\\file.txt", true},  {"Data\\new\\deeper\\x.txt", true}, {"data\\REAL\\new.txt", true},
        {"Data\\In\\file.txt", true},    {"Data\\Out\\file.txt", false},     {"Data\\Out\\new\\x.txt", false},
        {"Data\\out.txt", false},        {"Data\\Dangling", false},          {"Data\\Dangling\\x", false},
        {"Data", false},
    };
    for (const auto& row : kRows) EXPECT_EQ(platform::fs::IsReachedInside("Data", row.szPath), row.bInside) << row.szPath;
    EXPECT_FALSE(platform::fs::IsReachedInside("Missing", "Missing\\x"));
    // The folder itself may be reached through a link: what counts is where it really is.
    ASSERT_EQ(::symlink(m_tree.NativePath("Data").c_str(), m_tree.NativePath("DataLink").c_str()), 0);
    EXPECT_TRUE(platform::fs::IsReachedInside("DataLink", "DataLink\\Real\\file.txt"));
    EXPECT_FALSE(platform::fs::IsReachedInside("DataLink", "DataLink\\Out\\file.txt"));
}

}  // namespace
