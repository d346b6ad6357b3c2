/*
 * Checks the file search calls: which names a pattern matches, in what order they come, which
 * error ends a search and what the find data holds. Most tests write files into the fixture's tree
 * and compare the whole list from ListNames, so a missing, extra or misplaced name fails alike. A
 * search is opened by FindFirstFileA, which already delivers the first match, continued by
 * FindNextFileA until it returns false, and then closed.
 */
#include <kv/base/LastError.h>
#include <kv/fs/Find.h>

#include "FsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using PlatformFind = FsTreeTest;

// Every name a search returns, in order; an empty list when FindFirstFileA fails.
std::vector<std::string> ListNames(const char* pattern, DWORD* pError = nullptr) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    SetLastError(0);
    HANDLE h = FindFirstFileA(pattern, &data);
    if (h == INVALID_HANDLE_VALUE) {
        // Here the error tells why nothing was found; after a search that ran to its end it is the
        // one that stopped FindNextFileA.
        if (pError) *pError = GetLastError();
        return names;
    }
    // The first name is already in data, so it is stored before the next one is asked for.
    do names.emplace_back(data.cFileName);
    while (FindNextFileA(h, &data));
    // Read before FindClose, so that closing the handle cannot affect the reported error.
    if (pError) *pError = GetLastError();
    EXPECT_TRUE(FindClose(h));
    return names;
}

TEST_F(PlatformFind, ListsMatchesSortedByNameIgnoringCase) {
    for (const char* name :
         {"Data/b.pak", "Data/A.PAK", "Data/a2.pak", "Data/c.txt", "Data/readme", "Data/Sub/x.pak"})
        Write(name, "x");
    using Names = std::vector<std::string>;
    struct Case {
        const char* szPattern;
        Names expected;
    };
    // Case is folded for sorting, so "Sub" comes after "readme", where plain byte order would put
    // it before. "A.PAK" precedes "a2.pak" because '.' sorts below '2'. "*.*" also takes "readme",
    // which has no dot, and files in Sub are not listed from Data.
    const Case cases[] = {
        {"data\\*.pak", Names{"A.PAK", "a2.pak", "b.pak"}},
        {"Data/?.PAK", Names{"A.PAK", "b.pak"}},
        {"DATA\\*", Names{".", "..", "A.PAK", "a2.pak", "b.pak", "c.txt", "readme", "Sub"}},
        {"Data\\*.*", Names{".", "..", "A.PAK", "a2.pak", "b.pak", "c.txt", "readme", "Sub"}},
        {"Data\\a*", Names{"A.PAK", "a2.pak"}},
        {"Data\\C.TXT", Names{"c.txt"}},
        {"Data\\sub\\*.pak", Names{"x.pak"}},
    };
    for (const Case& c : cases) {
        DWORD dwError = 0;
        EXPECT_EQ(ListNames(c.szPattern, &dwError), c.expected) << c.szPattern;
        EXPECT_EQ(dwError, ERROR_NO_MORE_FILES) << c.szPattern;
    }
}

// '?' takes a two-byte character whole, and a letter of the pattern never meets a trail byte.
TEST_F(PlatformFind, TwoByteCharactersAreOneCharacterEach) {
    for (const char* name :
         {"Han/\x81\x41.pak", "Han/\x81\x61.pak", "Han/ab.pak", "Han/\x81\x41\x81\x61.pak"})
        Write(name, "x");
    using Names = std::vector<std::string>;
    const struct {
        const char* szPattern;
        Names expected;
    } cases[] = {
        {"han\\?.PAK", Names{"\x81\x41.pak", "\x81\x61.pak"}},
        {"Han\\??.pak", Names{"ab.pak", "\x81\x41\x81\x61.pak"}},
        {"Han\\\x81\x41.pak", Names{"\x81\x41.pak"}},
        {"Han\\*\x81\x61*", Names{"\x81\x41\x81\x61.pak", "\x81\x61.pak"}},
        {"Han\\*A.pak", Names{}},  // "A" is no character of "\x81\x41.pak"
        {"Han\\?a.pak", Names{}},
    };
    for (const auto& c : cases) EXPECT_EQ(ListNames(c.szPattern), c.expected) << c.szPattern;
}

TEST_F(PlatformFind, ReportsMissingFoldersAndEmptyResultsApart) {
    DWORD dwError = 0;
    EXPECT_TRUE(ListNames("Nothing\\*.pak", &dwError).empty());
    EXPECT_EQ(dwError, ERROR_PATH_NOT_FOUND);
    // Data exists but holds no match, which is a different error from a missing folder.
    EXPECT_TRUE(ListNames("Data\\*.pak", &dwError).empty());
    EXPECT_EQ(dwError, ERROR_FILE_NOT_FOUND);
    WIN32_FIND_DATAA data;
    EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &data));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(PlatformFind, FillsAttributesAndSize) {
    Write("Maps/level.map", std::string(1234, 'm'));
    WIN32_FIND_DATAA data;
    // A pattern without a folder searches the thread's current directory, here the root of the
    // tree.
    HANDLE h = FindFirstFileA("*", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    bool bSawMaps = false;
    do {
        if (std::string(data.cFileName) == "Maps") {
            bSawMaps = true;
            EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        }
    } while (FindNextFileA(h, &data));
    EXPECT_TRUE(FindClose(h));
    EXPECT_TRUE(bSawMaps);

    // The pattern has no wildcard and another case, yet the find data carries the name as stored
    // on disk.
    h = FindFirstFileA("maps\\LEVEL.MAP", &data);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, "level.map");
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(data.nFileSizeLow, 1234u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    // A time after 2000 (in 100 ns ticks since 1601) shows the epoch shift was applied.
    const uint64_t ticks = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                           data.ftLastWriteTime.dwLowDateTime;
    // Without the shift, a present-day time is about 1.7e16 ticks since 1970 and falls below this
    // bound; with it, the value is about 1.3e17.
    EXPECT_GT(ticks, 125911584000000000ULL);
    EXPECT_TRUE(FindClose(h));
}

}  // namespace
