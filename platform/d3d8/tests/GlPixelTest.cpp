// Real pixels from the gl backend on llvmpipe (offscreen SDL): each case draws into a small back
// buffer, reads it back and compares; the frame is left as a BMP and a PNG in test-output/d3d8/ for
// review.
#include "D3DTestSupport.h"

#include <kv/crt/Stdio.h>
#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/Formats.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/fs/Path.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace d3dtest;
using namespace platform::d3d;

namespace {

// Width and height of the back buffer, and the row stride in the pixel indexes y * kGlFrameSize +
// x. Pattern multiplies coordinates by 16, so 15 gives 240 and still fits a byte; a larger frame
// would spill into the next channel. Many tests also hard-code coordinates for 16 pixels.
constexpr UINT kGlFrameSize = 16;

// Fixture that gives a test its own gl device with an opaque black frame, and writes the final
// frame to disk when the test ends. Tests set their state, draw through Quad or directly, then
// compare what Frame returns.
class GlPixels : public CDeviceTest {
protected:
    // The multithreaded flag is there because one test creates and releases resources on other
    // threads. ASSERT_NO_FATAL_FAILURE is needed because a fatal assertion inside OpenDevice
    // leaves just that function; without it the Clear would run with no device. The black clear is
    // the background that later pixel checks compare against.
    void SetUp() override {
        CDeviceTest::SetUp();
        D3DPRESENT_PARAMETERS pp = WindowedParams(kGlFrameSize, kGlFrameSize);
        ASSERT_NO_FATAL_FAILURE(
            OpenDevice("gl", pp, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, "KvD3DPixelTest"));
        ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0),
                  D3D_OK);
    }
    // GoogleTest runs TearDown even after a fatal failure in SetUp, hence the null check. The
    // frame has to be saved before the base class tears down, since reading it needs the device. A
    // failed assertion in SaveFrame returns from SaveFrame alone, so the base teardown still runs.
    void TearDown() override {
        if (m_pDev) SaveFrame();
        CDeviceTest::TearDown();
    }

    void SaveFrame() {
        ASSERT_NO_FATAL_FAILURE(SaveBackBufferForReview());
        // The same frame as PNG, which any image viewer shows.
        const std::vector<uint32_t> argb = Frame();
        // Frame yields packed 0xAARRGGBB values, while the PNG writer wants bytes in the order R,
        // G, B, A. Shifting makes this independent of byte order: 0xFF10A0F0 becomes 10 A0 F0 FF.
        std::vector<unsigned char> rgba;
        rgba.reserve(argb.size() * 4);
        for (uint32_t p : argb) {
            rgba.push_back(static_cast<unsigned char>(p >> 16));
            rgba.push_back(static_cast<unsigned char>(p >> 8));
            rgba.push_back(static_cast<unsigned char>(p));
            rgba.push_back(static_cast<unsigned char>(p >> 24));
        }
        const std::string png = (ReviewDir() / ReviewName(".png")).string();
        // The height comes from the pixel count, 256 / 16 = 16, and the row stride is 16 * 4 = 64
        // bytes. The writer returns 0 on failure.
        EXPECT_NE(stbi_write_png(png.c_str(), static_cast<int>(kGlFrameSize), static_cast<int>(argb.size() / kGlFrameSize), 4,
                                 rgba.data(), static_cast<int>(kGlFrameSize * 4)),
                  0);
    }

    // Reads the back buffer as row-major 0xAARRGGBB pixels. It uses EXPECT because the ASSERT
    // macros need a function returning void. The width is checked because callers index rows by
    // kGlFrameSize.
    std::vector<uint32_t> Frame() {
        IDirect3DSurface8* pBack = nullptr;
        EXPECT_EQ(m_pDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
        std::vector<uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(ReadSurfacePixels(pBack, px, w, h));
        EXPECT_EQ(w, kGlFrameSize);
        // GetBackBuffer handed out a reference; a back buffer reference still held would make a
        // later Reset fail.
        pBack->Release();
        return px;
    }

    // A screen quad over pixels [x0, x1) × [y0, y1) with the −0.5 offset that puts texel centres
    // on pixel centres.
    void Quad(float x0, float y0, float x1, float y1, DWORD color, float u1 = 1.0f, float v1 = 1.0f) {
        // Strip order: top left, top right, bottom left, bottom right. For a quad from 0 to 16 the
        // edges lie at -0.5 and 15.5, so pixel 0 is half a pixel in and samples u = 0.5 / 16, the
        // centre of texel 0 in a 16-texel texture. A u1 or v1 above 1 runs past the texture's
        // edge.
        const CVertexRhw v[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1, color, 0, 0},
                                 {x1 - 0.5f, y0 - 0.5f, 0.5f, 1, color, u1, 0},
                                 {x0 - 0.5f, y1 - 0.5f, 0.5f, 1, color, 0, v1},
                                 {x1 - 0.5f, y1 - 0.5f, 0.5f, 1, color, u1, v1}};
        // Apart from the vertex format, the quad uses whatever texture, stage and render states
        // the caller has set. A failed assertion here ends Quad but not the test that called it.
        ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwTex1), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CVertexRhw)), D3D_OK);
    }

    // Creates a managed texture with a single level and fills it from ARGB pixels, converted to
    // the format f. The argb vector must hold at least w * h values. The caller owns the returned
    // reference and must release it.
    IDirect3DTexture8* Texture(D3DFORMAT f, UINT w, UINT h, const std::vector<uint32_t>& argb) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(m_pDev->CreateTexture(w, h, 1, 0, f, D3DPOOL_MANAGED, &t), D3D_OK);
        D3DLOCKED_RECT lr{};
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        // Rows are written at the pitch LockRect reports, which may be larger than the width times
        // the texel size.
        EXPECT_TRUE(
            EncodeFromArgb(f, argb.data(), w, h, static_cast<BYTE*>(lr.pBits), static_cast<UINT>(lr.Pitch)));
        EXPECT_EQ(t->UnlockRect(0), D3D_OK);
        return t;
    }

};

// Builds a frame-sized checkerboard: white where x + y is odd, otherwise a colour that encodes the
// position. Pixel (2, 4) is 0xFF204040 and (4, 2) is 0xFF402040, so a flip, a swapped axis or a
// shift by one pixel changes the result. Alpha is 0xFF throughout.
std::vector<uint32_t> Pattern() {
    std::vector<uint32_t> px(kGlFrameSize * kGlFrameSize);
    for (UINT y = 0; y < kGlFrameSize; ++y)
        for (UINT x = 0; x < kGlFrameSize; ++x)
            px[y * kGlFrameSize + x] =
                ((x + y) & 1) ? 0xFFFFFFFFu : 0xFF000000u | (x * 16) << 16 | (y * 16) << 8 | 0x40;
    return px;
}

// Compares the four bytes separately, alpha included, so that a carry cannot hide a difference:
// 0x000100 and 0x0000FF are one apart as numbers, but their blue differs by 255 and they fail. The
// casts to int keep the subtraction signed.
bool NearColour(uint32_t a, uint32_t b, int tol) {
    for (int s = 0; s < 32; s += 8)
        if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > tol)
            return false;
    return true;
}

}  // namespace

TEST_F(GlPixels, PointSampledCheckerboardReadsBackExactly) {
    const std::vector<uint32_t> pattern = Pattern();
    IDirect3DTexture8* t = Texture(D3DFMT_A8R8G8B8, kGlFrameSize, kGlFrameSize, pattern);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(0, t), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
    // One texel falls on one pixel, and the white vertex colour leaves the texel unchanged when
    // the default stage 0 modulates with it. That is why the test can demand exact equality.
    Quad(0, 0, kGlFrameSize, kGlFrameSize, 0xFFFFFFFFu);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    // Read before Present, because what the back buffer holds after a Present depends on the swap
    // effect.
    EXPECT_EQ(Frame(), pattern);
    EXPECT_EQ(m_pDev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Direct3D 8 holds a reference to a bound texture, so it is unbound before the test gives up
    // its own.
    ASSERT_EQ(m_pDev->SetTexture(0, nullptr), D3D_OK);
    t->Release();
}

// A drawing device logs only while asked: the frame between start and end is in the log with the
// vertices and texture of its draw, and it is still drawn.
TEST_F(GlPixels, CallLoggingKeepsTheFramesDrawsWhileOnAndDrawsThemToo) {
    EXPECT_EQ(GetCallLog(m_pDev), nullptr);
    const std::vector<uint32_t> pattern = Pattern();
    IDirect3DTexture8* t = Texture(D3DFMT_A8R8G8B8, kGlFrameSize, kGlFrameSize, pattern);
    // Logging has to be on before the scene starts, so that the texture binding and the draw below
    // are both recorded.
    ASSERT_TRUE(SetCallLogging(m_pDev, true));
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(0, t), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
    Quad(0, 0, kGlFrameSize, kGlFrameSize, 0xFFFFFFFFu);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    // The log is inspected while logging is still on; once it is switched off, GetCallLog returns
    // null again.
    const CCallLog* pLog = GetCallLog(m_pDev);
    ASSERT_NE(pLog, nullptr);
    ASSERT_EQ(pLog->DrawCount(), 1u);
    EXPECT_STREQ(pLog->Draw(0).szMethod, "DrawPrimitiveUP");
    // A strip of 2 triangles takes 2 + 2 = 4 vertices, and the log holds their bytes.
    EXPECT_EQ(pLog->Draw(0).upVertices.size(), 4 * sizeof(CVertexRhw));
    EXPECT_EQ(pLog->StateAtDraw(0).textures[0], t);
    EXPECT_EQ(Frame(), pattern);
    ASSERT_TRUE(SetCallLogging(m_pDev, false));
    EXPECT_EQ(GetCallLog(m_pDev), nullptr);
    ASSERT_EQ(m_pDev->SetTexture(0, nullptr), D3D_OK);
    t->Release();
}

TEST_F(GlPixels, ClearOfAViewportTouchesOnlyThatRectangle) {
    // X 3, Y 5, width 6, height 4: the rectangle ends before x = 9 and y = 9. It is off centre on
    // purpose of the check: GL counts rows from the bottom, and an unflipped rectangle would land
    // on rows 7 to 10 instead of 5 to 8.
    const D3DVIEWPORT8 vp{3, 5, 6, 4, 0.0f, 1.0f};
    ASSERT_EQ(m_pDev->SetViewport(&vp), D3D_OK);
    // Without a rectangle list, Clear covers the current viewport and not the whole target.
    ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF10A0F0u, 1.0f, 0), D3D_OK);
    const std::vector<uint32_t> px = Frame();
    for (UINT y = 0; y < kGlFrameSize; ++y)
        for (UINT x = 0; x < kGlFrameSize; ++x) {
            const bool bInside = x >= 3 && x < 9 && y >= 5 && y < 9;
            ASSERT_EQ(px[y * kGlFrameSize + x], bInside ? 0xFF10A0F0u : 0xFF000000u) << x << "," << y;
        }
}

TEST_F(GlPixels, AlphaBlendingAndAlphaTest) {
    ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), D3D_OK);
    // Source alpha is 0x80 / 255, about 0.502. Red becomes 255 * 0.502 = 128 (0x80) and the blue
    // background 255 * 0.498 = 127 (0x7F), which gives the 0x80007F expected below.
    Quad(0, 0, kGlFrameSize, 8, 0x80FF0000u);  // no texture: the vertex colour alone
    // With blending off, a pixel that passes the alpha test replaces the background outright, so
    // the results below can be compared exactly.
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ALPHAREF, 0x3F3F3F80u), D3D_OK);  // only the low byte counts
    Quad(0, 8, 8, kGlFrameSize, 0x80FFFF00u);      // alpha 0x80 is not greater: discarded
    Quad(8, 8, kGlFrameSize, kGlFrameSize, 0x81FFFF00u);  // 0x81 passes
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    const std::vector<uint32_t> px = Frame();
    // Row 2 lies in the blended half. Alpha is masked out because it went through the blend as
    // well, and a tolerance of 1 allows for rounding.
    EXPECT_TRUE(NearColour(px[2 * kGlFrameSize + 3] & 0xFFFFFF, 0x80007F, 1)) << std::hex << px[2 * kGlFrameSize + 3];
    // The discarded quad must leave the blue of the clear untouched.
    EXPECT_EQ(px[12 * kGlFrameSize + 3], 0xFF0000FFu);
    EXPECT_EQ(px[12 * kGlFrameSize + 12] & 0xFFFFFF, 0xFFFF00u);
}

TEST_F(GlPixels, CullingFollowsTheScreenWindingAfterTheFlip) {
    // Clockwise on the screen (y down): left half; counter-clockwise: right half.
    const CVertexRhw cw[3] = {{0, 0, 0.5f, 1, 0xFFFF0000, 0, 0},
                              {8, 0, 0.5f, 1, 0xFFFF0000, 0, 0},
                              {0, 16, 0.5f, 1, 0xFFFF0000, 0, 0}};
    const CVertexRhw ccw[3] = {{8, 0, 0.5f, 1, 0xFF00FF00, 0, 0},
                               {8, 16, 0.5f, 1, 0xFF00FF00, 0, 0},
                               {16, 0, 0.5f, 1, 0xFF00FF00, 0, 0}};
    struct Case {
        DWORD cull;
        bool bCwDrawn, bCcwDrawn;
    };
    // The cull mode names the winding that is thrown away: D3DCULL_CW drops the red triangle and
    // keeps the green one.
    const Case cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CW, false, true}, {D3DCULL_CCW, true, false}};
    for (const Case& c : cases) {
        // Clearing the colour keeps a triangle of the previous case from passing as drawn. Depth
        // is not cleared, but the triangles share depth 0.5, and the default LESSEQUAL comparison
        // lets an equal depth through.
        ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwTex1), D3D_OK);
        ASSERT_EQ(m_pDev->SetRenderState(D3DRS_CULLMODE, c.cull), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, cw, sizeof(CVertexRhw)), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, ccw, sizeof(CVertexRhw)), D3D_OK);
        ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
        const std::vector<uint32_t> px = Frame();
        // Pixels (1, 2) and (9, 2) lie well inside their triangles: on row 2 the red one reaches
        // to about x = 7 and the green one spans about 8 to 15.
        EXPECT_EQ(px[2 * kGlFrameSize + 1] == 0xFFFF0000u, c.bCwDrawn) << "cull " << c.cull;
        EXPECT_EQ(px[2 * kGlFrameSize + 9] == 0xFF00FF00u, c.bCcwDrawn) << "cull " << c.cull;
    }
}

TEST_F(GlPixels, A4R4G4B4PageWrittenThroughLockRectShowsItsTexels) {
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(m_pDev->CreateTexture(kGlFrameSize, kGlFrameSize, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &t), D3D_OK);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);  // first upload of the empty page
    ASSERT_EQ(m_pDev->SetTexture(0, t), D3D_OK);
    Quad(0, 0, kGlFrameSize, kGlFrameSize, 0xFFFFFFFFu);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    // A glyph written into a sub-rectangle afterwards must show: the page uploads again.
    D3DLOCKED_RECT lr{};
    // Right and bottom are exclusive, so this is an 8 by 8 block covering texels 4 to 11.
    const RECT r{4, 4, 12, 12};
    ASSERT_EQ(t->LockRect(0, &lr, &r, 0), D3D_OK);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The nibbles are A, R, G, B. An even x + y gives 0xFFF0, which widens to 0xFFFFFF00
            // (yellow); an odd one gives 0xFF0F, which widens to 0xFFFF00FF (magenta).
            const uint16_t v = static_cast<uint16_t>(0xF000 | ((x + y) & 1 ? 0x0F0F : 0x0FF0));
            // pBits points at the first texel of the locked rectangle, so x and y count from 0
            // here, while Pitch is the row stride of the whole level. A texel takes 2 bytes.
            std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 2, &v, 2);
        }
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    // The texture is still bound from the first scene; the new texels have to arrive without
    // another SetTexture.
    Quad(0, 0, kGlFrameSize, kGlFrameSize, 0xFFFFFFFFu);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    const std::vector<uint32_t> px = Frame();
    // Texel (4, 4) is the block's first, with an even sum, and (11, 11) its last, with 7 + 7 = 14,
    // so both are yellow. Together they show that the block landed at the right offset.
    EXPECT_EQ(px[4 * kGlFrameSize + 4], 0xFFFFFF00u);
    EXPECT_EQ(px[4 * kGlFrameSize + 5], 0xFFFF00FFu);
    EXPECT_EQ(px[11 * kGlFrameSize + 11], 0xFFFFFF00u);
    EXPECT_EQ(px[0] & 0xFFFFFF, 0u);  // untouched texels stayed transparent black
    ASSERT_EQ(m_pDev->SetTexture(0, nullptr), D3D_OK);
    t->Release();
}

TEST_F(GlPixels, TextureFactorOnStageOneAndTransformedVertices) {
    IDirect3DTexture8* t = Texture(D3DFMT_X8R8G8B8, 1, 1, {0xFF8040FFu});
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(0, t), D3D_OK);
    // Stage 0 passes the texture colour on unchanged, as COLORARG1 defaults to the texture. Stage
    // 1 then multiplies it by the texture factor and takes alpha from stage 0.
    ASSERT_EQ(m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(m_pDev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE), D3D_OK);
    ASSERT_EQ(m_pDev->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT), D3D_OK);
    ASSERT_EQ(m_pDev->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR), D3D_OK);
    ASSERT_EQ(m_pDev->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), D3D_OK);
    ASSERT_EQ(m_pDev->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080u), D3D_OK);
    Quad(0, 0, 8, kGlFrameSize, 0xFFFFFFFFu);
    ASSERT_EQ(m_pDev->SetTexture(0, nullptr), D3D_OK);
    // Left on, stage 1 would also darken the second quad by the texture factor.
    ASSERT_EQ(m_pDev->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE), D3D_OK);
    // XYZ | DIFFUSE with WORLD × VIEW × PROJECTION: a world scale of 0.5 maps the quad
    // (-2..2) onto the right half's clip range, unlit.
    struct CXyzColor {
        float x, y, z;
        DWORD c;
    };
    const CXyzColor tri[4] = {{0, -2, 0.5f, 0xFF00FF00},
                              {2, -2, 0.5f, 0xFF00FF00},
                              {0, 2, 0.5f, 0xFF00FF00},
                              {2, 2, 0.5f, 0xFF00FF00}};
    D3DMATRIX world{};
    // The matrix starts out zeroed, so the whole diagonal has to be filled in. Vertex (2, -2) maps
    // to (1, -1), the bottom right corner of clip space, and x = 0 stays at the centre; the quad
    // covers pixel columns 8 to 15. View and projection keep their identity defaults.
    world.m[0][0] = world.m[1][1] = 0.5f;
    world.m[2][2] = world.m[3][3] = 1.0f;
    ASSERT_EQ(m_pDev->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    // Lighting is on by default, and these vertices carry no normals.
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    // The strip starts (0, -2), (2, -2), (0, 2), which is counter-clockwise on the screen; the
    // default D3DCULL_CCW would drop it.
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(m_pDev->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE), D3D_OK);
    ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, tri, sizeof(CXyzColor)), D3D_OK);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    const std::vector<uint32_t> px = Frame();
    // Multiplying by 0x80 / 255 turns 0x80 into 64 (0x40), 0x40 into 32 (0x20) and 0xFF into 128
    // (0x80), hence 0xFF402080.
    EXPECT_TRUE(NearColour(px[3 * kGlFrameSize + 2], 0xFF402080u, 1)) << std::hex << px[3 * kGlFrameSize + 2];
    EXPECT_EQ(px[3 * kGlFrameSize + 12], 0xFF00FF00u);
    EXPECT_EQ(px[15 * kGlFrameSize + 15], 0xFF00FF00u);
    t->Release();
}

TEST_F(GlPixels, SavedFrameDecodesToTheSamePixels) {
    IDirect3DTexture8* t = Texture(D3DFMT_A8R8G8B8, kGlFrameSize, kGlFrameSize, Pattern());
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(0, t), D3D_OK);
    // The quad leaves a border of 2 pixels and squeezes 16 texels into 12 pixels, so the reloaded
    // file is compared with the frame read back and not with Pattern.
    Quad(2, 2, 14, 14, 0xFFFFFFFFu);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(0, nullptr), D3D_OK);
    t->Release();
    const std::vector<uint32_t> frame = Frame();
    // mkdtemp replaces the X characters in place, so this must be a writable array. Afterwards it
    // holds the directory name that remove_all deletes.
    char tmpl[] = "/tmp/kv-d3d8-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string path = platform::fs::NativeToWindows(std::string(tmpl) + "/frame.bmp");
    IDirect3DSurface8* pBack = nullptr;
    ASSERT_EQ(m_pDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, pBack, nullptr, nullptr), D3D_OK);
    pBack->Release();
    IDirect3DTexture8* pLoaded = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(m_pDev, path.c_str(), &pLoaded), D3D_OK);
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(pLoaded->LockRect(0, &lr, nullptr, 0), D3D_OK);
    std::vector<uint32_t> loaded(kGlFrameSize * kGlFrameSize);
    ASSERT_TRUE(DecodeToArgb(D3DFMT_X8R8G8B8, static_cast<BYTE*>(lr.pBits), static_cast<UINT>(lr.Pitch),
                             kGlFrameSize, kGlFrameSize, loaded.data()));
    ASSERT_EQ(pLoaded->UnlockRect(0), D3D_OK);
    pLoaded->Release();
    std::filesystem::remove_all(tmpl);
    for (uint32_t& c : const_cast<std::vector<uint32_t>&>(frame))
        c |= 0xFF000000u;  // a 24-bit file has no alpha
    EXPECT_EQ(loaded, frame);
}

TEST_F(GlPixels, ResourcesMadeOnALoadingThreadDrawInTheNextFrame) {
    IDirect3DTexture8* t = nullptr;
    IDirect3DVertexBuffer8* vb = nullptr;
    const std::vector<uint32_t> pattern = Pattern();
    // The lambda captures t and vb by reference. A failed assertion in it ends the lambda alone,
    // and the test body carries on after the join.
    std::thread loader([&] {
        ASSERT_EQ(m_pDev->CreateTexture(kGlFrameSize, kGlFrameSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        ASSERT_TRUE(EncodeFromArgb(D3DFMT_A8R8G8B8, pattern.data(), kGlFrameSize, kGlFrameSize,
                                   static_cast<BYTE*>(lr.pBits), static_cast<UINT>(lr.Pitch)));
        ASSERT_EQ(t->UnlockRect(0), D3D_OK);
        ASSERT_EQ(m_pDev->CreateVertexBuffer(4 * sizeof(CVertexRhw), D3DUSAGE_WRITEONLY, kFvfRhwTex1,
                                             D3DPOOL_MANAGED, &vb),
                  D3D_OK);
        BYTE* p = nullptr;
        // Offset 0 with size 0 locks the entire vertex buffer.
        ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
        // 16 - 0.5 = 15.5, which gives the same corners as Quad over the full frame, so the
        // pattern must again come back exactly.
        const float e = kGlFrameSize - 0.5f;
        const CVertexRhw v[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                 {e, -0.5f, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                                 {-0.5f, e, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                                 {e, e, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
        std::memcpy(p, v, sizeof v);
        ASSERT_EQ(vb->Unlock(), D3D_OK);
    });
    // The join must come before t and vb are read; it also makes the loader's writes to them
    // visible here.
    loader.join();
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);  // FlushUploads runs here
    ASSERT_EQ(m_pDev->SetTexture(0, t), D3D_OK);
    ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwTex1), D3D_OK);
    ASSERT_EQ(m_pDev->SetStreamSource(0, vb, sizeof(CVertexRhw)), D3D_OK);
    ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    EXPECT_EQ(Frame(), pattern);
    // Texture and stream are unbound first, so that the device's bindings do not keep the
    // resources alive past the releases on the other thread.
    ASSERT_EQ(m_pDev->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(m_pDev->SetStreamSource(0, nullptr, 0), D3D_OK);
    // Released on another thread: the GL names are freed later, on the device thread.
    std::thread releaser([&] {
        t->Release();
        vb->Release();
    });
    releaser.join();
    // FlushUploads returns the number of bytes it uploaded. Nothing is pending after the releases,
    // and the audit must then find no live resource.
    EXPECT_EQ(FlushUploads(m_pDev, 1u << 20), 0u);
    EXPECT_EQ(AuditResources(m_pDev).nLive, 0);
}

// The flush at BeginScene uploads what changed since the last one, whatever changed it: a new
// resource, an unlock, a dirty rectangle, a lock held over an earlier flush, a Reset.
TEST_F(GlPixels, EachFlushUploadsWhatChangedSinceTheLastOne) {
    // One megabyte, far more than the 64 + 48 = 112 bytes that are pending at most in this test.
    constexpr size_t kAll = 1u << 20;
    IDirect3DTexture8* t = Texture(D3DFMT_A8R8G8B8, 4, 4, std::vector<uint32_t>(16, 0xFF102030u));
    // 4 by 4 texels of 4 bytes each: 64 bytes.
    constexpr size_t kTexture = 4 * 4 * 4;
    EXPECT_EQ(FlushUploads(m_pDev, kAll), kTexture) << "a new texture";
    EXPECT_EQ(FlushUploads(m_pDev, kAll), 0u) << "nothing changed";
    D3DLOCKED_RECT lr{};
    // Nothing is written under this lock; the unlock by itself marks the texture as changed.
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    EXPECT_EQ(FlushUploads(m_pDev, kAll), kTexture) << "unlocked";
    ASSERT_EQ(t->AddDirtyRect(nullptr), D3D_OK);
    EXPECT_EQ(FlushUploads(m_pDev, kAll), kTexture) << "a dirty rectangle";

    IDirect3DVertexBuffer8* vb = nullptr;
    // The size matters just as a byte count; this buffer is not drawn from.
    ASSERT_EQ(m_pDev->CreateVertexBuffer(48, D3DUSAGE_WRITEONLY, kFvfRhwTex1, D3DPOOL_MANAGED, &vb), D3D_OK);
    BYTE* p = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
    std::memset(p, 0x11, 48);
    ASSERT_EQ(vb->Unlock(), D3D_OK);
    EXPECT_EQ(FlushUploads(m_pDev, kAll), 48u) << "a new buffer, the texture as it was";
    EXPECT_EQ(FlushUploads(m_pDev, kAll), 0u) << "nothing changed";

    // The first unlock leaves a change pending, and the second lock then covers it. The flush must
    // skip the locked texture yet keep the change, so that the full 64 bytes follow after the
    // final unlock.
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
    EXPECT_EQ(FlushUploads(m_pDev, kAll), 0u) << "locked again: not ours to read yet";
    ASSERT_EQ(t->UnlockRect(0), D3D_OK);
    EXPECT_EQ(FlushUploads(m_pDev, kAll), kTexture) << "the lock held over the last flush";

    // Managed resources outlive a Reset, but their copies on the device have to be filled again,
    // so both count as changed: 64 + 48 = 112 bytes.
    D3DPRESENT_PARAMETERS pp = WindowedParams(kGlFrameSize, kGlFrameSize, m_hWnd);
    ASSERT_EQ(m_pDev->Reset(&pp), D3D_OK);
    EXPECT_EQ(FlushUploads(m_pDev, kAll), kTexture + 48u) << "after a Reset";
    EXPECT_EQ(FlushUploads(m_pDev, kAll), 0u) << "nothing changed";
    vb->Release();
    t->Release();
}

TEST_F(GlPixels, AddressingFilteringAndPrimitiveTypes) {
    IDirect3DTexture8* t = Texture(D3DFMT_A8R8G8B8, 2, 1, {0xFF000000u, 0xFFFFFFFFu});
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(0, t), D3D_OK);
    // With u running from 0 to 2 over 16 pixels, a texel covers 4 pixels: 0 to 3 black, 4 to 7
    // white, 8 to 11 black, 12 to 15 white.
    Quad(0, 0, kGlFrameSize, 2, 0xFFFFFFFFu, 2.0f);  // WRAP, point: the two texels repeat
    ASSERT_EQ(m_pDev->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP), D3D_OK);
    Quad(0, 2, kGlFrameSize, 4, 0xFFFFFFFFu, 2.0f);  // CLAMP: the last texel holds
    ASSERT_EQ(m_pDev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
    ASSERT_EQ(m_pDev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR), D3D_OK);
    // CLAMP is still set and matters here: with WRAP, pixel 0 would blend with the white texel
    // from the other side.
    Quad(0, 4, kGlFrameSize, 6, 0xFFFFFFFFu, 1.0f);  // LINEAR: a ramp between the texel centres
    // From here on the vertex colour alone decides the pixels.
    ASSERT_EQ(m_pDev->SetTexture(0, nullptr), D3D_OK);
    // Direct3D leaves out a line's last pixel, so ending at 16 still fills columns 0 to 15.
    const CVertexRhw line[2] = {{0, 8, 0.5f, 1, 0xFFFF0000u, 0, 0}, {16, 8, 0.5f, 1, 0xFFFF0000u, 0, 0}};
    ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(CVertexRhw)), D3D_OK);
    // Two segments share the middle vertex; column 8 shows whether they join without a gap.
    const CVertexRhw strip[3] = {{0, 9, 0.5f, 1, 0xFF0000FFu, 0, 0},
                                 {8, 9, 0.5f, 1, 0xFF0000FFu, 0, 0},
                                 {16, 9, 0.5f, 1, 0xFF0000FFu, 0, 0}};
    ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_LINESTRIP, 2, strip, sizeof(CVertexRhw)), D3D_OK);
    // The edges at 10.5 and 12.5 enclose pixel rows 11 and 12. Both triangles of the fan start
    // from the first vertex.
    const CVertexRhw fan[4] = {{-0.5f, 10.5f, 0.5f, 1, 0xFF00FF00u, 0, 0},
                               {15.5f, 10.5f, 0.5f, 1, 0xFF00FF00u, 0, 0},
                               {15.5f, 12.5f, 0.5f, 1, 0xFF00FF00u, 0, 0},
                               {-0.5f, 12.5f, 0.5f, 1, 0xFF00FF00u, 0, 0}};
    ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, fan, sizeof(CVertexRhw)), D3D_OK);
    // Triangles 0-1-2 and 0-2-3 share the diagonal and together fill rows 14 and 15.
    const uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
    const CVertexRhw quad[4] = {{-0.5f, 13.5f, 0.5f, 1, 0xFFFFFF00u, 0, 0},
                                {15.5f, 13.5f, 0.5f, 1, 0xFFFFFF00u, 0, 0},
                                {15.5f, 15.5f, 0.5f, 1, 0xFFFFFF00u, 0, 0},
                                {-0.5f, 15.5f, 0.5f, 1, 0xFFFFFF00u, 0, 0}};
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    ASSERT_EQ(m_pDev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, idx, D3DFMT_INDEX16, quad,
                                             sizeof(CVertexRhw)),
              D3D_OK);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    const std::vector<uint32_t> px = Frame();
    for (UINT x = 0; x < kGlFrameSize; ++x) {
        EXPECT_EQ(px[0 * kGlFrameSize + x], ((x / 4) & 1) ? 0xFFFFFFFFu : 0xFF000000u) << "wrap " << x;
        EXPECT_EQ(px[2 * kGlFrameSize + x], x >= 4 ? 0xFFFFFFFFu : 0xFF000000u) << "clamp " << x;
        EXPECT_EQ(px[8 * kGlFrameSize + x], 0xFFFF0000u) << "line list " << x;
        EXPECT_EQ(px[9 * kGlFrameSize + x], 0xFF0000FFu) << "line strip " << x;
        EXPECT_EQ(px[11 * kGlFrameSize + x], 0xFF00FF00u) << "fan " << x;
        EXPECT_EQ(px[14 * kGlFrameSize + x], 0xFFFFFF00u) << "indexed " << x;
    }
    // Linear: black up to the first texel centre, white after the second, a ramp between.
    EXPECT_EQ(px[4 * kGlFrameSize + 0] & 0xFF, 0u);
    EXPECT_EQ(px[4 * kGlFrameSize + 15] & 0xFF, 0xFFu);
    // Pixel 7 samples at 7.5 / 16 = 0.46875. The texel centres are at 0.25 and 0.75, so the weight
    // is 0.21875 / 0.5 = 0.4375, and 255 * 0.4375 is about 112.
    EXPECT_NEAR(static_cast<int>(px[4 * kGlFrameSize + 7] & 0xFF), 112, 2);  // 0.4375 of the way
    // The ramp may stay level but must not fall from left to right.
    for (UINT x = 1; x < kGlFrameSize; ++x) EXPECT_GE(px[4 * kGlFrameSize + x] & 0xFF, px[4 * kGlFrameSize + x - 1] & 0xFF) << x;
    t->Release();
}

TEST_F(GlPixels, AdapterNamesTheRendererAndTheContextStaysCurrent) {
    D3DADAPTER_IDENTIFIER8 id{};
    ASSERT_EQ(m_pD3D->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
    // The test fails on any other renderer, so a run cannot pass unnoticed on a different GL
    // driver.
    EXPECT_NE(std::string(id.Description).find("llvmpipe"), std::string::npos) << id.Description;
    // If the identifier query left another GL context current, this clear would not reach the back
    // buffer that Frame reads.
    ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699u, 1.0f, 0), D3D_OK);  // still drawing
    EXPECT_EQ(Frame()[0], 0xFF336699u);
}

