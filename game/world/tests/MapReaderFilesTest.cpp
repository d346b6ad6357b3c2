// Each map reader on small files the tests write: the terrain with its copies, textures and raw
// maps; shared models, the control device, bomb sites and light maps; the templates with their
// flag poles, states and the demolition spawn file; cables; decoration brightness; the spawns'
// physics files; the ladder search.
#include "Collision/brush/BspBrush.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundLists.h"
#include "engine/sound/SoundManager.h"
#include "game/leveldata/ControlDevice.h"
#include "game/loading/EngineData.h"
#include "game/world/DecorationReader.h"
#include "game/world/ObjectReader.h"
#include "game/world/PhysicDataReader.h"
#include "game/world/SimpleReaders.h"
#include "game/world/SoundReader.h"
#include "game/world/TemplateReaders.h"
#include "game/world/tests/LevelTestSupport.h"
#include "models/anim/MeshBone.h"
#include "models/char/CharMesh.h"
#include "models/mesh/MeshMaterial.h"
#include "models/mesh/MeshNode.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"
#include "tools/kvcontent/formats/TerrainWriter.h"

#include <kv/mss/Mss.h>
#include <kv/testing/ImageWriter.h>

#include <cstring>

namespace {

using level_test::IndexOf;
using loading_test::LogWindow;

// Builds the text of an "Init.dat" for patches of 16 by 16 quads of size 8. The extra lines come
// last and a later line of the same key wins, so Init(1, 1, "Terrain.Col 257\n") describes a grid
// of 257 columns although 16 stands further up.
std::string Init(int nPatchesZ, int nPatchesX, const std::string& extra = "") {
    return "Terrain.ColPatch " + std::to_string(nPatchesZ) + "\nTerrain.RowPatch " +
           std::to_string(nPatchesX) +
           "\nTerrain.Col 16\nTerrain.Row 16\nTerrain.PatchSize 8\nTerrain.HeightScale 1\n"
           "Terrain.File h.raw\nTerrain.MaterialMap m.raw\nTerrain.PropertyMap p.raw\n" +
           extra;
}

// The 16, 16 and 8 repeat what Init writes, and the patch counts must be those given to Init,
// because the height file and "Init.dat" have to describe the same grid. Change one and the other
// has to follow.
std::string FlatHeights(int nPatchesZ, int nPatchesX) {
    const formats::TerrainGridDesc grid{nPatchesZ, nPatchesX, 16, 16, 8.0f};
    return formats::WriteHeightFile(grid, [](float, float) { return 0.0f; });
}

// One level of 4 by 4 pixels with four bytes each gives the 64 bytes. The content does not matter
// to the tests, which only ask whether a texture was found and which one.
std::string SmallDds() {
    kvcontent::CDdsLevel level;
    level.nWidth = level.nHeight = 4;
    level.bytes.assign(64, '\x7f');
    return kvcontent::WriteDds(21, {level});
}

// The readers take their input from globals: the map name, the current folder, the channel type
// and the session. A test writes its files, calls Use and then a reader. Results stay in globals
// too, so a second map within one test needs ReleaseLevel first.
class MapReaders : public level_test::LevelFixture {
protected:
    void SetUp() override {
        level_test::LevelFixture::SetUp();
        g_ChannelType = -1;
    }
    void TearDown() override {
        // The pointer may refer to m_session, a member of this fixture, so it must not outlive the
        // fixture. The channel type goes back to -1 for the same reason: the next test starts
        // without either.
        g_pClientSession = nullptr;
        g_ChannelType = -1;
        level_test::LevelFixture::TearDown();
    }
    // Makes the map current for the readers that read g_szLevelName, with the Maps folder current.
    void Use(const char* szMap) {
        std::snprintf(g_szLevelName, 256, "%s", szMap);
        // The current folder is shared state that a test may change, as the decoration test does
        // when it opens a model, so Use sets it anew together with the name.
        SetCurrentDataFolder(5);
    }
    // Only "Init.dat" goes through WriteChecked, which also lists it in the file-code table; the
    // heights are read without being listed. The material and property maps are left out, and
    // ReadTerrain still returns 1 without them.
    void WriteTerrain(const std::string& map, const std::string& init, int nPatchesZ = 1, int nPatchesX = 1) {
        WriteChecked(map, "Init.dat", init);
        Write("Maps/" + map + "/h.raw", FlatHeights(nPatchesZ, nPatchesX));
    }
    // Points the global at the fixture's own session instead of a new one, so a later call changes
    // the session already in use and nothing has to be freed.
    void SetSession(int nMode, int nMap = 0) {
        m_session.room.mode = nMode;
        m_session.room.mapIndex = nMap;
        g_pClientSession = &m_session;
    }
    CClientSession m_session;
};

TEST_F(MapReaders, RepeatMakesEightMirroredCopiesLinkedAcrossTheSeams) {
    WriteTerrain("Rep", Init(1, 1, "Terrain.Repeat TRUE\n"));
    Use("Rep");
    ASSERT_EQ(ReadTerrain("Rep"), 1);
    // The side of the whole terrain: 16 quads of 8 units in a single patch, 128 units.
    const float X = 16 * 8.0f;
    // Scale and translation of each copy around the square from 0 to 128. A scale of -1 with
    // translation 0 maps 0..128 to -128..0, and with translation 256 to 128..256. The copies run
    // row by row from high z to low z, each row from low x to high x, with the terrain itself left
    // out of the middle row.
    const struct {
        float sx, sz, tx, tz;
    } expected[8] = {{-1, -1, 0, 2 * X}, {1, -1, 0, 2 * X}, {-1, -1, 2 * X, 2 * X}, {-1, 1, 0, 0},
                     {-1, 1, 2 * X, 0},  {-1, -1, 0, 0},    {1, -1, 0, 0},          {-1, -1, 2 * X, 0}};
    for (int i = 0; i < 8; ++i) {
        ASSERT_NE(g_pTerrainLinks[i], nullptr) << i;
        EXPECT_EQ(g_pTerrainLinks[i]->linked, 1) << i;
        EXPECT_FLOAT_EQ(g_pTerrainLinks[i]->world.m[0][0], expected[i].sx) << i;
        EXPECT_FLOAT_EQ(g_pTerrainLinks[i]->world.m[2][2], expected[i].sz) << i;
        EXPECT_FLOAT_EQ(g_pTerrainLinks[i]->world.m[3][0], expected[i].tx) << i;
        EXPECT_FLOAT_EQ(g_pTerrainLinks[i]->world.m[3][2], expected[i].tz) << i;
    }
    // One cell: every side reaches the same cell of the copy on that side, and back.
    TerrainCell* pCell = g_pTerrain->PatchAt(0, 0)->CellAt(0, 0);
    // Which copy lies on each side: side 0 is towards high z (copy 1), side 1 towards low z (copy
    // 6), side 2 towards low x (copy 3) and side 3 towards high x (copy 4). Because a copy is
    // mirrored at the seam, its own side of the same number faces back, so both directions use the
    // same index.
    const int copies[4] = {1, 6, 3, 4};
    for (int side = 0; side < 4; ++side) {
        TerrainCell* pOther = g_pTerrainLinks[copies[side]]->PatchAt(0, 0)->CellAt(0, 0);
        EXPECT_EQ(pCell->neighbours[side], pOther) << side;
        EXPECT_EQ(pOther->neighbours[side], pCell) << side;
    }

    // The first map's copies have to go before the second read, otherwise the null checks below
    // could meet pointers left over from "Rep".
    level_test::ReleaseLevel();
    WriteTerrain("NoRep", Init(1, 1, "Terrain.Repeat false\n"));
    Use("NoRep");
    ASSERT_EQ(ReadTerrain("NoRep"), 1);
    for (CTerrain* pLink : g_pTerrainLinks) EXPECT_EQ(pLink, nullptr);
    for (TerrainCell* pEdge : g_pTerrain->PatchAt(0, 0)->CellAt(0, 0)->neighbours) EXPECT_EQ(pEdge, nullptr);
}

TEST_F(MapReaders, PatchTexturesAreNamedWithALiteralZeroBeforeEachNumber) {
    WriteTerrain("Tex", Init(2, 2), 2, 2);
    // With two rows and two columns each name differs in just one digit from its neighbours, so
    // swapped indices would show.
    for (const char* szName : {"tx00x00.dds", "tx00x01.dds", "tx01x00.dds", "tx01x01.dds"})
        Write(std::string("Maps/Tex/Textures/") + szName, SmallDds());
    Use("Tex");
    ASSERT_EQ(ReadTerrain("Tex"), 1);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            char szName[64];
            std::snprintf(szName, sizeof szName, "Tex\\Textures\\tx0%dx0%d.dds", i, j);
            // Both checks are needed: if the texture was not loaded, the patch and FindTexture
            // could both give null and the comparison alone would pass.
            EXPECT_NE(g_pTerrain->PatchAt(i, j)->texture, nullptr) << szName;
            EXPECT_EQ(g_pTerrain->PatchAt(i, j)->texture, g_pTextureManager->FindTexture(szName)) << szName;
        }
    EXPECT_NE(g_pTerrain->PatchAt(0, 1)->texture, g_pTerrain->PatchAt(1, 0)->texture);

    level_test::ReleaseLevel();
    // Eleven rows are the fewest that give an index of two digits. The zero is part of the name
    // and not padding, so row 10 becomes "010" and not "10".
    WriteTerrain("Tall", Init(11, 1), 11, 1);
    Write("Maps/Tall/Textures/tx010x00.dds", SmallDds());
    Use("Tall");
    ASSERT_EQ(ReadTerrain("Tall"), 1);
    EXPECT_NE(g_pTerrain->PatchAt(10, 0)->texture, nullptr);  // row 10 is "tx010x00.dds"
    // Row 1 would need "tx01x00.dds", which was not written. A missing texture leaves the patch
    // without one and does not fail the terrain.
    EXPECT_EQ(g_pTerrain->PatchAt(1, 0)->texture, nullptr);
}

TEST_F(MapReaders, AShortQuadMapReadsZerosAndALongOneIsCut) {
    WriteTerrain("Raw", Init(1, 1));
    // The grid has 16 x 16 = 256 quads. These 128 values fill indices 0 to 127, so index 128 is
    // the first that must come out as zero.
    std::vector<std::int32_t> half(128, 5);
    Write("Maps/Raw/m.raw", formats::WriteQuadMap(half));
    std::vector<std::int32_t> longer(300, 8);
    // The 7 marks the last index that still belongs to the grid; the 44 values after it are
    // dropped. Seeing 7 at 255 and 8 at 254 shows that the map is cut at its end and not shifted.
    longer[255] = 7;
    Write("Maps/Raw/p.raw", formats::WriteQuadMap(longer));
    Use("Raw");
    ASSERT_EQ(ReadTerrain("Raw"), 1);
    EXPECT_EQ(g_pTerrain->materialMap[127], 5);
    EXPECT_EQ(g_pTerrain->materialMap[128], 0);
    EXPECT_EQ(g_pTerrain->materialMap[255], 0);
    EXPECT_EQ(g_pTerrain->propertyMap[254], 8);
    EXPECT_EQ(g_pTerrain->propertyMap[255], 7);
}

TEST_F(MapReaders, AnInitWithoutItsGridOrOutsideTheLimitsIsRejected) {
    // The four texts fail for different reasons: no quad counts, size or files at all; 65 patches;
    // 257 columns, set by a second Col line; and a patch size of zero.
    for (const std::string& init : {std::string("Terrain.ColPatch 1\nTerrain.RowPatch 1\n"), Init(65, 1),
                                    Init(1, 1, "Terrain.Col 257\n"), Init(1, 1, "Terrain.PatchSize 0\n")}) {
        WriteTerrain("Bad", init);
        Use("Bad");
        EXPECT_EQ(ReadTerrain("Bad"), -1) << init;
        // A refused map must leave no half-built terrain in the global, since other code takes a
        // non-null pointer for a loaded level.
        EXPECT_EQ(g_pTerrain, nullptr) << init;
    }
    // Not listed in the file-code table: refused before it is read.
    Write("Maps/Unlisted/Init.dat", Init(1, 1));
    Use("Unlisted");
    EXPECT_EQ(ReadTerrain("Unlisted"), -1);
}

TEST_F(MapReaders, ModelsAreSharedByTheirStoredNameAndReadOnce) {
    LogWindow window;
    // A Name line makes an object and the keys after it fill that object. Position 1/1/1 comes
    // before the first Name and is dropped, 10/0/20 goes to the first crate, and the second crate
    // keeps position zero. The Scale line reaches the second pine only.
    WriteChecked(
        "Objs", "StaticObject.dat",
        "StandardMesh.Position 1/1/1\nStandardMesh.Name kv_crate\nStandardMesh.Position 10/0/20\n"
        "StandardMesh.Name kv_crate\nTreeMesh.Name kv_pine\nTreeMesh.Name kv_pine\nTreeMesh.Scale 2/2/2\n");
    Use("Objs");
    ASSERT_EQ(ReadObject(), 1);
    // Two Name lines with the same model give one mesh and two objects, so a mesh must not be
    // taken to belong to a single object.
    ASSERT_EQ(g_StandardMeshes.size(), 1u);
    ASSERT_EQ(g_StandardMeshObjects.size(), 2u);
    EXPECT_FLOAT_EQ(g_StandardMeshObjects[0]->m_Transform.world.m[3][2], 20.0f);
    EXPECT_FLOAT_EQ(g_StandardMeshObjects[1]->m_Transform.position.x, 0.0f);
    EXPECT_EQ(g_TreeMeshes.size(), 1u);
    ASSERT_EQ(g_TreeMeshObjects.size(), 2u);
    EXPECT_FLOAT_EQ(g_TreeMeshObjects[1]->m_Transform.scale.y, 2.0f);
    const std::vector<std::string> log = LogWindow::Texts();
    // The list sizes alone would not show a model that was read twice and then thrown away, so the
    // log lines are counted. They are compared whole, including the two spaces after "Read".
    EXPECT_EQ(std::count(log.begin(), log.end(), "Read  StandardMesh\\kv_crate.smf File start"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Read  TreeMesh\\kv_pine.tmf File start"), 1);
    EXPECT_NE(IndexOf(log, "DataLoad::ReadObject End"), -1);
    EXPECT_NE(g_pStaticObjectRenderer, nullptr);
    EXPECT_FALSE(g_pStaticObjectRenderer->m_Batches.empty());
}

TEST_F(MapReaders, WithoutObjectsNoRendererIsMade) {
    // A file of remarks is valid, so the reader returns 1. The renderer is made only when there
    // are objects, and users of the global have to expect null after a successful read.
    WriteChecked("Empty", "StaticObject.dat", "rem nothing here\n");
    Use("Empty");
    EXPECT_EQ(ReadObject(), 1);
    EXPECT_EQ(g_pStaticObjectRenderer, nullptr);
}

TEST_F(MapReaders, TheControlDeviceObjectIsSkippedOutsideGameMode4) {
    // Any valid model will do as the device; only the name in its tail and the added bone matter
    // here.
    formats::SmfDesc device = formats::MakeDemoBombSmf();
    device.tail.name = "kv_SkynetCtrl";
    formats::BoneRecordDesc ray;
    ray.name = "bone_RAY";  // found ignoring case
    // Elements 12 to 14 are the translation row of the matrix, which puts the bone at (1, 2, 3) in
    // the model's space.
    ray.matrix[12] = 1.0f;
    ray.matrix[13] = 2.0f;
    ray.matrix[14] = 3.0f;
    device.tail.helpers.push_back(ray);
    const std::string bytes = formats::WriteSmf(device);
    Write("StaticMesh/StandardMesh/kv_SkynetCtrl.smf", bytes);
    // The table row is made from the very bytes that were written, so that the model passes the
    // file-code check. Changing the model after this line would make the two disagree.
    m_groups[6].push_back(level_test::CodeRow("StandardMesh\\kv_SkynetCtrl.smf", bytes));
    // The order matters: the tree is named first, then the device, and the tree's position comes
    // after the device's lines. This shows what happens to later keys of another kind while the
    // device is being skipped.
    WriteChecked("Ctrl", "StaticObject.dat",
                 "TreeMesh.Name kv_pine\nStandardMesh.Name kv_SkynetCtrl\nStandardMesh.Position 100/0/50\n"
                 "TreeMesh.Position 7/7/7\n");

    SetSession(2);
    Use("Ctrl");
    ASSERT_EQ(ReadObject(), 1);
    EXPECT_TRUE(g_StandardMeshObjects.empty());
    ASSERT_EQ(g_TreeMeshObjects.size(), 1u);
    EXPECT_FLOAT_EQ(g_TreeMeshObjects[0]->m_Transform.position.x, 0.0f);  // the tree's line was ignored too

    level_test::ReleaseLevel();
    g_ControlDevice = ControlDevice{};
    // A value other than zero is put in so that the check further down can tell that the read
    // resets the state.
    g_ControlDevice.state[0] = 9;
    SetSession(4);
    Use("Ctrl");
    ASSERT_EQ(ReadObject(), 1);
    ASSERT_EQ(g_StandardMeshObjects.size(), 1u);
    EXPECT_FLOAT_EQ(g_ControlDevice.position[0], 100.0f);
    // The ray point is the bone's place moved by the object's position: 100 + 1, 0 + 2 and 50 + 3.
    EXPECT_FLOAT_EQ(g_ControlDevice.rayPoint[0], 101.0f);
    EXPECT_FLOAT_EQ(g_ControlDevice.rayPoint[1], 2.0f);
    EXPECT_FLOAT_EQ(g_ControlDevice.rayPoint[2], 53.0f);
    EXPECT_EQ(g_ControlDevice.state[0], 0);
    EXPECT_FLOAT_EQ(g_TreeMeshObjects[0]->m_Transform.position.x, 7.0f);
}

TEST_F(MapReaders, BombSitesInGameMode0AndNothingWithoutASession) {
    WriteChecked("Bomb", "StaticObject.dat", "StandardMesh.Name kv_bomb\nStandardMesh.Position 30/0/40\n");
    g_ChannelType = 1;
    Use("Bomb");
    ASSERT_EQ(ReadObject(), 1);
    // The model named kv_bomb is in the map, but without a session there is no game mode to ask,
    // so the reader makes no site and still succeeds.
    EXPECT_TRUE(g_BombSites.empty());  // channel 1 without a session

    level_test::ReleaseLevel();
    SetSession(0);
    Use("Bomb");
    ASSERT_EQ(ReadObject(), 1);
    ASSERT_EQ(g_BombSites.size(), 1u);
    EXPECT_FLOAT_EQ(g_BombSites[0]->x, 30.0f);
    EXPECT_FLOAT_EQ(g_BombSites[0]->z, 40.0f);
    // The position comes from the line after the Name line, while 100 is the value a site starts
    // with, as nothing in the file sets it.
    EXPECT_EQ(g_BombSites[0]->value, 100);

    // Demolition skins without the character meshes loaded: nothing to change, nothing fails.
    level_test::ReleaseLevel();
    // The same map in game mode 1 makes no bomb site. That mode wants the skins changed, and the
    // reader has to pass over character meshes that are not there.
    SetSession(1);
    Use("Bomb");
    EXPECT_EQ(ReadObject(), 1);
    EXPECT_TRUE(g_BombSites.empty());
}

TEST_F(MapReaders, LightMapsAreLookedForByTheTruncatedPositionTgaFirst) {
    LogWindow window;
    // Truncation goes towards zero, so -0.5 becomes 0 where rounding down would give -1, and 12.9
    // becomes 12. The light map is therefore looked for as kv_crate_0_12.
    WriteChecked("Lit", "StaticObject.dat",
                 "StandardMesh.Name kv_crate\nStandardMesh.Position -0.5/0/12.9\n");
    Use("Lit");
    ASSERT_EQ(ReadObject(), 1);
    // This first pass runs before the option is switched on: the files are then not even looked
    // for, so no log line may mention their folder.
    for (const std::string& line : LogWindow::Texts())
        EXPECT_EQ(line.find("ObjectLightMap"), std::string::npos) << line;

    level_test::ReleaseLevel();
    g_Option.m_nEnableLightmap = 1;
    // Only the dds exists, so the search has to try the tga, miss it and go on.
    Write("Maps/Lit/ObjectLightMap/kv_crate_0_12.dds", SmallDds());
    Use("Lit");
    ASSERT_EQ(ReadObject(), 1);
    const std::vector<std::string> log = LogWindow::Texts();
    const int nTga = IndexOf(log, "Read  Lit\\ObjectLightMap\\kv_crate_0_12.tga File");
    const int nDds = IndexOf(log, "Read  Lit\\ObjectLightMap\\kv_crate_0_12.dds File");
    EXPECT_NE(nTga, -1);
    // This also covers a dds that was not tried at all: IndexOf would give -1, which is not
    // greater than the index of the tga.
    EXPECT_GT(nDds, nTga);
    EXPECT_NE(g_StandardMeshObjects[0]->m_pLightMap, nullptr);
}

TEST_F(MapReaders, ControlPointsPlantFlagPolesAndResizeTheStates) {
    WriteChecked("Cp", "ControlPointTemplate.dat",
                 "ControlPoint.Name CP-1\nControlPoint.Position 10/0/10\nControlPoint.Team 1\n"
                 "ControlPoint.Name Base-A-12\nControlPoint.Position 90/0/90\n");
    // Five states stand for a previous map with more points. The new map has two, so the list must
    // shrink, and the values set below are all different from the reset ones so that a forgotten
    // reset shows.
    g_ControlPointStates.assign(5, ControlPointState{});
    for (int i = 0; i < 5; ++i) {
        g_ControlPointStates[i].screen[0] = static_cast<float>(10 + i);
        g_ControlPointStates[i].highlightTimer = 3.0f;
        g_ControlPointStates[i].fade = 0.5f;
        g_ControlPointStates[i].index = 99;
    }
    Use("Cp");
    ASSERT_EQ(ReadControlPointTemplate(), 1);
    ASSERT_EQ(g_ControlPointStates.size(), 2u);
    EXPECT_EQ(g_ControlPointStates[1].screen[0], 11.0f);  // kept from the previous map
    EXPECT_EQ(g_ControlPointStates[1].highlightTimer, 0.0f);
    EXPECT_EQ(g_ControlPointStates[1].fade, 0.0f);
    // Two different indices: the state holds its place in the list, here 1, while the control
    // point holds the number from its name, here 12. They must not be used for each other.
    EXPECT_EQ(g_ControlPointStates[1].index, 1);
    ASSERT_EQ(LevelData::ControlPoints.size(), 2u);
    EXPECT_EQ(LevelData::ControlPoints[1]->index, 12);
    // A flag pole at each point, in the objects before any of "StaticObject.dat".
    ASSERT_EQ(g_StandardMeshObjects.size(), 2u);
    EXPECT_FLOAT_EQ(g_StandardMeshObjects[1]->m_Transform.position.x, 90.0f);
    // The defaults keep name, team and transform of each point as the file gave them, and their
    // spawn lists are empty.
    ASSERT_EQ(g_ControlPointDefaults.size(), 2u);
    EXPECT_EQ(g_ControlPointDefaults[0]->team, 1);
    EXPECT_STREQ(g_ControlPointDefaults[1]->name, "Base-A-12");
    EXPECT_FLOAT_EQ(g_ControlPointDefaults[1]->transform.world.m[3][2], 90.0f);
    EXPECT_TRUE(g_ControlPointDefaults[0]->spawns.empty());
    g_ControlPointStates.clear();
}

TEST_F(MapReaders, TheDemolitionSpawnFileOnlyInChannel1GameMode1) {
    WriteChecked("Spw", "PlayerSpawnTemplate.dat", "PlayerSpawn.Name normal\n");
    WriteChecked("Spw", "PlayerSpawnTemplate_d.dat", "PlayerSpawn.Name demolition\n");
    // Only the first case has both channel 1 and game mode 1. Each of the others misses one of the
    // two conditions, or has no session to ask, and falls back to the normal file.
    struct Case {
        int nChannel;
        int nMode;  // -1: no session
        const char* szName;
    };
    for (const Case& c :
         {Case{1, 1, "demolition"}, Case{1, 0, "normal"}, Case{0, 1, "normal"}, Case{1, -1, "normal"}}) {
        g_ChannelType = c.nChannel;
        if (c.nMode >= 0)
            SetSession(c.nMode);
        else
            g_pClientSession = nullptr;
        Use("Spw");
        ASSERT_EQ(ReadPlayerSpawnTemplate(), 1);
        ASSERT_EQ(g_PlayerSpawns.size(), 1u);
        EXPECT_STREQ(g_PlayerSpawns[0]->name, c.szName) << c.nChannel << " " << c.nMode;
        // Released inside the loop, so that the size check of the next case counts only its own
        // spawn.
        level_test::ReleaseLevel();
    }
    Use("Nowhere");
    // Without their files the player spawns and control points fail the map, while the object
    // spawns may be missing and return 0. Once the object file exists it must also be listed, so
    // the unlisted one gives -1.
    EXPECT_EQ(ReadPlayerSpawnTemplate(), -1);
    EXPECT_EQ(ReadControlPointTemplate(), -1);
    EXPECT_EQ(ReadObjectSpawnTemplate(), 0);
    Write("Maps/Nowhere/ObjectSpawnTemplate.dat", "ObjectSpawn.Name unlisted\n");
    EXPECT_EQ(ReadObjectSpawnTemplate(), -1);
}

TEST_F(MapReaders, CablesMissingCommentsOnlyAndBuilt) {
    Use("NoCables");
    // A missing cable file is no error and leaves the manager null. An existing file makes the
    // manager even if it holds no cable. It is written without a table row, so it is read
    // unchecked.
    EXPECT_EQ(ReadCable(), 0);
    EXPECT_EQ(g_pCableManager, nullptr);
    Write("Maps/Quiet/Cable.dat", "rem no cables\nrem at all\n");
    Use("Quiet");
    EXPECT_EQ(ReadCable(), 1);
    ASSERT_NE(g_pCableManager, nullptr);
    EXPECT_TRUE(g_pCableManager->m_Cables.empty());
    EXPECT_NE(g_pCableManager->m_pVertexBuffer, nullptr);  // the buffer was made all the same
}

TEST_F(MapReaders, DecorationsAreLitUnlessSomethingStandsBetweenThemAndTheLight) {
    WriteTerrain("Deco", Init(1, 1));
    // Each Density line makes a record from the last Name, and the next FarClip line goes to the
    // record made last. So 5 has no record to go to, 900 reaches the first, and the second keeps
    // its default of 2000.
    Write("Maps/Deco/Deco.dat",
          "Decoration.FarClip 5\nDecoration.Name kv_grass\nDecoration.Density 2\n"
          "Decoration.FarClip 900\nDecoration.Density 3\n");
    Use("Deco");
    ASSERT_EQ(ReadTerrain("Deco"), 1);
    // Called again so that ReadDecoration starts from the Maps folder, whatever folder ReadTerrain
    // left current.
    Use("Deco");
    ASSERT_EQ(ReadDecoration(), 1);
    ASSERT_EQ(g_Decorations.size(), 2u);  // two Density lines after one Name line
    EXPECT_FLOAT_EQ(g_Decorations[0]->farClip, 900.0f);
    EXPECT_FLOAT_EQ(g_Decorations[1]->farClip, 2000.0f);
    EXPECT_EQ(g_Decorations[1]->instancesPerSample, 3);

    // A crate over the quads around (20, 20).
    CStandardMesh* pCrate = new CStandardMesh();
    SetCurrentDataFolder(6);
    DataFilePtr pFile = OpenMapDataFile("StandardMesh\\kv_crate.smf");
    ASSERT_TRUE(pFile);
    ASSERT_EQ(pCrate->Load(pFile->m_pStream, nullptr, nullptr, 0), 1);
    pFile.reset();
    g_StandardMeshes.push_back(pCrate);
    auto* pObject = new CStandardMeshObject(pCrate);
    pObject->m_Transform.SetPosition(20.0f, 2.0f, 20.0f);
    g_StandardMeshObjects.push_back(pObject);
    // Built after the crate is in the object list, so that the tree covers a scene which holds it,
    // and before the brightness is worked out.
    ASSERT_EQ(GenerateSceneHierachyTree(), 1);

    g_vLightDirection = CVector3(0.0f, 1.0f, 0.0f);
    g_vDiffuse = CVector3(1.0f, 1.0f, 1.0f);
    g_vAmbient = CVector3(0.3f, 0.3f, 0.3f);
    ASSERT_EQ(CalcDecorationColor(), 1);
    const DecorationCellGroup* pGroup = g_Decorations[0]->GroupAt(0, 0);
    // Samples lie 16 to a row, one for each quad of 8 units. Quad 15 spans 120 to 128 on both
    // axes, far from the crate, and quad 2 spans 16 to 24, around its position at 20. The first
    // value is above 1, so brightness is not capped at 1; the second equals the ambient light
    // alone.
    EXPECT_NEAR(pGroup->samples[16 * 15 + 15].brightness, 1.15f, 1e-5f);  // open ground, lit from above
    EXPECT_NEAR(pGroup->samples[16 * 2 + 2].brightness, 0.3f, 1e-5f);     // under the crate
}

TEST_F(MapReaders, EverySpawnNeedsItsPhysicsFile) {
    LogWindow window;
    ObjectSpawn* pSpawn = new ObjectSpawn();
    std::snprintf(pSpawn->target, sizeof pSpawn->target, "%s", "CAR_Missing");
    g_ObjectSpawns.push_back(pSpawn);
    // This spawn stands after the failing one, and its empty target must not be taken for a file
    // name.
    g_ObjectSpawns.push_back(new ObjectSpawn());  // no target: nothing to read
    EXPECT_EQ(ReadPhysicData(), -1);
    EXPECT_NE(IndexOf(LogWindow::Texts(), "CAR_Missing.phy missing!!"), -1);

    level_test::ReleaseLevel();
    pSpawn = new ObjectSpawn();
    std::snprintf(pSpawn->target, sizeof pSpawn->target, "%s", "CAR_Demo");
    g_ObjectSpawns.push_back(pSpawn);
    EXPECT_EQ(ReadPhysicData(), 1);
    EXPECT_NE(g_pPhysicWorld, nullptr);
    // The physics file stays where it is; only its group in the table goes. LoadCodes has to run
    // again for the change to reach the readers, and the same spawn that was read before is then
    // refused.
    m_groups.erase(7);
    LoadCodes();
    level_test::ReleaseLevel();
    pSpawn = new ObjectSpawn();
    std::snprintf(pSpawn->target, sizeof pSpawn->target, "%s", "CAR_Demo");
    g_ObjectSpawns.push_back(pSpawn);
    EXPECT_EQ(ReadPhysicData(), -1);  // the file is not listed in group 7
}

// A standard mesh built in place: its name, its hulls' kinds and its bones in order.
CStandardMesh* LadderMesh(const char* szName, std::vector<int> kinds, std::vector<const char*> bones) {
    auto* pMesh = new CStandardMesh();
    std::snprintf(pMesh->m_szName, sizeof pMesh->m_szName, "%s", szName);
    for (int nKind : kinds) {
        pMesh->m_Brushes.push_back(std::make_unique<CBspBrush>());
        pMesh->m_Brushes.back()->m_nKind = nKind;
    }
    for (const char* szBone : bones) {
        pMesh->m_Helpers.push_back(std::make_unique<CMeshBone>());
        std::snprintf(pMesh->m_Helpers.back()->m_szName, 128, "%s", szBone);
        // The top bone stands 10 above the bottom one.
        pMesh->m_Helpers.back()->m_Matrix.m[3][1] = std::strcmp(szBone, "Bone_lad_Up") == 0 ? 10.0f : 0.0f;
    }
    g_StandardMeshes.push_back(pMesh);
    return pMesh;
}

TEST_F(MapReaders, ALadderNeedsTwoVolumesAndItsBonesInOrder) {
    struct Case {
        const char* szName;
        std::vector<int> kinds;
        std::vector<const char*> bones;
        bool bLadder;
    };
    // The first case passes although it has three hulls and three bones: the hull of kind -1 does
    // not count as a volume and the bone "Dummy" is passed over. The others fail in turn by a
    // third volume, by bones in the wrong order, by a missing bone and by a capital letter in the
    // model's name.
    const std::vector<Case> cases = {
        {"kv_ladder", {1, 2, -1}, {"Dummy", "Bone_lad_Up", "Bone_lad_01"}, true},
        {"kv_ladder", {1, 2, 1}, {"Bone_lad_Up", "Bone_lad_01"}, false},
        {"kv_ladder", {1, 2}, {"Bone_lad_01", "Bone_lad_Up"}, false},
        {"kv_ladder", {1, 2}, {"Bone_lad_Up"}, false},
        {"kv_Ladder", {1, 2}, {"Bone_lad_Up", "Bone_lad_01"}, false},
    };
    for (const Case& c : cases) {
        CStandardMesh* pMesh = LadderMesh(c.szName, c.kinds, c.bones);
        auto* pObject = new CStandardMeshObject(pMesh);
        // The scale differs by axis, so the checks can tell whether it was taken out of the axes
        // and kept in the positions.
        pObject->m_Transform.SetScale(2.0f, 3.0f, 2.0f);
        pObject->m_Transform.SetPosition(5.0f, 0.0f, 6.0f);
        g_StandardMeshObjects.push_back(pObject);
        EXPECT_EQ(FindLadders(), c.bLadder ? 1 : 0)
            << c.szName << " " << c.kinds.size() << " " << c.bones.size();
        if (c.bLadder) {
            ASSERT_EQ(g_Ladders.size(), 1u);
            const LadderInfo& ladder = *g_Ladders[0];
            EXPECT_EQ(ladder.nodes.size(), 2u);
            EXPECT_EQ(ladder.pObject, pObject);
            // Each axis of the ladder's matrix has length 1 although the object is scaled by 2, 3
            // and 2. Only the translation keeps the effect of the scale.
            for (int r = 0; r < 3; ++r)
                EXPECT_NEAR(ladder.top.m[r][0] * ladder.top.m[r][0] +
                                ladder.top.m[r][1] * ladder.top.m[r][1] +
                                ladder.top.m[r][2] * ladder.top.m[r][2],
                            1.0f, 1e-5f);
            EXPECT_FLOAT_EQ(ladder.top.m[3][1], 30.0f);  // 10 above, times the object's scale of 3
            EXPECT_FLOAT_EQ(ladder.top.m[3][0], 5.0f);
            EXPECT_FLOAT_EQ(ladder.bottom.m[3][1], 0.0f);
        }
        level_test::ReleaseLevel();
    }
}

}  // namespace

namespace {

// Adds a running sound system to the map fixture. The device kind is chosen before InitSound, and
// at the end the sound is shut down before the kind is put back and before the base fixture
// releases the level.
class MapSoundReader : public MapReaders {
protected:
    void SetUp() override {
        MapReaders::SetUp();
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Loopback);
        ASSERT_TRUE(InitSound());
        ASSERT_NE(g_pSoundManager, nullptr);
    }
    void TearDown() override {
        ShutdownSound();
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Default);
        MapReaders::TearDown();
    }
    std::size_t Emitters() const { return g_pSoundManager->m_State.emitters.size(); }
};

TEST_F(MapSoundReader, OnePathTwiceLoadsOnceAndAFailingWaveLeavesTheOthersPlaying) {
    LogWindow window;
    // The first Radius has no Path before it and is dropped. Radius 250 belongs to the first a00
    // and position 4/5/6 to the second. The wave in between does not exist, yet the reader returns
    // 1 and makes the two other emitters.
    Write("Maps/Snd/Sound.dat",
          "Sound.Radius 9\nSound.Path Ambient\\a00.wav\nSound.Position 1/2/3\nSound.Radius 250\n"
          "Sound.Path Ambient\\none.wav\nSound.Path Ambient\\a00.wav\nSound.Position 4/5/6\n");
    // Taken before the read because the sound lists have loaded samples already; only the
    // difference tells what this map added.
    const int nLoaded = CountLoadedSamples();
    Use("Snd");
    EXPECT_EQ(ReadSound("Snd"), 1);
    EXPECT_EQ(Emitters(), 2u);
    EXPECT_FLOAT_EQ(g_pSoundManager->m_State.emitters[0]->m_fRadius, 250.0f);
    EXPECT_FLOAT_EQ(g_pSoundManager->m_State.emitters[1]->m_vPosition.z, 6.0f);
    EXPECT_TRUE(g_pSoundManager->m_State.emitters[0]->m_bFixedRate);
    // a00 was loaded already by the ambient list and is not loaded again; the wave that could not
    // be read keeps its empty entry.
    EXPECT_EQ(CountLoadedSamples(), nLoaded + 1);
    const std::vector<loading_test::LogLine> lines = LogWindow::Seen();
    const auto it = std::find_if(lines.begin(), lines.end(), [](const loading_test::LogLine& l) {
        return l.text == "DataLoad::ReadSound Error";
    });
    // The iterator is used in the next line, so the test has to stop here if the line was not
    // found.
    ASSERT_NE(it, lines.end());
    EXPECT_EQ(it->channel, 0x8CB);  // the Game channel
}

TEST_F(MapSoundReader, WithoutASessionNoThemeButTheFileIsStillRead) {
    Write("Maps/Snd2/Sound.dat", "Sound.Path Ambient\\a00.wav\n");
    // A sound is started on purpose, so that the handle is a real one before the read and -1
    // afterwards means that the reader ended it.
    g_nLoadingSoundHandle = PlaySound2D(3, 0, true);
    Use("Snd2");
    EXPECT_EQ(ReadSound("Snd2"), 1);
    EXPECT_EQ(g_nLoadingSoundHandle.load(), -1);  // the loading screen's loop ended
    EXPECT_EQ(Emitters(), 1u);
    EXPECT_FALSE(g_pSoundManager->m_bMusicEnabled);
    Use("NoSoundFile");
    EXPECT_EQ(ReadSound("NoSoundFile"), 1);
    // A map without a sound file also returns 1. The count stays at one because the level was not
    // released in between, so the emitter of "Snd2" is still there.
    EXPECT_EQ(Emitters(), 1u);
}

}  // namespace

namespace {

// A character mesh of one node whose material names szTexture.
std::unique_ptr<CCharMesh> SkinMesh(const char* szTexture) {
    // Only the node, its material and the texture name are filled, which is all the skin change
    // needs here. The caller owns the mesh.
    auto pMesh = std::make_unique<CCharMesh>();
    pMesh->m_Nodes.push_back(std::make_unique<CMeshNode>());
    pMesh->m_Nodes.back()->m_pMaterial = std::make_unique<CMeshMaterial>();
    std::snprintf(pMesh->m_Nodes.back()->m_pMaterial->m_szTextureName, kMaterialNameSize, "%s", szTexture);
    return pMesh;
}

const char* TextureOf(const CCharMesh* pMesh) {
    return pMesh->m_Nodes[0]->m_pMaterial->m_szTextureName;
}

TEST_F(MapReaders, SkinLettersFollowTheChannelAndTheGameMode) {
    // The skins are changed by ReadObject itself, so a file without objects is enough to set it
    // off.
    WriteChecked("Skin", "StaticObject.dat", "rem no objects\n");
    struct Case {
        int nChannel;
        int nMode;
        const char* expected[4];  // third-person 0, 1, first-person 0, 1
    };
    // The letter before ".dds" is what changes. In variant A it depends on the slot, b or g for
    // the third person and Y or G for the first. Variant B uses p and D for both slots, so going
    // back to A has to use the slot and not the old letter.
    const Case cases[] = {
        {0, -1, {"tp_b.dds", "tp_g.dds", "fp_Y.dds", "fp_G.dds"}},  // variant A in any other channel
        {1, 0, {"tp_b.dds", "tp_g.dds", "fp_Y.dds", "fp_G.dds"}},   // bomb mode: variant A
        {1, 1, {"tp_p.dds", "tp_p.dds", "fp_D.dds", "fp_D.dds"}},   // demolition: variant B
        {1, 2, {"tp_p.dds", "tp_p.dds", "fp_D.dds", "fp_D.dds"}},   // other modes: unchanged
    };
    for (const Case& c : cases) {
        // Each case starts from the meshes as variant B leaves them, except the first two.
        const bool bFromB = c.nMode == 1;
        auto tp0 = SkinMesh(bFromB ? "tp_b.dds" : "tp_p.dds");
        auto tp1 = SkinMesh(bFromB ? "tp_g.dds" : "tp_p.dds");
        auto fp0 = SkinMesh(bFromB ? "fp_Y.dds" : "fp_D.dds");
        auto fp1 = SkinMesh(bFromB ? "fp_G.dds" : "fp_D.dds");
        // The globals only borrow these meshes, which die at the end of the loop body.
        // ReleaseLevel therefore runs while they are still alive.
        g_pThirdPersonMesh[0] = tp0.get();
        g_pThirdPersonMesh[1] = tp1.get();
        g_pFirstPersonMesh[0] = fp0.get();
        g_pFirstPersonMesh[1] = fp1.get();
        g_ChannelType = c.nChannel;
        if (c.nMode >= 0)
            SetSession(c.nMode);
        else
            g_pClientSession = nullptr;
        Use("Skin");
        EXPECT_EQ(ReadObject(), 1);
        EXPECT_STREQ(TextureOf(tp0.get()), c.expected[0]) << c.nChannel << " " << c.nMode;
        EXPECT_STREQ(TextureOf(tp1.get()), c.expected[1]) << c.nChannel << " " << c.nMode;
        EXPECT_STREQ(TextureOf(fp0.get()), c.expected[2]) << c.nChannel << " " << c.nMode;
        EXPECT_STREQ(TextureOf(fp1.get()), c.expected[3]) << c.nChannel << " " << c.nMode;
        level_test::ReleaseLevel();
    }
    // By now the globals point at meshes that are gone, so they are cleared before the fixture's
    // TearDown or another test can follow them.
    for (CCharMesh*& p : g_pThirdPersonMesh) p = nullptr;
    for (CCharMesh*& p : g_pFirstPersonMesh) p = nullptr;
}

TEST_F(MapReaders, CellsBelowTheWaterAreRaisedToItsSurface) {
    WriteTerrain("Wet", Init(1, 1, "Terrain.Repeat True\n"));
    Use("Wet");
    ASSERT_EQ(ReadTerrain("Wet"), 1);
    // The water is set up after the terrain is read and before the tree is built, because it is
    // the tree step that raises the cells.
    g_bWaterEnable = 1;
    level_fake::SetWaterHeight(true, 25.0f);
    ASSERT_EQ(GenerateSceneHierachyTree(), 1);
    EXPECT_FLOAT_EQ(g_pTerrain->PatchAt(0, 0)->CellAt(0, 0)->maxY, 25.0f);
    // Copy 7 lies diagonally to the terrain, so the copies are raised too. Only the upper bound
    // moves: the ground is flat at 0, and minY stays there.
    EXPECT_FLOAT_EQ(g_pTerrainLinks[7]->PatchAt(0, 0)->CellAt(0, 0)->maxY, 25.0f);
    EXPECT_FLOAT_EQ(g_pTerrain->PatchAt(0, 0)->CellAt(0, 0)->minY, 0.0f);
}

}  // namespace

namespace {

TEST_F(MapReaders, TheFogStatesAreLeftToTheMainThread) {
    WriteTerrain("Fog", Init(1, 1));
    Use("Fog");
    // Lowered first, so that a raised flag after the read can only come from this ReadTerrain.
    g_bLevelFogStatesDue = false;
    ASSERT_EQ(ReadTerrain("Fog"), 1);
    EXPECT_TRUE(g_bLevelFogStatesDue.load());
    // The second half of the handover: the reader only raises the flag, and this call sets the
    // states on the device and lowers it again. The states are read back from the device to show
    // that they arrived.
    ApplyLevelFogStates(&m_app);
    EXPECT_FALSE(g_bLevelFogStatesDue.load());
    DWORD dwValue = 0;
    ASSERT_EQ(m_app.m_pd3dDevice->GetRenderState(D3DRS_FOGENABLE, &dwValue), D3D_OK);
    EXPECT_EQ(dwValue, static_cast<DWORD>(TRUE));
    ASSERT_EQ(m_app.m_pd3dDevice->GetRenderState(D3DRS_FOGVERTEXMODE, &dwValue), D3D_OK);
    EXPECT_EQ(dwValue, static_cast<DWORD>(D3DFOG_LINEAR));
}

}  // namespace
