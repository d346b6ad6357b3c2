#pragma once
// The fixture of the effect tests that write into a sprite pack without a device.
#include <gtest/gtest.h>

#include "render/effects/SpritePack.h"
#include "render/effects/tests/EffectTestSupport.h"

namespace effects_test {

// A sprite pack of the test's own as g_pSpritePack and a renderer looking down +z, for effects that
// write into the pack without a device; the game's pack comes back afterwards.
class PackViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pSavedPack = g_pSpritePack;
        g_pSpritePack = &m_pack;
        LookDownZ(m_renderer);
    }
    void TearDown() override {
        g_pSpritePack = m_pSavedPack;
        ClearView();
    }

    CRenderer m_renderer;
    CSpritePack m_pack{20000, 30000};
    CSpritePack* m_pSavedPack = nullptr;
};

}  // namespace effects_test
