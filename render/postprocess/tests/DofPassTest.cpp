// The depth-of-field passes on the recording device at 1024 x 768 with the project's shaders: the
// Gaussian constants, targets and samples of each pass; the down-sample and blur sequence; the depth
// target's locked lookup stage, its nine passes and the main-scene flag; a muzzle flash drawn once
// a frame; the composite and its fallback to the sharp scene; the focus strip; a target that cannot
// be set; and nothing at all with the master switch off.
#include <kv/d3d8/D3D8.h>
#include <kv/testing/MessageBoxRecorder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/math/Matrix4.h"
#include "engine/profiler/Profiler.h"
#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "Collision/scene/SceneHirerachyTree.h"
#include "game/leveldata/LevelDrawables.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/StaticObjectRenderer.h"
#include "models/terrain/Terrain.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "render/effects/SpritePack.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/passes/RenderPasses.h"
#include "render/passes/tests/PassTestSupport.h"
#include "render/passes/tests/fakes/PassFakes.h"
#include "render/postprocess/DepthOfField.h"
#include "render/postprocess/PostProcessShaders.h"
#include "render/postprocess/PostProcessTargets.h"
#include "render/postprocess/tests/DofTestSupport.h"
#include "engine/services/CharData.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierSlots.h"

namespace {

using PostProcess::g_Targets;

// Size of the scene target, and of the back buffer unless a test changes it. Several expected
// values below repeat 1024, 768 and the halved 512 and 384 as literals, so a new size here has to
// be carried into those by hand.
constexpr UINT kW = 1024;
constexpr UINT kH = 768;

// Vertex of the shader-driven quads: five floats, 20 bytes, with the position already in clip
// space. The tests read the Gaussian combine and the composite through it.
struct ClipVertex {
    float x, y, z, u, v;
};
// Vertex of the fixed-function screen quads: 16 bytes of position with rhw, 4 of colour and 8 of
// texture coordinates give the 28-byte stride that the focus strip test expects.
struct ScreenVertex {
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};

// Reads the recorded user-pointer bytes back as typed vertices. The division drops a partial
// vertex at the end, so a wrong vertex type shows up in the count: four 28-byte vertices are 112
// bytes and would come back as five of 20 bytes. That is why callers assert a size of 4 before
// they index the result.
template <class Vertex>
std::vector<Vertex> VerticesOf(const platform::d3d::CDrawRecord& draw) {
    std::vector<Vertex> out(draw.upVertices.size() / sizeof(Vertex));
    // An empty vector may hand out a null pointer, which memcpy must not get even for zero bytes.
    if (!out.empty()) std::memcpy(out.data(), draw.upVertices.data(), out.size() * sizeof(Vertex));
    return out;
}

// Puts the chain's shaders and targets on a recording device and opens a scene, so a test can call
// one pass and then read from the log what was bound at each draw. The passes take their inputs
// from globals, which is why SetUp fills them and TearDown puts them back for the next test.
class DofPassTest : public texture_test::RecordRendererFixture<datafs_test::InstallFixture> {
protected:
    using Base = texture_test::RecordRendererFixture<datafs_test::InstallFixture>;

    // The shader files are written into the tree before Install, and the game renderer is set
    // before the chain loads its shaders and makes its targets. The helpers are wrapped in
    // ASSERT_NO_FATAL_FAILURE because a fatal assertion inside a helper leaves just that helper;
    // without the wrapper SetUp would run on with half a chain.
    void SetUp() override {
        Base::SetUp();
        ASSERT_NO_FATAL_FAILURE(dof_test::WriteChainShaders(m_tree));
        Install();
        effects_test::SetGameRenderer(&m_renderer);
        m_renderer.m_d3dsdBackBuffer.Width = kW;
        m_renderer.m_d3dsdBackBuffer.Height = kH;
        ASSERT_NO_FATAL_FAILURE(m_chain.LoadShaders());
        ASSERT_NO_FATAL_FAILURE(m_chain.MakeTargets(kW, kH));
        g_bPostProcessAvailable = 1;
        m_fSavedScale = g_fDofBlurScale;
        // Pinned because the expected sample offsets are worked out with a factor of 0.65.
        g_fDofBlurScale = 0.65f;
        pass_fakes::Reset();
        CProfiler::Reset();
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        // Drops what the set-up itself recorded, so that draw 0 is the first draw of the test and
        // an untouched log is really empty.
        m_pLog->Clear();
    }
    // Also resets globals that just the derived fixture sets, such as the level flag and the
    // sprite pack, since that fixture ends by calling this one. The chain is released while the
    // game renderer is still set, and the base fixture goes last.
    void TearDown() override {
        (void)m_renderer.EndScene();
        g_fDofBlurScale = m_fSavedScale;
        g_bPostProcessAvailable = 0;
        g_bLevelLoaded.store(0);
        g_bMainScenePass = 1;
        g_pSpritePack = nullptr;
        CharData::Clear();
        pass_fakes::Reset();
        m_chain.Release();
        effects_test::SetGameRenderer(nullptr);
        Base::TearDown();
    }

    // Gives the device surface behind a target for comparison with a recorded render target. A
    // target without a kept surface yields null; the test has then already failed through the
    // EXPECT, so two nulls that compare equal cannot hide it.
    static const IDirect3DSurface8* SurfaceOf(CTexture* pTexture) {
        const CSurface* pKept = PostProcess::TargetSurface(pTexture);
        EXPECT_NE(pKept, nullptr);
        return pKept != nullptr ? pKept->m_pSurface : nullptr;
    }
    static const IDirect3DBaseTexture8* Tex(CTexture* pTexture) { return pTexture->m_pTexture; }
    // S(0) takes the down-sampled scene, and S(1) and S(2) take the two one-sided halves of each
    // Gaussian call. S(0) is reused as a target later in the sequence.
    static CTexture* S(int n) { return g_Targets.pHalf[n]; }
    // The two blurs that the composite reads: P(0) on stage 1 and P(1) on stage 2.
    static CTexture* P(int n) { return g_Targets.pDofBlur[n]; }
    static CTexture* Scene() { return g_Targets.pScene; }
    static CTexture* DepthTarget() { return g_Targets.pDofDepth; }
    // Asks the device and not the renderer, so the answer shows what really got through the
    // renderer's locks.
    DWORD StageState(DWORD dwStage, D3DTEXTURESTAGESTATETYPE type) {
        DWORD v = 0;
        EXPECT_EQ(Dev()->GetTextureStageState(dwStage, type, &v), D3D_OK);
        return v;
    }
    // GetTexture adds a reference, which is given back at once; the returned pointer serves for
    // comparison and does not keep the texture alive.
    const IDirect3DBaseTexture8* BoundTexture(DWORD dwStage) {
        IDirect3DBaseTexture8* p = nullptr;
        EXPECT_EQ(Dev()->GetTexture(dwStage, &p), D3D_OK);
        if (p != nullptr) p->Release();
        return p;
    }
    // The tolerance is absolute and has to be this small because the offsets are: the first
    // horizontal one is about 0.000424, so a looser bound such as 1e-3 would accept zero in its
    // place.
    static void ExpectConstant(const float* pGot, std::array<float, 4> expected, const char* szWhat) {
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(pGot[i], expected[static_cast<std::size_t>(i)], 1e-7f) << szWhat << "[" << i << "]";
    }

    float m_fSavedScale = 0.0f;
    dof_test::ChainResources m_chain;
};

// One row of the Gaussian test. Exactly one of fx and fy is non-zero in each row and picks the
// axis; fScale stretches the step, 0.5 for the narrow pair and 1.5 for the wide one.
struct GaussianCase {
    const char* szName;
    float fScale, fx, fy;
};

TEST_F(DofPassTest, GaussianPassesSetTheirConstantsTargetsAndSamples) {
    const float k = 0.65f;
    const GaussianCase cases[] = {
        {"horizontal", 0.5f, k, 0.0f},
        {"vertical", 0.5f, 0.0f, k},
        {"wide horizontal", 1.5f, k, 0.0f},
        {"wide vertical", 1.5f, 0.0f, k},
    };
    for (const GaussianCase& c : cases) {
        SCOPED_TRACE(c.szName);
        m_pLog->Clear();
        // One call makes three draws: two one-sided passes from S(0) into S(1) and S(2), then a
        // combine of the source and both halves into P(1).
        ASSERT_EQ(PostProcess::GaussianBlurPass(P(1), S(0), c.fScale, c.fx, c.fy), 1);
        ASSERT_EQ(m_pLog->DrawCount(), 3u);
        // One step in texture units along the pass's axis: W and H of the full target.
        const float sx = c.fScale * c.fx / 1024.0f;
        const float sy = c.fScale * c.fy / 768.0f;
        // Sample distances in steps from the centre. In the horizontal case a step is 0.5 x 0.65 =
        // 0.325 texels of the full-size target, so the first offset is 1.3366 x 0.325 = 0.434
        // texels, or 0.434 / 1024 = 0.000424 in u. The wide case triples each of them.
        const float steps[3] = {1.3366f, 3.4295f, 5.4264f};
        for (size_t pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "pass 1" : "pass 2, negated");
            // The second pass mirrors the offsets of the first, so that the two together cover
            // both sides of the centre.
            const float sign = pass == 0 ? 1.0f : -1.0f;
            EXPECT_EQ(m_pLog->RenderTargetAtDraw(pass), SurfaceOf(S(1 + static_cast<int>(pass))));
            EXPECT_EQ(m_pLog->ShadersAtDraw(pass)[0], g_dwGaussianVertexShader);
            EXPECT_EQ(m_pLog->ShadersAtDraw(pass)[1], g_dwGaussianOneSidedPixelShader);
            ExpectConstant(m_pLog->VertexConstantAtDraw(pass, 0), {0, 0, 0, 0}, "vs c0");
            ExpectConstant(m_pLog->VertexConstantAtDraw(pass, 1), {0, 0, 0, 0}, "vs c1");
            for (DWORD n = 0; n < 3; ++n)
                ExpectConstant(m_pLog->VertexConstantAtDraw(pass, 2 + n),
                               {sign * steps[n] * sx, sign * steps[n] * sy, 0, 0}, "vs c2-c4");
            ExpectConstant(m_pLog->VertexConstantAtDraw(pass, 5), {0, 0, 0, 0}, "vs c5");
            ExpectConstant(m_pLog->PixelConstantAtDraw(pass, 0), {1, 1, 1, 1.0f / 256.0f}, "ps c0");
            ExpectConstant(m_pLog->PixelConstantAtDraw(pass, 5), {0.92f, 0.85f, 0.6f, 0.4f}, "ps c5");
            ExpectConstant(m_pLog->PixelConstantAtDraw(pass, 6), {1.0f / 2.77f, 0, 0, 0}, "ps c6");
            // The same source sits on four stages, since a single draw takes its samples at
            // several offsets and each stage has its own coordinates.
            for (size_t s = 0; s < 4; ++s) EXPECT_EQ(m_pLog->TexturesAtDraw(pass)[s], Tex(S(0))) << "stage " << s;
            // These are the states during the draw; the checks after the loop look at what the
            // pass leaves on the device.
            EXPECT_EQ(m_pLog->StateAtDraw(pass).state.rs[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_FALSE));
            EXPECT_EQ(m_pLog->StateAtDraw(pass).state.rs[D3DRS_FOGENABLE], static_cast<DWORD>(FALSE));
        }
        SCOPED_TRACE("pass 3");
        EXPECT_EQ(m_pLog->RenderTargetAtDraw(2), SurfaceOf(P(1)));
        EXPECT_EQ(m_pLog->ShadersAtDraw(2)[1], g_dwGaussianCombinePixelShader);
        // Constants stay on the device until they are overwritten. Offsets left from pass 2 would
        // shift the images against each other in the combine.
        for (DWORD n = 1; n <= 4; ++n) ExpectConstant(m_pLog->VertexConstantAtDraw(2, n), {0, 0, 0, 0}, "vs c1-c4");
        ExpectConstant(m_pLog->PixelConstantAtDraw(2, 5), {0.5f, 0.5f, 0, 0}, "ps c5");
        EXPECT_EQ(m_pLog->TexturesAtDraw(2)[0], Tex(S(0)));
        EXPECT_EQ(m_pLog->TexturesAtDraw(2)[1], Tex(S(1)));
        EXPECT_EQ(m_pLog->TexturesAtDraw(2)[2], Tex(S(2)));
        // Stage 3 still held the source in pass 2, so this shows that it was unbound and not
        // merely unused.
        EXPECT_EQ(m_pLog->TexturesAtDraw(2)[3], nullptr);
        // The clip-space quad half a pixel of the 512 x 384 target left and up.
        const auto quad = VerticesOf<ClipVertex>(m_pLog->Draw(2));
        // Corner 0 is the top left and corner 3 the bottom right. Clip space is 2 units wide, so a
        // pixel of a 512-wide target is 2 / 512 and half of one is 1 / 512, which puts the left
        // edge at -1.00195. Direct3D 8 needs this shift to line texels up with pixels; y grows
        // upwards, so moving up adds 1 / 384.
        ASSERT_EQ(quad.size(), 4u);
        EXPECT_FLOAT_EQ(quad[0].x, -1.0f - 1.0f / 512.0f);
        EXPECT_FLOAT_EQ(quad[3].x, 1.0f - 1.0f / 512.0f);
        EXPECT_FLOAT_EQ(quad[0].y, 1.0f + 1.0f / 384.0f);
        EXPECT_FLOAT_EQ(quad[3].y, -1.0f + 1.0f / 384.0f);
        EXPECT_EQ(quad[0].u, 0.0f);
        EXPECT_EQ(quad[3].u, 1.0f);
        EXPECT_EQ(quad[3].v, 1.0f);
        // Afterwards: no texture on stages 0-4, depth test and fog on, no pixel shader.
        for (DWORD s = 0; s < 5; ++s) EXPECT_EQ(BoundTexture(s), nullptr) << "stage " << s;
        EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
        EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));
        IDirect3DDevice8* pDev = Dev();
        // Starts as non-zero so that a query which wrote nothing could not pass for "no pixel
        // shader".
        DWORD dwPixel = 1;
        EXPECT_EQ(pDev->GetPixelShader(&dwPixel), D3D_OK);
        EXPECT_EQ(dwPixel, 0u);
    }
}

// Walks the whole sequence by draw index: one down-sample and four Gaussian calls of three draws
// each, 1 + 4 x 3 = 13.
TEST_F(DofPassTest, BlurSequenceDownsamplesThenBlursTwiceIntoP0AndP1) {
    ASSERT_EQ(PostProcess::RenderDepthOfField(), 1);
    // No level: the depth target is cleared and drawn into by no pass.
    ASSERT_EQ(m_pLog->DrawCount(), 13u);
    EXPECT_EQ(m_pLog->RenderTargetAtDraw(0), SurfaceOf(S(0)));
    EXPECT_EQ(m_pLog->TexturesAtDraw(0)[0], Tex(Scene()));
    EXPECT_EQ(m_pLog->TexturesAtDraw(0)[1], Tex(DepthTarget()));
    EXPECT_EQ(m_pLog->ShadersAtDraw(0)[0], g_dwSamplerVertexShader);
    EXPECT_EQ(m_pLog->ShadersAtDraw(0)[1], g_dwSamplerPixelShader);
    EXPECT_EQ(m_pLog->StateAtDraw(0).state.rs[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(FALSE));
    struct Step {
        CTexture* pTarget;
        CTexture* pSource;
        float fx, fy;  // one step, full size
    };
    const float k = 0.65f;
    // Each call feeds the next. The narrow pair goes S(0), P(1), P(0), with P(1) as a stopover;
    // the wide pair starts from that result and goes P(0), S(0), P(1). P(0) therefore ends with
    // the narrow blur and P(1) with the wider one on top of it. Swapping the order would overwrite
    // a texture that is still to be read.
    const Step steps[] = {
        {P(1), S(0), 0.5f * k / kW, 0.0f},
        {P(0), P(1), 0.0f, 0.5f * k / kH},
        {S(0), P(0), 1.5f * k / kW, 0.0f},
        {P(1), S(0), 0.0f, 1.5f * k / kH},
    };
    for (size_t n = 0; n < 4; ++n) {
        SCOPED_TRACE("Gaussian call " + std::to_string(n + 1));
        // Draw 0 is the down-sample, so call 1 owns draws 1 to 3 and call 4 draws 10 to 12.
        const size_t first = 1 + 3 * n;
        EXPECT_EQ(m_pLog->RenderTargetAtDraw(first), SurfaceOf(S(1)));
        EXPECT_EQ(m_pLog->RenderTargetAtDraw(first + 1), SurfaceOf(S(2)));
        EXPECT_EQ(m_pLog->RenderTargetAtDraw(first + 2), SurfaceOf(steps[n].pTarget));
        EXPECT_EQ(m_pLog->TexturesAtDraw(first)[0], Tex(steps[n].pSource));
        EXPECT_EQ(m_pLog->TexturesAtDraw(first + 2)[0], Tex(steps[n].pSource));
        // The first offset is enough to tell axis and width apart; the constants of a single call
        // are checked in full in the Gaussian test.
        ExpectConstant(m_pLog->VertexConstantAtDraw(first, 2), {1.3366f * steps[n].fx, 1.3366f * steps[n].fy, 0, 0},
                       "vs c2");
        for (size_t k2 = first; k2 < first + 3; ++k2) {
            const auto& state = m_pLog->StateAtDraw(k2).state;
            EXPECT_EQ(state.rs[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(FALSE));
            // With wrapping, samples past the border would bring in colour from the opposite edge
            // of the picture. The loop after this one checks that wrapping is back when the
            // sequence ends.
            for (DWORD s = 0; s < 3; ++s) {
                EXPECT_EQ(state.tss[s][D3DTSS_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_CLAMP)) << s;
                EXPECT_EQ(state.tss[s][D3DTSS_ADDRESSV], static_cast<DWORD>(D3DTADDRESS_CLAMP)) << s;
            }
        }
    }
    for (DWORD s = 0; s < 3; ++s) {
        EXPECT_EQ(StageState(s, D3DTSS_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_WRAP)) << s;
        EXPECT_EQ(StageState(s, D3DTSS_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_WRAP)) << s;
    }
}

// A level (an empty terrain, sky and static objects) with one soldier in third person whose two
// muzzle flashes show, and a sprite pack.
class DofDepthTargetTest : public DofPassTest {
protected:
    // The globals point at members of this fixture, and the level flag is raised last, when what
    // the passes look up is in place. The soldier's slot number, 5, comes back in the recorded
    // call "Char.Render 5".
    void SetUp() override {
        DofPassTest::SetUp();
        g_pTerrain = &m_terrain;
        g_pSkyBox = &m_sky;
        g_pSceneTree = &m_tree;
        g_pStaticObjectRenderer = &m_statics;
        CharData::Clear();
        soldier_list::Slots()[5] = std::make_unique<CChar>();
        CChar& soldier = *soldier_list::SoldierAt(5);
        soldier.m_nView = CChar::kViewThirdPerson;
        for (auto& pFlash : soldier.m_pMuzzleFlash) {
            pFlash = CChar::MuzzleFlashPtr(new CMuzzleFlash, [](CMuzzleFlash* p) { delete p; });
            pFlash->m_bActive = true;
        }
        g_pSpritePack = &m_pack;
        effects_test::LookDownZ(m_renderer);
        // A mark, not a real perspective: the lookup test reads it back from the device to show
        // that the projection came from the renderer's own matrix.
        m_renderer.m_matProj.m[0][0] = 0.75f;
        g_bLevelLoaded.store(1);
    }
    // The scene globals are cleared while the members they point at still exist; the base fixture
    // clears the sprite pack's.
    void TearDown() override {
        g_pTerrain = nullptr;
        g_pSkyBox = nullptr;
        g_pSceneTree = nullptr;
        g_pStaticObjectRenderer = nullptr;
        effects_test::ClearView();
        DofPassTest::TearDown();
    }
    CSpritePack m_pack{64, 96};
    CTerrain m_terrain;
    CStandardMesh m_skyMesh;
    // Takes the mesh's address, so the mesh is declared first and is destroyed after the object.
    CStandardMeshObject m_sky{&m_skyMesh};
    // Hides the base fixture's member of the same name, to which the shader files are written.
    // Inside this class m_tree means the scene tree.
    CSceneHirerachyTree m_tree;
    CStaticObjectRenderer m_statics;
};

TEST_F(DofDepthTargetTest, LocksTheLookupStageDrawsTheNinePassesAndRestoresTheStates) {
    // What the hook reads while the passes run. The start values differ from the expected ones,
    // for example -1 for lock counts and 1 for fog, so a field that was not filled in fails its
    // check.
    struct Seen {
        int nTextureLock = -1, nStageLock = -1, nPassLocks = -1, nMainScene = -1;
        DWORD passColorOp = 0, passColorArg1 = 0, passAlphaOp = 0;
        D3DMATRIX texture{};
        DWORD tci = 0, ttff = 0, colorOp = 0, colorArg2 = 0, alphaOp = 0, alphaArg1 = 0, fog = 1, addressU = 0;
        const IDirect3DBaseTexture8* pStage2 = nullptr;
        bool bKeptAgainstAPass = false;
        bool bSeen = false;
    } seen;
    // The lookup states exist just for the duration of the call, so they are sampled from inside
    // it, at the moment the fake cable pass reports in. That is after the sky, which the fog check
    // relies on.
    pass_fakes::Get().onRecord = [&](const std::string& call) {
        if (call != "Cable") return;
        seen.bSeen = true;
        seen.nTextureLock = m_renderer.m_nTextureLock[2];
        seen.nStageLock = m_renderer.m_nStageStateLock[2];
        // Both locks of stage 1 in one number; one of each makes the expected 2.
        seen.nPassLocks = m_renderer.m_nTextureLock[1] + m_renderer.m_nStageStateLock[1];
        seen.passColorOp = StageState(1, D3DTSS_COLOROP);
        seen.passColorArg1 = StageState(1, D3DTSS_COLORARG1);
        seen.passAlphaOp = StageState(1, D3DTSS_ALPHAOP);
        seen.nMainScene = g_bMainScenePass;
        EXPECT_EQ(Dev()->GetTransform(D3DTS_TEXTURE2, &seen.texture), D3D_OK);
        seen.tci = StageState(2, D3DTSS_TEXCOORDINDEX);
        seen.ttff = StageState(2, D3DTSS_TEXTURETRANSFORMFLAGS);
        seen.colorOp = StageState(2, D3DTSS_COLOROP);
        seen.colorArg2 = StageState(2, D3DTSS_COLORARG2);
        seen.alphaOp = StageState(2, D3DTSS_ALPHAOP);
        seen.alphaArg1 = StageState(2, D3DTSS_ALPHAARG1);
        seen.addressU = StageState(2, D3DTSS_ADDRESSU);
        seen.fog = DeviceRenderState(D3DRS_FOGENABLE);
        seen.pStage2 = BoundTexture(2);
        // A pass that tries to change stage 2 is held off by the locks.
        (void)m_renderer.SetTexture(2, nullptr);
        (void)m_renderer.SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
        // Compares against the values taken a few lines above, so those have to be read before the
        // two attempted changes.
        seen.bKeptAgainstAPass = BoundTexture(2) == seen.pStage2 && StageState(2, D3DTSS_COLOROP) == seen.colorOp;
    };
    ASSERT_EQ(PostProcess::RenderDepthTarget(), 1);
    // The hook refers to locals of this test and must not outlive them.
    pass_fakes::Get().onRecord = nullptr;

    ASSERT_TRUE(seen.bSeen);
    EXPECT_EQ(seen.nTextureLock, 1);
    EXPECT_EQ(seen.nStageLock, 1);
    // Stage 1 passes the colour on, locked as well, so that the lookup stage is always reached.
    EXPECT_EQ(seen.nPassLocks, 2);
    EXPECT_EQ(seen.passColorOp, static_cast<DWORD>(D3DTOP_SELECTARG1));
    EXPECT_EQ(seen.passColorArg1, static_cast<DWORD>(D3DTA_CURRENT));
    EXPECT_EQ(seen.passAlphaOp, static_cast<DWORD>(D3DTOP_SELECTARG1));
    EXPECT_EQ(seen.nMainScene, 0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Direct3D multiplies row vectors, so the entry in row 2, column 0 carries
            // camera-space z into u. A point at depth 1250 gets u = 0.5; one at 5000 gets 2.0,
            // which the clamped addressing holds at the last texel.
            const float expected = (i == 2 && j == 0) ? 1.0f / 2500.0f : (i == 3 && j == 3) ? 1.0f : 0.0f;
            EXPECT_EQ(seen.texture.m[i][j], expected) << "u = depth / 2500: " << i << j;
        }
    // The coordinates are generated from the camera-space position, so fixed-function geometry
    // needs no texture coordinates of its own for the lookup.
    EXPECT_EQ(seen.tci, D3DTSS_TCI_CAMERASPACEPOSITION);
    EXPECT_EQ(seen.ttff, static_cast<DWORD>(D3DTTFF_COUNT3));
    // Colour is replaced by the lookup's, whatever the earlier stages produced, while alpha is
    // handed through, so alpha tests and blending still follow the textures of the pass itself.
    EXPECT_EQ(seen.colorOp, static_cast<DWORD>(D3DTOP_SELECTARG2));
    EXPECT_EQ(seen.colorArg2, static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(seen.alphaOp, static_cast<DWORD>(D3DTOP_SELECTARG1));
    EXPECT_EQ(seen.alphaArg1, static_cast<DWORD>(D3DTA_CURRENT));
    EXPECT_EQ(seen.addressU, static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(seen.fog, static_cast<DWORD>(FALSE)) << "fog off after the sky";
    EXPECT_EQ(seen.pStage2, Tex(g_Targets.pFocusLookup));
    EXPECT_TRUE(seen.bKeptAgainstAPass);

    // The passes in their order: those that record, and each section once.
    const auto& calls = pass_fakes::Get().calls;
    // Position of a call in the record, or the size of the record when the call is absent.
    auto at = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    const auto nCable = at("Cable");
    const auto nPhysic = at("Physic.Render outside the main scene");
    const auto nChar = at("Char.Render 5");
    const auto nFlash = at("Flash 1 1");
    // Covers the other three as well: each must come strictly before the next, so once the flash
    // is found, an absent call, placed at the end, would break the chain.
    ASSERT_LT(nFlash, static_cast<long>(calls.size()));
    EXPECT_LT(nCable, nPhysic);
    EXPECT_LT(nPhysic, nChar);
    EXPECT_LT(nChar, nFlash);
    for (const char* szLabel : {"Render::RenderSky", "Render::RenderTerrain", "Render::RenderStaticObject",
                                "Render::RenderPhysic", "Render::RenderChar", "Render::RenderCharEffect"})
        EXPECT_EQ(pass_test::SectionCalls(CProfiler::GetRoot(), szLabel), 1) << szLabel;

    // Afterwards.
    EXPECT_EQ(m_renderer.m_nTextureLock[2], 0);
    // A count left above 0 would go on holding off changes to the stage in later passes.
    EXPECT_EQ(m_renderer.m_nStageStateLock[2], 0);
    EXPECT_EQ(m_renderer.m_nTextureLock[1], 0);
    EXPECT_EQ(m_renderer.m_nStageStateLock[1], 0);
    EXPECT_EQ(StageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(StageState(1, D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(g_bMainScenePass, 1);
    EXPECT_EQ(BoundTexture(2), nullptr);
    EXPECT_EQ(StageState(2, D3DTSS_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_WRAP));
    EXPECT_EQ(StageState(2, D3DTSS_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_WRAP));
    EXPECT_EQ(StageState(2, D3DTSS_TEXCOORDINDEX), 2u);
    EXPECT_EQ(StageState(2, D3DTSS_TEXTURETRANSFORMFLAGS), static_cast<DWORD>(D3DTTFF_DISABLE));
    EXPECT_EQ(StageState(2, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(StageState(2, D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_TEXTURE));
    EXPECT_EQ(StageState(2, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_CURRENT));
    EXPECT_EQ(StageState(2, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(DeviceRenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
    // Fog stays off here, whereas the Gaussian pass and the composite turn it on again when they
    // finish.
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(FALSE));
    EXPECT_EQ(DeviceRenderState(D3DRS_FILLMODE), static_cast<DWORD>(D3DFILL_SOLID));
    EXPECT_EQ(DeviceRenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(DeviceRenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHATESTENABLE), static_cast<DWORD>(FALSE));
    D3DMATRIX proj{};
    EXPECT_EQ(Dev()->GetTransform(D3DTS_PROJECTION, &proj), D3D_OK);
    EXPECT_EQ(proj.m[0][0], 0.75f) << "the renderer's kept projection";
}

// Runs two frames because a flash left in the sprite pack would not show until the next one: the
// two stale quads would raise that frame's 4 triangles to 8.
TEST_F(DofDepthTargetTest, AnOutsideMuzzleFlashIsDrawnOnceAFrame) {
    for (int nFrame = 0; nFrame < 2; ++nFrame) {
        SCOPED_TRACE("frame " + std::to_string(nFrame));
        m_pLog->Clear();
        // The frame's scene: the soldiers' effects queue their flashes, the effect pass draws them.
        Render::RenderCharEffect();
        Render::RenderEffect();
        const size_t nSceneDraws = m_pLog->DrawCount();
        UINT nTriangles = 0;
        for (size_t k = 0; k < nSceneDraws; ++k) nTriangles += m_pLog->Draw(k).nPrimitives;
        EXPECT_EQ(nTriangles, 4u) << "two flashes of one quad each";
        EXPECT_EQ(m_pack.GetUsedVertices(), 0u);
        ASSERT_EQ(PostProcess::RenderDepthTarget(), 1);
        // Each frame the two flashes are asked for twice, by the scene and by the depth target,
        // which makes 4. The fakes' record is not cleared between frames, unlike the device log,
        // so the second frame expects 8.
        EXPECT_EQ(pass_fakes::Count("Flash 1 1"), 4 * (nFrame + 1)) << "queued again by the depth target";
        // The pack must be empty again: vertices, batches and groups queued by the depth target
        // are dropped without being drawn.
        EXPECT_EQ(m_pack.GetUsedVertices(), 0u);
        EXPECT_TRUE(m_pack.GetBatches().empty());
        EXPECT_EQ(m_pack.GetGroupCount(), 0);
        EXPECT_EQ(m_pLog->DrawCount(), nSceneDraws) << "the depth target draws no flash";
    }
}

TEST_F(DofPassTest, CompositeMixesTheSharpSceneAndBothBlursByTheDepthTarget) {
    // A back buffer smaller than the targets, so the two sizes can be told apart. The quad's far
    // corner must read 800 / 1024 = 0.78125 in u and 600 / 768 = 0.78125 in v, while the
    // half-pixel shift still follows the 1024 x 768 target.
    m_renderer.m_d3dsdBackBuffer.Width = 800;
    m_renderer.m_d3dsdBackBuffer.Height = 600;
    ASSERT_EQ(PostProcess::ComposeDepthOfField(), 1);
    ASSERT_EQ(m_pLog->DrawCount(), 1u);
    EXPECT_EQ(m_pLog->ShadersAtDraw(0)[0], g_dwDofVertexShader);
    EXPECT_EQ(m_pLog->ShadersAtDraw(0)[1], g_dwDofPixelShader);
    const auto& textures = m_pLog->TexturesAtDraw(0);
    EXPECT_EQ(textures[0], Tex(Scene()));
    EXPECT_EQ(textures[1], Tex(P(0)));
    EXPECT_EQ(textures[2], Tex(P(1)));
    EXPECT_EQ(textures[3], Tex(DepthTarget()));
    const auto& state = m_pLog->StateAtDraw(0).state;
    // Stage 0 holds the sharp scene and stage 2 the wider blur. Both are read unfiltered during
    // the draw and go back to linear afterwards; the filters of stages 1 and 3 are not checked
    // here.
    for (DWORD s : {0u, 2u}) {
        EXPECT_EQ(state.tss[s][D3DTSS_MINFILTER], static_cast<DWORD>(D3DTEXF_POINT)) << s;
        EXPECT_EQ(state.tss[s][D3DTSS_MAGFILTER], static_cast<DWORD>(D3DTEXF_POINT)) << s;
    }
    EXPECT_EQ(state.rs[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_FALSE));
    EXPECT_EQ(state.rs[D3DRS_FOGENABLE], static_cast<DWORD>(FALSE));
    EXPECT_EQ(state.rs[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(FALSE));
    const auto quad = VerticesOf<ClipVertex>(m_pLog->Draw(0));
    ASSERT_EQ(quad.size(), 4u);
    EXPECT_FLOAT_EQ(quad[0].x, -1.0f - 1.0f / 1024.0f);
    EXPECT_FLOAT_EQ(quad[0].y, 1.0f + 1.0f / 768.0f);
    EXPECT_FLOAT_EQ(quad[3].u, 800.0f / 1024.0f);
    EXPECT_FLOAT_EQ(quad[3].v, 600.0f / 768.0f);
    for (DWORD s = 0; s < 4; ++s) EXPECT_EQ(BoundTexture(s), nullptr) << s;
    for (DWORD s : {0u, 2u}) EXPECT_EQ(StageState(s, D3DTSS_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR)) << s;
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
}

// The targets stay in place and just the shaders go. The blur steps then report 0 and draw
// nothing, but the composite still returns 1, because the picture has to reach the screen either
// way.
TEST_F(DofPassTest, WithoutTheGaussianShadersNothingBlursAndTheCompositeIsTheSharpScene) {
    PostProcess::ReleaseShaders();
    EXPECT_EQ(PostProcess::RenderDepthOfField(), 0) << "nothing to compose";
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
    EXPECT_EQ(PostProcess::GaussianBlurPass(P(1), S(0), 0.5f, 0.65f, 0.0f), 0);
    EXPECT_EQ(PostProcess::DownsampleScene(), 0);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
    ASSERT_EQ(PostProcess::ComposeDepthOfField(), 1);
    ASSERT_EQ(m_pLog->DrawCount(), 1u);
    // In Direct3D 8 the vertex shader slot holds a vertex format code when the fixed pipeline is
    // used, so this value together with pixel shader 0 proves that no shader took part.
    EXPECT_EQ(m_pLog->ShadersAtDraw(0)[0], static_cast<DWORD>(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1));
    EXPECT_EQ(m_pLog->ShadersAtDraw(0)[1], 0u);
    EXPECT_EQ(m_pLog->TexturesAtDraw(0)[0], Tex(Scene()));
    for (size_t s = 1; s < 4; ++s) EXPECT_EQ(m_pLog->TexturesAtDraw(0)[s], nullptr) << s;
}

TEST_F(DofPassTest, FocusBarIsATenPixelStripAcrossTheTop) {
    ASSERT_EQ(PostProcess::DrawDofFocusBar(), 1);
    ASSERT_EQ(m_pLog->DrawCount(), 1u);
    // The vertex format as a number: 0x004 for the position with rhw, 0x040 for the diffuse colour
    // and 0x100 for one texture set.
    EXPECT_EQ(m_pLog->ShadersAtDraw(0)[0], 0x144u);
    EXPECT_EQ(m_pLog->Draw(0).nStride, 28u);
    EXPECT_EQ(m_pLog->TexturesAtDraw(0)[0], Tex(g_Targets.pFocusLookup));
    const auto& state = m_pLog->StateAtDraw(0).state;
    EXPECT_EQ(state.rs[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_FALSE));
    EXPECT_EQ(state.rs[D3DRS_FOGENABLE], static_cast<DWORD>(FALSE));
    EXPECT_EQ(state.rs[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(FALSE));
    const auto quad = VerticesOf<ScreenVertex>(m_pLog->Draw(0));
    ASSERT_EQ(quad.size(), 4u);
    // Takes the extremes over the four corners, so the test does not depend on the order in which
    // they are sent.
    float fLeft = 1e9f, fRight = -1e9f, fTop = 1e9f, fBottom = -1e9f;
    for (const ScreenVertex& v : quad) {
        fLeft = std::min(fLeft, v.x);
        fRight = std::max(fRight, v.x);
        fTop = std::min(fTop, v.y);
        fBottom = std::max(fBottom, v.y);
        EXPECT_EQ(v.colour, 0xFFFFFFFFu);
        EXPECT_EQ(v.rhw, 1.0f);
    }
    // Pixel centres lie on whole coordinates in Direct3D 8. Edges at -0.5 and 9.5 therefore cover
    // rows 0 to 9, exactly ten, and -0.5 to 1023.5 covers the 1024 columns.
    EXPECT_EQ(fLeft, -0.5f);
    EXPECT_EQ(fRight, 1023.5f);
    EXPECT_EQ(fTop, -0.5f);
    EXPECT_EQ(fBottom, 9.5f);
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
}

TEST_F(DofPassTest, ATargetThatCannotBeSetSkipsItsDrawAndIsShownOnce) {
    platform::testing::MessageBoxRecorder boxes;
    CTexture unusable;  // no device texture: its surface cannot be had
    // The failure count runs on across tests in one process, so the test works with the difference
    // and with whether an earlier failure has already used up the one message box.
    const int nBefore = PostProcess::FailureCount(PostProcess::Failure::SetRenderTarget);
    // Each call still returns 1 and makes its first two draws, because just the last target is
    // unusable: 3 x 2 = 6 draws and 3 counted failures.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PostProcess::GaussianBlurPass(&unusable, S(0), 0.5f, 0.65f, 0.0f), 1);
    EXPECT_EQ(m_pLog->DrawCount(), 6u) << "passes 1 and 2 draw, pass 3 is skipped";
    EXPECT_EQ(PostProcess::FailureCount(PostProcess::Failure::SetRenderTarget) - nBefore, 3);
    const auto entries = boxes.Entries();
    const int nShown = nBefore == 0 ? 1 : 0;
    ASSERT_EQ(static_cast<int>(entries.size()), nShown) << "shown the first time of the run only";
    if (nShown == 1) {
        EXPECT_EQ(entries[0].text, "SetRenderTarget Failed!!");
        EXPECT_EQ(entries[0].caption, "Error");
    }
}

// Tells two reasons for doing nothing apart. With the switch off each function returns 0; with the
// targets released most return -1, while the blur sequence and the focus strip still return 0.
TEST_F(DofPassTest, MissingTargetsAndTheSwitchOffDrawNothing) {
    g_bPostProcessAvailable = 0;
    EXPECT_EQ(PostProcess::RenderDepthOfField(), 0);
    EXPECT_EQ(PostProcess::RenderDepthTarget(), 0);
    EXPECT_EQ(PostProcess::DownsampleScene(), 0);
    EXPECT_EQ(PostProcess::GaussianBlurPass(P(1), S(0), 0.5f, 0.65f, 0.0f), 0);
    EXPECT_EQ(PostProcess::ComposeDepthOfField(), 0);
    EXPECT_EQ(PostProcess::DrawDofFocusBar(), 0);
    EXPECT_EQ(PostProcess::UpdateDofFocus(), 0);
    // Stricter than a draw count: with the switch off not even a state change may reach the
    // device.
    EXPECT_TRUE(m_pLog->Calls().empty());
    g_bPostProcessAvailable = 1;
    (void)PostProcess::ReleaseTargets();
    EXPECT_EQ(PostProcess::RenderDepthOfField(), 0) << "nothing to compose";
    EXPECT_EQ(PostProcess::RenderDepthTarget(), -1);
    EXPECT_EQ(PostProcess::DownsampleScene(), -1);
    EXPECT_EQ(PostProcess::ComposeDepthOfField(), -1);
    EXPECT_EQ(PostProcess::UpdateDofFocus(), -1);
    EXPECT_EQ(PostProcess::DrawDofFocusBar(), 0);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
}

}  // namespace
