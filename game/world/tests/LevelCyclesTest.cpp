// The demo map loaded and released again and again the way the player does it, against the real
// owners the client links (not the recording stand-ins of the other map tests): each "/map" clears
// the level before through ClearGameData, the last level goes with a ClearGameData of its own, and
// every level object is gone afterwards. Run under the sanitizers, this is the leak and
// use-after-free check of the level's release.
#include "engine/console/ConsoleCore.h"
#include "engine/services/GameData.h"
#include "game/loading/LoadingThread.h"
#include "game/world/tests/LevelTestSupport.h"
#include "physics/services/GlueEffects.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/EffectPools.h"
#include "render/effects/Effects.h"
#include "render/effects/TraceEffect.h"
#include "tools/kvcontent/formats/DemoAirWaterUnits.h"
#include "tools/kvcontent/formats/MapFileWriter.h"

#include <kv/win32/Message.h>
#include <kv/win32/Time.h>

namespace {

using loading_test::LogWindow;

class LevelCycles : public level_test::InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        StopLoadingThread();
        GetLoadingThreadHooks() = DefaultLoadingThreadHooks();
        GetLoadingThreadHooks().readLevelData = &ReadLevelData;
        g_bEngineDataLoaded.store(1);  // the engine data are not loaded here
        g_nLevelLoadPauseMs = 0;       // the real clock
    }
    void TearDown() override {
        StopLoadingThread();
        ClearGameData();
        ReleaseEffects();  // after the level, whose units point into the pools
        GetLoadingThreadHooks() = DefaultLoadingThreadHooks();
        g_bEngineDataLoaded.store(0);
        g_nLevelLoadPauseMs = 5000;
        InstallFixture::TearDown();
    }

    // "/map <name>" as the player types it; the main thread pumps and collects the loader, as the
    // main loop does, until the loader has ended.
    void LoadThroughTheConsole(CConsoleCore& console, const char* szMap) {
        EXPECT_EQ(console.ExecuteCommand((std::string("/map ") + szMap).c_str()), 0);
        ASSERT_NE(g_hLoadingThread, nullptr);
        const DWORD dwDeadline = timeGetTime() + 60000;
        MSG msg;
        while (g_hLoadingThread != nullptr && static_cast<int>(dwDeadline - timeGetTime()) > 0) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            ProcessLoadingThread();
            Sleep(1);
        }
        ASSERT_EQ(g_hLoadingThread, nullptr) << "the loader did not end";
    }
};

TEST_F(LevelCycles, FourLoadsThroughTheConsoleEachClearTheLevelBeforeAndTheLastClearLeavesNothing) {
    LogWindow window;
    CConsoleCore console;
    for (int nCycle = 0; nCycle < 4; ++nCycle) {
        LoadThroughTheConsole(console, kvcontent::kDemoMapName);
        ASSERT_EQ(g_bLevelLoaded.load(), 1) << nCycle;
        // No box but the loading screen's: without a game window its mode switch is refused.
        for (const auto& box : m_boxes.Entries())
            EXPECT_EQ(box.caption, "ChangeDisplaySettings Error") << nCycle << " " << box.text;
        ASSERT_NE(g_pTerrain, nullptr) << nCycle;
        for (CTerrain* pLink : g_pTerrainLinks) EXPECT_NE(pLink, nullptr) << nCycle;
        // Built again each time, never added to what the clear should have emptied.
        EXPECT_EQ(g_StandardMeshObjects.size(), 5u) << nCycle;
        EXPECT_EQ(g_StandardMeshes.size(), 4u) << nCycle;
        EXPECT_EQ(g_TreeMeshObjects.size(), 1u) << nCycle;
        EXPECT_EQ(g_Decorations.size(), 1u) << nCycle;
        EXPECT_EQ(g_Lights.size(), 2u) << nCycle;
        EXPECT_EQ(g_Ladders.size(), 1u) << nCycle;
        EXPECT_EQ(LevelData::ControlPoints.size(), 2u) << nCycle;
        EXPECT_EQ(g_PlayerSpawns.size(), 2u) << nCycle;
        EXPECT_EQ(g_ObjectSpawns.size(), 2u) << nCycle;
        ASSERT_NE(g_pPhysicWorld, nullptr) << nCycle;
        EXPECT_EQ(g_pPhysicWorld->GetUnitCount(), 44) << nCycle;
        EXPECT_NE(g_StandardMeshObjects[1]->m_OdeGeom, nullptr) << nCycle;
        EXPECT_NE(g_pTextureManager, nullptr) << nCycle;
        EXPECT_NE(g_pMinimapTexture, nullptr) << nCycle;
    }
    ClearGameData();
    EXPECT_EQ(g_bLevelLoaded.load(), 0);
    EXPECT_EQ(g_pTerrain, nullptr);
    for (CTerrain* pLink : g_pTerrainLinks) EXPECT_EQ(pLink, nullptr);
    EXPECT_EQ(g_pSkyBox, nullptr);
    EXPECT_EQ(g_pSceneTree, nullptr);
    EXPECT_EQ(g_pCableManager, nullptr);
    EXPECT_EQ(g_pPhysicWorld, nullptr);
    EXPECT_EQ(g_pStaticObjectRenderer, nullptr);
    EXPECT_EQ(g_pTextureManager, nullptr);
    EXPECT_EQ(g_pMinimapTexture, nullptr);
    EXPECT_EQ(g_pMapNameTexture, nullptr);
    EXPECT_TRUE(g_StandardMeshObjects.empty());
    EXPECT_TRUE(g_StandardMeshes.empty());
    EXPECT_TRUE(g_TreeMeshObjects.empty());
    EXPECT_TRUE(g_TreeMeshes.empty());
    EXPECT_TRUE(g_Decorations.empty());
    EXPECT_TRUE(g_Lights.empty());
    EXPECT_TRUE(g_Occlusions.empty());
    EXPECT_TRUE(g_Ladders.empty());
    EXPECT_TRUE(g_BombSites.empty());
    EXPECT_TRUE(LevelData::ControlPoints.empty());
    EXPECT_TRUE(g_PlayerSpawns.empty());
    EXPECT_TRUE(g_ObjectSpawns.empty());
}

// The demo map with two aeroplanes spawned beside its car, loaded as the client loads it with the
// effect pools built: each aeroplane holds two wing trails of g_TraceEffects2 in spawn order, and
// the glue's trail calls start and fade the very instances the pool draws.
TEST_F(LevelCycles, AeroplanesHoldWingTrailsOfTheirPoolThroughTheRealGlue) {
    LogWindow window;
    CConsoleCore console;
    InitEffects();
    ASSERT_EQ(g_TraceEffects2.GetSize(), 60);
    std::string plane;
    ASSERT_TRUE(formats::WriteDemoPlanePhy(plane));
    Write("Data/AIRPLANE_DemoPlane.phy", plane);
    m_groups[7].push_back(level_test::CodeRow("AIRPLANE_DemoPlane.phy", plane));
    const bool bFragment = kvcontent::DemoMapHasFragmentSpawn(kvcontent::BuildContentTree());
    const std::string strSpawns = kvcontent::DemoMapFileText("ObjectSpawnTemplate.dat", bFragment);
    std::vector<formats::MapFileLine> planes;
    for (const char* szName : {"Plane-1", "Plane-2"})
        planes.insert(planes.end(), {{"ObjectSpawn.Name", szName},
                                     {"ObjectSpawn.Target", "AIRPLANE_DemoPlane"},
                                     {"ObjectSpawn.Position", "300/40/300"}});
    WriteChecked(kvcontent::kDemoMapName, "ObjectSpawnTemplate.dat", strSpawns + formats::WriteMapFile(planes));
    LoadThroughTheConsole(console, kvcontent::kDemoMapName);
    // The shared tree gets its own spawn file back for the tests after this one.
    Write(std::string("Maps/") + kvcontent::kDemoMapName + "/ObjectSpawnTemplate.dat", strSpawns);
    ASSERT_EQ(g_bLevelLoaded.load(), 1);
    ASSERT_NE(g_pPhysicWorld, nullptr);

    int nPlanes = 0;
    for (int n = 0; n < g_pPhysicWorld->GetUnitCount(); ++n) {
        CPhysicUnit* pUnit = g_pPhysicWorld->GetUnit(n);
        if (pUnit == nullptr || pUnit->Kind != kUnitAirplane) continue;
        EXPECT_EQ(pUnit->EffectSlots[0], g_TraceEffects2.Get(2 * nPlanes)) << n;
        EXPECT_EQ(pUnit->EffectSlots[1], g_TraceEffects2.Get(2 * nPlanes + 1)) << n;
        ++nPlanes;
    }
    ASSERT_EQ(nPlanes, 2);

    // The first aeroplane's second wing trail, driven as the glue drives it at speed.
    CTraceEffect* pWing = nullptr;
    for (int n = 0; n < g_pPhysicWorld->GetUnitCount() && pWing == nullptr; ++n) {
        CPhysicUnit* pUnit = g_pPhysicWorld->GetUnit(n);
        if (pUnit != nullptr && pUnit->Kind == kUnitAirplane) pWing = static_cast<CTraceEffect*>(pUnit->EffectSlots[1]);
    }
    ASSERT_NE(pWing, nullptr);
    EffectGlue::StartTrace(pWing, CVector3(300.0f, 40.0f, 300.0f), 3);
    EXPECT_EQ(g_TraceEffects2.CountActive(), 1);
    EXPECT_EQ(g_TraceEffects2.Get(1)->m_bActive, 1);
    EXPECT_FLOAT_EQ(g_TraceEffects2.Get(1)->m_fColor[0], 1.0f);
    EffectGlue::SetTracePosition(pWing, CVector3(320.0f, 40.0f, 300.0f));
    EffectGlue::FadeOutTrace(pWing);
    EXPECT_EQ(g_TraceEffects2.Get(1)->m_bFading, 1);
    ClearGameData();
    EXPECT_EQ(g_TraceEffects2.CountActive(), 0) << "the level's clear idles the wing trails";
}

}  // namespace
