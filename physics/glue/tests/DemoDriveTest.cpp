// The frame glue on demo content: the test ground, the demo crate and "CAR_Demo", ridden by a fake
// local soldier in a fake session, run ten simulated seconds at 60 frames a second through the
// frame move, the update pass and the unit synchronisation, with W held on the window.
#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Window.h>

#include <algorithm>
#include <cmath>

#include "engine/sound/tests/SoundTestSupport.h"
#include "physics/glue/Framemove.h"
#include "physics/glue/Tables.h"
#include "physics/glue/UnitSync.h"
#include "physics/glue/tests/fakes/FrameFakes.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "physics/unit/PhysicUnit.h"

namespace {

constexpr int kFrames = 600;
constexpr float kFrameSeconds = 1.0f / 60.0f;
// The car starts on the flat ground facing the crate (+z), this far in front of it.
constexpr float kRunUp = 70.0f;

class DemoDrive : public scene_test::DemoTreeScene {
protected:
    void SetUp() override {
        DemoTreeScene::SetUp();
        frame_fake::Reset();
        g_fPhysicTimeAccumulator = 0.0f;
        g_fUnitDrownTime = g_fUnitOverturnTime = g_fUnitUpdateTime = g_fUnitCollisionTime = 0.0f;
    }
    void TearDown() override {
        m_keys.KeyUp('W');
        Pump();
        g_pPhysicWorld = nullptr;
        g_UnitSyncOwner.clear();
        frame_fake::Reset();
        DemoTreeScene::TearDown();
    }
    void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    static CVector3 DrawnPosition(const CPhysicUnit& unit) {
        const CPhysicUnitPart* pBody = unit.GetBodyPart();
        const float s = unit.World->m_fScale;
        return CVector3(pBody->RenderPosition.x / s, pBody->RenderPosition.y / s,
                        pBody->RenderPosition.z / s);
    }
    static float Speed(const CPhysicUnit& unit) {
        const dReal* v = dBodyGetLinearVel(unit.GetBodyPart()->Body);
        return static_cast<float>(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) / unit.World->m_fScale);
    }

    sound_test::LogWindow m_window;
    platform::testing::SdlEventInjector m_keys{m_window.Handle()};
    CChar m_soldier;
};

TEST_F(DemoDrive, WDrivesTheCarIntoTheCrateWhereItStops) {
    const float* crate = testscene::kCratePosition;
    CPhysicUnit* pCar = Add("CAR_Demo", crate[0], 2.0f, crate[2] - kRunUp);
    ASSERT_NE(pCar, nullptr);
    g_pPhysicWorld = &m_pScene->World();
    g_UnitSyncOwner.assign(static_cast<std::size_t>(g_pPhysicWorld->GetUnitCount()), 0);
    glue_fake::Get().bSession = true;
    glue_fake::Get().nOwnSlot = 0;
    glue_fake::Get().chars[0] = &m_soldier;
    m_soldier.nRideUnit = 0;
    m_soldier.nSeat = 0;
    m_soldier.nStance = 3;
    g_pLocalChar = &m_soldier;
    g_pLocalRideUnit = pCar;
    ASSERT_EQ(pCar->Seats[0].Rider, 0);
    // Placed as the map's loader leaves a unit: both recorded states at the spawn pose.
    pCar->RecordPartStates();
    pCar->RecordPartStates();
    m_keys.KeyDown('W');
    Pump();

    CVector3 vStart;
    CVector3 vLast;
    CVector3 vThreeSecondsBefore;
    float fFastest = 0.0f;
    float fWorstJump = 0.0f;
    for (int i = 0; i < kFrames; ++i) {
        g_fFrameTime = kFrameSeconds;
        ASSERT_EQ(Physic::Framemove(), 1);
        ASSERT_EQ(Physic::Update(kFrameSeconds, nullptr), 1);
        ASSERT_EQ(Physic::UpdateUnitSync(), 1);
        m_pScene->Clock().AdvanceNs(16666667);
        const float fSpeed = Speed(*pCar);
        fFastest = std::max(fFastest, fSpeed);
        const CVector3 vNow = DrawnPosition(*pCar);
        // A drawn pose moves at most as far as the body's top speed carries it in a frame (with
        // room for one fixed step more, as frames and steps do not line up).
        const float fJump = std::sqrt(vNow.Subtract(vLast).LengthSq());
        if (i > 0) fWorstJump = std::max(fWorstJump, fJump - fFastest * (kFrameSeconds + 0.01f));
        if (i == 0) vStart = vNow;
        vLast = vNow;
        if (i == kFrames - 180) vThreeSecondsBefore = vNow;
    }
    EXPECT_LE(fWorstJump, 0.5f);
    EXPECT_GT(fFastest, 20.0f) << "the car never got going";
    // Forward up to the crate, and no further for the last three seconds: with W still held the
    // car only scrapes sideways along the crate's face, which lets a body slide along a wall.
    EXPECT_GT(vLast.z - vStart.z, kRunUp * 0.5f);
    EXPECT_LT(vLast.z, crate[2]);
    EXPECT_LT(std::fabs(vLast.z - vThreeSecondsBefore.z), 5.0f);

    // The driver's client sends the car's movement once every state interval (0.2 s).
    const auto& updates = frame_fake::Get().updates;
    EXPECT_NEAR(static_cast<double>(updates.size()), kFrames * kFrameSeconds / 0.2, 1.0);
    for (std::size_t k = 1; k < updates.size(); ++k) {
        auto clock = [](const std::vector<std::uint8_t>& b) {
            return static_cast<std::uint32_t>(b[4] | b[5] << 8 | b[6] << 16 | b[7] << 24);
        };
        const std::uint32_t nGap = clock(updates[k].bytes) - clock(updates[k - 1].bytes);
        EXPECT_GE(nGap, 183u);
        EXPECT_LE(nGap, 217u);
        EXPECT_EQ(updates[k].bytes[8] & 1, 1) << "pose block";
    }
    EXPECT_EQ(g_UnitSyncOwner[0], 1);
}

}  // namespace
