#pragma once
// Helpers for the transient kinds' tests: loading a kind from the content writer's bytes into a
// world without a device, reading body state back, and stepping the world the way the frame
// glue does (every unit's own step, then the world's), with the fake clock moving 10 ms a step.
#include <gtest/gtest.h>
#include <kv/testing/FakeClock.h>

#include <cmath>
#include <memory>
#include <string>

#include "physics/kinds/ExplosionUnit.h"
#include "physics/kinds/FragmentUnit.h"
#include "physics/kinds/RagDollUnit.h"
#include "physics/unit/tests/UnitTestSupport.h"
#include "tools/kvcontent/formats/TransientUnitWriter.h"

namespace kinds_test {

// A monotonic clock well past every lifetime, as a machine that has been up for a while has.
constexpr std::uint64_t kClockStartMs = 100000;

template <class T>
T* AddTransientKind(CPhysicWorld& world, const std::string& bytes) {
    auto pUnit = std::make_unique<T>(&world);
    std::string strReason;
    EXPECT_TRUE(unit_test::LoadBytes(*pUnit, bytes, strReason)) << strReason;
    if (!pUnit->Info) return nullptr;
    EXPECT_TRUE(pUnit->Create());
    EXPECT_TRUE(pUnit->SetupJoints());
    EXPECT_TRUE(world.AddUnit(pUnit.get()));
    return pUnit.release();
}

inline std::string DemoWreckBytes() {
    std::string bytes;
    EXPECT_TRUE(formats::WriteWreckPhy(formats::DemoWrecks().front(), bytes));
    return bytes;
}
inline std::string FragmentBytes() {
    std::string bytes;
    EXPECT_TRUE(formats::WriteFragmentPhy(bytes));
    return bytes;
}
inline std::string RagDollBytes() {
    std::string bytes;
    EXPECT_TRUE(formats::WriteRagDollPhy(bytes));
    return bytes;
}

inline int EnabledBodies(const CPhysicUnit& unit) {
    int n = 0;
    for (const auto& pPart : unit.Parts)
        if (pPart->Body != nullptr && dBodyIsEnabled(pPart->Body)) ++n;
    return n;
}

inline double Speed(dBodyID body) {
    const dReal* v = dBodyGetLinearVel(body);
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

inline bool IsFiniteBody(dBodyID body) {
    const dReal* p = dBodyGetPosition(body);
    const dReal* v = dBodyGetLinearVel(body);
    const dReal* w = dBodyGetAngularVel(body);
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(p[i]) || !std::isfinite(v[i]) || !std::isfinite(w[i])) return false;
    return true;
}

// A world at the map's scales with its rigid-body world, and a fake clock it steps with.
class KindsWorld : public unit_test::WorldFixture {
protected:
    void SetUp() override {
        m_clock.SetMs(kClockStartMs);
        unit_test::WorldFixture::SetUp();
    }
    // One fixed step: every unit's own step, then the world's, then 10 ms on the clock.
    void StepOnce() {
        for (CPhysicUnit* pUnit : m_pWorld->m_units) (void)pUnit->StepDynamics();
        (void)m_pWorld->Step();
        m_clock.AdvanceMs(10);
    }
    void StepFor(int nMilliseconds) {
        for (int t = 0; t < nMilliseconds; t += 10) StepOnce();
    }

    platform::testing::FakeClock m_clock;
};

}  // namespace kinds_test
