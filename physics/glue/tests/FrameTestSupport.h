#pragma once
// A world for the frame glue's tests: it is g_pPhysicWorld while the test runs, the seams' fakes
// start empty, and units are plain boxes of the test-only kind that note their steps and the
// control input they were handed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/camera/Camera.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "physics/glue/Tables.h"
#include "physics/glue/tests/fakes/FrameFakes.h"
#include "physics/unit/tests/UnitTestSupport.h"

namespace frame_test {

// The test kind with a memory: how often it was stepped and what it was last told to do.
class CNotingUnit : public unit_test::CTestUnit {
public:
    using CTestUnit::CTestUnit;
    bool StepDynamics() override {
        ++nSteps;
        return true;
    }
    bool ApplyControl(UnitControlInput input) override {
        lastInput = input;
        ++nControls;
        return true;
    }
    int Render(CRenderer* pRenderer, int) override {
        ++nRenders;
        if (onRender) onRender(pRenderer);
        return 1;
    }
    int nSteps = 0;
    int nControls = 0;
    int nRenders = 0;
    std::function<void(CRenderer*)> onRender;
    UnitControlInput lastInput;
};

// A quaternion (x, y, z, w) turning by fDegrees about the unit axis (ax, ay, az).
inline void AxisRotation(float (&q)[4], float ax, float ay, float az, float fDegrees) {
    const float h = fDegrees * 0.017453292f * 0.5f;
    q[0] = ax * std::sin(h);
    q[1] = ay * std::sin(h);
    q[2] = az * std::sin(h);
    q[3] = std::cos(h);
}

class FrameWorld : public ::testing::Test {
protected:
    void SetUp() override {
        frame_fake::Reset();
        m_pWorld = std::make_unique<CPhysicWorld>();
        m_pWorld->m_fScale = WorldScale();
        (void)m_pWorld->Init(nullptr, nullptr);
        g_pPhysicWorld = m_pWorld.get();
        g_fPhysicTimeAccumulator = 0.0f;
        g_UnitSyncOwner.clear();
        g_fFrameTime = 0.0f;
        for (std::int16_t& v : g_UnitVisible) v = 0;
    }
    void TearDown() override {
        g_pPhysicWorld = nullptr;
        g_pCamera = nullptr;
        m_pWorld.reset();
        g_UnitSyncOwner.clear();
        frame_fake::Reset();
    }
    // Game units times this are rigid-body units; 1 keeps the tests' numbers exact.
    virtual float WorldScale() const { return 1.0f; }

    // A one-part box unit of the kind, placed at (x, y, z) turned by q, its bodies disabled, and
    // appended to the world (with its sync byte, as the loader appends one).
    CNotingUnit* AddBox(int nKind, float x, float y, float z, float sx = 10.0f, float sy = 10.0f,
                        float sz = 10.0f, const float (&q)[4] = kIdentity,
                        const formats::PhyInfoRecord& info = unit_test::PlainInfo()) {
        auto pUnit = std::make_unique<CNotingUnit>(m_pWorld.get(), nKind);
        std::string strReason;
        const std::string bytes =
            unit_test::PhyBytes(unit_test::OnePartSet({unit_test::BoxShape(sx, sy, sz)}), info);
        EXPECT_TRUE(unit_test::LoadBytes(*pUnit, bytes, strReason)) << strReason;
        EXPECT_TRUE(pUnit->Create());
        PhysicPose pose;
        pose.position[0] = x;
        pose.position[1] = y;
        pose.position[2] = z;
        for (int i = 0; i < 4; ++i) pose.rotation[i] = q[i];
        pose.remember = true;
        pUnit->PlaceAt(pose);
        pUnit->EnableBodies(false);
        pUnit->CountEnabledBodies();
        pUnit->RecordPartStates();
        pUnit->RecordPartStates();
        pUnit->InterpolatePartMatrices(1.0f);
        CNotingUnit* p = pUnit.get();
        EXPECT_TRUE(m_pWorld->AddUnit(pUnit.release()));
        g_UnitSyncOwner.push_back(0);
        return p;
    }
    static void Wake(CPhysicUnit* pUnit) {
        pUnit->EnableBodies(true);
        pUnit->CountEnabledBodies();
    }
    // A soldier of the fakes in room slot nSlot at vPosition.
    CChar* AddSoldier(int nSlot, const CVector3& vPosition) {
        m_chars[nSlot] = std::make_unique<CChar>();
        m_chars[nSlot]->vPosition = vPosition;
        glue_fake::Get().chars[nSlot] = m_chars[nSlot].get();
        return m_chars[nSlot].get();
    }

    static constexpr float kIdentity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::unique_ptr<CPhysicWorld> m_pWorld;
    std::unique_ptr<CChar> m_chars[32];
};

}  // namespace frame_test
