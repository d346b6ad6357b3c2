// Device behaviour a program written for Direct3D 8 relies on: clears with a null rectangle list,
// viewports checked against the bound target, depth surfaces larger than the target or with
// stencil, the starting contents of new targets and depth buffers, depth clamping of
// pre-transformed vertices, linear fog with equal start and end and by absolute eye depth,
// lighting by no light and by a light enabled but never set under identity, rotating, non-affine
// and singular world matrices, flat shading, point sizes and the caps that announce them. Pixel cases run on
// the gl backend (and on the recording one where the front decides); each leaves its frame in
// test-output/d3d8/.
#include <kv/d3d8/CallLog.h>
#include "D3DTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace d3dtest;
using namespace platform::d3d;

namespace {

constexpr UINT kConformanceSize = 16;

struct CRhwVertex {  // XYZRHW | DIFFUSE
    float x, y, z, rhw;
    DWORD c;
};
constexpr DWORD kFvfRhwDiffuse = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

struct CWorldVtx {  // XYZ | DIFFUSE
    float x, y, z;
    DWORD c;
};
constexpr DWORD kFvfWorld = D3DFVF_XYZ | D3DFVF_DIFFUSE;

class DeviceConformance : public CDeviceTest, public ::testing::WithParamInterface<const char*> {
protected:
    void Open(const char* szBackend) {
        D3DPRESENT_PARAMETERS pp = WindowedParams(kConformanceSize, kConformanceSize);
        ASSERT_NO_FATAL_FAILURE(OpenDevice(szBackend, pp, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                           std::strcmp(szBackend, "gl") == 0 ? "KvD3DConformance" : nullptr));
        ASSERT_EQ(m_pDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &m_pBack), D3D_OK);
        ASSERT_EQ(m_pDev->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
        ASSERT_EQ(m_pDev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    }
    void TearDown() override {
        if (m_pDev && m_pBack) {
            if (m_bSaveFrame) SaveForReview(m_pBack, "");
            if (m_pDepth) m_pDepth->Release();
            if (m_pTargetSurface) m_pTargetSurface->Release();
            if (m_pTarget) m_pTarget->Release();
            m_pBack->Release();
        }
        CDeviceTest::TearDown();
    }
    void OpenGl() {
        m_szBackend = "gl";
        m_bSaveFrame = true;
        Open("gl");
    }

    // A render-target texture of w × h and its level 0, kept until TearDown.
    void MakeTarget(UINT w, UINT h) {
        ASSERT_EQ(m_pDev->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                        &m_pTarget),
                  D3D_OK);
        ASSERT_EQ(m_pTarget->GetSurfaceLevel(0, &m_pTargetSurface), D3D_OK);
    }
    std::vector<uint32_t> Pixels(IDirect3DSurface8* p) {
        std::vector<uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(ReadSurfacePixels(p, px, w, h));
        m_nReadWidth = w;
        return px;
    }
    uint32_t At(const std::vector<uint32_t>& px, UINT x, UINT y) const { return px.at(y * m_nReadWidth + x); }

    // A screen rectangle at depth z, moved by -0.5 onto pixel centres.
    void Rect(float x0, float y0, float x1, float y1, DWORD c, float z) {
        const CRhwVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, z, 1, c},
                           {x1 - 0.5f, y0 - 0.5f, z, 1, c},
                           {x0 - 0.5f, y1 - 0.5f, z, 1, c},
                           {x1 - 0.5f, y1 - 0.5f, z, 1, c}};
        ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwDiffuse), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CRhwVertex)), D3D_OK);
    }
    void Rs(D3DRENDERSTATETYPE s, DWORD v) { ASSERT_EQ(m_pDev->SetRenderState(s, v), D3D_OK); }
    // A two-triangle strip of vertices of the given format in one scene.
    void DrawStrip(DWORD fvf, const void* pVertices, UINT nStride) {
        ASSERT_EQ(m_pDev->SetVertexShader(fvf), D3D_OK);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, pVertices, nStride), D3D_OK);
        ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    }
    // The state the recording backend logged at its last draw; nullptr (a failure) without one.
    const CDeviceState* LastDrawState() {
        const CCallLog* pLog = GetCallLog(m_pDev);
        EXPECT_NE(pLog, nullptr);
        if (!pLog || pLog->DrawCount() == 0) {
            ADD_FAILURE() << "no draw was logged";
            return nullptr;
        }
        return &pLog->StateAtDraw(pLog->DrawCount() - 1).state;
    }

    const char* m_szBackend = "";
    IDirect3DSurface8* m_pBack = nullptr;
    IDirect3DTexture8* m_pTarget = nullptr;
    IDirect3DSurface8* m_pTargetSurface = nullptr;
    IDirect3DSurface8* m_pDepth = nullptr;
    UINT m_nReadWidth = 0;
    bool m_bSaveFrame = false;
};

}  // namespace

// ---- the front: both backends ----

TEST_P(DeviceConformance, ClearWithACountAndNoRectanglesClearsTheWholeViewport) {
    m_szBackend = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(GetParam()));
    ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    const D3DVIEWPORT8 vp{2, 3, 8, 6, 0.0f, 1.0f};
    ASSERT_EQ(m_pDev->SetViewport(&vp), D3D_OK);
    ASSERT_EQ(m_pDev->Clear(2, nullptr, D3DCLEAR_TARGET, 0xFF20C040u, 1.0f, 0), D3D_OK);
    const std::vector<uint32_t> px = Pixels(m_pBack);
    for (UINT y = 0; y < kConformanceSize; ++y)
        for (UINT x = 0; x < kConformanceSize; ++x) {
            const bool bIn = x >= 2 && x < 10 && y >= 3 && y < 9;
            ASSERT_EQ(At(px, x, y), bIn ? 0xFF20C040u : 0xFF000000u) << x << "," << y;
        }
    // Rectangles with a count of 0 stay refused.
    const D3DRECT r{0, 0, 4, 4};
    EXPECT_EQ(m_pDev->Clear(0, &r, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeReports().size(), 1u);
}

TEST_P(DeviceConformance, ViewportIsCheckedAgainstTheBoundTarget) {
    m_szBackend = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(GetParam()));
    ASSERT_NO_FATAL_FAILURE(MakeTarget(32, 24));
    const D3DVIEWPORT8 wide{16, 8, 16, 16, 0.0f, 1.0f};  // past the 16 x 16 back buffer
    EXPECT_EQ(m_pDev->SetViewport(&wide), D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeReports().size(), 1u);
    ASSERT_EQ(m_pDev->SetRenderTarget(m_pTargetSurface, nullptr), D3D_OK);
    ASSERT_EQ(m_pDev->SetViewport(&wide), D3D_OK);
    const D3DVIEWPORT8 past{16, 8, 17, 16, 0.0f, 1.0f};  // one column past the target
    EXPECT_EQ(m_pDev->SetViewport(&past), D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeReports().size(), 1u);
    ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
    const std::vector<uint32_t> px = Pixels(m_pTargetSurface);
    ASSERT_EQ(m_nReadWidth, 32u);
    // A new target starts transparent black; the clear covers exactly the viewport.
    EXPECT_EQ(At(px, 0, 0), 0x00000000u);
    EXPECT_EQ(At(px, 15, 8), 0x00000000u);
    EXPECT_EQ(At(px, 16, 8), 0xFFFF0000u);
    EXPECT_EQ(At(px, 31, 23), 0xFFFF0000u);
    EXPECT_EQ(At(px, 31, 7), 0x00000000u);
    ASSERT_EQ(m_pDev->SetRenderTarget(m_pBack, nullptr), D3D_OK);
}

TEST_P(DeviceConformance, CapsAnnounceWhatTheDeviceDoes) {
    m_szBackend = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open(GetParam()));
    D3DCAPS8 caps{};
    ASSERT_EQ(m_pDev->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.PrimitiveMiscCaps & D3DPMISCCAPS_CLIPTLVERTS, 0u) << "pre-transformed depth is clamped";
    for (DWORD bit : {D3DPRASTERCAPS_FOGVERTEX, D3DPRASTERCAPS_FOGTABLE, D3DPRASTERCAPS_FOGRANGE,
                      D3DPRASTERCAPS_WFOG, D3DPRASTERCAPS_ZFOG, D3DPRASTERCAPS_ZTEST})
        EXPECT_NE(caps.RasterCaps & bit, 0u) << std::hex << bit;
    EXPECT_NE(caps.ShadeCaps & D3DPSHADECAPS_FOGGOURAUD, 0u);
    EXPECT_GE(caps.MaxPointSize, 16.0f);
    EXPECT_NE(caps.FVFCaps & D3DFVFCAPS_PSIZE, 0u);
    EXPECT_EQ(caps.FVFCaps & D3DFVFCAPS_TEXCOORDCOUNTMASK, 8u);
}

TEST_P(DeviceConformance, LinearFogWithEqualStartAndEndOnAStripAcrossTheStart) {
    // A strip whose depth runs from 0.25 at the left edge to 0.75 at the right (identity
    // transforms: eye depth is device depth), with start and end both 0.5: vertex fog fogs every
    // vertex fully, table fog steps from clear to fog where the depth reaches the start, with no
    // blend between.
    m_szBackend = GetParam();
    const bool bGl = std::strcmp(GetParam(), "gl") == 0;
    ASSERT_NO_FATAL_FAILURE(Open(GetParam()));
    constexpr D3DCOLOR kColor = 0xFF0000FFu, kFog = 0xFFFFFFFFu;
    const CWorldVtx strip[4] = {
        {-1, 1, 0.25f, kColor}, {-1, -1, 0.25f, kColor}, {1, 1, 0.75f, kColor}, {1, -1, 0.75f, kColor}};
    struct CRow {
        const char* szName;
        D3DRENDERSTATETYPE modeState;
        bool bTable;
    };
    for (const CRow& row :
         {CRow{"vertex fog", D3DRS_FOGVERTEXMODE, false}, CRow{"table fog", D3DRS_FOGTABLEMODE, true}}) {
        SCOPED_TRACE(row.szName);
        Rs(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
        Rs(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
        Rs(D3DRS_FOGENABLE, TRUE);
        Rs(row.modeState, D3DFOG_LINEAR);
        Rs(D3DRS_FOGCOLOR, kFog);
        Rs(D3DRS_FOGSTART, FloatBits(0.5f));
        Rs(D3DRS_FOGEND, FloatBits(0.5f));
        Rs(D3DRS_ZENABLE, D3DZB_FALSE);
        ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
        ASSERT_NO_FATAL_FAILURE(DrawStrip(kFvfWorld, strip, sizeof(CWorldVtx)));
        if (!bGl) {
            // The front takes the empty range as it is and hands it to the backend at the draw.
            const CDeviceState* pState = LastDrawState();
            ASSERT_NE(pState, nullptr);
            EXPECT_EQ(pState->rs[row.modeState], DWORD{D3DFOG_LINEAR});
            EXPECT_EQ(pState->rs[D3DRS_FOGSTART], FloatBits(0.5f));
            EXPECT_EQ(pState->rs[D3DRS_FOGEND], FloatBits(0.5f));
            continue;
        }
        const std::vector<uint32_t> px = Pixels(m_pBack);
        for (UINT y = 0; y < kConformanceSize; ++y) {
            bool bFogged = false;
            for (UINT x = 0; x < kConformanceSize; ++x) {
                const uint32_t p = At(px, x, y);
                if (!row.bTable) {
                    ASSERT_EQ(p, kFog) << x << "," << y << std::hex << " got " << p;
                    continue;
                }
                ASSERT_TRUE(p == kColor || p == kFog) << x << "," << y << std::hex << ": a blend " << p;
                if (x <= 6) {
                    EXPECT_EQ(p, kColor) << x << "," << y << ": nearer than the start";
                }
                if (x >= 9) {
                    EXPECT_EQ(p, kFog) << x << "," << y << ": beyond the start";
                }
                EXPECT_FALSE(bFogged && p == kColor) << x << "," << y << ": clear again past the step";
                bFogged = bFogged || p == kFog;
            }
        }
    }
}

TEST_P(DeviceConformance, LightingWithoutLightsAndWithAnEnabledLightNeverSetUnderFourWorlds) {
    // A lit quad of normal (0, 0, -1) facing the camera at depth 0.5, view and projection identity.
    // Light 5 is enabled without ever being set, so it is Direct3D's default: directional along +z,
    // diffuse white, no ambient or specular. Its N·L after the world's normal transform:
    //   identity      1
    //   rotating      cos 60° about y: 0.5
    //   non-affine    0: the 3 × 3 of the whole 4 × 4's inverse transpose is diag(1, 1, -1) here, so
    //                 the normal turns to +z, away from the light (its own 3 × 3 alone would keep it)
    //   singular      0: no inverse and nothing documented; its own 3 × 3 drops the normal's z
    // and the expected colour is emissive + ambient × global ambient + diffuse × N·L, clamped.
    m_szBackend = GetParam();
    const bool bGl = std::strcmp(GetParam(), "gl") == 0;
    ASSERT_NO_FATAL_FAILURE(Open(GetParam()));
    constexpr DWORD kLight = 5;
    constexpr D3DCOLOR kGlobalAmbient = 0xFF204060u;
    D3DMATERIAL8 mat{};
    mat.Diffuse = D3DCOLORVALUE{0.5f, 0.25f, 1.0f, 1.0f};
    mat.Ambient = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
    mat.Emissive = D3DCOLORVALUE{0.1f, 0.0f, 0.0f, 0.0f};
    const float c = 0.5f, sn = 0.8660254f;
    struct CWorld {
        const char* szName;
        D3DMATRIX m;
        double fNl;
    };
    const CWorld worlds[] = {
        {"identity", {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}, 1.0},
        // About y, moved so that the quad's centre stays at (0, 0, 0.5).
        {"rotating",
         {{{c, 0, -sn, 0}, {0, 1, 0, 0}, {sn, 0, c, 0}, {-0.5f * sn, 0, 0.5f - 0.5f * c, 1}}},
         0.5},
        // z' = z + 1 and w' = 2z + 1: the quad lands at depth 1.5 / 2 = 0.75, half size.
        {"non-affine", {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 2}, {0, 0, 1, 1}}}, 0.0},
        // Flattens z to 0.5 whatever it was.
        {"singular", {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0.5f, 1}}}, 0.0},
    };
    struct CLitVtx {  // XYZ | NORMAL
        float x, y, z, nx, ny, nz;
    };
    const CLitVtx quad[4] = {
        {-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}};
    for (const CWorld& world : worlds) {
        for (const bool bLight : {false, true}) {
            SCOPED_TRACE(std::string(world.szName) + (bLight ? ", the light never set" : ", no lights"));
            Rs(D3DRS_LIGHTING, TRUE);
            Rs(D3DRS_AMBIENT, kGlobalAmbient);
            ASSERT_EQ(m_pDev->SetMaterial(&mat), D3D_OK);
            ASSERT_EQ(m_pDev->SetTransform(D3DTS_WORLD, &world.m), D3D_OK);
            ASSERT_EQ(m_pDev->LightEnable(kLight, bLight), D3D_OK);
            ASSERT_EQ(m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
            ASSERT_EQ(m_pDev->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE), D3D_OK);
            ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0),
                      D3D_OK);
            ASSERT_NO_FATAL_FAILURE(DrawStrip(D3DFVF_XYZ | D3DFVF_NORMAL, quad, sizeof(CLitVtx)));
            if (!bGl) {
                // The front keeps the matrix as given and fills the light slot with the default.
                const CDeviceState* pState = LastDrawState();
                ASSERT_NE(pState, nullptr);
                const CDeviceState& st = *pState;
                EXPECT_EQ(std::memcmp(&st.world, &world.m, sizeof world.m), 0);
                EXPECT_EQ(st.lightEnabled, bLight ? 1u << kLight : 0u);
                if (bLight) {
                    const D3DLIGHT8& l = st.lights[kLight];
                    EXPECT_EQ(l.Type, D3DLIGHT_DIRECTIONAL);
                    using CFour = std::vector<float>;
                    const auto four = [](const D3DCOLORVALUE& c) { return CFour{c.r, c.g, c.b, c.a}; };
                    EXPECT_EQ(four(l.Diffuse), (CFour{1, 1, 1, 0}));
                    EXPECT_EQ(four(l.Specular), (CFour{0, 0, 0, 0}));
                    EXPECT_EQ(four(l.Ambient), (CFour{0, 0, 0, 0}));
                    EXPECT_EQ((CFour{l.Direction.x, l.Direction.y, l.Direction.z}), (CFour{0, 0, 1}));
                }
                continue;
            }
            const double fNl = bLight ? world.fNl : 0.0;
            const double g[3] = {0x20 / 255.0, 0x40 / 255.0, 0x60 / 255.0};
            const double e[3] = {mat.Emissive.r + mat.Ambient.r * g[0] + mat.Diffuse.r * fNl,
                                 mat.Emissive.g + mat.Ambient.g * g[1] + mat.Diffuse.g * fNl,
                                 mat.Emissive.b + mat.Ambient.b * g[2] + mat.Diffuse.b * fNl};
            const std::vector<uint32_t> px = Pixels(m_pBack);
            const uint32_t got = At(px, 8, 8);
            for (int ch = 0; ch < 3; ++ch) {
                const int nExpected = static_cast<int>(std::lround(std::min(e[ch], 1.0) * 255.0));
                const int nGot = static_cast<int>((got >> (16 - 8 * ch)) & 0xFF);
                EXPECT_NEAR(nGot, nExpected, 2) << "channel " << ch << std::hex << " of " << got;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DeviceConformance, ::testing::Values("record", "gl"));

// ---- pixels of the gl backend ----

using GlConformance = DeviceConformance;

TEST_F(GlConformance, NewDepthBuffersStartAtOneAndTargetsTransparentBlack) {
    ASSERT_NO_FATAL_FAILURE(OpenGl());
    // The automatic depth buffer and the back buffer, never cleared: a quad at 0.99 passes
    // LESSEQUAL against the starting 1.0, and the rest reads transparent black.
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    Rect(0, 0, 8, 16, 0xFF00FF00u, 0.99f);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    std::vector<uint32_t> px = Pixels(m_pBack);
    EXPECT_EQ(At(px, 4, 8), 0xFF00FF00u);
    EXPECT_EQ(At(px, 12, 8) & 0x00FFFFFFu, 0u);  // the back buffer stores no alpha

    // A new depth surface behind a new target: the same.
    ASSERT_NO_FATAL_FAILURE(MakeTarget(8, 8));
    EXPECT_EQ(Pixels(m_pTargetSurface), std::vector<uint32_t>(64, 0x00000000u));
    ASSERT_EQ(m_pDev->CreateDepthStencilSurface(8, 8, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, &m_pDepth), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderTarget(m_pTargetSurface, m_pDepth), D3D_OK);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    Rect(0, 0, 4, 8, 0xFF0000FFu, 0.99f);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    px = Pixels(m_pTargetSurface);
    EXPECT_EQ(At(px, 1, 1), 0xFF0000FFu);
    EXPECT_EQ(At(px, 6, 1), 0x00000000u);
    ASSERT_EQ(m_pDev->SetRenderTarget(m_pBack, nullptr), D3D_OK);
}

TEST_F(GlConformance, DepthSurfacesLargerThanTheTargetOrWithStencilAreUsed) {
    ASSERT_NO_FATAL_FAILURE(OpenGl());
    ASSERT_NO_FATAL_FAILURE(MakeTarget(8, 8));
    struct Case {
        D3DFORMAT format;
        UINT nSize;
    };
    const Case cases[] = {{D3DFMT_D24X8, 16}, {D3DFMT_D16, 8},   {D3DFMT_D32, 12},   {D3DFMT_D24S8, 8},
                          {D3DFMT_D24S8, 16}, {D3DFMT_D15S1, 8}, {D3DFMT_D24X4S4, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.format) + " at " + std::to_string(c.nSize));
        IDirect3DSurface8* pDepth = nullptr;
        ASSERT_EQ(m_pDev->CreateDepthStencilSurface(c.nSize, c.nSize, c.format, D3DMULTISAMPLE_NONE, &pDepth),
                  D3D_OK);
        ASSERT_EQ(m_pDev->SetRenderTarget(m_pTargetSurface, pDepth), D3D_OK);
        const bool bStencil =
            c.format == D3DFMT_D24S8 || c.format == D3DFMT_D15S1 || c.format == D3DFMT_D24X4S4;
        const DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | (bStencil ? D3DCLEAR_STENCIL : 0);
        ASSERT_EQ(m_pDev->Clear(0, nullptr, flags, 0xFF000000u, 1.0f, 0x5A), D3D_OK);
        Rs(D3DRS_ZENABLE, D3DZB_TRUE);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        Rect(0, 0, 8, 8, 0xFFFF0000u, 0.3f);  // near
        Rect(0, 0, 8, 8, 0xFF00FF00u, 0.6f);  // behind it: hidden
        Rect(4, 0, 8, 8, 0xFF0000FFu, 0.1f);  // in front on the right half
        ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
        const std::vector<uint32_t> px = Pixels(m_pTargetSurface);
        EXPECT_EQ(At(px, 1, 4), 0xFFFF0000u);
        EXPECT_EQ(At(px, 6, 4), 0xFF0000FFu);
        if (!bStencil) {
            EXPECT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
            EXPECT_EQ(TakeReports().size(), 1u);
        }
        ASSERT_EQ(m_pDev->SetRenderTarget(m_pBack, nullptr), D3D_OK);
        pDepth->Release();
    }
    // Smaller than the target: refused.
    ASSERT_EQ(m_pDev->CreateDepthStencilSurface(4, 8, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &m_pDepth), D3D_OK);
    EXPECT_EQ(m_pDev->SetRenderTarget(m_pTargetSurface, m_pDepth), D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeReports().size(), 1u);
}

TEST_F(GlConformance, PreTransformedDepthIsClampedNotClipped) {
    ASSERT_NO_FATAL_FAILURE(OpenGl());
    ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    Rect(0, 0, 8, 8, 0xFFFF0000u, -0.5f);  // before the near plane: depth 0
    Rect(8, 0, 16, 8, 0xFF00FF00u, 1.5f);  // past the far plane: depth 1, passes LESSEQUAL on 1.0
    Rect(0, 8, 16, 16, 0xFF0000FFu, 0.5f);
    Rect(0, 8, 8, 16, 0xFFFFFF00u, -3.0f);  // clamped to 0: in front of the 0.5 quad
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    const std::vector<uint32_t> px = Pixels(m_pBack);
    EXPECT_EQ(At(px, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(At(px, 12, 4), 0xFF00FF00u);
    EXPECT_EQ(At(px, 4, 12), 0xFFFFFF00u);
    EXPECT_EQ(At(px, 12, 12), 0xFF0000FFu);
}

TEST_F(GlConformance, LinearVertexFogMeasuresTheAbsoluteEyeDepth) {
    ASSERT_NO_FATAL_FAILURE(OpenGl());
    // Identity world and projection, so eye depth is device depth; a view that mirrors z puts the
    // scene at negative eye depth, which Direct3D's fog measures by its absolute value. The ramp
    // from 0.4 to 0.6 leaves 0.3 clear and 0.7 fully fogged.
    struct Case {
        const char* szWhat;
        float fViewZ;  // the view's z scale; the projection has the same, so the device depth stays z
        float fZ;
        bool bFogged;
    };
    const Case cases[] = {{"nearer than the ramp", 1.0f, 0.3f, false},
                          {"beyond the ramp", 1.0f, 0.7f, true},
                          {"beyond the ramp at negative eye depth", -1.0f, 0.7f, true},
                          {"nearer at negative eye depth", -1.0f, 0.3f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        D3DMATRIX m{};
        m.m[0][0] = m.m[1][1] = m.m[3][3] = 1.0f;
        m.m[2][2] = c.fViewZ;
        ASSERT_EQ(m_pDev->SetTransform(D3DTS_VIEW, &m), D3D_OK);
        ASSERT_EQ(m_pDev->SetTransform(D3DTS_PROJECTION, &m), D3D_OK);
        Rs(D3DRS_FOGENABLE, TRUE);
        Rs(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        Rs(D3DRS_FOGCOLOR, 0xFFFFFFFFu);
        Rs(D3DRS_FOGSTART, FloatBits(0.4f));
        Rs(D3DRS_FOGEND, FloatBits(0.6f));
        Rs(D3DRS_ZENABLE, D3DZB_FALSE);
        ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
        const CWorldVtx v[4] = {{-1, 1, c.fZ, 0xFF0000FFu},
                                {1, 1, c.fZ, 0xFF0000FFu},
                                {-1, -1, c.fZ, 0xFF0000FFu},
                                {1, -1, c.fZ, 0xFF0000FFu}};
        ASSERT_EQ(m_pDev->SetVertexShader(kFvfWorld), D3D_OK);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CWorldVtx)), D3D_OK);
        ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
        const std::vector<uint32_t> px = Pixels(m_pBack);
        EXPECT_EQ(At(px, 8, 8), c.bFogged ? 0xFFFFFFFFu : 0xFF0000FFu) << std::hex << At(px, 8, 8);
    }
}

TEST_F(GlConformance, FlatShadingTakesTheFirstVertexColour) {
    ASSERT_NO_FATAL_FAILURE(OpenGl());
    ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    const CRhwVertex tri[3] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFF0000u},
                         {15.5f, -0.5f, 0.5f, 1, 0xFF00FF00u},
                         {-0.5f, 15.5f, 0.5f, 1, 0xFF0000FFu}};
    for (DWORD mode : {DWORD{D3DSHADE_FLAT}, DWORD{D3DSHADE_GOURAUD}}) {
        Rs(D3DRS_SHADEMODE, mode);
        ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwDiffuse), D3D_OK);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(CRhwVertex)), D3D_OK);
        ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
        const std::vector<uint32_t> px = Pixels(m_pBack);
        if (mode == D3DSHADE_FLAT) {
            for (UINT p : {0u, 12u, 12u * kConformanceSize})  // near each corner
                EXPECT_EQ(px[p], 0xFFFF0000u) << p;
        } else {
            EXPECT_GT((px[12] >> 8) & 0xFF, 0x80u) << "gouraud mixes towards the second vertex";
        }
    }
}

TEST_F(GlConformance, PointSizeHonoursItsMinimumAndMaximum) {
    ASSERT_NO_FATAL_FAILURE(OpenGl());
    struct Case {
        float fSize, fMin, fMax;
        UINT nSide;  // pixels on a side of the square drawn
    };
    const Case cases[] = {{1.0f, 0.0f, 64.0f, 1},
                          {4.0f, 0.0f, 64.0f, 4},
                          {10.0f, 0.0f, 6.0f, 6},
                          {2.0f, 5.0f, 64.0f, 5},
                          {9.0f, 0.0f, 64.0f, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fSize);
        Rs(D3DRS_POINTSIZE, FloatBits(c.fSize));
        Rs(D3DRS_POINTSIZE_MIN, FloatBits(c.fMin));
        Rs(D3DRS_POINTSIZE_MAX, FloatBits(c.fMax));
        ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
        const CRhwVertex point{8.0f, 8.0f, 0.5f, 1, 0xFFFFFFFFu};
        ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwDiffuse), D3D_OK);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof(CRhwVertex)), D3D_OK);
        ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
        UINT nLit = 0;
        for (uint32_t p : Pixels(m_pBack)) nLit += p == 0xFFFFFFFFu;
        EXPECT_EQ(nLit, c.nSide * c.nSide);
    }
}
