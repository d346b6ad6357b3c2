// The demo map loaded and released again and again the way the player does it, against the real
// owners the client links (not the recording stand-ins of the other map tests): each "/map" clears
// the level before through ClearGameData, the last level goes with a ClearGameData of its own, and
// every level object is gone afterwards. Run under the sanitizers, this is the leak and
// use-after-free check of the level's release.
#include "engine/console/ConsoleCore.h"
#include "engine/services/CharData.h"
#include "engine/services/GameData.h"
#include "game/app/AppOwners.h"
#include "game/loading/LoadingThread.h"
#include "game/world/ExplosiveWorld.h"
#include "game/world/ResetGameRound.h"
#include "game/world/tests/LevelTestSupport.h"
#include "models/char/tests/CharTestSupport.h"
#include "net/commands/GameCommandHandlers.h"
#include "net/commands/GameCommand.h"
#include "net/services/GameStateServices.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomServices.h"
#include "net/services/SpawnMapWnd.h"
#include "net/services/UnitServices.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "physics/services/GlueEffects.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "Collision/scene/SceneHirerachyTree.h"
#include "models/terrain/TerrainCell.h"
#include "render/effects/DecalManager.h"
#include "render/effects/EffectPools.h"
#include "render/effects/Effects.h"
#include "render/effects/TraceEffect.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharMeshes.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/models/FirstPersonCharModel.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "tools/kvcontent/formats/DemoAirWaterUnits.h"
#include "tools/kvcontent/formats/MapFileWriter.h"

#include <kv/win32/Message.h>
#include <kv/win32/Time.h>

#include <algorithm>
#include <functional>
#include <memory>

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
        // The soldier list's models were made on this test's device, which goes with the test:
        // the next test's display switch would restore their buffers on it.
        CharData::Clear();
        ReleaseEffects();  // after the level, whose units point into the pools
        GetLoadingThreadHooks() = DefaultLoadingThreadHooks();
        g_bEngineDataLoaded.store(0);
        g_nLevelLoadPauseMs = 5000;
        InstallFixture::TearDown();
    }

    // "/map <name>" as the player types it; the main thread pumps and collects the loader, as the
    // main loop does, until the loader has ended, and runs eachPass after every collection.
    void LoadThroughTheConsole(CConsoleCore& console, const char* szMap,
                               const std::function<void()>& eachPass = {}) {
        EXPECT_EQ(console.ExecuteCommand((std::string("/map ") + szMap).c_str()), 0);
        ASSERT_NE(g_hLoadingThread, nullptr);
        const DWORD dwDeadline = timeGetTime() + 60000;
        MSG msg;
        while (g_hLoadingThread != nullptr && static_cast<int>(dwDeadline - timeGetTime()) > 0) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
            ProcessLoadingThread();
            if (eachPass) eachPass();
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
        EXPECT_EQ(g_StandardMeshObjects.size(), 13u) << nCycle;  // seven models, four flag poles, two posts
        EXPECT_EQ(g_StandardMeshes.size(), 7u) << nCycle;
        EXPECT_EQ(g_TreeMeshObjects.size(), 1u) << nCycle;
        EXPECT_EQ(g_Decorations.size(), 1u) << nCycle;
        EXPECT_EQ(g_Lights.size(), 2u) << nCycle;
        EXPECT_EQ(g_Ladders.size(), 1u) << nCycle;
        EXPECT_EQ(LevelData::ControlPoints.size(), 4u) << nCycle;
        EXPECT_EQ(g_PlayerSpawns.size(), 4u) << nCycle;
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

// Blood sprayed onto the demo map's ground stays on it while the level lasts and goes with the level
// clear, before the scene tree whose surfaces the decals point at: a draw after the clear touches
// none of them (the sanitizers' use-after-free check), and the next load's map takes new ones.
TEST_F(LevelCycles, DecalsOnTheDemoMapGoWithTheLevelClear) {
    LogWindow window;
    CConsoleCore console;
    auto pDecals = std::make_unique<CDecalManager>();
    ASSERT_EQ(pDecals->LoadTextures(g_pGameApp, nullptr), 1);
    ASSERT_NE(pDecals->Buffer(), nullptr);
    g_pDecalManager = pDecals.get();
    const CVector3 vAbove(600.0f, 40.0f, 600.0f);  // over the flat middle of the map
    for (int nCycle = 0; nCycle < 2; ++nCycle) {
        LoadThroughTheConsole(console, kvcontent::kDemoMapName);
        ASSERT_EQ(g_bLevelLoaded.load(), 1) << nCycle;
        ASSERT_NE(g_pSceneTree, nullptr);
        SprayBloodDecals(vAbove, CVector3(0.0f, -1.0f, 0.0f), 100.0f, 8, 3, 2);
        ASSERT_FALSE(pDecals->Decals().empty()) << nCycle;
        for (const Decal& d : pDecals->Decals()) {
            ASSERT_EQ(d.pSurface->kind, CSceneItem::kKindTerrainCell);
            static_cast<TerrainCell*>(d.pSurface->owner)->visible = 1;  // as the frame's culling would
        }
        ASSERT_EQ(g_pGameApp->BeginScene(), D3D_OK);
        EXPECT_GT(pDecals->Render(g_pGameApp), 0) << nCycle;
        (void)g_pGameApp->EndScene();

        ClearGameData();
        EXPECT_EQ(g_pSceneTree, nullptr);
        EXPECT_TRUE(pDecals->Decals().empty()) << nCycle;
        EXPECT_NE(pDecals->Buffer(), nullptr) << "the ring stays for the next map";
        ASSERT_EQ(g_pGameApp->BeginScene(), D3D_OK);
        EXPECT_EQ(pDecals->Render(g_pGameApp), 0) << nCycle;
        (void)g_pGameApp->EndScene();
        EXPECT_EQ(pDecals->Update(0.1f), 1);
    }
    g_pDecalManager = nullptr;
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

// The offline training room on the demo map with the real soldier list: the own slot 0 and two
// occupied slots of other members, a session in offline mode, the generated character meshes.
class OfflineRoomSoldiers : public LevelCycles {
protected:
    static constexpr int kOwn = 0;
    static constexpr int kMemberA = 3;  // side 1, branch 2
    static constexpr int kMemberB = 5;  // side 0, a branch the server should not send
    static constexpr int kWeapon = 2;

    void SetUp() override {
        LevelCycles::SetUp();
        m_pBody = char_test::MeshOf(formats::MakeThirdPersonSoldier());
        m_pArms = char_test::MeshOf(formats::MakeFirstPersonSoldier());
        for (int nSide = 0; nSide < 2; ++nSide) {
            g_pThirdPersonMesh[nSide] = m_pBody.get();
            g_pFirstPersonMesh[nSide] = m_pArms.get();
        }
        ResetAllSlots(&m_session);
        m_session.offlineMode = 1;
        m_session.ownSlot.slotIndex = kOwn;
        Occupy(kOwn, 0, 0);
        Occupy(kMemberA, 1, 2);
        Occupy(kMemberB, 0, 7);
        g_pClientSession = &m_session;
    }
    void TearDown() override {
        StopLoadingThread();
        g_pClientSession = nullptr;
        ResetAllSlots(nullptr);
        for (int nSide = 0; nSide < 2; ++nSide)
            g_pThirdPersonMesh[nSide] = g_pFirstPersonMesh[nSide] = nullptr;
        LevelCycles::TearDown();
    }
    static void Occupy(int nSlot, int nTeam, int nBranch) {
        CRoomPlayerSlot& slot = g_RoomSlots[nSlot];
        slot.slotIndex = nSlot;
        slot.team = nTeam;
        slot.roundStats.branch = nBranch;
        slot.roundStats.weapon = kWeapon;
    }
    // The demo map loaded. On every pass of the wait the main thread reads the list behind the gate
    // the frame uses (g_bLevelLoaded) while the loader builds the soldiers: under the thread
    // sanitizer a read that the gate does not order after the loader's writes is reported.
    void LoadDemoMapWhileTheFrameRuns(CConsoleCore& console) {
        LoadThroughTheConsole(console, kvcontent::kDemoMapName, [this] {
            if (g_bLevelLoaded.load(std::memory_order_acquire) == 0) return;
            // What the frame reads of the list once the level is there.
            for (int nSlot = 0; nSlot < 32; ++nSlot)
                if (const CChar* p = CharData::GetChar(nSlot)) m_nFrameReads += p->m_nSlot == nSlot ? 1 : 0;
            (void)Owners::GetOwnChar();
        });
    }
    // The level's first spawn area with spawn points, or -1.
    static int SpawnArea() {
        for (std::size_t i = 0; i < LevelData::ControlPoints.size(); ++i)
            if (LevelData::ControlPoints[i] != nullptr && !LevelData::ControlPoints[i]->spawns.empty())
                return static_cast<int>(i);
        return -1;
    }
    // The first unit of the kind, or -1.
    static int FirstUnitOfKind(int nKind) {
        for (int n = 0; n < g_pPhysicWorld->GetUnitCount(); ++n)
            if (CPhysicUnit* p = g_pPhysicWorld->GetUnit(n); p != nullptr && p->Kind == nKind) return n;
        return -1;
    }
    // The own soldier, spawned by the offline respawn once the player has asked for it.
    CChar* RespawnOffline(int nArea) {
        RoomServices::SetChosenSpawnArea(nArea);
        RoomServices::SetLocalRespawnState(-1);  // what the spawn button does: waiting to come back
        m_session.requests.UpdateRespawn(21);    // the countdown's tenth second
        return CharData::GetLocalChar();
    }

    std::unique_ptr<CCharMesh> m_pBody;
    std::unique_ptr<CCharMesh> m_pArms;
    CClientSession m_session;
    int m_nFrameReads = 0;
};

TEST_F(OfflineRoomSoldiers, TheLoadMakesTheMembersSoldiersAndTheRespawnPlacesTheOwnAtASpawnPoint) {
    LogWindow window;
    CConsoleCore console;
    LoadDemoMapWhileTheFrameRuns(console);
    ASSERT_EQ(g_bLevelLoaded.load(), 1);
    const std::vector<std::string> log = LogWindow::Texts();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.rfind("[DataLoading CharData::AllocHandle]", 0) == 0;
    })) << "the loader times the step";
    EXPECT_EQ(CharData::IsHandleAllocated(), true);
    ASSERT_NE(g_pFirstPersonModel[0], nullptr);
    ASSERT_NE(g_pFirstPersonModel[1], nullptr);

    // The members' soldiers, with bodies from the generated meshes; the own soldier waits for its
    // spawn.
    for (int nSlot = 0; nSlot < 32; ++nSlot)
        EXPECT_EQ(CharData::HasChar(nSlot), nSlot == kMemberA || nSlot == kMemberB) << nSlot;
    EXPECT_GE(m_nFrameReads, 2) << "the frame read the list once the level was loaded";
    for (int nSlot : {kMemberA, kMemberB}) {
        SCOPED_TRACE(nSlot);
        const CChar* p = CharData::GetChar(nSlot);
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p->m_pModel, nullptr);
        EXPECT_EQ(p->m_nView, CChar::kViewThirdPerson);
        EXPECT_EQ(p->m_nWeapon, kWeapon);
        EXPECT_EQ(p->m_nWeaponInHand, kWeapon);
        EXPECT_EQ(p->m_fSpawnProtect, 0.0f);
    }
    EXPECT_EQ(CharData::GetChar(kMemberA)->m_nBranch, 2);
    EXPECT_EQ(CharData::GetChar(kMemberB)->m_nBranch, 0) << "a branch outside 0..4 becomes 0";
    EXPECT_EQ(CharData::GetLocalChar(), nullptr);

    // No respawn while the player has not asked for one.
    const int nArea = SpawnArea();
    ASSERT_GE(nArea, 0) << "the demo map has a spawn area";
    RoomServices::SetChosenSpawnArea(nArea);
    m_session.requests.UpdateRespawn(21);
    EXPECT_EQ(CharData::GetLocalChar(), nullptr);

    CChar* pOwn = RespawnOffline(nArea);
    ASSERT_NE(pOwn, nullptr);
    EXPECT_EQ(g_pLocalChar, pOwn);
    EXPECT_EQ(CharData::GetLocalCharIndex(), kOwn);
    EXPECT_EQ(pOwn->m_nView, CChar::kViewFirstPerson);
    EXPECT_EQ(pOwn->m_fSpawnProtect, 7.0f);
    EXPECT_EQ(RoomServices::GetLocalRespawnState(), 0) << "the respawn ends the wait";
    const auto& spawns = LevelData::ControlPoints[static_cast<std::size_t>(nArea)]->spawns;
    const bool bAtSpawn = std::any_of(spawns.begin(), spawns.end(), [&](const PlayerSpawn* pSpawn) {
        const CVector3& v = pSpawn->transform.position;
        return pOwn->m_vPos.x == v.x && pOwn->m_vPos.y == v.y + 2.0f && pOwn->m_vPos.z == v.z;
    });
    EXPECT_TRUE(bAtSpawn) << pOwn->m_vPos.x << " " << pOwn->m_vPos.y << " " << pOwn->m_vPos.z;

    // The spawn map's chosen point and the respawn logic's area are one value: an area chooses its
    // point's first spawn, and a spawn chosen on the map names the point that lists it.
    for (std::size_t a = 0; a < LevelData::ControlPoints.size(); ++a) {
        SCOPED_TRACE(a);
        const ControlPoint* pPoint = LevelData::ControlPoints[a];
        ASSERT_FALSE(pPoint->spawns.empty()) << "every demo point lists a spawn";
        RoomServices::SetChosenSpawnArea(static_cast<int>(a));
        ASSERT_GE(g_nSelectedSpawnPoint, 0);
        EXPECT_EQ(g_PlayerSpawns[static_cast<std::size_t>(g_nSelectedSpawnPoint)], pPoint->spawns.front());
        g_nSelectedSpawnPoint = -1;
        for (std::size_t i = 0; i < g_PlayerSpawns.size(); ++i)
            if (g_PlayerSpawns[i] == pPoint->spawns.back()) g_nSelectedSpawnPoint = static_cast<std::int16_t>(i);
        EXPECT_EQ(RoomServices::GetChosenSpawnArea(), static_cast<int>(a));
    }
    // Every point can be come back at, the neutral one too: the respawn places the soldier at the
    // chosen point's spawn (each demo point lists one).
    EXPECT_TRUE(std::any_of(LevelData::ControlPoints.begin(), LevelData::ControlPoints.end(),
                            [](const ControlPoint* p) { return p->team != 0 && p->team != 1; }))
        << "the demo map has a neutral point";
    for (std::size_t a = 0; a < LevelData::ControlPoints.size(); ++a) {
        SCOPED_TRACE(a);
        ASSERT_EQ(RespawnOffline(static_cast<int>(a)), pOwn);
        const CVector3& v = LevelData::ControlPoints[a]->spawns.front()->transform.position;
        EXPECT_EQ(pOwn->m_vPos.x, v.x);
        EXPECT_EQ(pOwn->m_vPos.z, v.z);
    }
    for (int nArea : {-1, static_cast<int>(LevelData::ControlPoints.size())}) {
        RoomServices::SetChosenSpawnArea(nArea);
        EXPECT_EQ(g_nSelectedSpawnPoint, -1) << nArea;
        EXPECT_EQ(RoomServices::GetChosenSpawnArea(), -1) << nArea;
    }
    const CVector3 vPlaced = pOwn->m_vPos;
    m_session.requests.UpdateRespawn(32);  // the next tenth second: nobody waits any more
    EXPECT_EQ(CharData::GetLocalChar(), pOwn);
    EXPECT_EQ(pOwn->m_vPos.x, vPlaced.x);
    EXPECT_EQ(pOwn->m_vPos.z, vPlaced.z);

    // A blast reaches a member at its eye with the class of its slot; a rider is no target.
    g_RoomSlots[kMemberA].latencyClass = 2;
    CVector3 vView;
    int nClass = -1;
    ASSERT_TRUE(ExplosiveWorld::GetSoldierTarget(kMemberA, &vView, &nClass));
    EXPECT_EQ(nClass, 2);
    EXPECT_EQ(vView.x, CharData::GetChar(kMemberA)->m_vAimEnd.x);
    EXPECT_EQ(vView.y, CharData::GetChar(kMemberA)->m_vAimEnd.y);
    EXPECT_FALSE(ExplosiveWorld::GetSoldierTarget(7, &vView, &nClass)) << "an empty slot";
    EXPECT_FALSE(ExplosiveWorld::GetSoldierTarget(40, &vView, &nClass));

    // The level's clear ends the respawn choice; the next map starts with nothing chosen.
    RoomServices::SetLocalRespawnState(-1);
    ClearGameData();
    EXPECT_EQ(RoomServices::GetChosenSpawnArea(), -1);
    EXPECT_EQ(RoomServices::GetLocalRespawnState(), 0);
}

// The kill command as the room relays it, handled by the client's own handlers on the demo map: the
// blood spray reaches the real decal manager and leaves blood marks on the ground beyond the victim.
TEST_F(OfflineRoomSoldiers, AKillLeavesBloodOnTheGroundBehindTheVictim) {
    LogWindow window;
    CConsoleCore console;
    auto pDecals = std::make_unique<CDecalManager>();
    ASSERT_EQ(pDecals->LoadTextures(g_pGameApp, nullptr), 1);
    g_pDecalManager = pDecals.get();
    LoadDemoMapWhileTheFrameRuns(console);
    ASSERT_EQ(g_bLevelLoaded.load(), 1);
    CChar* pA = CharData::GetChar(kMemberA);
    CChar* pB = CharData::GetChar(kMemberB);
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);
    // The attacker above and before the victim: the spray goes down and on, away from the attacker.
    pB->m_vPos = CVector3(600.0f, 20.0f, 600.0f);
    pB->m_vChest = CVector3(600.0f, 30.0f, 600.0f);
    pA->m_vPos = CVector3(600.0f, 80.0f, 540.0f);
    const ItemData* pWeapon = g_ItemTable.GetItem(0, 3);
    ASSERT_NE(pWeapon, nullptr) << "the demo item table's first weapon";
    GameCommand c;
    c.iCommand = 152;
    c.iSlot = kMemberA;
    c.bExtended = 1;
    c.iReserve[1] = kMemberB;
    c.iReserve[2] = kMemberA;
    c.iReserve[5] = pWeapon->Index;
    std::snprintf(c.szText, sizeof c.szText, "%s", pWeapon->Code);
    (void)HandleCmdPlayerDeath(&m_session, 0, 0, static_cast<std::int16_t>(kMemberA), &c, 0);
    EXPECT_EQ(pB->m_nMove, CChar::kMoveDead);
    ASSERT_FALSE(pDecals->Decals().empty()) << "blood behind the victim";
    for (const Decal& d : pDecals->Decals()) {
        EXPECT_LE(d.nKind, 1) << "the kill's size class: the two largest blood marks";
        ASSERT_EQ(d.pSurface->kind, CSceneItem::kKindTerrainCell);
        EXPECT_GT(d.pSurface->max.z, 600.0f) << "beyond the victim, seen from the attacker";
    }
    ClearGameData();
    EXPECT_TRUE(pDecals->Decals().empty());
    g_pDecalManager = nullptr;
}

TEST_F(OfflineRoomSoldiers, TheRoundsSoldierStepsOnTheDemoMap) {
    LogWindow window;
    CConsoleCore console;
    LoadDemoMapWhileTheFrameRuns(console);
    ASSERT_EQ(g_bLevelLoaded.load(), 1);
    const int nArea = SpawnArea();
    ASSERT_GE(nArea, 0);
    CChar* pOwn = RespawnOffline(nArea);
    ASSERT_NE(pOwn, nullptr);
    CChar* pA = CharData::GetChar(kMemberA);
    CChar* pB = CharData::GetChar(kMemberB);
    ASSERT_NE(pA, nullptr);
    ASSERT_NE(pB, nullptr);

    // The snapshot's seat: member A drives the demo car, and the car's driver seat records it.
    const int nCar = FirstUnitOfKind(kUnitCar);
    ASSERT_GE(nCar, 0);
    GameServices::SeatSoldierOnUnit(kMemberA, nCar, 0);
    EXPECT_EQ(pA->m_nStance, CChar::kStanceRiding);
    EXPECT_EQ(pA->m_pRideUnit, g_pPhysicWorld->GetUnit(nCar));
    EXPECT_EQ(pA->m_nRideSeat, 0);
    EXPECT_EQ(Physic::GetSeatRider(nCar, 0), kMemberA);
    CVector3 vView;
    int nClass = -1;
    EXPECT_FALSE(ExplosiveWorld::GetSoldierTarget(kMemberA, &vView, &nClass)) << "a rider is no blast target";
    // A unit without seats, or no unit, seats nobody.
    const int nRagdoll = FirstUnitOfKind(kUnitRagdoll);
    for (int nUnit : {nRagdoll, -1, 999}) {
        GameServices::SeatSoldierOnUnit(kMemberB, nUnit, 0);
        EXPECT_EQ(pB->m_nStance, CChar::kStanceStand) << nUnit;
        EXPECT_EQ(pB->m_pRideUnit, nullptr) << nUnit;
    }

    // The snapshot's weapons: a rider keeps its weapon, a walker takes the slot's weapon and branch.
    GameServices::ApplySlotWeapon(kMemberA, 0, 4);
    EXPECT_EQ(pA->m_nWeapon, kWeapon);
    GameServices::ApplySlotWeapon(kMemberB, 0, 3);
    EXPECT_EQ(pB->m_nWeapon, 0);
    EXPECT_EQ(pB->m_nWeaponInHand, 0);
    EXPECT_EQ(pB->m_nBranch, 3);
    GameServices::ApplySlotWeapon(kMemberB, 500, 1);  // no row for that weapon: only the branch
    EXPECT_EQ(pB->m_nWeapon, 0);
    EXPECT_EQ(pB->m_nBranch, 1);
    GameServices::ApplySlotWeapon(9, 0, 1);  // no soldier: nothing

    // The round's end: the losers fall dead, a soldier already dead stays as it lies.
    pB->m_fPitch = 30.0f;
    GameServices::KillSoldierAtRoundEnd(kMemberB);
    EXPECT_EQ(pB->m_nMove, CChar::kMoveDead);
    EXPECT_EQ(pB->m_nStance, CChar::kStanceStand);
    EXPECT_EQ(pB->m_nAction, CChar::kActionNone);
    EXPECT_EQ(pB->m_fPitch, 0.0f);
    GameServices::KillSoldierAtRoundEnd(kMemberA);
    EXPECT_EQ(pA->m_nMove, CChar::kMoveDead);
    EXPECT_EQ(pA->m_nStance, CChar::kStanceStand) << "the rider fell from its seat";
    GameServices::KillSoldierAtRoundEnd(9);  // no soldier: nothing
    // A lost round: the own soldier dies on the ragdoll of its slot.
    EXPECT_EQ(GameServices::LocalSoldierLife(), 1);
    GameServices::EndRoundForLocalSoldier(false);
    EXPECT_EQ(GameServices::LocalSoldierLife(), 0);
    EXPECT_EQ(pOwn->m_fPitch, 0.0f);
    const int nFirstRagdoll = FirstUnitOfKind(kUnitRagdoll);
    ASSERT_GE(nFirstRagdoll, 0);
    EXPECT_EQ(pOwn->m_pRagdoll, g_pPhysicWorld->GetUnit(nFirstRagdoll + kOwn))
        << "the pool's ragdoll of slot 0";
    GameServices::StopLoopingSounds();
    EXPECT_EQ(pOwn->m_nLoopSound, -1);

    // The device hooks: every soldier's buffers and the arms' go and come back.
    Owners::ReleaseSoldierBuffers();
    for (const CChar* p : {pOwn, pA, pB}) EXPECT_EQ(p->m_pModel->m_pVertexBuffer, nullptr);
    EXPECT_EQ(g_pFirstPersonModel[0]->m_pVertexBuffer, nullptr);
    Owners::RestoreSoldierBuffers();
    for (const CChar* p : {pOwn, pA, pB}) EXPECT_NE(p->m_pModel->m_pVertexBuffer, nullptr);
    EXPECT_NE(g_pFirstPersonModel[1]->m_pVertexBuffer, nullptr);

    // The next round: every soldier goes, the arms stay, nothing is chosen, the own soldier comes
    // back with the next respawn.
    CFirstPersonCharModel* pArms = g_pFirstPersonModel[0];
    EXPECT_EQ(ResetGameRound(), 1);
    for (int nSlot = 0; nSlot < 32; ++nSlot) EXPECT_FALSE(CharData::HasChar(nSlot)) << nSlot;
    EXPECT_EQ(g_pLocalChar, nullptr);
    EXPECT_EQ(g_pFirstPersonModel[0], pArms);
    EXPECT_EQ(RoomServices::GetChosenSpawnArea(), -1);
    pOwn = RespawnOffline(nArea);
    ASSERT_NE(pOwn, nullptr);
    EXPECT_EQ(GameServices::LocalSoldierLife(), 1);
    // A won round: the own soldier lives on and gestures.
    GameServices::EndRoundForLocalSoldier(true);
    EXPECT_EQ(GameServices::LocalSoldierLife(), 1);
    EXPECT_EQ(pOwn->m_nMove, CChar::kMoveGesture);
    EXPECT_EQ(pOwn->m_nAction, CChar::kActionGesture);
    EXPECT_EQ(pOwn->m_nGesture, 3);
}

}  // namespace
