// The interface pass on the recording device: its states and the window manager's drawing with or
// without a level, nothing drawn while the interface is hidden or before the engine data, and the
// damage feedback over the windows.
#include <kv/d3d8/D3D8.h>

#include <cstring>

#include "engine/profiler/Profiler.h"
#include "engine/profiler/ProfilerNode.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/passes/RenderPasses.h"
#include "render/passes/tests/UiPassFakes.h"

namespace {

using UiCalls = std::vector<std::string>;

// Fixture for the interface pass. It starts each test with the pass able to draw, so a test only
// changes the one condition it is about. The pass reads globals instead of arguments, so SetUp
// gives each of them a known value and TearDown puts them back for the tests that follow.
class UiPassTest : public texture_test::RecordRendererTest {
protected:
    // The base SetUp runs first, then m_renderer is published as the game renderer that the pass
    // looks up. No level is loaded here, while engine data and interface are both on.
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        effects_test::SetGameRenderer(&m_renderer);
        ui_pass_fakes::Reset();
        CProfiler::Reset();
        m_fSavedFrameTime = g_fFrameTime;
        // The damage feedback fake prints the frame time with three decimals, so 0.025 appears in
        // the log as "DamageEffect.Render 0.025".
        g_fFrameTime = 0.025f;
        g_bLevelLoaded.store(0);
        g_bEngineDataLoaded.store(1);
        g_bShowInterface = 1;
    }
    // Undoes SetUp in reverse. The game renderer pointer is cleared before the base TearDown, so
    // that it never refers to a fixture already taken down.
    void TearDown() override {
        g_bEngineDataLoaded.store(0);
        g_bShowInterface = 1;
        g_fFrameTime = m_fSavedFrameTime;
        // Also drops the onCall hook, which may hold references to locals of a test body that has
        // ended.
        ui_pass_fakes::Reset();
        effects_test::SetGameRenderer(nullptr);
        texture_test::RecordRendererTest::TearDown();
    }
    // Whatever ran before the pass: textures bound, blending and alpha test off, depth and fog on.
    void DirtyStates() {
        (void)m_renderer.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        (void)m_renderer.SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        (void)m_renderer.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        (void)m_renderer.SetRenderState(D3DRS_FOGENABLE, TRUE);
        (void)m_renderer.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        (void)m_renderer.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
        // Forgets the calls made just above, so that later checks of the log see only what the
        // pass itself did.
        m_pLog->Clear();
    }
    // Adds up the calls of the "Render::RenderUI" sections directly under the profiler root; 0
    // when there is none. The sum covers one test only because SetUp resets the profiler.
    int UiSections() const {
        int n = 0;
        for (const CProfilerNode* p = CProfiler::GetRoot()->GetChild(); p != nullptr; p = p->GetSibling())
            if (std::strcmp(p->GetName(), "Render::RenderUI") == 0) n += p->GetCalls();
        return n;
    }

    float m_fSavedFrameTime = 0.0f;
};

TEST_F(UiPassTest, WithoutALevelTheWindowsAreDrawnOverTheirStates) {
    DirtyStates();
    // What the windows find when they draw.
    DWORD dwBlend = 0, dwTest = 0, dwZ = 1, dwFog = 1, dwDest = 0, dwAlphaArg = 0;
    // The fake appends its line before it runs the hook, so a size of 1 means the window drawing
    // is in progress. The later damage feedback call returns early and leaves the captured values
    // alone. Each captured variable starts at a value other than the expected one, so a hook that
    // never ran fails the checks.
    ui_pass_fakes::Get().onCall = [&] {
        if (ui_pass_fakes::Get().calls.size() != 1) return;
        dwBlend = DeviceRenderState(D3DRS_ALPHABLENDENABLE);
        dwTest = DeviceRenderState(D3DRS_ALPHATESTENABLE);
        dwZ = DeviceRenderState(D3DRS_ZENABLE);
        dwFog = DeviceRenderState(D3DRS_FOGENABLE);
        dwDest = DeviceRenderState(D3DRS_DESTBLEND);
        EXPECT_EQ(Dev()->GetTextureStageState(0, D3DTSS_ALPHAARG1, &dwAlphaArg), D3D_OK);
    };

    Render::RenderUI();

    // The order matters as well as the content: the damage feedback has to come after the windows
    // to lie over them.
    EXPECT_EQ(ui_pass_fakes::Get().calls, (UiCalls{"RenderAll", "DamageEffect.Render 0.025"}));
    EXPECT_EQ(ui_pass_fakes::Get().devices, (std::vector<CRenderer*>{&m_renderer, &m_renderer}));
    EXPECT_EQ(dwBlend, static_cast<DWORD>(TRUE));
    EXPECT_EQ(dwTest, static_cast<DWORD>(TRUE));
    EXPECT_EQ(dwZ, static_cast<DWORD>(D3DZB_FALSE));
    EXPECT_EQ(dwFog, static_cast<DWORD>(FALSE));
    EXPECT_EQ(dwDest, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(dwAlphaArg, static_cast<DWORD>(D3DTA_DIFFUSE));
    // The stages are cleared before anything is drawn.
    EXPECT_EQ(Calls("SetTexture"), 2u);
    // Afterwards: depth testing on, blending and alpha test off.
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHATESTENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(UiSections(), 1);
    // The profiler is back at its root, so the pass closed the section it opened.
    EXPECT_EQ(CProfiler::GetCurrent(), CProfiler::GetRoot());
}

struct HiddenUiCase {
    const char* szName;
    std::int16_t bEngineData;
    std::int16_t bShowInterface;
};

// Either flag at 0 is enough to stop the drawing. The last block turns both on again and expects a
// return of 1 with both calls, which shows that the flags alone held it back.
TEST_F(UiPassTest, HiddenInterfaceOrNoEngineDataDrawsNothing) {
    const HiddenUiCase cases[] = {
        {"interface hidden", 1, 0},
        {"before the engine data", 0, 1},
        {"both", 0, 0},
    };
    for (const HiddenUiCase& c : cases) {
        SCOPED_TRACE(c.szName);
        g_bEngineDataLoaded.store(c.bEngineData);
        g_bShowInterface = c.bShowInterface;
        ui_pass_fakes::Reset();
        DirtyStates();

        // The inner step returns 0 without a single device call; DirtyStates has just emptied the
        // log, so anything in it would come from this step.
        EXPECT_EQ(RenderScreenEffectsAndUI(), 0);
        EXPECT_TRUE(ui_pass_fakes::Get().calls.empty());
        EXPECT_TRUE(m_pLog->Calls().empty());

        // The pass around it still sets and puts back its states.
        Render::RenderUI();
        EXPECT_TRUE(ui_pass_fakes::Get().calls.empty());
        EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
        // DirtyStates turned fog on, so finding it off proves that the outer pass ran its state
        // changes although nothing was drawn.
        EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(FALSE));
    }
    g_bEngineDataLoaded.store(1);
    g_bShowInterface = 1;
    ui_pass_fakes::Reset();
    EXPECT_EQ(RenderScreenEffectsAndUI(), 1);
    EXPECT_EQ(ui_pass_fakes::Get().calls, (UiCalls{"RenderAll", "DamageEffect.Render 0.025"}));
}

// With no game renderer the pass leaves before it opens its profiler section, hence a count of 0.
TEST_F(UiPassTest, WithoutARendererNothingRuns) {
    effects_test::SetGameRenderer(nullptr);
    Render::RenderUI();
    EXPECT_TRUE(ui_pass_fakes::Get().calls.empty());
    EXPECT_EQ(UiSections(), 0);
}

}  // namespace
