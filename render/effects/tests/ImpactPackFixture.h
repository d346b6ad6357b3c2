#pragma once
// The bullet impact and blood tests' fixture: a pack of the test's own, a seeded random source and
// the level's light values put back after each test.
#include <kv/crt/Rand.h>

#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "render/effects/tests/EffectPackFixture.h"

namespace effects_test {

class ImpactPackTest : public effects_test::PackViewTest {
protected:
    void SetUp() override {
        PackViewTest::SetUp();
        kv_srand(124);
        m_savedLevel = g_bLevelLoaded.load();
        m_saved[0] = g_vAmbient;
        m_saved[1] = g_vDiffuse;
        m_saved[2] = g_vGlobalAmbient;
        m_saved[3] = g_vLightDirection;
    }
    void TearDown() override {
        g_bLevelLoaded.store(m_savedLevel);
        g_vAmbient = m_saved[0];
        g_vDiffuse = m_saved[1];
        g_vGlobalAmbient = m_saved[2];
        g_vLightDirection = m_saved[3];
        PackViewTest::TearDown();
    }

    std::int16_t m_savedLevel = 0;
    CVector3 m_saved[4];
};


}  // namespace effects_test
