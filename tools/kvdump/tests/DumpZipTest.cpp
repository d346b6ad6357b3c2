// kvdump zip on archives ZipWriter makes, good, cut short and damaged.
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "patcher/testing/ZipWriter.h"
#include "tools/kvdump/DumpZip.h"
#include "tools/kvdump/tests/DumpCapture.h"

namespace {

using namespace patcher::testing;

// Each archive is dumped from the same path and its output searched for the listed pieces. The
// pieces are looked up one by one, so their order in the text is not checked.
TEST(KvDumpZip, ListsChecksAndReportsEachArchive) {
    platform::testing::TempInstallTree tree;
    // One stored and one deflated entry cover methods 0 and 8. The deflated size depends on zlib,
    // so the expected line is split around that number.
    const std::string good = WriteZip(
        {StoredZipEntry("System/a.txt", "hello"), DeflatedZipEntry("b.bin", std::string(5000, 'b'))});
    // The data stays intact and just the recorded CRC is replaced, so the entry reads to its end
    // and the mismatch shows up in CloseFile.
    const std::string badCrc =
        WriteZip({WithZipEntry(StoredZipEntry("c", "data"), [](ZipEntrySpec& e) { e.oCrc = 0x1234; })});
    // The second case cuts 22 bytes, the length of a zip end record without a comment, so the
    // entries and the central directory stay whole.
    const struct {
        const char* szWhat;
        std::string bytes;
        int nResult;
        std::vector<std::string> lines;
    } cases[] = {
        {"a good archive",
         good,
         0,
         {": 2 entries\n",
          "#0 System\\a.txt method 0 compressed 5 size 5 crc 3610A686 attributes 00000020: ok\n",
          "#1 b.bin method 8 compressed ", " size 5000 crc ", ": ok\n"}},
        {"an archive cut before its end record",
         good.substr(0, good.size() - 22),
         1,
         {"Open threw CZipException: code -109 cause 18 (no end of central directory record)\n"}},
        {"a CRC that differs",
         badCrc,
         1,
         {"#0 c method 0 compressed 4 size 4 crc 00001234 attributes 00000020: \n"
          "CloseFile threw CZipException: code -102 cause 11 (CRC differs)\n"}},
    };
    for (const auto& c : cases) {
        // Overwrites the archive of the case before.
        ASSERT_TRUE(tree.WriteFile("Data/x.zip", c.bytes));
        int nResult = -1;
        const std::string text =
            kvdump_test::DumpFileText(&kvdump::DumpZip, tree.NativePath("Data/x.zip"), nResult);
        EXPECT_EQ(nResult, c.nResult) << c.szWhat;
        for (const std::string& line : c.lines)
            EXPECT_NE(text.find(line), std::string::npos) << c.szWhat << ": " << line << "\n" << text;
    }
    int nResult = -1;
    const std::string missing =
        kvdump_test::DumpFileText(&kvdump::DumpZip, tree.NativePath("Data/none.zip"), nResult);
    EXPECT_EQ(nResult, 1);
    // Position 0 means the exception is the first thing printed, with no entry count before it.
    EXPECT_EQ(missing.find("Open threw CFileException: cause 2, error 2 (file not found: "), 0u) << missing;
}

}  // namespace
