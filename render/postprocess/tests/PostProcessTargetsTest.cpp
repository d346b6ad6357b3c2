// The chain's targets on the recording device: their sizes, the devices that get none, a creation
// that fails midway, the kept back buffer, the device loss and reset, and a render target the
// device keeps refusing.
#include <gtest/gtest.h>

#include <kv/testing/MessageBoxRecorder.h>
#include <kv/win32/MessageBox.h>

#include <string>
#include <vector>

#include "render/postprocess/tests/PostProcessTestSupport.h"

namespace {

using postprocess_test::PostProcessFixture;

// Creates, refuses, loses and restores the chain's render targets on the recording device and
// checks sizes, null pointers, return values and logged calls. CreateTargets takes its size from
// g_DisplaySettings and leaves its results in g_Targets, which the helpers here read. A frame also
// keeps the device's own back buffer aside and must give it back before Present. This size type
// has a defaulted comparison so that width and height are checked as one value.
struct CSize {
    UINT nWidth, nHeight;
    bool operator==(const CSize&) const = default;
};

// A null texture or a failed query gives 0 x 0, which matches no expected size, so the test
// reports a mismatch instead of crashing.
CSize SizeOf(CTexture* pTexture) {
    D3DSURFACE_DESC desc{};
    if (pTexture == nullptr || FAILED(pTexture->GetLevelDesc(0, &desc))) return {0, 0};
    return {desc.Width, desc.Height};
}

// The depth target is a surface, not a texture, so the tests check it separately. A texture added
// to CTargets has to be added here too, or the null checks after a refusal or a device loss will
// miss it.
std::vector<CTexture*> AllTextures() {
    const PostProcess::CTargets& t = PostProcess::g_Targets;
    std::vector<CTexture*> out = {t.pScene, t.pCompose, t.pBlur, t.pGlare, t.pCameraImage, t.pFocusLookup,
                                  t.pDofDepth};
    out.insert(out.end(), std::begin(t.pQuarter), std::end(t.pQuarter));
    out.insert(out.end(), std::begin(t.pHalf), std::end(t.pHalf));
    out.insert(out.end(), std::begin(t.pDofBlur), std::end(t.pDofBlur));
    return out;
}

// The odd size shows that halves and quarters round down: 1023 >> 1 is 511 and 1023 >> 2 is 255,
// while 767 gives 383 and 191.
TEST_F(PostProcessFixture, TargetSizesAreShiftsOfTheDisplaySize) {
    const struct {
        int nWidth, nHeight;
        CSize full, half, quarter;
    } cases[] = {{1024, 768, {1024, 768}, {512, 384}, {256, 192}}, {1023, 767, {1023, 767}, {511, 383}, {255, 191}}};
    for (const auto& c : cases) {
        g_DisplaySettings.m_nWidth = c.nWidth;
        g_DisplaySettings.m_nHeight = c.nHeight;
        ASSERT_EQ(PostProcess::CreateTargets(), 1) << c.nWidth;
        const PostProcess::CTargets& t = PostProcess::g_Targets;
        for (CTexture* p : {t.pScene, t.pCompose, t.pBlur, t.pGlare, t.pCameraImage, t.pDofDepth})
            EXPECT_EQ(SizeOf(p), c.full) << c.nWidth;
        for (CTexture* p : t.pQuarter) EXPECT_EQ(SizeOf(p), c.quarter) << c.nWidth;
        for (CTexture* p : t.pHalf) EXPECT_EQ(SizeOf(p), c.half) << c.nWidth;
        for (CTexture* p : t.pDofBlur) EXPECT_EQ(SizeOf(p), c.half) << c.nWidth;
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(t.pFocusLookup->GetLevelDesc(0, &desc), D3D_OK);
        // The focus lookup is one row of 256 single-byte texels, whatever the display size.
        EXPECT_EQ(CSize({desc.Width, desc.Height}), CSize({256, 1}));
        EXPECT_EQ(desc.Format, D3DFMT_L8);
        EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
        ASSERT_EQ(t.pScene->GetLevelDesc(0, &desc), D3D_OK);
        EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
        EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
        EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
        ASSERT_NE(t.pDepth, nullptr);
        ASSERT_EQ(t.pDepth->m_pSurface->GetDesc(&desc), D3D_OK);
        EXPECT_EQ(CSize({desc.Width, desc.Height}), c.full);
        EXPECT_EQ(desc.Format, D3DFMT_D24X8);

        // The viewport takes the smaller of target and back buffer on each axis.
        m_renderer.m_d3dsdBackBuffer.Width = 800;
        m_renderer.m_d3dsdBackBuffer.Height = 900;
        ASSERT_EQ(m_renderer.SetRenderTarget(PostProcess::TargetSurface(t.pScene), nullptr), D3D_OK);
        PostProcess::SetTargetViewport();
        D3DVIEWPORT8 vp{};
        ASSERT_EQ(Dev()->GetViewport(&vp), D3D_OK);
        EXPECT_EQ(vp.Width, 800u);
        EXPECT_EQ(vp.Height, static_cast<DWORD>(c.nHeight));
        EXPECT_EQ(vp.MinZ, 0.0f);
        EXPECT_EQ(vp.MaxZ, 1.0f);
        m_renderer.m_d3dsdBackBuffer.Width = 8;
        m_renderer.m_d3dsdBackBuffer.Height = 4;
        CSurface back;
        ASSERT_EQ(Dev()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back.m_pSurface), D3D_OK);
        // Unbinds the scene target, because the next CreateTargets replaces it.
        ASSERT_EQ(m_renderer.SetRenderTarget(&back, nullptr), D3D_OK);
    }
    // A new display size waits for the next creation (the device reset).
    g_DisplaySettings.m_nWidth = 640;
    // Only the width setting was changed, and the target keeps the size of the last case until
    // CreateTargets runs again.
    EXPECT_EQ(SizeOf(PostProcess::g_Targets.pScene), CSize({1023, 767}));
    ASSERT_EQ(PostProcess::CreateTargets(), 1);
    EXPECT_EQ(SizeOf(PostProcess::g_Targets.pScene).nWidth, 640u);
}

TEST_F(PostProcessFixture, DevicesWithoutVertexShaders11OrPixelShaders14GetNoTargets) {
    const struct {
        const char* szCase;
        DWORD dwVertex, dwPixel;
    } cases[] = {{"shaders reported off (0.0 tokens)", 0xFFFE0000u, 0xFFFF0000u},
                 {"pixel shaders 1.3", 0xFFFE0101u, 0xFFFF0103u},
                 {"vertex shaders 1.0", 0xFFFE0100u, 0xFFFF0104u},
                 {"no capabilities stored", 0u, 0u}};
    for (const auto& c : cases) {
        // Each case starts from a full set of targets, so the null pointers afterwards show that a
        // refusing CreateTargets also releases the ones it finds.
        postprocess_test::StoreShaderVersions(0xFFFE0101u, 0xFFFF0104u);
        ASSERT_EQ(PostProcess::CreateTargets(), 1) << c.szCase;
        postprocess_test::StoreShaderVersions(c.dwVertex, c.dwPixel);
        EXPECT_EQ(PostProcess::CreateTargets(), 0) << c.szCase;
        for (CTexture* p : AllTextures()) EXPECT_EQ(p, nullptr) << c.szCase;
        EXPECT_EQ(PostProcess::g_Targets.pDepth, nullptr) << c.szCase;
    }
    // Pixel shaders 2.0 are newer than 1.4: compared as version numbers.
    postprocess_test::StoreShaderVersions(0xFFFE0200u, 0xFFFF0200u);
    // A check of the minor number alone would fail here, as 0 is less than 4; as whole versions,
    // 0x0200 is above 0x0104.
    EXPECT_EQ(PostProcess::CreateTargets(), 1);
}

TEST_F(PostProcessFixture, ACreationFailingMidwayKeepsTheTargetsBeforeItAndThePassesNeedingTheRestDrawNothing) {
    ASSERT_NO_FATAL_FAILURE(InstallShaders());
    ASSERT_EQ(PostProcess::LoadShaders() & 0xFFFF, 1);
    // A 2 x 2 display: the full-size targets exist, the quarter targets (0 x 0) are refused.
    g_DisplaySettings.m_nWidth = 2;
    // 2 >> 2 is 0, a size the device refuses, while the half size of 1 x 1 would still be valid.
    g_DisplaySettings.m_nHeight = 2;
    EXPECT_EQ(PostProcess::CreateTargets(), -1);
    (void)texture_test::CInvalidCalls::Take();
    const PostProcess::CTargets& t = PostProcess::g_Targets;
    EXPECT_NE(t.pScene, nullptr);
    EXPECT_NE(t.pGlare, nullptr);
    EXPECT_EQ(t.pQuarter[0], nullptr);
    EXPECT_EQ(t.pCameraImage, nullptr);
    // A half-size target of 1 x 1 could have been made, so null here shows that creation stops at
    // the first failure instead of skipping it.
    EXPECT_EQ(t.pDofBlur[1], nullptr);

    m_pLog->Clear();
    // The shaders are loaded, so the -1 comes from the missing targets, and each pass has to
    // notice them before its first draw.
    EXPECT_EQ(PostProcess::RenderGlare(), -1);
    EXPECT_EQ(PostProcess::RenderStar(), -1);
    EXPECT_EQ(PostProcess::RenderCameraImage(), -1);
    EXPECT_EQ(PostProcess::DrawGlare(), -1);
    EXPECT_EQ(PostProcess::DrawStar(), -1);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
    // The chain still draws the scene through its target into the back buffer.
    NameTargets();
    postprocess_test::SetEffects(true, true, false, true, false);
    // The effects are switched on but their passes fail; the frame as a whole still reports
    // success.
    EXPECT_EQ(ChainFrame(), 1);
    const std::vector<std::string> traces = DrawTraces();
    ASSERT_FALSE(traces.empty());
    // A trace names the target, then the source, so this last draw is the scene copied to the back
    // buffer.
    EXPECT_EQ(traces.back(), "Back<-quad(Scene)");
    // Also shows that passes without targets return before making a call the device would refuse.
    EXPECT_TRUE(texture_test::CInvalidCalls::Take().empty());
}

TEST_F(PostProcessFixture, ASecondSaveWithoutARestoreIsRefusedAndKeepsTheFirstSurfaces) {
    ASSERT_EQ(PostProcess::SaveBackBuffer(), 1);
    CSurface* pFirst = PostProcess::g_KeptSurfaces.pBackBuffer;
    // The raw surface is remembered along with its wrapper, because a second save could keep the
    // wrapper and still swap the surface inside it.
    IDirect3DSurface8* pFirstSurface = pFirst->m_pSurface;
    EXPECT_EQ(PostProcess::SaveBackBuffer(), -1);
    EXPECT_EQ(PostProcess::g_KeptSurfaces.pBackBuffer, pFirst);
    EXPECT_EQ(PostProcess::g_KeptSurfaces.pBackBuffer->m_pSurface, pFirstSurface);
    EXPECT_EQ(PostProcess::RestoreBackBuffer(), 1);
    EXPECT_EQ(PostProcess::g_KeptSurfaces.pBackBuffer, nullptr);
    EXPECT_EQ(PostProcess::g_KeptSurfaces.pBackDepth, nullptr);
    // The first restore cleared both kept pointers, so there is nothing left to put back.
    EXPECT_EQ(PostProcess::RestoreBackBuffer(), -1);
}

TEST_F(PostProcessFixture, AFrameGivesEveryReferenceBackBeforePresentAndALostDeviceGetsEverythingAgain) {
    ASSERT_NO_FATAL_FAILURE(MakeChain());
    postprocess_test::SetEffects(true, true, true, true, true);
    EXPECT_EQ(ChainFrame(), 1);
    ASSERT_EQ(Dev()->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_TRUE(m_pLog->TargetsRestoredBeforeEachPresent());

    // Lost: the targets and shaders go, so the reset (which refuses while a default-pool object
    // lives) succeeds, and the restore makes all of them again.
    platform::d3d::SimulateDeviceLost(Dev());
    // Has to come before Reset, which fails while default-pool objects are alive.
    PostProcess::InvalidateDeviceObjects();
    for (CTexture* p : AllTextures()) EXPECT_EQ(p, nullptr);
    for (const PostProcess::CShaderEntry& entry : PostProcess::ShaderTable())
        EXPECT_EQ(*entry.pHandle, PostProcess::kNoShader) << entry.szName;
    // Ends the simulated loss so that the Reset below can succeed.
    platform::d3d::RestoreLostDevice(Dev());
    D3DPRESENT_PARAMETERS pp = texture_test::RecordDeviceParameters();
    ASSERT_EQ(Dev()->Reset(&pp), D3D_OK);
    PostProcess::RestoreDeviceObjects();
    for (CTexture* p : AllTextures()) EXPECT_NE(p, nullptr);
    EXPECT_NE(PostProcess::g_Targets.pDepth, nullptr);
    for (const PostProcess::CShaderEntry& entry : PostProcess::ShaderTable())
        EXPECT_NE(*entry.pHandle, PostProcess::kNoShader) << entry.szName;
    // The restored textures are new objects, so they need their trace names again.
    NameTargets();
    EXPECT_EQ(ChainFrame(), 1);
    EXPECT_EQ(DrawTraces().back(), "Back<-quad(Scene)");
}

TEST_F(PostProcessFixture, ARenderTargetRefusedEveryFrameShowsOneBoxAndLogsOnce) {
    ASSERT_NO_FATAL_FAILURE(MakeChain());
    // A depth surface smaller than the scene target: the device refuses the pair every time.
    auto* pSmall = new CSurface();
    ASSERT_EQ(m_renderer.CreateDepthStencilSurface(16, 16, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, pSmall), D3D_OK);
    // g_Targets owns its depth surface: the old one is deleted here and the new one, made with
    // new, is handed over in its place.
    delete PostProcess::g_Targets.pDepth;
    PostProcess::g_Targets.pDepth = pSmall;
    // Catches the message boxes, so the test can count them and none waits for a click.
    platform::testing::MessageBoxRecorder boxes;
    testing::internal::CaptureStderr();
    // Each frame still returns 1 although its scene pass is refused.
    for (int nFrame = 0; nFrame < 100; ++nFrame) EXPECT_EQ(ChainFrame(), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    (void)texture_test::CInvalidCalls::Take();
    ASSERT_EQ(boxes.Entries().size(), 1u);
    EXPECT_EQ(boxes.Entries()[0].text, "SetRenderTarget Failed!!");
    EXPECT_EQ(boxes.Entries()[0].caption, "Error");
    // uType mixes button and icon bits; the mask leaves only the icon.
    EXPECT_EQ(boxes.Entries()[0].uType & MB_ICONMASK, MB_ICONWARNING);
    // The counter rises with every refused frame, while the box and the log line appear for the
    // first one only.
    EXPECT_EQ(PostProcess::FailureCount(PostProcess::Failure::SetRenderTarget), 100);
    size_t nLines = 0;
    // Searching on from at + 1 counts each occurrence of the message once.
    for (size_t at = log.find("SetRenderTarget Failed!!"); at != std::string::npos;
         at = log.find("SetRenderTarget Failed!!", at + 1))
        ++nLines;
    EXPECT_EQ(nLines, 1u) << log;
    // The step failed and left the scene target alone: nothing was drawn into it.
    m_pLog->Clear();
    EXPECT_EQ(PostProcess::RenderSceneToTarget(), -1);
    (void)texture_test::CInvalidCalls::Take();
    // A refused SetRenderTarget leaves the previous target bound, so a Clear at this point would
    // wipe that one.
    EXPECT_EQ(Calls("Clear"), 0u);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
    // One more failure after the hundred frames still opens no second box.
    EXPECT_EQ(boxes.Entries().size(), 1u);
}

}  // namespace
