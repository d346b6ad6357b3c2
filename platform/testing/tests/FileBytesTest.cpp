#include <kv/testing/FileBytes.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <string>

using platform::testing::ReadBytes;
using platform::testing::WriteBytes;

TEST(FileBytes, WritesAndReadsBackEveryByte) {
    platform::testing::TempInstallTree tree;
    const std::string path = tree.WindowsRoot() + "\\Data\\bytes.bin";
    std::string all(256 * 40, '\0');  // every byte value, zeros and line ends included, past a buffer
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<char>(i * 7 % 256);
    for (const std::string& bytes : {std::string(), std::string("\r\n\0x", 4), all}) {
        ASSERT_TRUE(WriteBytes(path, bytes));
        std::string back = "old";
        ASSERT_TRUE(ReadBytes(path, back));
        EXPECT_EQ(back, bytes) << bytes.size();
    }
    ASSERT_TRUE(WriteBytes(path, "short"));  // a shorter write replaces the file
    std::string back;
    ASSERT_TRUE(ReadBytes(path, back));
    EXPECT_EQ(back, "short");
}

TEST(FileBytes, FailuresLeaveTheBytesUntouched) {
    platform::testing::TempInstallTree tree;
    std::string bytes = "kept";
    EXPECT_FALSE(ReadBytes(tree.WindowsRoot() + "\\Data\\missing.bin", bytes));
    EXPECT_EQ(bytes, "kept");
    EXPECT_FALSE(WriteBytes(tree.WindowsRoot() + "\\NoFolder\\x.bin", "x"));  // the folder must exist
    EXPECT_FALSE(WriteBytes(tree.WindowsRoot() + "\\Data", "x"));             // a folder is no file
}
