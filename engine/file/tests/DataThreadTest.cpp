// The loading thread and the main thread open, read and close data files at the same time, each
// in its own folder; two openers of one packed name in one folder share one copy.
#include "engine/file/tests/DataFsTestSupport.h"

#include <atomic>
#include <string>
#include <thread>

namespace {

using datafs_test::ExistsByName;
using datafs_test::ReadAll;
using datafs_test::ReadByName;
using DataThreads = datafs_test::InstallFixture;

constexpr int kRounds = 1000;

// One round of a loader: folder, open, read through the file and by name, close.
bool ReadRound(int nFolder, const char* szName, const std::string& expected) {
    SetCurrentDataFolder(nFolder);
    CDataFile* pFile = OpenDataFile(szName);
    if (pFile == nullptr) return false;
    std::string byName;
    const bool bOk = ReadAll(pFile) == expected && ReadByName(szName, byName) && byName == expected;
    CloseDataFile(pFile);
    return bOk;
}

TEST_F(DataThreads, LoadingThreadAndMainThreadInTheirOwnFolders) {
    const std::string mapBytes = std::string(3000, 'm') + "end of map";
    const std::string effectBytes = "effect list\nline two\n";
    const std::string textureBytes = "loose texture list\n";
    WritePack("Data/data.fpk", {{"Terrain.txt", mapBytes}});
    WritePack("Sound/sound.fpk", {{"Effect.txt", effectBytes}});
    ASSERT_TRUE(m_tree.WriteFile("Texture/List.txt", textureBytes));
    Install();

    std::atomic<int> nLoaderBad{0};
    std::thread loader([&] {
        for (int i = 0; i < kRounds; ++i)
            if (!ReadRound(7, "Terrain.txt", mapBytes)) nLoaderBad.fetch_add(1);
    });
    int nMainBad = 0;
    for (int i = 0; i < kRounds; ++i) {
        if (!ReadRound(4, "Effect.txt", effectBytes)) ++nMainBad;
        if (!ReadRound(2, "List.txt", textureBytes)) ++nMainBad;
    }
    loader.join();
    EXPECT_EQ(nLoaderBad.load(), 0);
    EXPECT_EQ(nMainBad, 0);
    EXPECT_FALSE(ExistsByName(Win("Data\\Terrain.txt")));
    EXPECT_FALSE(ExistsByName(Win("Sound\\Effect.txt")));
}

TEST_F(DataThreads, OpenersOfOneNameShareOneCopy) {
    const std::string bytes = "shared packed content\n";
    WritePack("Sound/sound.fpk", {{"Effect.txt", bytes}});
    Install();
    SetCurrentDataFolder(4);

    // In one thread: the second open shares the copy, the first close leaves it.
    CDataFile* pFirst = OpenDataFile("Effect.txt");
    CDataFile* pSecond = OpenDataFile("effect.txt");
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(ReadAll(pSecond), bytes);
    CloseDataFile(pFirst);
    std::string byName;
    EXPECT_TRUE(ReadByName("Effect.txt", byName));
    EXPECT_EQ(byName, bytes);
    CloseDataFile(pSecond);
    EXPECT_FALSE(ExistsByName("Effect.txt"));

    // Across threads: both hold the file at once; the copy goes with the last close only.
    for (int round = 0; round < 200; ++round) {
        std::atomic<int> nOpen{0};
        std::atomic<bool> bRelease{false};
        std::atomic<int> nBad{0};
        auto opener = [&] {
            SetCurrentDataFolder(4);
            CDataFile* pFile = OpenDataFile("Effect.txt");
            if (pFile == nullptr) {
                nBad.fetch_add(1);
                nOpen.fetch_add(1);
                return;
            }
            nOpen.fetch_add(1);
            while (!bRelease.load()) std::this_thread::yield();
            std::string viaName;
            if (ReadAll(pFile) != bytes || !ReadByName("Effect.txt", viaName) || viaName != bytes)
                nBad.fetch_add(1);
            CloseDataFile(pFile);
        };
        std::thread a(opener);
        std::thread b(opener);
        while (nOpen.load() != 2) std::this_thread::yield();
        EXPECT_TRUE(ExistsByName("Effect.txt"));
        bRelease.store(true);
        a.join();
        b.join();
        ASSERT_EQ(nBad.load(), 0) << "round " << round;
        ASSERT_FALSE(ExistsByName("Effect.txt")) << "round " << round;
    }
}

}  // namespace
