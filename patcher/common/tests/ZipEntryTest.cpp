#include "patcher/common/ZipAlloc.h"
#include "patcher/common/ZipBuffer.h"
#include "patcher/common/ZipEntryHeader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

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
    header.m_pszFileName = b;
    const CZipEntryHeader copy = header;
    header.m_pszFileName.GetBuffer()[1] = 'Y';
    EXPECT_EQ(copy.m_pszFileName.GetBuffer()[1], 'b') << "header copies are deep";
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
    EXPECT_EQ(list[0], q);
    ZipFreeAll(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(ZipAlloc(nullptr, 1, 1), nullptr);
}

}  // namespace
