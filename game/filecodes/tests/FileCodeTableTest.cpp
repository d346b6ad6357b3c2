/*
 * Loads code lists into a CFileCodeTable through real files, then checks which entries it keeps
 * and which files it confirms. The lists come from the content generator, from plain lines
 * enciphered by the writers, and from stored bytes damaged on purpose. Each test gets its own
 * temporary tree and table from the fixture. CheckFile is given bare file names, so a test must
 * make the tree's Data folder current before it expects a match.
 */
#include "game/filecodes/Crc32.h"
#include "game/filecodes/FileCodeTable.h"

#include "game/datakey/DataTableKey.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/SharedContentTree.h"
#include "tools/kvcontent/formats/FileCodesWriter.h"
#include "tools/kvcontent/formats/FileOutput.h"
#include "tools/kvcontent/formats/KeyedLineWriter.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::testing::TempInstallTree;

// Lets a unique_ptr close the file on every way out of a scope. A unique_ptr does not call its
// deleter for null, so a failed open never reaches fclose.
struct FileCloser {
    void operator()(FILE* pFile) const { std::fclose(pFile); }
};

class FileCodeTable : public ::testing::Test {
protected:
    std::string Win(const std::string& strRelative) const {
        return m_tree.WindowsRoot() + "\\" + strRelative;
    }

    // Loads stored bytes as the start-up does: the file opened in binary mode, the build's key.
    void LoadBytes(const std::string& stored) {
        // A failing ASSERT returns without a value, so this helper has to be void, and it ends
        // only the helper, not the calling test.
        ASSERT_TRUE(m_tree.WriteFile("Data/FileCodes.bin", stored));
        std::unique_ptr<FILE, FileCloser> pFile(kv_fopen(Win("Data\\FileCodes.bin").c_str(), "rb"));
        ASSERT_NE(pFile, nullptr);
        m_table.Load(pFile.get(), kDataTableKey);
    }
    void LoadLines(const std::vector<std::string>& lines) {
        std::string stored;
        ASSERT_TRUE(formats::WriteKeyedLines(lines, kDataTableKey, stored));
        LoadBytes(stored);
    }
    // nGroup must be 0 to 10: GetGroup returns null outside that range and the result is used
    // unchecked.
    int Count(int nGroup) const { return m_table.GetGroup(nGroup)->GetCount(); }

    TempInstallTree m_tree;
    CFileCodeTable m_table;
};

TEST_F(FileCodeTable, GeneratorListConfirmsTheGeneratedFiles) {
    std::string strError;
    ASSERT_TRUE(kvcontent::PlaceContentTree(m_tree.WindowsRoot(), strError)) << strError;
    std::unique_ptr<FILE, FileCloser> pFile(kv_fopen(Win("Data\\FileCodes.bin").c_str(), "rb"));
    ASSERT_NE(pFile, nullptr);
    m_table.Load(pFile.get(), kDataTableKey);
    // The word list, the demo units' physics files (the supply vehicle's among them), and the
    // wrecks', stone's and ragdoll's.
    const auto transient = kvcontent::TransientPhysicsFiles();
    // The 9 are the word list and the eight physics files named below; the transient files are
    // counted from the generator's own list. A file added to group 7 by the generator changes this
    // sum.
    EXPECT_EQ(Count(7), 9 + static_cast<int>(transient.size()));
    EXPECT_NE(m_table.GetGroup(7)->Find(NameCrc32("Unifilterword")), nullptr);
    for (const char* szPhy : {"CAR_Demo.phy", "FIXED_DemoGun.phy", "MOTORCYCLE_DemoBike.phy", "TANK_DemoTank.phy",
                              "TANK_K200.phy", "AIRPLANE_DemoPlane.phy", "HEL_DemoHeli.phy", "BOAT_DemoBoat.phy"})
        EXPECT_NE(m_table.GetGroup(7)->Find(NameCrc32(szPhy)), nullptr) << szPhy;
    for (const auto& [name, make] : transient)
        EXPECT_NE(m_table.GetGroup(7)->Find(NameCrc32(name.c_str())), nullptr) << name;
    // From here on bare names such as "Unifilterword" resolve inside the tree, for CheckFile,
    // FileCrc32 and ReadBytes alike.
    ASSERT_TRUE(SetCurrentDirectoryA(Win("Data").c_str()));
    FileCodeEntry checked;
    EXPECT_TRUE(m_table.CheckFile(7, 0, "Unifilterword", "Unifilterword", &checked));
    EXPECT_STREQ(checked.Name, "Unifilterword");
    EXPECT_EQ(checked.NameCrc, NameCrc32("Unifilterword"));
    EXPECT_EQ(checked.ContentCrc, FileCrc32("Unifilterword"));
    for (const char* szPhy :
         {"CAR_Demo.phy", "FIXED_DemoGun.phy", "MOTORCYCLE_DemoBike.phy", "TANK_DemoTank.phy"})
        EXPECT_TRUE(m_table.CheckFile(7, 0, szPhy, szPhy)) << szPhy;
    // The file itself is still readable and unchanged here, so only the missing entry in group 6
    // can make the check fail.
    EXPECT_FALSE(m_table.CheckFile(6, 0, "Unifilterword", "Unifilterword"));  // listed in group 7 only

    // One byte of the list changes: the check must notice.
    std::string bytes;
    ASSERT_TRUE(platform::testing::ReadBytes("Unifilterword", bytes));
    // Guards the index below: the middle byte must exist before it is changed.
    ASSERT_GT(bytes.size(), 10u);
    // Flips a single bit and keeps the length, so only the contents CRC can reveal the change; a
    // CRC-32 detects every single-bit difference.
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
    ASSERT_TRUE(m_tree.WriteFile("Data/Unifilterword", bytes));
    EXPECT_FALSE(m_table.CheckFile(7, 0, "Unifilterword", "Unifilterword"));
}

// One row per kind of line the reader has to cope with; each case loads a fresh list.
TEST_F(FileCodeTable, ReadsEntriesAndDropsBadLines) {
    // nGroup is the group examined, not always the one the lines name: the list for group 11 is
    // checked through group 10, the nearest one that exists.
    struct Case {
        const char* szWhat;
        std::vector<std::string> lines;
        int nGroup;
        int nCount;            // entries in nGroup afterwards
        uint32_t nNameCrc;     // looked up in nGroup
        uint32_t nContentCrc;  // what it must answer (0: not found)
    };
    // Numbers wrap modulo 2^32: 4294967298 is 2^32 + 2 and reads as 2, and 99999999999 less 23
    // times 2^32 leaves 1215752191. A bare "Group" line is skipped without resetting the group, so
    // "b 2 2" joins group 2 and the count is 2. "Group -1" does replace the group, so its entry is
    // lost. In "x 6", "y 7" the first word is not compared with anything, and the last number
    // before "</>" stands.
    const Case cases[] = {
        {"unsigned CRC", {"[F]", "Group 5", "</>", "Cable.dat 4294967295 1", "[/F]"}, 5, 1, 0xFFFFFFFFu, 1},
        {"signed CRC", {"[F]", "Group 5", "</>", "Cable.dat -1 -2", "[/F]"}, 5, 1, 0xFFFFFFFFu, 0xFFFFFFFEu},
        {"wider than 32 bits", {"Group 5", "</>", "a 4294967298 99999999999"}, 5, 1, 2u, 1215752191u},
        {"later equal name CRC wins", {"Group 3", "</>", "a 10 1", "b 10 2", "c 11 3"}, 3, 3, 10u, 2},
        {"text ends a number", {"Group 3", "</>", "a 12x 7"}, 3, 1, 12u, 7},
        {"tab separates", {"Group\t4", "</>", "a\t8\t9"}, 4, 1, 8u, 9},
        {"entry with two fields", {"Group 5", "</>", "Cable.dat 5"}, 5, 0, 5u, 0},
        {"group line with one field",
         {"Group 2", "</>", "a 1 1", "[/F]", "Group", "</>", "b 2 2"},
         2,
         2,
         2u,
         2},
        {"group 11 drops its entries", {"Group 11", "</>", "a 1 1"}, 10, 0, 1u, 0},
        {"negative group drops its entries",
         {"Group 4", "</>", "a 1 1", "[/F]", "Group -1", "</>", "b 2 2"},
         4,
         1,
         2u,
         0},
        {"group 10 is kept", {"Group 10", "</>", "a 1 1"}, 10, 1, 1u, 1},
        {"every value line names the group until '</'", {"x 6", "y 7", "</>", "a 1 1"}, 7, 1, 1u, 1},
        {"'/' ends the list", {"Group 1", "</>", "a 1 1", "/", "b 2 2"}, 1, 1, 2u, 0},
        {"other '[' and '<' lines carry nothing",
         {"<!--", "Group 1", "<x>", "[x]", "</>", "[y]", "<z>", "a 1 5"},
         1,
         1,
         1u,
         5},
        {"leading blanks", {"  Group 1", "</>", " a 1 5"}, 1, 1, 1u, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        // Load clears the groups first, so the one table can serve all rows without entries
        // carrying over.
        LoadLines(c.lines);
        EXPECT_EQ(Count(c.nGroup), c.nCount);
        // Lookup answers 0 for a missing entry, so the rows expecting 0 rely on the count above to
        // tell what was kept.
        EXPECT_EQ(m_table.GetGroup(c.nGroup)->Lookup(c.nNameCrc), c.nContentCrc);
    }
}

TEST_F(FileCodeTable, LongNamesAreCut) {
    // The cut is made inside the name's own field, so the 1 and 2 after it are still read; finding
    // the entry by name CRC 1 proves that.
    LoadLines({"Group 1", "</>", std::string(300, 'n') + " 1 2"});
    const FileCodeEntry* pEntry = m_table.GetGroup(1)->Find(1);
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(std::string(pEntry->Name), std::string(254, 'n'));
}

TEST_F(FileCodeTable, ChecksFailUnlessTheListedContentsMatch) {
    ASSERT_TRUE(m_tree.WriteFile("Data/Cable.dat", "cable points"));
    ASSERT_TRUE(m_tree.WriteFile("Data/Empty.dat", ""));
    // The 12 is the text's length without its NUL, matching the bytes written to the file.
    const uint32_t nCable = UpdateCrc32(0, "cable points", 12);
    // "Gone.dat" is never written, yet its listed CRC is the very value CheckFile reports for an
    // unreadable file. The CRCs therefore agree, and only the separate read result keeps the check
    // false. "Empty.dat" is the opposite case: 0 is a real CRC there and must be accepted.
    formats::FileCodeGroup group{5,
                                 {{"Cable.dat", NameCrc32("Cable.dat"), nCable},
                                  {"Gone.dat", NameCrc32("Gone.dat"), kUnknownCrc},
                                  {"Empty.dat", NameCrc32("Empty.dat"), 0}}};
    // The same name under another group with a CRC one higher, so the answer depends on which
    // group is asked.
    formats::FileCodeGroup wrong{6, {{"Cable.dat", NameCrc32("Cable.dat"), nCable + 1}}};
    std::string stored;
    ASSERT_TRUE(formats::WriteFileCodes({group, wrong}, kDataTableKey, stored));
    LoadBytes(stored);
    ASSERT_TRUE(SetCurrentDirectoryA(Win("Data").c_str()));
    // Empty and unlisted: its CRC of 0 equals what Lookup would return for a missing entry, so a
    // check built on Lookup instead of Find would wrongly confirm it.
    ASSERT_TRUE(m_tree.WriteFile("Data/Other.dat", ""));
    // nCheckedContent is expected even where bExpect is false, since CheckFile fills pChecked
    // before it looks at the group.
    struct Case {
        const char* szWhat;
        int nGroup;
        const char* szName;
        bool bExpect;
        uint32_t nCheckedContent;
    };
    const Case cases[] = {
        {"listed and unchanged", 5, "Cable.dat", true, nCable},
        {"listed empty file", 5, "Empty.dat", true, 0},
        {"listed with another CRC", 6, "Cable.dat", false, nCable},
        {"group no line filled", 4, "Cable.dat", false, nCable},
        {"group out of range", 11, "Cable.dat", false, nCable},
        {"negative group", -1, "Cable.dat", false, nCable},
        {"unlisted name, even with CRC 0", 5, "Other.dat", false, 0},
        {"unreadable file listed with 23", 5, "Gone.dat", false, kUnknownCrc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        FileCodeEntry checked;
        // The 123 goes to the unused second argument, where the other calls pass 0; it must make
        // no difference.
        EXPECT_EQ(m_table.CheckFile(c.nGroup, 123, c.szName, c.szName, &checked), c.bExpect);
        EXPECT_STREQ(checked.Name, c.szName);
        EXPECT_EQ(checked.NameCrc, NameCrc32(c.szName));
        EXPECT_EQ(checked.ContentCrc, c.nCheckedContent);
    }
    FileCodeEntry checked;
    // With both pointers null the check still fills the result, giving 23 for each CRC.
    EXPECT_FALSE(m_table.CheckFile(5, 0, nullptr, nullptr, &checked));
    EXPECT_EQ(checked.NameCrc, kUnknownCrc);
    EXPECT_EQ(checked.ContentCrc, kUnknownCrc);
}

TEST_F(FileCodeTable, MissingOrDamagedListLeavesTheGroupsEmpty) {
    ASSERT_TRUE(m_tree.WriteFile("Data/Cable.dat", "x"));
    ASSERT_TRUE(SetCurrentDirectoryA(Win("Data").c_str()));
    const uint32_t nCrc = FileCrc32("Cable.dat");
    const std::string strEntry =
        "Cable.dat " + std::to_string(NameCrc32("Cable.dat")) + " " + std::to_string(nCrc);
    // Shows first that this entry, read intact, confirms the file, so the failures that follow
    // come from the list and not from the file or its CRC.
    LoadLines({"Group 5", "</>", strEntry});
    ASSERT_TRUE(m_table.CheckFile(5, 0, "Cable.dat", "Cable.dat"));

    // A fresh table is needed because Load with a null file returns before clearing; m_table would
    // keep the entry just loaded.
    CFileCodeTable missing;
    missing.Load(nullptr, kDataTableKey);  // the start-up found no file
    for (int nGroup = 0; nGroup < kFileCodeGroupCount; ++nGroup)
        EXPECT_EQ(missing.GetGroup(nGroup)->GetCount(), 0);
    EXPECT_FALSE(missing.CheckFile(5, 0, "Cable.dat", "Cable.dat"));

    std::string stored;
    // The intact list that several cases below cut, extend or put something in front of.
    ASSERT_TRUE(formats::WriteKeyedLines({"Group 5", "</>", strEntry}, kDataTableKey, stored));
    struct Case {
        const char* szWhat;
        std::string bytes;
        int nCount;
    };
    // Damage costs only what it touches or precedes. Dropping the last six stored characters
    // spoils the single entry line, giving 0, while one stray digit after a complete list leaves
    // its entry in place, giving 1. An overlong first line hides the intact list behind it, giving
    // 0.
    const Case cases[] = {
        {"plain text read with the key", "Group 5\n</>\n" + strEntry + "\n", 0},
        {"cut inside the entry line", stored.substr(0, stored.size() - 6), 0},
        {"odd digit count", stored + "4", 1},
        {"lower-case digits", formats::EncipherKeyedText("Group 5\n</>\n", kDataTableKey) + "zz7f0a", 0},
        {"empty file", "", 0},
        {"8192-character line first",
         formats::EncipherKeyedText(std::string(8192, 'x'), kDataTableKey) + stored, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        LoadBytes(c.bytes);
        // m_table already holds an entry before the first case and again after the odd-digit one,
        // so a count of 0 also shows that Load dropped the old entries.
        EXPECT_EQ(Count(5), c.nCount);
    }
}

}  // namespace
