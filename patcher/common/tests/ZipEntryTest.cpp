/*
 * Exercises three pieces that archive reading builds on: a buffer that owns its bytes, an entry
 * header that keeps its name in such a buffer, and an allocator that records its blocks in a list.
 * A header is filled with the stored name and flag before ConvertName runs, and the results are
 * then read from GetFileName and m_bNameUnusable. The allocator case passes one list from call to
 * call, since that list decides what may be freed.
 */
#include "patcher/common/ZipAlloc.h"
#include "patcher/common/ZipBuffer.h"
#include "patcher/common/ZipEntryHeader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(ZipBuffer, CopiesAreDeepAndAllocateKeepsASameSizedBlock) {
    CZipBuffer a;
    a.Allocate(4, true);
    EXPECT_EQ(std::memcmp(a.GetBuffer(), "\0\0\0\0", 4), 0);
    std::memcpy(a.GetBuffer(), "abcd", 4);
    const char* pBefore = a.GetBuffer();
    a.Allocate(4);
    EXPECT_EQ(a.GetBuffer(), pBefore) << "same length: same block and bytes";
    EXPECT_EQ(std::memcmp(a.GetBuffer(), "abcd", 4), 0);
    CZipBuffer b = a;
    b.GetBuffer()[0] = 'X';
    EXPECT_EQ(a.GetBuffer()[0], 'a') << "the copy has its own bytes";
    a.Allocate(0);
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetBuffer(), nullptr);
    CZipEntryHeader header;
    EXPECT_EQ(header.m_uMethod, 8);
    EXPECT_EQ(header.m_uExternalAttr, 0x20u);
    // b holds Xbcd here, so the header's name and its copy both have b as their second byte until
    // the header's own is changed.
    header.m_pszFileName = b;
    const CZipEntryHeader copy = header;
    header.m_pszFileName.GetBuffer()[1] = 'Y';
    EXPECT_EQ(copy.m_pszFileName.GetBuffer()[1], 'b') << "header copies are deep";
}

// Names as the directory turns them into the ANSI code page (CP949 by default): UTF-8 when flag
// bit 11 says so, kept as they are otherwise, and marked unusable when they do not convert.
TEST(ZipEntryHeader, NamesConvertByTheirFlag) {
    const struct {
        const char* szWhat;
        std::string stored;
        bool bUtf8;
        std::string name;
        bool bUnusable;
    } cases[] = {
        {"CP949 bytes kept", "System/\x81\x41.txt", false, "System\\\x81\x41.txt", false},
        {"CP949 bytes that are no UTF-8, unflagged", "\xC6\xD0.txt", false, "\xC6\xD0.txt", false},
        {"UTF-8 Hangul", "\xED\x8C\xA8\xEC\xB9\x98/\xED\x95\x9C.txt", true, "\xC6\xD0\xC4\xA1\\\xC7\xD1.txt",
         false},
        {"UTF-8 ASCII", "a/b.txt", true, "a\\b.txt", false},
        {"UTF-8 outside CP949", "caf\xC3\xA9.txt", true, "caf?.txt", true},
        {"UTF-8 outside the BMP", "\xF0\x9F\x98\x80.txt", true, "?.txt", true},
        {"no valid UTF-8", "\xC6\xD0.txt", true, "??.txt", true},
    };
    for (const auto& c : cases) {
        CZipEntryHeader header;
        header.m_uFlag = c.bUtf8 ? CZipEntryHeader::kFlagUtf8Name : 0;
        // The stored name is sized by its byte count and copied without a terminator, so the
        // buffer must be allocated before the copy.
        header.m_pszFileName.Allocate(static_cast<uint32_t>(c.stored.size()));
        std::memcpy(header.m_pszFileName.GetBuffer(), c.stored.data(), c.stored.size());
        header.ConvertName();
        EXPECT_EQ(std::string(header.GetFileName().GetString(), header.GetFileName().GetLength()), c.name)
            << c.szWhat;
        EXPECT_EQ(header.m_bNameUnusable, c.bUnusable) << c.szWhat;
    }
}

TEST(ZipAlloc, BlocksAreListedAndFreedOnce) {
    CZipAllocList list;
    void* p = ZipAlloc(&list, 3, 100);
    ASSERT_NE(p, nullptr);
    void* q = ZipAlloc(&list, 1, 1);
    ASSERT_EQ(list.size(), 2u);
    int iForeign = 0;
    ZipFree(&list, &iForeign);  // not in the list: left alone
    EXPECT_EQ(list.size(), 2u);
    ZipFree(&list, p);
    EXPECT_EQ(list.size(), 1u);
    // With p gone, q has moved up to the first place.
    EXPECT_EQ(list[0], q);
    ZipFreeAll(list);
    EXPECT_TRUE(list.empty());
    // Without a list to record the block in, no block is handed out.
    EXPECT_EQ(ZipAlloc(nullptr, 1, 1), nullptr);
}

}  // namespace
