/*
 * Pins down the small contracts the pack code rests on: how results compare and copy, how an
 * object moves between its two states, and what a disk file does when it opens, fails to open and
 * reads. A result is judged by its code alone, so these tests check message and value separately
 * wherever they matter. The file tests build a temporary folder tree and follow one object from
 * open to finalize, including calls made when no stream is open.
 */
#include "engine/file/DiskFile.h"
#include "engine/file/Error.h"
#include "engine/file/InitObject.h"
#include "engine/file/tests/PackTestSupport.h"

#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(FileError, ComparesCodesOnly) {
    EXPECT_TRUE(CError(1, 0, "x") == CError(1, 5, "y"));
    EXPECT_FALSE(CError(1, 0, "x") == CError::Success());
    EXPECT_TRUE(CError(1, 0, "x") != CError::Success());
    // Code 0 means success even with value 3 and a message attached, because equality looks at
    // neither of them.
    EXPECT_TRUE(CError(0, 3, "whatever") == CError::Success());
}

TEST(FileError, CutsLongMessagesAndCopiesByValue) {
    const std::string longText(5000, 'm');
    const CError error(1, 0, longText.c_str());
    // 5000 characters go in and 4023 stay, still terminated, since strlen finds the end there. The
    // formatted path below has to stop at the same length.
    EXPECT_EQ(std::strlen(error.m_szMessage), 4023u);
    EXPECT_EQ(std::string(error.m_szMessage), longText.substr(0, 4023));

    const CError formatted = CError::Failure("%s", longText.c_str());
    EXPECT_EQ(formatted.m_nCode, 1);
    EXPECT_EQ(std::strlen(formatted.m_szMessage), 4023u);

    CError assigned;
    assigned = CError(1, 7, "copied");
    EXPECT_EQ(assigned.m_nCode, 1);
    EXPECT_EQ(assigned.m_nValue, 7);
    EXPECT_STREQ(assigned.m_szMessage, "copied");
    // A null message must become an empty string, so callers can print m_szMessage without a
    // check.
    EXPECT_STREQ(CError(1, 0, nullptr).m_szMessage, "");
    EXPECT_STREQ(CError().m_szMessage, "");
}

TEST(FileInitObject, RefusesDoubleInitializeAndFinalize) {
    CInitObject object;
    // A fresh object counts as not initialized, so the first finalize is refused. The messages are
    // compared whole, including spelling and the final line feed.
    CError result = object.finalize();
    EXPECT_EQ(result.m_nCode, 1);
    EXPECT_STREQ(result.m_szMessage, "finalize::object not initialize\n");

    EXPECT_EQ(object.initialize(), CError::Success());
    EXPECT_TRUE(object.isInitialized());
    result = object.initialize();
    EXPECT_EQ(result.m_nCode, 1);
    EXPECT_STREQ(result.m_szMessage, "initialize::object allready initialize\n");

    EXPECT_EQ(object.finalize(), CError::Success());
    EXPECT_FALSE(object.isInitialized());
}

TEST(FileDiskFile, OpenFailureNamesIt) {
    platform::testing::TempInstallTree tree;
    CDiskFile file;
    const CError result = file.open(nullptr, (tree.WindowsRoot() + "\\Data\\missing.txt").c_str());
    EXPECT_EQ(result.m_nCode, 1);
    EXPECT_STREQ(result.m_szMessage, "Couldn't open file");
    EXPECT_FALSE(file.m_bIsOpen);
    EXPECT_EQ(file.m_pStream, nullptr);
    // With no stream, read returns 0 and isEof reports the end, so a read loop on a failed open
    // stops at once. The name field only serves as a writable buffer here.
    EXPECT_EQ(file.read(4, file.m_szName), 0);
    EXPECT_NE(file.isEof(), 0);
    EXPECT_EQ(file.finalize(), CError::Success());  // attach succeeded before the open failed
}

TEST(FileDiskFile, ReadsLinesAndBytes) {
    platform::testing::TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("Data/Effect.txt", "first\nsecond\n"));
    const std::string path = tree.WindowsRoot() + "\\Data\\effect.TXT";  // any case finds it

    CDiskFile file;
    ASSERT_EQ(file.open(nullptr, path.c_str()), CError::Success());
    EXPECT_TRUE(file.m_bIsOpen);
    EXPECT_EQ(std::string(file.m_szName), path);

    char line[64];
    ASSERT_NE(file.readLine(line, sizeof line), nullptr);
    EXPECT_STREQ(line, "first\n");
    // "first\n" is 6 bytes, so tell gives 6: readLine keeps the line feed and does not read past
    // it.
    EXPECT_EQ(file.tell(), 6);
    EXPECT_EQ(file.isEof(), 0);

    char bytes[16] = {};
    // 13 bytes less the 6 already read leaves 7. Asking for 16 returns the short count and sets
    // the end flag.
    EXPECT_EQ(file.read(16, bytes), 7);
    EXPECT_EQ(std::string(bytes, 7), "second\n");
    EXPECT_NE(file.isEof(), 0);
    EXPECT_EQ(file.readLine(line, sizeof line), nullptr);
    EXPECT_EQ(file.read(-5, bytes), 0);

    // Seeking works after the end was reached: 13 - 3 = 10, where the last three bytes "nd\n"
    // begin.
    EXPECT_EQ(file.seek(-3, SEEK_END), 0);
    EXPECT_EQ(file.read(3, bytes), 3);
    EXPECT_EQ(std::string(bytes, 3), "nd\n");

    EXPECT_EQ(file.finalize(), CError::Success());
    EXPECT_FALSE(file.m_bIsOpen);
    EXPECT_EQ(file.m_pStream, nullptr);
    EXPECT_EQ(file.finalize().m_nCode, 1);  // a second finalize is refused, not repeated
}
