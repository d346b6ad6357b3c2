/*
 * Checks the text and file writers by reading their output back through its consumers: the profile
 * calls, the script host, the server list parser and a plain byte read. The refusal tests hand
 * over input that would come back changed, and mostly start the output string as "untouched" to
 * show that a refused write leaves it alone. Tests that need files work under the root of a
 * TempInstallTree of their own. The script test also makes that root the current directory, since
 * it loads its table by a relative path.
 */
#include "tools/kvcontent/formats/FileOutput.h"
#include "tools/kvcontent/formats/IniWriter.h"
#include "tools/kvcontent/formats/LuaTableWriter.h"
#include "tools/kvcontent/formats/ServerListWriter.h"

#include "screens/lobby/ServerListText.h"

#include "engine/script/Script.h"

#include <kv/fs/CurrentDir.h>
#include <kv/fs/Profile.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using platform::testing::TempInstallTree;

// The default "<missing>" tells an absent key from one with an empty value. A value longer than
// 255 characters would come back cut to the buffer.
std::string Profile(const char* szSection, const char* szKey, const std::string& strFile) {
    char buffer[256];
    GetPrivateProfileStringA(szSection, szKey, "<missing>", buffer, sizeof buffer, strFile.c_str());
    return buffer;
}

TEST(IniWriter, ValuesComeBackThroughTheProfileCalls) {
    TempInstallTree tree;
    std::string text;
    ASSERT_TRUE(formats::WriteIniText({{"D3DMode", {{"Width", "1024"}, {"Gamma", "1,0"}, {"Empty", ""}}},
                                       {"Other", {{"Width", "7"}, {"Name", "a = b; c"}}}},
                                      text));
    // Pins the exact bytes: CR LF line ends, a blank line between sections and none after the
    // last. In "Name=a = b; c" only the first '=' parts key from value.
    EXPECT_EQ(
        text,
        "[D3DMode]\r\nWidth=1024\r\nGamma=1,0\r\nEmpty=\r\n\r\n[Other]\r\nWidth=7\r\nName=a = b; c\r\n");
    // WriteFileBytes makes no missing folders, so System must already be in the tree.
    const std::string strFile = tree.WindowsRoot() + "\\System\\Engine.ini";
    std::string strError;
    ASSERT_TRUE(formats::WriteFileBytes(strFile, text, strError)) << strError;
    EXPECT_EQ(Profile("D3DMode", "Width", strFile), "1024");
    // Section and key are looked up without regard to case.
    EXPECT_EQ(Profile("d3dmode", "GAMMA", strFile), "1,0");
    EXPECT_EQ(Profile("D3DMode", "Empty", strFile), "");
    EXPECT_EQ(Profile("Other", "Width", strFile), "7");  // sections do not leak into each other
    EXPECT_EQ(Profile("Other", "Name", strFile), "a = b; c");
}

TEST(IniWriter, RefusesTextTheReaderWouldReadDifferently) {
    struct Case {
        const char* szWhat;
        formats::IniSection section;
    };
    // Each case would be read as something else: key "A=B" with value 1 gives the line "A=B=1",
    // which reads as key A with value "B=1", and the value with a line break would open a section
    // X.
    const Case cases[] = {
        {"empty section name", {"", {}}},
        {"bracket in section name", {"A]B", {}}},
        {"line break in section name", {"A\nB", {}}},
        {"empty key", {"S", {{"", "1"}}}},
        {"'=' in key", {"S", {{"A=B", "1"}}}},
        {"blank around key", {"S", {{" A", "1"}}}},
        {"key that reads as a comment", {"S", {{";A", "1"}}}},
        {"line break in value", {"S", {{"A", "1\r\n[X]"}}}},
        {"blank at the end of a value", {"S", {{"A", "1 "}}}},
    };
    for (const Case& c : cases) {
        std::string text = "untouched";
        // Each section is written alone, so one refusal cannot hide another case that is accepted.
        EXPECT_FALSE(formats::WriteIniText({c.section}, text)) << c.szWhat;
        EXPECT_EQ(text, "untouched") << c.szWhat;
    }
}

TEST(LuaTableWriter, EveryByteComesBackThroughTheScriptHost) {
    TempInstallTree tree;
    std::string awkward;
    // Covers the bytes 1 to 255; zero is left out. The counter is an int because an unsigned char
    // could never reach 256 and end the loop.
    for (int b = 1; b < 256; ++b) awkward += static_cast<char>(b);  // quote, backslash, controls, high bytes
    // The "digits" text is joined from two literals because C++ would read \x0123 as a single
    // escape. Lua has a similar trap: a short \1 before 23 reads as \123, one character instead of
    // three.
    const std::vector<formats::LuaGlobal> globals = {
        {"m155", "[m155] Start"},
        {"tex_1", "Sprite\\low_shadow.dds"},
        {"kor", "\xBD\xC3\xC0\xDB"},             // CP949 bytes stay as they are
        {"digits", std::string("\x01") + "23"},  // an escape followed by digits keeps its length
        {"awkward", awkward},
        {"empty", ""},
    };
    std::string text;
    ASSERT_TRUE(formats::WriteLuaTable("test table", globals, text));
    // rfind from position 0 asks whether the text starts with the title, written as a Lua comment
    // line.
    EXPECT_EQ(text.rfind("-- test table\n", 0), 0u);
    EXPECT_NE(text.find("kor = \"\xBD\xC3\xC0\xDB\"\n"), std::string::npos);

    std::string strError;
    ASSERT_TRUE(formats::WriteFileBytes(tree.WindowsRoot() + "\\Data\\table.lua", text, strError))
        << strError;
    // Has to come before RunScriptFile, whose path is relative to the installation root.
    ASSERT_TRUE(SetCurrentDirectoryA(tree.WindowsRoot().c_str()));
    ASSERT_TRUE(InitScript());
    RunScriptFile("Data\\table.lua");
    // Checked ahead of the strings, so a table that fails to load shows its status first.
    EXPECT_EQ(GetScriptStatus(), "::LOAD SUCCESS: \"Data\\table.lua\"");
    for (const formats::LuaGlobal& global : globals)
        EXPECT_EQ(GetScriptString(global.strId.c_str()), global.strText) << global.strId;
}

TEST(LuaTableWriter, RefusesIdsThatAreNoLuaNames) {
    // "end" and "nil" are spelled like names but reserved in Lua; "m155\n" catches a check that
    // overlooks a trailing line break.
    for (const char* szId : {"", "1abc", "a-b", "a b", "end", "nil", "m155\n"}) {
        std::string text = "untouched";
        EXPECT_FALSE(formats::WriteLuaTable("t", {{szId, "x"}}, text)) << szId;
        EXPECT_EQ(text, "untouched") << szId;
    }
    std::string text;
    // The break would end the Lua comment and leave "break" standing as script. With no globals,
    // only the title can be the cause.
    EXPECT_FALSE(formats::WriteLuaTable("line\nbreak", {}, text));
}

TEST(ServerListWriter, TheDemoListComesBackThroughTheParser) {
    std::string text;
    ASSERT_TRUE(formats::WriteServerList("demo", formats::DemoServerList(), text));
    const CServerListText parsed = ParseServerList(text);
    // Stops the test here on a wrong count, as the loop reads three records by index.
    ASSERT_EQ(parsed.records.size(), 3u);
    const int loads[3] = {100, 1400, 3451};
    for (int i = 0; i < 3; ++i) {
        // Parsed indexes count from 1, while the list itself is indexed from 0.
        EXPECT_EQ(parsed.records[i].nIndex, i + 1);
        EXPECT_STREQ(parsed.records[i].szAddress, "127.0.0.1");
        EXPECT_EQ(parsed.records[i].nLoad, loads[i]);
        EXPECT_EQ(std::string(parsed.records[i].szName), formats::DemoServerList()[i].strName);
    }
}

TEST(ServerListWriter, RefusesWordsTheParserWouldReadDifferently) {
    const auto line = [](std::string name, std::string address) {
        formats::CServerListLine l;
        l.strName = std::move(name);
        l.strAddress = std::move(address);
        return l;
    };
    // Name and address are single words, so neither may be empty, and a blank or line break inside
    // one is refused. The lengths 128 and 67 are each one above the longest accepted, which the
    // last check of this test writes.
    const formats::CServerListLine bad[] = {line("", "1.1.1.1"),          line("a b", "1.1.1.1"),
                                            line(std::string(128, 'n'), "1.1.1.1"), line("a", ""),
                                            line("a", std::string(67, '1')), line("a", "1.1.1.1\n")};
    for (const formats::CServerListLine& l : bad) {
        std::string text = "untouched";
        EXPECT_FALSE(formats::WriteServerList("t", {l}, text)) << l.strName << " " << l.strAddress;
        EXPECT_EQ(text, "untouched");
    }
    std::string text;
    EXPECT_FALSE(formats::WriteServerList("line\nbreak", {}, text));
    // The keyword is refused even inside the title; the list is empty, so nothing else can cause
    // it.
    EXPECT_FALSE(formats::WriteServerList("see ADDSERVER below", {}, text));
    EXPECT_TRUE(formats::WriteServerList("t", {line(std::string(127, 'n'), std::string(66, '1'))}, text));
}

TEST(FileOutput, ReportsThePathAndTheSystemError) {
    TempInstallTree tree;
    const std::string strRoot = tree.WindowsRoot();
    std::string strError;
    // This plain file is also the obstacle in the folder test further down.
    ASSERT_TRUE(formats::WriteFileBytes(strRoot + "\\Data\\file", "x", strError)) << strError;

    // A full disk: the device refuses every write, and nothing is reported as written.
    strError.clear();
    // The Z: path stands for /dev/full, the Linux device that fails each write with the "no space"
    // error expected below.
    EXPECT_FALSE(formats::WriteFileBytes("Z:\\dev\\full", std::string(100000, 'a'), strError));
    EXPECT_NE(strError.find("Z:\\dev\\full"), std::string::npos) << strError;
    EXPECT_NE(strError.find("No space left on device"), std::string::npos) << strError;
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"))
        << "a device that refused bytes is not deleted";

    // A folder path running through a file.
    strError.clear();
    // Data\file is a file, so no folder can be made under it, and the error has to name the path
    // up to that point.
    EXPECT_FALSE(formats::CreateFolderTree(strRoot + "\\Data\\file\\below", strError));
    EXPECT_NE(strError.find(strRoot + "\\Data\\file"), std::string::npos) << strError;
    strError.clear();
    EXPECT_FALSE(formats::WriteFileBytes(strRoot + "\\Missing\\x.txt", "x", strError));
    EXPECT_NE(strError.find("Missing\\x.txt"), std::string::npos) << strError;

    // Nested folders are made from the top down; an existing one is fine.
    strError.clear();
    ASSERT_TRUE(formats::CreateFolderTree(strRoot + "\\A\\B\\C", strError)) << strError;
    // The same path with a trailing backslash, now that the folders exist, must succeed as well.
    ASSERT_TRUE(formats::CreateFolderTree(strRoot + "\\A\\B\\C\\", strError)) << strError;
    // The length is given because the text starts with a zero byte; without it the string would be
    // empty.
    ASSERT_TRUE(formats::WriteFileBytes(strRoot + "\\A\\B\\C\\f.bin", std::string("\0\1", 2), strError));
    std::string bytes;
    // Reads back under different letter case, so the path has to be found without regard to it.
    ASSERT_TRUE(platform::testing::ReadBytes(strRoot + "\\a\\b\\c\\F.BIN", bytes));
    EXPECT_EQ(bytes, std::string("\0\1", 2));
}

}  // namespace
