#include <kv/testing/FileBytes.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using platform::testing::ReadBytes;
using platform::testing::WriteBytes;
using platform::testing::WriteBytesWhole;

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

// Writers of one file each replace it whole: a reader between them finds one writer's bytes, never
// a mix or a cut, and nothing is left beside the file; a write that cannot happen leaves nothing.
TEST(FileBytes, WholeWritesReplaceTheFileAtOnceAndLeaveNothingBeside) {
    platform::testing::TempInstallTree tree;
    const std::string path = tree.WindowsRoot() + "\\Data\\frame.png";
    const std::string longer(64 * 1024, 'a'), shorter(1000, 'b');
    const auto entries = [&tree] {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(tree.NativePath("Data"))) ++n;
        return n;
    };
    const std::size_t nBefore = entries();
    ASSERT_TRUE(WriteBytesWhole(path, longer));
    std::vector<std::thread> writers;
    bool bMixed = false;
    std::thread reader([&] {
        for (int i = 0; i < 400 && !bMixed; ++i) {
            std::string back;
            if (ReadBytes(path, back) && back != longer && back != shorter) bMixed = true;
        }
    });
    for (const std::string* pBytes : {&shorter, &longer}) {
        writers.emplace_back([&path, pBytes] {
            for (int i = 0; i < 100; ++i) EXPECT_TRUE(WriteBytesWhole(path, *pBytes));
        });
    }
    for (std::thread& t : writers) t.join();
    reader.join();
    EXPECT_FALSE(bMixed) << "a reader found a file neither writer wrote";
    EXPECT_EQ(entries(), nBefore + 1) << "something was left beside the file";

    EXPECT_FALSE(WriteBytesWhole(tree.WindowsRoot() + "\\NoFolder\\x.bin", "x"));  // the folder must exist
    EXPECT_FALSE(WriteBytesWhole(tree.WindowsRoot() + "\\Data", "x"));  // a folder is no file
    EXPECT_EQ(entries(), nBefore + 1) << "a failed write left something beside the file";
}
