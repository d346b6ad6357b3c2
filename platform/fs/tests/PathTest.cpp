#include <kv/base/LastError.h>
#include <kv/crt/Stdio.h>
#include <kv/fs/CurrentDir.h>
#include <kv/fs/Path.h>

#include "FsTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <cstdlib>
#include <string>

#include <ctime>

namespace {

// The thread's directory is set without touching the disk, so every row is purely lexical.
class ScopedThreadDirectory {
public:
    explicit ScopedThreadDirectory(const char* win) : m_saved(platform::fs::GetThreadDirectory()) {
        platform::fs::SetThreadDirectory(win);
    }
    ~ScopedThreadDirectory() { platform::fs::SetThreadDirectory(m_saved); }

private:
    std::string m_saved;
};

TEST(PlatformPath, WindowsPathsMapToNativePaths) {
    ASSERT_EQ(::setenv("KV_DRIVE_C", "/srv/drive_c/", 1), 0);
    ScopedThreadDirectory cwd("Z:\\games\\Korvane");
    const std::string longName(250, 'n');
    struct Case {
        std::string win;
        std::string native;  // empty: refused with dwError
        DWORD dwError;
    };
    const Case cases[] = {
        {"Z:\\usr\\share\\x.txt", "/usr/share/x.txt", 0},
        {"z:/usr/share/x.txt", "/usr/share/x.txt", 0},
        {"Z:\\", "/", 0},
        {"C:\\Guild\\mark.bmp", "/srv/drive_c/Guild/mark.bmp", 0},
        {"c:\\", "/srv/drive_c", 0},
        {"\\Data\\a.pak", "/Data/a.pak", 0},
        {"Data\\a.pak", "/games/Korvane/Data/a.pak", 0},
        {"Data/Sub\\a.pak", "/games/Korvane/Data/Sub/a.pak", 0},
        {"Z:\\games\\Korvane\\System\\\\Engine.ini", "/games/Korvane/System/Engine.ini", 0},
        {"Data\\\\//x", "/games/Korvane/Data/x", 0},
        {".\\System\\.\\Engine.ini", "/games/Korvane/System/Engine.ini", 0},
        {"..\\Other\\x", "/games/Other/x", 0},
        {"System\\..\\Data\\", "/games/Korvane/Data", 0},
        {"Z:", "/games/Korvane", 0},
        {"Z:\\..\\etc\\passwd", "", ERROR_PATH_NOT_FOUND},
        {"..\\..\\..\\x", "", ERROR_PATH_NOT_FOUND},
        {"Q:\\x", "", ERROR_PATH_NOT_FOUND},
        {std::string("Data\\a\0b", 8), "", ERROR_PATH_NOT_FOUND},
        {"", "", ERROR_PATH_NOT_FOUND},
        {"Z:\\" + std::string(257, 'x'), "", ERROR_FILENAME_EXCED_RANGE},
        {"Z:\\" + std::string(256, 'x'), "/" + std::string(256, 'x'), 0},
        // Short as given, too long once the current directory is put in front.
        {longName, "", ERROR_FILENAME_EXCED_RANGE},
    };
    for (const Case& c : cases) {
        std::string native = "untouched";
        SetLastError(0);
        const bool bOk = platform::fs::ToNative(std::string_view(c.win), native);
        if (!c.native.empty()) {
            EXPECT_TRUE(bOk) << c.win;
            EXPECT_EQ(native, c.native) << c.win;
        } else {
            EXPECT_FALSE(bOk) << c.win;
            EXPECT_EQ(native, "untouched") << c.win;
            EXPECT_EQ(GetLastError(), c.dwError) << c.win;
        }
    }
    ::unsetenv("KV_DRIVE_C");
}

TEST(PlatformPath, IsInsideFoldsDotsBeforeDeciding) {
    ScopedThreadDirectory cwd("Z:\\games");
    struct Case {
        const char* szFolder;
        const char* szPath;
        bool bInside;
    };
    const Case cases[] = {
        {"Z:\\games\\Korvane", "a\\b", true},
        {"Z:\\games\\Korvane", "a\\..\\b", true},
        {"Z:\\games\\Korvane", "a/b/../../c", true},
        {"Korvane", "Data\\x.pak", true},
        {"Z:\\games\\Korvane", "Z:\\GAMES\\korvane\\Data", true},
        {"Z:\\games\\Korvane", "..\\x", false},
        {"Z:\\games\\Korvane", "a\\..\\..\\x", false},
        {"Z:\\games\\Korvane", "C:\\x", false},
        {"Z:\\games\\Korvane", "\\x", false},
        {"Z:\\games\\Korvane", "a\\..", false},
        {"Z:\\games\\Korvane", ".", false},
        {"Z:\\games\\Korvane", "", false},
        {"Z:\\games\\Korvane", "..\\Korvane2\\x", false},
        {"Z:\\games\\Korvane", "..\\..\\..\\..\\x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::fs::IsInside(c.szFolder, c.szPath), c.bInside) << c.szFolder << " / " << c.szPath;
    // The length rule of every resolved path holds for a relative path as for an absolute one:
    // "Z:\\games\\Korvane\\" and a name, 259 characters in all, is inside; one letter more is not.
    for (const std::size_t n : {242u, 243u}) {
        const std::string name(n, 'x');
        const std::string absolute = "Z:\\games\\Korvane\\" + name;
        EXPECT_EQ(platform::fs::IsInside("Z:\\games\\Korvane", name.c_str()), n == 242u) << n;
        EXPECT_EQ(platform::fs::IsInside("Z:\\games\\Korvane", absolute.c_str()), n == 242u) << n;
    }
}

using PlatformPathOnDisk = FsTreeTest;

std::string ReadAll(FILE* f) {
    std::string bytes;
    char buffer[256];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    return bytes;
}

TEST_F(PlatformPathOnDisk, ExistingComponentsMatchIgnoringCase) {
    Write("Data/textdata_eng.lua", "text = 1");
    std::string native;
    ASSERT_TRUE(platform::fs::Resolve("Data\\TextData_ENG.lua", native));
    EXPECT_EQ(native, m_tree.NativePath("Data/textdata_eng.lua"));
    ASSERT_TRUE(platform::fs::Resolve("DATA/TEXTDATA_ENG.LUA", native));
    EXPECT_EQ(native, m_tree.NativePath("Data/textdata_eng.lua"));
    FILE* f = kv_fopen("data\\TextData_ENG.lua", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "text = 1");
    std::fclose(f);
}

TEST_F(PlatformPathOnDisk, NewFileKeepsItsCaseInsideAnExistingFolder) {
    FILE* f = kv_fopen("DATA\\NewFile.TXT", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    struct stat st;
    EXPECT_EQ(::stat(m_tree.NativePath("Data/NewFile.TXT").c_str(), &st), 0);
    EXPECT_NE(::stat(m_tree.NativePath("DATA").c_str(), &st), 0) << "no second folder may appear";
    // A later lookup under yet another case finds the same file.
    f = kv_fopen("data\\newfile.txt", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "new");
    std::fclose(f);
}

TEST_F(PlatformPathOnDisk, NamesDifferingOnlyInCaseAreAnError) {
    Write("Maps/level.map", "lower");
    Write("Maps/LEVEL.map", "upper");
    std::string native = "untouched";
    SetLastError(0);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(platform::fs::Resolve("Maps\\Level.map", native));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    EXPECT_EQ(native, "untouched");
    EXPECT_EQ(kv_fopen("maps\\Level.MAP", "rb"), nullptr);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Reported once, however often it is asked for.
    const std::size_t first = log.find("several names");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("several names", first + 1), std::string::npos) << log;
    // The exact spelling is not ambiguous.
    FILE* f = kv_fopen("Maps\\LEVEL.map", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "upper");
    std::fclose(f);
}

// CP949 (the default ANSI code page) names whose trail bytes are ASCII letters: "\x81\x41" and
// "\x81\x61" are two characters, never one in two cases. ASCII letters beside them still fold.
TEST_F(PlatformPathOnDisk, TwoByteCharactersMatchAsWholeCharacters) {
    Write("Han/\x81\x41.txt", "A");
    Write("Han/\x81\x61.txt", "a");
    Write("Han/\x81\x41x.dat", "x");
    struct Case {
        const char* szAsked;
        const char* szFound;  // below the tree
    };
    const Case cases[] = {
        {"HAN\\\x81\x41.TXT", "Han/\x81\x41.txt"},
        {"han\\\x81\x61.Txt", "Han/\x81\x61.txt"},
        {"Han\\\x81\x41X.DAT", "Han/\x81\x41x.dat"},
        {"Han\\\x81\x61x.dat", "Han/\x81\x61x.dat"},  // another character: a new name, as asked
    };
    ::testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        std::string native;
        EXPECT_TRUE(platform::fs::Resolve(c.szAsked, native)) << c.szAsked;
        EXPECT_EQ(native, m_tree.NativePath(c.szFound)) << c.szAsked;
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "nothing is ambiguous";
    // Writing the second spelling makes a file of its own and leaves the first alone.
    FILE* f = kv_fopen("han\\\x81\x61x.DAT", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("other", f);
    std::fclose(f);
    f = kv_fopen("Han\\\x81\x41x.dat", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ReadAll(f), "x");
    std::fclose(f);
    EXPECT_FALSE(platform::fs::IsInside("Z:\\g\\\x81\x41", "Z:\\g\\\x81\x61\\x"));
    EXPECT_TRUE(platform::fs::IsInside("Z:\\g\\A\x81\x41", "Z:\\G\\a\x81\x41\\x"));
}

TEST_F(PlatformPathOnDisk, FilesMadeBehindTheLayersBackAreFound) {
    std::string native;
    ASSERT_TRUE(platform::fs::Resolve("Sound\\Shot.WAV", native));
    EXPECT_EQ(native, m_tree.NativePath("Sound/Shot.WAV"));  // not there yet: kept as asked
    Write("Sound/shot.wav", "riff");
    ASSERT_TRUE(platform::fs::Resolve("Sound\\Shot.WAV", native));
    EXPECT_EQ(native, m_tree.NativePath("Sound/shot.wav"));
}

// A folder whose time is old enough for its listing to be kept: a file added later (which moves
// the folder's time) must still be found, and so must a second name that makes a lookup ambiguous.
TEST_F(PlatformPathOnDisk, KeptListingsNeverHideLaterChanges) {
    Write("Music/theme.ogg", "a");
    const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, m_tree.NativePath("Music").c_str(), anHourAgo, 0), 0);
    std::string native;
    ASSERT_TRUE(platform::fs::Resolve("MUSIC\\Battle.OGG", native));
    EXPECT_EQ(native, m_tree.NativePath("Music/Battle.OGG"));
    ASSERT_TRUE(platform::fs::Resolve("MUSIC\\Theme.OGG", native));
    EXPECT_EQ(native, m_tree.NativePath("Music/theme.ogg"));

    Write("Music/battle.ogg", "b");
    ASSERT_TRUE(platform::fs::Resolve("MUSIC\\Battle.OGG", native));
    EXPECT_EQ(native, m_tree.NativePath("Music/battle.ogg"));
    Write("Music/THEME.ogg", "c");
    EXPECT_FALSE(platform::fs::Resolve("MUSIC\\Theme.OGG", native));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

TEST_F(PlatformPathOnDisk, ParentOfAMissingFolderKeepsTheGivenCase) {
    std::string native;
    ASSERT_TRUE(platform::fs::Resolve("texture\\Missing\\Sub\\a.dds", native));
    EXPECT_EQ(native, m_tree.NativePath("Texture/Missing/Sub/a.dds"));
}

}  // namespace
