#include <kv/base/LastError.h>
#include <kv/fs/Profile.h>

#include "FsTestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class PlatformProfile : public FsTreeTest {
protected:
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
    std::string ini;
    ini += "; written by hand\r\n";
    ini += "orphan=before any section\r\n";
    ini += "[Display]\r\n";
    ini += "junk line without equals\r\n";
    ini += "  Width = 1024 \t\r\n";
    ini += "width=800\r\n";
    ini += "Name=\"  Quoted Name  \"\r\n";
    ini += "Single='x'\r\n";
    ini += "Unbalanced=\"abc\r\n";
    ini += "Gamma=1,0\r\n";
    ini += "Empty=\r\n";
    ini += "Long=" + std::string(5000, 'L') + "\r\n";
    ini += "[display]\r\n";
    ini += "OnlyInSecond=1\r\n";
    ini += "[ Sound ]\n";
    ini += "Volume= 7\n";
    ini += "[Broken\r";
    ini += "Lost=1\r";
    ini += "[Nul]\n";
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
        std::string buffer(6000, '#');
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
    EXPECT_EQ(GetPrivateProfileStringA("Display", "Long", "", buffer, 10, "System\\Engine.ini"), 9u);
    EXPECT_EQ(std::string(buffer), std::string(9, 'L'));
    EXPECT_EQ(buffer[10], '#');
    EXPECT_EQ(GetPrivateProfileStringA("Display", "Width", "", buffer, 1, "System\\Engine.ini"), 0u);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(
        GetPrivateProfileStringA("Display", "Missing", "default value", buffer, 4, "System\\Engine.ini"), 3u);
    EXPECT_STREQ(buffer, "def");
    EXPECT_EQ(GetPrivateProfileStringA("Display", "Width", "", buffer, 0, "System\\Engine.ini"), 0u);
}

TEST_F(PlatformProfile, CommaDecimalReadsAsOneWithTheCLocale) {
    Write("System/Engine.ini", Fixture());
    char buffer[32];
    ASSERT_EQ(GetPrivateProfileStringA("Display", "Gamma", "", buffer, sizeof buffer, "System\\Engine.ini"),
              3u);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_EQ(std::atof(buffer), 1.0);
}

TEST_F(PlatformProfile, ListsSectionsAndKeys) {
    Write("System/Engine.ini", Fixture());
    char buffer[128];
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer, "System\\Engine.ini");
    const std::string sections("Display\0display\0Sound\0Broken\0Nul\0", 33);
    EXPECT_EQ(std::string(buffer, n), sections);
    EXPECT_EQ(buffer[n], '\0');
    n = GetPrivateProfileStringA("nul", nullptr, "", buffer, sizeof buffer, "System\\Engine.ini");
    EXPECT_EQ(std::string(buffer, n), std::string("Key\0NoEnd\0", 10));
    // Cut short: the list ends with two zeros and reports nSize - 2.
    n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer, 10, "System\\Engine.ini");
    EXPECT_EQ(n, 8u);
    EXPECT_EQ(std::string(buffer, 10), std::string("Display\0d\0", 10).substr(0, 8) + std::string(2, '\0'));
}

TEST_F(PlatformProfile, ReadsNumbers) {
    Write("System/Engine.ini", Fixture());
    EXPECT_EQ(GetPrivateProfileIntA("Sound", "Volume", 3, "System\\Engine.ini"), 7u);
    EXPECT_EQ(GetPrivateProfileIntA("Display", "Width", 3, "System\\Engine.ini"), 1024u);
    EXPECT_EQ(GetPrivateProfileIntA("Display", "Gamma", 3, "System\\Engine.ini"), 1u);
    EXPECT_EQ(GetPrivateProfileIntA("Display", "Name", 3, "System\\Engine.ini"), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("Display", "Empty", 3, "System\\Engine.ini"), 0u);
    EXPECT_EQ(GetPrivateProfileIntA("Display", "Missing", -1, "System\\Engine.ini"), 0xFFFFFFFFu);
}

TEST_F(PlatformProfile, MissingFileGivesTheDefault) {
    char buffer[16];
    EXPECT_EQ(GetPrivateProfileStringA("A", "B", "dflt", buffer, sizeof buffer, "System\\none.ini"), 4u);
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_EQ(GetPrivateProfileStringA("A", "B", "dflt", buffer, sizeof buffer, "Q:\\none.ini"), 4u);
    EXPECT_EQ(GetPrivateProfileIntA("A", "B", 42, "System\\none.ini"), 42u);
}

TEST_F(PlatformProfile, WritesChangeOnlyWhatTheyMust) {
    // A new file is created with CR LF.
    ASSERT_TRUE(WritePrivateProfileStringA("Net", "Port", "7777", "System\\New.ini"));
    EXPECT_EQ(ReadNative("System/New.ini"), "[Net]\r\nPort=7777\r\n");

    Write("System/Engine.ini", "; keep me\n[A]\nx = 1\n\n[B]\r\ny=2\r\nz=3\r\n");
    struct Step {
        const char* szSection;
        const char* szKey;
        const char* szValue;
        const char* szAfter;
    };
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
    EXPECT_EQ(ReadNative("System/Engine.ini"), "[A]\nx=1\r\ny=2\r\n");
    Write("System/Other.ini", "[A]\rx=1");
    EXPECT_TRUE(WritePrivateProfileStringA("B", "y", "2", "System\\Other.ini"));
    EXPECT_EQ(ReadNative("System/Other.ini"), "[A]\rx=1\r\n[B]\r\ny=2\r\n");
}

TEST_F(PlatformProfile, WriteIntoAMissingFolderFails) {
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA("A", "x", "1", "Nowhere\\a.ini"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
