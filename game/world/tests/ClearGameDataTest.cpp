// Releasing a level: everything the level loader can make goes, in order, and only the values
// meant to survive a clear do.
#include "engine/services/GameData.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelData.h"
#include "game/leveldata/SpriteVertex.h"
#include "game/loading/LoadingOwners.h"
#include "game/loading/LoadingScreen.h"
#include "game/world/CableManager.h"
#include "game/world/LevelContainers.h"
#include "game/world/LevelTextures.h"
#include "game/world/MineManager.h"
#include "game/world/tests/WorldTestSupport.h"
#include "game/world/tests/fakes/InGameWindowsFake.h"
#include "models/deco/Decoration.h"
#include "models/static/StaticObjectRenderer.h"
#include "models/terrain/Terrain.h"
#include "physics/world/PhysicWorld.h"
#include "game/tables/tests/ItemTableText.h"
#include "render/effects/EffectPool.h"
#include "render/effects/DamageEffect.h"
#include "render/effects/EffectPools.h"
#include "render/effects/FractalSmokeEffect.h"
#include "render/passes/Flare.h"
#include "render/water/RainObjects.h"
#include "soldier/chars/ShotManager.h"
#include "soldier/services/LocalControlValues.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"

#include <gtest/gtest.h>

namespace {

using world_test::WorldFixture;

// The calls a clear makes whatever is loaded: the round values of the other owners, and those of
// the heads-up display (its round values first, its lists after the session's state).
const std::vector<std::string> kRoundResets = {"DisableOptionControls", "ResetSessionState", "ResetRespawnValues",
                                               "ClearEffects"};
// Kept apart from kRoundResets because the window fakes write their own log. The order inside each
// list is therefore checked, but not how the two lists interleave.
const std::vector<std::string> kHudResets = {"HudWnd::ResetRoundValues", "HudWnd::ClearLists"};

// A lock-on of guided weapons held on the last level's units.
void HoldLockOn() {
    // None of these values equals its reset value in ExpectLockOnReset, so a field the clear
    // forgets shows up there.
    g_nLockOnTarget = 3;
    g_nLockOnReported = 3;
    g_fLockOnMeter = 1.5f;
    g_bLockedOn = true;
}

// -1 stands for no target, because unit indices start at 0.
void ExpectLockOnReset() {
    EXPECT_EQ(g_nLockOnTarget, -1);
    EXPECT_EQ(g_nLockOnReported, -1);
    EXPECT_EQ(g_fLockOnMeter, 0.0f);
    EXPECT_FALSE(g_bLockedOn);
}

// Holds after a clear of a filled level and of an empty one alike. The mine manager, the shot
// manager and the control-point states are absent on purpose: they outlive a clear, and the tests
// that fill them check them separately.
void ExpectLevelEmpty() {
    EXPECT_TRUE(g_Occlusions.empty());
    EXPECT_TRUE(g_VisibleOccluders.empty());
    EXPECT_TRUE(g_Lights.empty());
    EXPECT_TRUE(g_Decorations.empty());
    EXPECT_TRUE(g_StandardMeshes.empty());
    EXPECT_TRUE(g_StandardMeshObjects.empty());
    EXPECT_TRUE(g_TreeMeshes.empty());
    EXPECT_TRUE(g_TreeMeshObjects.empty());
    EXPECT_TRUE(LevelData::ControlPoints.empty());
    EXPECT_TRUE(g_ControlPointDefaults.empty());
    EXPECT_TRUE(g_PlayerSpawns.empty());
    EXPECT_TRUE(g_ObjectSpawns.empty());
    EXPECT_TRUE(g_BombSites.empty());
    EXPECT_TRUE(g_Ladders.empty());
    EXPECT_EQ(g_pTextureManager, nullptr);
    EXPECT_EQ(g_pRain, nullptr);
    EXPECT_EQ(g_pScreenRain, nullptr);
    EXPECT_EQ(g_Flare.pTexture, nullptr);
    EXPECT_EQ(g_pTerrain, nullptr);
    for (CTerrain* p : g_pTerrainLinks) EXPECT_EQ(p, nullptr);
    EXPECT_EQ(g_pPhysicWorld, nullptr);
    EXPECT_EQ(g_pSkyBoxMesh, nullptr);
    EXPECT_EQ(g_pSkyBox, nullptr);
    EXPECT_EQ(g_pSceneTree, nullptr);
    EXPECT_EQ(g_pCableManager, nullptr);
    EXPECT_EQ(g_pStaticObjectRenderer, nullptr);
    EXPECT_EQ(g_LightGlowVertices, nullptr);
    for (CBaseTexture* p : g_pLoadingImages) EXPECT_EQ(p, nullptr);
    for (CBaseTexture* p :
         {g_pMinimapTexture, g_pMapNameTexture, g_pOmniGlowTexture, g_pSpotGlowTexture, g_pScopeTexture,
          g_pStingerScopeTexture, g_pPanzerScopeTexture, g_pRpgScopeTexture})
        EXPECT_EQ(p, nullptr);
    EXPECT_EQ(g_bLevelLoaded.load(), 0);
    EXPECT_EQ(g_bPostProcessAvailable, 0);  // the next map starts without post-processing
    EXPECT_EQ(g_nBombTime, kBombTimeSeconds);
}

// The second round clears what the first has already cleared, so a pointer released but not nulled
// would be released again here. Both logs are emptied per round, which lets the whole call list be
// compared exactly: with nothing loaded, no Delete entry may appear.
TEST_F(WorldFixture, ClearingNothingTwiceOnlyResetsTheRoundValues) {
    for (int i = 0; i < 2; ++i) {
        owners_fake::Reset();
        window_fakes::Reset();
        HoldLockOn();
        // The bomb time and the intro flag are set away from their cleared state in each round, so
        // the second clear has to restore them as well.
        g_nBombTime = 17;
        g_bRoundIntroPending = false;
        ClearGameData();
        EXPECT_EQ(owners_fake::Calls(), kRoundResets) << "call " << i;
        EXPECT_EQ(window_fakes::Calls(), kHudResets) << "call " << i;
        ExpectLockOnReset();
        EXPECT_TRUE(g_bRoundIntroPending) << "the damage feedback is marked to reset itself";
        ExpectLevelEmpty();
    }
}

// A round left with its feedback still running: the fade back from black half done, the bands
// closing in, the intro turning the view, a death timer counting, blood and a hit arrow. None of it
// may run on into the next map's loading, where the intro's end would tell the room the round
// began before the soldier is in.
TEST_F(WorldFixture, ClearingTheLevelEndsTheFeedbackItLeftRunning) {
    for (int nKind : {DAMAGEEFFECT_BLOOD, DAMAGEEFFECT_FLASH, DAMAGEEFFECT_BANDS, DAMAGEEFFECT_DEATHTIMER,
                      DAMAGEEFFECT_INTRO})
        g_DamageEffect.Trigger(nKind, 0);
    g_DamageEffect.Trigger(DAMAGEEFFECT_FADE, 1);
    g_DamageEffect.ShowHitDirection(1.0f, 0.0f, 0.0f);
    // Proves that each kind, the fade and the hit arrow included, is really running first.
    // Otherwise a zero after the clear would say nothing about the clear.
    for (int nKind = 0; nKind < DAMAGEEFFECT_KINDS; ++nKind) ASSERT_NE(g_DamageEffect.GetState(nKind), 0) << nKind;
    g_bRoundIntroPending = false;

    ClearGameData();

    // State and value are both checked, since a kind that stopped but kept its value would carry
    // the old amount into the next round.
    for (int nKind = 0; nKind < DAMAGEEFFECT_KINDS; ++nKind) {
        EXPECT_EQ(g_DamageEffect.GetState(nKind), 0) << "kind " << nKind;
        EXPECT_EQ(g_DamageEffect.GetValue(nKind), 0.0f) << "kind " << nKind;
    }
    EXPECT_TRUE(g_bRoundIntroPending) << "the next round still starts with its intro";
}

// Fills the level by hand, empties both logs, clears once and compares the log with the exact
// release order. Objects made through owners_fake carry a number that reappears in their Delete
// entry; those made with plain new leave no entry and are checked through their emptied lists and
// pointers.
TEST_F(WorldFixture, ClearingAFilledLevelReleasesEverythingInOrderAndKeepsWhatSurvives) {
    // Every record kind and pointer, two of each list so the release order shows.
    g_pTextureManager = CreateTextureManager();
    g_pTerrain = new CTerrain;
    // Two separate links are filled and the ones between stay null, so the clear has to walk past
    // empty entries and not stop at the first.
    g_pTerrainLinks[0] = new CTerrain;
    g_pTerrainLinks[7] = new CTerrain;
    g_pPhysicWorld = new CPhysicWorld;
    g_pSkyBoxMesh = owners_fake::NewStandardMesh(90);
    g_pSkyBox = owners_fake::NewStandardMeshObject(91);
    g_pSceneTree = owners_fake::NewSceneTree(1);
    g_pCableManager = new CCableManager;
    g_pStaticObjectRenderer = new CStaticObjectRenderer;
    // Allocated with new[], so the release must use delete[].
    g_LightGlowVertices = new SpriteVertex[kLightGlowVertexCount];
    // The level's shared textures belong to its texture manager: only forgotten.
    static CBaseTexture* const pOwnedByTheManager = reinterpret_cast<CBaseTexture*>(&g_pTextureManager);
    // The value is the address of the g_pTextureManager variable, not of a real texture. It serves
    // to be compared with null after the clear; code that deleted or used it as a texture would be
    // working on something else.
    for (CBaseTexture** pp :
         {&g_pMinimapTexture, &g_pMapNameTexture, &g_pOmniGlowTexture, &g_pSpotGlowTexture, &g_pScopeTexture,
          &g_pStingerScopeTexture, &g_pPanzerScopeTexture, &g_pRpgScopeTexture})
        *pp = pOwnedByTheManager;
    // The rain's objects are the level's; the flare's picture is its texture manager's.
    ASSERT_EQ(InitRain(nullptr, nullptr), 1);
    g_Flare.pTexture = pOwnedByTheManager;
    // The numbers 1 and 2 tell the two entries of a list apart in the log: the release runs from
    // the back, so 2 goes before 1.
    for (int i = 1; i <= 2; ++i) {
        g_Occlusions.push_back(new Occlusion);
        g_Lights.push_back(new Light);
        g_Decorations.push_back(new CDecoration(nullptr, nullptr, 1));
        g_StandardMeshes.push_back(owners_fake::NewStandardMesh(i));
        g_StandardMeshObjects.push_back(owners_fake::NewStandardMeshObject(i));
        g_TreeMeshes.push_back(owners_fake::NewTreeMesh(i));
        g_TreeMeshObjects.push_back(owners_fake::NewTreeMeshObject(i));
        g_PlayerSpawns.push_back(new PlayerSpawn);
        auto* pPoint = new ControlPoint;
        // The control point refers to the same spawn that g_PlayerSpawns holds. The spawn has to
        // be freed once, through one of the two lists; freeing it through both would be a double
        // delete.
        pPoint->spawns.push_back(g_PlayerSpawns.back());
        LevelData::ControlPoints.push_back(pPoint);
        g_ControlPointDefaults.push_back(new ControlPoint);
        g_ObjectSpawns.push_back(new ObjectSpawn);
        g_BombSites.push_back(new BombSite);
        auto* pLadder = new LadderInfo;
        pLadder->nodes.resize(2);
        g_Ladders.push_back(pLadder);
    }
    // Another borrowed pointer: the occluder belongs to g_Occlusions, so this list is to be
    // emptied without deleting what it points to.
    g_VisibleOccluders.push_back(g_Occlusions[0]);
    g_pMineManager = new CMineManager(nullptr);
    PlacedExplosive explosive;
    explosive.owner = 3;
    ASSERT_EQ(g_pMineManager->Add(explosive), 1);
    // The 5.0 in the last of three states is a marker: the checks after the clear look for both
    // the count and this value, so states rebuilt with defaults would not pass.
    g_ControlPointStates.assign(3, ControlPointState{});
    g_ControlPointStates[2].screen[0] = 5.0f;
    g_vFogColor = CVector3(0.5f, 0.25f, 0.125f);
    g_bLevelLoaded.store(1);
    g_bPostProcessAvailable = 1;
    g_nBombTime = 12;
    g_bRoundIntroPending = false;
    HoldLockOn();
    // Emptied after the filling and just before the clear, so the logs compared below hold the
    // clear's own calls and nothing from the set-up.
    owners_fake::Reset();
    window_fakes::Reset();

    ClearGameData();

    EXPECT_TRUE(g_bRoundIntroPending);
    // The single objects go first, then the lists one after another, each from its back, and the
    // round resets follow once the objects are gone. The comparison is exact, so an extra, missing
    // or swapped release fails.
    std::vector<std::string> expected = {
        "Delete StandardMesh 90",      "Delete StandardMeshObject 91", "Delete SceneTree 1",
        "Delete StandardMesh 2",       "Delete StandardMesh 1",        "Delete StandardMeshObject 2",
        "Delete StandardMeshObject 1", "Delete TreeMesh 2",            "Delete TreeMesh 1",
        "Delete TreeMeshObject 2",     "Delete TreeMeshObject 1"};
    expected.insert(expected.end(), kRoundResets.begin(), kRoundResets.end());
    EXPECT_EQ(owners_fake::Calls(), expected);
    EXPECT_EQ(window_fakes::Calls(), kHudResets);
    ExpectLockOnReset();
    ExpectLevelEmpty();
    // Kept: the control-point states, the environment and the soldiers (the callers clear those).
    ASSERT_EQ(g_ControlPointStates.size(), 3u);
    EXPECT_EQ(g_ControlPointStates[2].screen[0], 5.0f);
    EXPECT_FLOAT_EQ(g_vFogColor.y, 0.25f);
    // IndexOf gives -1 for a call that is not in the log: the clear must leave the characters and
    // soldiers to its callers.
    EXPECT_EQ(world_test::IndexOf(owners_fake::Calls(), "CharData::Clear"), -1);
    EXPECT_EQ(world_test::IndexOf(owners_fake::Calls(), "ResetSoldiers"), -1);

    // The manager itself survives the clear and just loses its explosives, so it can still be
    // asked for its count, and the test has to delete it afterwards.
    EXPECT_EQ(g_pMineManager->Count(), 0);  // the placed explosives went with the level
    EXPECT_EQ(g_pCableManager, nullptr);
    delete g_pMineManager;
    g_pMineManager = nullptr;
    g_ControlPointStates.clear();
    // Eleven objects were made through owners_fake, three single ones and two in each of four
    // lists, and the eleven Delete entries above account for them all.
    EXPECT_EQ(owners_fake::LiveObjects(), 0);
}

TEST_F(WorldFixture, ClearingTheLevelEmptiesTheShotListAndIdlesItsTrails) {
    // Three rockets in flight, each trailing smoke from the pool.
    formats::ItemTableText table;
    // The shots below name their weapon by index 0, so an item with weapon blocks has to be in the
    // table before the first AddShot.
    table.rows[3].push_back(formats::MakeItemRow("DJ01", "DJ01", "DJ01"));
    formats::AddWeaponBlocks(table.rows[3].back(), 1, 2);
    ASSERT_EQ(tables_test::LoadItemTableText(table), 1);
    // The pool must be filled before the shots, which take their trails from it. With four effects
    // for three shots one stays idle, so an active count of 3 reflects the trails and not merely a
    // full pool.
    g_FractalSmokeEffects.Fill(&EffectOpsOf<CFractalSmokeEffect>(), 4, nullptr, nullptr);
    g_pShotManager = new CShotManager;
    for (int i = 0; i < 3; ++i) {
        ShotEvent shot;
        shot.kind = 1;
        shot.weaponIndex = 0;
        shot.pos = CVector3(10.0f * static_cast<float>(i), 5.0f, 0.0f);
        shot.velocity = CVector3(0.0f, 0.0f, 300.0f);
        // AddShot returns the new number of shots, 1, 2 and 3 here, and writes the trail it took
        // into the event passed in, which is why the event can be checked afterwards.
        ASSERT_EQ(g_pShotManager->AddShot(shot), i + 1);
        ASSERT_NE(shot.trailEffect, nullptr);
    }
    ASSERT_EQ(g_FractalSmokeEffects.CountActive(), 3);

    ClearGameData();

    // The shot manager outlives the clear as the mine manager does. An idle trail is back in the
    // pool and still allocated, so the pool is released separately below, after the manager whose
    // shots used it.
    EXPECT_EQ(g_pShotManager->GetCount(), 0);
    EXPECT_TRUE(g_pShotManager->m_Shots.empty());
    EXPECT_EQ(g_FractalSmokeEffects.CountActive(), 0);
    delete g_pShotManager;
    g_pShotManager = nullptr;
    g_FractalSmokeEffects.Release();
    g_ItemTable.Clear();
}

TEST_F(WorldFixture, TheEnvironmentStartsAtItsDocumentedValues) {
    // Each case refers to the global itself and not to a copy, so the loop reads the live value.
    struct Case {
        const char* szName;
        const CVector3& v;
        CVector3 expected;
    };
    const Case cases[] = {
        {"global ambient", g_vGlobalAmbient, {0, 0, 0}},
        {"ambient", g_vAmbient, {0, 0, 0}},
        {"diffuse", g_vDiffuse, {0, 0, 0}},
        {"specular", g_vSpecular, {0, 0, 0}},
        {"light direction", g_vLightDirection, {0, 0, 0}},
        {"look-at", g_vCameraLookAt, {0, 0, 0}},
        {"shallow water", g_vWaterShallowColor, {1, 1, 1}},
        {"map min", g_vMapMin, {0, 0, 0}},
        {"deep water", g_vWaterDeepColor, {0.0f, 0.078431375f, 0.14117648f}},
        {"map max", g_vMapMax, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.v.x, c.expected.x) << c.szName;
        EXPECT_FLOAT_EQ(c.v.y, c.expected.y) << c.szName;
        EXPECT_FLOAT_EQ(c.v.z, c.expected.z) << c.szName;
    }
    // Shows where the table's long decimals come from: the colour is 0, 20, 36 on a 0 to 255
    // scale, and 20/255 is 0.0784 and 36/255 is 0.1412.
    EXPECT_FLOAT_EQ(g_vWaterDeepColor.y, 20.0f / 255.0f);
    EXPECT_FLOAT_EQ(g_vWaterDeepColor.z, 36.0f / 255.0f);
}

// Needs no fixture, as it builds the records locally and touches none of the level's globals.
TEST(LevelRecords, StartWithTheirDefaults) {
    const Light light;
    EXPECT_EQ(light.type, Light::kSpot);
    EXPECT_FLOAT_EQ(light.multiplier, 1.0f);
    EXPECT_FLOAT_EQ(light.color[2], 1.0f);
    EXPECT_FLOAT_EQ(light.falloff0, 300.0f);
    EXPECT_FLOAT_EQ(light.falloff1, 600.0f);
    EXPECT_FLOAT_EQ(light.theta, 30.0f);
    EXPECT_FLOAT_EQ(light.phi, 45.0f);
    EXPECT_EQ(light.drawable, 0);
    const ObjectSpawn spawn;
    EXPECT_FLOAT_EQ(spawn.delayMin, 10.0f);
    EXPECT_FLOAT_EQ(spawn.delayMax, 20.0f);
    EXPECT_FLOAT_EQ(spawn.radius, 300.0f);
    const ControlPoint point;
    // -1 means no team yet; 0 could not serve for that, being the number of a real team.
    EXPECT_EQ(point.team, -1);
    EXPECT_EQ(point.index, -1);
    EXPECT_FLOAT_EQ(point.time, 10.0f);
    const BombSite site;
    EXPECT_EQ(site.value, 100);
    EXPECT_FLOAT_EQ(site.time, 10.0f);
    const PlayerSpawn player;
    EXPECT_EQ(player.id, -1);
    const LadderInfo ladder;
    // Samples of an identity matrix: 1 on the diagonal, 0 off it. A ladder whose matrices were
    // never set thus leaves points where they are instead of collapsing them to zero.
    EXPECT_FLOAT_EQ(ladder.top.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(ladder.bottom.m[3][3], 1.0f);
    EXPECT_FLOAT_EQ(ladder.bottom.m[3][0], 0.0f);
}

}  // namespace
