// The level loader on generated map folders: the missing "Init.dat", the minimal map, a changed
// checked file, the stop request, the pause on the fake clock, the log from the start line to the
// done line, and the demo map with everything its files list.
#include "engine/console/ConsoleCore.h"
#include "game/leveldata/WaterValues.h"
#include "game/loading/LoadingThread.h"
#include "game/world/tests/LevelTestSupport.h"
#include "physics/unit/PhysicUnit.h"
#include "render/effects/DamageEffect.h"
#include "render/passes/Flare.h"
#include "render/water/RainObjects.h"
#include "render/water/Water.h"

#include <kv/win32/Time.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

using level_test::IndexOf;
using loading_test::LogWindow;

constexpr const char* kMinimalInit =
    "Terrain.ColPatch 1\r\nTerrain.RowPatch 1\r\nTerrain.Col 16\r\nTerrain.Row 16\r\nTerrain.PatchSize 32\r\n"
    "Terrain.HeightScale 1\r\nTerrain.File height.raw\r\nTerrain.MaterialMap material.raw\r\n"
    "Terrain.PropertyMap property.raw\r\n";
constexpr const char* kMinimalPoints = "ControlPoint.Name CP-1\r\nControlPoint.Position 100/0/100\r\n";
constexpr const char* kMinimalSpawns = "PlayerSpawn.Name S\r\nPlayerSpawn.ControlPointName CP-1\r\n";
constexpr const char* kMinimalObjects = "StandardMesh.Name kv_crate\r\nStandardMesh.Position 200/0/200\r\n";

class LevelReader : public level_test::LevelFixture {
protected:
    // The demo map's world: the car with its explosion unit, then the 32 rag dolls and the 10
    // fragments, parked and asleep; the stone target names no unit kind and gets none.
    static void ExpectDemoUnits() {
        ASSERT_NE(g_pPhysicWorld, nullptr);
        ASSERT_EQ(g_pPhysicWorld->GetUnitCount(), 2 + 32 + 10);
        const CPhysicUnit* pCar = g_pPhysicWorld->GetUnit(0);
        EXPECT_EQ(pCar->Kind, kUnitCar);
        EXPECT_STREQ(pCar->UnitName, "CAR_Demo");
        EXPECT_FLOAT_EQ(pCar->SpawnPosition.x, 610.0f);
        EXPECT_FLOAT_EQ(pCar->SpawnPosition.z, 650.0f);
        ASSERT_EQ(pCar->Wreck, g_pPhysicWorld->GetUnit(1));
        EXPECT_EQ(pCar->Wreck->Kind, kUnitExplosion);
        EXPECT_STREQ(pCar->Wreck->UnitName, "ExplosionUnit");
        for (int n = 2; n < 44; ++n) {
            CPhysicUnit* pUnit = g_pPhysicWorld->GetUnit(n);
            EXPECT_EQ(pUnit->Kind, n < 34 ? kUnitRagdoll : kUnitFragment) << n;
            EXPECT_FLOAT_EQ(pUnit->SpawnPosition.y, CPhysicUnit::kParkingDepth) << n;
            pUnit->CountEnabledBodies();
            EXPECT_EQ(pUnit->EnabledBodyCount, 0) << n;
        }
    }
    void WriteMinimalMap(const std::string& map) {
        WriteChecked(map, "Init.dat", kMinimalInit);
        WriteChecked(map, "ControlPointTemplate.dat", kMinimalPoints);
        WriteChecked(map, "PlayerSpawnTemplate.dat", kMinimalSpawns);
        WriteChecked(map, "StaticObject.dat", kMinimalObjects);
    }
};

TEST_F(LevelReader, WithoutInitDatTheFirstStepFailsWithItsBoxAndNothingElseIsRead) {
    LogWindow window;
    platform::testing::FakeClock clock;
    WriteChecked("NoInit", "ControlPointTemplate.dat", kMinimalPoints);
    EXPECT_EQ(ReadLevelData("NoInit"), -1);
    ASSERT_EQ(m_boxes.Entries().size(), 1u);
    EXPECT_EQ(m_boxes.Entries()[0].text, "failed_function");
    EXPECT_EQ(m_boxes.Entries()[0].caption, "ReadTerrain");
    EXPECT_EQ(g_bLevelLoading.load(), 0);
    EXPECT_EQ(g_bLevelLoaded.load(), 0);
    EXPECT_TRUE(LevelData::ControlPoints.empty());
    EXPECT_EQ(g_pTerrain, nullptr);
    EXPECT_TRUE(g_LevelLoadTimer.Entries().empty());  // nothing of it in the next load's report
    const std::vector<std::string> log = LogWindow::Texts();
    EXPECT_NE(IndexOf(log, "failed_function"), -1);
    EXPECT_EQ(IndexOf(log, "ReadTerrain done"), -1);
}

TEST_F(LevelReader, TheMinimalMapLoadsAndLogsEveryStepUpToTheReport) {
    LogWindow window;
    platform::testing::FakeClock clock;
    WriteMinimalMap("Minimal");
    g_DamageEffect.Stop(DAMAGEEFFECT_FADE);
    const DWORD dwStart = timeGetTime();
    ASSERT_EQ(ReadLevelData("Minimal"), 1);
    // The pause ran on the fake clock in full.
    EXPECT_GE(timeGetTime() - dwStart, 5000u);
    EXPECT_TRUE(m_boxes.Entries().empty());
    EXPECT_EQ(g_bLevelLoaded.load(), 1);
    EXPECT_EQ(g_bLevelLoading.load(), 0);
    ASSERT_EQ(LevelData::ControlPoints.size(), 1u);
    ASSERT_EQ(LevelData::ControlPoints[0]->spawns.size(), 1u);
    // The flag pole first, then the crate; every object went into the tree and the shared buffer.
    ASSERT_EQ(g_StandardMeshObjects.size(), 2u);
    EXPECT_STREQ(g_StandardMeshObjects[0]->m_pStandardMesh->m_szName, "flag_pole");
    EXPECT_STREQ(g_StandardMeshObjects[1]->m_pStandardMesh->m_szName, "kv_crate");
    EXPECT_NE(g_pSceneTree, nullptr);
    EXPECT_NE(g_pStaticObjectRenderer, nullptr);
    EXPECT_EQ(g_pCableManager, nullptr);  // no "Cable.dat"
    EXPECT_TRUE(g_Lights.empty());
    // The minimal map leaves "Water.Enable" at its start value: the terrain reader makes the water,
    // and the physics world's glue is reset with it.
    EXPECT_NE(g_pWaterSurface, nullptr);
    EXPECT_EQ(level_fake::Calls(),
              (std::vector<std::string>{"ResetUnitGlue 42 water", "CharData::AllocHandle"}));
    // The rain and the flare come with the terrain, the flare waiting for the sun, hidden.
    EXPECT_NE(g_pRain, nullptr);
    EXPECT_NE(g_pScreenRain, nullptr);
    EXPECT_EQ(g_Flare.bHidden, 1);
    EXPECT_EQ(g_Flare.fHalfSize, kFlareHalfSize);
    EXPECT_NE(g_LightGlowVertices, nullptr) << "the glow array is made with the level";
    // The screen fades back in from black.
    EXPECT_EQ(g_DamageEffect.GetState(DAMAGEEFFECT_FADE), 4);
    EXPECT_EQ(g_DamageEffect.GetValue(DAMAGEEFFECT_FADE), 1.0f);
    g_DamageEffect.Stop(DAMAGEEFFECT_FADE);

    const std::vector<std::string> log = LogWindow::Texts();
    const std::vector<std::string> order = {
        "=============LevelDataLoading start=============",
        "Minimal",
        "Read Terrain Start",
        "ReadTerrain done",
        "ReadControlPointTemplate done",
        "ReadPlayerSpawnTemplate done",
        "ReadObjectSpawnTemplate done",
        "ReadObject done",
        "ReadOcclusion done",
        "ReadCable done",
        "ReadPhysicData done",
        "ReadLight done",
        "ReadDecoration done",
        "GenerateSceneHierachyTree done",
        "Read Ladder Info Data",
        "ReadSound done",
        "Alloc Character Handle start",
        "Alloc Character Handle end",
        "=============LevelDataLoading done=============",
        "LoadTimer Report Start(ReadLevelData)",
        "LoadTimer Report End(ReadLevelData)",
    };
    int nLast = -1;
    for (const std::string& line : order) {
        const int n = IndexOf(log, line);
        EXPECT_GT(n, nLast) << line;
        nLast = n;
    }
    EXPECT_NE(IndexOf(log, "[DataLoading ReadTerrain] : 0.000000 Sec"), -1);
    EXPECT_NE(IndexOf(log, "[DataLoading CharData::AllocHandle] : 0.000000 Sec"), -1);
}

TEST_F(LevelReader, AChangedCheckedFileStopsTheLoadAtItsStep) {
    WriteMinimalMap("Changed");
    Write("Maps/Changed/StaticObject.dat", std::string(kMinimalObjects) + "rem changed\r\n");
    g_nLevelLoadPauseMs = 0;
    EXPECT_EQ(ReadLevelData("Changed"), -1);
    g_nLevelLoadPauseMs = 5000;
    ASSERT_EQ(m_boxes.Entries().size(), 1u);
    EXPECT_EQ(m_boxes.Entries()[0].caption, "ReadObject");
    EXPECT_EQ(g_bLevelLoaded.load(), 0);
    // What the earlier steps made stays until the level is cleared.
    EXPECT_NE(g_pTerrain, nullptr);
    EXPECT_EQ(LevelData::ControlPoints.size(), 1u);
}

TEST_F(LevelReader, AMissingModelFileShowsItsPathAndFails) {
    WriteMinimalMap("NoModel");
    WriteChecked("NoModel", "StaticObject.dat", "StandardMesh.Name kv_nothing\r\n");
    g_nLevelLoadPauseMs = 0;
    EXPECT_EQ(ReadLevelData("NoModel"), -1);
    g_nLevelLoadPauseMs = 5000;
    ASSERT_EQ(m_boxes.Entries().size(), 2u);
    EXPECT_EQ(m_boxes.Entries()[0].text, "StandardMesh\\kv_nothing.smf");
    EXPECT_EQ(m_boxes.Entries()[0].caption, "ReadObject");
    EXPECT_EQ(m_boxes.Entries()[1].caption, "ReadObject");
    EXPECT_EQ(m_boxes.Entries()[1].text, "failed_function");
}

// A stop asked while the loader pauses ends the load at once, without a box.
TEST_F(LevelReader, AStopRequestEndsTheLoadWithoutABox) {
    struct Started {
        unsigned (*fn)(void*) = nullptr;
    };
    static Started s_started;
    loading_test::ResetLoader();
    GetLoadingThreadHooks().startThread = [](unsigned (*fn)(void*), void*, unsigned* pId) -> uintptr_t {
        s_started.fn = fn;
        *pId = 1;
        return 1;
    };
    GetLoadingThreadHooks().readLevelData = [](const char*) -> int16_t { return -1; };
    g_bEngineDataLoaded.store(1);
    std::snprintf(g_szMapName, sizeof g_szMapName, "%s", "Minimal");
    StartLoadingThread(nullptr);
    ASSERT_TRUE(QueueMapLoad("Other"));
    ASSERT_TRUE(IsLoadStopRequested());

    LogWindow window;
    WriteMinimalMap("Stopped");
    platform::testing::FakeClock clock;
    EXPECT_EQ(ReadLevelData("Stopped"), -1);
    EXPECT_TRUE(m_boxes.Entries().empty());
    EXPECT_EQ(g_bLevelLoading.load(), 0);
    EXPECT_EQ(g_pTerrain, nullptr);
    EXPECT_EQ(IndexOf(LogWindow::Texts(), "failed_function"), -1);

    (void)s_started.fn(nullptr);
    GetLoadingThreadHooks().startThread = nullptr;
    loading_test::ResetLoader();
}

TEST_F(LevelReader, TheDemoMapLoadsWithEverythingItsFilesList) {
    platform::testing::FakeClock clock;
    ASSERT_EQ(ReadLevelData(kvcontent::kDemoMapName), 1);
    EXPECT_TRUE(m_boxes.Entries().empty());
    ASSERT_NE(g_pTerrain, nullptr);
    for (CTerrain* pLink : g_pTerrainLinks) EXPECT_NE(pLink, nullptr);  // "Terrain.Repeat True"
    // The water just below the flat ground, with its scroll, scale and colours, every texture it
    // loads from the tree and, on this device with water shaders, the shader water.
    EXPECT_EQ(g_bWaterEnable, 1);
    ASSERT_NE(g_pWaterSurface, nullptr);
    EXPECT_FLOAT_EQ(g_pWaterSurface->GetHeight(), kvcontent::kDemoMapWaterHeight);
    EXPECT_FLOAT_EQ(g_fWaterStage1ScrollX, 0.03f);
    EXPECT_FLOAT_EQ(g_fWaterTextureScale, 4.0f);
    EXPECT_FLOAT_EQ(g_vWaterShallowColor.y, 0.5f);
    EXPECT_EQ(g_OceanTextures.size(), static_cast<std::size_t>(kOceanTextureCount));
    for (const CTexture* p : g_OceanTextures) EXPECT_NE(p, nullptr);
    EXPECT_NE(g_pWaterTexture, nullptr);
    EXPECT_NE(g_pWaterNormalTexture, nullptr);
    EXPECT_NE(g_pWaterShader, nullptr);
    // The basin reaches below the water; the flat middle and the crate's ground do not.
    float fHeight = 0.0f;
    ASSERT_TRUE(g_pTerrain->GetHeight(&fHeight, kvcontent::kDemoMapBasinCentre[0] + 32.0f,
                                      kvcontent::kDemoMapBasinCentre[1]));
    EXPECT_NEAR(fHeight, -kvcontent::kDemoMapBasinDepth, 1e-3f);
    ASSERT_TRUE(g_pTerrain->GetHeight(&fHeight, 610.0f, 650.0f));  // under the car
    EXPECT_GT(fHeight, kvcontent::kDemoMapWaterHeight);
    EXPECT_FLOAT_EQ(g_vMapMax.x, 1024.0f);
    ASSERT_EQ(LevelData::ControlPoints.size(), 4u);
    EXPECT_EQ(LevelData::ControlPoints[1]->index, 2);
    EXPECT_EQ(g_ControlPointDefaults.size(), 4u);
    EXPECT_EQ(g_ControlPointStates.size(), 4u);
    ASSERT_EQ(g_PlayerSpawns.size(), 4u);
    // One spawn under each point, in order: the teams' (0, 1), the neutral one, the first team's
    // forward one. Every spawn stands on the ground, not in it nor above it.
    const int kTeams[4] = {0, 1, -1, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(LevelData::ControlPoints[i]->team, kTeams[i]);
        EXPECT_EQ(LevelData::ControlPoints[i]->spawns, (std::vector<PlayerSpawn*>{g_PlayerSpawns[i]}));
        const CVector3& v = g_PlayerSpawns[i]->transform.position;
        ASSERT_TRUE(g_pTerrain->GetHeight(&fHeight, v.x, v.z));
        EXPECT_NEAR(fHeight, v.y, 1e-3f);
    }
    // The car and the stone target; the tree holds the stone's physics file.
    ASSERT_TRUE(kvcontent::DemoMapHasFragmentSpawn(kvcontent::BuildContentTree()));
    ASSERT_EQ(g_ObjectSpawns.size(), 2u);
    EXPECT_STREQ(g_ObjectSpawns[0]->target, "CAR_Demo");
    EXPECT_STREQ(g_ObjectSpawns[1]->target, "Fragment_Stone");
    ExpectDemoUnits();
    // No spawn stands inside the car or within a soldier's reach of its hull: a soldier put in there
    // would see nothing of the hull from inside and throw and shoot against its walls.
    {
        float box[6];
        g_pPhysicWorld->GetUnit(0)->GetAABB(box);
        const CVector3& vCar = g_pPhysicWorld->GetUnit(0)->SpawnPosition;
        ASSERT_TRUE(box[0] < vCar.x && vCar.x < box[3] && box[2] < vCar.z && vCar.z < box[5])
            << "the car's box is not where it stands";
        EXPECT_GT(box[3] - box[0], 100.0f) << "the car's hull runs along x";
        constexpr float kReach = 20.0f;
        for (const PlayerSpawn* pSpawn : g_PlayerSpawns) {
            const CVector3& v = pSpawn->transform.position;
            const bool bInside = v.x > box[0] - kReach && v.x < box[3] + kReach && v.z > box[2] - kReach &&
                                 v.z < box[5] + kReach;
            EXPECT_FALSE(bInside) << pSpawn->name << " at " << v.x << ", " << v.z;
        }
    }
    // The cable's two posts, four flag poles, the crate, the ladder, three bomb sites and the two
    // supply boxes; the pine.
    EXPECT_EQ(g_StandardMeshObjects.size(), 13u);
    EXPECT_EQ(g_StandardMeshes.size(), 7u);
    EXPECT_EQ(g_TreeMeshObjects.size(), 1u);
    EXPECT_EQ(g_Ladders.size(), 1u);
    EXPECT_EQ(g_Occlusions.size(), 1u);
    ASSERT_NE(g_pCableManager, nullptr);
    EXPECT_EQ(g_pCableManager->m_Cables.size(), 1u);
    EXPECT_NE(g_pCableManager->m_pVertexBuffer, nullptr);
    ASSERT_EQ(g_Lights.size(), 2u);
    EXPECT_EQ(g_Lights[0]->type, Light::kOmni);
    ASSERT_EQ(g_Decorations.size(), 1u);
    EXPECT_NE(g_Decorations[0]->mesh, nullptr);
    EXPECT_NE(g_pSkyBox, nullptr);
    EXPECT_NE(g_pSceneTree, nullptr);
    EXPECT_NE(g_pStaticObjectRenderer, nullptr);
    EXPECT_NE(g_pPhysicWorld, nullptr);
    EXPECT_NE(g_pMinimapTexture, nullptr);
    EXPECT_NE(g_pMapNameTexture, nullptr);
    EXPECT_NE(g_pTerrain->detailTexture, nullptr);
    EXPECT_NE(g_pTerrain->PatchAt(0, 0)->texture, nullptr);
    for (CBaseTexture* p : {g_pOmniGlowTexture, g_pSpotGlowTexture, g_pScopeTexture, g_pStingerScopeTexture,
                            g_pPanzerScopeTexture, g_pRpgScopeTexture})
        EXPECT_NE(p, nullptr);
    // The property map: the dead-zone corner (8) on the rim's bank, slippery for wheels (0x10)
    // like the rest of the bank, and nothing in the middle.
    const CVector3 vCorner(1000.0f, 0.0f, 1000.0f);
    EXPECT_EQ(g_pTerrain->GetPropertyAt(&vCorner), 8 | 0x10);
    const CVector3 vBank(100.0f, 0.0f, 512.0f);
    EXPECT_EQ(g_pTerrain->GetPropertyAt(&vBank), 0x10);
    const CVector3 vMiddle(512.0f, 0.0f, 512.0f);
    EXPECT_EQ(g_pTerrain->GetPropertyAt(&vMiddle), 0);
}

// A cable is a thin black ribbon: hung in the air with nothing under its ends, or run into the
// ground, it shows as a stray black line across the view. Each cable of the demo map ends on top of
// a placed object and, at the lowest its sag and the wind take it, stays a soldier's height (40)
// over the ground along its whole length.
TEST_F(LevelReader, TheDemoMapsCablesHangFromTheTopsOfObjectsAboveTheGround) {
    platform::testing::FakeClock clock;
    ASSERT_EQ(ReadLevelData(kvcontent::kDemoMapName), 1);
    ASSERT_NE(g_pCableManager, nullptr);
    ASSERT_NE(g_pTerrain, nullptr);
    ASSERT_FALSE(g_pCableManager->m_Cables.empty());
    auto standsOn = [](const CVector3& v) {
        for (const CStandardMeshObject* pObject : g_StandardMeshObjects) {
            const CBoundBox& box = pObject->m_pMesh->m_Box;
            const CVector3& at = pObject->m_Transform.position;
            if (v.x >= at.x + box.min.x && v.x <= at.x + box.max.x && v.z >= at.z + box.min.z &&
                v.z <= at.z + box.max.z && std::fabs(at.y + box.max.y - v.y) < 1.0f)
                return true;
        }
        return false;
    };
    constexpr float kSoldierHeight = 40.0f;
    constexpr float kWindDown = 0.018f;  // the vertical wind's largest share of the sway axis
    for (const auto& pCable : g_pCableManager->m_Cables) {
        const Cable& c = *pCable;
        EXPECT_TRUE(standsOn(c.start)) << "start " << c.start.x << ", " << c.start.y << ", " << c.start.z;
        EXPECT_TRUE(standsOn(c.end)) << "end " << c.end.x << ", " << c.end.y << ", " << c.end.z;
        const float fSwayDown = kWindDown * c.weight * std::sqrt(c.swayAxis.LengthSq());
        const CVector3 control(c.control.x, c.control.y - fSwayDown, c.control.z);
        float fLowest = 1e9f;
        for (int i = 0; i <= 64; ++i) {
            const float t = static_cast<float>(i) / 64.0f;
            const CVector3 p = c.start.Scale((1 - t) * (1 - t)).Add(control.Scale(2 * t * (1 - t))).Add(c.end.Scale(t * t));
            float fGround = 0.0f;
            ASSERT_TRUE(g_pTerrain->GetHeight(&fGround, p.x, p.z)) << p.x << ", " << p.z;
            fLowest = std::min(fLowest, p.y - fGround);
        }
        EXPECT_GT(fLowest, kSoldierHeight) << "the cable comes down to the ground";
    }
}

TEST_F(LevelReader, TheDemoMapLoadsAgainAfterItsObjectsAreReleased) {
    g_nLevelLoadPauseMs = 0;
    for (int nCycle = 0; nCycle < 3; ++nCycle) {
        ASSERT_EQ(ReadLevelData(kvcontent::kDemoMapName), 1) << nCycle;
        EXPECT_EQ(g_StandardMeshObjects.size(), 13u) << nCycle;
        EXPECT_EQ(g_ControlPointStates.size(), 4u) << nCycle;
        // The world and the placed objects' collision meshes are built again each time.
        ASSERT_NE(g_pPhysicWorld, nullptr);
        EXPECT_EQ(g_pPhysicWorld->GetUnitCount(), 44) << nCycle;
        EXPECT_NE(g_StandardMeshObjects[1]->m_OdeGeom, nullptr) << nCycle;
        level_test::ReleaseLevel();
    }
    g_nLevelLoadPauseMs = 5000;
}

}  // namespace

namespace {

// The road of "/map <name>": the console clears the game data, prepares the loading screen and
// starts the loader, which runs the real level loader on the demo map (the engine data are not
// loaded here; the test sets their flag itself); the main thread handles its log lines while it
// pumps, and the main loop's pass collects it and hands the level over. The decorations' light
// step casts rays through the scene tree on the loader thread, where its queries run unprofiled.
TEST_F(LevelReader, TheDemoMapLoadsOnTheLoadingThread) {
    LogWindow window;
    for (const std::string& file : kvcontent::DemoMapFiles()) {
        const std::string text = kvcontent::DemoMapFileText(file.c_str(), false);
        const auto checked = kvcontent::DemoMapCheckedFiles();
        if (std::find(checked.begin(), checked.end(), file) != checked.end())
            WriteChecked("Threaded", file, text);
        else
            Write("Maps/Threaded/" + file, text);
    }
    for (const char* szRaw : {"height.raw", "material.raw", "property.raw"}) {
        std::string bytes;
        FILE* pFile = kv_fopen(
            platform::fs::NativeToWindows(s_pTree->NativePath(std::string("Maps/Montana/") + szRaw)).c_str(),
            "rb");
        ASSERT_NE(pFile, nullptr) << szRaw;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0;) bytes.append(buffer, n);
        std::fclose(pFile);
        Write(std::string("Maps/Threaded/") + szRaw, bytes);
    }
    loading_test::ResetLoader();
    GetLoadingThreadHooks().readLevelData = &ReadLevelData;
    g_bEngineDataLoaded.store(1);
    g_nLevelLoadPauseMs = 0;  // the real clock
    g_bLevelFogStatesDue = false;
    ASSERT_EQ(m_app.m_pd3dDevice->SetRenderState(D3DRS_FOGENABLE, FALSE), D3D_OK);
    CConsoleCore console;
    EXPECT_EQ(console.ExecuteCommand("/map Threaded"), 0);
    ASSERT_NE(g_hLoadingThread, nullptr);
    const DWORD dwDeadline = timeGetTime() + 60000;
    MSG msg;
    while (g_hLoadingThread != nullptr && static_cast<int>(dwDeadline - timeGetTime()) > 0) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        ProcessLoadingThread();
        Sleep(1);
    }
    g_nLevelLoadPauseMs = 5000;
    ASSERT_EQ(g_hLoadingThread, nullptr) << "the loader did not end";
    EXPECT_EQ(g_bLevelLoaded.load(), 1);
    // No box but the loading screen's: without a game window its mode switch is refused.
    for (const auto& box : m_boxes.Entries())
        EXPECT_EQ(box.caption, "ChangeDisplaySettings Error") << box.text;
    EXPECT_EQ(g_StandardMeshObjects.size(), 13u);
    EXPECT_NE(g_pSceneTree, nullptr);
    EXPECT_EQ(g_Decorations.size(), 1u);
    ExpectDemoUnits();
    const std::vector<loading_test::LogLine> lines = LogWindow::Seen();
    ASSERT_FALSE(lines.empty());
    const auto done = std::find_if(lines.begin(), lines.end(), [](const loading_test::LogLine& l) {
        return l.text == "=============LevelDataLoading done=============";
    });
    ASSERT_NE(done, lines.end());
    EXPECT_EQ(done->handledOn, std::this_thread::get_id());  // every line went through this thread
    // The fog states the terrain reader left due were set on this thread when the loader was collected.
    EXPECT_FALSE(g_bLevelFogStatesDue.load());
    DWORD dwFog = FALSE;
    ASSERT_EQ(m_app.m_pd3dDevice->GetRenderState(D3DRS_FOGENABLE, &dwFog), D3D_OK);
    EXPECT_EQ(dwFog, static_cast<DWORD>(TRUE));
    loading_test::ResetLoader();
}

}  // namespace
