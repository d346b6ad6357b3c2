// What each pass hands its shaders and how the composites draw, read from the recording device:
// the constants, the sampled stages, the quads, the colours, the after-image's alternation and the
// keys the blur and the star composite read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "render/postprocess/tests/PostProcessTestSupport.h"
#include "soldier/chars/tests/SoldierKeyWindow.h"

namespace {

using postprocess_test::PostProcessFixture;

// The frame size that the expected values assume, and its quarter: 64 / 4 = 16 and 48 / 4 = 12.
// Sample offsets are fractions of a target's size, so these must agree with the size the fixture
// makes the chain for.
constexpr float kW = 64.0f, kH = 48.0f, kW4 = 16.0f, kH4 = 12.0f;

// Uses EXPECT and not ASSERT, so a wrong constant reports all its differing components at once. v
// must point at four floats.
void ExpectVec(const float* v, float x, float y, float z, float w, const char* szWhat) {
    EXPECT_FLOAT_EQ(v[0], x) << szWhat;
    EXPECT_FLOAT_EQ(v[1], y) << szWhat;
    EXPECT_FLOAT_EQ(v[2], z) << szWhat;
    EXPECT_FLOAT_EQ(v[3], w) << szWhat;
}

// Must match, byte for byte, the vertices the shader passes draw with: five packed floats, 20
// bytes a corner, the position in clip space.
struct CClipCorner {
    float x, y, z, u, v;
};

// Copies the recorded bytes into typed corners. The division drops an incomplete last vertex and a
// draw without vertices gives an empty vector, so a caller checks the size before it indexes.
std::vector<CClipCorner> ClipCorners(const platform::d3d::CDrawRecord& draw) {
    std::vector<CClipCorner> out(draw.upVertices.size() / sizeof(CClipCorner));
    if (!out.empty()) std::memcpy(out.data(), draw.upVertices.data(), out.size() * sizeof(CClipCorner));
    return out;
}

// Starts each test with the chain made, an empty log and an open scene, so draw 0 is the first
// draw the test itself causes.
class PostProcessPassesTest : public PostProcessFixture {
protected:
    void SetUp() override {
        PostProcessFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(MakeChain());
        // Must follow MakeChain: whatever was recorded while the chain was made would otherwise
        // shift the draw numbers the tests use.
        m_pLog->Clear();
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        // Reached only when BeginScene succeeded. gtest runs TearDown even after a fatal failure
        // in SetUp, and the flag keeps it from ending a scene that never began.
        m_bInScene = true;
    }
    void TearDown() override {
        // The scene ends before the base fixture takes down what it was drawn with.
        if (m_bInScene) (void)m_renderer.EndScene();
        PostProcessFixture::TearDown();
    }
    bool m_bInScene = false;
};

TEST_F(PostProcessPassesTest, TheBrightPassThresholdsTheSceneThenAveragesItIntoAQuarter) {
    ASSERT_EQ(PostProcess::RenderBrightPass(), 1);
    ASSERT_EQ(m_pLog->DrawCount(), 2u);
    ExpectVec(m_pLog->PixelConstantAtDraw(0, 0), 1.0f, 1.0f, 1.0f, 1.0f, "stage one c0");
    ExpectVec(m_pLog->PixelConstantAtDraw(0, 1), -0.5f, 0.0f, 0.0f, 0.0f, "stage one c1");
    ExpectVec(m_pLog->PixelConstantAtDraw(0, 2), 0.45f, 0.45f, 0.45f, 0.0f, "stage one c2");
    // The usual luminance weights; they sum to 1, so white keeps a brightness of 1.
    ExpectVec(m_pLog->PixelConstantAtDraw(0, 3), 0.3f, 0.59f, 0.11f, 0.0f, "stage one c3");
    // Zero offsets: the threshold stage samples the scene at one point and does no averaging.
    for (DWORD c = 0; c < 4; ++c) ExpectVec(m_pLog->VertexConstantAtDraw(0, c), 0, 0, 0, 0, "stage one offsets");
    EXPECT_EQ(m_pLog->StateAtDraw(0).state.rs[D3DRS_ALPHABLENDENABLE], FALSE);
    EXPECT_EQ(m_pLog->StateAtDraw(0).state.rs[D3DRS_ZENABLE], FALSE);
    EXPECT_EQ(m_pLog->StateAtDraw(0).state.rs[D3DRS_FOGENABLE], FALSE);
    // Stage two: half a full-size texel along each diagonal, the four samples averaged.
    const float a = 0.5f / kW, b = 0.5f / kH;
    // With the 64 x 48 frame a is 0.5 / 64 = 0.0078125 and b is 0.5 / 48, about 0.0104. The texel
    // is that of the full-size source, not of the quarter target drawn into.
    ExpectVec(m_pLog->VertexConstantAtDraw(1, 0), a, b, 0, 0, "stage two c0");
    ExpectVec(m_pLog->VertexConstantAtDraw(1, 1), -a, b, 0, 0, "stage two c1");
    ExpectVec(m_pLog->VertexConstantAtDraw(1, 2), a, -b, 0, 0, "stage two c2");
    ExpectVec(m_pLog->VertexConstantAtDraw(1, 3), -a, -b, 0, 0, "stage two c3");
    ExpectVec(m_pLog->PixelConstantAtDraw(1, 0), 0.0f, 0.25f, 0.0f, 0.0f, "stage two c0");
    // Clamping matters at the border: with wrapping, an offset past the edge would fetch texels
    // from the opposite side.
    for (DWORD s = 0; s < 5; ++s) {
        EXPECT_EQ(m_pLog->TexturesAtDraw(1)[s], PostProcess::g_Targets.pGlare->m_pTexture) << s;
        EXPECT_EQ(m_pLog->StateAtDraw(1).state.tss[s][D3DTSS_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_CLAMP));
    }
    // Afterwards: stages unbound and wrapping, pixel shader none, depth test and fog on.
    DWORD v = 0;
    // Asked of the device and not of the log, because the log's snapshots belong to draws and this
    // state is set after the last one.
    EXPECT_EQ(Dev()->GetTextureStageState(0, D3DTSS_ADDRESSU, &v), D3D_OK);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTADDRESS_WRAP));
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));
    // Starts at 1 so that the 0 expected below can only come from the device.
    DWORD dwPixel = 1;
    EXPECT_EQ(Dev()->GetPixelShader(&dwPixel), D3D_OK);
    EXPECT_EQ(dwPixel, 0u);
}

TEST_F(PostProcessPassesTest, BloomSamplesOneAndAHalfQuarterTexelsAlongTheDiagonals) {
    ASSERT_EQ(PostProcess::RenderBloom(0, 1), 1);
    ASSERT_EQ(m_pLog->DrawCount(), 1u);
    // 1.5 / 16 = 0.09375 and 1.5 / 12 = 0.125; both the source and the target are quarter size
    // here.
    const float a = 1.5f / kW4, b = 1.5f / kH4;
    ExpectVec(m_pLog->VertexConstantAtDraw(0, 0), a, b, 0, 0, "c0");
    ExpectVec(m_pLog->VertexConstantAtDraw(0, 3), -a, -b, 0, 0, "c3");
    ExpectVec(m_pLog->PixelConstantAtDraw(0, 0), 0.2f, 0.2f, 0.0f, 0.0f, "pixel c0");
    // The quad of a 16 x 12 target moves half a texel left and up: 1/16 across, 1/12 down.
    const std::vector<CClipCorner> corners = ClipCorners(m_pLog->Draw(0));
    ASSERT_EQ(corners.size(), 4u);
    // Clip space is 2 wide, so a texel of 16 is 2/16 and half of it 1/16: the left edge lies at
    // -1.0625 and the right at 0.9375. Clip y points up, so moving up adds 1/12.
    EXPECT_FLOAT_EQ(corners[0].x, -1.0f - 1.0f / kW4);
    EXPECT_FLOAT_EQ(corners[0].y, 1.0f + 1.0f / kH4);
    EXPECT_FLOAT_EQ(corners[3].x, 1.0f - 1.0f / kW4);
    EXPECT_FLOAT_EQ(corners[3].y, -1.0f + 1.0f / kH4);
    EXPECT_EQ(corners[0].u, 0.0f);
    EXPECT_EQ(corners[3].v, 1.0f);
    // A target index past the last quarter target is refused with -1, distinct from the 0 given
    // when the master switch is off.
    EXPECT_EQ(PostProcess::RenderBloom(0, 8), -1);
}

TEST_F(PostProcessPassesTest, StreakWeightsFallByPowersOfNineTenthsAndAreNormalised) {
    // One over the square root of two: the x and y parts of a unit step along a diagonal.
    const float d = 0.70710678f;
    // Each step is five times the one before. Samples at 0 to 4 steps, applied one pass after
    // another, reach 4 + 20 + 100 = 124 texels without gaps.
    for (int nStep : {1, 5, 25}) {
        const size_t k = m_pLog->DrawCount();
        ASSERT_EQ(PostProcess::RenderStarLine(0, 3, nStep, 1), 1);
        const float* c0 = m_pLog->PixelConstantAtDraw(k, 0);
        const float* c1 = m_pLog->PixelConstantAtDraw(k, 1);
        // The unnormalised weights are 1 for the centre and 0.9^(n * step) for sample n. For step
        // 1 they are 1, 0.9, 0.81, 0.729 and 0.6561, sum 4.0951, so the centre gets about 0.2442.
        double o = 1.0;
        for (int n = 1; n <= 4; ++n) o += std::pow(0.9, n * nStep);
        EXPECT_NEAR(c0[0], 1.0 / o, 1e-6) << nStep;
        for (int n = 1; n <= 4; ++n) {
            EXPECT_NEAR(c1[n - 1], std::pow(0.9, n * nStep) / o, 1e-6) << nStep << " sample " << n;
            // Sample n has its weight in component n - 1 of c1 and its offset in vertex constant n
            // - 1; the centre has only c0.
            const float* off = m_pLog->VertexConstantAtDraw(k, static_cast<DWORD>(n - 1));
            EXPECT_NEAR(off[0], n * nStep * d / kW4, 1e-6) << nStep;
            EXPECT_NEAR(off[1], n * nStep * d / kH4, 1e-6) << nStep;
        }
        // Weights summing to 1 leave an evenly lit area as bright as it was, whatever the step.
        EXPECT_NEAR(c0[0] + c1[0] + c1[1] + c1[2] + c1[3], 1.0, 1e-6) << nStep;
    }
}

TEST_F(PostProcessPassesTest, TheAfterImageAlternatesItsTargetsAndFadesByOneStepAFrame) {
    for (int nFrame = 0; nFrame < 3; ++nFrame) {
        // RenderAfterImage runs the two draws of the bright pass itself, so its own draw is the
        // third of each frame.
        const size_t k = m_pLog->DrawCount() + 2;  // after the bright pass
        ASSERT_EQ(PostProcess::RenderAfterImage(), 1);
        // The index flips before drawing: from 0 the frames write targets 7, 6, 7 and leave the
        // index at 1, 0, 1.
        const int nNow = nFrame % 2 == 0 ? 7 : 6;
        EXPECT_EQ(PostProcess::g_nAfterImageIndex, nNow - 6);
        const auto& textures = m_pLog->TexturesAtDraw(k);
        EXPECT_EQ(textures[0], PostProcess::g_Targets.pGlare->m_pTexture);
        // 13 - nNow is the other one of the pair, 6 for 7 and 7 for 6: the pass reads the previous
        // frame's result and never the target it draws into.
        EXPECT_EQ(textures[1], PostProcess::g_Targets.pQuarter[13 - nNow]->m_pTexture) << nFrame;
        EXPECT_EQ(m_pLog->RenderTargetAtDraw(k), PostProcess::TargetSurface(PostProcess::g_Targets.pQuarter[nNow])->m_pSurface)
            << nFrame;
        ExpectVec(m_pLog->PixelConstantAtDraw(k, 0), 0.9f, 0.25f, 0.0f, 0.0f, "c0");
        // Compared by bits to pin the exact float, -1/255 or about -0.00392: one level of an 8-bit
        // channel.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(postprocess_test::BitsOfFloat(m_pLog->PixelConstantAtDraw(k, 1)[i]), 0xBB808081u);
        EXPECT_EQ(m_pLog->StateAtDraw(k).state.rs[D3DRS_ALPHABLENDENABLE], FALSE);
        // With blending off these factors do not affect the draw; they are the standing pair that
        // the composites also put back.
        EXPECT_EQ(m_pLog->StateAtDraw(k).state.rs[D3DRS_SRCBLEND], static_cast<DWORD>(D3DBLEND_SRCALPHA));
        EXPECT_EQ(m_pLog->StateAtDraw(k).state.rs[D3DRS_DESTBLEND], static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    }
}

TEST_F(PostProcessPassesTest, BlurAndCameraImageHandTheirOffsetsAndColourWeights) {
    // No arrow is held, so the pass must hand this value on unchanged, in the last component of
    // pixel c0.
    g_fBlurMix = 0.375f;
    ASSERT_EQ(PostProcess::RenderBlur(), 1);
    // The four samples form a cross along the axes, not the diagonals of the bright pass: 1.5 / 64
    // = 0.0234375 across and 1.5 / 48 = 0.03125 down.
    ExpectVec(m_pLog->VertexConstantAtDraw(0, 0), 1.5f / kW, 0, 0, 0, "blur c0");
    ExpectVec(m_pLog->VertexConstantAtDraw(0, 1), -1.5f / kW, 0, 0, 0, "blur c1");
    ExpectVec(m_pLog->VertexConstantAtDraw(0, 2), 0, 1.5f / kH, 0, 0, "blur c2");
    ExpectVec(m_pLog->VertexConstantAtDraw(0, 3), 0, -1.5f / kH, 0, 0, "blur c3");
    ExpectVec(m_pLog->PixelConstantAtDraw(0, 0), 0.25f, 0.5f, 2.0f / 3.0f, 0.375f, "blur pixel c0");
    ExpectVec(m_pLog->PixelConstantAtDraw(0, 1), 0.3f, 0.59f, 0.11f, 0.15f, "blur pixel c1");
    EXPECT_EQ(m_pLog->StateAtDraw(0).state.rs[D3DRS_ALPHABLENDENABLE], TRUE);
    for (DWORD s = 0; s < 5; ++s) EXPECT_EQ(m_pLog->TexturesAtDraw(0)[s], PostProcess::g_Targets.pScene->m_pTexture);

    ASSERT_EQ(PostProcess::RenderCameraImage(), 1);
    // Three samples in a row: left, centre and right, with no vertical offset.
    ExpectVec(m_pLog->VertexConstantAtDraw(1, 0), -1.5f / kW, 0, 0, 0, "camera c0");
    ExpectVec(m_pLog->VertexConstantAtDraw(1, 1), 0, 0, 0, 0, "camera c1");
    ExpectVec(m_pLog->VertexConstantAtDraw(1, 2), 1.5f / kW, 0, 0, 0, "camera c2");
    ExpectVec(m_pLog->PixelConstantAtDraw(1, 3), 0.49f, 0.49f, 0.49f, 1.0f, "camera c3");
    ExpectVec(m_pLog->PixelConstantAtDraw(1, 4), 0.3f, 0.59f, 0.11f, 0.0f, "camera c4");
    ExpectVec(m_pLog->PixelConstantAtDraw(1, 5), 0, 0, 0, 0.5f, "camera c5");
    ExpectVec(m_pLog->PixelConstantAtDraw(1, 6), 0, 0, 0, 1.0f / 3.0f, "camera c6");
    EXPECT_EQ(m_pLog->StateAtDraw(1).state.rs[D3DRS_ALPHABLENDENABLE], FALSE);
    for (DWORD s = 0; s < 3; ++s) EXPECT_EQ(m_pLog->TexturesAtDraw(1)[s], PostProcess::g_Targets.pScene->m_pTexture);
    // The blur had the scene on this stage too, so null shows that its bindings do not leak into
    // the next pass.
    EXPECT_EQ(m_pLog->TexturesAtDraw(1)[3], nullptr);
}

TEST_F(PostProcessPassesTest, CompositesDrawTheirTargetsWithTheirColoursAndBlending) {
    // One row for each composite. The after-image row expects target 6 because the index is still
    // 0 here: nothing has rendered an after-image, and the composite itself does not flip it.
    const struct {
        const char* szWhat;
        std::int16_t (*pfnDraw)();
        std::vector<int> sources;  // quarter targets, -1 the camera image, -2 the blur
        // Alpha, red, green, blue from the top byte down. Star's 0x7F is about half, so its four
        // added streaks together amount to about twice one at full strength.
        std::uint32_t dwColour;
        DWORD dwBlend, dwSrc, dwDest;
    } cases[] = {
        {"glare", &PostProcess::DrawGlare, {1}, 0xFFFFFFFFu, TRUE, D3DBLEND_ONE, D3DBLEND_ONE},
        {"star", &PostProcess::DrawStar, {2, 3, 4, 5}, 0x7F7F7F7Fu, TRUE, D3DBLEND_ONE, D3DBLEND_ONE},
        {"after-image", &PostProcess::DrawAfterImage, {6}, 0xFFBFBFBFu, TRUE, D3DBLEND_ONE, D3DBLEND_ONE},
        {"camera image", &PostProcess::DrawCameraImage, {-1}, 0xFFFFFFFFu, FALSE, D3DBLEND_SRCALPHA,
         D3DBLEND_INVSRCALPHA},
        {"blur", &PostProcess::DrawBlur, {-2}, 0xFFFFFFFFu, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
    };
    for (const auto& c : cases) {
        const size_t k = m_pLog->DrawCount();
        ASSERT_EQ(c.pfnDraw(), 1) << c.szWhat;
        // One quad for each source; asserted because the loop below indexes that many draws.
        ASSERT_EQ(m_pLog->DrawCount(), k + c.sources.size()) << c.szWhat;
        for (size_t i = 0; i < c.sources.size(); ++i) {
            const int n = c.sources[i];
            CTexture* pSource = n == -1   ? PostProcess::g_Targets.pCameraImage
                                : n == -2 ? PostProcess::g_Targets.pBlur
                                          : PostProcess::g_Targets.pQuarter[n];
            EXPECT_EQ(m_pLog->TexturesAtDraw(k + i)[0], pSource->m_pTexture) << c.szWhat;
            EXPECT_EQ(QuadColour(k + i), c.dwColour) << c.szWhat;
            const auto& state = m_pLog->StateAtDraw(k + i).state;
            EXPECT_EQ(state.rs[D3DRS_ALPHABLENDENABLE], c.dwBlend) << c.szWhat;
            EXPECT_EQ(state.rs[D3DRS_SRCBLEND], c.dwSrc) << c.szWhat;
            EXPECT_EQ(state.rs[D3DRS_DESTBLEND], c.dwDest) << c.szWhat;
            EXPECT_EQ(state.rs[D3DRS_ZENABLE], FALSE) << c.szWhat;
            // Transformed position, diffuse colour and one texture coordinate set: 0x004 + 0x040 +
            // 0x100.
            EXPECT_EQ(state.fvf, 0x144u) << c.szWhat;
            if (n == -2) {
                // The texture's alpha alone: the mix the blur pass wrote.
                EXPECT_EQ(state.tss[0][D3DTSS_ALPHAOP], static_cast<DWORD>(D3DTOP_SELECTARG2));
                // SELECTARG2 passes its second argument through, so the quad's own alpha has no
                // part in the blend.
                EXPECT_EQ(state.tss[0][D3DTSS_ALPHAARG2], static_cast<DWORD>(D3DTA_TEXTURE));
            }
        }
        // Read from the device after the call: the additive composites must put the standing
        // factors back, or later alpha-blended drawing would add instead.
        EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA)) << c.szWhat;
        EXPECT_EQ(DeviceRenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA)) << c.szWhat;
        EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(TRUE)) << c.szWhat;
        EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE)) << c.szWhat;
    }
    // The full-screen quad covers the target from -0.5 to W - 0.5 and H - 0.5.
    const platform::d3d::CDrawRecord& quad = m_pLog->Draw(0);
    // Four position floats, a 4-byte colour and two coordinates make 28 bytes; the offsets below
    // rely on it.
    ASSERT_EQ(quad.nStride, 28u);
    float corner[4];
    // The last corner, at byte 84, is the bottom right one: 63.5 and 47.5. The half-pixel shift
    // lines texel centres up with pixel centres, which Direct3D 8 puts at whole coordinates.
    std::memcpy(corner, quad.upVertices.data() + 3 * 28, sizeof corner);
    EXPECT_EQ(corner[0], kW - 0.5f);
    EXPECT_EQ(corner[1], kH - 0.5f);
    std::memcpy(corner, quad.upVertices.data(), sizeof corner);
    EXPECT_EQ(corner[0], -0.5f);
    EXPECT_EQ(corner[1], -0.5f);
}

// Adds a key window to the open scene, for the code that reads held keys.
class PostProcessKeysTest : public PostProcessPassesTest {
protected:
    void SetUp() override {
        PostProcessPassesTest::SetUp();
        ASSERT_TRUE(m_keys.Open("KvPostProcessKeys"));
    }
    void TearDown() override {
        // Releases every key these tests hold, also when an ASSERT left a test early, so none
        // stays down for the next one.
        for (int vk : {int{VK_UP}, int{VK_DOWN}, int{'1'}}) m_keys.Release(vk);
        m_keys.Close();
        PostProcessPassesTest::TearDown();
    }
    soldier_test::SoldierKeyWindow m_keys;
};

TEST_F(PostProcessKeysTest, TheArrowsMoveTheBlurMixToExactlyOneAndZero) {
    // Makes one frame's step 0.3 / 4 = 0.075. Twenty frames move 1.5, more than the whole range,
    // so the mix must hit its limit.
    g_fFrameTime = 0.3f;
    m_keys.Hold(VK_UP);
    for (int n = 0; n < 20; ++n) ASSERT_EQ(PostProcess::RenderBlur(), 1);
    // Compared exactly: the mix has to be clamped to the limit, not merely come near it.
    EXPECT_EQ(g_fBlurMix, 1.0f);
    // The arrows are read only while the blur runs.
    (void)PostProcess::RenderGlare();
    EXPECT_EQ(g_fBlurMix, 1.0f);
    m_keys.Release(VK_UP);
    m_keys.Hold(VK_DOWN);
    ASSERT_EQ(PostProcess::RenderBlur(), 1);
    EXPECT_FLOAT_EQ(g_fBlurMix, 1.0f - 0.075f);
    // From 0.925 the mix needs 13 steps to pass zero; the remaining frames check that it stays
    // there.
    for (int n = 0; n < 20; ++n) ASSERT_EQ(PostProcess::RenderBlur(), 1);
    EXPECT_EQ(g_fBlurMix, 0.0f);
    // The last draw is the last blur's. The glare drawn in between makes a count of frames useless
    // as an index.
    const float* c0 = m_pLog->PixelConstantAtDraw(m_pLog->DrawCount() - 1, 0);
    EXPECT_EQ(c0[3], 0.0f);
}

TEST_F(PostProcessKeysTest, HoldingOneLeavesOutTheFirstStreakOnlyWhileHeld) {
    // Returns the stage 0 textures of the quads one DrawStar call draws, in order. It checks with
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    auto StreakSources = [this] {
        const size_t k = m_pLog->DrawCount();
        EXPECT_EQ(PostProcess::DrawStar(), 1);
        std::vector<const IDirect3DBaseTexture8*> out;
        for (size_t i = k; i < m_pLog->DrawCount(); ++i) out.push_back(m_pLog->TexturesAtDraw(i)[0]);
        return out;
    };
    const PostProcess::CTargets& t = PostProcess::g_Targets;
    m_keys.Hold('1');
    // The streak left out is quarter target 2; the others keep their order.
    EXPECT_EQ(StreakSources(), (std::vector<const IDirect3DBaseTexture8*>{
                                   t.pQuarter[3]->m_pTexture, t.pQuarter[4]->m_pTexture, t.pQuarter[5]->m_pTexture}));
    m_keys.Release('1');
    // All four are back at the next call: the key is read each time and does not act as a toggle.
    EXPECT_EQ(StreakSources().size(), 4u);
}

}  // namespace
