/*
 * Damages a good one-entry pack in many ways and checks that each fault is caught at the expected
 * step with the expected message. The fixture writes the pack once per test and keeps its bytes;
 * cases change a copy, write it out and open it as a CPackFile. Faults in the header or directory
 * must stop the open, while faults inside the blocks show up only when the entry is extracted or
 * read. Refusals must also leave nothing behind: no entries, no partial file and no folder.
 */
#include "engine/file/CompressFile.h"
#include "engine/file/DataManager.h"
#include "engine/file/PackFile.h"
#include "engine/file/tests/PackTestSupport.h"
#include "engine/testing/PackWriter.h"

#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <kv/fs/FileOps.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace packtest;

namespace {

// A tiny block size lets 40 bytes span several blocks: 40 / 16 + 1 = 3.
constexpr int kB = 16;
constexpr int kRaw = 40;  // three blocks: 16, 16 and 8 bytes

// Holds the good pack in memory so that cases can derive damaged copies from it. Byte positions
// used by the tests rely on the pack having exactly one entry.
class PackDamaged : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string src = Win("Data\\x.txt");
        ASSERT_TRUE(WriteBytes(src, TextBytes(kRaw)));
        const std::string path = Win("Data\\good.fpk");
        ASSERT_EQ(formats::WritePack(path.c_str(), {{src, "x.txt"}}, kB), CError::Success());
        ASSERT_TRUE(ReadBytes(path, m_good));
        // Counting back from the end: S takes the last 4 bytes, the raw size the 4 before it, and
        // the packed size starts 12 from the end. This finds the right field because the only
        // record is also the last one.
        m_nPacked = GetLE32(m_good, m_good.size() - 12);  // the record ends with packed and raw, then S
    }

    std::string Win(const std::string& relative) const { return m_tree.WindowsRoot() + "\\" + relative; }

    platform::testing::TempInstallTree m_tree;
    std::string m_good;
    // Packed size of the whole entry, including the 8 bytes of lengths in front of each block.
    // Directory cases reuse it so that only the field under test is wrong.
    int32_t m_nPacked = 0;
};

TEST_F(PackDamaged, MagicIsComparedIgnoringCase) {
    struct Case {
        const char* szWhat;
        std::string magic;  // 16 bytes replacing the header's first field
        bool bAccepted;
    };
    // The explicit length 16 matters: without it the string would end at the first zero byte, and
    // the replacement would shift the rest of the header.
    const Case cases[] = {
        {"as written", std::string("Pavok Pack File\0", 16), true},
        {"upper case", std::string("PAVOK PACK FILE\0", 16), true},
        {"lower case", std::string("pavok pack file\0", 16), true},
        {"one letter changed", std::string("Pavok Pack Filf\0", 16), false},
        {"first letter changed", std::string("Qavok Pack File\0", 16), false},
        {"no terminator", std::string("Pavok Pack FileX", 16), false},
        {"cut short", std::string("Pavok Pack\0\0\0\0\0\0", 16), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        std::string bytes = m_good;
        bytes.replace(0, 16, c.magic);
        const std::string path = Win("Data\\magic.fpk");
        ASSERT_TRUE(WriteBytes(path, bytes));
        CPackFile pack;
        const CError result = pack.open(path.c_str());
        if (c.bAccepted) {
            EXPECT_EQ(result, CError::Success()) << result.m_szMessage;
            // The lookup uses upper case though the entry was stored as "x.txt", so this also
            // checks that names are found regardless of case.
            ASSERT_NE(pack.findEntry("X.TXT"), nullptr);
        } else {
            EXPECT_EQ(result.m_nCode, 1);
            EXPECT_STREQ(result.m_szMessage, "CPackFile::loadHeader input file its not a  pack file.");
            // A failed open must leave the entry list empty, so a caller that walks it finds
            // nothing.
            EXPECT_EQ(pack.m_pFirstEntry, nullptr);
        }
    }
    CPackFile missing;
    const CError result = missing.open(Win("Data\\absent.fpk").c_str());
    EXPECT_STREQ(result.m_szMessage, "CPackFile::loadFromFile couldn't open input file");
}

TEST_F(PackDamaged, DamagedPacksAreRefusedWithTheirReason) {
    // The step at which a case must fail. kOpen: open refuses it. kExtract: open succeeds, then
    // extraction and reading fail. kOpensOnly: only the open is checked and extraction is not
    // tried. kAccepted: everything works.
    enum class Stage { kAccepted, kOpensOnly, kOpen, kExtract };
    struct Case {
        const char* szWhat;
        std::function<std::string(const std::string&)> damage;
        Stage stage;
        const char* szReason;  // part of the message
    };
    const int32_t P = m_nPacked;
    // Overwrites one 32-bit little-endian field at a fixed position. Offsets used below: 28 is the
    // entry count, 32 the block size, 48 the first block's raw length and 52 its packed length.
    auto patch = [](std::size_t at, int32_t v) {
        return [at, v](const std::string& good) {
            std::string bytes = good;
            PutLE32(bytes, at, v);
            return bytes;
        };
    };
    // Replaces the directory, so one record can lie about its name, offset or sizes while the
    // block data remains good.
    auto directory = [](std::string record) {
        return [record](const std::string& good) { return WithDirectory(good, record); };
    };
    // The same 40 bytes cut into blocks of the given raw lengths, each a good zlib stream.
    auto reblocked = [](std::vector<uint32_t> lengths) {
        // Keeps the 48 header bytes, so the block size stays 16 whatever the lengths given. The
        // sum of the lengths must stay 40, or the copy would read past the raw text.
        return [lengths](const std::string& good) {
            const std::string raw = TextBytes(kRaw);
            std::string body;
            std::size_t nAt = 0;
            for (uint32_t n : lengths) {
                uint8_t packed[kB + 12];
                // Goes in as the buffer's capacity, 28 bytes, and comes back as the size used, so
                // it has to be set again for each block. On failure the case yields an empty file,
                // which open refuses, so the test cannot pass by accident.
                uint32_t p = sizeof packed;
                if (CDataManager::compressBlock(packed, &p,
                                                reinterpret_cast<const uint8_t*>(raw.data() + nAt),
                                                n) != CError::Success())
                    return std::string();
                body += LE32(static_cast<int32_t>(n)) + LE32(static_cast<int32_t>(p));
                body.append(reinterpret_cast<const char*>(packed), p);
                nAt += n;
            }
            // Offset 49 is byte 48 counted from one. The packed size is taken from the rebuilt
            // body, because new block lengths change it and m_nPacked would no longer fit.
            const std::string directory = Record("x.txt", 49, static_cast<int32_t>(body.size()), kRaw);
            return good.substr(0, 48) + body + directory + LE32(static_cast<int32_t>(directory.size()));
        };
    };
    // Each case should break one rule only, or an earlier check could answer with another reason.
    // A raw size of 41 still needs 41 / 16 + 1 = 3 blocks, so it passes open and fails on
    // inflating. A raw size of 16000 would need 1001 blocks, which the packed size cannot hold, so
    // open refuses it.
    const Case cases[] = {
        {"the good pack", [](const std::string& g) { return g; }, Stage::kAccepted, ""},
        {"the good layout built again", reblocked({16, 16, 8}), Stage::kAccepted, ""},
        // Inflates to the right 40 bytes, but the reader finds byte 16 in the second block.
        {"a short block before the last", reblocked({8, 16, 16}), Stage::kExtract, "damaged block"},
        {"a short block in the middle", reblocked({16, 8, 16}), Stage::kExtract, "damaged block"},
        {"an empty block after the last", reblocked({16, 16, 8, 0}), Stage::kExtract, "damaged block"},
        {"bad magic", [](const std::string& g) { return "Q" + g.substr(1); }, Stage::kOpen,
         "not a  pack file"},
        {"zero-length file", [](const std::string&) { return std::string(); }, Stage::kOpen,
         "shorter than its header"},
        {"B = 0", patch(32, 0), Stage::kOpen, "block size 0 outside"},
        {"B = 2^31 - 1", patch(32, 2147483647), Stage::kOpen, "block size 2147483647 outside"},
        {"negative count", patch(28, -1), Stage::kOpen, "entry count -1"},
        {"count beyond what S can hold", patch(28, 1000), Stage::kOpen, "cannot fit"},
        {"S beyond the file",
         [](const std::string& g) {
             std::string b = g;
             // S now equals the file's full size, so a directory that long, ending before S, would
             // have to start 4 bytes before the file does.
             PutLE32(b, b.size() - 4, static_cast<int32_t>(b.size()));
             return b;
         },
         Stage::kOpen, "points outside the file"},
        {"negative S",
         [](const std::string& g) {
             std::string b = g;
             PutLE32(b, b.size() - 4, -1);
             return b;
         },
         Stage::kOpen, "points outside the file"},
        {"cut inside a block", [](const std::string& g) { return g.substr(0, 60); }, Stage::kOpen,
         "damaged pack"},
        {"cut inside the directory", [](const std::string& g) { return g.substr(0, g.size() - 10); },
         Stage::kOpen, "damaged pack"},
        // The longest name a record may hold; extracting it would pass the 259-character path limit.
        {"253-character name", directory(Record(std::string(253, 'n'), 49, P, kRaw)), Stage::kOpensOnly, ""},
        {"254-character name", directory(Record(std::string(254, 'n'), 49, P, kRaw)), Stage::kOpen,
         "without a line feed within 254"},
        {"300-character name", directory(Record(std::string(300, 'n'), 49, P, kRaw)), Stage::kOpen,
         "without a line feed within 254"},
        {"empty name", directory(Record("", 49, P, kRaw) + "x"), Stage::kOpen,
         "empty entry name"},  // padded to 14 bytes
        {"NUL in a name", directory(Record(std::string("x\0y", 3), 49, P, kRaw)), Stage::kOpen, "NUL"},
        {"..\\..\\evil.txt", directory(Record("..\\..\\evil.txt", 49, P, kRaw)), Stage::kOpen,
         "leaves the folder"},
        {"C:\\evil.txt", directory(Record("C:\\evil.txt", 49, P, kRaw)), Stage::kOpen, "leaves the folder"},
        {"\\evil.txt", directory(Record("\\evil.txt", 49, P, kRaw)), Stage::kOpen, "leaves the folder"},
        {"a/../../evil.txt", directory(Record("a/../../evil.txt", 49, P, kRaw)), Stage::kOpen,
         "leaves the folder"},
        {"name ending in a separator", directory(Record("Sub\\", 49, P, kRaw)), Stage::kOpen,
         "names no file"},
        {"two separators in a row", directory(Record("Sub\\\\x.txt", 49, P, kRaw)), Stage::kOpen,
         "names no file"},
        {"slash ending a name", directory(Record("Sub/x.txt/", 49, P, kRaw)), Stage::kOpen, "names no file"},
        {"damaged entry in sub-folders", directory(Record("Sub\\Deeper\\x.txt", 49, P, kRaw + 1)),
         Stage::kExtract, "does not inflate to 41 bytes"},
        {"offset inside the header", directory(Record("x.txt", 48, P, kRaw)), Stage::kOpen,
         "outside the bodies"},
        {"negative offset", directory(Record("x.txt", -5, P, kRaw)), Stage::kOpen, "outside the bodies"},
        {"packed size into the directory", directory(Record("x.txt", 49, P + 1, kRaw)), Stage::kOpen,
         "outside the bodies"},
        {"negative raw size", directory(Record("x.txt", 49, P, -1)), Stage::kOpen, "outside the bodies"},
        {"more blocks than the packed size holds", directory(Record("x.txt", 49, P, kB * 1000)), Stage::kOpen,
         "blocks in"},
        {"n > B", patch(48, kB + 1), Stage::kExtract, "damaged block"},
        {"p > B + 12", patch(52, kB + 13), Stage::kExtract, "damaged block"},
        {"corrupted zlib stream",
         [](const std::string& g) {
             std::string b = g;
             // 48 header bytes, 8 bytes of block lengths, then the fourth byte of the first zlib
             // stream. XOR with a nonzero value always changes the byte, and both lengths stay
             // valid, so only inflating can notice.
             b[48 + 8 + 3] = static_cast<char>(b[48 + 8 + 3] ^ 0x5A);
             return b;
         },
         Stage::kExtract, "damaged block"},
        {"raw size one more than the blocks hold", directory(Record("x.txt", 49, P, kRaw + 1)),
         Stage::kExtract, "does not inflate to 41 bytes"},
    };

    const std::string outFolder = Win("System\\Out");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        const std::string path = Win("Data\\damaged.fpk");
        ASSERT_TRUE(WriteBytes(path, c.damage(m_good)));
        CPackFile pack;
        const CError opened = pack.open(path.c_str());
        if (c.stage == Stage::kOpen) {
            EXPECT_EQ(opened.m_nCode, 1);
            EXPECT_NE(std::string(opened.m_szMessage).find(c.szReason), std::string::npos)
                << opened.m_szMessage;
            // Stopping here matters: with no entry there is nothing to extract, and the code below
            // uses the first entry.
            EXPECT_EQ(pack.m_pFirstEntry, nullptr) << "a refused pack contributes no entries";
            continue;
        }
        ASSERT_EQ(opened, CError::Success()) << opened.m_szMessage;
        if (c.stage == Stage::kOpensOnly) {
            ASSERT_NE(pack.m_pFirstEntry, nullptr);
            // The name must arrive whole; a cut name would be shorter than 253.
            EXPECT_EQ(std::strlen(pack.m_pFirstEntry->m_szName), 253u);
            continue;
        }
        CPackEntry* pEntry = pack.m_pFirstEntry;
        ASSERT_NE(pEntry, nullptr);
        const std::string target = outFolder + "\\" + pEntry->m_szName;
        // The entry is tried both ways, extracted to disk and read straight from the pack, because
        // both must reject the same damage.
        const CError extracted = pack.extractEntry(pEntry, outFolder.c_str());
        CCompressFile reader;
        const CError init = reader.initialize(nullptr, &pack, pEntry);
        // One byte more than the good content: the good pack must return 40 when asked for 41, and
        // an entry claiming 41 bytes is asked for all of them.
        char buffer[kRaw + 1];
        const int nRead = reader.read(sizeof buffer, buffer);
        if (c.stage == Stage::kAccepted) {
            EXPECT_EQ(extracted, CError::Success()) << extracted.m_szMessage;
            EXPECT_TRUE(Exists(target));
            EXPECT_EQ(init, CError::Success());
            EXPECT_EQ(nRead, kRaw);
        } else {
            EXPECT_EQ(extracted.m_nCode, 1);
            EXPECT_NE(std::string(extracted.m_szMessage).find(c.szReason), std::string::npos)
                << extracted.m_szMessage;
            EXPECT_FALSE(Exists(target)) << "no half copy may remain";
            EXPECT_FALSE(Exists(outFolder)) << "the folders made for the entry go with it";
            // Either initialize refuses the entry or the first read returns -1. A plain 0 after a
            // successful initialize would look like an empty file, so it fails here.
            EXPECT_TRUE(init.m_nCode == 1 || nRead == -1) << "a damaged entry must not read as data";
            EXPECT_LE(nRead, 0);
        }
        (void)reader.finalize();
        (void)DeleteFileA(target.c_str());
        (void)RemoveDirectoryA(outFolder.c_str());  // each extraction starts without it
    }
    // From System\Out, "..\..\evil.txt" would land in the root and "..\evil.txt" in System, so
    // both places are checked after the loop.
    EXPECT_FALSE(Exists(Win("evil.txt")));
    EXPECT_FALSE(Exists(Win("System\\evil.txt")));
}

// Shows that extractEntry does not rely on open having checked the name. The pack is opened
// normally, then its entry is renamed in memory before each call.
TEST_F(PackDamaged, ExtractionRefusesNamesOutsideTheFolder) {
    const std::string path = Win("Data\\good.fpk");
    CPackFile pack;
    ASSERT_EQ(pack.open(path.c_str()), CError::Success());
    CPackEntry* pEntry = pack.m_pFirstEntry;
    ASSERT_NE(pEntry, nullptr);
    const std::string outFolder = Win("System\\Out");
    // Entries made in memory skip the directory checks; extraction checks again.
    struct Case {
        const char* szName;
        const char* szReason;
    };
    // "Out2\..\..\evil.txt" goes down one level and up two, so it ends in System although it
    // starts inside the folder. Looking only at the start of a name would miss it.
    const Case cases[] = {
        {"..\\evil.txt", "leaves the folder"}, {"Out2\\..\\..\\evil.txt", "leaves the folder"},
        {"Z:\\evil.txt", "leaves the folder"}, {"\\evil.txt", "leaves the folder"},
        {"evil\\", "names no file"},           {"Sub\\\\evil.txt", "names no file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        // Only the name changes; offset and sizes remain those of the good entry, so a refusal can
        // come only from the name.
        std::snprintf(pEntry->m_szName, sizeof pEntry->m_szName, "%s", c.szName);
        const CError result = pack.extractEntry(pEntry, outFolder.c_str());
        EXPECT_EQ(result.m_nCode, 1);
        EXPECT_NE(std::string(result.m_szMessage).find(c.szReason), std::string::npos) << result.m_szMessage;
    }
    EXPECT_FALSE(Exists(Win("System\\evil.txt")));
    EXPECT_FALSE(Exists(Win("evil.txt")));
    EXPECT_FALSE(Exists(outFolder)) << "nothing is created before the check";
}

}  // namespace
