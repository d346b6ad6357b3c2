/*
 * Checks how the data folder table is built from the executable's path, how each thread keeps its
 * own current folder, and what happens with folder numbers and paths that cannot be used. Packs
 * are written before Install, because set-up is what mounts them. The table and g_DataManager are
 * global, so the fixture finalizes the manager after each test; otherwise the next set-up would
 * find it initialised and return 0.
 */
#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/script/Script.h"

#include <kv/fs/Module.h>

#include <kv/crt/Stdio.h>
#include <kv/fs/FileOps.h>

#include <atomic>
#include <climits>
#include <string>
#include <thread>

namespace {

using DataFolders = datafs_test::InstallFixture;

TEST_F(DataFolders, TableComesFromTheExecutablesPath) {
    WritePack("base.fpk", {{"Readme.txt", "packed"}});
    Install();
    const std::string root = m_tree.WindowsRoot();
    ASSERT_EQ(root.rfind("Z:\\", 0), 0u) << root;
    // The position in this list is the folder number, with 0 for the root itself. Table entries
    // end in a backslash, while the thread's directory is reported without one.
    const char* suffixes[kDataFolderCount] = {
        "\\",       "\\System\\",    "\\Texture\\", "\\Music\\",  "\\Sound\\", "\\Maps\\", "\\StaticMesh\\",
        "\\Data\\", "\\Animation\\", "\\Script\\",  "\\Shaders\\"};
    for (int i = 0; i < kDataFolderCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(GetDataFolder(i), nullptr);
        EXPECT_EQ(std::string(GetDataFolder(i)), root + suffixes[i]);
    }
    EXPECT_EQ(std::string(g_szBaseDir), root + "\\");
    EXPECT_EQ(std::string(g_szSoundDir), root + "\\Sound\\");
    EXPECT_EQ(std::string(g_szShadersDir), root + "\\Shaders\\");
    EXPECT_EQ(GetDataFolder(-1), nullptr);
    EXPECT_EQ(GetDataFolder(kDataFolderCount), nullptr);
    EXPECT_EQ(platform::fs::GetThreadDirectory(), root);  // the root is current for the caller

    // A second set-up finds the manager initialised: 0, and the packs stay mounted.
    EXPECT_EQ(SetupDataFolders(), 0);
    // A set-up that mounted again would list base.fpk twice.
    EXPECT_EQ(MountedPacks(), std::vector<std::string>{"base.fpk"});
    CDataFile* pFile = OpenDataFile("Readme.txt");
    EXPECT_NE(pFile, nullptr);
    CloseDataFile(pFile);
}

TEST_F(DataFolders, CurrentDataFolderBelongsToTheCallingThread) {
    Install();
    const std::string root = m_tree.WindowsRoot();
    // Hands the turn back and forth: the other thread chooses the root and stores 1, this one then
    // chooses Texture and stores 2, and only then does the other read its folder. With one folder
    // for the whole process it would see Texture.
    std::atomic<int> nStep{0};
    std::string otherDir;
    std::thread other([&] {
        SetCurrentDataFolder(0);
        nStep.store(1);
        while (nStep.load() != 2) std::this_thread::yield();
        otherDir = platform::fs::GetThreadDirectory();
    });
    while (nStep.load() != 1) std::this_thread::yield();
    SetCurrentDataFolder(2);
    nStep.store(2);
    // After the join otherDir can be read without a lock.
    other.join();
    EXPECT_EQ(platform::fs::GetThreadDirectory(), root + "\\Texture");
    EXPECT_EQ(otherDir, root);

    SetCurrentDataFolder(10);
    EXPECT_EQ(platform::fs::GetThreadDirectory(), root + "\\Shaders");
}

// A bad number must not leave the thread reading the previous folder's file of the same name:
// the loose file and the packed entry both stay out of reach until a valid folder is chosen.
TEST_F(DataFolders, ABadFolderNumberIsRefusedAndOpensNothing) {
    WritePack("base.fpk", {{"Packed.txt", "packed"}});
    Install();
    ASSERT_TRUE(m_tree.WriteFile("Texture/Loose.txt", "loose"));
    // -1 and 11 lie just outside the valid range 0 to 10.
    for (int nBad : {-1, 11, 1000, INT32_MIN}) {
        SCOPED_TRACE(nBad);
        SetCurrentDataFolder(2);
        CDataFile* pBefore = OpenDataFile("Loose.txt");
        ASSERT_NE(pBefore, nullptr) << "the loose file is found from its own folder";
        CloseDataFile(pBefore);

        testing::internal::CaptureStderr();
        SetCurrentDataFolder(nBad);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find("no data folder " + std::to_string(nBad)), std::string::npos) << message;
        EXPECT_NE(platform::fs::GetThreadDirectory(), Win("Texture"));
        EXPECT_EQ(OpenDataFile("Loose.txt"), nullptr);
        EXPECT_EQ(OpenDataFile("Packed.txt"), nullptr) << "a packed entry is not extracted either";
        EXPECT_EQ(_access("Loose.txt", 0), -1);
    }
    // Nothing was created for the bad folder, and a valid number works again.
    EXPECT_EQ(GetFileAttributesA(Win("(no data folder -1)").c_str()), INVALID_FILE_ATTRIBUTES);
    SetCurrentDataFolder(0);
    CDataFile* pFile = OpenDataFile("Packed.txt");
    EXPECT_NE(pFile, nullptr);
    CloseDataFile(pFile);
}

// The manager is finalized before each set-up, because an initialised one also returns 0 and would
// pass for a refused path.
TEST_F(DataFolders, OverlongRootsAreRefusedWithoutTouchingTheTable) {
    Install();
    (void)g_DataManager.finalize();
    struct Case {
        const char* szWhat;
        std::string module;
        int nExpect;
    };
    const std::string c127(127, 'c');
    // In the third case the root has 3 + 127 + 1 + 119 = 250 characters. The executable's path
    // adds 8 and makes 258, within 259, but "\StaticMesh\" adds 12 and makes 262. In the fourth
    // the path itself has 258 + 19 = 277.
    const Case cases[] = {
        {"a folder name of 128 characters", "Z:\\" + std::string(128, 'c') + "\\System\\Korvane.exe", 0},
        {"a folder name of 127 characters", "Z:\\" + c127 + "\\System\\Korvane.exe", 1},
        // A root of 250 characters: the executable's path fits, root + "\StaticMesh\" does not.
        {"a root too long for the folders", "Z:\\" + c127 + "\\" + std::string(119, 'd') + "\\S\\K.exe", 0},
        {"a module path beyond 259 characters", "Z:\\" + c127 + "\\" + c127 + "\\System\\Korvane.exe", 0},
        {"no folder at all", "Korvane.exe", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        const std::string before = g_szBaseDir;
        platform::fs::SetModuleFileNameForTests(c.module.c_str());
        EXPECT_EQ(SetupDataFolders(), c.nExpect);
        if (c.nExpect == 0) {
            EXPECT_EQ(std::string(g_szBaseDir), before);
        }
        (void)g_DataManager.finalize();
    }
    // Only the 127-character name was accepted, so its root must have survived the three refusals
    // that followed.
    EXPECT_EQ(std::string(g_szBaseDir), "Z:\\" + c127 + "\\");
    EXPECT_EQ(std::string(g_szStaticMeshDir), "Z:\\" + c127 + "\\StaticMesh\\");
}

// Install is not called here: InitEngine has to build the table and mount the pack itself, or the
// list of packs would be empty.
TEST_F(DataFolders, InitEngineMountsAndStartsTheScriptHost) {
    ASSERT_TRUE(m_tree.WriteFile("Data/textdata_eng.lua", "m155 = 'Start'\n"));
    WritePack("Data/text.fpk", {{"Menu.txt", "packed menu"}});
    EXPECT_TRUE(InitEngine());
    EXPECT_EQ(GetScriptStatus(), "::INITIALIZE SUCCESS");
    EXPECT_EQ(MountedPacks(), std::vector<std::string>{"text.fpk"});
    // Start-up runs the tables with the root current.
    RunScriptFile("Data\\textdata_eng.lua");
    EXPECT_EQ(GetScriptStatus(), "::LOAD SUCCESS: \"Data\\textdata_eng.lua\"");
    EXPECT_EQ(GetScriptString("m155"), "Start");
}

}  // namespace
