#include "tools/kvcontent/ContentTexts.h"
#include "tools/kvcontent/ContentTree.h"
#include "tools/kvcontent/ContentWriter.h"
#include "tools/kvcontent/SharedContentTree.h"
#include "tools/kvcontent/formats/FileOutput.h"

#include "engine/file/PackFile.h"
#include "engine/script/FixedTexts.h"
#include "engine/script/Script.h"
#include "patcher/common/PatchVersion.h"
#include "patcher/common/ZipReader.h"
#include "patcher/testing/WindowWords.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/CurrentDir.h>
#include <kv/fs/Path.h>
#include <kv/fs/Profile.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;
using platform::testing::TempInstallTree;

// Every file below a native folder: relative path -> bytes.
std::map<std::string, std::string> ReadTree(const std::string& strNativeRoot) {
    std::map<std::string, std::string> files;
    for (const auto& entry : stdfs::recursive_directory_iterator(strNativeRoot)) {
        if (!entry.is_regular_file()) continue;
        std::string bytes;
        const std::string strRelative = stdfs::relative(entry.path(), strNativeRoot).string();
        EXPECT_TRUE(platform::testing::ReadBytes(platform::fs::NativeToWindows(entry.path().string()), bytes))
            << strRelative;
        files[strRelative] = bytes;
    }
    return files;
}

class ContentWriter : public ::testing::Test {
protected:
    std::string Win(const std::string& relative) const { return m_tree.WindowsRoot() + "\\" + relative; }
    std::string Native(const std::string& relative) const { return m_tree.NativePath(relative); }

    TempInstallTree m_tree;
};

TEST_F(ContentWriter, TwoRunsGiveTheSameBytes) {
    std::string strError;
    int nFiles = 0;
    ASSERT_TRUE(kvcontent::WriteContentTree(Win("one"), strError, &nFiles)) << strError;
    ASSERT_TRUE(kvcontent::WriteContentTree(Win("two"), strError)) << strError;
    const auto one = ReadTree(Native("one"));
    const auto two = ReadTree(Native("two"));
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(static_cast<int>(one.size()), nFiles);
    EXPECT_EQ(one, two);  // same names, same bytes

    // A run over an existing tree replaces its own files with the same bytes and leaves the rest.
    ASSERT_TRUE(m_tree.WriteFile("one/Data/mine.txt", "keep me"));
    ASSERT_TRUE(m_tree.WriteFile("one/System/Engine.ini", "[D3DMode]\r\nWidth=1\r\n"));
    ASSERT_TRUE(kvcontent::WriteContentTree(Win("one"), strError)) << strError;
    auto again = ReadTree(Native("one"));
    ASSERT_EQ(again.count("Data/mine.txt"), 1u);
    EXPECT_EQ(again["Data/mine.txt"], "keep me");
    again.erase("Data/mine.txt");
    EXPECT_EQ(again, one);

    // Every data folder exists, and the staging folder is gone.
    for (const std::string& strFolder : kvcontent::DataFolderNames())
        EXPECT_TRUE(stdfs::is_directory(Native("two/" + strFolder))) << strFolder;
    EXPECT_FALSE(stdfs::exists(Native("two/~kvcontent.tmp")));
}

// KV_TEST_DEMO_TREE for the life of the object, restored after.
class CDemoTreeSetting {
public:
    explicit CDemoTreeSetting(const std::string& strFolder) {
        if (const char* szOld = std::getenv("KV_TEST_DEMO_TREE")) m_strOld = szOld;
        m_bHadOld = std::getenv("KV_TEST_DEMO_TREE") != nullptr;
        setenv("KV_TEST_DEMO_TREE", strFolder.c_str(), 1);
    }
    ~CDemoTreeSetting() {
        if (m_bHadOld)
            setenv("KV_TEST_DEMO_TREE", m_strOld.c_str(), 1);
        else
            unsetenv("KV_TEST_DEMO_TREE");
    }
    CDemoTreeSetting(const CDemoTreeSetting&) = delete;
    CDemoTreeSetting& operator=(const CDemoTreeSetting&) = delete;

private:
    std::string m_strOld;
    bool m_bHadOld = false;
};

// Cases take the test run's one tree as a copy of their own: every file and folder arrives, what a
// case writes stays in its copy, and without the shared tree the writer makes the installation.
TEST_F(ContentWriter, APlacedTreeIsAPrivateCopyOfTheSharedOne) {
    ASSERT_TRUE(m_tree.WriteFile("shared/System/Engine.ini", "[D3DMode]\r\nWidth=1024\r\n"));
    ASSERT_TRUE(m_tree.WriteFile("shared/Maps/Demo/map.bin", std::string("\0\x01\xFF", 3)));
    ASSERT_TRUE(stdfs::create_directories(Native("shared/Music/Empty")));
    ASSERT_TRUE(m_tree.WriteFile("case/Data/mine.txt", "keep me"));
    ASSERT_TRUE(m_tree.WriteFile("case/System/Engine.ini", "stale"));
    std::string strError;
    {
        const CDemoTreeSetting shared(Native("shared"));
        ASSERT_TRUE(kvcontent::PlaceContentTree(Win("case"), strError)) << strError;
    }
    const auto sharedFiles = ReadTree(Native("shared"));
    auto placed = ReadTree(Native("case"));
    ASSERT_EQ(placed.count("Data/mine.txt"), 1u);
    EXPECT_EQ(placed["Data/mine.txt"], "keep me");
    placed.erase("Data/mine.txt");
    EXPECT_EQ(placed, sharedFiles);  // the stale Engine.ini replaced, the binary file whole
    EXPECT_TRUE(stdfs::is_directory(Native("case/Music/Empty")));

    ASSERT_TRUE(m_tree.WriteFile("case/Maps/Demo/map.bin", "changed by the case"));
    EXPECT_EQ(ReadTree(Native("shared")), sharedFiles);

    // A test program run by hand, or a run whose shared tree is missing: the writer's own tree.
    const CDemoTreeSetting missing(Native("no-such-folder"));
    ASSERT_TRUE(kvcontent::PlaceContentTree(Win("alone"), strError)) << strError;
    // Every loose row and every pack, '/'-separated; letters compare ignoring case, as the rows'
    // folders take the case of the first row that made them.
    const auto key = [](std::string strPath) {
        std::replace(strPath.begin(), strPath.end(), '\\', '/');
        std::transform(strPath.begin(), strPath.end(), strPath.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return strPath;
    };
    std::set<std::string> expected;
    for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree())
        expected.insert(key(row.IsPacked() ? row.PackPath() : row.Path()));
    std::set<std::string> written;
    for (const auto& [strPath, bytes] : ReadTree(Native("alone"))) written.insert(key(strPath));
    EXPECT_EQ(written, expected);
}

TEST_F(ContentWriter, EngineIniHoldsTheDemoDisplayMode) {
    std::string strError;
    ASSERT_TRUE(kvcontent::PlaceContentTree(m_tree.WindowsRoot(), strError)) << strError;
    const std::string strIni = Win("System\\Engine.ini");
    const std::pair<const char*, const char*> expected[] = {{"Width", "1024"},  {"Height", "768"},
                                                            {"ColorBit", "32"}, {"DepthBit", "24"},
                                                            {"Gamma", "1,0"},   {"Fullscreen", "0"}};
    for (const auto& [szKey, szValue] : expected) {
        char buffer[64];
        GetPrivateProfileStringA("D3DMode", szKey, "<missing>", buffer, sizeof buffer, strIni.c_str());
        EXPECT_STREQ(buffer, szValue) << szKey;
    }
}

TEST_F(ContentWriter, TablesRunUnderTheScriptHost) {
    std::string strError;
    ASSERT_TRUE(kvcontent::PlaceContentTree(m_tree.WindowsRoot(), strError)) << strError;
    ASSERT_TRUE(SetCurrentDirectoryA(m_tree.WindowsRoot().c_str()));

    ASSERT_TRUE(InitScript());
    RunScriptFile("Data\\textdata_eng.lua");
    EXPECT_EQ(GetScriptStatus(), "::LOAD SUCCESS: \"Data\\textdata_eng.lua\"");
    RunScriptFile("Data\\texturedata_eng.lua");
    EXPECT_EQ(GetScriptStatus(), "::LOAD SUCCESS: \"Data\\texturedata_eng.lua\"");
    EXPECT_EQ(GetScriptString("m155"), "Remember ID");
    for (const kvcontent::CTextRow& row : kvcontent::TextRows())
        EXPECT_EQ(GetScriptString(row.szId), reinterpret_cast<const char*>(row.szEnglish)) << row.szId;

    ASSERT_TRUE(InitScript());
    RunScriptFile("Data\\textdata_kor.lua");
    EXPECT_EQ(GetScriptStatus(), "::LOAD SUCCESS: \"Data\\textdata_kor.lua\"");
    RunScriptFile("Data\\texturedata_kor.lua");
    EXPECT_EQ(GetScriptStatus(), "::LOAD SUCCESS: \"Data\\texturedata_kor.lua\"");
    EXPECT_EQ(GetScriptString("m155"),
              "\xBE\xC6\xC0\xCC\xB5\xF0 \xC0\xFA\xC0\xE5");  // "아이디 저장" in code page 949
    for (const kvcontent::CTextRow& row : kvcontent::TextRows()) {
        std::string expected;
        ASSERT_TRUE(kvcontent::Utf8ToCodePage(949, reinterpret_cast<const char*>(row.szKorean), expected));
        EXPECT_EQ(GetScriptString(row.szId), expected) << row.szId;
    }
}

// The texts the client writes itself stand in both tables, so each table gives its own language
// whatever the client's fallback would: the English table's are ASCII, every byte of which a Latin
// font draws as it is, and the Korean table's are the CP949 bytes of the Korean texts.
TEST_F(ContentWriter, TheClientsOwnTextsStandInBothTables) {
    std::string strError;
    ASSERT_TRUE(kvcontent::PlaceContentTree(m_tree.WindowsRoot(), strError)) << strError;
    ASSERT_TRUE(SetCurrentDirectoryA(m_tree.WindowsRoot().c_str()));
    ASSERT_FALSE(AllFixedTexts().empty());

    ASSERT_TRUE(InitScript());
    RunScriptFile("Data\\textdata_eng.lua");
    for (const CFixedText& text : AllFixedTexts()) {
        std::string shown;
        ASSERT_TRUE(FindScriptString(text.szId, shown)) << text.szId;
        EXPECT_EQ(shown, reinterpret_cast<const char*>(text.szEnglish)) << text.szId;
        EXPECT_EQ(GetFixedText(text, 949), shown) << text.szId;
        for (const char c : shown) EXPECT_LE(static_cast<unsigned char>(c), 127) << text.szId;
    }

    ASSERT_TRUE(InitScript());
    RunScriptFile("Data\\textdata_kor.lua");
    for (const CFixedText& text : AllFixedTexts()) {
        std::string expected;
        ASSERT_TRUE(kvcontent::Utf8ToCodePage(949, reinterpret_cast<const char*>(text.szKorean), expected));
        EXPECT_EQ(GetFixedText(text, 1252), expected) << text.szId;
    }
}

TEST_F(ContentWriter, EveryPackListsItsEntries) {
    std::string strError;
    ASSERT_TRUE(kvcontent::PlaceContentTree(m_tree.WindowsRoot(), strError)) << strError;
    std::map<std::string, std::vector<std::string>> expected;  // pack -> entry names
    for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree())
        if (row.IsPacked()) expected[row.PackPath()].push_back(row.strName);
    for (const auto& [strPack, names] : expected) {
        CPackFile pack;
        ASSERT_EQ(pack.open(Win(strPack).c_str()), CError::Success()) << strPack;
        EXPECT_EQ(pack.blockSize(), 8192) << strPack;
        int nEntries = 0;
        for (const CPackEntry* pEntry = pack.m_pFirstEntry; pEntry; pEntry = pEntry->m_pNext) ++nEntries;
        EXPECT_EQ(nEntries, static_cast<int>(names.size())) << strPack;
        for (const std::string& strName : names)
            EXPECT_NE(pack.findEntry(strName.c_str()), nullptr) << strName;
    }
}

// The seeds of the fuzz targets: the files of the named roles, packed ones too, loose and exactly as
// the installation's rows make them.
TEST_F(ContentWriter, SeedsAreTheLooseFilesOfTheirRoles) {
    std::string out, err;
    ASSERT_EQ(kvcontent::Run({"--seeds", "Wave,ShaderFile", Native("seeds")}, out, err), 0) << err;
    std::map<std::string, std::string> expected;
    int nPacked = 0;
    for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree()) {
        if (row.eRole != kvcontent::EContentRole::Wave && row.eRole != kvcontent::EContentRole::ShaderFile)
            continue;
        std::string bytes;
        ASSERT_TRUE(row.make(bytes)) << row.Path();
        std::string strRelative = row.Path();
        for (char& ch : strRelative) ch = ch == '\\' ? '/' : ch;
        expected[strRelative] = bytes;
        nPacked += row.IsPacked() ? 1 : 0;
    }
    EXPECT_GT(nPacked, 0) << "waves are packed in the installation";
    EXPECT_EQ(ReadTree(Native("seeds")), expected);
    EXPECT_NE(out.find("wrote " + std::to_string(expected.size()) + " seed files"), std::string::npos) << out;

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--seeds", "Wave,Sound", Native("bad")}, {"--seeds", "", Native("bad")}, {"--seeds", "Wave"}}) {
        err.clear();
        EXPECT_EQ(kvcontent::Run(args, out, err), 2) << args[1];
        EXPECT_FALSE(stdfs::exists(Native("bad")));
    }
    for (int i = 0; i <= static_cast<int>(kvcontent::EContentRole::VersionFile); ++i) {
        const auto eRole = static_cast<kvcontent::EContentRole>(i);
        kvcontent::EContentRole eBack{};
        ASSERT_TRUE(kvcontent::FindContentRole(kvcontent::ContentRoleName(eRole), eBack)) << i;
        EXPECT_EQ(eBack, eRole);
    }
}

// The demo patch set as the patch programs read it: the server's version file and five archives,
// each a note below Data\PatchNotes\, the option archive with "vs.tmp" at Client 2.
TEST_F(ContentWriter, ThePatchSetIsWhatThePatchProgramsRead) {
    std::string out, err;
    ASSERT_EQ(kvcontent::Run({"--patch-set", Native("demo-patch")}, out, err), 0) << err;
    std::map<std::string, std::string> files = ReadTree(Native("demo-patch"));
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"PF_1_2.zip", "Sub1.zip", "launcher.zip", "optpatch.zip",
                                               "updater.zip", "vs.zip"}));

    auto readVersion = [](const std::string& winPath, CPatchVersion& version) {
        FILE* pFile = kv_fopen(winPath.c_str(), "rb");
        const int nRead = pFile ? ReadVersionFile(pFile, version, 0) : 0;
        if (pFile) std::fclose(pFile);
        return nRead;
    };
    CPatchVersion server;
    ASSERT_EQ(readVersion(Win("demo-patch\\vs.zip"), server), 1);
    EXPECT_EQ(std::vector<int>({server.m_nFormat, server.m_nLauncher, server.m_nUpdater, server.m_nClient,
                                server.m_nSub, server.m_nOption}),
              std::vector<int>({1, 2, 2, 3, 1, 2}));

    // Every entry of every archive, read and checked by the patch programs' reader.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"optpatch.zip", {"Data\\PatchNotes\\optpatch.txt", "vs.tmp"}},
        {"PF_1_2.zip", {"Data\\PatchNotes\\PF_1_2.txt"}},
        {"Sub1.zip", {"Data\\PatchNotes\\Sub1.txt"}},
        {"launcher.zip", {"Data\\PatchNotes\\launcher.txt"}},
        {"updater.zip", {"Data\\PatchNotes\\updater.txt"}},
    };
    for (const auto& [archive, entries] : expected) {
        SCOPED_TRACE(archive);
        CZipReader zip;
        std::vector<std::string> read;
        try {
            ASSERT_TRUE(zip.Open(Win("demo-patch\\" + archive).c_str(), 0, 0));
            for (int i = 0; i < zip.GetCount(); ++i) {
                CZipEntryHeader header;
                ASSERT_TRUE(zip.GetFileInfo(header, static_cast<uint16_t>(i)));
                read.emplace_back(header.GetFileName().GetString());
                ASSERT_TRUE(zip.OpenFile(static_cast<uint16_t>(i)));
                std::string data(4096, '\0');
                data.resize(zip.ReadFile(data.data(), static_cast<uint32_t>(data.size())));
                EXPECT_EQ(zip.CloseFile(), 1);
                if (read.back() == "vs.tmp") {
                    ASSERT_TRUE(m_tree.WriteFile("vs-tmp/vs.tmp", data));
                } else {
                    EXPECT_NE(data.find(read.back().substr(16, read.back().size() - 20)), std::string::npos)
                        << "the note names its step: " << data;
                }
            }
        } catch (CException* e) {
            e->Delete();
            ADD_FAILURE() << "the reader threw";
        }
        zip.Close();
        EXPECT_EQ(read, entries);
    }
    CPatchVersion option;
    ASSERT_EQ(readVersion(Win("vs-tmp\\vs.tmp"), option), 1);
    EXPECT_EQ(option.m_nClient, 2);
}

// The pictures each patch program embeds: the ids its dialog loads, each in the size of its place
// (the two programs use some ids for different pictures), and the updater's hover sound.
TEST_F(ContentWriter, TheDialogArtOfEachProgramHasItsIdsAndSizes) {
    const auto size = [](const std::string& bytes) {
        const auto byte = [&bytes](std::size_t i) {
            return static_cast<uint32_t>(static_cast<unsigned char>(bytes.at(i)));
        };
        if (bytes.rfind("BM", 0) == 0)
            return std::to_string(byte(18) | byte(19) << 8) + "x" + std::to_string(byte(22) | byte(23) << 8);
        if (bytes.rfind("\x89PNG", 0) == 0)
            return std::to_string(byte(18) << 8 | byte(19)) + "x" + std::to_string(byte(22) << 8 | byte(23));
        return bytes.substr(0, 4) + " " + bytes.substr(8, 4);
    };
    const struct {
        std::vector<std::string> args;
        std::map<std::string, std::string> files;  // name -> size, or the RIFF form of a sound
    } cases[] = {
        {{"--dialog-art", Native("updater-art")},
         {{"148.bmp", "500x367"},
          {"149.bmp", "52x21"},
          {"150.bmp", "52x21"},
          {"151.bmp", "15x15"},
          {"152.bmp", "15x15"},
          {"153.bmp", "14x13"},
          {"154.bmp", "14x13"},
          {"155.bmp", "15x15"},
          {"156.bmp", "15x15"},
          {"157.bmp", "52x21"},
          {"158.bmp", "52x21"},
          {"159.bmp", "475x13"},
          {"145.wav", "RIFF WAVE"},
          {"142.png", "32x32"}}},
        {{"--dialog-art", "launcher", Native("launcher-art")},
         {{"148.bmp", "475x13"},
          {"149.bmp", "400x100"},
          {"150.bmp", "52x21"},
          {"151.bmp", "52x21"},
          {"146.png", "32x32"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::string out, err;
        ASSERT_EQ(kvcontent::Run(c.args, out, err), 0) << err;
        std::map<std::string, std::string> found;
        for (const auto& [name, bytes] : ReadTree(c.args.back())) found[name] = size(bytes);
        EXPECT_EQ(found, c.files);
    }
    std::string out, err;
    EXPECT_EQ(kvcontent::Run({"--dialog-art", "client", Native("other-art")}, out, err), 2);
}

// The patch dialogs' buttons read as a player reads them in each look the dialogs load: stop and
// start their words after a square and a triangle, cancel its word; each look differs from its
// twin, and the small title bar buttons show one mark each and no word.
TEST_F(ContentWriter, TheDialogButtonsShowTheirWordsInEveryLook) {
    std::string out, err;
    ASSERT_EQ(kvcontent::Run({"--dialog-art", Native("updater-art")}, out, err), 0) << err;
    ASSERT_EQ(kvcontent::Run({"--dialog-art", "launcher", Native("launcher-art")}, out, err), 0) << err;
    const std::map<std::string, std::string> updater = ReadTree(Native("updater-art")),
                                             launcher = ReadTree(Native("launcher-art"));
    // The pixels of a 24-bit bottom-up picture, 0xFFRRGGBB rows from the top.
    const auto pixels = [](const std::string& bmp, int& cx) {
        const auto field = [&bmp](std::size_t i) {
            return static_cast<int>(static_cast<unsigned char>(bmp.at(i)) |
                                    static_cast<unsigned char>(bmp.at(i + 1)) << 8);
        };
        cx = field(18);
        const int cy = field(22), nOffset = field(10), nStride = (cx * 3 + 3) & ~3;
        std::vector<uint32_t> argb(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy));
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x) {
                const std::size_t at = static_cast<std::size_t>(nOffset + (cy - 1 - y) * nStride + x * 3);
                argb[static_cast<std::size_t>(y * cx + x)] =
                    0xFF000000u | static_cast<uint32_t>(static_cast<unsigned char>(bmp.at(at + 2))) << 16 |
                    static_cast<uint32_t>(static_cast<unsigned char>(bmp.at(at + 1))) << 8 |
                    static_cast<unsigned char>(bmp.at(at));
            }
        return argb;
    };
    const struct {
        const std::map<std::string, std::string>* files;
        const char* szName;
        const char* szTwin;  // the same button's other look
        std::vector<std::string> words;
    } rows[] = {
        {&updater, "150.bmp", "149.bmp", {"?", "STOP"}},  {&updater, "149.bmp", "150.bmp", {"?", "STOP"}},
        {&updater, "157.bmp", "158.bmp", {"?", "START"}}, {&updater, "158.bmp", "157.bmp", {"?", "START"}},
        {&updater, "152.bmp", "151.bmp", {"?"}},          {&updater, "151.bmp", "152.bmp", {"?"}},
        {&updater, "155.bmp", "156.bmp", {"?"}},          {&updater, "156.bmp", "155.bmp", {"?"}},
        {&updater, "153.bmp", "154.bmp", {"?"}},          {&updater, "154.bmp", "153.bmp", {"?"}},
        {&launcher, "150.bmp", "151.bmp", {"CANCEL"}},    {&launcher, "151.bmp", "150.bmp", {"CANCEL"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.files == &updater ? "updater " : "launcher ") + row.szName);
        ASSERT_EQ(row.files->count(row.szName), 1u);
        int cx = 0;
        const std::vector<uint32_t> argb = pixels(row.files->at(row.szName), cx);
        const int cy = static_cast<int>(argb.size()) / cx;
        EXPECT_EQ(patcher::testing::ReadLightWords(argb, cx, {0, 0, cx, cy}), row.words);
        EXPECT_NE(row.files->at(row.szName), row.files->at(row.szTwin)) << "both looks alike";
    }
}

TEST_F(ContentWriter, RefusesAFolderItCannotWrite) {
    ASSERT_TRUE(m_tree.WriteFile("Data/afile", "not a folder"));
    struct Case {
        const char* szWhat;
        std::string strArg;
        std::string strNamed;  // the path the message must name
    };
    const Case cases[] = {
        {"DIR is a file", Native("Data/afile"), Win("Data\\afile")},
        {"DIR lies below a file", Native("Data/afile/tree"), Win("Data\\afile")},
    };
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(kvcontent::Run({c.strArg}, out, err), 1) << c.szWhat;
        EXPECT_EQ(out, "") << c.szWhat;  // never a success report
        EXPECT_NE(err.find(c.strNamed), std::string::npos) << c.szWhat << ": " << err;
        EXPECT_NE(err.find("incomplete"), std::string::npos) << c.szWhat << ": " << err;
    }
    std::string out, err;
    EXPECT_EQ(kvcontent::Run({}, out, err), 2);
    EXPECT_NE(err.find("usage"), std::string::npos);
    EXPECT_EQ(kvcontent::Run({"a", "b"}, out, err), 2);

    err.clear();
    ASSERT_EQ(kvcontent::Run({Native("fresh/tree")}, out, err), 0) << err;
    EXPECT_NE(out.find("wrote"), std::string::npos);
    EXPECT_TRUE(stdfs::is_regular_file(Native("fresh/tree/System/Engine.ini")));
}

// Texts whose use the code fixes read as that use in both columns: the shop's answer to a bought
// item speaks of the purchase, and the clan countdown's pieces of the start, minutes and seconds
// (a row written for another message shows a new user nonsense).
TEST(ContentTexts, RowsReadAsTheMessageTheCodeShowsThemIn) {
    const struct {
        const char* szId;
        const char* szEnglishWord;
        const char8_t* szKoreanWord;
    } cases[] = {{"m778", "purchase", u8"구매"},
                 {"m775", "starts in", u8"시작까지"},
                 {"m776", "minutes", u8"분"},
                 {"m777", "seconds", u8"초"}};
    for (const auto& c : cases) {
        const auto& rows = kvcontent::TextRows();
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const kvcontent::CTextRow& row) {
            return std::string(row.szId) == c.szId;
        });
        ASSERT_NE(it, rows.end()) << c.szId;
        const std::string english = reinterpret_cast<const char*>(it->szEnglish);
        const std::string korean = reinterpret_cast<const char*>(it->szKorean);
        EXPECT_NE(english.find(c.szEnglishWord), std::string::npos) << c.szId << ": " << english;
        EXPECT_NE(korean.find(reinterpret_cast<const char*>(c.szKoreanWord)), std::string::npos)
            << c.szId << ": " << korean;
    }
    // Pieces that follow a number or a name straight away ("%d%s", "%s%s": units, capture, death and
    // damage lines, the shop's ownership question, the notice's endings): the English one brings its
    // own space, and no shown text starts with its id.
    for (const char* szPiece : {"m776", "m777", "m59", "m61", "m62_1", "m65_1", "m67", "m70_1", "m893",
                                "m274_3", "m274_5", "m942", "m942_1", "m942_2", "m22", "m27"}) {
        const kvcontent::CTextRow* pRow = kvcontent::FindTextRow(szPiece);
        ASSERT_NE(pRow, nullptr) << szPiece;
        const std::string english = reinterpret_cast<const char*>(pRow->szEnglish);
        ASSERT_GE(english.size(), 2u) << szPiece;
        EXPECT_EQ(english[0], ' ') << szPiece << ": " << english;
        EXPECT_NE(english[1], ' ') << szPiece << ": " << english;
    }
    for (const kvcontent::CTextRow& row : kvcontent::TextRows()) {
        const std::string tag = std::string("[") + row.szId + "]";
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(row.szEnglish)).find(tag), std::string::npos)
            << row.szId;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(row.szKorean)).find(tag), std::string::npos)
            << row.szId;
    }
}

}  // namespace
