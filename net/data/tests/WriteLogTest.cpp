/*
 * Compares what the log writer puts into a memory stream with exact text, under a fake clock set
 * to chosen times. The last test runs two threads on one stream and checks the shape of the lines
 * instead, since the number written varies.
 */
#include "net/data/WriteLog.h"

#include <kv/testing/FakeClock.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// A stream that writes into memory, so nothing touches the disk.
class CMemoryStream {
public:
    CMemoryStream() : m_pFile(open_memstream(&m_pData, &m_nSize)) {}
    ~CMemoryStream() {
        // Closing comes first: fclose may still update the buffer pointer, and the buffer is the
        // caller's to free.
        if (m_pFile) std::fclose(m_pFile);
        std::free(m_pData);
    }
    FILE* File() const { return m_pFile; }
    std::string Text() {
        // The pointer and size are valid after a flush or close, and just until the next write.
        std::fflush(m_pFile);
        return std::string(m_pData, m_nSize);
    }

private:
    char* m_pData = nullptr;
    size_t m_nSize = 0;
    // Declared last so that the two members above have their initial values before open_memstream
    // receives their addresses; initialised later, they would wipe what it stores.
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

// WriteLog with a null format, the way a caller's va_list reaches it.
void WriteWithoutFormat(FILE* pFile, ...) {
    va_list args;
    va_start(args, pFile);
    WriteLog(pFile, nullptr, args);
    va_end(args);
}

}  // namespace

TEST(WriteLog, PrefixIsCutOrPaddedToTwentySixCharacters) {
    platform::testing::FakeClock clock;
    struct Case {
        SYSTEMTIME at;
        const char* szExpect;
    };
    // The stamps are 24, 26 and 23 characters, each followed by two blanks: the first fills the
    // width exactly, the second loses both blanks and the third gains one.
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
    WriteWithoutFormat(out.File());
    EXPECT_EQ(out.Text(), "[2006/5/20::08/04/05/07]  -> SYSERR: log() received a NULL format.\n")
        << "the null-file call left the re-entry flag clear";
}

TEST(WriteLog, LinesFromTwoThreadsAreWholeOrAbsent) {
    CMemoryStream out;
    ASSERT_NE(out.File(), nullptr);
    auto writer = [&out](char c) {
        for (int i = 0; i < 200; ++i) WriteLogF(out.File(), "%c%c%c%c", c, c, c, c);
    };
    std::thread a(writer, 'a');
    std::thread b(writer, 'b');
    a.join();
    b.join();
    const std::string text = out.Text();
    size_t nLines = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        // 26 of prefix, 3 of arrow with its blank and 4 of body; a mixed line would break this
        // length or the body check.
        ASSERT_EQ(line.size(), 26u + 3u + 4u) << line;
        const std::string body = line.substr(29);
        EXPECT_TRUE(body == "aaaa" || body == "bbbb") << line;
        ++nLines;
        start = end + 1;
    }
    // Between 1 and 400 lines may arrive, as a writer that finds the flag set drops its line.
    EXPECT_GT(nLines, 0u);
}
