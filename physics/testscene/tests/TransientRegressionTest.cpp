// The pooled kinds on the demo tree's test ground, read from the demo tree's files: 32 ragdolls
// dropped and left to rest, one dropped into the basin's water, and the demo car destroyed while
// it drives, its wreck flying apart and parked after ten seconds. Deterministic: the scene's fake
// clock and seeds, and a fixed seed for this (the stepping) thread's pushes.
#include <kv/crt/Rand.h>
#include <kv/win32/Time.h>

#include <algorithm>
#include <cstdarg>

#include "physics/kinds/ExplosionUnit.h"
#include "physics/kinds/RagDollUnit.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/TransientUnitWriter.h"

namespace {

using scene_test::Keys;

int EnabledBodies(const CPhysicUnit& unit) {
    int n = 0;
    for (const auto& pPart : unit.Parts)
        if (dBodyIsEnabled(pPart->Body)) ++n;
    return n;
}

bool IsFinite(dBodyID body) {
    const dReal* p = dBodyGetPosition(body);
    const dReal* v = dBodyGetLinearVel(body);
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(p[i]) || !std::isfinite(v[i])) return false;
    return true;
}

double Speed(dBodyID body) {
    const dReal* v = dBodyGetLinearVel(body);
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

class TransientRegression : public scene_test::DemoTreeScene {
protected:
    void SetUp() override {
        scene_test::DemoTreeScene::SetUp();
        kv_srand(36);
    }
    // A ragdoll of the pool dropped at (x, y, z) game units, turned by fYaw and tipped by fTip
    // (radians) so that it falls over.
    CPhysicUnit* DropRagDoll(int n, float x, float y, float z, float fYaw, float fTip) {
        if (Add("RAG_KV_TWIST", x, y, z) == nullptr) return nullptr;
        CPhysicUnit* pRagDoll = m_pScene->World().ActivateRagDoll(n);
        if (pRagDoll == nullptr) return nullptr;
        const CQuaternion yaw(0.0f, std::sin(0.5f * fYaw), 0.0f, std::cos(0.5f * fYaw));
        const CQuaternion tip(std::sin(0.5f * fTip), 0.0f, 0.0f, std::cos(0.5f * fTip));
        const CQuaternion q = tip.Multiply(yaw);
        PhysicPose pose;
        pose.position[0] = x;
        pose.position[1] = y;
        pose.position[2] = z;
        pose.rotation[0] = q.x;
        pose.rotation[1] = q.y;
        pose.rotation[2] = q.z;
        pose.rotation[3] = q.w;
        pRagDoll->PlaceAt(pose);
        return pRagDoll;
    }
};

int s_nDemoUnitMessages = 0;
void CountDemoUnitMessage(int, const char*, va_list) {
    ++s_nDemoUnitMessages;
}

// The units a map load builds from the demo tree (its car and the soldiers' ragdoll) give the
// rigid-body library nothing to complain about: every joint gets axes it can build a frame from.
TEST_F(TransientRegression, TheDemoUnitsBuildWithoutALibraryMessage) {
    dMessageFunction* pfnBefore = dGetMessageHandler();
    dSetMessageHandler(&CountDemoUnitMessage);
    s_nDemoUnitMessages = 0;
    const bool bRagDoll = Add("RAG_KV_TWIST", 100.0f, 10.0f, 100.0f) != nullptr;
    const bool bCar = Add("CAR_Demo", 300.0f, 2.0f, 300.0f) != nullptr;
    dSetMessageHandler(pfnBefore);
    ASSERT_TRUE(bRagDoll);
    ASSERT_TRUE(bCar);
    EXPECT_EQ(s_nDemoUnitMessages, 0);
}

TEST_F(TransientRegression, ThirtyTwoRagdollsComeToRestAndSleepInPlace) {
    std::vector<CPhysicUnit*> pool;
    for (int i = 0; i < 32; ++i) {
        CPhysicUnit* pRagDoll =
            DropRagDoll(i, 100.0f + 50.0f * static_cast<float>(i % 8), 10.0f + static_cast<float>(i % 3),
                        100.0f + 50.0f * static_cast<float>(i / 8), 0.7f * static_cast<float>(i),
                        0.3f * static_cast<float>(i % 5) - 0.6f);
        ASSERT_NE(pRagDoll, nullptr);
        pool.push_back(pRagDoll);
    }
    EXPECT_EQ(m_pScene->World().CountActiveRagDolls(), 32);
    Run(500, Keys(""));
    double fFastest = 0.0, fLowest = 1e9;
    for (CPhysicUnit* pRagDoll : pool)
        for (const auto& pPart : pRagDoll->Parts) {
            ASSERT_TRUE(IsFinite(pPart->Body));
            fFastest = std::max(fFastest, Speed(pPart->Body));
            fLowest = std::min(fLowest, static_cast<double>(dBodyGetPosition(pPart->Body)[1]));
        }
    EXPECT_LT(fFastest, 1.0);   // rigid-body units a second, after 5 s
    EXPECT_GT(fLowest, -0.05);  // on the ground, not through it
    Run(902, Keys(""));         // the frame at 14.01 s puts them to sleep
    std::vector<double> heights;
    for (CPhysicUnit* pRagDoll : pool) {
        EXPECT_EQ(EnabledBodies(*pRagDoll), 0);
        EXPECT_NE(static_cast<CRagDollUnit*>(pRagDoll)->m_dwEndTime, 0u);
        for (const auto& pPart : pRagDoll->Parts) heights.push_back(dBodyGetPosition(pPart->Body)[1]);
    }
    EXPECT_EQ(m_pScene->World().CountActiveRagDolls(), 0);
    Run(100, Keys(""));
    std::size_t k = 0;
    for (CPhysicUnit* pRagDoll : pool)
        for (const auto& pPart : pRagDoll->Parts) {
            const double y = dBodyGetPosition(pPart->Body)[1];
            EXPECT_EQ(y, heights[k++]);  // asleep in place
            EXPECT_GT(y, 0.0);
            // Fallen: standing, the head is at 1.76 times the ragdoll's size.
            EXPECT_LT(y, 1.2 * formats::kRagDollSize);
        }
}

TEST_F(TransientRegression, ARagdollDroppedIntoTheBasinFloatsOnItsLimbSpheres) {
    // Above the basin's middle, 10 units over the water.
    const float x = 0.5f * (kvcontent::kTestGroundBasinX[0] + kvcontent::kTestGroundBasinX[1]);
    CPhysicUnit* pRagDoll = DropRagDoll(0, x, testscene::kWaterHeight + 10.0f, 1792.0f, 0.0f, 1.5f);
    ASSERT_NE(pRagDoll, nullptr);
    Run(800, Keys(""));
    const int nPelvis = pRagDoll->PartSet->FindPart("Bip01_Pelvis");
    ASSERT_GE(nPelvis, 0);
    const float fScale = m_pScene->World().m_fScale;
    const double fPelvis =
        dBodyGetPosition(pRagDoll->Parts[static_cast<std::size_t>(nPelvis)]->Body)[1] / fScale;
    // Held at the surface (the basin's floor lies 100 units further down), partly under.
    EXPECT_GT(fPelvis, testscene::kWaterHeight - 5.0);
    EXPECT_LT(fPelvis, testscene::kWaterHeight + 2.0);
    const float fRatio = pRagDoll->Info->m_pFloaterList->GetSubmergedRatio();
    EXPECT_GT(fRatio, 0.5f);
    EXPECT_LT(fRatio, 1.2f);
    for (const auto& pPart : pRagDoll->Parts) {
        ASSERT_TRUE(IsFinite(pPart->Body));
        EXPECT_LT(Speed(pPart->Body), 0.5);
    }
}

TEST_F(TransientRegression, TheDemoCarDestroyedWhileDrivingFliesApartAndItsWreckParks) {
    const float* start = testscene::kDriveStart;
    CPhysicUnit* pCar = Add("CAR_Demo", start[0], start[1], start[2]);
    auto* pWreck = static_cast<CExplosionUnit*>(Add("Explosion_Demo", 0.0f, -60000.0f, 0.0f));
    ASSERT_TRUE(pCar && pWreck);
    ASSERT_EQ(pWreck->Kind, kUnitExplosion);
    pCar->Wreck = pWreck;
    Run(150, Keys("W"));
    CMatrix4 carMatrix;
    pCar->GetBodyMatrix(carMatrix);
    const dReal* v = dBodyGetLinearVel(pCar->GetBodyPart()->Body);
    const double fCarSpeed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    EXPECT_GT(fCarSpeed, 0.1);  // under way
    const double vCar[3] = {v[0], v[1], v[2]};
    pCar->Destroy(false);
    EXPECT_EQ(pWreck->m_dwStartTime, timeGetTime());
    CMatrix4 wreckMatrix;
    pWreck->GetBodyMatrix(wreckMatrix);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(wreckMatrix.m[r][c], carMatrix.m[r][c], 1e-5f);
    const dReal* w = dBodyGetLinearVel(pWreck->GetBodyPart()->Body);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(w[i], vCar[i], 1e-6);
    const double x0 = carMatrix.m[3][0], z0 = carMatrix.m[3][2];
    double fHighest = 0.0, fFarthest = 0.0, fLowest = 1e9, fSpread = 0.0;
    for (int i = 0; i < 1000; ++i) {
        m_pScene->Frame(Keys(""));
        const dReal* hull = dBodyGetPosition(pWreck->GetBodyPart()->Body);
        for (const auto& pPart : pWreck->Parts) {
            ASSERT_TRUE(IsFinite(pPart->Body));
            const dReal* p = dBodyGetPosition(pPart->Body);
            fHighest = std::max(fHighest, static_cast<double>(p[1]));
            fLowest = std::min(fLowest, static_cast<double>(p[1]));
            fFarthest = std::max(fFarthest, std::hypot(p[0] - x0, p[2] - z0));
            fSpread = std::max(fSpread, std::hypot(p[0] - hull[0], p[2] - hull[2]));
        }
    }
    // Reviewed from the run: the loose pieces stay below 12, roll out to 31 from where the car
    // (at the world's scale, under way at 1.5 s of W) was and stay on the ground.
    EXPECT_GT(fSpread, 1.0);
    EXPECT_LT(fHighest, 12.0);
    EXPECT_LT(fFarthest, 40.0);
    EXPECT_GT(fLowest, -0.05);
    EXPECT_EQ(pWreck->m_dwParkTime, 0u);
    Run(2, Keys(""));
    EXPECT_NE(pWreck->m_dwParkTime, 0u);
    EXPECT_EQ(EnabledBodies(*pWreck), 0);
    EXPECT_LT(dBodyGetPosition(pWreck->GetBodyPart()->Body)[1], -2900.0);
    EXPECT_LT(dBodyGetPosition(pCar->GetBodyPart()->Body)[1], -2900.0);  // the car itself, parked
}

}  // namespace
