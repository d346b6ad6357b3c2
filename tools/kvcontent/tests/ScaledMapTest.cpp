// The scaled demo map the level-load benchmark reads: each tile a moved copy of the demo map's
// placements, the terrain a patch a tile, and nothing of it in the installation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/ContentTree.h"

namespace {

// The values of the lines whose key is szKey, in order.
std::vector<std::string> Values(const std::string& text, const char* szKey) {
    std::vector<std::string> values;
    // The blank after the key makes the match whole: a line starting "StandardMesh.NameList "
    // would not count as "StandardMesh.Name".
    const std::string key = std::string(szKey) + " ";
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find("\r\n", at);
        // On a last line without a line end, end is npos and the count is larger than what is
        // left, so substr takes the rest.
        const std::string line = text.substr(at, end - at);
        if (line.rfind(key, 0) == 0) values.push_back(line.substr(key.size()));
        // Must come before the step below: npos + 2 wraps round to 1, and the loop would start
        // over near the top of the text.
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return values;
}

TEST(ScaledDemoMap, EachTileHoldsTheDemoPlacementsMovedOntoIt) {
    const std::string demo = kvcontent::DemoMapFileText("StaticObject.dat", true);
    const std::string scaled = kvcontent::ScaledDemoMapFileText("StaticObject.dat", 4, 2, true);
    const std::vector<std::string> demoNames = Values(demo, "StandardMesh.Name");
    const std::vector<std::string> names = Values(scaled, "StandardMesh.Name");
    // With no placements at all the counts below would agree as 0 and 8 * 0, and the loop would
    // check nothing.
    ASSERT_FALSE(demoNames.empty());
    ASSERT_EQ(names.size(), 8 * demoNames.size());
    const std::vector<std::string> demoPositions = Values(demo, "StandardMesh.Position");
    const std::vector<std::string> positions = Values(scaled, "StandardMesh.Position");
    ASSERT_EQ(positions.size(), 8 * demoPositions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        // Copies are expected tile after tile, x running fastest. With 3 demo placements, i = 16
        // is placement 1 of tile 5, which lies 5 % 4 = 1 tile along x and 5 / 4 = 1 along z, so
        // both gain 1024.
        const std::size_t nTile = i / demoPositions.size();
        EXPECT_EQ(names[i], demoNames[i % demoNames.size()]) << "models keep their file's name";
        float x0 = 0, y0 = 0, z0 = 0, x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(demoPositions[i % demoPositions.size()].c_str(), "%f/%f/%f", &x0, &y0, &z0), 3);
        ASSERT_EQ(std::sscanf(positions[i].c_str(), "%f/%f/%f", &x, &y, &z), 3);
        EXPECT_FLOAT_EQ(x, x0 + static_cast<float>(nTile % 4) * 1024.0f) << positions[i];
        EXPECT_FLOAT_EQ(y, y0);
        EXPECT_FLOAT_EQ(z, z0 + static_cast<float>(nTile / 4) * 1024.0f) << positions[i];
    }
    // Eight vehicle spawns with names of their own; the terrain four patches along x, two along z.
    const std::vector<std::string> spawns =
        Values(kvcontent::ScaledDemoMapFileText("ObjectSpawnTemplate.dat", 4, 2, true), "ObjectSpawn.Target");
    EXPECT_EQ(std::count(spawns.begin(), spawns.end(), "CAR_Demo"), 8);
    std::vector<std::string> spawnNames =
        Values(kvcontent::ScaledDemoMapFileText("ObjectSpawnTemplate.dat", 4, 2, true), "ObjectSpawn.Name");
    // std::unique only drops equal neighbours, so the names are sorted first; it returns the old
    // end exactly when no name occurs twice.
    std::sort(spawnNames.begin(), spawnNames.end());
    EXPECT_EQ(std::unique(spawnNames.begin(), spawnNames.end()), spawnNames.end());
    const std::string init = kvcontent::ScaledDemoMapFileText("Init.dat", 4, 2, true);
    // Comparing whole vectors also checks that the key stands in the file just once.
    EXPECT_EQ(Values(init, "Terrain.RowPatch"), std::vector<std::string>{"4"});
    EXPECT_EQ(Values(init, "Terrain.ColPatch"), std::vector<std::string>{"2"});
}

TEST(ScaledDemoMap, ItsRowsMakeEveryFileAndTheInstallationHoldsNone) {
    std::vector<kvcontent::CContentRow> rows;
    kvcontent::AddScaledDemoMapRows(rows, "Wide", 4, 2, true);
    std::string heights, sky;
    int nPatchTextures = 0;
    for (const kvcontent::CContentRow& row : rows) {
        std::string bytes;
        // Runs each row's maker, so a row that cannot produce its bytes stops the test under its
        // own path.
        ASSERT_TRUE(row.make(bytes)) << row.Path();
        if (row.strName == "Wide\\height.raw") heights = bytes;
        if (row.strName == "SkyBox\\Wide.ase") sky = bytes;
        if (row.strName.rfind("Wide\\Textures\\tx0", 0) == 0) ++nPatchTextures;
    }
    EXPECT_EQ(nPatchTextures, 8);
    EXPECT_FALSE(sky.empty());
    // Eight times the demo map's heights: (16 + 1)^2 points a patch.
    std::vector<kvcontent::CContentRow> demoRows;
    kvcontent::AddDemoMapRows(demoRows);
    for (const kvcontent::CContentRow& row : demoRows) {
        if (row.strName != std::string(kvcontent::kDemoMapName) + "\\height.raw") continue;
        std::string bytes;
        ASSERT_TRUE(row.make(bytes));
        // Neighbouring patches each store their shared edge: 8 * 17 * 17 = 2312 points, where one
        // joined grid would have 65 * 33 = 2145.
        EXPECT_EQ(heights.size(), 8 * bytes.size());
    }
    // The regular tree is searched for the name given above, anywhere in a row's name.
    for (const kvcontent::CContentRow& row : kvcontent::BuildContentTree())
        EXPECT_EQ(row.strName.find("Wide"), std::string::npos) << row.Path();
}

}  // namespace
