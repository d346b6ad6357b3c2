// Scripted runs of the demo helicopter on the test ground: the spin-up on the pad, a hands-off
// hover at collective 1.0, the hover hold on Space, and the body's place and heading every 100
// frames against a table reviewed from a run (change it only in a commit that says why).
#include <cmath>
#include <cstring>
#include <vector>

#include "physics/kinds/HelicopterUnit.h"
#include "physics/testscene/tests/DemoTreeScene.h"

namespace {

using scene_test::Checkpoint;
using scene_test::DemoTreeScene;
using scene_test::Keys;

constexpr float kStartX = testscene::kDriveStart[0];
constexpr float kStartY = testscene::kDriveStart[1];
constexpr float kStartZ = testscene::kDriveStart[2];

class AirWaterRegression : public DemoTreeScene {};

// From rest the collective climbs a quarter a second whatever the keys, reaching 0.6 after 240
// frames, and the helicopter stays on its pad; then without keys it holds 0.6 there.
TEST_F(AirWaterRegression, HelicopterSpinsUpOnThePad) {
    CPhysicUnit* pUnit = Add("HEL_DemoHeli", kStartX, kStartY, kStartZ);
    ASSERT_NE(pUnit, nullptr);
    auto* pHeli = dynamic_cast<CHelicopterUnit*>(pUnit);
    ASSERT_NE(pHeli, nullptr) << "the name gives the helicopter class";
    std::vector<testscene::UnitReport> checkpoints;
    Run(20, Keys(""), &checkpoints);  // settles on its skids
    const testscene::UnitReport start = Report();
    pHeli->Throttle = 0.0f;
    Run(240, Keys("S"), &checkpoints);
    EXPECT_NEAR(pHeli->Throttle, 0.6f, 1e-4f);
    Run(40, Keys(""), &checkpoints);
    EXPECT_FLOAT_EQ(pHeli->Throttle, 0.6f);
    const testscene::UnitReport parked = Report();
    EXPECT_LT(std::hypot(parked.position.x - start.position.x, parked.position.z - start.position.z), 1.0f);
    EXPECT_LT(std::fabs(parked.position.y - start.position.y), 1.0f) << "no lift-off at 0.6";
    ExpectCheckpoints(checkpoints, {{512.00f, 3.96f, 512.00f, 0.00f},
                                    {512.00f, 3.97f, 512.00f, 0.00f},
                                    {512.00f, 3.97f, 512.00f, 0.00f}});
}

// Level, 200 units up, at collective 1.0 and without keys, the collective stays exactly 1.0 and
// the height within a unit for 100 frames; Space there holds the hover.
TEST_F(AirWaterRegression, HelicopterHoversHandsOffAndHoldsOnSpace) {
    CPhysicUnit* pUnit = Add("HEL_DemoHeli", kStartX, 200.0f, kStartZ);
    ASSERT_NE(pUnit, nullptr);
    auto* pHeli = dynamic_cast<CHelicopterUnit*>(pUnit);
    ASSERT_NE(pHeli, nullptr);
    pHeli->Throttle = 1.0f;
    const float fStart = Report().position.y;
    std::vector<testscene::UnitReport> checkpoints;
    for (int i = 0; i < 100; ++i) {
        Run(1, Keys(""), &checkpoints);
        ASSERT_EQ(pHeli->Throttle, 1.0f) << i;
    }
    EXPECT_NEAR(Report().position.y, fStart, 1.0f);
    EXPECT_EQ(pHeli->m_bHover, 0);
    Run(100, Keys("_", 30, -20), &checkpoints);
    EXPECT_EQ(pHeli->m_bHover, 1);
    EXPECT_LT(Report().fTilt, 1.0f) << "no mouse steering reaches it";
    ExpectCheckpoints(checkpoints, {{512.00f, 203.96f, 512.00f, 0.00f}, {512.00f, 203.93f, 512.00f, 0.00f}});
}

// The helicopter's spin-up and climb repeat to the bit after another unit's run in between.
TEST_F(AirWaterRegression, HelicopterRunsRepeatToTheBit) {
    auto runHeli = [this]() {
        std::vector<testscene::UnitReport> checkpoints;
        m_pScene = std::make_unique<testscene::CRegressionScene>();
        std::string strReason;
        EXPECT_TRUE(m_pScene->Open(strReason)) << strReason;
        (void)Add("HEL_DemoHeli", kStartX, kStartY, kStartZ);
        Run(260, Keys(""), &checkpoints);
        Run(240, Keys("WA"), &checkpoints);
        return checkpoints;
    };
    const std::vector<testscene::UnitReport> first = runHeli();
    m_pScene = std::make_unique<testscene::CRegressionScene>();
    std::string strReason;
    ASSERT_TRUE(m_pScene->Open(strReason)) << strReason;
    (void)Add("CAR_Demo", kStartX, kStartY, kStartZ);
    Run(200, Keys("WD"));
    const std::vector<testscene::UnitReport> second = runHeli();
    ASSERT_EQ(first.size(), 5u);
    ASSERT_EQ(second.size(), first.size());
    EXPECT_GT(first.back().position.y, first.front().position.y + 1.0f) << "W lifts it off";
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(std::memcmp(&first[i].position, &second[i].position, sizeof(CVector3)), 0) << i;
        EXPECT_EQ(std::memcmp(&first[i].fHeading, &second[i].fHeading, sizeof(float)), 0) << i;
    }
}

}  // namespace
