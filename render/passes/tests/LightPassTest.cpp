// The light glows and the effect pass on the recording device: the glow triangles with depth
// testing off and the omni texture, the beam triangles after them with depth testing on, depth
// writes off and the spot texture; no draw for counts of 0; counts never reach past the array.
#include <kv/d3d8/D3D8.h>

#include <cstring>
#include <vector>

#include "engine/profiler/Profiler.h"
#include "engine/profiler/ProfilerNode.h"
#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/SpriteVertex.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/passes/RenderPasses.h"

namespace {

// Drives the light pass on a recording device and reads back what each draw was given. The fixture
// points the pass's globals at its own textures and vertex array, opens a scene, and undoes all of
// it afterwards. Frame sets the two triangle counts, clears the log and runs the pass, so a test
// sees that one call's draws, with the states and textures in force at each. The clamping of the
// counts is checked apart from the device, and a last test covers the effect pass's cull mode and
// profiler node.
class LightPassTest : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        effects_test::SetGameRenderer(&m_renderer);
        m_omni.Attach(NewDeviceTexture());
        m_spot.Attach(NewDeviceTexture());
        // The array has its full size, so a count up to the limit has real vertices behind it. It
        // is not resized later, which keeps the raw pointer taken from data() valid.
        m_vertices.assign(kLightGlowVertexCount, SpriteVertex{});
        g_LightGlowVertices = m_vertices.data();
        g_pOmniGlowTexture = &m_omni;
        g_pSpotGlowTexture = &m_spot;
        g_bLevelLoaded.store(1);
        ASSERT_EQ(Dev()->BeginScene(), D3D_OK);
    }
    // The globals point into this fixture, so they are cleared here, before its textures and
    // vertices are destroyed.
    void TearDown() override {
        (void)Dev()->EndScene();
        g_bLevelLoaded.store(0);
        g_nLightGlowTriangles = g_nLightBeamTriangles = 0;
        g_LightGlowVertices = nullptr;
        g_pOmniGlowTexture = g_pSpotGlowTexture = nullptr;
        effects_test::SetGameRenderer(nullptr);
        texture_test::RecordRendererTest::TearDown();
    }
    IDirect3DBaseTexture8* NewDeviceTexture() {
        IDirect3DTexture8* p = nullptr;
        EXPECT_EQ(Dev()->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &p), D3D_OK);
        return p;
    }
    void Frame(int nGlow, int nBeam) {
        g_nLightGlowTriangles = nGlow;
        g_nLightBeamTriangles = nBeam;
        m_pLog->Clear();
        Render::RenderLight();
    }

    CTexture m_omni;
    CTexture m_spot;
    std::vector<SpriteVertex> m_vertices;
};

TEST_F(LightPassTest, GlowsWithoutDepthThenBeamsWithoutDepthWrites) {
    Frame(4, 2);
    ASSERT_EQ(m_pLog->DrawCount(), 2u);
    const auto& glow = m_pLog->StateAtDraw(0).state;
    EXPECT_EQ(m_pLog->Draw(0).nPrimitives, 4u);
    EXPECT_EQ(m_pLog->Draw(0).type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(glow.rs[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_FALSE));
    EXPECT_EQ(glow.rs[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(TRUE));
    // A destination factor of one adds the glow to what is already there, so overlapping glows
    // give the same sum in either order.
    EXPECT_EQ(glow.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(glow.rs[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(glow.tss[0][D3DTSS_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(glow.fvf, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    EXPECT_EQ(m_pLog->TexturesAtDraw(0)[0], m_omni.m_pTexture);
    EXPECT_EQ(m_pLog->TexturesAtDraw(0)[1], nullptr);

    const auto& beam = m_pLog->StateAtDraw(1).state;
    EXPECT_EQ(m_pLog->Draw(1).nPrimitives, 2u);
    EXPECT_EQ(beam.rs[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_TRUE));
    // Depth testing without writing lets nearer geometry hide a beam, while the beam hides nothing
    // drawn after it.
    EXPECT_EQ(beam.rs[D3DRS_ZWRITEENABLE], static_cast<DWORD>(FALSE));
    EXPECT_EQ(beam.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_ONE));
    EXPECT_EQ(m_pLog->TexturesAtDraw(1)[0], m_spot.m_pTexture);

    // Put back: depth writes, the usual blend, wrapping.
    EXPECT_EQ(DeviceRenderState(D3DRS_ZWRITEENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(DeviceRenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    // 0 is not a D3DTADDRESS value, so a failed read cannot pass for the wrapping mode.
    DWORD dwAddress = 0;
    EXPECT_EQ(Dev()->GetTextureStageState(0, D3DTSS_ADDRESSV, &dwAddress), D3D_OK);
    EXPECT_EQ(dwAddress, static_cast<DWORD>(D3DTADDRESS_WRAP));
}

struct GlowCountCase {
    const char* szName;
    int nGlow, nBeam;
    size_t nDraws;
    UINT nFirstPrimitives;  // of the first draw, when there is one
};

TEST_F(LightPassTest, CountsOfZeroDrawNothingOfTheirKind) {
    const GlowCountCase cases[] = {
        {"nothing", 0, 0, 0, 0},
        {"negative counts", -3, -1, 0, 0},
        {"glows only", 6, 0, 1, 6},
        {"beams only", 0, 2, 1, 2},
    };
    for (const GlowCountCase& c : cases) {
        SCOPED_TRACE(c.szName);
        Frame(c.nGlow, c.nBeam);
        ASSERT_EQ(m_pLog->DrawCount(), c.nDraws);
        // With a single draw the texture tells which kind it was: omni when there were glows, spot
        // otherwise.
        if (c.nDraws == 1) {
            EXPECT_EQ(m_pLog->Draw(0).nPrimitives, c.nFirstPrimitives);
            EXPECT_EQ(m_pLog->TexturesAtDraw(0)[0], c.nGlow > 0 ? m_omni.m_pTexture : m_spot.m_pTexture);
        }
    }
    // Without a level or an array nothing at all happens.
    g_bLevelLoaded.store(0);
    // These counts gave two draws above, so an empty log can only come from the missing level.
    // Calls() also covers state changes, not just draws.
    Frame(4, 2);
    EXPECT_TRUE(m_pLog->Calls().empty());
    g_bLevelLoaded.store(1);
    g_LightGlowVertices = nullptr;
    Frame(4, 2);
    EXPECT_TRUE(m_pLog->Calls().empty());
}

struct ClampCase {
    int nGlow, nBeam, nExpectedGlow, nExpectedBeam;
};

TEST(LightPassCounts, NeverReachPastTheArray) {
    // The limit in whole triangles, three vertices each; the division drops a remainder.
    constexpr int kMax = kLightGlowVertexCount / 3;
    // Glows are served first and beams get what is left: with kMax - 2 glows, 10 beams shrink to
    // 2. Negative counts become 0. In the last row the two counts add up to 2^31, more than an int
    // holds, so a plain sum would overflow.
    const ClampCase cases[] = {
        {4, 2, 4, 2},
        {kMax, 0, kMax, 0},
        {kMax + 5, 7, kMax, 0},
        {kMax - 2, 10, kMax - 2, 2},
        {-1, kMax + 1, 0, kMax},
        {1 << 30, 1 << 30, kMax, 0},
    };
    for (const ClampCase& c : cases) {
        const RenderPass::GlowTriangles t = RenderPass::ClampGlowTriangles(c.nGlow, c.nBeam);
        EXPECT_EQ(t.nGlow, c.nExpectedGlow) << c.nGlow << " " << c.nBeam;
        EXPECT_EQ(t.nBeam, c.nExpectedBeam) << c.nGlow << " " << c.nBeam;
    }
}

// Culling is first set to something else, so finding it off proves that the pass did it. The
// profiler is reset so that the root's child is this pass's node, and the current node must be the
// root again, which shows the scope was closed.
TEST_F(LightPassTest, TheEffectPassLeavesCullingOff) {
    (void)m_renderer.SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    CProfiler::Reset();
    Render::RenderEffect();
    EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
    const CProfilerNode* pNode = CProfiler::GetRoot()->GetChild();
    ASSERT_NE(pNode, nullptr);
    EXPECT_STREQ(pNode->GetName(), "Render::RenderEffect");
    EXPECT_EQ(CProfiler::GetCurrent(), CProfiler::GetRoot());
}

}  // namespace
