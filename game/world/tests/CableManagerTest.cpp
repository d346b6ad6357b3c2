// The cables: the curve Build makes, the culling and the vertex budget of Update with a vertex
// buffer that keeps every lock, the ribbon's vertices, drawing on the recording device across a
// device loss, and one real frame on the gl backend.
#include "engine/math/Frustum.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/world/CableManager.h"

#include <kv/base/ComObject.h>
#include <kv/crt/Rand.h>
#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/D3D8.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A vertex buffer in plain memory that records every lock: offset, size and flags.
class CCapturingBuffer : public platform::CComObject<IDirect3DVertexBuffer8> {
public:
    struct LockCall {
        UINT offset, size;
        DWORD flags;
    };
    explicit CCapturingBuffer(UINT nBytes) : m_bytes(nBytes) {}
    HRESULT GetDevice(IDirect3DDevice8**) override { return D3DERR_INVALIDCALL; }
    DWORD SetPriority(DWORD) override { return 0; }
    DWORD GetPriority() override { return 0; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT nOffset, UINT nSize, BYTE** ppData, DWORD dwFlags) override {
        m_locks.push_back({nOffset, nSize, dwFlags});
        if (m_bFailLocks || nOffset + nSize > m_bytes.size()) return D3DERR_INVALIDCALL;
        *ppData = m_bytes.data() + nOffset;
        ++m_nOpen;
        return D3D_OK;
    }
    HRESULT Unlock() override {
        --m_nOpen;
        return D3D_OK;
    }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC*) override { return D3DERR_INVALIDCALL; }

    const CableVertex& Vertex(int i) const { return reinterpret_cast<const CableVertex*>(m_bytes.data())[i]; }

    std::vector<BYTE> m_bytes;
    std::vector<LockCall> m_locks;
    int m_nOpen = 0;
    bool m_bFailLocks = false;
};

// A frustum looking from (0, 0, -100) along +z with a wide field of view.
CFrustum WideFrustum() {
    CMatrix4 view, projection;
    view.SetLookAt({0, 0, -100}, {0, 0, 0}, {0, 1, 0});
    projection.SetPerspectiveFov(1.5f, 1.0f, 1.0f, 1000.0f);
    CFrustum f;
    f.Build(view, projection);
    return f;
}

// A frustum that sees nothing near the origin: looking away from it.
CFrustum AwayFrustum() {
    CMatrix4 view, projection;
    view.SetLookAt({0, 0, -100}, {0, 0, -200}, {0, 1, 0});
    projection.SetPerspectiveFov(0.5f, 1.0f, 1.0f, 50.0f);
    CFrustum f;
    f.Build(view, projection);
    return f;
}

std::unique_ptr<Cable> MakeCable(CVector3 a, CVector3 b, int n, float fWeight, float fThickness = 2.0f) {
    auto p = std::make_unique<Cable>();
    p->start = a;
    p->end = b;
    p->pointCount = static_cast<int16_t>(n);
    p->weight = fWeight;
    p->thickness = fThickness;
    return p;
}

bool Near(const CVector3& a, const CVector3& b, float fTol = 1e-3f) {
    return std::fabs(a.x - b.x) <= fTol && std::fabs(a.y - b.y) <= fTol && std::fabs(a.z - b.z) <= fTol;
}

CVector3 Pos(const CableVertex& v) {
    return {v.x, v.y, v.z};
}

class CableManagerTest : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        kv_srand(1);
    }
    // Builds, restores on the recording device, then swaps in a capturing buffer.
    CCapturingBuffer* Prepare(CCableManager& m) {
        m.Build();
        EXPECT_EQ(m.RestoreDeviceObjects(&m_renderer), 0);
        auto* pBuffer = new CCapturingBuffer(kCableVertexCapacity * sizeof(CableVertex));
        m.m_pVertexBuffer->Attach(pBuffer);
        return pBuffer;
    }
    static constexpr CVector3 kViewDir{0.0f, 0.0f, 1.0f};
};

TEST_F(CableManagerTest, BuildSagsTheMiddleAndSwaysUpOrDownByParity) {
    CCableManager m;
    // Seed 1 draws 41 (odd: down) then 18467 (odd: down) then 6334 (even: up).
    m.Add(MakeCable({0, 10, 0}, {100, 10, 0}, 5, 0.1f));
    m.Add(MakeCable({0, 10, 0}, {100, 10, 0}, 5, 0.1f));
    m.Add(MakeCable({0, 10, 0}, {100, 10, 0}, 12, 0.1f));
    m.Build();
    const Cable& a = *m.m_Cables[0];
    EXPECT_TRUE(Near(a.control, {50.0f, 0.0f, 0.0f}));  // middle lowered by L x weight = 10
    EXPECT_TRUE(Near(a.swayAxis, {0, -100, 0}));
    EXPECT_TRUE(Near(m.m_Cables[2]->swayAxis, {0, 100, 0}));
    // Swing: horizontal, perpendicular to the cable, as long as it; opposite for opposite sways.
    EXPECT_TRUE(Near(a.swing, {0, 0, -100}));
    EXPECT_TRUE(Near(m.m_Cables[2]->swing, {0, 0, 100}));
    EXPECT_EQ(m.m_nMaxPoints, 12);
    // In the wind, cables with the same ends but opposite sway axes move opposite ways from the
    // sag they share: the middle point (point 2 of 5) of the first lies below it, of the third above.
    CCableManager twins;
    kv_srand(1);
    twins.Add(MakeCable({0, 10, 0}, {100, 10, 0}, 5, 0.1f));  // 41: down
    twins.Add(MakeCable({0, 10, 0}, {100, 10, 0}, 5, 0.1f));  // 18467: down
    twins.Add(MakeCable({0, 10, 0}, {100, 10, 0}, 5, 0.1f));  // 6334: up
    twins.Build();
    ASSERT_EQ(twins.RestoreDeviceObjects(&m_renderer), 0);
    auto* pBuffer = new CCapturingBuffer(kCableVertexCapacity * sizeof(CableVertex));
    twins.m_pVertexBuffer->Attach(pBuffer);
    CMatrix4 view, projection;
    view.SetLookAt({50, 0, -200}, {50, 0, 0}, {0, 1, 0});
    projection.SetPerspectiveFov(1.5f, 1.0f, 1.0f, 1000.0f);
    CFrustum frustum;
    frustum.Build(view, projection);
    twins.Update(0.1f, {}, kViewDir, frustum, {});
    const float fSag = 10.0f - 0.5f * 10.0f;  // the curve's middle: half way to the control point
    const float fDown = (pBuffer->Vertex(4).y + pBuffer->Vertex(5).y) * 0.5f - fSag;
    const float fUp = (pBuffer->Vertex(24).y + pBuffer->Vertex(25).y) * 0.5f - fSag;
    EXPECT_LT(fDown, -0.01f);
    EXPECT_GT(fUp, 0.01f);
    EXPECT_NEAR(fDown, -fUp, 1e-3f);
    // A zero-length cable gets no direction, so no swing, and no NaN.
    CCableManager zero;
    zero.Add(MakeCable({5, 5, 5}, {5, 5, 5}, 3, 1.0f));
    zero.Build();
    EXPECT_TRUE(Near(zero.m_Cables[0]->swing, {0, 0, 0}));
    EXPECT_EQ(zero.m_nMaxPoints, 10);
}

TEST_F(CableManagerTest, PointsFollowTheSwayedBezierCurveAndTheRibbonFacesTheView) {
    CCableManager m;
    m.Add(MakeCable({-50, 0, 0}, {50, 0, 0}, 5, 0.2f, 4.0f));
    CCapturingBuffer* pBuffer = Prepare(m);
    const Cable& c = *m.m_Cables[0];
    m.Update(0.25f, {}, kViewDir, WideFrustum(), {});
    ASSERT_EQ(c.visible, 1);
    // Wind after 0.25 s: phase 1 = 0.195, phase 2 = 0.2375.
    const float s1 = std::cos(0.195f * 6.28318531f) * 0.035f;
    const float s2 = std::cos(0.2375f * 6.28318531f) * 0.018f;
    const CVector3 control = c.control.Add(c.swing.Scale(s1 * 0.2f)).Add(c.swayAxis.Scale(s2 * 0.2f));
    ASSERT_EQ(pBuffer->m_locks.size(), 1u);
    EXPECT_EQ(pBuffer->m_locks[0].size, 10u * sizeof(CableVertex));
    for (int i = 0; i < 5; ++i) {
        const float t = i / 4.0f;
        const CVector3 p =
            c.start.Scale((1 - t) * (1 - t)).Add(control.Scale(2 * t * (1 - t))).Add(c.end.Scale(t * t));
        const CVector3 mid = Pos(pBuffer->Vertex(2 * i)).Add(Pos(pBuffer->Vertex(2 * i + 1))).Scale(0.5f);
        EXPECT_TRUE(Near(mid, p)) << i;
        EXPECT_EQ(pBuffer->Vertex(2 * i).color, 0xFF000000u);
        EXPECT_EQ(pBuffer->Vertex(2 * i + 1).color, 0xFF000000u);
        // Side = (segment x view) x thickness / 2: 2 units, across the cable and the view.
        const CVector3 side = Pos(pBuffer->Vertex(2 * i + 1)).Subtract(mid);
        EXPECT_NEAR(std::sqrt(side.LengthSq()), 2.0f, 1e-3f) << i;
        EXPECT_NEAR(side.Dot(kViewDir), 0.0f, 1e-4f) << i;
    }
    // Vertex 1 is point 0 plus the first segment's side: +y for a cable along +x seen along +z
    // ((1, 0, 0) x (0, 0, 1) = (0, -1, 0), so "+ side" points down).
    EXPECT_LT(pBuffer->Vertex(1).y, pBuffer->Vertex(0).y);
    EXPECT_EQ(pBuffer->m_nOpen, 0);
}

TEST_F(CableManagerTest, WeightZeroIsAStraightCableThatDoesNotSway) {
    CCableManager m;
    m.Add(MakeCable({-50, 3, 0}, {50, 3, 0}, 6, 0.0f));
    CCapturingBuffer* pBuffer = Prepare(m);
    for (float dt : {0.1f, 0.3f, 0.7f}) {
        pBuffer->m_locks.clear();
        m.Update(dt, {}, kViewDir, WideFrustum(), {});
        for (int i = 0; i < 12; ++i) {
            EXPECT_NEAR(pBuffer->Vertex(i).z, 0.0f, 1e-5f);
            EXPECT_NEAR(pBuffer->Vertex(i).y, i % 2 ? 2.0f : 4.0f, 1e-4f);
        }
    }
}

TEST_F(CableManagerTest, CullingOcclusionBudgetAndShortCables) {
    struct Case {
        const char* szWhat;
        std::vector<int> counts;  // point counts of cables along x at y = 0
        bool bAway;
        bool bOccluded;
        std::vector<int> expectVisible;
        std::vector<DWORD> expectFlags;
    };
    const Case cases[] = {
        {"in view", {4, 6}, false, false, {1, 1}, {D3DLOCK_DISCARD, D3DLOCK_NOOVERWRITE}},
        {"out of view", {4}, true, false, {0}, {}},
        {"inside one occluder", {4}, false, true, {0}, {}},
        {"n < 2 is never written", {1, 0, -3, 4}, false, false, {0, 0, 0, 1}, {D3DLOCK_DISCARD}},
        // 2 x 600 + 2 x 300 = 1800; the third would reach 2000 and is left out; the fourth fits.
        {"vertex budget",
         {600, 300, 100, 50},
         false,
         false,
         {1, 1, 0, 1},
         {D3DLOCK_DISCARD, D3DLOCK_NOOVERWRITE, D3DLOCK_NOOVERWRITE}},
    };
    for (const Case& c : cases) {
        CCableManager m;
        for (int n : c.counts) m.Add(MakeCable({-20, 0, 0}, {20, 0, 0}, n, 0.0f));
        CCapturingBuffer* pBuffer = Prepare(m);
        std::vector<CFrustum> occluders;
        if (c.bOccluded) occluders = {AwayFrustum(), WideFrustum()};
        m.Update(0.1f, {}, kViewDir, c.bAway ? AwayFrustum() : WideFrustum(), occluders);
        for (std::size_t i = 0; i < c.counts.size(); ++i)
            EXPECT_EQ(m.m_Cables[i]->visible, c.expectVisible[i]) << c.szWhat << " cable " << i;
        ASSERT_EQ(pBuffer->m_locks.size(), c.expectFlags.size()) << c.szWhat;
        UINT nOffset = 0;
        for (std::size_t k = 0; k < c.expectFlags.size(); ++k) {
            EXPECT_EQ(pBuffer->m_locks[k].flags, c.expectFlags[k]) << c.szWhat << " lock " << k;
            EXPECT_EQ(pBuffer->m_locks[k].offset, nOffset) << c.szWhat << " lock " << k;
            nOffset += pBuffer->m_locks[k].size;
        }
        EXPECT_EQ(static_cast<UINT>(m.m_nUsedVertices) * sizeof(CableVertex), nOffset) << c.szWhat;
    }
}

TEST_F(CableManagerTest, AFailedLockEndsTheFrame) {
    CCableManager m;
    m.Add(MakeCable({-20, 0, 0}, {20, 0, 0}, 4, 0.0f));
    m.Add(MakeCable({-20, 5, 0}, {20, 5, 0}, 4, 0.0f));
    CCapturingBuffer* pBuffer = Prepare(m);
    pBuffer->m_bFailLocks = true;
    m.Update(0.1f, {}, kViewDir, WideFrustum(), {});
    EXPECT_EQ(pBuffer->m_locks.size(), 1u);
    EXPECT_EQ(m.m_Cables[0]->visible, 0);
    EXPECT_EQ(m.m_Cables[1]->visible, 0);
}

TEST_F(CableManagerTest, BufferIsDynamicWriteOnlyAndRestoreDoesNotLeak) {
    CCableManager m;
    m.Add(MakeCable({-20, 0, 0}, {20, 0, 0}, 30, 0.0f));
    m.Build();
    ASSERT_EQ(m.RestoreDeviceObjects(&m_renderer), 0);
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(m.m_pVertexBuffer->m_pBuffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 2000u * 16u);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC));
    EXPECT_EQ(desc.FVF, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    const int nLive = platform::d3d::AuditResources(Dev()).nLive;
    ASSERT_EQ(m.RestoreDeviceObjects(&m_renderer), 0);  // again, as a reset does
    EXPECT_EQ(platform::d3d::AuditResources(Dev()).nLive, nLive);
    EXPECT_EQ(m.RestoreDeviceObjects(nullptr), -1);
    EXPECT_EQ(m.m_pVertexBuffer, nullptr);
    m.Update(0.1f, {}, kViewDir, WideFrustum(), {});  // no buffer: only the wind moves
    EXPECT_EQ(m.m_Cables[0]->visible, 0);
    EXPECT_GT(m.m_fWindPhase1, 0.0f);
    m.Clear();
    EXPECT_TRUE(m.m_Cables.empty());
    EXPECT_EQ(m.m_nMaxPoints, 10);
    EXPECT_EQ(m.m_pPoints, nullptr);
}

TEST_F(CableManagerTest, DrawsVisibleCablesAsStripsAndAgainAfterAReset) {
    CCableManager m;
    m.Add(MakeCable({-20, 0, 0}, {20, 0, 0}, 5, 0.1f));
    m.Add(MakeCable({-20, 0, 0}, {20, 0, 0}, 1, 0.1f));  // never drawn
    m.Add(MakeCable({-20, 0, 0}, {20, 0, 0}, 7, 0.1f));
    m.Build();
    ASSERT_EQ(m.RestoreDeviceObjects(&m_renderer), 0);
    auto frame = [&] {
        m_pLog->Clear();
        m.Update(0.05f, {}, kViewDir, WideFrustum(), {});
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        m.Render(&m_renderer);
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
    };
    frame();
    ASSERT_EQ(m_pLog->DrawCount(), 2u);
    EXPECT_EQ(m_pLog->Draw(0).type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(m_pLog->Draw(0).nPrimitives, 8u);
    EXPECT_EQ(m_pLog->Draw(1).nPrimitives, 12u);
    EXPECT_EQ(m_pLog->ShadersAtDraw(0)[0], static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    EXPECT_EQ(m_pLog->TexturesAtDraw(0)[0], nullptr);
    EXPECT_EQ(m_pLog->TexturesAtDraw(0)[1], nullptr);
    EXPECT_EQ(m_pLog->StateAtDraw(0).state.world.m[0][0], 1.0f);

    // Device lost: the buffer goes (so the reset succeeds), nothing is drawn; after the reset the
    // cables draw again in the next frame.
    platform::d3d::SimulateDeviceLost(Dev());
    EXPECT_EQ(m.InvalidateDeviceObjects(), 0);
    // The device still holds the stream it drew from until the application's lost-device hook
    // unbinds it; after that nothing of the cables may keep a default-pool buffer alive.
    ASSERT_EQ(Dev()->SetStreamSource(0, nullptr, 0), D3D_OK);
    m_pLog->Clear();
    m.Update(0.05f, {}, kViewDir, WideFrustum(), {});
    m.Render(&m_renderer);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
    platform::d3d::RestoreLostDevice(Dev());
    EXPECT_EQ(platform::d3d::AuditResources(Dev()).nDefaultPoolAlive, 0);
    D3DPRESENT_PARAMETERS pp = texture_test::RecordDeviceParameters();
    ASSERT_EQ(Dev()->Reset(&pp), D3D_OK);
    ASSERT_EQ(m.RestoreDeviceObjects(&m_renderer), 0);
    frame();
    EXPECT_EQ(m_pLog->DrawCount(), 2u);
}

// Real pixels: one cable across the view is a black ribbon over a white clear, between its ends.
LRESULT PlainProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, msg, w, l);
}

TEST(CablePixels, RibbonIsBlackBetweenItsEnds) {
    texture_test::CInvalidCalls::Take();
    platform::d3d::SetValidationHandler(&texture_test::CInvalidCalls::Handler);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &PlainProc;
    wc.lpszClassName = "KvCablePixelTest";
    (void)RegisterClassA(&wc);
    HWND hWnd = CreateWindowExA(0, "KvCablePixelTest", "cable", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    platform::d3d::SetBackendForTests("gl");
    {
        CRenderer renderer;
        renderer.m_pD3D.reset(Direct3DCreate8(D3D_SDK_VERSION));
        ASSERT_NE(renderer.m_pD3D, nullptr);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 64;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
        pp.hDeviceWindow = hWnd;
        pp.Windowed = TRUE;
        IDirect3DDevice8* pDevice = nullptr;
        ASSERT_EQ(renderer.m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                                &pp, &pDevice),
                  D3D_OK);
        renderer.m_pd3dDevice.reset(pDevice);

        CCableManager m;
        m.Add(MakeCable({-20, 0, 0}, {20, 0, 0}, 8, 0.0f, 6.0f));
        m.Build();
        ASSERT_EQ(m.RestoreDeviceObjects(&renderer), 0);
        CMatrix4 view, projection;
        view.SetLookAt({0, 0, -100}, {0, 0, 0}, {0, 1, 0});
        // At 100 units a view of 2 x atan(0.32) is 64 units tall and wide: one unit per pixel, so
        // the cable runs from x = 12 to 52 and the ribbon from y = 29 to 35.
        projection.SetPerspectiveFov(2.0f * std::atan(0.32f), 1.0f, 1.0f, 1000.0f);
        CFrustum frustum;
        frustum.Build(view, projection);
        m.Update(0.1f, {0, 0, -100}, {0, 0, 1}, frustum, {});
        ASSERT_EQ(renderer.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
        ASSERT_EQ(renderer.BeginScene(), D3D_OK);
        ASSERT_EQ(renderer.SetTransform(D3DTS_VIEW, &view), D3D_OK);
        ASSERT_EQ(renderer.SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
        ASSERT_EQ(renderer.SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
        ASSERT_EQ(renderer.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
        ASSERT_EQ(renderer.SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
        m.Render(&renderer);
        ASSERT_EQ(renderer.EndScene(), D3D_OK);

        std::vector<std::uint32_t> px;
        UINT w = 0, h = 0;
        ASSERT_TRUE(platform::testing::ReadBackBuffer(renderer.m_pd3dDevice.get(), px, w, h));
        ASSERT_EQ(w, 64u);
        auto at = [&](UINT x, UINT y) { return px[y * w + x] & 0x00FFFFFFu; };
        EXPECT_EQ(at(32, 32), 0u);         // the middle of the ribbon
        EXPECT_EQ(at(14, 32), 0u);         // near the left end
        EXPECT_EQ(at(50, 32), 0u);         // near the right end
        EXPECT_EQ(at(32, 25), 0xFFFFFFu);  // above it
        EXPECT_EQ(at(32, 39), 0xFFFFFFu);  // below it
        EXPECT_EQ(at(9, 32), 0xFFFFFFu);   // past the left end
        EXPECT_EQ(at(55, 32), 0xFFFFFFu);  // past the right end
        m.Clear();
        (void)renderer.ReleaseDevice();
    }
    DestroyWindow(hWnd);
    UnregisterClassA("KvCablePixelTest", nullptr);
    platform::d3d::SetBackendForTests(nullptr);
    platform::d3d::SetValidationHandler(nullptr);
    for (const std::string& s : texture_test::CInvalidCalls::Take())
        ADD_FAILURE() << "invalid device call: " << s;
}

}  // namespace
