// The device wrappers of CRenderer on the recording device: locks skip calls, the mirror flag
// swaps the winding, empty resource wrappers never reach the device, draws are counted per frame
// and the debug text table stays bounded.
#include <kv/base/HResult.h>

#include <cstring>
#include <iterator>
#include <string>

#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordRenderer.h"

namespace {

using DeviceWrapper = texture_test::RecordRendererTest;
using texture_test::CInvalidCalls;

TEST_F(DeviceWrapper, RenderStateLockNestsAndReleases) {
    ASSERT_EQ(m_renderer.SetRenderState(D3DRS_ZENABLE, 0), D3D_OK);
    // The lock is a counter, so 2 stands for two nested holders. After one decrement it is 1 and
    // still blocks the call.
    m_renderer.m_nRenderStateLock = 2;
    const size_t nBefore = Calls("SetRenderState");
    // A skipped call returns 0, which equals D3D_OK, so the return value cannot show whether the
    // device was reached. The call count and the device's own state have to show it.
    EXPECT_EQ(m_renderer.SetRenderState(D3DRS_ZENABLE, 1), 0);
    EXPECT_EQ(Calls("SetRenderState"), nBefore);
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), 0u);
    --m_renderer.m_nRenderStateLock;
    EXPECT_EQ(m_renderer.SetRenderState(D3DRS_ZENABLE, 1), 0);
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), 0u);
    --m_renderer.m_nRenderStateLock;
    EXPECT_EQ(m_renderer.SetRenderState(D3DRS_ZENABLE, 1), D3D_OK);
    EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), 1u);
    // A repeated value reaches the device again: nothing is cached.
    EXPECT_EQ(m_renderer.SetRenderState(D3DRS_ZENABLE, 1), D3D_OK);
    // Two calls were made with the counter at 0, and both arrived; the two made under the lock
    // left no trace in the log.
    EXPECT_EQ(Calls("SetRenderState"), nBefore + 2);
}

TEST_F(DeviceWrapper, TextureAndStageStateLocksActPerStage) {
    CTexture texture;
    ASSERT_EQ(m_renderer.CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    // Textures and stage states have separate counters, each indexed by stage, so a caller that
    // wants a stage left wholly alone must raise both.
    m_renderer.m_nTextureLock[2] = 1;
    m_renderer.m_nStageStateLock[2] = 1;

    const size_t nTex = Calls("SetTexture");
    const size_t nTss = Calls("SetTextureStageState");
    EXPECT_EQ(m_renderer.SetTexture(2, &texture), 0);
    EXPECT_EQ(m_renderer.SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD), 0);
    EXPECT_EQ(Calls("SetTexture"), nTex);
    EXPECT_EQ(Calls("SetTextureStageState"), nTss);
    // The binding is read from the device itself, since the wrapper's result is 0 whether or not
    // it bound the texture.
    IDirect3DBaseTexture8* pBound = nullptr;
    ASSERT_EQ(Dev()->GetTexture(2, &pBound), D3D_OK);
    EXPECT_EQ(pBound, nullptr);

    // Stage 1 is not locked.
    EXPECT_EQ(m_renderer.SetTexture(1, &texture), D3D_OK);
    EXPECT_EQ(m_renderer.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD), D3D_OK);
    DWORD dwOp = 0;
    ASSERT_EQ(Dev()->GetTextureStageState(1, D3DTSS_COLOROP, &dwOp), D3D_OK);
    EXPECT_EQ(dwOp, static_cast<DWORD>(D3DTOP_ADD));

    m_renderer.m_nTextureLock[2] = 0;
    m_renderer.m_nStageStateLock[2] = 0;
    EXPECT_EQ(m_renderer.SetTexture(2, &texture), D3D_OK);
    EXPECT_EQ(m_renderer.SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD), D3D_OK);
    ASSERT_EQ(Dev()->GetTexture(2, &pBound), D3D_OK);
    EXPECT_EQ(pBound, texture.m_pTexture);
    // GetTexture on the device adds a reference for the caller. Without this release the texture
    // would outlive its wrapper.
    if (pBound) pBound->Release();
    ASSERT_EQ(Dev()->GetTextureStageState(2, D3DTSS_COLOROP, &dwOp), D3D_OK);
    EXPECT_EQ(dwOp, static_cast<DWORD>(D3DTOP_ADD));

    // SetTexture(0, null) unbinds.
    ASSERT_EQ(m_renderer.SetTexture(0, &texture), D3D_OK);
    ASSERT_EQ(m_renderer.SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(Dev()->GetTexture(0, &pBound), D3D_OK);
    EXPECT_EQ(pBound, nullptr);
    // The device holds references to bound textures, so the remaining two stages are unbound
    // before the local texture is destroyed; stage 0 was cleared just above.
    for (DWORD s : {1u, 2u}) ASSERT_EQ(m_renderer.SetTexture(s, nullptr), D3D_OK);
}

TEST_F(DeviceWrapper, MirrorSwapsOnlyTheCullWinding) {
    struct Case {
        D3DRENDERSTATETYPE state;
        DWORD dwIn, dwMirrored;
    };
    // Mirroring reverses the order in which a triangle's corners appear on screen, so clockwise
    // and counter-clockwise culling trade places while the flag is set. No culling has no winding
    // to swap and passes unchanged.
    const Case cases[] = {
        {D3DRS_CULLMODE, D3DCULL_CCW, D3DCULL_CW},
        {D3DRS_CULLMODE, D3DCULL_CW, D3DCULL_CCW},
        {D3DRS_CULLMODE, D3DCULL_NONE, D3DCULL_NONE},
        {D3DRS_ZFUNC, 2, 2},  // shares values with the cull modes, must not swap
        {D3DRS_ZFUNC, 3, 3},
        {D3DRS_SRCBLEND, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " = " + std::to_string(c.dwIn));
        // The flag takes effect at the moment of the call. The same input goes in with the flag on
        // and then off, so a swap that lingered would show in the second reading.
        m_renderer.m_bMirror = true;
        ASSERT_EQ(m_renderer.SetRenderState(c.state, c.dwIn), D3D_OK);
        EXPECT_EQ(DeviceRenderState(c.state), c.dwMirrored);
        m_renderer.m_bMirror = false;
        ASSERT_EQ(m_renderer.SetRenderState(c.state, c.dwIn), D3D_OK);
        EXPECT_EQ(DeviceRenderState(c.state), c.dwIn);
    }
}

TEST_F(DeviceWrapper, EmptyWrappersAndNegativeIndicesNeverReachTheDevice) {
    const float plane[4] = {0, 1, 0, 0};
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    // The whole log is measured rather than one method's count, so a device call of a different
    // kind would be noticed too.
    const size_t nCalls = m_pLog->Calls().size();
    // Without a wrapper there is nowhere to keep the created object, so the call fails before the
    // device makes one that nobody could release.
    EXPECT_EQ(m_renderer.CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr), E_FAIL);
    EXPECT_EQ(m_renderer.CreateVertexBuffer(64, 0, 66, D3DPOOL_MANAGED, nullptr), E_FAIL);
    EXPECT_EQ(m_renderer.CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, nullptr), E_FAIL);
    EXPECT_EQ(m_renderer.GetRenderTarget(nullptr), E_FAIL);
    EXPECT_EQ(m_renderer.SetStreamSource(0, nullptr, 16), E_FAIL);
    EXPECT_EQ(m_renderer.SetIndices(nullptr, 0), E_FAIL);
    // The device takes these indices unsigned, where -1 would turn into 4294967295, so the wrapper
    // refuses negative ones itself.
    EXPECT_EQ(m_renderer.LightEnable(-1, TRUE), E_FAIL);
    EXPECT_EQ(m_renderer.SetLight(-1, &light), E_FAIL);
    EXPECT_EQ(m_renderer.SetClipPlane(-1, plane), E_FAIL);
    EXPECT_EQ(m_pLog->Calls().size(), nCalls);
    EXPECT_TRUE(CInvalidCalls::Take().empty());

    // Index 0 does reach the device.
    EXPECT_EQ(m_renderer.LightEnable(0, TRUE), D3D_OK);
    EXPECT_EQ(m_renderer.SetLight(0, &light), D3D_OK);
    EXPECT_EQ(m_renderer.SetClipPlane(0, plane), D3D_OK);
    // Each of the three wrappers makes exactly one device call, which is why the log grows by
    // three.
    EXPECT_EQ(m_pLog->Calls().size(), nCalls + 3);
    EXPECT_TRUE(CInvalidCalls::Take().empty());

    // The device itself refuses a plane past 5, a null plane and pixel shaders it does not offer.
    EXPECT_EQ(m_renderer.SetClipPlane(6, plane), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_renderer.SetClipPlane(5, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_renderer.SetPixelShader(1), D3DERR_INVALIDCALL);
    // Taking the three reports here also empties the recorder; TearDown would otherwise turn each
    // of them into a failure.
    EXPECT_EQ(CInvalidCalls::Take().size(), 3u);
}

TEST_F(DeviceWrapper, ResourceWrappersOwnWhatTheyWereFilledWith) {
    {
        // The wrappers live in an inner block so that their destructors have run before the last
        // audit counts what is still alive.
        CVertexBuffer vb;
        CIndexBuffer ib;
        CSurface back;
        // The buffers hold one triangle: three vertices of 16 bytes, matching the stride given to
        // SetStreamSource, and three 16-bit indices.
        ASSERT_EQ(m_renderer.CreateVertexBuffer(3 * 16, 0, 66, D3DPOOL_MANAGED, &vb), D3D_OK);
        ASSERT_EQ(m_renderer.CreateIndexBuffer(3 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib), D3D_OK);
        ASSERT_EQ(m_renderer.GetRenderTarget(&back), D3D_OK);
        EXPECT_NE(back.m_pSurface, nullptr);
        BYTE* p = nullptr;
        // A size of 0 locks the whole buffer, so the 48 bytes written below are all within the
        // locked range.
        ASSERT_EQ(vb.Lock(0, 0, &p, 0), D3D_OK);
        std::memset(p, 0, 3 * 16);
        ASSERT_EQ(vb.Unlock(), D3D_OK);
        ASSERT_EQ(ib.Lock(0, 0, &p, 0), D3D_OK);
        const uint16_t indices[3] = {0, 1, 2};
        std::memcpy(p, indices, sizeof indices);
        ASSERT_EQ(ib.Unlock(), D3D_OK);
        EXPECT_EQ(m_renderer.SetStreamSource(0, &vb, 16), D3D_OK);
        EXPECT_EQ(m_renderer.SetIndices(&ib, 0), D3D_OK);
        EXPECT_EQ(m_renderer.SetStreamSource(0, nullptr, 16), E_FAIL);  // keeps vb bound
        EXPECT_EQ(m_renderer.SetVertexShader(66), D3D_OK);
        EXPECT_EQ(m_renderer.SetPixelShader(0), D3D_OK);
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        // This draw also proves that the null stream source refused above did not unbind vb, since
        // an indexed draw needs a vertex buffer.
        EXPECT_EQ(m_renderer.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3D_OK);
        ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
        EXPECT_EQ(m_pLog->DrawCount(), 1u);
        // The device holds its own references to bound buffers until they are unbound.
        ASSERT_EQ(Dev()->SetStreamSource(0, nullptr, 0), D3D_OK);
        ASSERT_EQ(Dev()->SetIndices(nullptr, 0), D3D_OK);
        // A wrapper that was never filled has no buffer to lock, so both calls fail in the wrapper
        // instead of following a null pointer.
        CVertexBuffer empty;
        BYTE* q = nullptr;
        EXPECT_EQ(empty.Lock(0, 0, &q, 0), E_FAIL);
        EXPECT_EQ(empty.Unlock(), E_FAIL);
        // Something must be counted while the wrappers exist, or the zero after the block would
        // prove nothing.
        EXPECT_GT(platform::d3d::AuditResources(Dev()).nLive, 0);
    }
    EXPECT_EQ(platform::d3d::AuditResources(Dev()).nLive, 0);
}

TEST_F(DeviceWrapper, TargetWrappersSwitchAndReportTheTargets) {
    CTexture target;
    CSurface color, depth, back, got;
    ASSERT_EQ(
        m_renderer.CreateTexture(8, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
        D3D_OK);
    ASSERT_EQ(target.GetSurfaceLevel(0, &color), D3D_OK);
    // The depth surface is larger than the 8 x 4 colour target on purpose: Direct3D asks only that
    // it be no smaller in either direction.
    ASSERT_EQ(m_renderer.CreateDepthStencilSurface(16, 8, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
    ASSERT_NE(depth.m_pSurface, nullptr);
    ASSERT_EQ(m_renderer.GetRenderTarget(&back), D3D_OK);

    // The back buffer of this renderer draws without depth.
    got.Attach(back.m_pSurface);
    // Attach takes over a reference without adding one. Two wrappers now hold the same surface and
    // each will release it, so the second needs a reference of its own.
    got.m_pSurface->AddRef();
    // The wrapper was given a surface beforehand so that finding it empty after the failed query
    // shows it was cleared, not merely left alone.
    EXPECT_EQ(m_renderer.GetDepthStencilSurface(&got), D3DERR_NOTFOUND);
    EXPECT_EQ(got.m_pSurface, nullptr) << "a failed query empties the wrapper";
    (void)CInvalidCalls::Take();

    ASSERT_EQ(m_renderer.SetRenderTarget(&color, &depth), D3D_OK);
    ASSERT_EQ(m_renderer.GetRenderTarget(&got), D3D_OK);
    EXPECT_EQ(got.m_pSurface, color.m_pSurface);
    ASSERT_EQ(m_renderer.GetDepthStencilSurface(&got), D3D_OK);
    EXPECT_EQ(got.m_pSurface, depth.m_pSurface);

    // A null target keeps the colour target; a null depth leaves the target without depth.
    ASSERT_EQ(m_renderer.SetRenderTarget(nullptr, nullptr), D3D_OK);
    ASSERT_EQ(m_renderer.GetRenderTarget(&got), D3D_OK);
    EXPECT_EQ(got.m_pSurface, color.m_pSurface);
    EXPECT_EQ(m_renderer.GetDepthStencilSurface(&got), D3DERR_NOTFOUND);
    (void)CInvalidCalls::Take();

    // The back buffer is restored before the local surfaces go, so the device does not keep
    // drawing into the test's own target. With this call there were three switches, and each made
    // one device call.
    ASSERT_EQ(m_renderer.SetRenderTarget(&back, nullptr), D3D_OK);
    EXPECT_EQ(m_pLog->CountCalls("SetRenderTarget"), 3u);

    // Refused by the device: the wrapper stays empty.
    CSurface refused;
    // A width of 0 is passed on, and the device refuses it, so one report is collected; a null
    // wrapper further down is stopped earlier and leaves no report.
    EXPECT_EQ(m_renderer.CreateDepthStencilSurface(0, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, &refused),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(refused.m_pSurface, nullptr);
    EXPECT_EQ(CInvalidCalls::Take().size(), 1u);
    const size_t nCalls = m_pLog->Calls().size();
    EXPECT_EQ(m_renderer.CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, nullptr), E_FAIL);
    EXPECT_EQ(m_renderer.GetDepthStencilSurface(nullptr), E_FAIL);
    EXPECT_EQ(m_pLog->Calls().size(), nCalls);
}

TEST_F(DeviceWrapper, WrappersAfterReleaseDeviceFailWithoutACall) {
    // TearDown will release the renderer once more, so ReleaseDevice also has to work when the
    // device is already gone. The log came from that device, so this test judges by results alone.
    ASSERT_EQ(m_renderer.ReleaseDevice(), 0);
    ASSERT_EQ(m_renderer.m_pd3dDevice, nullptr);
    CSurface surface;
    EXPECT_EQ(m_renderer.BeginScene(), E_FAIL);
    EXPECT_EQ(m_renderer.SetRenderState(D3DRS_ZENABLE, 1), E_FAIL);
    EXPECT_EQ(m_renderer.CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, &surface), E_FAIL);
    EXPECT_EQ(m_renderer.GetRenderTarget(&surface), E_FAIL);
    EXPECT_EQ(m_renderer.SetRenderTarget(nullptr, nullptr), E_FAIL);
    // None of the failed calls may leave something in the output wrapper, because its destructor
    // would try to release it.
    EXPECT_EQ(surface.m_pSurface, nullptr);
}

// A plain TEST is used because the fixture's SetUp would create the very device that has to be
// absent here.
TEST(DeviceWrapperWithoutDevice, EveryWrapperFailsWithoutACall) {
    CRenderer renderer;  // before InitDevice: no device
    CTexture texture;
    CSurface surface;
    CVertexBuffer vb;
    CIndexBuffer ib;
    CMatrix4 m;
    D3DVIEWPORT8 viewport{0, 0, 8, 8, 0.0f, 1.0f};
    D3DMATERIAL8 material{};
    D3DLIGHT8 light{};
    const float plane[4] = {0, 1, 0, 0};
    const float vertices[12] = {};
    const uint16_t indices[3] = {0, 1, 2};
    // A braced list is evaluated from left to right, so an entry's position names the wrapper in
    // the failure message: "wrapper 0" is BeginScene and "wrapper 9" is DrawPrimitiveUP.
    const HRESULT results[] = {
        renderer.BeginScene(),
        renderer.EndScene(),
        renderer.Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0),
        renderer.CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, &surface),
        renderer.CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib),
        renderer.CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
        renderer.CreateVertexBuffer(48, 0, 66, D3DPOOL_MANAGED, &vb),
        renderer.DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1),
        renderer.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1),
        renderer.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 16),
        renderer.DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, indices, D3DFMT_INDEX16, vertices, 16),
        renderer.GetDepthStencilSurface(&surface),
        renderer.GetRenderTarget(&surface),
        renderer.SetRenderTarget(&surface, &surface),
        renderer.LightEnable(0, TRUE),
        renderer.SetLight(0, &light),
        renderer.SetClipPlane(0, plane),
        renderer.SetMaterial(&material),
        renderer.SetTransform(D3DTS_WORLD, &m),
        renderer.MultiplyTransform(D3DTS_WORLD, &m),
        renderer.SetViewport(&viewport),
        renderer.SetIndices(&ib, 0),
        renderer.SetStreamSource(0, &vb, 16),
        renderer.SetVertexShader(66),
        renderer.SetPixelShader(0),
        renderer.SetRenderState(D3DRS_ZENABLE, 1),
        renderer.SetTexture(0, &texture),
        renderer.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE),
    };
    for (size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], E_FAIL) << "wrapper " << i;
    // The create and get calls above were handed these wrappers, and a failure must leave them
    // empty.
    EXPECT_EQ(surface.m_pSurface, nullptr);
    EXPECT_EQ(texture.m_pTexture, nullptr);
    // The draws still count toward the frame's statistics.
    EXPECT_EQ(renderer.m_nDrawStats[DRAWSTATS_PRIMITIVE_UP][D3DPT_TRIANGLELIST - 1], 1);
}

TEST_F(DeviceWrapper, DrawStatisticsCountEveryCallAndRestartEachFrame) {
    // The array holds 64 vertices of four floats, 16 bytes each; the first draw of 10 separate
    // triangles reads 30 of them.
    const float vertices[64 * 4] = {};
    ASSERT_EQ(m_renderer.SetVertexShader(66), D3D_OK);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    EXPECT_EQ(m_renderer.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 10, vertices, 16), D3D_OK);
    // A refused draw is still counted.
    EXPECT_NE(m_renderer.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 20, nullptr, 16), D3D_OK);
    EXPECT_FALSE(CInvalidCalls::Take().empty());
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    // A strip of 2 triangles uses 2 + 2 = 4 indices, so the last two of the six are not read.
    EXPECT_EQ(m_renderer.DrawIndexedPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, 4, 2, indices, D3DFMT_INDEX16,
                                                vertices, 16),
              D3D_OK);
    (void)m_renderer.DrawPrimitive(D3DPT_LINELIST, 0, 7);  // no stream bound: refused, counted
    (void)m_renderer.DrawIndexedPrimitive(D3DPT_TRIANGLEFAN, 0, 3, 0, 5);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    (void)CInvalidCalls::Take();

    // Rows are the four ways of drawing and columns the primitive type less one. Comparing the
    // full table also catches a draw that was added to the wrong cell.
    int expected[4][6] = {};
    // The accepted draw of 10 and the refused draw of 20 add up, because counting does not depend
    // on the device's answer.
    expected[DRAWSTATS_PRIMITIVE_UP][D3DPT_TRIANGLELIST - 1] = 30;
    expected[DRAWSTATS_INDEXED_UP][D3DPT_TRIANGLESTRIP - 1] = 2;
    expected[DRAWSTATS_PRIMITIVE][D3DPT_LINELIST - 1] = 7;
    expected[DRAWSTATS_INDEXED][D3DPT_TRIANGLEFAN - 1] = 5;
    for (int t = 0; t < 4; ++t)
        for (int k = 0; k < 6; ++k) EXPECT_EQ(m_renderer.m_nDrawStats[t][k], expected[t][k]) << t << "," << k;

    (void)m_renderer.RunFrame();
    // RunFrame starts the counts afresh, so readers of the statistics must look before the next
    // frame begins.
    for (const auto& row : m_renderer.m_nDrawStats)
        for (int n : row) EXPECT_EQ(n, 0);
}

TEST_F(DeviceWrapper, DebugTextIsBoundedAndCleared) {
    SetDebugText(&m_renderer, 0, "%d primitives", 30);
    EXPECT_STREQ(m_renderer.m_strDebugText[0], "30 primitives");
    // The table has 100 lines, so 99 is the last index that is accepted.
    SetDebugText(&m_renderer, 99, "last");
    EXPECT_STREQ(m_renderer.m_strDebugText[99], "last");

    // The copy has the table's exact shape, 100 lines of 256 characters, so the comparison below
    // would reveal a write to a wrong line as well as to the right one.
    char before[100][256];
    std::memcpy(before, m_renderer.m_strDebugText, sizeof before);
    SetDebugText(&m_renderer, 100, "ignored");
    SetDebugText(&m_renderer, -1, "ignored");
    // A null format leaves the line as it was instead of emptying it.
    SetDebugText(&m_renderer, 5, nullptr);
    EXPECT_EQ(std::memcmp(before, m_renderer.m_strDebugText, sizeof before), 0);

    const std::string longText(600, 'x');
    SetDebugText(&m_renderer, 7, "%s", longText.c_str());
    // A line holds 256 characters including the terminator, so 255 of the 600 remain.
    EXPECT_EQ(std::string(m_renderer.m_strDebugText[7]), longText.substr(0, 255));
    EXPECT_STREQ(m_renderer.m_strDebugText[8], "");  // the next line is untouched

    EXPECT_EQ(m_renderer.ClearDebugText(), 0);
    // A cleared line needs only its terminator at the front; characters behind it are not checked.
    for (const auto& line : m_renderer.m_strDebugText) EXPECT_EQ(line[0], '\0');
}

}  // namespace
