// kvdump zip FILE --extract DIR on an archive ZipWriter makes: the files land below DIR and each
// message of the extraction prints one line with its sizes.
#include <kv/testing/FileBytes.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "patcher/testing/ZipWriter.h"
#include "tools/kvdump/ExtractZip.h"
#include "tools/kvdump/tests/DumpCapture.h"

namespace {

using namespace patcher::testing;

TEST(KvDumpExtractZip, FilesLandInTheFolderAndEveryMessagePrintsALine) {
    platform::testing::TempInstallTree tree;
    const std::string archive = tree.WindowsRoot() + "\\patch.zip";
    ASSERT_TRUE(platform::testing::WriteBytes(
        archive, WriteZip({StoredZipEntry("System/a.txt", "hello"), DeflatedZipEntry("b.bin", std::string(70000, 'b')),
                           StoredZipEntry("../evil.txt", "evil")})));
    int nResult = -1;
    const std::string text = kvdump_test::CaptureDump(
        [&](FILE* pOut) {
            return kvdump::ExtractZip(tree.NativePath("patch.zip").c_str(), tree.NativePath("Out").c_str(),
                                      pOut);
        },
        nResult);

    EXPECT_EQ(nResult, 1) << "the refused entry counts as a failure";
    const std::string expected = "archive " + tree.NativePath("patch.zip") + ": 3 entries into " +
                                 tree.NativePath("Out") +
                                 "\n"
                                 "#0 System\\a.txt\n"
                                 "  begin 5 bytes\n"
                                 "  progress 5 / 5 bytes\n"
                                 "  done\n"
                                 "  extracted\n"
                                 "#1 b.bin\n"
                                 "  begin 70000 bytes\n"
                                 "  progress 65535 / 70000 bytes\n"
                                 "  progress 70000 / 70000 bytes\n"
                                 "  done\n"
                                 "  extracted\n"
                                 "#2 ..\\evil.txt\n"
                                 "  refused or failed\n";
    EXPECT_EQ(text, expected);
    std::string bytes;
    EXPECT_TRUE(platform::testing::ReadBytes(tree.WindowsRoot() + "\\Out\\System\\a.txt", bytes));
    EXPECT_EQ(bytes, "hello");
    EXPECT_TRUE(platform::testing::ReadBytes(tree.WindowsRoot() + "\\Out\\b.bin", bytes));
    EXPECT_EQ(bytes, std::string(70000, 'b'));
    EXPECT_FALSE(platform::testing::ReadBytes(tree.WindowsRoot() + "\\evil.txt", bytes));
}

}  // namespace
