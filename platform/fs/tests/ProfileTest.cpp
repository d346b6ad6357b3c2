/*
 * Tests the private-profile (INI) calls on real files. A test puts exact bytes into a file tree
 * through the fixture and calls the API with backslash paths, often in another letter case. It
 * then checks the returned length, the buffer and, after a write, the raw bytes on disk. Most read
 * tests share one deliberately messy INI text, so a change to that text shifts the expected values
 * of several tests. The write tests also check line ends, file modes, links and the last error.
 */
#include <kv/base/LastError.h>
#include <kv/fs/Profile.h>

#include "FsTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

namespace {

class PlatformProfile : public FsTreeTest {
protected:
    // Returns the file's bytes through a binary read, so CR, LF and NUL compare exactly. A file
    // that cannot be opened gives an empty string, not a test failure.
    std::string ReadNative(const std::string& relative) {
        std::string bytes;
        if (FILE* f = std::fopen(m_tree.NativePath(relative).c_str(), "rb")) {
            char buffer[512];
            size_t n = 0;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
            std::fclose(f);
        }
        return bytes;
    }
};

// One file with every kind of line a player's editor or an old patch can leave behind: mixed line
// ends, duplicates, quotes, junk, a broken header, a NUL byte, an overlong line, no final line end.
std::string Fixture() {
    // The order of these lines is part of the tests: the first of two equal keys or sections must
    // win, and the section list is expected in file order.
    std::string ini;
    ini += "; written by hand\r\n";
    ini += "orphan=before any section\r\n";
    ini += "[Display]\r\n";
    ini += "junk line without equals\r\n";
    // Blanks surround both key and value, and the duplicate with 800 follows: a lookup of "WIDTH"
    // must give "1024".
    ini += "  Width = 1024 \t\r\n";
    ini += "width=800\r\n";
    ini += "Name=\"  Quoted Name  \"\r\n";
    ini += "Single='x'\r\n";
    ini += "Unbalanced=\"abc\r\n";
    ini += "Gamma=1,0\r\n";
    ini += "Empty=\r\n";
    ini += "Long=" + std::string(5000, 'L') + "\r\n";
    // The same section name in another case. Lookups stop at the first [Display], so OnlyInSecond
    // is never found, yet the section list shows both names.
    ini += "[display]\r\n";
    ini += "OnlyInSecond=1\r\n";
    ini += "[ Sound ]\n";
    ini += "Volume= 7\n";
    // The closing bracket is missing and a lone CR ends the line. The section still counts as
    // "Broken", and Lost belongs to it rather than to Sound.
    ini += "[Broken\r";
    ini += "Lost=1\r";
    ini += "[Nul]\n";
    // The explicit length 10 carries the bytes past the NUL into the string; a plain literal would
    // stop after "ab". Reading the key gives only "ab".
    ini += std::string("Key=ab\0cd\n", 10);
    ini += "NoEnd=last";
    return ini;
}

TEST_F(PlatformProfile, ReadsWithTheWindowsRules) {
    Write("System/Engine.ini", Fixture());
    struct Case {
        const char* szSection;
        const char* szKey;
        const char* szDefault;
        std::string expected;
    };
    // One matching pair of quotes is removed and the blanks inside it stay, while a single quote
    // mark is kept. An empty value is a found value and gives "", not the default. A default loses
    // its trailing blanks but keeps the leading ones, and a null default counts as "".
    const Case cases[] = {
        {"display", "WIDTH", "x", "1024"},
        {"Display", "Name", "x", "  Quoted Name  "},
        {"Display", "Single", "x", "x"},
        {"Display", "Unbalanced", "x", "\"abc"},
        {"Display", "Gamma", "x", "1,0"},
        {"Display", "Empty", "x", ""},
        {"Display", "Long", "x", std::string(5000, 'L')},
        {"Display", "OnlyInSecond", "dflt", "dflt"},
        {"Display", "Missing", "  dflt  ", "  dflt"},
        {"Display", "Missing", nullptr, ""},
        {"Display", "orphan", "dflt", "dflt"},
        {"Nowhere", "Width", "dflt", "dflt"},
        {"SOUND", "volume", "x", "7"},
        {"Broken", "Lost", "x", "1"},
        {"Sound", "Lost", "dflt", "dflt"},
        {"Nul", "Key", "x", "ab"},
        {"Nul", "NoEnd", "x", "last"},
    };
    for (const Case& c : cases) {
        // The '#' filling exposes a missing terminator, because the comparison through c_str()
        // would then run on into it. 6000 bytes hold the 5000-byte value uncut.
        std::string buffer(6000, '#');
        // The path has a doubled backslash and an upper-case file name, and must still reach
        // System/Engine.ini.
        const DWORD n = GetPrivateProfileStringA(c.szSection, c.szKey, c.szDefault, buffer.data(), 6000,
                                                 "System\\\\ENGINE.INI");
        EXPECT_EQ(n, c.expected.size()) << c.szSection << "/" << c.szKey;
        EXPECT_EQ(std::string(buffer.c_str()), c.expected) << c.szSection << "/" << c.szKey;
    }
}

TEST_F(PlatformProfile, CutsAtTheBufferSizeAndReturnsTheCopiedLength) {
    Write("System/Engine.ini", Fixture());
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    // A size of 10 leaves room for 9 characters and the terminator at index 9, so the '#' at index
    // 10 must survive.
    EXPECT_EQ(GetPrivateProfileStringA("Display", "Long", "", buffer, 10, "System\\Engine.ini"), 9u);
    EXPECT_EQ(std::string(buffer), std::string(9, 'L'));
    EXPECT_EQ(buffer[10], '#');
    // With a size of 1 only the terminator fits, so the result is an empty string and length 0.
    EXPECT_EQ(GetPrivateProfileStringA("Display", "Width", "", buffer, 1, "System\\Engine.ini"), 0u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(
        GetPrivateProfileStringA("Display", "Missing", "default value", buffer, 4, "System\\Engine.ini"), 3u);
    EXPECT_STREQ(buffer, "def");
    // A size of 0 leaves no room even for a terminator; the call reports 0.
    EXPECT_EQ(GetPrivateProfileStringA("Display", "Width", "", buffer, 0, "System\\Engine.ini"), 0u);
}

TEST_F(PlatformProfile, CommaDecimalReadsAsOneWithTheCLocale) {
    Write("System/Engine.ini", Fixture());
    char buffer[32];
    // The value comes back as the three characters "1,0"; the profile call does not convert the
    // comma.
    ASSERT_EQ(GetPrivateProfileStringA("Display", "Gamma", "", buffer, sizeof buffer, "System\\Engine.ini"),
              3u);
    // atof follows LC_NUMERIC. In the "C" locale it stops at the comma and gives 1.0, while a
    // locale with a decimal comma would read the comma as part of the number.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_EQ(std::atof(buffer), 1.0);
}

TEST_F(PlatformProfile, ListsSectionsAndKeys) {
    Write("System/Engine.ini", Fixture());
    char buffer[128];
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer, "System\\Engine.ini");
    // Each name counts with its zero: 8 + 8 + 6 + 7 + 4 = 33. The length must be given, or the
    // string would end after the first "Display".
    const std::string sections("Display\0display\0Sound\0Broken\0Nul\0", 33);
    EXPECT_EQ(std::string(buffer, n), sections);
    // The zero that closes the list is not part of the returned count.
    EXPECT_EQ(buffer[n], '\0');
    n = GetPrivateProfileStringA("nul", nullptr, "", buffer, sizeof buffer, "System\\Engine.ini");
    EXPECT_EQ(std::string(buffer, n), std::string("Key\0NoEnd\0", 10));
    // Cut short: the list ends with two zeros and reports nSize - 2.
    n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer, 10, "System\\Engine.ini");
    EXPECT_EQ(n, 8u);
    // Of the 10 bytes, 8 hold "Display" with its zero and the last 2 are the closing zeros. The
    // "d" of the next name, which would have been the ninth byte, must not show.
    EXPECT_EQ(std::string(buffer, 10), std::string("Display\0d\0", 10).substr(0, 8) + std::string(2, '\0'));
}

TEST_F(PlatformProfile, ReadsNumbers) {
    Write("System/Engine.ini", Fixture());
    EXPECT_EQ(GetPrivateProfileIntA("Sound", "Volume", 3, "System\\Engine.ini"), 7u);
    EXPECT_EQ(GetPrivateProfileIntA("Display", "Width", 3, "System\\Engine.ini"), 1024u);
    // Conversion stops at the first character that is no digit, so "1,0" gives 1.
    EXPECT_EQ(GetPrivateProfileIntA("Display", "Gamma", 3, "System\\Engine.ini"), 1u);
    // The default 3 is for a missing key only: a value that is text or empty gives 0.
    EXPECT_EQ(GetPrivateProfileIntA("Display", "Name", 3, "System\\Engine.ini"), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("Display", "Empty", 3, "System\\Engine.ini"), 0u);
    // The result is unsigned, so a default of -1 comes back as 0xFFFFFFFF.
    EXPECT_EQ(GetPrivateProfileIntA("Display", "Missing", -1, "System\\Engine.ini"), 0xFFFFFFFFu);
}

TEST_F(PlatformProfile, MissingFileGivesTheDefault) {
    char buffer[16];
    EXPECT_EQ(GetPrivateProfileStringA("A", "B", "dflt", buffer, sizeof buffer, "System\\none.ini"), 4u);
    EXPECT_STREQ(buffer, "dflt");
    // A path on another drive letter falls back to the default in the same way as a missing file.
    EXPECT_EQ(GetPrivateProfileStringA("A", "B", "dflt", buffer, sizeof buffer, "Q:\\none.ini"), 4u);
    EXPECT_EQ(GetPrivateProfileIntA("A", "B", 42, "System\\none.ini"), 42u);
}

TEST_F(PlatformProfile, WritesChangeOnlyWhatTheyMust) {
    // A new file is created with CR LF.
    ASSERT_TRUE(WritePrivateProfileStringA("Net", "Port", "7777", "System\\New.ini"));
    EXPECT_EQ(ReadNative("System/New.ini"), "[Net]\r\nPort=7777\r\n");

    // The line ends are mixed on purpose: untouched lines must keep theirs, while added lines get
    // CR LF.
    Write("System/Engine.ini", "; keep me\n[A]\nx = 1\n\n[B]\r\ny=2\r\nz=3\r\n");
    struct Step {
        const char* szSection;
        const char* szKey;
        const char* szValue;
        const char* szAfter;
    };
    // Each step works on the file the step before left, so the order matters. A new key goes after
    // the section's last entry, before the blank line. A changed line keeps the file's spelling of
    // the key and its line end, but loses the blanks around "=". A null value deletes the key, and
    // deleting a missing key succeeds without a change. A null key deletes the whole section.
    const Step steps[] = {
        {"a", "New", "3", "; keep me\n[A]\nx = 1\nNew=3\r\n\n[B]\r\ny=2\r\nz=3\r\n"},
        {"B", "Y", "5 5", "; keep me\n[A]\nx = 1\nNew=3\r\n\n[B]\r\ny=5 5\r\nz=3\r\n"},
        {"A", "X", "", "; keep me\n[A]\nx=\nNew=3\r\n\n[B]\r\ny=5 5\r\nz=3\r\n"},
        {"C", "k", "v", "; keep me\n[A]\nx=\nNew=3\r\n\n[B]\r\ny=5 5\r\nz=3\r\n[C]\r\nk=v\r\n"},
        {"b", "Z", nullptr, "; keep me\n[A]\nx=\nNew=3\r\n\n[B]\r\ny=5 5\r\n[C]\r\nk=v\r\n"},
        {"b", "missing", nullptr, "; keep me\n[A]\nx=\nNew=3\r\n\n[B]\r\ny=5 5\r\n[C]\r\nk=v\r\n"},
        {"A", nullptr, nullptr, "; keep me\n[B]\r\ny=5 5\r\n[C]\r\nk=v\r\n"},
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(WritePrivateProfileStringA(s.szSection, s.szKey, s.szValue, "system\\engine.ini"));
        EXPECT_EQ(ReadNative("System/Engine.ini"), s.szAfter);
    }
    char buffer[16];
    EXPECT_EQ(GetPrivateProfileStringA("B", "y", "", buffer, sizeof buffer, "System\\Engine.ini"), 3u);
    EXPECT_STREQ(buffer, "5 5");
}

TEST_F(PlatformProfile, AppendsAfterALastLineWithoutLineEnd) {
    Write("System/Engine.ini", "[A]\nx=1");
    EXPECT_TRUE(WritePrivateProfileStringA("A", "y", "2", "System\\Engine.ini"));
    // The unfinished last line first gets a CR LF; without it the result would be "x=1y=2".
    EXPECT_EQ(ReadNative("System/Engine.ini"), "[A]\nx=1\r\ny=2\r\n");
    Write("System/Other.ini", "[A]\rx=1");
    EXPECT_TRUE(WritePrivateProfileStringA("B", "y", "2", "System\\Other.ini"));
    EXPECT_EQ(ReadNative("System/Other.ini"), "[A]\rx=1\r\n[B]\r\ny=2\r\n");
}

// A write reads the whole file first: what it cannot read it must not replace, and what it
// replaces keeps the file's mode and, through a link, the link.
TEST_F(PlatformProfile, WritesNeverLoseOrExposeAFile) {
    const std::string original = "[A]\r\nx=1\r\n";
    const std::string updated = "[A]\r\nx=1\r\ny=2\r\n";
    // umask can only be read by setting it, so the old mask is put back at once.
    const mode_t nUmask = ::umask(022);
    ::umask(nUmask);
    struct Case {
        const char* szWhat;
        std::function<void()> prepare;  // makes System/Engine.ini and what stands around it
        bool bWritten;
        DWORD nError;             // the last error of a refused write (0: any)
        mode_t nMode;             // of the file written, 0 to skip
        const char* szFileAfter;  // native path relative to the tree that must hold the result
    };
    // The prepare functions capture this path and the original text by reference, so both must
    // outlive the loop.
    const std::string ini = m_tree.NativePath("System/Engine.ini");
    // In the first case the new file's mode follows the umask: 022 gives 0644, 077 gives 0600. The
    // other successful cases expect the mode the file already had.
    const Case cases[] = {
        {"missing file is created", [] {}, true, 0, 0644 & ~nUmask, "System/Engine.ini"},
        {"0600 file stays 0600",
         [&] {
             Write("System/Engine.ini", original);
             ::chmod(ini.c_str(), 0600);
         },
         true, 0, 0600, "System/Engine.ini"},
        {"0640 file stays 0640",
         [&] {
             Write("System/Engine.ini", original);
             ::chmod(ini.c_str(), 0640);
         },
         true, 0, 0640, "System/Engine.ini"},
        {"a link's target is updated and the link kept",
         [&] {
             Write("Data/Real/Engine.ini", original);
             // A relative link target resolves from the link's own folder, here System.
             ASSERT_EQ(::symlink("../Data/Real/Engine.ini", ini.c_str()), 0);
         },
         true, 0, 0644, "Data/Real/Engine.ini"},
        {"a link to a link to a 0600 file",
         [&] {
             Write("Data/Real/Engine.ini", original);
             ::chmod(m_tree.NativePath("Data/Real/Engine.ini").c_str(), 0600);
             // Two hops, one absolute and one relative: the final file must get both the new text
             // and its old mode 0600.
             ASSERT_EQ(::symlink(m_tree.NativePath("Data/Real/Engine.ini").c_str(),
                                 m_tree.NativePath("Data/Hop.ini").c_str()),
                       0);
             ASSERT_EQ(::symlink("../Data/Hop.ini", ini.c_str()), 0);
         },
         true, 0, 0600, "Data/Real/Engine.ini"},
        {"a folder where the file should be", [&] { ASSERT_EQ(::mkdir(ini.c_str(), 0755), 0); }, false,
         ERROR_ACCESS_DENIED, 0, nullptr},
        {"a link that points at itself", [&] { ASSERT_EQ(::symlink("Engine.ini", ini.c_str()), 0); }, false,
         0, 0, nullptr},
        // The kernel answers every read of this file at offset 0 with an I/O error.
        {"a read that fails (a link to /proc/self/mem)",
         [&] { ASSERT_EQ(::symlink("/proc/self/mem", ini.c_str()), 0); }, false, 0, 0, nullptr},
        {"a file its owner alone may not read",
         [&] {
             // Mode 0200 allows writing but not reading, so a write that skipped the read would
             // lose the old lines.
             Write("System/Engine.ini", original);
             ::chmod(ini.c_str(), 0200);
         },
         false, ERROR_ACCESS_DENIED, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        // Earlier cases leave links or a folder at this path. remove_all deletes a link itself and
        // does not follow it.
        std::filesystem::remove_all(m_tree.NativePath("System"));
        std::filesystem::remove_all(m_tree.NativePath("Data"));
        std::filesystem::create_directories(m_tree.NativePath("System"));
        c.prepare();
        // Root reads any file whatever its mode: the unreadable case needs another user.
        if (std::string(c.szWhat) == "a file its owner alone may not read" && ::geteuid() == 0) continue;
        // Zeroed, so that a file that does not exist yet compares as "no link" further down.
        struct stat before {};
        // lstat looks at the link itself, so even a link that points at itself counts as existing.
        const bool bExisted = ::lstat(ini.c_str(), &before) == 0;
        // Clears the last error so that a value left by an earlier call cannot pass for this
        // one's.
        SetLastError(0);
        const BOOL bResult = WritePrivateProfileStringA("A", "y", "2", "System\\Engine.ini");
        if (!c.bWritten) {
            EXPECT_FALSE(bResult);
            if (c.nError != 0) {
                EXPECT_EQ(GetLastError(), c.nError);
            }
            EXPECT_NE(GetLastError(), 0u);
            struct stat after {};
            ASSERT_EQ(::lstat(ini.c_str(), &after), 0);
            // An unchanged inode shows that no new file was renamed over the old one.
            EXPECT_EQ(after.st_ino, before.st_ino) << "the file on disk is untouched";
            EXPECT_EQ(after.st_mode, before.st_mode);
            // Among the refused cases only the unreadable file is a regular one. It needs read
            // permission back first, or ReadNative would return an empty string.
            if (S_ISREG(after.st_mode)) {
                ::chmod(ini.c_str(), 0600);
                EXPECT_EQ(ReadNative("System/Engine.ini"), original);
            }
        } else {
            EXPECT_TRUE(bResult);
            // With no file before, the result is just the new section; otherwise the key is added
            // below x=1.
            EXPECT_EQ(ReadNative(c.szFileAfter), bExisted ? updated : "[A]\r\ny=2\r\n");
            struct stat written {};
            ASSERT_EQ(::stat(m_tree.NativePath(c.szFileAfter).c_str(), &written), 0);
            // The mask drops the file type bits and keeps the permission bits.
            EXPECT_EQ(written.st_mode & 07777, c.nMode);
            struct stat link {};
            ASSERT_EQ(::lstat(ini.c_str(), &link), 0);
            EXPECT_EQ(S_ISLNK(link.st_mode), S_ISLNK(before.st_mode)) << "a link stays a link";
        }
        // No temporary file is left beside the INI or its target.
        for (const char* szFolder : {"System", "Data/Real", "Data"}) {
            // Cases without links have no Data folder; with the error code the iterator is then at
            // its end instead of throwing.
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(m_tree.NativePath(szFolder), ec))
                EXPECT_EQ(entry.path().filename().string().find(".new"), std::string::npos) << entry.path();
        }
    }
}

TEST_F(PlatformProfile, WriteIntoAMissingFolderFails) {
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA("A", "x", "1", "Nowhere\\a.ini"));
    // The error must name the missing path, which also shows that a write does not create folders.
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
