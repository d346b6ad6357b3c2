#include "game/wordfilter/WordFilter.h"

#include "engine/file/DataFolders.h"
#include "game/datakey/DataTableKey.h"
#include "game/filecodes/Crc32.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/ContentTree.h"
#include "tools/kvcontent/formats/FileCodesWriter.h"
#include "tools/kvcontent/formats/WordListWriter.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/text/Ansi.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::testing::TempInstallTree;

struct WordFileCloser {
    void operator()(FILE* pFile) const { std::fclose(pFile); }
};

std::string GeneratorBytes(const std::string& strName) {
    for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree()) {
        if (row.strName != strName) continue;
        std::string bytes;
        EXPECT_TRUE(row.make(bytes)) << strName;
        return bytes;
    }
    ADD_FAILURE() << "the generator has no " << strName;
    return {};
}

std::string WordList(const std::vector<std::u16string>& lines) {
    std::string bytes;
    EXPECT_TRUE(formats::WriteWordList(lines, bytes));
    return bytes;
}

// The filter's result for a text given as UTF-8 (converted to the code page first), back in UTF-8.
std::string FilterUtf8(CWordFilter& filter, const char8_t* szText) {
    filter.Reset();
    filter.Filter(platform::Ansi(szText));
    return filter.GetResult();
}

// An installation with the generator's word list and file code table, the data-folder table
// built from it, and the table loaded as the start-up loads it.
class WordFilter : public ::testing::Test {
protected:
    void SetUp() override {
        WriteData("FileCodes.bin", GeneratorBytes("FileCodes.bin"));
        WriteData("Unifilterword", GeneratorBytes("Unifilterword"));
        (void)SetupDataFolders();  // the packs may be mounted already; the folder table is rebuilt
        LoadCodes();
    }
    void WriteData(const std::string& strName, const std::string& bytes) {
        ASSERT_TRUE(m_tree.WriteFile("Data/" + strName, bytes)) << strName;
    }
    void LoadCodes() {
        std::unique_ptr<FILE, WordFileCloser> pFile(
            kv_fopen((m_tree.WindowsRoot() + "\\Data\\FileCodes.bin").c_str(), "rb"));
        ASSERT_NE(pFile, nullptr);
        m_codes.Load(pFile.get(), kDataTableKey);
    }
    // Lists new word-list bytes in the file code table as the generator would, and writes both.
    void InstallWordList(const std::string& bytes) {
        WriteData("Unifilterword", bytes);
        std::string stored;
        ASSERT_TRUE(formats::WriteFileCodes(
            {{7, {{"Unifilterword", NameCrc32("Unifilterword"), UpdateCrc32(0, bytes.data(), bytes.size())}}}},
            kDataTableKey, stored));
        WriteData("FileCodes.bin", stored);
        LoadCodes();
    }

    TempInstallTree m_tree;
    CFileCodeTable m_codes;
    CWordFilter m_filter;
};

TEST_F(WordFilter, LoadsTheGeneratorListFromTheDataFolder) {
    ASSERT_TRUE(SetCurrentDirectoryA(m_tree.WindowsRoot().c_str()));
    ASSERT_TRUE(m_filter.Load(m_codes));
    EXPECT_EQ(platform::fs::GetThreadDirectory() + "\\", std::string(g_szDataDir));

    const std::string bytes = GeneratorBytes("Unifilterword");
    int nCarriageReturns = 0;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        if (bytes[i] == '\r' && bytes[i + 1] == '\0') ++nCarriageReturns;
    EXPECT_EQ(m_filter.GetEntryCount(), nCarriageReturns);
    const std::vector<std::u16string> lines = kvcontent::WordListLines();
    ASSERT_EQ(m_filter.GetEntryCount(), static_cast<int>(lines.size()));
    for (int i = 0; i < m_filter.GetEntryCount(); ++i) EXPECT_TRUE(m_filter.GetEntry(i) == lines[i]) << i;
}

TEST_F(WordFilter, MasksListedWordsIgnoringBlanks) {
    ASSERT_TRUE(m_filter.Load(m_codes));
    const std::string strLong(93, 'x');
    struct Case {
        const char8_t* szIn;
        const char8_t* szOut;
    };
    const Case cases[] = {
        {u8"a bad day", u8"a *** day"},
        {u8"b a d", u8"***"},
        {u8"b  a   d!", u8"***!"},
        {u8"abadbad", u8"a***bad"},            // only the first occurrence of each entry
        {u8"the title", u8"the title"},        // the first line masks nothing
        {u8"very bad", u8"very ***"},          // "very bad" holds a blank and never matches
        {u8"bad worse", u8"********"},         // the blank between two masked words goes too
        {u8"  hello   world ", u8"  hello   world "},
        {u8"Bad", u8"Bad"},                    // matching keeps case
        {u8"너는 바보야", u8"너는 **야"},      // one star per syllable
        {u8"바 보", u8"**"},
        {u8"멍청이 day", u8"*** day"},
        {u8"", u8""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(reinterpret_cast<const char*>(c.szIn));
        EXPECT_EQ(FilterUtf8(m_filter, c.szIn), std::string(platform::Ansi(c.szOut)));
        // A masked double-byte syllable becomes one byte, so the result never grows.
        EXPECT_LE(std::strlen(m_filter.GetResult()), std::strlen(platform::Ansi(c.szIn)));
    }

    // Chat lines reach 99 characters: a word past the 63rd is still found.
    const std::string strLine = strLong + " a bad";
    ASSERT_EQ(strLine.size(), 99u);
    m_filter.Reset();
    m_filter.Filter(strLine.c_str());
    EXPECT_EQ(std::string(m_filter.GetResult()), strLong + " a ***");

    m_filter.Reset();
    EXPECT_STREQ(m_filter.GetResult(), "");
    m_filter.Filter(nullptr);
    EXPECT_STREQ(m_filter.GetResult(), "");
}

TEST_F(WordFilter, RefusesAListTheTableDoesNotConfirm) {
    // One byte of the list changed after the table was written.
    std::string bytes = GeneratorBytes("Unifilterword");
    bytes[4] = static_cast<char>(bytes[4] ^ 0x20);
    WriteData("Unifilterword", bytes);
    EXPECT_FALSE(m_filter.Load(m_codes));
    EXPECT_EQ(m_filter.GetEntryCount(), 0);

    CFileCodeTable empty;  // no "FileCodes.bin": every check fails
    InstallWordList(GeneratorBytes("Unifilterword"));
    EXPECT_FALSE(m_filter.Load(empty));
    EXPECT_TRUE(m_filter.Load(m_codes));

    ASSERT_EQ(kv_remove((m_tree.WindowsRoot() + "\\Data\\Unifilterword").c_str()), 0);
    EXPECT_FALSE(m_filter.Load(m_codes));
}

// The list is data of the installation, but a damaged one must still read within its limits.
TEST_F(WordFilter, BadListsReadWithinTheLimits) {
    const std::string strListed = WordList({u"title", u"bad", u"worse"});
    std::vector<std::u16string> many = {u"title"};
    for (int i = 1; i <= 5000; ++i) many.push_back(u"w" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                                    std::u16string(1, static_cast<char16_t>(u'A' + i / 26 % 26)) +
                                                    std::u16string(1, static_cast<char16_t>(u'A' + i / 676)));
    struct Case {
        const char* szWhat;
        std::string bytes;
        int nEntries;
        const char* szIn;
        const char* szOut;
    };
    const std::u16string strLongWord(100, u'q');
    const Case cases[] = {
        {"no byte-order mark: only the title loses its first letter", strListed.substr(2), 3, "a bad", "a ***"},
        {"odd byte count", strListed + "x", 3, "worse", "*****"},
        {"no final CR LF: the last line is not an entry", strListed.substr(0, strListed.size() - 4), 2, "worse",
         "worse"},
        {"words of a line joined by one blank", WordList({u"t", u"very  bad", u"bad"}), 3, "very bad", "very ***"},
        {"a word cut at 63 characters", WordList({u"t", strLongWord}), 2, "qq", "qq"},
        {"more than 4096 lines: the rest is not read", WordList(many), 4096, "wCAC wSBG", "**** wSBG"},
        {"empty lines stay entries", WordList({u"t", u"", u"", u"bad"}), 4, "bad", "***"},
        {"CR only", std::string("\xFF\xFE\r\0\r\0", 6), 2, "bad", "bad"},
        {"empty file", "", 0, "bad", "bad"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        InstallWordList(c.bytes);
        ASSERT_TRUE(m_filter.Load(m_codes));
        EXPECT_EQ(m_filter.GetEntryCount(), c.nEntries);
        for (int i = 0; i < m_filter.GetEntryCount(); ++i) EXPECT_LE(m_filter.GetEntry(i).size(), 63u);
        m_filter.Reset();
        m_filter.Filter(c.szIn);
        EXPECT_STREQ(m_filter.GetResult(), c.szOut);
    }
    // The 63 characters kept of a long word still mask.
    InstallWordList(WordList({u"t", strLongWord}));
    ASSERT_TRUE(m_filter.Load(m_codes));
    m_filter.Reset();
    m_filter.Filter(std::string(70, 'q').c_str());
    EXPECT_EQ(std::string(m_filter.GetResult()), std::string(63, '*') + std::string(7, 'q'));
}

// Texts come from players: a bad double-byte sequence must neither be read past nor grow the
// result. Each text sits in a buffer of exactly its size, so a read past it is caught.
TEST_F(WordFilter, BadMultiByteTextStaysInsideItsBuffer) {
    ASSERT_TRUE(m_filter.Load(m_codes));
    const std::string bad = std::string(platform::Ansi(u8"바보")) + "bad";
    const std::string texts[] = {"\xB9", "ab\xB9", "bad\xB9", "\xB9\x20" "bad", "\xFF\xFF", bad + "\xB9"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        auto pCopy = std::make_unique<char[]>(text.size() + 1);
        std::memcpy(pCopy.get(), text.c_str(), text.size() + 1);
        m_filter.Reset();
        m_filter.Filter(pCopy.get());
        EXPECT_LE(std::strlen(m_filter.GetResult()), text.size());
        EXPECT_EQ(std::string(m_filter.GetResult()).find("bad"), std::string::npos);
    }
    m_filter.Reset();
    m_filter.Filter("ab\xB9");
    EXPECT_STREQ(m_filter.GetResult(), "ab?");
}

}  // namespace
