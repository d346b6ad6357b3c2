#include "net/data/WriteLog.h"

#include <kv/testing/FakeClock.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A stream that writes into memory, so nothing touches the disk.
class CMemoryStream {
public:
    CMemoryStream() : m_pFile(open_memstream(&m_pData, &m_nSize)) {}
    ~CMemoryStream() {
        if (m_pFile) std::fclose(m_pFile);
        std::free(m_pData);
    }
    FILE* File() const { return m_pFile; }
    std::string Text() {
        std::fflush(m_pFile);
        return std::string(m_pData, m_nSize);
    }

private:
    char* m_pData = nullptr;
    size_t m_nSize = 0;
    FILE* m_pFile;
};

SYSTEMTIME At(WORD y, WORD mo, WORD d, WORD h, WORD mi, WORD s, WORD ms) {
    SYSTEMTIME st{};
    st.wYear = y;
    st.wMonth = mo;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    st.wSecond = s;
    st.wMilliseconds = ms;
    return st;
}

}  // namespace

TEST(WriteLog, PrefixIsCutOrPaddedToTwentySixCharacters) {
    platform::testing::FakeClock clock;
    struct Case { SYSTEMTIME at; const char* szExpect; };
    const Case cases[] = {
        {At(2006, 5, 20, 8, 4, 5, 7), "[2006/5/20::08/04/05/07]  -> id 42\n"},
        {At(2006, 12, 20, 8, 4, 5, 123), "[2006/12/20::08/04/05/123]-> id 42\n"},
        {At(2007, 1, 2, 23, 59, 9, 0), "[2007/1/2::23/59/09/00]   -> id 42\n"},
    };
    for (const Case& c : cases) {
        clock.SetWallTime(c.at);
        CMemoryStream out;
        ASSERT_NE(out.File(), nullptr);
        WriteLogF(out.File(), "id %d", 42);
        EXPECT_EQ(out.Text(), c.szExpect);
    }
}

TEST(WriteLog, NullFileAndNullFormat) {
    platform::testing::FakeClock clock;
    clock.SetWallTime(At(2006, 5, 20, 8, 4, 5, 7));
    WriteLogF(nullptr, "Invalid Packet : (%s)", "x");  // writes nowhere
    CMemoryStream out;
    ASSERT_NE(out.File(), nullptr);
    const char* szNoFormat = nullptr;
    WriteLogF(out.File(), szNoFormat);
    EXPECT_EQ(out.Text(), "[2006/5/20::08/04/05/07]  -> SYSERR: log() received a NULL format.\n")
        << "the null-file call left the re-entry flag clear";
}
