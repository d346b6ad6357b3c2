// The frame glue on demo content: the test ground, the demo crate and "CAR_Demo", ridden by a fake
// local soldier in a fake session, run ten simulated seconds at 60 frames a second through the
// frame move, the update pass and the unit synchronisation, with W held on the window.
#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Window.h>

#include <kv/win32/Time.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/sound/tests/SoundTestSupport.h"
#include "physics/glue/Framemove.h"
#include "physics/glue/Tables.h"
#include "physics/glue/UnitSync.h"
#include "physics/glue/tests/fakes/FrameFakes.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "physics/unit/PhysicUnit.h"
#include "tools/kvcontent/ContentRows.h"

namespace {

constexpr int kFrames = 600;
constexpr float kFrameSeconds = 1.0f / 60.0f;
// The car (140 long) starts on the flat ground facing the crate (+z), this far in front of it.
constexpr float kRunUp = 250.0f;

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
    // The world of the scene with one car in it, whose first seat the local soldier rides.
    void SeatTheDriverIn(CPhysicUnit* pCar) {
        g_pPhysicWorld = &m_pScene->World();
        g_UnitSyncOwner.assign(1, 0);
        m_soldier.nRideUnit = 0;
        m_soldier.nSeat = 0;
        m_soldier.nStance = 3;
        g_pLocalChar = &m_soldier;
        g_pLocalRideUnit = pCar;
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
    // Forward up to the crate and onto it, and no further for the last three seconds: the crate
    // (16 a side) is hardly higher than the wheels' radius (14), so the front wheels climb it and
    // the car stops astride it, its hull on the crate.
    EXPECT_GT(vLast.z - vStart.z, kRunUp * 0.5f);
    EXPECT_LT(vLast.z, crate[2] + 140.0f) << "not past it";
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

// A driver who gets out with W still held leaves a car that nobody drives: the update pass still
// gives it its control call each frame, so its throttle and steering return to 0 and it rolls to a
// stop instead of driving away on its own.
TEST_F(DemoDrive, ACarWhoseDriverLeftComesToRestWithThrottleZero) {
    const float* crate = testscene::kCratePosition;
    CPhysicUnit* pCar = Add("CAR_Demo", crate[0] - 200.0f, 2.0f, crate[2] - 200.0f);  // open ground
    ASSERT_NE(pCar, nullptr);
    pCar->RecordPartStates();
    pCar->RecordPartStates();
    SeatTheDriverIn(pCar);
    ASSERT_EQ(pCar->LocalSeat, 0);
    m_keys.KeyDown('W');
    m_keys.KeyDown('D');
    Pump();
    auto frame = [this]() {
        g_fFrameTime = kFrameSeconds;
        ASSERT_EQ(Physic::Framemove(), 1);
        ASSERT_EQ(Physic::Update(kFrameSeconds, nullptr), 1);
        m_pScene->Clock().AdvanceNs(16666667);
    };
    for (int i = 0; i < 120; ++i) ASSERT_NO_FATAL_FAILURE(frame());
    ASSERT_GT(pCar->Throttle, 0.0f) << "W drove the car";
    ASSERT_GT(Speed(*pCar), 2.0f);

    // The driver gets out as the exit key does it; the keys stay held on the window.
    ASSERT_TRUE(pCar->SetLocalSeat(-1));
    pCar->Seats[0].Rider = -100;
    g_pLocalRideUnit = nullptr;
    m_soldier.nStance = 0;
    for (int i = 0; i < 180; ++i) ASSERT_NO_FATAL_FAILURE(frame());
    EXPECT_EQ(pCar->Throttle, 0.0f);
    EXPECT_EQ(pCar->Steer, 0.0f);
    const CVector3 vSettled = DrawnPosition(*pCar);
    for (int i = 0; i < 120; ++i) ASSERT_NO_FATAL_FAILURE(frame());
    EXPECT_LT(Speed(*pCar), 0.5f);
    EXPECT_LT(std::sqrt(DrawnPosition(*pCar).Subtract(vSettled).LengthSq()), 1.0f) << "it stays at rest";
    EXPECT_EQ(pCar->Throttle, 0.0f);
    m_keys.KeyUp('D');
}

// The records the driver's client sent, fed at their times into the remote state of the same car
// in a second run, as the handler of peer command 0x3201 sets it, keep that car on the first run's
// path.
TEST_F(DemoDrive, ARemoteCarFollowsTheDriversUpdates) {
    constexpr int kFollowFrames = 300;  // five seconds
    const float* crate = testscene::kCratePosition;
    const CVector3 vSpawn(crate[0] - 200.0f, 2.0f, crate[2] - 200.0f);  // open ground ahead
    glue_fake::Get().bSession = true;
    glue_fake::Get().chars[0] = &m_soldier;

    // The driver's run.
    CPhysicUnit* pCar = Add("CAR_Demo", vSpawn.x, vSpawn.y, vSpawn.z);
    ASSERT_NE(pCar, nullptr);
    pCar->RecordPartStates();
    pCar->RecordPartStates();
    SeatTheDriverIn(pCar);
    m_keys.KeyDown('W');
    m_keys.KeyDown('D');
    Pump();
    std::vector<CVector3> path;
    auto frame = [this]() {
        g_fFrameTime = kFrameSeconds;
        ASSERT_EQ(Physic::Framemove(), 1);
        ASSERT_EQ(Physic::Update(kFrameSeconds, nullptr), 1);
        ASSERT_EQ(Physic::UpdateUnitSync(), 1);
        m_pScene->Clock().AdvanceNs(16666667);
    };
    for (int i = 0; i < kFollowFrames; ++i) {
        ASSERT_NO_FATAL_FAILURE(frame());
        path.push_back(DrawnPosition(*pCar));
    }
    m_keys.KeyUp('W');
    m_keys.KeyUp('D');
    Pump();
    const std::vector<frame_fake::UnitUpdate> records = frame_fake::Get().updates;
    ASSERT_GE(records.size(), 20u);
    ASSERT_GT(std::sqrt(path.back().Subtract(path.front()).LengthSq()), 15.0f) << "the car should move";

    // The watcher's run: the same car, driven by another player, fed the records.
    g_pPhysicWorld = nullptr;
    m_pScene.reset();  // its fake clock goes before the next one is installed
    m_pScene = std::make_unique<testscene::CRegressionScene>();
    std::string strReason;
    ASSERT_TRUE(m_pScene->Open(strReason)) << strReason;
    frame_fake::Reset();
    glue_fake::Get().bSession = true;
    glue_fake::Get().nOwnSlot = 1;
    g_fPhysicTimeAccumulator = 0.0f;
    g_fUnitUpdateTime = 0.0f;
    CPhysicUnit* pRemote = Add("CAR_Demo", vSpawn.x, vSpawn.y, vSpawn.z);
    ASSERT_NE(pRemote, nullptr);
    pRemote->RecordPartStates();
    pRemote->RecordPartStates();
    (void)pRemote->SetLocalSeat(-1);
    pRemote->Seats[0].Rider = 0;  // the driver of the first run
    g_pPhysicWorld = &m_pScene->World();
    g_UnitSyncOwner.assign(1, 0);
    std::size_t nNext = 0;
    float fWorst = 0.0f;
    for (int i = 0; i < kFollowFrames; ++i) {
        while (nNext < records.size()) {
            const std::vector<std::uint8_t>& b = records[nNext].bytes;
            auto u32 = [&b](std::size_t o) {
                return static_cast<std::uint32_t>(b[o] | b[o + 1] << 8 | b[o + 2] << 16 | b[o + 3] << 24);
            };
            auto f32 = [&](std::size_t o) {
                const std::uint32_t n = u32(o);
                float f;
                std::memcpy(&f, &n, 4);
                return f;
            };
            if (static_cast<std::int32_t>(timeGetTime() - u32(4)) < 0) break;
            ASSERT_EQ(b[8] & 1, 1);
            for (int k = 0; k < 3; ++k) pRemote->RemotePosition[k] = f32(12 + 4 * k);
            pRemote->RemoteRotation = CQuaternion(f32(24), f32(28), f32(32), f32(36));
            pRemote->RemoteThrottle = f32(40);
            pRemote->RemoteSteer = static_cast<std::int16_t>(b[44] | b[45] << 8) / 360.0f;
            const int nWheels = b[8] >> 2;
            for (int w = 0; w < nWheels; ++w)
                pRemote->RemoteWheelCompression[w] = static_cast<float>(b[52 + w]) / 512.0f;
            pRemote->RemoteStateTime = u32(4);
            pRemote->RemoteArrivalTime = timeGetTime();
            pRemote->HasRemoteState = true;
            pRemote->EnableBodies(true);
            ++nNext;
        }
        ASSERT_NO_FATAL_FAILURE(frame());
        // The distance to the nearest point of the driver's path.
        const CVector3 vNow = DrawnPosition(*pRemote);
        float fNearest = 1e30f;
        for (std::size_t k = 1; k < path.size(); ++k) {
            const CVector3 a = path[k - 1];
            const CVector3 ab = path[k].Subtract(a);
            const float t = ab.LengthSq() > 0.0f
                                ? std::clamp(vNow.Subtract(a).Dot(ab) / ab.LengthSq(), 0.0f, 1.0f)
                                : 0.0f;
            fNearest = std::min(fNearest, std::sqrt(vNow.Subtract(a.Add(ab.Scale(t))).LengthSq()));
        }
        fWorst = std::max(fWorst, fNearest);
    }
    // A car 140 long at up to 500 a second: the watcher's copy keeps within 10 of the path.
    EXPECT_LT(fWorst, 10.0f);
    EXPECT_TRUE(frame_fake::Get().updates.empty()) << "the watcher sends nothing for another player's car";
    const CVector3 vEnd = DrawnPosition(*pRemote);
    EXPECT_LT(std::sqrt(vEnd.Subtract(path.back()).LengthSq()), 10.0f) << "it keeps up with the driver";
}

// The demo car driven straight across the demo map's own ground, W held for three seconds, at the
// frame rates a client runs at: the physics' fixed steps, not the frame's length, decide how it
// moves, so at every rate it stays on its wheels, drives on and takes the same path. It starts in
// the west of the map, clear of the rim's bank, facing east across its northern slopes (it drifts
// down them a little), where three seconds at full throttle end on the ground inside the map's rim
// (from the car's own spawn, facing the near edge, they end on the rim's bank).
class DemoMapDriveAtFrameRates : public DemoDrive {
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
    // The car's body every fifth of a second of a drive at nRate frames a second from x, z facing
    // east: W held for three seconds, then nFreeSeconds more without a key; and the most its up
    // axis leaned from the world's meanwhile.
    void Drive(int nRate, std::vector<CVector3>& path, float& fWorstTilt, float x = 250.0f, float z = 760.0f,
               int nFreeSeconds = 0) {
        const float fFrame = 1.0f / static_cast<float>(nRate);
        CPhysicUnit* pCar = Add("CAR_Demo", x, 1.0f, z, 90.0f);
        ASSERT_NE(pCar, nullptr);
        pCar->RecordPartStates();
        pCar->RecordPartStates();
        SeatTheDriverIn(pCar);
        auto frame = [this, fFrame]() {
            g_fFrameTime = fFrame;
            ASSERT_EQ(Physic::Framemove(), 1);
            ASSERT_EQ(Physic::Update(fFrame, nullptr), 1);
            m_pScene->Clock().AdvanceNs(static_cast<std::uint64_t>(static_cast<double>(fFrame) * 1e9));
        };
        for (int i = 0; i < nRate; ++i) ASSERT_NO_FATAL_FAILURE(frame());  // a second to settle
        m_keys.KeyDown('W');
        Pump();
        path.push_back(Report().position);
        fWorstTilt = 0.0f;
        for (int i = 1; i <= 3 * nRate; ++i) {
            ASSERT_NO_FATAL_FAILURE(frame());
            const testscene::UnitReport r = Report();
            fWorstTilt = std::max(fWorstTilt, r.fTilt);
            if (i % (nRate / 5) == 0) path.push_back(r.position);
        }
        m_keys.KeyUp('W');
        Pump();
        for (int i = 1; i <= nFreeSeconds * nRate; ++i) {
            ASSERT_NO_FATAL_FAILURE(frame());
            const testscene::UnitReport r = Report();
            fWorstTilt = std::max(fWorstTilt, r.fTilt);
            if (i % (nRate / 5) == 0) path.push_back(r.position);
        }
    }
    // A fresh scene for the next rate.
    void Reopen() {
        g_pPhysicWorld = nullptr;
        m_pScene = std::make_unique<testscene::CRegressionScene>(Options());
        std::string strReason;
        ASSERT_TRUE(m_pScene->Open(strReason)) << strReason;
        g_fPhysicTimeAccumulator = 0.0f;
    }
    void TearDown() override {
        DemoDrive::TearDown();
        g_fPhysicTimeAccumulator = 0.0f;
    }
};

TEST_F(DemoMapDriveAtFrameRates, TheCarStaysUprightAndDrivesOnAtEveryRate) {
    std::vector<std::vector<CVector3>> paths;
    for (const int nRate : {15, 30, 60}) {
        SCOPED_TRACE(std::to_string(nRate) + " frames a second");
        if (!paths.empty()) {  // a fresh scene for each rate
            ASSERT_NO_FATAL_FAILURE(Reopen());
        }
        std::vector<CVector3> path;
        float fWorstTilt = 0.0f;
        ASSERT_NO_FATAL_FAILURE(Drive(nRate, path, fWorstTilt));
        EXPECT_LT(fWorstTilt, 15.0f) << "the car tipped";
        ASSERT_EQ(path.size(), 16u);
        EXPECT_GT(path.back().x - path.front().x, 300.0f) << "it did not drive on";
        paths.push_back(std::move(path));
    }
    // The same path at every rate, at every fifth of a second: within a unit and three in a hundred
    // of the way come so far (the throttle grows once a frame, so at a low rate the car runs up to
    // half a frame behind).
    for (std::size_t r = 1; r < paths.size(); ++r)
        for (std::size_t k = 0; k < paths[0].size(); ++k) {
            const float fCome = std::sqrt(paths[0][k].Subtract(paths[0][0]).LengthSq());
            EXPECT_LT(std::sqrt(paths[r][k].Subtract(paths[0][k]).LengthSq()), 1.0f + 0.03f * fCome)
                << "rate " << r << ", mark " << k;
        }
}

// From the car's own spawn (610, 650, facing east) three seconds at full throttle carry the car
// onto the bank at the map's edge, whose quads are slippery for wheels: it runs up the bank (the
// body then leans back as steep as the bank, 36 degrees), slides back and comes to rest on its
// wheels, well ahead of the spawn and on its line, at every rate. Up the steep edge the rim once
// was, it climbed until it stood on its tail.
TEST_F(DemoMapDriveAtFrameRates, FromItsSpawnTheCarRunsUpTheBankAndComesToRestOnItsWheels) {
    for (const int nRate : {15, 30, 60}) {
        SCOPED_TRACE(std::to_string(nRate) + " frames a second");
        if (nRate != 15) {
            ASSERT_NO_FATAL_FAILURE(Reopen());
        }
        std::vector<CVector3> path;
        float fWorstTilt = 0.0f;
        ASSERT_NO_FATAL_FAILURE(Drive(nRate, path, fWorstTilt, 610.0f, 650.0f, 6));
        const testscene::UnitReport rest = Report();
        EXPECT_LT(fWorstTilt, 45.0f) << "the car stood up on its tail or leaned over";
        EXPECT_LT(rest.fTilt, 10.0f) << "the car did not come to rest on its wheels";
        EXPECT_LT(rest.fSpeed, 5.0f) << "the car did not come to rest";
        EXPECT_GT(rest.position.x - path.front().x, 100.0f) << "it did not drive on";
        EXPECT_LT(std::fabs(rest.position.z - path.front().z), 30.0f) << "it left its line";
    }
}

}  // namespace
