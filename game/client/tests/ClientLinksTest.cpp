// The calls the game world and the network make into owners that are now in the tree, as the
// program links them: map names from the map list, flags through the prefab reader, the placed
// explosives and the round reset, the landing ray on the scene tree, the game-state handlers' view
// of the local soldier.
#include "game/loading/AbsentOwners.h"
#include "game/tables/ItemTable.h"
#include "game/world/ExplosiveWorld.h"
#include "game/world/GameManagers.h"
#include "game/world/MineManager.h"
#include "game/world/PlacedExplosive.h"
#include "models/prefab/PrefabMesh.h"
#include "net/services/GameStateServices.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "tools/kvcontent/ContentWriter.h"

#include <kv/crt/Stdio.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

TEST(ClientLinks, ARoomsMapNumberNamesItsMapAndAnyOtherNumberNone) {
    g_MapList.clear();
    BuildMapNameList();
    struct CRow {
        int nMap;
        const char* szName;  // null: none
    };
    for (const CRow& row : {CRow{0, "Montana"}, CRow{3, "Ravello"}, CRow{5, "Velruf"}, CRow{6, nullptr},
                            CRow{-1, nullptr}, CRow{INT_MAX, nullptr}, CRow{INT_MIN, nullptr}}) {
        const char* szName = RoomServices::GetMapName(row.nMap);
        if (row.szName == nullptr)
            EXPECT_EQ(szName, nullptr) << row.nMap;
        else
            EXPECT_STREQ(szName, row.szName) << row.nMap;
    }
    g_MapList.clear();
    EXPECT_EQ(RoomServices::GetMapName(0), nullptr) << "an empty list names nothing";
}

TEST(ClientLinks, AFlagLoadsThroughThePrefabReaderAndADamagedOneGivesNone) {
    platform::testing::TempInstallTree tree;
    std::string strError;
    ASSERT_TRUE(kvcontent::WriteContentTree(tree.WindowsRoot(), strError)) << strError;
    FILE* pFile = kv_fopen((tree.WindowsRoot() + "\\StaticMesh\\Flag\\Flag_0.prf").c_str(), "rb");
    ASSERT_NE(pFile, nullptr);
    CPrefabMesh* pFlag = Absent::LoadPrefab(pFile, nullptr, nullptr);
    std::fclose(pFile);
    ASSERT_NE(pFlag, nullptr);
    EXPECT_FALSE(pFlag->m_Nodes.empty());
    Absent::ReleaseBuffers(pFlag);  // a device loss and reset without a device change nothing
    Absent::CreateBuffers(pFlag, nullptr);
    Absent::Delete(pFlag);

    ASSERT_TRUE(tree.WriteFile("StaticMesh/Flag/Flag_1.prf", "V.e.r.0.0.0.1.\x01\x02"));
    pFile = kv_fopen((tree.WindowsRoot() + "\\StaticMesh\\Flag\\Flag_1.prf").c_str(), "rb");
    ASSERT_NE(pFile, nullptr);
    platform::testing::MessageBoxRecorder boxes;
    EXPECT_EQ(Absent::LoadPrefab(pFile, nullptr, nullptr), nullptr);
    std::fclose(pFile);
}

TEST(ClientLinks, TheHandlersClearThePlacedExplosivesAndResetTheRound) {
    // Without the manager (before the engine data) the calls do nothing.
    g_pMineManager = nullptr;
    GameServices::ClearMines();
    GameServices::RemoveMinesOfOwner(3);

    CMineManager mines(&g_ItemTable);
    g_pMineManager = &mines;
    for (int nOwner : {3, 3, 7}) {
        PlacedExplosive explosive;
        explosive.owner = nOwner;
        ASSERT_EQ(mines.Add(explosive), 1);
    }
    GameServices::RemoveMinesOfOwner(3);
    EXPECT_EQ(mines.Count(), 1);
    GameServices::ClearMines();
    EXPECT_EQ(mines.Count(), 0);
    PlacedExplosive last;
    last.owner = 1;
    ASSERT_EQ(mines.Add(last), 1);
    GameServices::ResetGameRound();
    EXPECT_EQ(mines.Count(), 0) << "a new round has no placed explosives";
    g_pMineManager = nullptr;
}

TEST(ClientLinks, WithoutALevelAThrownExplosiveHitsNothing) {
    CVector3 hit(1.0f, 2.0f, 3.0f), normal(4.0f, 5.0f, 6.0f);
    EXPECT_FALSE(
        ExplosiveWorld::RayTrace(CVector3(0.0f, 100.0f, 0.0f), CVector3(0.0f, -100.0f, 0.0f), &hit, &normal));
    EXPECT_EQ(hit.x, 1.0f);
    EXPECT_EQ(normal.y, 5.0f);
    EXPECT_EQ(Absent::GetGeneralTextureManager(), nullptr) << "no application object";
}

TEST(ClientLinks, TheGameStateHandlersReachTheLocalSoldierThroughTheList) {
    // Without a session the local soldier is the one the list holds as such.
    ASSERT_EQ(CharData::GetLocalChar(), nullptr);
    EXPECT_EQ(GameServices::LocalSoldierLife(), -1) << "no soldier";
    CChar soldier;
    g_pLocalChar = &soldier;
    EXPECT_EQ(GameServices::LocalSoldierLife(), 1);
    soldier.m_nMove = CChar::kMoveDead;
    EXPECT_EQ(GameServices::LocalSoldierLife(), 0);

    // A looping sound that plays is kept; stopping forgets it; without an audio device none starts.
    soldier.m_nLoopSound = 7;
    GameServices::StartLocalLoopSound(99);
    EXPECT_EQ(soldier.m_nLoopSound, 7);
    GameServices::StopLocalLoopSound();
    EXPECT_EQ(soldier.m_nLoopSound, -1);
    GameServices::StartLocalLoopSound(99);
    EXPECT_EQ(soldier.m_nLoopSound, -1);
    g_pLocalChar = nullptr;

    // Slots without a soldier take no sound and no deletion.
    for (int nSlot : {-1, 0, 31, 32}) {
        GameServices::PlaySoundAtSoldier(nSlot, 129);
        GameServices::DeleteSoldier(nSlot);
    }
    EXPECT_EQ(g_pLocalChar, nullptr);
}

}  // namespace
