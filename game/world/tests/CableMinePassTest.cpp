// The cable and mine passes of the scene: each opens its profile section and draws only when its
// manager exists, the cables only while a level is loaded.
#include <gtest/gtest.h>

#include "engine/profiler/Profiler.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/tests/fakes/OptionSeamFakes.h"
#include "game/tables/ItemTable.h"
#include "game/world/CableManager.h"
#include "game/world/MineManager.h"
#include "render/passes/tests/PassTestSupport.h"
#include "render/services/PassServices.h"

namespace {

// Reads the count from the profiler tree under its root, so it covers the passes run since the
// last CProfiler::Reset.
int CableMineSectionCalls(const char* szLabel) {
    return pass_test::SectionCalls(CProfiler::GetRoot(), szLabel);
}

class CableMinePassTest : public texture_test::RecordRendererTest {
protected:
    // The base set-up runs first, and its renderer is then published as the game's, which the
    // passes draw with.
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        options_fake::SetGameRenderer(&m_renderer);
    }
    // The last row leaves both manager globals pointing at locals of the test body, which are gone
    // by now, so they are nulled here. The renderer is withdrawn before the base class tears it
    // down.
    void TearDown() override {
        g_bLevelLoaded.store(0);
        g_pCableManager = nullptr;
        g_pMineManager = nullptr;
        options_fake::SetGameRenderer(nullptr);
        texture_test::RecordRendererTest::TearDown();
    }
};

TEST_F(CableMinePassTest, EachPassDrawsOnlyWithItsManagerAndTheCablesOnlyWithALevel) {
    CCableManager cables;
    CMineManager mines(&g_ItemTable);
    const struct {
        bool bLevel;
        bool bCables;
        bool bMines;
        int nCableSections;
        int nMineSections;
    } cases[] = {
        {false, true, true, 0, 1},
        {true, false, false, 0, 0},
        {true, true, true, 1, 1},
    };
    for (const auto& c : cases) {
        // Each row starts its counts afresh; without this the mine pass would show 2 in the third
        // row, its own call plus the one from the first.
        CProfiler::Reset();
        g_bLevelLoaded.store(c.bLevel ? 1 : 0);
        g_pCableManager = c.bCables ? &cables : nullptr;
        g_pMineManager = c.bMines ? &mines : nullptr;
        Render::RenderCable();
        Render::RenderMine();
        EXPECT_EQ(CableMineSectionCalls("Render::RenderCable"), c.nCableSections) << c.bLevel << c.bCables;
        EXPECT_EQ(CableMineSectionCalls("Render::RenderMine"), c.nMineSections) << c.bLevel << c.bMines;
    }
}

}  // namespace
