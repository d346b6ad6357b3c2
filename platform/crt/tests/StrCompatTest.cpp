/*
 * Exercises the Windows-style string and path functions that the platform layer supplies, both for
 * ordinary input and at their limits. Tables of inputs with expected results cover the compares,
 * the 64-bit parsing and the splitting and joining of paths. Separate checks fill buffers with a
 * marker byte or pass overlong names to show where a function stops writing. The tests keep no
 * state between them and can run in any order.
 */
#include <kv/crt/SplitPath.h>
#include <kv/crt/StrCompat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The C compare functions promise only the sign of their result, so the value is reduced to -1, 0
// or 1 before it is compared with the table.
int Sign(int n) {
    return (n > 0) - (n < 0);
}

TEST(PlatformStrCompat, ComparesIgnoringAsciiCaseOnly) {
    struct Case {
        const char* a;
        const char* b;
        int nSign;
    };
    const Case cases[] = {
        {"Engine.INI", "engine.ini", 0},
        {"abc", "abd", -1},
        {"abc", "ab", 1},
        {"", "", 0},
        {"_", "a", -1},                // '_' (0x5F) sorts before 'a', as lower-casing makes it
        {"\xB9\xAE", "\xB9\xCE", -1},  // code-page bytes compare as unsigned and are not folded
        {"\xC0", "\xE0", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sign(_stricmp(c.a, c.b)), c.nSign) << c.a << " / " << c.b;
        EXPECT_EQ(Sign(strcmpi(c.a, c.b)), c.nSign) << c.a << " / " << c.b;
    }
    // The first nine characters, "TextData_", agree once case is ignored; the tenth is 'E' against
    // 'k', so a count of 10 must see a difference.
    EXPECT_EQ(_strnicmp("TextData_ENG", "textdata_kor", 9), 0);
    EXPECT_NE(_strnicmp("TextData_ENG", "textdata_kor", 10), 0);
    EXPECT_EQ(_strnicmp("a", "b", 0), 0);
}

TEST(PlatformStrCompat, UpperCasesOnlyAToZ) {
    // '{' directly follows 'z' in ASCII, which catches a range test that is one too wide. The
    // bytes from 0x80 up must come back unchanged, whatever a locale would make of them.
    char text[] = "korvane.exe \xB9\xAE\xe0\xfe z{";
    EXPECT_EQ(_strupr(text), text);
    EXPECT_STREQ(text, "KORVANE.EXE \xB9\xAE\xe0\xfe Z{");
}

TEST(PlatformStrCompat, SnprintfReportsCutsAndAlwaysTerminates) {
    char buffer[8];
    // The '#' filler makes it visible which bytes a call wrote. With a size of 5, four characters
    // and the terminator fit, so buffer[5] is the first byte that must keep its mark.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(_snprintf(buffer, sizeof buffer, "%d", 1234), 4);
    EXPECT_STREQ(buffer, "1234");
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(_snprintf(buffer, 5, "%s", "abcdefgh"), -1);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(buffer[5], '#');
    // Exactly as long as the buffer: the Windows runtime would leave it unterminated.
    EXPECT_EQ(_snprintf(buffer, 4, "%s", "abcd"), -1);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(_snprintf(buffer, sizeof buffer, "%.1f", 1.5), 3);
    EXPECT_STREQ(buffer, "1.5");
}

TEST(PlatformStrCompat, Atoi64ParsesAndSaturates) {
    struct Case {
        const char* sz;
        int64_t n;
    };
    // Leading blanks are skipped and parsing ends at the first character that is no digit, so "
    // -42xyz" gives -42. The last two rows lie outside 64 bits and stop at the nearest limit.
    const Case cases[] = {
        {"12345678901", 12345678901LL},
        {"  -42xyz", -42},
        {"+7", 7},
        {"abc", 0},
        {"", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"99999999999999999999", INT64_MAX},
        {"-99999999999999999999", INT64_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(_atoi64(c.sz), c.n) << c.sz;
}

TEST(PlatformSplitPath, SplitsDriveFolderTitleAndExtension) {
    struct Case {
        const char* szPath;
        const char* szDrive;
        const char* szDir;
        const char* szName;
        const char* szExt;
    };
    // The extension starts at the last dot of the file name, so "update.tar.gz" splits into
    // "update.tar" and ".gz". A dot in a folder does not count. The folder keeps its closing
    // separator and the extension its dot.
    const Case cases[] = {
        {"C:\\Korvane\\System\\Korvane.exe", "C:", "\\Korvane\\System\\", "Korvane", ".exe"},
        {"Z:/games/korvane/update.tar.gz", "Z:", "/games/korvane/", "update.tar", ".gz"},
        {"Data\\Map01.kmp", "", "Data\\", "Map01", ".kmp"},
        {"readme", "", "", "readme", ""},
        {"file.", "", "", "file", "."},
        {"dir.d\\noext", "", "dir.d\\", "noext", ""},
        {"C:", "C:", "", "", ""},
        {"\\", "", "\\", "", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        char drive[_MAX_DRIVE];
        char dir[_MAX_DIR];
        char name[_MAX_FNAME];
        char ext[_MAX_EXT];
        _splitpath(c.szPath, drive, dir, name, ext);
        EXPECT_STREQ(drive, c.szDrive) << c.szPath;
        EXPECT_STREQ(dir, c.szDir) << c.szPath;
        EXPECT_STREQ(name, c.szName) << c.szPath;
        EXPECT_STREQ(ext, c.szExt) << c.szPath;
    }
    // Outputs may be left out; an overlong folder is cut, never overflowed.
    char name[_MAX_FNAME];
    _splitpath("C:\\a\\b.c", nullptr, nullptr, name, nullptr);
    EXPECT_STREQ(name, "b");
    const std::string longDir = "\\" + std::string(400, 'd') + "\\x.y";
    // One byte more than the function may use, so that a write past _MAX_DIR would destroy the '#'
    // placed there.
    char dir[_MAX_DIR + 1];
    dir[_MAX_DIR] = '#';
    _splitpath(longDir.c_str(), nullptr, dir, nullptr, nullptr);
    EXPECT_EQ(std::strlen(dir), static_cast<size_t>(_MAX_DIR - 1));
    EXPECT_EQ(dir[_MAX_DIR], '#');
}

TEST(PlatformSplitPath, MakePathAddsTheMissingSeparators) {
    struct Case {
        const char* szDrive;
        const char* szDir;
        const char* szName;
        const char* szExt;
        const char* szPath;
    };
    // The second row lacks the colon, the closing backslash and the dot, and all three are added.
    // Empty and null parts add nothing, not even a separator.
    const Case cases[] = {
        {"C:", "\\Korvane\\System\\", "Korvane", ".exe", "C:\\Korvane\\System\\Korvane.exe"},
        {"C", "\\Korvane", "Korvane", "exe", "C:\\Korvane\\Korvane.exe"},
        {"", "Data/", "a", "", "Data/a"},
        {nullptr, nullptr, "a", nullptr, "a"},
    };
    for (const Case& c : cases) {
        char path[_MAX_PATH];
        _makepath(path, c.szDrive, c.szDir, c.szName, c.szExt);
        EXPECT_STREQ(path, c.szPath);
    }
    char path[_MAX_PATH];
    const std::string longName(400, 'n');
    _makepath(path, "C:", "\\", longName.c_str(), ".ext");
    EXPECT_EQ(std::strlen(path), static_cast<size_t>(_MAX_PATH - 1));
}

}  // namespace
