// The game-wide managers on an installation tree, their device hooks and release, the map list
// and the lobby menu's hover regions.
#include "game/leveldata/LevelFlags.h"
#include "game/loading/tests/LoadingTestSupport.h"
#include "game/world/AmmoInventory.h"
#include "game/world/GameManagers.h"
#include "game/world/MineManager.h"
#include "render/effects/DecalManager.h"
#include "soldier/chars/ShotManager.h"

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"

#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

namespace {

// The managers, hover regions, map list and level flags are globals, so each test must start from,
// and leave behind, a known state.
class GameManagersFixture : public ::testing::Test {
protected:
    void SetUp() override {
        loading_test::ResetLoader();
        // Saved because the thread's directory is the data folder once the managers are created;
        // TearDown puts it back.
        m_strSavedDir = platform::fs::GetThreadDirectory();
    }
    void TearDown() override {
        (void)ReleaseGameManagers();
        // The hover test begins by expecting regions that are not filled yet, so rectangles left
        // by an earlier test would break it.
        for (CRectangle& r : g_LobbyMenuRects) r = CRectangle();
        g_nHoveredMenuRegion = -1;
        g_MapList.clear();
        g_bLevelLoaded.store(0);
        g_bLevelLoading.store(0);
        loading_test::ResetLoader();
        (void)platform::fs::SetThreadDirectory(m_strSavedDir.c_str());
    }
    std::string m_strSavedDir;
};

// Runs the whole life cycle twice in one test: create, invalidate, restore, release, then the
// hooks again on nothing. The second case therefore also shows that creation works after a full
// release.
TEST_F(GameManagersFixture, CreatesEveryManagerAndTheFlagsThatExistAndReleasesThemAll) {
    struct Case {
        const char* szWhat;
        std::vector<int> flags;  // the flag files present
    };
    for (const Case& c : {Case{"all three flags", {0, 1, 2}}, Case{"flag 1 missing", {0, 2}}}) {
        SCOPED_TRACE(c.szWhat);
        // A new tree for each case, so the flag 1 file written for the first case cannot be found
        // in the second.
        platform::testing::TempInstallTree tree;
        for (int i : c.flags) {
            // The first byte names the flag, so the recorded load shows which file was read.
            ASSERT_TRUE(tree.WriteFile("StaticMesh/Flag/Flag_" + std::to_string(i) + ".prf",
                                       std::string(1, static_cast<char>(i))));
        }
        // Read-only, as on an installation the player may not write to.
        for (int i : c.flags)
            ASSERT_EQ(
                chmod(tree.NativePath("StaticMesh/Flag/Flag_" + std::to_string(i) + ".prf").c_str(), 0444),
                0);
        ASSERT_EQ(SetupDataFolders(), 1);
        // Clears the record after the folder setup, so that the comparison below sees the calls of
        // CreateGameManagers alone.
        owners_fake::Reset();

        EXPECT_EQ(CreateGameManagers(), 1);
        // The order counts: flags by ascending index, then the five textures with tex22 last. With
        // flag 1 missing that is LoadPrefab 0, LoadPrefab 2 and five LoadUiTexture calls; the
        // absent file causes no load call and creation still returns 1.
        std::vector<std::string> expected;
        for (int i : c.flags) expected.push_back("LoadPrefab " + std::to_string(i));
        for (const char* szId : {"tex23", "tex24", "tex25", "tex26", "tex22"})
            expected.push_back(std::string("LoadUiTexture ") + szId);
        EXPECT_EQ(owners_fake::Calls(), expected);
        // A missing flag leaves a null at its own index and the others do not move up: with files
        // 0 and 2, slot 1 is null and flag 2 stays in slot 2.
        for (int i = 0; i < kFlagPrefabCount; ++i) {
            const bool bPresent = std::find(c.flags.begin(), c.flags.end(), i) != c.flags.end();
            EXPECT_EQ(g_pFlagPrefabs[i] != nullptr, bPresent) << "flag " << i;
        }
        EXPECT_NE(g_pMineManager, nullptr);
        EXPECT_NE(g_pAttenuationLights, nullptr);  // made here, not by an owner elsewhere
        ASSERT_NE(g_pDecalManager, nullptr);        // so are the decals, with their kinds filled
        EXPECT_STREQ(g_pDecalManager->Kind(0).szFile, "Decal\\Blood01.dds");
        EXPECT_FLOAT_EQ(g_pDecalManager->Kind(23).fMaxDistance, 4000.0f);
        // A real shot manager, empty, with its meshes made (empty: the tree has none of its files).
        ASSERT_NE(g_pShotManager, nullptr);
        EXPECT_EQ(g_pShotManager->GetCount(), 0);
        EXPECT_NE(g_pShotManager->m_pMissile.get(), nullptr);
        EXPECT_NE(g_pShotManager->m_pGrenade.get(), nullptr);
        EXPECT_NE(g_pAmmoInventory, nullptr);
        // Creation leaves the thread in data folder 0. The folder string ends in a backslash and
        // the thread directory does not, hence the one added.
        EXPECT_EQ(platform::fs::GetThreadDirectory() + "\\", std::string(GetDataFolder(0)));

        owners_fake::Reset();
        EXPECT_EQ(InvalidateGameManagers(), 1);
        EXPECT_EQ(RestoreGameManagers(), 1);
        std::vector<std::string> device;
        // Each hook goes through all the flags before the other starts, and skips null slots. For
        // flags 0 and 2 the record is Invalidate 0, Invalidate 2, Restore 0, Restore 2.
        for (const char* szWhat : {"Invalidate ", "Restore "}) {
            for (int i : c.flags) device.push_back(std::string(szWhat) + "Flag " + std::to_string(i));
        }
        EXPECT_EQ(owners_fake::Calls(), device);

        owners_fake::Reset();
        EXPECT_EQ(ReleaseGameManagers(), 1);
        std::vector<std::string> released;
        for (int i : c.flags) released.push_back("Delete Flag " + std::to_string(i));
        EXPECT_EQ(owners_fake::Calls(), released);
        EXPECT_EQ(owners_fake::LiveObjects(), 0);
        EXPECT_EQ(g_pShotManager, nullptr);
        EXPECT_EQ(g_pMineManager, nullptr);
        EXPECT_EQ(g_pAttenuationLights, nullptr);
        EXPECT_EQ(g_pDecalManager, nullptr);
        EXPECT_EQ(g_pAmmoInventory, nullptr);
        for (CPrefabMesh* p : g_pFlagPrefabs) EXPECT_EQ(p, nullptr);

        // With every pointer null the hooks must still return 1 and call no owner. TearDown relies
        // on this, as it releases once more after the test has already done so.
        owners_fake::Reset();
        EXPECT_EQ(InvalidateGameManagers(), 1);  // nothing left to touch
        EXPECT_EQ(ReleaseGameManagers(), 1);
        EXPECT_TRUE(owners_fake::Calls().empty());
        (void)g_DataManager.finalize();
    }
}

// The map number is not unique: Montana and Ravello share 0, MARIEN and Velruf share 3. An entry
// is told apart by its position and name.
TEST_F(GameManagersFixture, TheMapListHoldsTheSixMapsInOrder) {
    BuildMapNameList();
    ASSERT_EQ(g_MapList.size(), 6u);
    const MapRecord expected[] = {{0, "Montana", 24}, {1, "Havana", 24}, {2, "Ohara", 24},
                                  {0, "Ravello", 16}, {3, "MARIEN", 8},  {3, "Velruf", 8}};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(g_MapList[i].nMap, expected[i].nMap) << i;
        EXPECT_EQ(g_MapList[i].strName, expected[i].strName) << i;
        EXPECT_EQ(g_MapList[i].nValue, expected[i].nValue) << i;
        // Each name is also handed to the training map list, in the same order. Indexing from 0
        // means these must be the first calls recorded since the reset.
        EXPECT_EQ(owners_fake::Calls()[i], "AddTrainingMapName " + expected[i].strName);
    }
}

// Packs a point as a mouse message does, x in the low word and y in the high word.
LPARAM At(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

TEST_F(GameManagersFixture, HoverFindsTheMenuRegionUnderThePointerOnlyInTheLobby) {
    // Opens the engine data gate first, so that the miss below comes from the empty regions and
    // not from the gate.
    g_bEngineDataLoaded.store(1);
    EXPECT_EQ(LobbyMenuHoverTest(0, At(0, 0)), 0);  // regions not filled yet: nothing is hit
    EXPECT_EQ(g_nHoveredMenuRegion, -1);
    (void)CreateGameManagers();

    struct Case {
        int x, y;
        int region;
    };
    // The probes sit on the edges, which belong to the region: x runs from 40 to 166, and rows of
    // 37 start at y = 424. Region 0 is 424..460, region 1 is 461..497, and region 6 starts at 424
    // + 6 * 37 = 646 and ends at 682, so 683 misses.
    for (const Case& c :
         {Case{40, 424, 0}, Case{166, 460, 0}, Case{100, 461, 1}, Case{100, 497, 1}, Case{100, 498, 2},
          Case{100, 682, 6}, Case{39, 430, -1}, Case{167, 430, -1}, Case{100, 423, -1}, Case{100, 683, -1}}) {
        // Cleared before each probe, so that a region found must come from this call and not from
        // the one before. The return value is 0 for hit and miss alike; only this global tells
        // them apart.
        g_nHoveredMenuRegion = -1;
        EXPECT_EQ(LobbyMenuHoverTest(0, At(c.x, c.y)), 0);
        EXPECT_EQ(g_nHoveredMenuRegion, c.region) << c.x << "," << c.y;
    }
    EXPECT_EQ(g_LobbyTextRect.left, 209);
    EXPECT_EQ(g_LobbyTextRect.bottom, 715);

    // Gates: before the engine data, while loading and with a level the regions never react.
    struct Gate {
        int16_t engine, loading, loaded;
    };
    // Each row closes exactly one gate and leaves the other two open, so a failure points at the
    // gate that was ignored.
    for (const Gate& g : {Gate{0, 0, 0}, Gate{1, 1, 0}, Gate{1, 0, 1}}) {
        g_bEngineDataLoaded.store(g.engine);
        g_bLevelLoading.store(g.loading);
        g_bLevelLoaded.store(g.loaded);
        // The point (100, 430) lies in region 0. A hit would write 0 and a reset would write -1,
        // so a remaining 3 shows that the closed gate left the hover state untouched.
        g_nHoveredMenuRegion = 3;
        (void)LobbyMenuHoverTest(0, At(100, 430));
        EXPECT_EQ(g_nHoveredMenuRegion, 3);
    }
}

}  // namespace
