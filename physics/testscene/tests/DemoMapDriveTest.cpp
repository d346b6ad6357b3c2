// The demo car driven flat out from its spawn on the demo map's own ground, towards the map's
// edges: the ground the game draws beyond the edge is scenery without collision, so the car must
// be kept on the map, its body above the ground under it all the way.
#include <algorithm>
#include <cstdio>

#include "physics/testscene/tests/DemoTreeScene.h"
#include "tools/kvcontent/ContentRows.h"

namespace {

using scene_test::DemoTreeScene;
using scene_test::Keys;

// The car's spawn on the demo map (its object spawn), in game units.
constexpr float kSpawnX = 610.0f, kSpawnZ = 650.0f;

class DemoMapDrive : public DemoTreeScene {
protected:
    [[nodiscard]] testscene::SceneOptions Options() const override {
        testscene::SceneOptions options;
        options.ground.szFolder = kvcontent::kDemoMapName;
        options.ground.nPatches = 1;
        options.ground.nQuads = kvcontent::kDemoMapQuads;
        options.ground.fQuadSize = kvcontent::kDemoMapQuadSize;
        options.ground.fWaterHeight = kvcontent::kDemoMapWaterHeight;
        return options;
    }
};

// Headings: the spawn's own (east, the nearest edge ahead of it, about 400 units off) and north.
// W held for 4 s brings the car to full speed long before the edge; then it rolls on for 6 s.
class DemoMapDriveTowardsTheEdge : public DemoMapDrive, public ::testing::WithParamInterface<float> {};

TEST_P(DemoMapDriveTowardsTheEdge, CarStaysOnTheMapAboveTheGround) {
    const float fYaw = GetParam();
    CPhysicUnit* pCar = Add("CAR_Demo", kSpawnX, 1.0f, kSpawnZ, fYaw);
    ASSERT_NE(pCar, nullptr);
    Run(50, Keys(""));  // settles on its wheels
    float fLowest = 1e9f;
    for (int i = 0; i < 1000; ++i) {
        Run(1, Keys(i < 400 ? "W" : ""));
        const testscene::UnitReport r = Report();
        float fGround = 0.0f;
        ASSERT_TRUE(m_pScene->Ground().GetHeight(&fGround, r.position.x, r.position.z))
            << "frame " << i << ": the car left the map at " << r.position.x << " " << r.position.z
            << ", height " << r.position.y;
        fLowest = std::min(fLowest, r.position.y - fGround);
    }
    // Upright the body rides 19 units above the ground; on its side or roof it still lies above.
    EXPECT_GT(fLowest, 5.0f) << "the body sank into the ground";
}

INSTANTIATE_TEST_SUITE_P(Headings, DemoMapDriveTowardsTheEdge, ::testing::Values(90.0f, 0.0f));

}  // namespace
