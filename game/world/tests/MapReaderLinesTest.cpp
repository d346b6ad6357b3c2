// The key tables of the map files on small texts: records and their defaults, keys before the
// first Name, the transform keys, the occluder and cable records, the lights and sounds, the
// "Init.dat" values with their order rules, and the tables the readers choose by.
#include "game/leveldata/LevelData.h"
#include "game/leveldata/Light.h"
#include "game/leveldata/Occlusion.h"
#include "game/tables/ItemData.h"
#include "game/world/CableManager.h"
#include "game/world/LevelContainers.h"
#include "game/world/PhysicDataReader.h"
#include "game/world/SimpleReaders.h"
#include "game/world/SoundReader.h"
#include "game/world/TemplateReaders.h"
#include "game/world/TerrainReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The line readers append records made with new to a plain vector. This frees them at the end of a
// test, also when an ASSERT leaves it early. It must not be copied, because both copies would
// delete the same records.
template <typename T>
struct Owned {
    std::vector<T*> items;
    ~Owned() {
        for (T* p : items) delete p;
    }
};

TEST(MapTemplates, RecordsStartAtTheirNameLineWithTheirDefaults) {
    Owned<ControlPoint> points;
    CTextLineSource source(
        "ControlPoint.Team 1\n"  // before the first Name: ignored
        "ControlPoint.Name CP-1\n"
        "ControlPoint.Position 10/20/30\n"
        "ControlPoint.Team 0\n"
        "ControlPoint.Radius nan\n"
        "ControlPoint.Name CP-2\n"
        "ControlPoint.Geometry geo\n"
        "ControlPoint.Time 4.5\n"
        "ControlPoint.GameMode 3\n");
    ReadControlPointLines(source, points.items);
    ASSERT_EQ(points.items.size(), 2u);
    const ControlPoint& a = *points.items[0];
    EXPECT_STREQ(a.name, "CP-1");
    EXPECT_EQ(a.team, 0);
    // A number that does not parse leaves the default, here 300, and does not end the record: the
    // lines after it are still read.
    EXPECT_FLOAT_EQ(a.radius, 300.0f);  // "nan" is not stored
    EXPECT_FLOAT_EQ(a.transform.world.m[3][1], 20.0f);
    const ControlPoint& b = *points.items[1];
    // The second record starts from its own defaults and takes nothing over from the first, whose
    // team was 0.
    EXPECT_EQ(b.team, -1);
    EXPECT_STREQ(b.geometry, "geo");
    EXPECT_FLOAT_EQ(b.time, 4.5f);
    EXPECT_EQ(b.gameMode, 3);
    // The lines alone do not set the index, although the name "CP-2" holds a number. It stays -1
    // until a later step works it out from the name.
    EXPECT_EQ(b.index, -1);
}

TEST(MapTemplates, AnOverLongNameMakesNoRecordAndTheSpawnFieldsFillTheLastOne) {
    Owned<PlayerSpawn> spawns;
    // Longer than a record's name field can hold. The line is dropped as a whole instead of being
    // cut, so no second record begins and the keys after it go on filling "A".
    const std::string longName(200, 'n');
    // The source reads the text in place, so the text outlives it.
    const std::string text =
        "PlayerSpawn.Name A\nPlayerSpawn.Name " + longName +
        "\nPlayerSpawn.ControlPointName CP-1\nPlayerSpawn.Id 7\nPlayerSpawn.Euler 0/90/0\n";
    CTextLineSource source(text);
    ReadPlayerSpawnLines(source, spawns.items);
    ASSERT_EQ(spawns.items.size(), 1u);
    EXPECT_STREQ(spawns.items[0]->name, "A");
    EXPECT_STREQ(spawns.items[0]->controlPointName, "CP-1");
    EXPECT_EQ(spawns.items[0]->id, 7);
    EXPECT_FLOAT_EQ(spawns.items[0]->transform.rotation.y, 90.0f);

    Owned<ObjectSpawn> objects;
    // DelayMax is not in the text and keeps its default of 20. The second record has only a name,
    // and its empty target shows that it does not inherit CAR_Demo.
    CTextLineSource objectSource(
        "ObjectSpawn.Name car\nObjectSpawn.Target CAR_Demo\nObjectSpawn.DelayMin 1\nObjectSpawn.Scale 2/2/2\n"
        "ObjectSpawn.Name stone\n");
    ReadObjectSpawnLines(objectSource, objects.items);
    ASSERT_EQ(objects.items.size(), 2u);
    EXPECT_STREQ(objects.items[0]->target, "CAR_Demo");
    EXPECT_FLOAT_EQ(objects.items[0]->delayMin, 1.0f);
    EXPECT_FLOAT_EQ(objects.items[0]->delayMax, 20.0f);
    EXPECT_FLOAT_EQ(objects.items[0]->transform.world.m[0][0], 2.0f);
    EXPECT_STREQ(objects.items[1]->target, "");
}

TEST(MapTemplates, ControlPointIndexIsTheNumberAfterTheLastDash) {
    struct Case {
        const char* szName;
        int nIndex;
    };
    // The cases part three outcomes: no dash gives -1, a dash without a number after it gives 0,
    // and a number too large for an int is held at 2147483647.
    for (const Case& c : {Case{"CP-3", 3}, Case{"Base-A-12", 12}, Case{"Alpha", -1}, Case{"CP-x", 0},
                          Case{"CP-", 0}, Case{"", -1}, Case{"CP-99999999999", 2147483647}})
        EXPECT_EQ(ControlPointIndexOf(c.szName), c.nIndex) << c.szName;
}

TEST(MapTemplates, SpawnsLinkToControlPointsByExactNonEmptyName) {
    ControlPoint cp1;
    std::snprintf(cp1.name, sizeof cp1.name, "CP-1");
    ControlPoint cp1Lower;
    std::snprintf(cp1Lower.name, sizeof cp1Lower.name, "cp-1");
    ControlPoint unnamed;
    PlayerSpawn s1;
    std::snprintf(s1.controlPointName, sizeof s1.controlPointName, "CP-1");
    PlayerSpawn sEmpty;
    // The lists take the addresses of local variables here, so nothing may free them, and both
    // lists are cleared before the test returns.
    LevelData::ControlPoints = {&cp1, &cp1Lower, &unnamed};
    g_PlayerSpawns = {&s1, &sEmpty};
    LinkControlPointPlayerSpawn();
    EXPECT_EQ(cp1.spawns, (std::vector<PlayerSpawn*>{&s1}));
    EXPECT_TRUE(cp1Lower.spawns.empty());
    EXPECT_TRUE(unnamed.spawns.empty());  // an empty name links nothing, not even to an empty name
    LevelData::ControlPoints.clear();
    g_PlayerSpawns.clear();
}

TEST(MapOcclusion, TheScaleLineMakesTheRecordInWorldSpace) {
    Owned<Occlusion> records;
    // A record is made at the Scale line from the values read so far, so Scale has to come last.
    // "unfinished" has no Scale line and makes none.
    CTextLineSource source(
        "Occlusion.Name wall\nOcclusion.Width 10\nOcclusion.Height 4\nOcclusion.Position 100/0/50\n"
        "Occlusion.Euler 0/0/0\nOcclusion.Scale 1/1/1\nOcclusion.Scale 1/1/1\n"
        "Occlusion.Name unfinished\nOcclusion.Width 3\n");
    ReadOcclusionLines(source, records.items);
    ASSERT_EQ(records.items.size(), 2u);  // two Scale lines: two records at the same place
    const Occlusion& o = *records.items[0];
    // Width 10 reaches 5 to each side of x = 100, and height 4 reaches 2 above and below y = 0.
    // The corners run from upper left down, across and up again.
    const float expected[4][3] = {{95, 2, 50}, {95, -2, 50}, {105, -2, 50}, {105, 2, 50}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(o.corners[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(o.corners[i].y, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(o.corners[i].z, expected[i][2]) << i;
    }
    EXPECT_FLOAT_EQ(o.normal.x, 0.0f);
    EXPECT_FLOAT_EQ(o.normal.z, -1.0f);
    // The distance closes the plane equation: the normal (0, 0, -1) at z = 50 gives -50, so 50
    // brings it to zero. The back side has the opposite normal and therefore -50.
    EXPECT_FLOAT_EQ(o.distance, 50.0f);
    EXPECT_FLOAT_EQ(o.backDistance, -50.0f);
    EXPECT_FLOAT_EQ(records.items[1]->corners[0].x, 95.0f);
}

TEST(MapCables, EveryCableNeedsTwoTo999Segments) {
    CCableManager manager;
    // Five cables are named and two remain. The last has no Name line after it, so the end of the
    // text has to finish a cable as well.
    CTextLineSource source(
        "Cable.Weight 3\n"  // no cable yet
        "Cable.Name first\n"
        "Cable.Name second\nCable.Start 0/10/0\nCable.End 100/10/0\nCable.Weight 0.5\nCable.Thickness 0.2\n"
        "Cable.Segment 10\n"
        "Cable.Name one\nCable.Segment 1\n"
        "Cable.Name many\nCable.Segment 1000\n"
        "Cable.Name most\nCable.Segment 999\n");
    ReadCableLines(source, manager);
    // The first cable (every field zero, no segment) and those of 1 and 1000 segments are left out.
    ASSERT_EQ(manager.m_Cables.size(), 2u);
    const Cable& c = *manager.m_Cables[0];
    EXPECT_EQ(c.pointCount, 10);
    EXPECT_FLOAT_EQ(c.end.x, 100.0f);
    EXPECT_FLOAT_EQ(c.weight, 0.5f);
    EXPECT_FLOAT_EQ(c.thickness, 0.2f);
    EXPECT_EQ(manager.m_Cables[1]->pointCount, 999);
}

TEST(MapLights, TypeWordsAndTheColourOfTheCurrentLight) {
    Owned<Light> lights;
    // The colour fields are read one by one: the "x" leaves the third at its default of 1 while
    // the first two are stored. The black colour before the first Name reaches no light.
    CTextLineSource source(
        "Light.Color 0/0/0\n"  // no light yet
        "Light.Name a\nLight.Type omni\nLight.Position 1/2/3\n"
        "Light.Name b\nLight.Type Point\nLight.Color 0.5/0.25/x\nLight.Falloff1 900\nLight.Drawable 1\n");
    ReadLightLines(source, lights.items);
    ASSERT_EQ(lights.items.size(), 2u);
    EXPECT_EQ(lights.items[0]->type, Light::kOmni);
    EXPECT_FLOAT_EQ(lights.items[0]->color[0], 1.0f);  // the first stays white
    EXPECT_FLOAT_EQ(lights.items[0]->transform.world.m[3][2], 3.0f);
    EXPECT_EQ(lights.items[0]->drawable, 0);
    const Light& b = *lights.items[1];
    EXPECT_EQ(b.type, Light::kSpot);  // "Point" is no type word
    EXPECT_FLOAT_EQ(b.color[0], 0.5f);
    EXPECT_FLOAT_EQ(b.color[1], 0.25f);
    EXPECT_FLOAT_EQ(b.color[2], 1.0f);
    EXPECT_FLOAT_EQ(b.falloff1, 900.0f);
    EXPECT_EQ(b.drawable, 1);
}

TEST(MapSounds, EntriesBeginAtTheirPathLine) {
    std::vector<AmbientSoundDesc> entries;
    const std::string path300(300, 'p');
    const std::string text =
        "Sound.Radius 5\nSound.Path Ambient\\a00.wav\nSound.Radius 250\nSound.Position 1/2/3\n"
        "Sound.Path " +
        path300 + "\nSound.Path Ambient\\a00.wav\n";
    CTextLineSource source(text);
    ReadSoundLines(source, entries);
    ASSERT_EQ(entries.size(), 2u);  // the 300-character path is not stored
    EXPECT_STREQ(entries[0].path, "Ambient\\a00.wav");
    EXPECT_FLOAT_EQ(entries[0].radius, 250.0f);
    EXPECT_FLOAT_EQ(entries[0].transform.position.z, 3.0f);
    // The radius is the default of 100 again, not the 250 of the earlier entry with the same path.
    EXPECT_FLOAT_EQ(entries[1].radius, 100.0f);
}

TEST(MapSounds, ThemeTableByMapNumber) {
    const int kinds[16] = {4, 6, 2, 4, 2, 4, 4, 2, 2, 2, 6, 2, 4, 4, 4, 2};
    const int sounds[16] = {2, 4, 3, 2, 1, 2, 2, 1, 1, 1, 4, 1, 2, 2, 2, -1};
    // The arrays are indexed by map number. Map 15 has a theme but no ambient sound, and a number
    // below the table, such as -1, is accepted and also gives no sound.
    for (int m = 0; m < 16; ++m) {
        EXPECT_EQ(MapThemeOf(m).nThemeKind, kinds[m]) << m;
        EXPECT_EQ(MapThemeOf(m).nAmbientSound, sounds[m]) << m;
    }
    EXPECT_EQ(MapThemeOf(-1).nAmbientSound, -1);
}

// ReadTerrainLines writes some values to globals and not to the TerrainDesc, so each test starts
// from known bounds, and the water flag is put back to 1 afterwards.
class InitValues : public ::testing::Test {
protected:
    void SetUp() override {
        g_bWaterEnable = 1;
        g_vMapMin = CVector3(0, 0, 0);
        g_vMapMax = CVector3(0, 0, 0);
    }
    void TearDown() override { g_bWaterEnable = 1; }
};

TEST_F(InitValues, PatchSizeUsesTheGridValuesReadSoFarAndOffsetPosReplacesIt) {
    TerrainDesc desc;
    // The bounds are worked out at the PatchSize line and not again later. Row is still unknown
    // there, so the product is zero even though Row follows.
    CTextLineSource source(
        "Terrain.ColPatch 2\nTerrain.RowPatch 4\nTerrain.PatchSize 8\nTerrain.Col 16\n"
        "Terrain.Row 16\n");
    ReadTerrainLines(source, desc);
    EXPECT_FLOAT_EQ(g_vMapMax.x, 0.0f);  // Row was not known yet
    EXPECT_EQ(desc.col, 16);

    TerrainDesc ordered;
    CTextLineSource orderedSource(
        "Minimap.OffsetPos 9/9/9/9/9/9\nTerrain.ColPatch 2\nTerrain.RowPatch 4\n"
        "Terrain.Col 16\nTerrain.Row 32\nTerrain.PatchSize 8\n");
    ReadTerrainLines(orderedSource, ordered);
    // Rows give the x extent and columns the z extent: 32 x 4 x 8 = 1024 and 16 x 2 x 8 = 256.
    EXPECT_FLOAT_EQ(g_vMapMax.x, 32.0f * 4.0f * 8.0f);
    EXPECT_FLOAT_EQ(g_vMapMax.z, 16.0f * 2.0f * 8.0f);
    EXPECT_FLOAT_EQ(g_vMapMin.x, 0.0f);  // the OffsetPos line before PatchSize lost its effect

    // The six fields are the lower bound and then the upper one. After PatchSize the line takes
    // effect, field by field, so the last one keeps the 256 worked out before.
    CTextLineSource after("Minimap.OffsetPos 1/2/3/4/5/nan\n");
    ReadTerrainLines(after, ordered);
    EXPECT_FLOAT_EQ(g_vMapMin.y, 2.0f);
    EXPECT_FLOAT_EQ(g_vMapMax.y, 5.0f);
    EXPECT_FLOAT_EQ(g_vMapMax.z, 16.0f * 2.0f * 8.0f);  // the sixth field did not parse
}

TEST_F(InitValues, RepeatIgnoresCaseButWaterEnableDoesNot) {
    TerrainDesc desc;
    CTextLineSource source("Terrain.Repeat TRUE\nWater.Enable TRUE\n");
    ReadTerrainLines(source, desc);
    EXPECT_TRUE(desc.bRepeat);
    // Only the exact word "True" switches the water on; any other spelling, such as "TRUE",
    // switches it off instead of being ignored.
    EXPECT_EQ(g_bWaterEnable, 0);
    CTextLineSource again("Water.Enable True\n");
    ReadTerrainLines(again, desc);
    EXPECT_EQ(g_bWaterEnable, 1);
    // A file without the line keeps the previous value.
    CTextLineSource none("Fog.NearDistance 12\nCamera.Position garbage\n");
    ReadTerrainLines(none, desc);
    EXPECT_EQ(g_bWaterEnable, 1);
    EXPECT_FLOAT_EQ(g_fFogNear, 12.0f);
}

TEST_F(InitValues, TheGridAndFileValuesAreRequiredAndBounded) {
    const std::string complete =
        "Terrain.ColPatch 1\nTerrain.RowPatch 1\nTerrain.Col 16\nTerrain.Row 16\nTerrain.PatchSize 64\n"
        "Terrain.HeightScale 1\nTerrain.File h.raw\nTerrain.MaterialMap m.raw\nTerrain.PropertyMap p.raw\n";
    // Lines added behind the complete text replace the earlier value of the same key, so each case
    // below changes a single value. The text is a parameter here and lives until the reading is
    // done.
    auto Read = [](const std::string& text) {
        TerrainDesc desc;
        CTextLineSource source(text);
        ReadTerrainLines(source, desc);
        return desc;
    };
    EXPECT_TRUE(Read(complete).IsComplete());
    EXPECT_FALSE(Read("Terrain.ColPatch 1\nTerrain.RowPatch 1\n").IsComplete());
    EXPECT_FALSE(Read(complete + "Terrain.ColPatch 65\n").IsComplete());
    EXPECT_FALSE(Read(complete + "Terrain.Row 257\n").IsComplete());
    EXPECT_FALSE(Read(complete + "Terrain.Col 0\n").IsComplete());
    EXPECT_FALSE(Read(complete + "Terrain.PatchSize -1\n").IsComplete());
    EXPECT_TRUE(Read(complete + "Terrain.PatchSize inf\n").IsComplete());  // not stored: 64 stays
    std::string noProperty = complete;
    // PropertyMap is the last key of the text, so cutting from there to the end removes that one
    // value only.
    noProperty.erase(noProperty.find("Terrain.PropertyMap"));
    EXPECT_FALSE(Read(noProperty).IsComplete());
}

TEST(MapPhysics, UnitKindByTheFirstTextTheNameHolds) {
    struct Case {
        const char* szTarget;
        int nKind;
    };
    // The text is looked for anywhere in the name, as TANK_CAR_X counts as a car, and with regard
    // to case, as car_lower has no kind.
    for (const Case& c : {Case{"FIXED_MG42", kUnitKindFixed}, Case{"SupplyBox", kUnitKindNone},
                          Case{"TANK_CAR_X", kUnitKindCar}, Case{"CAR_Demo", kUnitKindCar},
                          Case{"HEL_A", kUnitKindHelicopter}, Case{"AIRPLANE_B", kUnitKindAirplane},
                          Case{"BOAT_C", kUnitKindBoat}, Case{"MOTORCYCLE_D", kUnitKindMotorcycle},
                          Case{"car_lower", kUnitKindNone}})
        EXPECT_EQ(PhysicUnitKindOf(c.szTarget), c.nKind) << c.szTarget;
}

TEST(MapPhysics, VehicleWeaponRateNeverDividesByZero) {
    ItemWeaponData w{};
    // The two factors add up to the 50 in the formula below.
    w.Factors2[2] = 30.0f;
    w.Factors2[3] = 20.0f;
    struct Case {
        float fRate;
        float fExpected;
    };
    // 50 / (1000 / trunc(rate)) x 0.01
    for (const Case& c : {Case{100.0f, 50.0f / 10.0f * 0.01f}, Case{600.0f, 50.0f / 1.0f * 0.01f},
                          Case{0.0f, 0.0f}, Case{0.5f, 0.0f}, Case{2000.0f, 0.0f},
                          Case{1000.9f, 50.0f * 0.01f}, Case{std::numeric_limits<float>::infinity(), 0.0f}}) {
        w.Factors2[0] = c.fRate;
        EXPECT_FLOAT_EQ(VehicleWeaponRate(w), c.fExpected) << c.fRate;
    }
    w.Factors2[0] = 100.0f;
    w.Factors2[2] = 500.0f;  // the sum is held to 100
    EXPECT_FLOAT_EQ(VehicleWeaponRate(w), 100.0f / 10.0f * 0.01f);
    // The fraction uses only the last factor, 20 x 0.01, so the 500 does not affect it. A negative
    // factor is held at 0.
    EXPECT_FLOAT_EQ(VehicleWeaponFraction(w), 0.2f);
    w.Factors2[3] = -5.0f;
    EXPECT_FLOAT_EQ(VehicleWeaponFraction(w), 0.0f);
}

}  // namespace
