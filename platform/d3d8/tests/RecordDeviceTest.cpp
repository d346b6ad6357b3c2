// The device front on the recording backend: defaults, the call log, checks, references, device
// loss and Reset's rules, and resources made on a second thread.
#include "D3DTestSupport.h"

#include <kv/base/ThreadRole.h>
#include <kv/d3d8/CallLog.h>

#include <cstring>
#include <thread>

using namespace d3dtest;
using namespace platform::d3d;

namespace {

// Each test gets a fresh 32x16 windowed device on the record backend. The helpers check with
// EXPECT, because an ASSERT returns without a value and cannot be used in a function that returns
// one.
class RecordDevice : public CDeviceTest {
protected:
    void SetUp() override {
        CDeviceTest::SetUp();
        D3DPRESENT_PARAMETERS pp = WindowedParams(32, 16);
        OpenDevice("record", pp, D3DCREATE_HARDWARE_VERTEXPROCESSING);
    }
    // The caller owns the returned reference and must release it. The single 4x4 level is what the
    // lock tests count on when they choose rectangles and levels out of range.
    IDirect3DTexture8* MakeTexture(D3DPOOL pool = D3DPOOL_MANAGED) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(m_pDev->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, pool, &t), D3D_OK);
        return t;
    }
    // Needs an open scene and kFvfRhwTex1 already set, since it sets neither. The strip's 4
    // vertices make 2 triangles and come from the stack, so no buffer has to be bound.
    void DrawQuad() {
        const CVertexRhw v[4] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                                 {8, 0, 0, 1, 0xFFFFFFFF, 1, 0},
                                 {0, 8, 0, 1, 0xFFFFFFFF, 0, 1},
                                 {8, 8, 0, 1, 0xFFFFFFFF, 1, 1}};
        EXPECT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CVertexRhw)), D3D_OK);
    }
    DWORD Rs(D3DRENDERSTATETYPE s) {
        // A getter that fails without writing leaves 0xDEAD, which matches none of the values the
        // tests expect, so the comparison fails as well as the HRESULT check.
        DWORD v = 0xDEAD;
        EXPECT_EQ(m_pDev->GetRenderState(s, &v), D3D_OK);
        return v;
    }
    DWORD Tss(DWORD stage, D3DTEXTURESTAGESTATETYPE s) {
        DWORD v = 0xDEAD;
        EXPECT_EQ(m_pDev->GetTextureStageState(stage, s, &v), D3D_OK);
        return v;
    }
};

// Float render states travel as raw bits in a DWORD. Copying the bytes keeps the bit pattern, so
// 0x3F800000 becomes 1.0f, where a cast would convert the integer's value instead.
float AsFloat(DWORD d) {
    float f;
    std::memcpy(&f, &d, 4);
    return f;
}

}  // namespace

TEST_F(RecordDevice, StartsWithTheDirect3DDefaults) {
    struct Case {
        D3DRENDERSTATETYPE s;
        DWORD v;
    };
    const Case rs[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},      {D3DRS_ZWRITEENABLE, TRUE},
        {D3DRS_CULLMODE, D3DCULL_CCW},    {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
        {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},  {D3DRS_ALPHABLENDENABLE, FALSE},
        {D3DRS_LIGHTING, TRUE},           {D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu},
        {D3DRS_FILLMODE, D3DFILL_SOLID},  {D3DRS_FOGENABLE, FALSE},
        {D3DRS_COLORWRITEENABLE, 0xF},
    };
    // The state's number goes into the message, because a failure inside the loop would otherwise
    // not show which row it came from.
    for (const Case& c : rs) EXPECT_EQ(Rs(c.s), c.v) << "render state " << c.s;
    // Fog end is kept out of the table because it is stored as float bits and would not compare
    // equal to the integer 1.
    EXPECT_EQ(AsFloat(Rs(D3DRS_FOGEND)), 1.0f);
    // Only stage 0 starts active: a disabled colour operation ends the stage chain. The coordinate
    // index is the one default that differs for every stage, so stage 3 must answer 3 and not 0.
    for (DWORD stage = 0; stage < 8; ++stage) {
        EXPECT_EQ(Tss(stage, D3DTSS_COLOROP), stage == 0 ? DWORD{D3DTOP_MODULATE} : DWORD{D3DTOP_DISABLE});
        EXPECT_EQ(Tss(stage, D3DTSS_ALPHAOP), stage == 0 ? DWORD{D3DTOP_SELECTARG1} : DWORD{D3DTOP_DISABLE});
        EXPECT_EQ(Tss(stage, D3DTSS_COLORARG1), D3DTA_TEXTURE);
        EXPECT_EQ(Tss(stage, D3DTSS_COLORARG2), D3DTA_CURRENT);
        EXPECT_EQ(Tss(stage, D3DTSS_TEXCOORDINDEX), stage);
        EXPECT_EQ(Tss(stage, D3DTSS_ADDRESSU), DWORD{D3DTADDRESS_WRAP});
        EXPECT_EQ(Tss(stage, D3DTSS_MINFILTER), DWORD{D3DTEXF_POINT});
    }
    // No test code has set a viewport yet, so this one must come from the back buffer size passed
    // in SetUp.
    D3DVIEWPORT8 vp{};
    ASSERT_EQ(m_pDev->GetViewport(&vp), D3D_OK);
    EXPECT_EQ(vp.Width, 32u);
    EXPECT_EQ(vp.Height, 16u);
    D3DCAPS8 caps{};
    ASSERT_EQ(m_pDev->GetDeviceCaps(&caps), D3D_OK);
    // The low word holds the version as major and minor bytes: 0x0101 is vertex shader 1.1, and
    // 0x0104 below is pixel shader 1.4. The high word tells the two kinds apart.
    EXPECT_EQ(caps.VertexShaderVersion, 0xFFFE0101u);
    EXPECT_EQ(caps.PixelShaderVersion, 0xFFFF0104u);
    EXPECT_EQ(caps.MaxVertexShaderConst, 96u);
    EXPECT_EQ(caps.MaxPixelShaderValue, 8.0f);
    EXPECT_TRUE(caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED);
}

// Three draws with state changes between them show that the log answers for the moment of each
// draw and not for the device's final state. The second half checks lock and live counts on the
// same textures.
TEST_F(RecordDevice, LogAnswersStateAndTexturesAtEachDraw) {
    IDirect3DTexture8* pFont = MakeTexture();
    IDirect3DTexture8* pIcon = MakeTexture();
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwTex1), D3D_OK);
    // Draw 0: a blended text quad.
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(0, pFont), D3D_OK);
    DrawQuad();
    // Draw 1: an opaque icon with the z test off.
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(0, pIcon), D3D_OK);
    // Stage 1 is filled only for this draw. Draw 0 must still answer null there, which fails if
    // the log reports later bindings for earlier draws.
    ASSERT_EQ(m_pDev->SetTexture(1, pFont), D3D_OK);
    DrawQuad();
    // Draw 2: lines without textures.
    ASSERT_EQ(m_pDev->SetTexture(0, nullptr), D3D_OK);
    // Clearing both stages also drops the device's references. Without this, the Release calls at
    // the end would not bring the live count to 0.
    ASSERT_EQ(m_pDev->SetTexture(1, nullptr), D3D_OK);
    const CVertexRhw line[2] = {{0, 0, 0, 1, 0xFF00FF00, 0, 0}, {9, 9, 0, 1, 0xFF00FF00, 0, 0}};
    ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(CVertexRhw)), D3D_OK);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);

    const CCallLog* pLog = GetCallLog(m_pDev);
    ASSERT_NE(pLog, nullptr);
    // An ASSERT, because the lines below index draws 0 to 2 and must not run on a shorter log.
    ASSERT_EQ(pLog->DrawCount(), 3u);
    EXPECT_EQ(pLog->StateAtDraw(0).state.rs[D3DRS_ALPHABLENDENABLE], TRUE);
    EXPECT_EQ(pLog->StateAtDraw(0).state.rs[D3DRS_SRCBLEND], DWORD{D3DBLEND_SRCALPHA});
    // Nothing set the z test before draw 0, so the log has to know the device default as well as
    // recorded changes. By now the device itself has it off.
    EXPECT_EQ(pLog->StateAtDraw(0).state.rs[D3DRS_ZENABLE], DWORD{D3DZB_TRUE});
    EXPECT_EQ(pLog->StateAtDraw(1).state.rs[D3DRS_ALPHABLENDENABLE], FALSE);
    EXPECT_EQ(pLog->StateAtDraw(1).state.rs[D3DRS_ZENABLE], DWORD{D3DZB_FALSE});
    EXPECT_EQ(pLog->TexturesAtDraw(0)[0], pFont);
    EXPECT_EQ(pLog->TexturesAtDraw(0)[1], nullptr);
    EXPECT_EQ(pLog->TexturesAtDraw(1)[0], pIcon);
    EXPECT_EQ(pLog->TexturesAtDraw(1)[1], pFont);
    EXPECT_EQ(pLog->TexturesAtDraw(2)[0], nullptr);
    EXPECT_EQ(pLog->DrawsOfType(D3DPT_TRIANGLESTRIP), 2u);
    EXPECT_EQ(pLog->DrawsOfType(D3DPT_LINELIST), 1u);
    // A strip of n triangles reads n + 2 vertices, so 2 primitives give 4.
    EXPECT_EQ(pLog->Draw(0).nVertices, 4u);

    // The locks of a page written in pieces balance.
    D3DLOCKED_RECT lr{};
    // Right and bottom are exclusive, so this locks the 2x2 block at x 1..2, y 1..2 of the 4x4
    // level.
    const RECT r{1, 1, 3, 3};
    ASSERT_EQ(pFont->LockRect(0, &lr, &r, 0), D3D_OK);
    EXPECT_EQ(AuditResources(m_pDev).nOutstandingLocks, 1);
    ASSERT_EQ(pFont->UnlockRect(0), D3D_OK);
    EXPECT_EQ(AuditResources(m_pDev).nOutstandingLocks, 0);
    // Only the two textures count as live. The device's own back buffer is not included, which is
    // why the count can reach 0 while the device is still open.
    EXPECT_EQ(AuditResources(m_pDev).nLive, 2);
    pFont->Release();
    pIcon->Release();
    EXPECT_EQ(AuditResources(m_pDev).nLive, 0);
}

// A buffer draw's record names its buffers and ranges, so the same draw can be issued again.
TEST_F(RecordDevice, LogKeepsTheBuffersAndRangesOfBufferDraws) {
    // Room for 8 vertices. Both buffer draws below reach vertices 3 to 6, so they stay inside it.
    IDirect3DVertexBuffer8* pVb = nullptr;
    ASSERT_EQ(m_pDev->CreateVertexBuffer(8 * sizeof(CVertexRhw), 0, kFvfRhwTex1, D3DPOOL_MANAGED, &pVb), D3D_OK);
    IDirect3DIndexBuffer8* pIb = nullptr;
    ASSERT_EQ(m_pDev->CreateIndexBuffer(6 * sizeof(uint16_t), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &pIb), D3D_OK);
    BYTE* p = nullptr;
    // A size of 0 locks the whole buffer. The indices must be in place before the draw, because
    // the recorded minimum and maximum are taken from them.
    ASSERT_EQ(pIb->Lock(0, 0, &p, 0), D3D_OK);
    const uint16_t idx[6] = {2, 3, 4, 3, 5, 4};
    std::memcpy(p, idx, sizeof idx);
    ASSERT_EQ(pIb->Unlock(), D3D_OK);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwTex1), D3D_OK);
    ASSERT_EQ(m_pDev->SetStreamSource(0, pVb, sizeof(CVertexRhw)), D3D_OK);
    // In Direct3D 8 the base vertex is given here and not in the draw call. Index 2 therefore
    // reads vertex 3, and index 5 reads vertex 6.
    ASSERT_EQ(m_pDev->SetIndices(pIb, 1), D3D_OK);
    // The declared range is deliberately wider than the real one: minimum 1 with 6 vertices allows
    // indices 1 to 6. The record must show 2 and 5, the values found in the buffer, and not the
    // declared limits.
    ASSERT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 6, 0, 2), D3D_OK);
    ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 3, 2), D3D_OK);
    // Drawn with buffers set earlier in the test, so the record must show that a draw from user
    // memory does not name them.
    DrawQuad();
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);

    const CCallLog* pLog = GetCallLog(m_pDev);
    ASSERT_NE(pLog, nullptr);
    ASSERT_EQ(pLog->DrawCount(), 3u);
    const CDrawRecord& indexed = pLog->Draw(0);
    EXPECT_EQ(indexed.pVertexBuffer, pVb);
    EXPECT_EQ(indexed.pIndexBuffer, pIb);
    EXPECT_EQ(indexed.nStreamStride, sizeof(CVertexRhw));
    EXPECT_EQ(indexed.nStartVertex, 1u);  // the base vertex
    EXPECT_EQ(indexed.nStartIndex, 0u);
    EXPECT_EQ(indexed.nMinIndex, 2u);  // the indices read, before the base vertex
    EXPECT_EQ(indexed.nMaxIndex, 5u);
    const CDrawRecord& strip = pLog->Draw(1);
    EXPECT_EQ(strip.pVertexBuffer, pVb);
    // The index buffer was set for the draw before and never cleared, yet a draw without indices
    // must not list it.
    EXPECT_EQ(strip.pIndexBuffer, nullptr);
    EXPECT_EQ(strip.nStartVertex, 3u);
    const CDrawRecord& quad = pLog->Draw(2);
    EXPECT_EQ(quad.pVertexBuffer, nullptr);
    EXPECT_EQ(quad.nStride, sizeof(CVertexRhw));
    // The array in DrawQuad is gone by now, so the draw can only be issued again from vertices
    // held in the record.
    EXPECT_FALSE(quad.upVertices.empty());
    pIb->Release();
    pVb->Release();
}

// Every refused call must return D3DERR_INVALIDCALL and leave exactly one report. The total at the
// end catches a silent refusal as well as a double report.
TEST_F(RecordDevice, InvalidCallsAreRefusedAndReported) {
    IDirect3DVertexBuffer8* pVb = nullptr;
    ASSERT_EQ(m_pDev->CreateVertexBuffer(4 * sizeof(CVertexRhw), D3DUSAGE_WRITEONLY, kFvfRhwTex1,
                                         D3DPOOL_MANAGED, &pVb),
              D3D_OK);
    IDirect3DTexture8* pTex = MakeTexture();
    ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwTex1), D3D_OK);
    ASSERT_EQ(m_pDev->SetStreamSource(0, pVb, sizeof(CVertexRhw)), D3D_OK);
    const CVertexRhw v[3] = {};
    D3DLOCKED_RECT lr{};
    BYTE* pBytes = nullptr;
    // The right and bottom edges at 5 lie one past the 4x4 level.
    const RECT outside{2, 2, 5, 5};

    struct Case {
        const char* szWhat;
        HRESULT hr;
    };
    // The calls run while the array is being filled, not in the loop that checks them. This array
    // must therefore be built before BeginScene.
    const Case before[] = {
        {"draw outside a scene", m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(CVertexRhw))},
    };
    for (const Case& c : before) EXPECT_EQ(c.hr, D3DERR_INVALIDCALL) << c.szWhat;
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    // These run in the order listed, inside the scene. The buffer holds vertices 0 to 3: a
    // triangle from vertex 2 needs vertex 4, and a strip of 3 needs 5 vertices. The texture has
    // one level, so level 3 does not exist. A new case needs no change to the report total, which
    // uses the array's size.
    const Case cases[] = {
        {"draw range past the buffer", m_pDev->DrawPrimitive(D3DPT_TRIANGLELIST, 2, 1)},
        {"strip longer than the buffer", m_pDev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 3)},
        {"zero primitives", m_pDev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0)},
        {"stride shorter than the format", m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, 8)},
        {"stage 8 texture", m_pDev->SetTexture(8, pTex)},
        {"stage 8 state", m_pDev->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE)},
        {"unlock without lock", pTex->UnlockRect(0)},
        {"buffer unlock without lock", pVb->Unlock()},
        {"lock past the buffer", pVb->Lock(0, 1000, &pBytes, 0)},
        {"lock rectangle outside", pTex->LockRect(0, &lr, &outside, 0)},
        {"level past the chain", pTex->LockRect(3, &lr, nullptr, 0)},
        {"stencil clear", m_pDev->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0)},
        {"vertex blending", m_pDev->SetRenderState(D3DRS_VERTEXBLEND, 1)},
        {"texture larger than 8192",
         m_pDev->CreateTexture(8193, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr)},
        {"present inside a scene", m_pDev->Present(nullptr, nullptr, nullptr, nullptr)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.hr, D3DERR_INVALIDCALL) << c.szWhat;
    // A buffer locked across a draw is refused too.
    ASSERT_EQ(pVb->Lock(0, 0, &pBytes, 0), D3D_OK);
    // The same draw succeeds right after the unlock, so the open lock is the only reason for this
    // refusal.
    EXPECT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    ASSERT_EQ(pVb->Unlock(), D3D_OK);
    EXPECT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    // Indexed draws: an index outside the declared range is caught before any GPU sees it.
    const uint16_t idx[3] = {0, 1, 7};
    // A minimum of 0 with 3 vertices allows indices 0 to 2, so index 7 is out of range.
    EXPECT_EQ(m_pDev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, idx, D3DFMT_INDEX16, v,
                                             sizeof(CVertexRhw)),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    // One case before the scene, 15 inside it, and 2 more for the locked buffer and the bad index
    // make 18. The accepted calls must add nothing.
    EXPECT_EQ(TakeReports().size(), std::size(before) + std::size(cases) + 2);
    EXPECT_EQ(AuditResources(m_pDev).nOutstandingLocks, 0);
    // Unbinds the buffer so that the device no longer holds it when the test gives up its own
    // reference.
    ASSERT_EQ(m_pDev->SetStreamSource(0, nullptr, 0), D3D_OK);
    pVb->Release();
    pTex->Release();
}

TEST_F(RecordDevice, ReferencesFollowCom) {
    IDirect3DTexture8* pTex = MakeTexture();
    ASSERT_EQ(m_pDev->SetTexture(0, pTex), D3D_OK);  // the device holds one
    IDirect3DSurface8* pLevel = nullptr;
    ASSERT_EQ(pTex->GetSurfaceLevel(0, &pLevel), D3D_OK);  // the surface holds one
    // Creation, the stage binding and the surface make 3 references, so giving up the test's own
    // leaves 2. From here on pTex must not be used for calls, only the level.
    EXPECT_EQ(pTex->Release(), 2u);
    // Now the level's reference alone keeps the texture alive, and GetDesc below must still work.
    ASSERT_EQ(m_pDev->SetTexture(0, nullptr), D3D_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(pLevel->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    // The last reference to the level also gives up the level's hold on its texture, so both are
    // gone and the live count falls to 0.
    EXPECT_EQ(pLevel->Release(), 0u);
    EXPECT_EQ(AuditResources(m_pDev).nLive, 0);

    IDirect3DSurface8* pBack = nullptr;
    ASSERT_EQ(m_pDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
    ASSERT_EQ(pBack->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 32u);
    EXPECT_EQ(desc.Height, 16u);
    pBack->Release();  // the device keeps its own reference
    IDirect3DDevice8* pSame = nullptr;
    IDirect3DTexture8* pTex2 = MakeTexture();
    ASSERT_EQ(pTex2->GetDevice(&pSame), D3D_OK);
    EXPECT_EQ(pSame, m_pDev);
    // GetDevice adds a reference to the device, which has to be given back even though the pointer
    // equals m_pDev.
    pSame->Release();
    pTex2->Release();
}

TEST_F(RecordDevice, ClearTouchesOnlyTheViewportAndTheRectangles) {
    // Runs while the viewport still covers the whole target, so every pixel has a known black
    // value before the smaller clears.
    ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    const D3DVIEWPORT8 vp{4, 2, 8, 6, 0.0f, 1.0f};
    ASSERT_EQ(m_pDev->SetViewport(&vp), D3D_OK);
    // With no rectangles the clear covers the viewport only, here x 4..11 and y 2..7.
    ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233u, 1.0f, 0), D3D_OK);
    const D3DRECT r{10, 0, 20, 4};  // cut by the viewport to x 10..11, y 2..3
    ASSERT_EQ(m_pDev->Clear(1, &r, D3DCLEAR_TARGET, 0xFFAABBCCu, 1.0f, 0), D3D_OK);
    IDirect3DSurface8* pBack = nullptr;
    ASSERT_EQ(m_pDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
    std::vector<uint32_t> px;
    UINT w = 0, h = 0;
    ASSERT_TRUE(ReadSurfacePixels(pBack, px, w, h));
    pBack->Release();
    ASSERT_EQ(w, 32u);
    // Every pixel is compared, so colour spilling outside the viewport is found too. Pixel 12,3
    // lies in the rectangle but outside the viewport and must stay black. The ASSERT stops at the
    // first wrong pixel.
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x) {
            uint32_t want = 0xFF000000u;
            // The outer test already limits x to below 12 and y to 2 or more, so only the
            // rectangle's left and bottom edges need checking.
            if (x >= 4 && x < 12 && y >= 2 && y < 8) want = (x >= 10 && y < 4) ? 0xFFAABBCCu : 0xFF112233u;
            ASSERT_EQ(px[y * w + x], want) << x << "," << y;
        }
}

// Follows the device from lost to not reset to working again. Reset must fail in the first state,
// and in the second for as long as a default-pool resource is alive.
TEST_F(RecordDevice, LostDeviceResetsOnlyWithoutDefaultPoolResources) {
    IDirect3DTexture8* pManaged = MakeTexture(D3DPOOL_MANAGED);
    IDirect3DVertexBuffer8* pDynamic = nullptr;
    ASSERT_EQ(m_pDev->CreateVertexBuffer(256, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, kFvfRhwTex1,
                                         D3DPOOL_DEFAULT, &pDynamic),
              D3D_OK);
    // These three settings differ from the defaults so that the checks after Reset can tell
    // restored defaults from untouched state.
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2), D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(0, pManaged), D3D_OK);

    SimulateDeviceLost(m_pDev);
    EXPECT_EQ(m_pDev->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(m_pDev->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS pp = WindowedParams(48, 24);
    // While the device is still lost, Reset answers with the loss itself, before the living
    // dynamic buffer comes into question.
    EXPECT_EQ(m_pDev->Reset(&pp), D3DERR_DEVICELOST);
    RestoreLostDevice(m_pDev);
    EXPECT_EQ(m_pDev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    EXPECT_EQ(m_pDev->Reset(&pp), D3DERR_INVALIDCALL);  // the dynamic buffer is still alive
    // Only the invalid Reset is reported. The D3DERR_DEVICELOST answers above are normal results
    // and must leave no report.
    EXPECT_EQ(TakeReports().size(), 1u);
    // A refused Reset leaves the device waiting, so the caller can release what blocks it and try
    // again with the same parameters.
    EXPECT_EQ(m_pDev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    pDynamic->Release();
    ASSERT_EQ(m_pDev->Reset(&pp), D3D_OK);
    EXPECT_EQ(m_pDev->TestCooperativeLevel(), D3D_OK);

    EXPECT_EQ(Rs(D3DRS_CULLMODE), DWORD{D3DCULL_CCW});
    EXPECT_EQ(Tss(0, D3DTSS_COLOROP), DWORD{D3DTOP_MODULATE});
    // Reset also unbinds textures. pManaged stays valid because the test still holds its own
    // reference.
    IDirect3DBaseTexture8* pBound = nullptr;
    ASSERT_EQ(m_pDev->GetTexture(0, &pBound), D3D_OK);
    EXPECT_EQ(pBound, nullptr);
    D3DVIEWPORT8 vp{};
    ASSERT_EQ(m_pDev->GetViewport(&vp), D3D_OK);
    EXPECT_EQ(vp.Width, 48u);

    // The managed texture survived and still draws.
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwTex1), D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(0, pManaged), D3D_OK);
    DrawQuad();
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    const CCallLog* pLog = GetCallLog(m_pDev);
    // Taking the last draw avoids relying on how many draws the log held before this one.
    EXPECT_EQ(pLog->TexturesAtDraw(pLog->DrawCount() - 1)[0], pManaged);
    ASSERT_EQ(m_pDev->SetTexture(0, nullptr), D3D_OK);
    pManaged->Release();
}

// Creating and filling resources is allowed on a second thread, but drawing is not. The same draw
// is made from both threads, so only the thread can explain the different results.
TEST_F(RecordDevice, ResourcesFromALoadingThreadAndDrawsFromTheWrongThread) {
    IDirect3DTexture8* pTex = nullptr;
    IDirect3DVertexBuffer8* pVb = nullptr;
    // A failed ASSERT in here leaves only the lambda, not the test, so the pointers are checked
    // again after the join.
    std::thread loader([&] {
        ASSERT_EQ(m_pDev->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTex), D3D_OK);
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(pTex->LockRect(0, &lr, nullptr, 0), D3D_OK);
        static_cast<uint32_t*>(lr.pBits)[0] = 0xFF00FF00u;
        ASSERT_EQ(pTex->UnlockRect(0), D3D_OK);
        ASSERT_EQ(m_pDev->CreateVertexBuffer(3 * sizeof(CVertexRhw), 0, kFvfRhwTex1, D3DPOOL_MANAGED, &pVb),
                  D3D_OK);
        BYTE* p = nullptr;
        ASSERT_EQ(pVb->Lock(0, 0, &p, 0), D3D_OK);
        std::memset(p, 0, 3 * sizeof(CVertexRhw));
        ASSERT_EQ(pVb->Unlock(), D3D_OK);
    });
    // The join must come before pTex and pVb are read: it ends the loader's work and makes its
    // writes visible to this thread.
    loader.join();
    ASSERT_NE(pTex, nullptr);
    ASSERT_NE(pVb, nullptr);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwTex1), D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(0, pTex), D3D_OK);
    ASSERT_EQ(m_pDev->SetStreamSource(0, pVb, sizeof(CVertexRhw)), D3D_OK);
    EXPECT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);

    // A draw from another thread is reported and refused.
    static std::atomic<int> s_roleFailures{0};
    // A static keeps its value when the test is repeated in one process, so its initialiser alone
    // is not enough.
    s_roleFailures = 0;
    // The lambda can have no capture and still reach the counter because the counter is static. It
    // is atomic because the failure is raised by a draw on another thread.
    platform::SetThreadRoleFailureHandler([](const char*, const char*, int) { ++s_roleFailures; });
    HRESULT hrWrongThread = D3D_OK;
    // The scene is still open and the buffer and texture are still bound, so nothing else about
    // this draw is invalid.
    std::thread intruder([&] { hrWrongThread = m_pDev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1); });
    intruder.join();
    // The handler is set for the whole process, so it is taken out before later tests run.
    platform::SetThreadRoleFailureHandler(nullptr);
    EXPECT_EQ(hrWrongThread, D3DERR_INVALIDCALL);
    EXPECT_EQ(s_roleFailures.load(), 1);
    EXPECT_EQ(TakeReports().size(), 1u);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(m_pDev->SetStreamSource(0, nullptr, 0), D3D_OK);
    pTex->Release();
    pVb->Release();
}

TEST_F(RecordDevice, TheOneAdapterReportsHalModesAndItsDepthFormats) {
    EXPECT_EQ(Direct3DCreate8(120), nullptr);  // only SDK version 220
    SetBackendForTests("vulkan");
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);  // an unknown backend
    // The backend choice outlives the calls above, so the working name is put back for whatever
    // creates a device next.
    SetBackendForTests("record");

    EXPECT_EQ(m_pD3D->GetAdapterCount(), 1u);
    D3DDISPLAYMODE desktop{}, first{};
    ASSERT_EQ(m_pD3D->GetAdapterDisplayMode(0, &desktop), D3D_OK);
    ASSERT_EQ(m_pD3D->EnumAdapterModes(0, 0, &first), D3D_OK);
    EXPECT_EQ(first.Width, desktop.Width);  // the desktop mode leads the list
    EXPECT_EQ(first.Format, desktop.Format);
    bool bSeen640x16 = false;
    for (UINT i = 0; i < m_pD3D->GetAdapterModeCount(0); ++i) {
        D3DDISPLAYMODE m{};
        ASSERT_EQ(m_pD3D->EnumAdapterModes(0, i, &m), D3D_OK);
        // The mode looked for is 640x480 in the 16-bit R5G6B5 format. The |= keeps an earlier
        // match when later modes differ.
        bSeen640x16 |= m.Width == 640 && m.Height == 480 && m.Format == D3DFMT_R5G6B5;
    }
    EXPECT_TRUE(bSeen640x16);
    // Valid mode indices run from 0 to count - 1, so the count itself is the first one refused.
    EXPECT_EQ(m_pD3D->EnumAdapterModes(0, m_pD3D->GetAdapterModeCount(0), &first), D3DERR_INVALIDCALL);

    struct Case {
        D3DFORMAT depth;
        HRESULT hr;
    };
    // Six depth formats are accepted. The last row is a colour format, which shows that the check
    // does not simply accept everything.
    const Case depths[] = {{D3DFMT_D16, D3D_OK},
                           {D3DFMT_D24X8, D3D_OK},
                           {D3DFMT_D24S8, D3D_OK},
                           {D3DFMT_D32, D3D_OK},
                           {D3DFMT_D15S1, D3D_OK},
                           {D3DFMT_D24X4S4, D3D_OK},
                           {D3DFMT_X8R8G8B8, D3DERR_NOTAVAILABLE}};
    // Both queries must give the same answer for each format, or a caller could find a format
    // available and then fail to match it with its target.
    for (const Case& c : depths) {
        EXPECT_EQ(m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                            D3DRTYPE_SURFACE, c.depth),
                  c.hr)
            << c.depth;
        EXPECT_EQ(
            m_pD3D->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, c.depth),
            c.hr)
            << c.depth;
    }
    D3DCAPS8 caps{};
    EXPECT_EQ(m_pD3D->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);  // HAL only
    EXPECT_EQ(m_pD3D->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(m_pD3D->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3D_OK);
    ASSERT_EQ(m_pD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.MaxSimultaneousTextures, 8u);
    EXPECT_FALSE(caps.DevCaps & D3DDEVCAPS_PUREDEVICE);
    EXPECT_FALSE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_NULLREFERENCE);
    D3DPRESENT_PARAMETERS pp = WindowedParams(8, 8);
    // Starts as null so that the last check shows the refused creation handed out no device.
    IDirect3DDevice8* pRef = nullptr;
    EXPECT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_REF, nullptr, 0, &pp, &pRef), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(pRef, nullptr);
}

// Checks the log's search for a Present made while drawing still goes to a texture. Three frames
// differ only in how they switch back.
TEST_F(RecordDevice, EverySwitchAwayFromTheBackBufferReturnsBeforePresent) {
    IDirect3DTexture8* pTarget = nullptr;
    ASSERT_EQ(
        m_pDev->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &pTarget),
        D3D_OK);
    IDirect3DSurface8* pLevel = nullptr;
    ASSERT_EQ(pTarget->GetSurfaceLevel(0, &pLevel), D3D_OK);
    IDirect3DSurface8* pBack = nullptr;
    ASSERT_EQ(m_pDev->GetRenderTarget(&pBack), D3D_OK);
    IDirect3DSurface8* pDepth = nullptr;
    ASSERT_EQ(m_pDev->GetDepthStencilSurface(&pDepth), D3D_OK);
    // Draw 0 goes to the texture in every frame. Draw 1 shows where the target stood after the
    // attempted switch back, so its index is the one checked below.
    auto frame = [&](bool bRestore, bool bRefusedRestore) {
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        ASSERT_EQ(m_pDev->SetRenderTarget(pLevel, nullptr), D3D_OK);
        ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwTex1), D3D_OK);
        DrawQuad();
        if (bRefusedRestore) {  // a colour surface offered as the depth surface: refused
            // The whole call must be refused, including its valid colour surface. If pBack were
            // set anyway, draw 1 would land on the back buffer.
            EXPECT_EQ(m_pDev->SetRenderTarget(pBack, pLevel), D3DERR_INVALIDCALL);
        }
        if (bRestore) {
            ASSERT_EQ(m_pDev->SetRenderTarget(pBack, pDepth), D3D_OK);
        }
        DrawQuad();
        ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
        ASSERT_EQ(m_pDev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    };
    CCallLog* pLog = GetMutableCallLog(m_pDev);
    struct Case {
        const char* szWhat;
        bool bRestore, bRefusedRestore, bClean;
    };
    const Case cases[] = {{"restored", true, false, true},
                          {"left on the target", false, false, false},
                          {"only a refused switch back", false, true, false}};
    for (const Case& c : cases) {
        // Clearing makes draw 1 and the Present index count from this frame alone.
        pLog->Clear();
        frame(c.bRestore, c.bRefusedRestore);
        size_t nPresent = 0;
        EXPECT_EQ(pLog->TargetsRestoredBeforeEachPresent(&nPresent), c.bClean) << c.szWhat;
        if (!c.bClean) {
            // nPresent is read only when the search fails. It is then an index into the list of
            // calls and must point at the offending Present.
            EXPECT_STREQ(pLog->Calls()[nPresent].szMethod, "Present") << c.szWhat;
            EXPECT_EQ(pLog->RenderTargetAtDraw(1), pLevel) << c.szWhat;
        } else {
            EXPECT_EQ(pLog->RenderTargetAtDraw(1), pBack) << c.szWhat;
        }
        // Present does not switch the target back, so the next case would otherwise begin on the
        // texture. The call falls before the next Clear and so stays out of that frame's log.
        ASSERT_EQ(m_pDev->SetRenderTarget(pBack, pDepth), D3D_OK);
    }
    // The one report comes from the refused switch. Presenting while the texture is the target is
    // found only through the log and is not reported.
    EXPECT_EQ(TakeReports().size(), 1u);
    pDepth->Release();
    pBack->Release();
    pLevel->Release();
    pTarget->Release();
}
