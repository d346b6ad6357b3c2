// The fixed-function pixel table on the gl backend (llvmpipe under offscreen SDL): flat colours,
// point sampling, small targets. Each row sets the device up, draws, and compares pixels with
// values this file computes itself from Direct3D's formulas (never from the generated code), with
// a tolerance per row. Every row leaves its frame as a BMP in test-output/d3d8/ff/ for review.
#include "D3DTestSupport.h"

#include <kv/d3d8/Formats.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/fs/Path.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace d3dtest;
using namespace platform::d3d;

namespace {

// Side of the square render target in pixels. At uses it as the row length, and many expected
// values are worked out for 16: the clip plane edge at pixel 4, the probe steps of x / 8 - 1, and
// the four texture repeats of four pixels each. Changing it means working those out again.
constexpr UINT kSize = 16;

// ---- colours as Direct3D computes them: 0..1 doubles ----

struct CRgba {
    // Channels are not held to 0..1 while a formula runs: an ADD may pass 1 and a SUBTRACT may
    // fall below 0. Clamp or the colour Pack brings them back into range at the end, so a later
    // term still sees the unclamped value.
    double r, g, b, a;
};

// Splits an ARGB colour into channels divided by 255, so 0x99 (153) becomes exactly 0.6 and 0x80
// becomes 0.502 rather than a true half. The alpha needs no mask because the shift by 24 leaves
// just the top byte.
CRgba Unpack(D3DCOLOR c) {
    return CRgba{((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, (c >> 24) / 255.0};
}

// The inverse of Unpack. Each channel is clamped first, so an overflow cannot spill into the
// neighbouring byte, and then rounded to the nearest step: 0.48 * 255 = 122.4 gives 122. The
// vertex packer further down shares this name and is told apart by its arguments.
uint32_t Pack(const CRgba& c) {
    auto q = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
    return q(c.a) << 24 | q(c.r) << 16 | q(c.g) << 8 | q(c.b);
}

// Applies one formula to all four channels, alpha included. The stage reference relies on this:
// the same call yields the colour result and the alpha result, and the caller picks the part it
// needs.
CRgba Map(const CRgba& a, const CRgba& b, const std::function<double(double, double)>& f) {
    return CRgba{f(a.r, b.r), f(a.g, b.g), f(a.b, b.b), f(a.a, b.a)};
}

CRgba Clamp(const CRgba& c) {
    return CRgba{std::clamp(c.r, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0), std::clamp(c.b, 0.0, 1.0),
                 std::clamp(c.a, 0.0, 1.0)};
}

// Compares the four bytes one by one, so a difference in one channel cannot carry into the next as
// it would when subtracting whole words. The casts to int let the difference go negative before
// abs. Alpha counts as well; a caller that does not want it masks it off both values first.
bool Near(uint32_t a, uint32_t b, int tol) {
    for (int s = 0; s < 32; s += 8)
        if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > tol) return false;
    return true;
}

// ---- vertices of any format the rows need ----

struct CVtx {
    // The defaults make a vertex usable as it stands: mid depth, w of 1, a normal facing the
    // viewer at -z, white diffuse and black specular. Rows set just the members they are about.
    float pos[4] = {0, 0, 0.5f, 1};
    float normal[3] = {0, 0, -1};
    DWORD diffuse = 0xFFFFFFFF;
    DWORD specular = 0;
    float tex[4] = {0, 0, 0, 0};
};

// Packs vertices in the FVF's element order (position, normal, diffuse, specular, one set).
std::vector<float> Pack(DWORD fvf, const std::vector<CVtx>& vs, UINT& nStride) {
    std::vector<float> out;
    // Pre-transformed vertices carry a fourth position float, the reciprocal w; the other formats
    // used here stop at three.
    const bool bRhw = (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    // Two bits starting at bit 16 hold the size of coordinate set 0 in Direct3D's own coding,
    // where 0 means two floats, 1 three, 2 four and 3 one. D3DFVF_TEXCOORDSIZE3(0), used by the
    // projected row, therefore gives three floats.
    const DWORD sizeBits = (fvf >> 16) & 3;
    // A zero texture count writes no coordinates at all, whatever the size bits say. Just set 0 is
    // written, so a format naming more sets would need its further floats added here.
    const int nTex = (fvf & D3DFVF_TEXCOUNT_MASK) ? (sizeBits == 0 ? 2 : sizeBits == 1 ? 3 : sizeBits == 2 ? 4 : 1) : 0;
    for (const CVtx& v : vs) {
        out.insert(out.end(), v.pos, v.pos + (bRhw ? 4 : 3));
        if (fvf & D3DFVF_NORMAL) out.insert(out.end(), v.normal, v.normal + 3);
        float f;
        if (fvf & D3DFVF_DIFFUSE) {
            // The colour travels as raw bits inside a float slot. A plain conversion would turn
            // 0x80336699 into a large number and the device would read other bytes.
            std::memcpy(&f, &v.diffuse, 4);
            out.push_back(f);
        }
        if (fvf & D3DFVF_SPECULAR) {
            std::memcpy(&f, &v.specular, 4);
            out.push_back(f);
        }
        out.insert(out.end(), v.tex, v.tex + nTex);
    }
    // Bytes per vertex, taken from what was actually written: kFvfRhw gives 4 + 1 + 1 + 2 = 8
    // floats, or 32 bytes. The list must hold at least one vertex, since its size is the divisor.
    nStride = static_cast<UINT>(out.size() / vs.size() * sizeof(float));
    return out;
}

D3DMATRIX Identity() {
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    return m;
}

DWORD Bits(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}

// Format of the screen-space quads. The specular colour is part of it so that a stage can select
// D3DTA_SPECULAR, and the single coordinate set has two floats because no size bits are given.
constexpr DWORD kFvfRhw = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// Fixture behind every row. Begin resets the device and opens a scene, the test sets states and
// draws with ScreenQuad, WorldQuad or Draw, and End closes the scene, saves the picture and
// returns the pixels for At. Each Begin needs its End before the next one, because Begin resets
// the device. Textures collect in m_textures and outlive the rows of a test.
class FfPixels : public CDeviceTest {
protected:
    void SetUp() override {
        CDeviceTest::SetUp();
        D3DPRESENT_PARAMETERS pp = WindowedParams(kSize, kSize);
        pp.BackBufferFormat = D3DFMT_A8R8G8B8;  // destination alpha is kept for the blend rows
        ASSERT_NO_FATAL_FAILURE(OpenDevice("gl", pp, D3DCREATE_HARDWARE_VERTEXPROCESSING, "KvFfPixelTest"));
        // The error_code overload reports a failure without throwing out of SetUp, and a directory
        // that already exists counts as no error.
        std::error_code ec;
        m_dir = std::filesystem::current_path() / "test-output" / "d3d8" / "ff";
        std::filesystem::create_directories(m_dir, ec);
    }
    // The textures go first, before the base class takes its turn with the device. If the device
    // never opened there is nothing to release, because a texture can only come from it.
    void TearDown() override {
        if (m_pDev)
            for (IDirect3DTexture8* t : m_textures) t->Release();
        CDeviceTest::TearDown();
    }

    // A fresh frame: default states, the given clear colour, inside BeginScene.
    void Begin(D3DCOLOR clear = 0xFF000000u, D3DFORMAT backFormat = D3DFMT_A8R8G8B8) {
        // The window is the one SetUp opened; only the back buffer format may change from row to
        // row, which is how the blend rows switch between targets with and without alpha.
        D3DPRESENT_PARAMETERS pp = WindowedParams(kSize, kSize, m_hWnd);
        pp.BackBufferFormat = backFormat;
        // Clears all eight stages before the reset so that no row samples a texture left by the
        // row before. The textures themselves are in the managed pool, whose contents survive a
        // Reset, so a test can fill one once and bind it again in every row.
        for (DWORD i = 0; i < 8; ++i) ASSERT_EQ(m_pDev->SetTexture(i, nullptr), D3D_OK);
        ASSERT_EQ(m_pDev->Reset(&pp), D3D_OK);  // every render and stage state back to its default
        // Depth starts at the far value 1, so quads at 0.25, 0.5 or 0.75 pass the default depth
        // test.
        ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0), D3D_OK);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        // Direct3D starts with lighting on and counter-clockwise culling. Both are switched off
        // here, so vertex colours reach the stages as given and winding does not matter; the
        // lighting and culling tests set them again after Begin.
        Rs(D3DRS_LIGHTING, FALSE);
        Rs(D3DRS_CULLMODE, D3DCULL_NONE);
    }

    // Ends the scene, saves the frame as <test>_<row>.bmp and returns its pixels.
    std::vector<uint32_t> End(const std::string& row) {
        // The checks in End are EXPECT and not ASSERT, because a fatal assertion cannot be used in
        // a function that returns a value.
        EXPECT_EQ(m_pDev->EndScene(), D3D_OK);
        IDirect3DSurface8* pBack = nullptr;
        EXPECT_EQ(m_pDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
        std::vector<uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(ReadSurfacePixels(pBack, px, w, h));
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The name is built from the running test and the row, so row names must differ within one
        // test; a repeated name would overwrite the earlier picture.
        const std::string file = (m_dir / (std::string(info->name()) + "_" + row + ".bmp")).string();
        EXPECT_EQ(D3DXSaveSurfaceToFileA(platform::fs::NativeToWindows(file).c_str(), D3DXIFF_BMP, pBack, nullptr,
                                         nullptr),
                  D3D_OK);
        // GetBackBuffer adds a reference. Direct3D refuses a Reset while one is held, and the next
        // row's Begin resets the device, so it has to be given back here.
        pBack->Release();
        return px;
    }

    // A failed ASSERT in Rs, Tss, Xf or Draw leaves only that helper. The test body carries on
    // with the failure recorded, so a row can also report a pixel mismatch that really comes from
    // a refused state. The streamed value tells which state it was.
    void Rs(D3DRENDERSTATETYPE s, DWORD v) { ASSERT_EQ(m_pDev->SetRenderState(s, v), D3D_OK) << s; }
    void Tss(DWORD stage, D3DTEXTURESTAGESTATETYPE t, DWORD v) {
        ASSERT_EQ(m_pDev->SetTextureStageState(stage, t, v), D3D_OK) << stage << " " << t;
    }
    void Xf(D3DTRANSFORMSTATETYPE t, const D3DMATRIX& m) { ASSERT_EQ(m_pDev->SetTransform(t, &m), D3D_OK); }

    // Packs the vertices and draws them straight from memory. In Direct3D 8, handing an FVF code
    // to SetVertexShader selects the fixed-function pipeline. The number of primitives must fit
    // the vertices: four in a strip make two triangles, three in a list make one.
    void Draw(DWORD fvf, D3DPRIMITIVETYPE type, UINT nPrims, const std::vector<CVtx>& vs) {
        UINT nStride = 0;
        const std::vector<float> data = Pack(fvf, vs, nStride);
        ASSERT_EQ(m_pDev->SetVertexShader(fvf), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitiveUP(type, nPrims, data.data(), nStride), D3D_OK);
    }

    // A screen quad over pixels [x0, x1) × [y0, y1) with the −0.5 offset; texture coordinates run
    // from (u0, v0) at the top-left corner to (u1, v1) at the bottom-right.
    void ScreenQuad(float x0, float y0, float x1, float y1, CVtx t, float u0 = 0, float v0 = 0, float u1 = 1,
                    float v1 = 1, DWORD fvf = kFvfRhw) {
        // Copies the template four times, so colours and normal are equal at every corner and the
        // interpolated colour is flat. The corner order is top-left, top-right, bottom-left,
        // bottom-right, as the strip needs.
        std::vector<CVtx> vs(4, t);
        const float xs[4] = {x0, x1, x0, x1}, ys[4] = {y0, y0, y1, y1}, us[4] = {u0, u1, u0, u1},
                    vv[4] = {v0, v0, v1, v1};
        for (int i = 0; i < 4; ++i) {
            // Direct3D 8 puts pixel centres at whole screen coordinates. Moving a 0..16 quad to
            // -0.5..15.5 makes it cover pixels 0 to 15 exactly and gives pixel p the texture
            // coordinate at (p + 0.5) / 16, the middle of its share. Without the shift the samples
            // would sit on texel edges.
            vs[i].pos[0] = xs[i] - 0.5f;
            vs[i].pos[1] = ys[i] - 0.5f;
            vs[i].pos[3] = 1.0f;
            vs[i].tex[0] = us[i];
            vs[i].tex[1] = vv[i];
        }
        Draw(fvf, D3DPT_TRIANGLESTRIP, 2, vs);
    }

    // An untransformed quad from (−1, −1) to (1, 1) at depth z: with identity matrices it covers the
    // whole target.
    void WorldQuad(DWORD fvf, CVtx t, float z = 0.5f) {
        // Texture coordinates, colour and normal are the same at all four corners, so what varies
        // over the target comes from the position alone. With whole-number pixel centres, pixel p
        // sits at clip x = p / 8 - 1: pixel 8 sees the quad's centre and pixel 0 its edge.
        std::vector<CVtx> vs(4, t);
        const float xs[4] = {-1, 1, -1, 1}, ys[4] = {1, 1, -1, -1};
        for (int i = 0; i < 4; ++i) {
            vs[i].pos[0] = xs[i];
            vs[i].pos[1] = ys[i];
            vs[i].pos[2] = z;
        }
        Draw(fvf, D3DPT_TRIANGLESTRIP, 2, vs);
    }

    // A managed A8R8G8B8 texture, each level filled by fill(level, x, y); kept until the test ends.
    IDirect3DTexture8* Texture(UINT w, UINT h, UINT nLevels, const std::function<uint32_t(UINT, UINT, UINT)>& fill) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(m_pDev->CreateTexture(w, h, nLevels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        // Each level is filled apart from the others, so levels can hold unrelated colours.
        // nLevels must be the real count: a 0, which Direct3D reads as a full chain, would leave
        // every level unfilled because this loop would not run.
        for (UINT l = 0; l < nLevels; ++l) {
            // Each level halves the size and stops at 1, so a 16 x 16 texture has the sizes 16, 8,
            // 4, 2 and 1 over five levels.
            const UINT lw = std::max(1u, w >> l), lh = std::max(1u, h >> l);
            std::vector<uint32_t> px(static_cast<size_t>(lw) * lh);
            for (UINT y = 0; y < lh; ++y)
                for (UINT x = 0; x < lw; ++x) px[y * lw + x] = fill(l, x, y);
            D3DLOCKED_RECT lr{};
            EXPECT_EQ(t->LockRect(l, &lr, nullptr, 0), D3D_OK);
            // The pitch goes along because a locked row may take more bytes than its texels do.
            EXPECT_TRUE(EncodeFromArgb(D3DFMT_A8R8G8B8, px.data(), lw, lh, static_cast<BYTE*>(lr.pBits),
                                       static_cast<UINT>(lr.Pitch)));
            EXPECT_EQ(t->UnlockRect(l), D3D_OK);
        }
        // The list holds the one reference until TearDown, so tests use the pointer without
        // releasing it.
        m_textures.push_back(t);
        return t;
    }

    // A single texel gives the same colour at any coordinate and in any address mode, which takes
    // sampling out of the stage tests.
    IDirect3DTexture8* Flat(D3DCOLOR c) {
        return Texture(1, 1, 1, [c](UINT, UINT, UINT) { return c; });
    }

    std::vector<IDirect3DTexture8*> m_textures;
    std::filesystem::path m_dir;
};

// Pixels are stored row by row from the top-left. Both coordinates must be below kSize, and the
// frame must be one that End returned from a target of that size.
uint32_t At(const std::vector<uint32_t>& px, UINT x, UINT y) {
    return px[y * kSize + x];
}

// ---- texture stages ----

constexpr D3DCOLOR kTex = 0x99CC6633u;   // a 0.6, r 0.8, g 0.4, b 0.2
constexpr D3DCOLOR kDif = 0x80336699u;   // a 0.5, r 0.2, g 0.4, b 0.6
constexpr D3DCOLOR kSpec = 0x40406080u;  // specular
constexpr D3DCOLOR kFac = 0xC0A05030u;   // TEXTUREFACTOR

// The values a stage argument can select, as seen by one stage. The test fills cur with the
// diffuse colour, which is what CURRENT means in stage 0, and temp with zeros.
struct CStageInputs {
    CRgba tex, dif, specular, fac, cur, temp;
};

CRgba RefArg(DWORD arg, const CStageInputs& in) {
    CRgba v{};
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE:
            v = in.dif;
            break;
        case D3DTA_CURRENT:
            v = in.cur;
            break;
        case D3DTA_TEXTURE:
            v = in.tex;
            break;
        case D3DTA_TFACTOR:
            v = in.fac;
            break;
        case D3DTA_SPECULAR:
            v = in.specular;
            break;
        // D3DTA_TEMP lands here together with any selector not listed above.
        default:
            v = in.temp;
            break;
    }
    if (arg & D3DTA_ALPHAREPLICATE) v = CRgba{v.a, v.a, v.a, v.a};
    if (arg & D3DTA_COMPLEMENT) v = CRgba{1 - v.r, 1 - v.g, 1 - v.b, 1 - v.a};
    return v;
}

// One operation of the Direct3D 8 stage table, per channel.
CRgba RefOp(DWORD op, const CRgba& a0, const CRgba& a1, const CRgba& a2, const CStageInputs& in) {
    // The factor weighs the first argument and its complement the second. In BlendDiffuseAlpha the
    // red is 0.8 * 0.502 + 0.627 * 0.498 = 0.714. Results of RefOp are left unclamped; the caller
    // clamps them once at the end.
    auto lerp = [&](double s) { return Map(a1, a2, [s](double x, double y) { return x * s + y * (1 - s); }); };
    switch (op) {
        case D3DTOP_SELECTARG1:
            return a1;
        case D3DTOP_SELECTARG2:
            return a2;
        case D3DTOP_MODULATE:
            return Map(a1, a2, [](double x, double y) { return x * y; });
        case D3DTOP_MODULATE2X:
            return Map(a1, a2, [](double x, double y) { return 2 * x * y; });
        case D3DTOP_MODULATE4X:
            return Map(a1, a2, [](double x, double y) { return 4 * x * y; });
        case D3DTOP_ADD:
            return Map(a1, a2, [](double x, double y) { return x + y; });
        case D3DTOP_ADDSIGNED:
            return Map(a1, a2, [](double x, double y) { return x + y - 0.5; });
        case D3DTOP_ADDSIGNED2X:
            return Map(a1, a2, [](double x, double y) { return 2 * (x + y - 0.5); });
        case D3DTOP_SUBTRACT:
            return Map(a1, a2, [](double x, double y) { return x - y; });
        case D3DTOP_ADDSMOOTH:
            return Map(a1, a2, [](double x, double y) { return x + y - x * y; });
        case D3DTOP_BLENDDIFFUSEALPHA:
            return lerp(in.dif.a);
        case D3DTOP_BLENDTEXTUREALPHA:
            return lerp(in.tex.a);
        case D3DTOP_BLENDFACTORALPHA:
            return lerp(in.fac.a);
        case D3DTOP_BLENDCURRENTALPHA:
            return lerp(in.cur.a);
        case D3DTOP_BLENDTEXTUREALPHAPM:
            // The premultiplied form: the first argument is taken to hold its alpha already, so
            // only the second is scaled.
            return Map(a1, a2, [&](double x, double y) { return x + y * (1 - in.tex.a); });
        case D3DTOP_MODULATEALPHA_ADDCOLOR:
            // The four mixed operations use the alpha of the first argument in each colour
            // channel. Their alpha result here has no Direct3D meaning, which is why their table
            // rows name SELECTARG1 as the alpha operation.
            return Map(a1, a2, [&](double x, double y) { return x + a1.a * y; });
        case D3DTOP_MODULATECOLOR_ADDALPHA:
            return Map(a1, a2, [&](double x, double y) { return x * y + a1.a; });
        case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
            return Map(a1, a2, [&](double x, double y) { return (1 - a1.a) * y + x; });
        case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
            return Map(a1, a2, [&](double x, double y) { return (1 - x) * y + a1.a; });
        case D3DTOP_DOTPRODUCT3: {
            // Each channel is read as a signed value around 0.5, and the factor 4 makes up for the
            // two halved ranges. For kTex and kFac the sum is 0.0382 + 0.0186 + 0.0935 = 0.1504,
            // times 4 = 0.60, which goes to all four channels.
            const double d =
                4 * ((a1.r - 0.5) * (a2.r - 0.5) + (a1.g - 0.5) * (a2.g - 0.5) + (a1.b - 0.5) * (a2.b - 0.5));
            return CRgba{d, d, d, d};
        }
        case D3DTOP_MULTIPLYADD:
            return CRgba{a0.r + a1.r * a2.r, a0.g + a1.g * a2.g, a0.b + a1.b * a2.b, a0.a + a1.a * a2.a};
        case D3DTOP_LERP:
            // The zeroth argument is the weight, channel by channel: where it is 1 the first
            // argument shows and where it is 0 the second.
            return CRgba{a0.r * a1.r + (1 - a0.r) * a2.r, a0.g * a1.g + (1 - a0.g) * a2.g,
                         a0.b * a1.b + (1 - a0.b) * a2.b, a0.a * a1.a + (1 - a0.a) * a2.a};
        default:
            // A row with an operation that has no formula here fails by name, so that it is not
            // compared with black unnoticed.
            ADD_FAILURE() << "no reference for op " << op;
            return CRgba{};
    }
}

// One table row: an operation with its arguments. szName also becomes part of the picture's file
// name, so it must be unique.
struct COpRow {
    const char* szName;
    // The zeroth argument stands last in the row although RefOp takes it first; swapping the
    // columns would change only MULTIPLYADD and LERP, the operations that read it.
    DWORD colorOp, arg1, arg2, arg0;
    DWORD alphaOp;  // with the same arguments
};

// Ops that Direct3D allows only for colour take the texture alpha in these rows.
const COpRow kOpRows[] = {
    {"SelectArg1", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_SELECTARG1},
    {"SelectArg2", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_SELECTARG2},
    {"Modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_MODULATE},
    {"Modulate2x", D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_MODULATE2X},
    {"Modulate4x", D3DTOP_MODULATE4X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_MODULATE4X},
    {"Add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_ADD},
    {"AddSigned", D3DTOP_ADDSIGNED, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_ADDSIGNED},
    {"AddSigned2x", D3DTOP_ADDSIGNED2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_ADDSIGNED2X},
    {"Subtract", D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_SUBTRACT},
    {"SubtractBelowZero", D3DTOP_SUBTRACT, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SUBTRACT},
    {"AddSmooth", D3DTOP_ADDSMOOTH, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_ADDSMOOTH},
    {"BlendDiffuseAlpha", D3DTOP_BLENDDIFFUSEALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_TFACTOR,
     D3DTOP_BLENDDIFFUSEALPHA},
    {"BlendTextureAlpha", D3DTOP_BLENDTEXTUREALPHA, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTA_TFACTOR,
     D3DTOP_BLENDTEXTUREALPHA},
    {"BlendFactorAlpha", D3DTOP_BLENDFACTORALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR,
     D3DTOP_BLENDFACTORALPHA},
    {"BlendTextureAlphaPm", D3DTOP_BLENDTEXTUREALPHAPM, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTA_TFACTOR,
     D3DTOP_BLENDTEXTUREALPHAPM},
    {"BlendCurrentAlpha", D3DTOP_BLENDCURRENTALPHA, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_TFACTOR,
     D3DTOP_BLENDCURRENTALPHA},
    {"ModulateAlphaAddColor", D3DTOP_MODULATEALPHA_ADDCOLOR, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR,
     D3DTOP_SELECTARG1},
    {"ModulateColorAddAlpha", D3DTOP_MODULATECOLOR_ADDALPHA, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTA_TFACTOR,
     D3DTOP_SELECTARG1},
    {"ModulateInvAlphaAddColor", D3DTOP_MODULATEINVALPHA_ADDCOLOR, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR,
     D3DTOP_SELECTARG1},
    {"ModulateInvColorAddAlpha", D3DTOP_MODULATEINVCOLOR_ADDALPHA, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR,
     D3DTOP_SELECTARG1},
    {"DotProduct3", D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_TFACTOR, D3DTOP_SELECTARG1},
    {"MultiplyAdd", D3DTOP_MULTIPLYADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_MULTIPLYADD},
    {"Lerp", D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_LERP},
    // Arguments, each through SELECTARG1, with the two modifiers.
    {"ArgDiffuse", D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0, 0, D3DTOP_SELECTARG1},
    {"ArgCurrentIsDiffuseAtStage0", D3DTOP_SELECTARG1, D3DTA_CURRENT, 0, 0, D3DTOP_SELECTARG1},
    {"ArgTFactor", D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0, 0, D3DTOP_SELECTARG1},
    {"ArgSpecular", D3DTOP_SELECTARG1, D3DTA_SPECULAR, 0, 0, D3DTOP_SELECTARG1},
    {"ArgTempStartsBlack", D3DTOP_SELECTARG1, D3DTA_TEMP, 0, 0, D3DTOP_SELECTARG1},
    {"ArgTextureComplement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, 0, 0, D3DTOP_SELECTARG1},
    {"ArgTextureAlphaReplicate", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, 0, 0, D3DTOP_SELECTARG1},
    {"ArgTextureComplementAlphaReplicate", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE,
     0, 0, D3DTOP_SELECTARG1},
    {"ArgDiffuseComplement", D3DTOP_SELECTARG1, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, 0, 0, D3DTOP_SELECTARG1},
    {"ArgSpecularAlphaReplicate", D3DTOP_MODULATE, D3DTA_SPECULAR | D3DTA_ALPHAREPLICATE, D3DTA_TFACTOR, 0,
     D3DTOP_MODULATE},
    {"ArgTFactorComplementInArg2", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR | D3DTA_COMPLEMENT, 0,
     D3DTOP_MODULATE},
};

}  // namespace

// Runs every table row through stage 0 of the device and through RefOp with the same inputs, then
// compares one pixel. Stage 1 keeps its default DISABLE, so the result of stage 0 is the pixel
// colour. A new operation needs a table row and a case in RefOp.
TEST_F(FfPixels, EveryStageOperationAndArgument) {
    IDirect3DTexture8* t = Flat(kTex);
    const CStageInputs in{Unpack(kTex), Unpack(kDif), Unpack(kSpec), Unpack(kFac), Unpack(kDif), CRgba{0, 0, 0, 0}};
    for (const COpRow& row : kOpRows) {
        Begin();
        ASSERT_EQ(m_pDev->SetTexture(0, t), D3D_OK);
        Rs(D3DRS_TEXTUREFACTOR, kFac);
        Tss(0, D3DTSS_COLOROP, row.colorOp);
        Tss(0, D3DTSS_COLORARG1, row.arg1);
        Tss(0, D3DTSS_COLORARG2, row.arg2);
        Tss(0, D3DTSS_COLORARG0, row.arg0);
        // False only for rows where the colour operation differs from SELECTARG1 but the alpha
        // operation is SELECTARG1, the colour-only operations. Their alpha then comes from the
        // texture, so ModulateColorAddAlpha expects 0.6 although its first argument is the
        // diffuse. ArgDiffuse keeps its own argument and expects the diffuse alpha.
        const bool bSameAlpha = row.alphaOp != D3DTOP_SELECTARG1 || row.colorOp == D3DTOP_SELECTARG1;
        const DWORD alphaArg1 = bSameAlpha ? row.arg1 : D3DTA_TEXTURE;
        Tss(0, D3DTSS_ALPHAOP, row.alphaOp);
        Tss(0, D3DTSS_ALPHAARG1, alphaArg1);
        Tss(0, D3DTSS_ALPHAARG2, row.arg2);
        Tss(0, D3DTSS_ALPHAARG0, row.arg0);
        CVtx v;
        v.diffuse = kDif;
        v.specular = kSpec;
        ScreenQuad(0, 0, kSize, kSize, v);
        const std::vector<uint32_t> px = End(row.szName);

        // Colour and alpha are computed as two separate operations, as the device runs them; only
        // red, green and blue of the first and alpha of the second go into the expected pixel.
        const CRgba color = RefOp(row.colorOp, RefArg(row.arg0, in), RefArg(row.arg1, in), RefArg(row.arg2, in), in);
        CRgba alpha = RefOp(row.alphaOp, RefArg(row.arg0, in), RefArg(alphaArg1, in), RefArg(row.arg2, in), in);
        if (row.colorOp == D3DTOP_DOTPRODUCT3) alpha = color;  // the dot product fills alpha too
        // Clamping comes after the whole operation. SubtractBelowZero gives red 0.2 - 0.8 = -0.6,
        // which becomes 0, and Modulate4x gives alpha 4 * 0.6 * 0.502 = 1.2, which becomes 1.
        const uint32_t expected = Pack(Clamp(CRgba{color.r, color.g, color.b, alpha.a}));
        EXPECT_TRUE(Near(At(px, 8, 8), expected, 2))
            << row.szName << ": got " << std::hex << At(px, 8, 8) << " expected " << expected;
        // Texture and vertex colours are constant, so two opposite corners must match bit for bit.
        EXPECT_EQ(At(px, 0, 0), At(px, 15, 15)) << row.szName << ": not flat";
    }
}

// Checks how results pass between stages: first through CURRENT, then through TEMP while CURRENT
// is left alone. The alpha operation of stage 1 is set each time, because by default it is
// disabled there.
TEST_F(FfPixels, LaterStagesReadCurrentAndTemp) {
    IDirect3DTexture8* t = Flat(kTex);
    const CRgba tex = Unpack(kTex), dif = Unpack(kDif), fac = Unpack(kFac);
    CVtx v;
    v.diffuse = kDif;
    // Stage 1 modulates stage 0's result (CURRENT) with the factor.
    Begin();
    ASSERT_EQ(m_pDev->SetTexture(0, t), D3D_OK);
    Rs(D3DRS_TEXTUREFACTOR, kFac);
    // The arguments of stage 0 are left at their defaults: COLORARG1 is the texture, and the alpha
    // operation selects the texture alpha.
    Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Tss(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Tss(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    Tss(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    Tss(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Tss(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    Tss(1, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    ScreenQuad(0, 0, kSize, kSize, v);
    std::vector<uint32_t> px = End("Current");
    // The product of texture and factor is 0x7380200A: red 0.8 * 0.627 = 0.502 gives 0x80, and
    // alpha 0.6 * 0.753 = 0.452 gives 0x73.
    uint32_t e = Pack(Map(tex, fac, [](double x, double y) { return x * y; }));
    EXPECT_TRUE(Near(At(px, 8, 8), e, 2)) << std::hex << At(px, 8, 8) << " " << e;

    // Stage 0 writes TEMP (CURRENT stays the diffuse colour); stage 1 modulates TEMP with CURRENT.
    Begin();
    ASSERT_EQ(m_pDev->SetTexture(0, t), D3D_OK);
    Rs(D3DRS_TEXTUREFACTOR, kFac);
    Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Tss(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    Tss(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    // Sends both the colour and the alpha result of stage 0 to TEMP. If the device wrote CURRENT
    // as well, stage 1 would square the factor and red would come out near 100 and not 32.
    Tss(0, D3DTSS_RESULTARG, D3DTA_TEMP);
    Tss(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Tss(1, D3DTSS_COLORARG1, D3DTA_TEMP);
    Tss(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    Tss(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Tss(1, D3DTSS_ALPHAARG1, D3DTA_TEMP);
    Tss(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    ScreenQuad(0, 0, kSize, kSize, v);
    px = End("Temp");
    e = Pack(Map(fac, dif, [](double x, double y) { return x * y; }));
    EXPECT_TRUE(Near(At(px, 8, 8), e, 2)) << std::hex << At(px, 8, 8) << " " << e;
}

// Four frames on what a stage does when it names a texture and none is bound, which depends on the
// argument that names it and on whether the alpha operation is on. Begin has unbound every stage,
// so no row here needs to do it.
TEST_F(FfPixels, StagesWithoutATextureAreSkippedOrPassTheCurrentValue) {
    const CRgba dif = Unpack(kDif), fac = Unpack(kFac);
    CVtx v;
    v.diffuse = kDif;
    // COLORARG1 TEXTURE with nothing bound: this stage and every later one are skipped, so the
    // factor that stage 1 would add never shows.
    Begin();
    Rs(D3DRS_TEXTUREFACTOR, kFac);
    // Stage 0 is left at its defaults, which read the missing texture in COLORARG1. Stage 1 itself
    // reads no texture, so it would show if the stages were not cut off at stage 0.
    Tss(1, D3DTSS_COLOROP, D3DTOP_ADD);
    Tss(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    Tss(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    ScreenQuad(0, 0, kSize, kSize, v);
    std::vector<uint32_t> px = End("Arg1Texture");
    EXPECT_TRUE(Near(At(px, 8, 8), kDif, 1)) << std::hex << At(px, 8, 8);

    // The texture only in COLORARG2: the colour passes through as if the stage were not there,
    // the stage's alpha operation runs on its own, and stage 1 still runs.
    Begin();
    Rs(D3DRS_TEXTUREFACTOR, kFac);
    Tss(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    Tss(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    // The alpha operation names no texture, so it multiplies the diffuse alpha by the factor alpha
    // even though the colour half of the stage is passed over.
    Tss(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    Tss(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    Tss(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    Tss(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Tss(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    Tss(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    Tss(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    Tss(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
    ScreenQuad(0, 0, kSize, kSize, v);
    px = End("Arg2Texture");
    // Expected for the second frame: stage 0 leaves the colour at the diffuse, stage 1 multiplies
    // it by the factor, and stage 0 has already multiplied the alpha. Red is 0.2 * 0.627 = 0.125
    // or 0x20, alpha 0.502 * 0.753 = 0.378 or 0x60.
    const CRgba m = Map(dif, fac, [](double x, double y) { return x * y; });
    EXPECT_TRUE(Near(At(px, 8, 8), Pack(m), 2)) << std::hex << At(px, 8, 8) << " " << Pack(m);

    // Colour from the diffuse, alpha from the unbound texture: the alpha passes the diffuse's.
    Begin();
    Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    Tss(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    Tss(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    ScreenQuad(0, 0, kSize, kSize, v);
    px = End("AlphaFromUnboundTexture");
    EXPECT_TRUE(Near(At(px, 8, 8), kDif, 1)) << std::hex << At(px, 8, 8);
    // Expected for the last frame: the colour is diffuse times factor as before, but the alpha
    // stays at 0x80 because stage 1 runs without an alpha operation.
    const uint32_t e = Pack(CRgba{m.r, m.g, m.b, dif.a});

    // An untextured later stage whose alpha is off does not read its (default) texture alpha
    // argument: it runs.
    Begin();
    Rs(D3DRS_TEXTUREFACTOR, kFac);
    Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    Tss(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    // Only the colour half of stage 1 is set. Its alpha operation keeps the default DISABLE while
    // ALPHAARG1 still names the texture, which is the combination under test.
    Tss(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Tss(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    Tss(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    ScreenQuad(0, 0, kSize, kSize, v);
    px = End("AlphaOffStageRuns");
    EXPECT_TRUE(Near(At(px, 8, 8), e, 2)) << std::hex << At(px, 8, 8) << " " << e;
}

// ---- texture coordinates ----

namespace {

// Texel (i, j) of the 4 × 4 probe texture.
uint32_t ProbeTexel(UINT i, UINT j) {
    // Red tells the column and green the row, as 0x20, 0x60, 0xA0 or 0xE0, so a wrong pixel shows
    // which texel was read. Both indices must be 0 to 3: a 4 would give 288 and carry into the
    // next byte.
    return 0xFF000000u | (i * 64 + 32) << 16 | (j * 64 + 32) << 8 | 0x80;
}

// The texel a point sample at (u, v) reads from the 4 × 4 probe (wrapping).
uint32_t ProbeAt(double u, double v) {
    // Wraps the coordinate into 0..1 and scales it to four texels: -0.1 becomes 0.9, then 3.6, so
    // index 3. The mask covers a tiny negative coordinate, whose fraction rounds up to 1.0 and
    // would otherwise give index 4.
    auto idx = [](double c) {
        const double f = c - std::floor(c);
        return static_cast<UINT>(std::floor(f * 4)) & 3;
    };
    return ProbeTexel(idx(u), idx(v));
}

struct CVec3 {
    double x, y, z;
};

double Dot(const CVec3& a, const CVec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Divides by the length, so the vector must not be zero.
CVec3 Normalized(const CVec3& v) {
    const double l = std::sqrt(Dot(v, v));
    return CVec3{v.x / l, v.y / l, v.z / l};
}

// (x, y, z, w) · M for a Direct3D row-vector matrix.
void RowTimes(const double in[4], const D3DMATRIX& m, double out[4]) {
    // The translation sits in the fourth row and counts only as far as in[3] does: 1 for a point,
    // 0 for a direction. in and out must be different arrays, because out[0] is written while
    // in[0] is still needed for the later columns.
    for (int j = 0; j < 4; ++j) out[j] = in[0] * m.m[0][j] + in[1] * m.m[1][j] + in[2] * m.m[2][j] + in[3] * m.m[3][j];
}

}  // namespace

// Draws vertices without any texture set, so the coordinate can only come from the generator. The
// test then computes the generated vector itself, runs it through the row's texture matrix and
// looks up the probe texel that must appear.
TEST_F(FfPixels, TextureCoordinateGenerationInCameraSpace) {
    IDirect3DTexture8* t = Texture(4, 4, 1, [](UINT, UINT x, UINT y) { return ProbeTexel(x, y); });
    // World: a quarter turn about z (x → y), so a generator that skipped the normal matrix reads
    // another texel. View: camera 0.3 further back.
    D3DMATRIX world{};
    // With row vectors this matrix takes (x, y, z) to (-y, x, z), the same turn that the expected
    // normal gets below.
    world.m[0][1] = 1;
    world.m[1][0] = -1;
    world.m[2][2] = world.m[3][3] = 1;
    D3DMATRIX view = Identity();
    view.m[3][2] = 0.3f;
    // The world turns this normal into (0.8, 0.6, 0), giving u 0.9 and v 0.8, texel (3, 3). Left
    // in object space it would give u 0.8 and v 0.1, texel (3, 0).
    const CVec3 n0{0.6, -0.8, 0.0};
    struct CRow {
        const char* szName;
        DWORD tci;
        CVec3 normal;       // object space
        bool bLocalViewer;
        D3DMATRIX texm;     // picks (u, v) out of the generated vector
    };
    D3DMATRIX xyToUv{};  // u = 0.5 + 0.5 x, v = 0.5 + 0.5 y
    xyToUv.m[0][0] = xyToUv.m[1][1] = 0.5f;
    xyToUv.m[3][0] = xyToUv.m[3][1] = 0.5f;
    // At camera depth 0.8 this gives u 0.8 and v 0.1, texel (3, 0). The constant v keeps the row
    // about depth alone.
    D3DMATRIX zToU{};  // u = z, v = 0.1
    zToU.m[2][0] = 1;
    zToU.m[3][1] = 0.1f;
    D3DMATRIX xzToUv{};  // u = 0.5 + 0.5 x, v = 0.5 + 0.5 z
    xzToUv.m[0][0] = xzToUv.m[2][1] = 0.5f;
    xzToUv.m[3][0] = xzToUv.m[3][1] = 0.5f;
    // A unit vector that the world turns into (0.6, 0.48, -0.64). It is tilted so that the two
    // viewer settings end on different texels: about u 0.69, v 0.54 for the local viewer, and u
    // 0.88, v 0.59 for the distant one.
    const CVec3 tilted{0.48, -0.6, -0.64};
    const CRow rows[] = {
        {"CameraSpaceNormal", D3DTSS_TCI_CAMERASPACENORMAL, n0, true, xyToUv},
        {"CameraSpacePosition", D3DTSS_TCI_CAMERASPACEPOSITION, n0, true, zToU},
        {"ReflectionLocalViewer", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, tilted, true, xzToUv},
        {"ReflectionDistantViewer", D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, tilted, false, xzToUv},
    };
    for (const CRow& row : rows) {
        Begin();
        ASSERT_EQ(m_pDev->SetTexture(0, t), D3D_OK);
        Xf(D3DTS_WORLD, world);
        Xf(D3DTS_VIEW, view);
        Xf(D3DTS_TEXTURE0, row.texm);
        Rs(D3DRS_LOCALVIEWER, row.bLocalViewer);
        Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        Tss(0, D3DTSS_TEXCOORDINDEX, row.tci);
        // COUNT2 hands the first two transformed values to the sampler, so the empty third and
        // fourth columns of these matrices have no effect.
        Tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
        CVtx v;
        v.normal[0] = static_cast<float>(row.normal.x);
        v.normal[1] = static_cast<float>(row.normal.y);
        v.normal[2] = static_cast<float>(row.normal.z);
        WorldQuad(D3DFVF_XYZ | D3DFVF_NORMAL, v, 0.5f);
        const std::vector<uint32_t> px = End(row.szName);

        // The generated vector at pixel (8, 8), which sees the quad's centre (0, 0, 0.5): camera
        // position (0, 0, 0.8); the camera-space normal is the object normal turned by the world.
        const CVec3 n{-row.normal.y, row.normal.x, row.normal.z};
        const CVec3 p{0, 0, 0.8};
        CVec3 g{};
        if (row.tci == D3DTSS_TCI_CAMERASPACENORMAL) {
            g = n;
        } else if (row.tci == D3DTSS_TCI_CAMERASPACEPOSITION) {
            g = p;
        } else {
            // R = 2 (E·N) N − E with E the unit vector from the vertex to the eye. Computed per
            // vertex: pixel (8, 8) lies on the diagonal between the corners that object (1, 1) and
            // (−1, −1) become, at camera (−1, 1, 0.8) and (1, −1, 0.8), so it sees their mean.
            auto reflect = [&](const CVec3& vp) {
                // A distant viewer is looked at along the fixed direction (0, 0, -1) from every
                // vertex. For a local viewer the eye is the camera-space origin, so the direction
                // is the negated position, made unit length.
                const CVec3 e = row.bLocalViewer ? Normalized(CVec3{-vp.x, -vp.y, -vp.z}) : CVec3{0, 0, -1};
                const double en = Dot(e, n);
                return CVec3{2 * en * n.x - e.x, 2 * en * n.y - e.y, 2 * en * n.z - e.z};
            };
            const CVec3 ra = reflect(CVec3{-1, 1, 0.8}), rb = reflect(CVec3{1, -1, 0.8});
            g = CVec3{(ra.x + rb.x) / 2, (ra.y + rb.y) / 2, (ra.z + rb.z) / 2};
        }
        const double in[4] = {g.x, g.y, g.z, 1.0};
        double out[4];
        RowTimes(in, row.texm, out);
        for (int i = 0; i < 2; ++i) {  // the row is only meaningful away from texel edges
            const double f = out[i] * 4 - std::floor(out[i] * 4);
            ASSERT_TRUE(f > 0.08 && f < 0.92) << row.szName << ": coordinate " << out[i] << " near an edge";
        }
        const uint32_t e = ProbeAt(out[0], out[1]);
        // The comparison is exact: stage 0 passes the texel on unchanged and the default filter is
        // point sampling, so no arithmetic can shift a byte.
        EXPECT_EQ(At(px, 8, 8), e) << row.szName << std::hex << " got " << At(px, 8, 8);
    }
}

// All four vertices of a row share one coordinate, so the whole quad must show a single texel. The
// u and v columns are worked out by hand and looked up with ProbeAt.
TEST_F(FfPixels, TextureTransformPadsLikeDirect3D) {
    IDirect3DTexture8* t = Texture(4, 4, 1, [](UINT, UINT x, UINT y) { return ProbeTexel(x, y); });
    struct CRow {
        const char* szName;
        DWORD fvf;
        float tex[4];
        DWORD ttff;
        D3DMATRIX texm;
        double u, v;  // where Direct3D samples
    };
    // A 2D scroll: the offset stands in the third row, which (u, v, 1, 0) picks up.
    D3DMATRIX scroll = Identity();
    scroll.m[2][0] = 0.5f;
    scroll.m[2][1] = 0.25f;
    const DWORD kXyzTex = D3DFVF_XYZ | D3DFVF_TEX1;
    // Without the division the Projected row would read u 0.6 and v 1.4, which wraps to texel (2,
    // 1), whereas the right answer is (1, 2). In Count1KeepsOnlyU, v drops to 0 and selects row 0;
    // keeping 0.9 would select row 3.
    const CRow rows[] = {
        {"NoTransform", kXyzTex, {0.1f, 0.1f, 0, 0}, D3DTTFF_DISABLE, scroll, 0.1, 0.1},
        {"ScrollInThirdRow", kXyzTex, {0.1f, 0.1f, 0, 0}, D3DTTFF_COUNT2, scroll, 0.6, 0.35},
        // (u, v, w) with COUNT3 | PROJECTED: (u / w, v / w).
        {"Projected", kXyzTex | D3DFVF_TEXCOORDSIZE3(0), {0.6f, 1.4f, 2.0f, 0}, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED,
         Identity(), 0.3, 0.7},
        {"Count1KeepsOnlyU", kXyzTex, {0.6f, 0.9f, 0, 0}, D3DTTFF_COUNT1, Identity(), 0.6, 0.0},
    };
    for (const CRow& row : rows) {
        Begin();
        ASSERT_EQ(m_pDev->SetTexture(0, t), D3D_OK);
        Xf(D3DTS_TEXTURE0, row.texm);
        Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        Tss(0, D3DTSS_TEXTURETRANSFORMFLAGS, row.ttff);
        CVtx v;
        // Copies all four floats; how many of them reach the device is decided by the size bits of
        // the row's FVF.
        std::memcpy(v.tex, row.tex, sizeof v.tex);
        WorldQuad(row.fvf, v);
        const std::vector<uint32_t> px = End(row.szName);
        EXPECT_EQ(At(px, 8, 8), ProbeAt(row.u, row.v)) << row.szName << std::hex << " got " << At(px, 8, 8);
        EXPECT_EQ(At(px, 1, 14), ProbeAt(row.u, row.v)) << row.szName;
    }
}

// Two stages each generating from the camera-space position through their own matrix with COUNT3
// and clamped addressing, modulated: stage 0 maps x and y across the view onto the probe, stage 1
// maps the depth alone onto a row of greys. A device that gave stage 1 the first stage's matrix,
// its vertex set, or dropped the third matrix row would read other texels.
TEST_F(FfPixels, TwoStagesGenerateFromCameraSpaceThroughTheirOwnMatrices) {
    IDirect3DTexture8* probe = Texture(4, 4, 1, [](UINT, UINT x, UINT y) { return ProbeTexel(x, y); });
    // Static, so that the lambda below can read the table without capturing it.
    static const uint32_t kGreys[4] = {0xFF202020u, 0xFF606060u, 0xFFA0A0A0u, 0xFFE0E0E0u};
    IDirect3DTexture8* greys = Texture(4, 1, 1, [](UINT, UINT x, UINT) { return kGreys[x]; });
    D3DMATRIX view = Identity();
    view.m[3][2] = 0.3f;  // the quad at z 0.5 stands at camera depth 0.8
    // u = 0.5 - x / 2, v = 0.5 - y / 2 (the light's radial rows with R = 2 about the axis).
    D3DMATRIX across{};
    across.m[0][0] = across.m[1][1] = -0.5f;
    across.m[3][0] = across.m[3][1] = 0.5f;
    across.m[3][3] = 1.0f;
    // u = (1.05 - z) / 2 + 0.5 = 0.625 at depth 0.8, v = 0.5 (the light's depth rows with R = 2).
    D3DMATRIX depth{};
    // Only the third row and the constants are set, so x and y cannot influence the coordinate,
    // and all pixels of the quad read the same grey.
    depth.m[2][0] = -0.5f;
    depth.m[3][0] = 1.05f / 2.0f + 0.5f;
    depth.m[3][1] = 0.5f;
    depth.m[3][3] = 1.0f;
    Begin();
    ASSERT_EQ(m_pDev->SetTexture(0, probe), D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(1, greys), D3D_OK);
    Xf(D3DTS_VIEW, view);
    Xf(D3DTS_TEXTURE0, across);
    Xf(D3DTS_TEXTURE1, depth);
    for (DWORD stage = 0; stage < 2; ++stage) {
        // The low bits carry a set number beside the generation mode. The vertices have no texture
        // set at all, so a device that took coordinates from the vertex here would not reach the
        // expected texels.
        Tss(stage, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION | stage);
        Tss(stage, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
        Tss(stage, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        Tss(stage, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    // The alpha of stage 1 is left disabled. The probe texels are opaque, so the expected alpha is
    // 1 either way.
    Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Tss(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Tss(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Tss(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    WorldQuad(D3DFVF_XYZ | D3DFVF_DIFFUSE, CVtx{});
    const std::vector<uint32_t> px = End("LightRows");
    const CRgba grey = Unpack(kGreys[2]);  // u 0.625 at depth 0.8
    // Steps through x and y = 2, 6, 10, 14, where u is 0.875, 0.625, 0.375 and 0.125. That visits
    // each of the 16 probe texels once, mirrored in both directions by the negative scale.
    for (UINT y = 2; y < kSize; y += 4)
        for (UINT x = 2; x < kSize; x += 4) {
            // Direct3D's pixel centre (x, y) at camera x = x / 8 - 1, y = 1 - y / 8 (identity
            // projection): each lands in the middle of a probe texel.
            const double cx = x / 8.0 - 1.0, cy = 1.0 - y / 8.0;
            const CRgba tex = Unpack(ProbeAt(0.5 - cx / 2.0, 0.5 - cy / 2.0));
            // Multiplies the probe texel by the one expected grey 0xA0: a red of 0xE0 gives 224 *
            // 160 / 255 = 140.5, so 141.
            const uint32_t e = Pack(Map(tex, grey, [](double a, double b) { return a * b; }));
            EXPECT_TRUE(Near(At(px, x, y), e, 2))
                << x << "," << y << std::hex << " got " << At(px, x, y) << " want " << e;
        }
}

// ---- lighting ----

namespace {

// Direct3D's lit colour at one vertex (camera space = world space here), one light, material
// mat, global ambient ga.
CRgba LitColor(const D3DLIGHT8& l, const D3DMATERIAL8& mat, const CRgba& ga, const CVec3& p, const CVec3& nIn,
               bool bNormalize, const CRgba* pVertexDiffuse) {
    // Reference for the fixed-function lighting of one vertex: direction to the light, attenuation
    // and cone first, then the sum per channel. Without normalising, the length of the normal
    // scales the diffuse term, which the two LongNormal rows depend on. There is no specular term,
    // so rows checked with it must leave D3DRS_SPECULARENABLE off.
    const CVec3 n = bNormalize ? Normalized(nIn) : nIn;
    CVec3 ldir{};
    double att = 1, spot = 1;
    if (l.Type == D3DLIGHT_DIRECTIONAL) {
        // The light's direction points away from it, so it is negated to get the vector from the
        // vertex to the light. Attenuation and cone stay at 1 for this type.
        ldir = Normalized(CVec3{-l.Direction.x, -l.Direction.y, -l.Direction.z});
    } else {
        const CVec3 d{l.Position.x - p.x, l.Position.y - p.y, l.Position.z - p.z};
        const double dist = std::sqrt(Dot(d, d));
        ldir = CVec3{d.x / dist, d.y / dist, d.z / dist};
        // The range is a hard cut: at exactly l.Range the light still counts, beyond it the result
        // is 0. For the point light the corner is 25.04 away, so the factor is 1 / (0.05 * 25.04)
        // = 0.80. At least one attenuation term must be above zero.
        att = dist > l.Range ? 0.0 : 1.0 / (l.Attenuation0 + l.Attenuation1 * dist + l.Attenuation2 * dist * dist);
        if (l.Type == D3DLIGHT_SPOT) {
            const CVec3 sd = Normalized(CVec3{l.Direction.x, l.Direction.y, l.Direction.z});
            const double rho = -Dot(ldir, sd);
            const double ct = std::cos(l.Theta / 2), cp = std::cos(l.Phi / 2);
            // rho is the cosine of the angle off the axis, compared with the cosines of the half
            // angles. The test's spot has 3.24 degrees between half angles of 1 and 6, giving
            // (0.99840 - 0.99452) / (0.99985 - 0.99452) = 0.73. When both angles are equal the
            // division is never reached.
            spot = rho > ct ? 1.0 : rho <= cp ? 0.0 : std::pow((rho - cp) / (ct - cp), l.Falloff);
        }
    }
    const double nl = std::max(0.0, Dot(n, ldir));
    // A vertex colour takes the place of the material's diffuse, alpha included; Direct3D does
    // this by default when the vertex has one.
    const CRgba cd = pVertexDiffuse ? *pVertexDiffuse : CRgba{mat.Diffuse.r, mat.Diffuse.g, mat.Diffuse.b, mat.Diffuse.a};
    const double k = att * spot;
    // The light's ambient part fades with distance and cone but not with the angle to the surface.
    // Emissive and global ambient do not depend on the light at all. The sum is clamped only at
    // the very end.
    auto ch = [&](double e, double a, double g, double la, double d, double ld) {
        return e + a * (g + k * la) + d * k * nl * ld;
    };
    return Clamp(CRgba{ch(mat.Emissive.r, mat.Ambient.r, ga.r, l.Ambient.r, cd.r, l.Diffuse.r),
                       ch(mat.Emissive.g, mat.Ambient.g, ga.g, l.Ambient.g, cd.g, l.Diffuse.g),
                       ch(mat.Emissive.b, mat.Ambient.b, ga.b, l.Ambient.b, cd.b, l.Diffuse.b), cd.a});
}

// Gives a light that reaches the scene unweakened. A zeroed structure would have a range of 0 and
// no attenuation term, so a point light built from it could not be evaluated.
D3DLIGHT8 Light(D3DLIGHTTYPE type, D3DCOLORVALUE diffuse) {
    D3DLIGHT8 l{};
    l.Type = type;
    l.Diffuse = diffuse;
    l.Range = 1000;
    l.Attenuation0 = 1;
    return l;
}

}  // namespace

TEST_F(FfPixels, DirectionalPointAndSpotLights) {
    D3DMATERIAL8 white{};
    white.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    D3DMATERIAL8 glow = white;
    glow.Ambient = D3DCOLORVALUE{0.5f, 0.5f, 1.0f, 1};
    glow.Emissive = D3DCOLORVALUE{0.1f, 0.0f, 0.0f, 0};
    D3DLIGHT8 dir = Light(D3DLIGHT_DIRECTIONAL, {1.0f, 0.5f, 0.25f, 1});
    // Against the normal (0, 0, -1) this gives N·L = 0.8, so the Directional row expects (0.8,
    // 0.4, 0.2).
    dir.Direction = D3DVECTOR{0.6f, 0.0f, 0.8f};
    // Point light on the quad's axis: every corner sees the same distance and angle, so the lit
    // colour is flat. Attenuation (0, 0.05, 0) as the soldier lights use.
    D3DLIGHT8 point = Light(D3DLIGHT_POINT, {1, 1, 1, 1});
    point.Position = D3DVECTOR{0, 0, -24.5f};
    point.Attenuation0 = 0;
    point.Attenuation1 = 0.05f;
    // The corners are 25.04 away, so a range of 20 leaves the quad black.
    D3DLIGHT8 outOfRange = point;
    outOfRange.Range = 20;
    D3DLIGHT8 spot = Light(D3DLIGHT_SPOT, {1, 1, 1, 1});
    spot.Position = D3DVECTOR{0, 0, -24.5f};
    spot.Direction = D3DVECTOR{0, 0, 1};
    spot.Theta = 2.0f * 3.14159265f / 180;  // the corners lie 3.2 degrees off the axis: falloff zone
    spot.Phi = 12.0f * 3.14159265f / 180;
    spot.Falloff = 1;
    // Lights the quad head-on with half intensity. A normal of length 2 then doubles the diffuse
    // term to 1.0, while normalising it keeps 0.5.
    D3DLIGHT8 half = Light(D3DLIGHT_DIRECTIONAL, {0.5f, 0.5f, 0.5f, 1});
    half.Direction = D3DVECTOR{0, 0, 1};
    half.Ambient = D3DCOLORVALUE{0.2f, 0.1f, 0.0f, 0};
    const D3DCOLOR kVertexColor = 0xFF40C080u;
    struct CRow {
        const char* szName;
        D3DLIGHT8 light;
        D3DMATERIAL8 mat;
        D3DCOLOR ambient;
        CVec3 normal;
        bool bNormalize, bVertexColor;
        D3DMATRIX world = Identity(), view = Identity();
    };
    // World and view that cancel on the geometry: lights, given in world space, must still go
    // through the view. A turn about x, and a shift along z.
    const double a = 0.5;
    // Each pair multiplies to the identity: unturn is the transpose of turn, and pull undoes the
    // shift of push. The quad stays where it was, and only a light that skipped the view would
    // look different.
    D3DMATRIX turn = Identity(), unturn = Identity(), push = Identity(), pull = Identity();
    turn.m[1][1] = turn.m[2][2] = unturn.m[1][1] = unturn.m[2][2] = static_cast<float>(std::cos(a));
    turn.m[1][2] = unturn.m[2][1] = static_cast<float>(std::sin(a));
    turn.m[2][1] = unturn.m[1][2] = static_cast<float>(-std::sin(a));
    push.m[3][2] = 5;
    pull.m[3][2] = -5;
    D3DLIGHT8 pointFar = point;
    // Moved 5 along z so that pull brings it back to the position of the plain point light, and
    // both point rows expect the same colour.
    pointFar.Position.z += 5;
    const CRow rows[] = {
        {"Directional", dir, white, 0, {0, 0, -1}, false, false},
        {"DirectionalThroughTheView", dir, white, 0, {0, 0.6, -0.8}, false, false, turn, unturn},
        {"Point", point, white, 0, {0, 0, -1}, false, false},
        {"PointThroughTheView", pointFar, white, 0, {0, 0, -1}, false, false, push, pull},
        {"PointOutOfRange", outOfRange, white, 0, {0, 0, -1}, false, false},
        {"Spot", spot, white, 0, {0, 0, -1}, false, false},
        {"AmbientAndEmissive", half, glow, 0xFF404040u, {0, 0, -1}, false, false},
        {"LongNormalUnnormalised", half, white, 0, {0, 0, -2}, false, false},
        {"LongNormalNormalised", half, white, 0, {0, 0, -2}, true, false},
        {"VertexColourIsTheDiffuseMaterial", dir, white, 0, {0, 0, -1}, false, true},
    };
    // Sets each row up with one light, draws, then moves the light into camera space itself and
    // asks LitColor for the colour. For the turned directional row N·L is about 0.33; a device
    // that ignored the view would reach 0.64.
    for (const CRow& row : rows) {
        Begin();
        Rs(D3DRS_LIGHTING, TRUE);
        Rs(D3DRS_AMBIENT, row.ambient);
        Rs(D3DRS_NORMALIZENORMALS, row.bNormalize);
        ASSERT_EQ(m_pDev->SetMaterial(&row.mat), D3D_OK);
        Xf(D3DTS_WORLD, row.world);
        Xf(D3DTS_VIEW, row.view);
        ASSERT_EQ(m_pDev->SetLight(3, &row.light), D3D_OK);  // any slot; only enabled ones count
        ASSERT_EQ(m_pDev->LightEnable(3, TRUE), D3D_OK);
        Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        CVtx v;
        v.normal[0] = static_cast<float>(row.normal.x);
        v.normal[1] = static_cast<float>(row.normal.y);
        v.normal[2] = static_cast<float>(row.normal.z);
        v.diffuse = kVertexColor;
        // The diffuse colour joins the format only in the vertex colour row. Elsewhere the vertex
        // has none, and the material's diffuse applies.
        WorldQuad(D3DFVF_XYZ | D3DFVF_NORMAL | (row.bVertexColor ? D3DFVF_DIFFUSE : 0), v);
        const std::vector<uint32_t> px = End(row.szName);
        const CRgba vc = Unpack(kVertexColor);
        // Camera space: the geometry is where it was; the light goes through the view.
        D3DLIGHT8 cam = row.light;
        // The direction gets a 0 as its fourth value, so the shift in the view moves positions but
        // not directions.
        const double pos[4] = {cam.Position.x, cam.Position.y, cam.Position.z, 1},
                     dirw[4] = {cam.Direction.x, cam.Direction.y, cam.Direction.z, 0};
        double pc[4], dc[4];
        RowTimes(pos, row.view, pc);
        RowTimes(dirw, row.view, dc);
        cam.Position = D3DVECTOR{static_cast<float>(pc[0]), static_cast<float>(pc[1]), static_cast<float>(pc[2])};
        cam.Direction = D3DVECTOR{static_cast<float>(dc[0]), static_cast<float>(dc[1]), static_cast<float>(dc[2])};
        // Evaluated at one corner, which is enough because the lights are symmetric about the
        // quad's axis or directional, so all corners get equal light. Ambient and emissive add up
        // per channel: red in that row is 0.1 + 0.5 * (0.251 + 0.2) + 0.5 = 0.83.
        const CRgba e = LitColor(cam, row.mat, Unpack(row.ambient), CVec3{1, 1, 0.5}, row.normal, row.bNormalize,
                                 row.bVertexColor ? &vc : nullptr);
        EXPECT_TRUE(Near(At(px, 8, 8), Pack(e), 2)) << row.szName << std::hex << " got " << At(px, 8, 8) << " expected "
                                                    << Pack(e);
        EXPECT_TRUE(Near(At(px, 0, 0), Pack(e), 2)) << row.szName;
    }
}

// Checks which of material, first and second vertex colour feeds each lighting term. The second
// colour has alpha 0, so DiffuseFromColour2 also shows that the alpha follows the diffuse source.
TEST_F(FfPixels, MaterialColourSources) {
    D3DMATERIAL8 mat{};
    mat.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    mat.Ambient = D3DCOLORVALUE{0.5f, 0.5f, 1.0f, 1};
    mat.Emissive = D3DCOLORVALUE{0.1f, 0.0f, 0.0f, 1};
    D3DLIGHT8 l = Light(D3DLIGHT_DIRECTIONAL, {0.5f, 0.5f, 0.5f, 1});
    l.Direction = D3DVECTOR{0, 0, 1};  // N·L = 1
    l.Ambient = D3DCOLORVALUE{0.2f, 0.1f, 0.0f, 0};
    const D3DCOLOR kGlobal = 0xFF404040u, kVd = 0xFF40C080u, kVs = 0x00302010u;
    struct CRow {
        const char* szName;
        BOOL colorVertex;
        DWORD dif, amb, emi;
    };
    const CRow rows[] = {{"DiffuseFromColour1", TRUE, D3DMCS_COLOR1, D3DMCS_MATERIAL, D3DMCS_MATERIAL},
                         {"ColorVertexOffUsesTheMaterial", FALSE, D3DMCS_COLOR1, D3DMCS_COLOR1, D3DMCS_COLOR2},
                         {"AmbientFromColour1", TRUE, D3DMCS_MATERIAL, D3DMCS_COLOR1, D3DMCS_MATERIAL},
                         {"EmissiveFromColour2", TRUE, D3DMCS_MATERIAL, D3DMCS_MATERIAL, D3DMCS_COLOR2},
                         {"DiffuseFromColour2", TRUE, D3DMCS_COLOR2, D3DMCS_MATERIAL, D3DMCS_MATERIAL}};
    for (const CRow& row : rows) {
        Begin();
        Rs(D3DRS_LIGHTING, TRUE);
        Rs(D3DRS_AMBIENT, kGlobal);
        Rs(D3DRS_COLORVERTEX, row.colorVertex);
        Rs(D3DRS_DIFFUSEMATERIALSOURCE, row.dif);
        Rs(D3DRS_AMBIENTMATERIALSOURCE, row.amb);
        Rs(D3DRS_EMISSIVEMATERIALSOURCE, row.emi);
        ASSERT_EQ(m_pDev->SetMaterial(&mat), D3D_OK);
        ASSERT_EQ(m_pDev->SetLight(0, &l), D3D_OK);
        ASSERT_EQ(m_pDev->LightEnable(0, TRUE), D3D_OK);
        Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        Tss(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        CVtx v;
        v.diffuse = kVd;
        v.specular = kVs;
        WorldQuad(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, v);
        const std::vector<uint32_t> px = End(row.szName);
        // With D3DRS_COLORVERTEX off the source states are ignored and the material serves every
        // term, so the second row expects plain material values although all three sources name a
        // vertex colour.
        auto pick = [&](DWORD src, const D3DCOLORVALUE& m) {
            if (row.colorVertex && src == D3DMCS_COLOR1) return Unpack(kVd);
            if (row.colorVertex && src == D3DMCS_COLOR2) return Unpack(kVs);
            return CRgba{m.r, m.g, m.b, m.a};
        };
        const CRgba cd = pick(row.dif, mat.Diffuse), ca = pick(row.amb, mat.Ambient), ce = pick(row.emi, mat.Emissive);
        const CRgba g = Unpack(kGlobal);
        // Attenuation and N·L are both 1 here and drop out. For DiffuseFromColour1 red is 0.1 +
        // 0.5 * (0.251 + 0.2) + 0.251 * 0.5 = 0.45.
        const CRgba e = Clamp(CRgba{ce.r + ca.r * (g.r + l.Ambient.r) + cd.r * l.Diffuse.r,
                                    ce.g + ca.g * (g.g + l.Ambient.g) + cd.g * l.Diffuse.g,
                                    ce.b + ca.b * (g.b + l.Ambient.b) + cd.b * l.Diffuse.b, cd.a});
        EXPECT_TRUE(Near(At(px, 8, 8), Pack(e), 2)) << row.szName << std::hex << " got " << At(px, 8, 8) << " expected "
                                                    << Pack(e);
    }
}

// Material and light have no diffuse or ambient colour, so the frame is black unless the specular
// term is added. The alpha is masked off in the comparison because the material's diffuse alpha is
// 0.
TEST_F(FfPixels, SpecularIsAddedOnlyWhenEnabled) {
    D3DMATERIAL8 mat{};
    mat.Specular = D3DCOLORVALUE{1, 1, 1, 1};
    mat.Power = 1;
    D3DLIGHT8 l = Light(D3DLIGHT_DIRECTIONAL, {0, 0, 0, 1});
    l.Direction = D3DVECTOR{0, 0, 1};
    l.Specular = D3DCOLORVALUE{0.5f, 0.25f, 0.0f, 1};
    for (const bool bOn : {false, true}) {
        Begin();
        Rs(D3DRS_LIGHTING, TRUE);
        Rs(D3DRS_SPECULARENABLE, bOn);
        // A distant viewer gives every vertex the same half vector, so the highlight is flat over
        // the quad.
        Rs(D3DRS_LOCALVIEWER, FALSE);
        ASSERT_EQ(m_pDev->SetMaterial(&mat), D3D_OK);
        ASSERT_EQ(m_pDev->SetLight(0, &l), D3D_OK);
        ASSERT_EQ(m_pDev->LightEnable(0, TRUE), D3D_OK);
        Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        WorldQuad(D3DFVF_XYZ | D3DFVF_NORMAL, CVtx{});
        const std::vector<uint32_t> px = End(bOn ? "On" : "Off");
        // The normal faces the viewer and the light comes from behind it: N·H = 1.
        EXPECT_TRUE(Near(At(px, 8, 8) & 0xFFFFFF, bOn ? 0x804000u : 0u, 2)) << std::hex << At(px, 8, 8);
    }
}

// Eight weak lights sum to 8 * 0.05 = 0.4 in red and 8 * 0.1 = 0.8 in green. Losing one would take
// 13 and 26 steps off, well beyond the tolerance of 2.
TEST_F(FfPixels, EightLightsAddUp) {
    D3DMATERIAL8 mat{};
    mat.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    Begin();
    Rs(D3DRS_LIGHTING, TRUE);
    ASSERT_EQ(m_pDev->SetMaterial(&mat), D3D_OK);
    for (DWORD i = 0; i < 8; ++i) {
        D3DLIGHT8 l = Light(D3DLIGHT_DIRECTIONAL, {0.05f, 0.1f, 0.0f, 1});
        l.Direction = D3DVECTOR{0, 0, 1};
        // The slots are spread over 0, 3, ... 21, so a device that only looked at slots 0 to 7
        // would find three of the eight.
        ASSERT_EQ(m_pDev->SetLight(i * 3, &l), D3D_OK);
        ASSERT_EQ(m_pDev->LightEnable(i * 3, TRUE), D3D_OK);
    }
    Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    WorldQuad(D3DFVF_XYZ | D3DFVF_NORMAL, CVtx{});
    const std::vector<uint32_t> px = End("Eight");
    EXPECT_TRUE(Near(At(px, 8, 8), Pack(CRgba{0.4, 0.8, 0, 1}), 2)) << std::hex << At(px, 8, 8);
}

// ---- fog ----

TEST_F(FfPixels, VertexAndTableFogAtKnownDepths) {
    const D3DCOLOR kColor = 0xFF20C040u, kFog = 0xFF8040F0u;
    struct CRow {
        const char* szName;
        D3DRENDERSTATETYPE modeState;
        DWORD mode;
        float z;
        // 1 means no fog and 0 fog colour only. Linear is (end - z) / (end - start), so z 0.25
        // gives 0.75. EXP is e to the -(2 * 0.25) = 0.61 and EXP2 squares the exponent's product,
        // e to the -0.25 = 0.78.
        double f;  // Direct3D's factor at that depth (start 0, end 1, density 2)
    };
    const CRow rows[] = {
        {"VertexLinearNear", D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR, 0.25f, 0.75},
        {"VertexLinearFar", D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR, 0.75f, 0.25},
        {"VertexExp", D3DRS_FOGVERTEXMODE, D3DFOG_EXP, 0.25f, std::exp(-0.5)},
        {"TableLinear", D3DRS_FOGTABLEMODE, D3DFOG_LINEAR, 0.25f, 0.75},
        {"TableExp", D3DRS_FOGTABLEMODE, D3DFOG_EXP, 0.25f, std::exp(-0.5)},
        {"TableExp2", D3DRS_FOGTABLEMODE, D3DFOG_EXP2, 0.25f, std::exp(-0.25)},
    };
    for (const CRow& row : rows) {
        Begin();
        Rs(D3DRS_FOGENABLE, TRUE);
        Rs(D3DRS_FOGCOLOR, kFog);
        Rs(D3DRS_FOGSTART, Bits(0.0f));
        Rs(D3DRS_FOGEND, Bits(1.0f));
        Rs(D3DRS_FOGDENSITY, Bits(2.0f));
        // Only one of the two fog modes is set per row; the other keeps its default NONE after the
        // reset, so vertex and table fog are tested apart.
        Rs(row.modeState, row.mode);
        Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        CVtx v;
        v.diffuse = kColor;
        // With identity matrices the camera-space depth and the depth buffer value are both row.z,
        // so vertex and table fog work from the same number.
        WorldQuad(D3DFVF_XYZ | D3DFVF_DIFFUSE, v, row.z);
        const std::vector<uint32_t> px = End(row.szName);
        const CRgba c = Unpack(kColor), g = Unpack(kFog);
        // Blends towards the fog colour by the factor. In VertexLinearNear red is 0.75 * 32 + 0.25
        // * 128 = 56. Fog leaves alpha alone, and the vertex alpha is 1.
        const uint32_t e = Pack(CRgba{row.f * c.r + (1 - row.f) * g.r, row.f * c.g + (1 - row.f) * g.g,
                                      row.f * c.b + (1 - row.f) * g.b, 1});
        EXPECT_TRUE(Near(At(px, 8, 8), e, 2)) << row.szName << std::hex << " got " << At(px, 8, 8) << " expected " << e;
    }
}

// ---- alpha test, blending ----

TEST_F(FfPixels, AlphaTestComparesTheLowByteOfTheReference) {
    struct CRow {
        const char* szName;
        DWORD func;
        bool abDrawn[3];  // alpha 0x3E, 0x3F, 0x40
    };
    const CRow rows[] = {{"GreaterEqual", D3DCMP_GREATEREQUAL, {false, true, true}},
                         {"Equal", D3DCMP_EQUAL, {false, true, false}},
                         {"Less", D3DCMP_LESS, {true, false, false}}};
    for (const CRow& row : rows) {
        Begin();
        Rs(D3DRS_ALPHATESTENABLE, TRUE);
        Rs(D3DRS_ALPHAFUNC, row.func);
        Rs(D3DRS_ALPHAREF, 0x3F3F3F3Fu);  // only 0x3F counts
        // Stage 0 still has its default MODULATE with CURRENT as second argument, so the diffuse
        // colour is multiplied by itself. White stays white. The alpha operation only selects, so
        // the alpha under test arrives unchanged.
        Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        Tss(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        CVtx v;
        // Three bands of five columns carry the alphas 0x3E, 0x3F and 0x40, one below, at and
        // above the reference. Each is read at its middle column; a rejected band keeps the black
        // of the clear.
        for (int i = 0; i < 3; ++i) {
            v.diffuse = static_cast<DWORD>(0x3E + i) << 24 | 0x00FFFFFFu;
            ScreenQuad(static_cast<float>(i * 5), 0, static_cast<float>(i * 5 + 5), kSize, v);
        }
        const std::vector<uint32_t> px = End(row.szName);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ((At(px, static_cast<UINT>(i * 5 + 2), 8) & 0xFFFFFF) != 0, row.abDrawn[i]) << row.szName << " " << i;
    }
}

// Tries each factor once on the source side and, where allowed, once on the destination side, with
// ONE on the other side so that its effect stands alone. That makes 13 source rows and 10
// destination rows. The clear colour supplies the destination.
TEST_F(FfPixels, AllThirteenBlendFactors) {
    const D3DCOLOR kSrc = 0x60C08040u, kDst = 0xA0206090u;
    const CRgba s = Unpack(kSrc), d = Unpack(kDst);
    // Returns the factor for one side of the blend. The side matters only for the two BOTH values,
    // which set source and destination together.
    auto factor = [&](DWORD f, bool bSource) -> CRgba {
        switch (f) {
            case D3DBLEND_ZERO:
                return CRgba{0, 0, 0, 0};
            case D3DBLEND_ONE:
                return CRgba{1, 1, 1, 1};
            case D3DBLEND_SRCCOLOR:
                return s;
            case D3DBLEND_INVSRCCOLOR:
                return CRgba{1 - s.r, 1 - s.g, 1 - s.b, 1 - s.a};
            case D3DBLEND_SRCALPHA:
                return CRgba{s.a, s.a, s.a, s.a};
            case D3DBLEND_INVSRCALPHA:
                return CRgba{1 - s.a, 1 - s.a, 1 - s.a, 1 - s.a};
            case D3DBLEND_DESTALPHA:
                return CRgba{d.a, d.a, d.a, d.a};
            case D3DBLEND_INVDESTALPHA:
                return CRgba{1 - d.a, 1 - d.a, 1 - d.a, 1 - d.a};
            case D3DBLEND_DESTCOLOR:
                return d;
            case D3DBLEND_INVDESTCOLOR:
                return CRgba{1 - d.r, 1 - d.g, 1 - d.b, 1 - d.a};
            case D3DBLEND_SRCALPHASAT: {
                // Colour uses the smaller of source alpha and what is left of destination alpha,
                // here min(0.376, 0.373) = 0.373, while the alpha channel uses 1.
                const double m = std::min(s.a, 1 - d.a);
                return CRgba{m, m, m, 1};
            }
            case D3DBLEND_BOTHSRCALPHA:  // as a source: SRCALPHA (and INVSRCALPHA for the destination)
                return bSource ? CRgba{s.a, s.a, s.a, s.a} : CRgba{1 - s.a, 1 - s.a, 1 - s.a, 1 - s.a};
            default:  // BOTHINVSRCALPHA
                return bSource ? CRgba{1 - s.a, 1 - s.a, 1 - s.a, 1 - s.a} : CRgba{s.a, s.a, s.a, s.a};
        }
    };
    for (DWORD f = D3DBLEND_ZERO; f <= D3DBLEND_BOTHINVSRCALPHA; ++f) {
        for (const bool bAsSource : {true, false}) {
            if (!bAsSource && f >= D3DBLEND_SRCALPHASAT) continue;  // source-only factors
            Begin(kDst);
            const DWORD src = bAsSource ? f : D3DBLEND_ONE, dst = bAsSource ? D3DBLEND_ONE : f;
            Rs(D3DRS_ALPHABLENDENABLE, TRUE);
            Rs(D3DRS_SRCBLEND, src);
            Rs(D3DRS_DESTBLEND, dst);
            Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
            Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
            Tss(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
            CVtx v;
            v.diffuse = kSrc;
            ScreenQuad(0, 0, kSize, kSize, v);
            const std::string name = std::string(bAsSource ? "Src" : "Dest") + std::to_string(f);
            const std::vector<uint32_t> px = End(name);
            const bool bBoth = src == D3DBLEND_BOTHSRCALPHA || src == D3DBLEND_BOTHINVSRCALPHA;
            // With a BOTH value in the source state the device ignores the destination state, so
            // the destination factor is derived from the source value and not from the ONE that
            // was set.
            const CRgba fs = factor(src, true), fd = bBoth ? factor(src, false) : factor(dst, false);
            // Pack clamps the sum as the target does: ONE with ONE adds the alphas 96 + 160 = 256,
            // which is stored as 255.
            const uint32_t e = Pack(CRgba{s.r * fs.r + d.r * fd.r, s.g * fs.g + d.g * fd.g, s.b * fs.b + d.b * fd.b,
                                          s.a * fs.a + d.a * fd.a});
            EXPECT_TRUE(Near(At(px, 8, 8), e, 2)) << name << std::hex << " got " << At(px, 8, 8) << " expected " << e;
        }
    }
}

// A back buffer without alpha reads destination alpha as 1 in every factor, whatever alpha the
// clear colour carried: DESTALPHA is one, INVDESTALPHA zero, SRCALPHASAT min(As, 0) = 0.
TEST_F(FfPixels, DestinationAlphaIsOneOnAnX8R8G8B8BackBuffer) {
    // In the first row, ONE with DESTALPHA, red is 192 + 32 = 224. If the clear's alpha still
    // counted it would be 192 + 20 = 212, far outside the tolerance.
    const D3DCOLOR kSrc = 0x60C08040u, kDst = 0xA0206090u;  // the clear's alpha 0xA0 must not count
    const CRgba s = Unpack(kSrc), d = Unpack(kDst);
    struct CRow {
        DWORD src, dst;
        double fs, fd;  // the colour factors with destination alpha 1
    };
    const CRow kRows[] = {
        {D3DBLEND_ONE, D3DBLEND_DESTALPHA, 1, 1},     {D3DBLEND_ONE, D3DBLEND_INVDESTALPHA, 1, 0},
        {D3DBLEND_DESTALPHA, D3DBLEND_ZERO, 1, 0},    {D3DBLEND_INVDESTALPHA, D3DBLEND_ONE, 0, 1},
        {D3DBLEND_SRCALPHASAT, D3DBLEND_ONE, 0, 1},
    };
    for (const CRow& r : kRows) {
        // The reset inside Begin switches the back buffer to the format without alpha for this
        // frame.
        Begin(kDst, D3DFMT_X8R8G8B8);
        Rs(D3DRS_ALPHABLENDENABLE, TRUE);
        Rs(D3DRS_SRCBLEND, r.src);
        Rs(D3DRS_DESTBLEND, r.dst);
        Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        Tss(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        CVtx v;
        v.diffuse = kSrc;
        ScreenQuad(0, 0, kSize, kSize, v);
        const std::string name = "Src" + std::to_string(r.src) + "Dest" + std::to_string(r.dst);
        const std::vector<uint32_t> px = End(name);
        // Only colour is compared: the target keeps no alpha.
        const uint32_t e =
            Pack(CRgba{s.r * r.fs + d.r * r.fd, s.g * r.fs + d.g * r.fd, s.b * r.fs + d.b * r.fd, 1}) & 0xFFFFFFu;
        const uint32_t got = At(px, 8, 8) & 0xFFFFFFu;
        EXPECT_TRUE(Near(got, e, 2)) << name << std::hex << " got " << got << " expected " << e;
    }
}

// ---- samplers ----

TEST_F(FfPixels, EveryAddressModeIncludingBorder) {
    const uint32_t texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    IDirect3DTexture8* t = Texture(2, 2, 1, [&](UINT, UINT x, UINT y) { return texels[y * 2 + x]; });
    const D3DCOLOR kBorder = 0x80FF00FFu;
    struct CRow {
        const char* szName;
        DWORD mode;
        D3DCOLOR border;
    };
    const CRow rows[] = {{"Wrap", D3DTADDRESS_WRAP, 0},
                         {"Mirror", D3DTADDRESS_MIRROR, 0},
                         {"Clamp", D3DTADDRESS_CLAMP, 0},
                         {"Border", D3DTADDRESS_BORDER, kBorder},
                         {"BorderDefaultTransparentBlack", D3DTADDRESS_BORDER, 0}};
    for (const CRow& row : rows) {
        Begin();
        ASSERT_EQ(m_pDev->SetTexture(0, t), D3D_OK);
        Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        Tss(0, D3DTSS_ADDRESSU, row.mode);
        Tss(0, D3DTSS_ADDRESSV, row.mode);
        if (row.border) Tss(0, D3DTSS_BORDERCOLOR, row.border);
        ScreenQuad(0, 0, kSize, kSize, CVtx{}, -1, -1, 3, 3);  // four repeats across the target
        const std::vector<uint32_t> px = End(row.szName);
        // Texel coordinate of pixel p: 2 × (−1 + (p + 0.5) / 4).
        auto texel = [&](double c, bool& bOutside) {
            const double tc = 2 * c;
            bOutside = false;
            switch (row.mode) {
                case D3DTADDRESS_WRAP:
                    return static_cast<int>(std::floor(tc - 2 * std::floor(tc / 2)));
                case D3DTADDRESS_MIRROR: {
                    const int i = static_cast<int>(std::floor(tc));
                    const int period = ((i % 4) + 4) % 4;
                    return period < 2 ? period : 3 - period;
                }
                case D3DTADDRESS_CLAMP:
                    return std::clamp(static_cast<int>(std::floor(tc)), 0, 1);
                default:
                    bOutside = tc < 0 || tc >= 2;
                    return std::clamp(static_cast<int>(std::floor(tc)), 0, 1);
            }
        };
        for (UINT y = 0; y < kSize; ++y)
            for (UINT x = 0; x < kSize; ++x) {
                bool bOutU = false, bOutV = false;
                const int tx = texel(-1 + (x + 0.5) / 4, bOutU), ty = texel(-1 + (y + 0.5) / 4, bOutV);
                const uint32_t e = bOutU || bOutV ? row.border : texels[ty * 2 + tx];
                ASSERT_EQ(At(px, x, y), e) << row.szName << " at " << x << "," << y << std::hex << " got " << At(px, x, y);
            }
    }
}

TEST_F(FfPixels, MaxMipLevelAndLodBiasPickAMip) {
    const uint32_t levelColor[5] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu};
    IDirect3DTexture8* t = Texture(16, 16, 5, [&](UINT l, UINT, UINT) { return levelColor[l]; });
    struct CRow {
        const char* szName;
        DWORD maxMip;
        float bias;
        DWORD mipFilter;
        UINT level;
    };
    const CRow rows[] = {{"Level0", 0, 0.0f, D3DTEXF_POINT, 0},
                         {"MaxMipLevel2", 2, 0.0f, D3DTEXF_POINT, 2},
                         {"MaxMipLevelPastTheChain", 9, 0.0f, D3DTEXF_POINT, 4},
                         {"LodBiasOne", 0, 1.0f, D3DTEXF_POINT, 1},
                         {"LodBiasTwoWithMaxMip1", 1, 2.0f, D3DTEXF_POINT, 2},
                         {"NoMipFilterIgnoresBias", 0, 2.0f, D3DTEXF_NONE, 0}};
    for (const CRow& row : rows) {
        Begin();
        ASSERT_EQ(m_pDev->SetTexture(0, t), D3D_OK);
        Tss(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        Tss(0, D3DTSS_MIPFILTER, row.mipFilter);
        Tss(0, D3DTSS_MAXMIPLEVEL, row.maxMip);
        Tss(0, D3DTSS_MIPMAPLODBIAS, Bits(row.bias));
        ScreenQuad(0, 0, kSize, kSize, CVtx{});  // one texel per pixel: level 0 without bias
        const std::vector<uint32_t> px = End(row.szName);
        EXPECT_EQ(At(px, 8, 8), levelColor[row.level]) << row.szName << std::hex << " got " << At(px, 8, 8);
    }
}

// ---- clipping, culling, depth bias, fill modes ----

TEST_F(FfPixels, ClipPlaneCutsInWorldSpace) {
    // World moves the quad 0.5 right and the view moves it back: on screen it still covers the
    // target, but world x = object x + 0.5. The plane keeps world x >= -0.1, i.e. clip x from -0.6:
    // screen x 3.2, pixel 4 onwards. In object or camera space it would cut at 7.2.
    D3DMATRIX world = Identity(), view = Identity();
    world.m[3][0] = 0.5f;
    view.m[3][0] = -0.5f;
    const float plane[4] = {1, 0, 0, 0.1f};
    Begin();
    Xf(D3DTS_WORLD, world);
    Xf(D3DTS_VIEW, view);
    ASSERT_EQ(m_pDev->SetClipPlane(2, plane), D3D_OK);
    Rs(D3DRS_CLIPPLANEENABLE, 1u << 2);
    Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    CVtx v;
    v.diffuse = 0xFFFFFFFFu;
    WorldQuad(D3DFVF_XYZ | D3DFVF_DIFFUSE, v);
    std::vector<uint32_t> px = End("Cut");
    for (UINT x = 0; x < kSize; ++x)
        EXPECT_EQ(At(px, x, 8), x >= 4 ? 0xFFFFFFFFu : 0xFF000000u) << "pixel " << x;
    // Pre-transformed vertices are not clipped by user planes.
    Begin();
    ASSERT_EQ(m_pDev->SetClipPlane(0, plane), D3D_OK);
    Rs(D3DRS_CLIPPLANEENABLE, 1);
    Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    ScreenQuad(0, 0, kSize, kSize, v);
    px = End("ScreenVerticesUncut");
    EXPECT_EQ(At(px, 1, 8), 0xFFFFFFFFu);
}

TEST_F(FfPixels, CullModesOnTransformedGeometry) {
    // Clockwise on screen (y down) on the left, counter-clockwise on the right, both as world
    // triangles through identity matrices (y up in clip space, so the winding flips once more).
    CVtx v;
    auto tri = [&](float x0, float y0, float x1, float y1, float x2, float y2, D3DCOLOR c) {
        std::vector<CVtx> vs(3, v);
        const float xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2};
        for (int i = 0; i < 3; ++i) {
            vs[i].pos[0] = xs[i];
            vs[i].pos[1] = ys[i];
            vs[i].diffuse = c;
        }
        Draw(D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPT_TRIANGLELIST, 1, vs);
    };
    struct CRow {
        const char* szName;
        DWORD cull;
        bool bCw, bCcw;
    };
    const CRow rows[] = {{"None", D3DCULL_NONE, true, true}, {"Cw", D3DCULL_CW, false, true}, {"Ccw", D3DCULL_CCW, true, false}};
    for (const CRow& row : rows) {
        Begin();
        Rs(D3DRS_CULLMODE, row.cull);
        Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        // Screen-clockwise: top-left, top-middle, bottom-left.
        tri(-1, 1, 0, 1, -1, -1, 0xFFFF0000u);
        // Screen-counter-clockwise: top-middle, bottom-middle, top-right.
        tri(0, 1, 0, -1, 1, 1, 0xFF00FF00u);
        const std::vector<uint32_t> px = End(row.szName);
        EXPECT_EQ(At(px, 1, 2) == 0xFFFF0000u, row.bCw) << row.szName;
        EXPECT_EQ(At(px, 9, 2) == 0xFF00FF00u, row.bCcw) << row.szName;
    }
}

TEST_F(FfPixels, ZBiasPullsACoplanarSurfaceInFront) {
    for (const DWORD bias : {0u, 1u}) {
        Begin();
        Rs(D3DRS_ZFUNC, D3DCMP_LESS);
        Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        CVtx v;
        v.diffuse = 0xFFFF0000u;
        WorldQuad(D3DFVF_XYZ | D3DFVF_DIFFUSE, v, 0.5f);
        Rs(D3DRS_ZBIAS, bias);
        v.diffuse = 0xFF00FF00u;
        WorldQuad(D3DFVF_XYZ | D3DFVF_DIFFUSE, v, 0.5f);
        const std::vector<uint32_t> px = End(bias ? "Biased" : "Unbiased");
        EXPECT_EQ(At(px, 8, 8), bias ? 0xFF00FF00u : 0xFFFF0000u) << "bias " << bias;
    }
}

TEST_F(FfPixels, WireframeAndPointFill) {
    CVtx v;
    v.diffuse = 0xFFFFFFFFu;
    Begin();
    Rs(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    ScreenQuad(2, 4, 14, 12, v);
    std::vector<uint32_t> px = End("Wireframe");
    EXPECT_EQ(At(px, 4, 6), 0xFF000000u) << "inside stays empty";
    EXPECT_TRUE(At(px, 8, 3) == 0xFFFFFFFFu || At(px, 8, 4) == 0xFFFFFFFFu) << "top edge drawn";
    EXPECT_TRUE(At(px, 1, 8) == 0xFFFFFFFFu || At(px, 2, 8) == 0xFFFFFFFFu) << "left edge drawn";

    Begin();
    Rs(D3DRS_FILLMODE, D3DFILL_POINT);
    Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    ScreenQuad(2.5f, 4.5f, 14.5f, 12.5f, v);  // corners land on pixel centres (2, 4) … (14, 12)
    px = End("Point");
    EXPECT_EQ(At(px, 2, 4), 0xFFFFFFFFu);
    EXPECT_EQ(At(px, 8, 8), 0xFF000000u);
}

// ---- the engine's camera matrices ----

TEST_F(FfPixels, PointThroughLookAtAndTheW1PerspectiveLandsOnItsPixel) {
    // The engine's view (look-at, axes in the columns) and its perspective with m33 = 1, written
    // out here from their definitions: w = z_view + 1, which the device must keep as given.
    const CVec3 eye{3, 2, -4}, at{1, 1, 0}, up{0, 1, 0};
    const CVec3 z = Normalized(CVec3{at.x - eye.x, at.y - eye.y, at.z - eye.z});
    const double zu = Dot(z, up);
    const CVec3 y = Normalized(CVec3{up.x - z.x * zu, up.y - z.y * zu, up.z - z.z * zu});
    const CVec3 x{y.y * z.z - y.z * z.y, y.z * z.x - y.x * z.z, y.x * z.y - y.y * z.x};
    D3DMATRIX view = Identity();
    const CVec3 axes[3] = {x, y, z};
    for (int c = 0; c < 3; ++c) {
        view.m[0][c] = static_cast<float>(axes[c].x);
        view.m[1][c] = static_cast<float>(axes[c].y);
        view.m[2][c] = static_cast<float>(axes[c].z);
        view.m[3][c] = static_cast<float>(-Dot(eye, axes[c]));
    }
    const double fov = 1.2, aspect = 1.0, zn = 1.0, zf = 100.0, cot = 1.0 / std::tan(fov / 2);
    D3DMATRIX proj{};
    proj.m[0][0] = static_cast<float>(cot * aspect);
    proj.m[1][1] = static_cast<float>(cot);
    proj.m[2][2] = static_cast<float>(zf / (zf - zn));
    proj.m[2][3] = 1;
    proj.m[3][2] = static_cast<float>(-zn * zf / (zf - zn));
    proj.m[3][3] = 1;  // 1, not 0
    const double p[4] = {2.5, 1.2, -1.8, 1};
    double v[4], c[4];
    RowTimes(p, view, v);
    RowTimes(v, proj, c);
    const double sx = (c[0] / c[3] + 1) * kSize / 2, sy = (1 - c[1] / c[3]) * kSize / 2;
    const long px = std::lround(sx), py = std::lround(sy);
    ASSERT_LT(std::fabs(sx - px), 0.4);  // well inside a pixel, so the row cannot flip on rounding
    ASSERT_LT(std::fabs(sy - py), 0.4);
    ASSERT_TRUE(px >= 0 && px < static_cast<long>(kSize) && py >= 0 && py < static_cast<long>(kSize));
    // Dividing by the usual w = z_view instead would put the point elsewhere.
    const long wrongX = std::lround((c[0] / v[2] + 1) * kSize / 2), wrongY = std::lround((1 - c[1] / v[2]) * kSize / 2);
    ASSERT_TRUE(wrongX != px || wrongY != py);

    Begin();
    Rs(D3DRS_ZENABLE, FALSE);
    Xf(D3DTS_VIEW, view);
    Xf(D3DTS_PROJECTION, proj);
    Tss(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    CVtx pt;
    pt.pos[0] = static_cast<float>(p[0]);
    pt.pos[1] = static_cast<float>(p[1]);
    pt.pos[2] = static_cast<float>(p[2]);
    pt.diffuse = 0xFFFFFFFFu;
    Draw(D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPT_POINTLIST, 1, {pt});
    const std::vector<uint32_t> img = End("Point");
    for (UINT yy = 0; yy < kSize; ++yy)
        for (UINT xx = 0; xx < kSize; ++xx)
            EXPECT_EQ(At(img, xx, yy), (static_cast<long>(xx) == px && static_cast<long>(yy) == py) ? 0xFFFFFFFFu : 0xFF000000u)
                << xx << "," << yy;
}

// ---- bad input ----

TEST_F(FfPixels, BadStateValuesAreRefusedKeepThePreviousStateAndDrawCleanly) {
    Begin();
    Rs(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    struct CBad {
        const char* szName;
        std::function<HRESULT()> call;
    };
    const float plane[4] = {0, 1, 0, 0};
    D3DLIGHT8 light = Light(D3DLIGHT_POINT, {1, 1, 1, 1});
    D3DLIGHT8 negative = light;
    negative.Range = -1;
    D3DLIGHT8 badType = light;
    badType.Type = static_cast<D3DLIGHTTYPE>(7);
    IDirect3DDevice8* d = m_pDev;
    const CBad bad[] = {
        {"blend factor 14", [&] { return d->SetRenderState(D3DRS_SRCBLEND, 14); }},
        {"blend factor 0", [&] { return d->SetRenderState(D3DRS_DESTBLEND, 0); }},
        {"cull mode 4", [&] { return d->SetRenderState(D3DRS_CULLMODE, 4); }},
        {"compare 9", [&] { return d->SetRenderState(D3DRS_ZFUNC, 9); }},
        {"alpha compare 0", [&] { return d->SetRenderState(D3DRS_ALPHAFUNC, 0); }},
        {"fill mode 0", [&] { return d->SetRenderState(D3DRS_FILLMODE, 0); }},
        {"fog mode 4", [&] { return d->SetRenderState(D3DRS_FOGTABLEMODE, 4); }},
        {"material source 3", [&] { return d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, 3); }},
        {"clip plane 6 enabled", [&] { return d->SetRenderState(D3DRS_CLIPPLANEENABLE, 1u << 6); }},
        {"render state 11", [&] { return d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(11), 0); }},
        {"render state 300", [&] { return d->SetRenderState(static_cast<D3DRENDERSTATETYPE>(300), 0); }},
        {"stage 8", [&] { return d->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_MODULATE); }},
        {"colour op 27", [&] { return d->SetTextureStageState(0, D3DTSS_COLOROP, 27); }},
        {"bump op", [&] { return d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_BUMPENVMAP); }},
        {"argument 6", [&] { return d->SetTextureStageState(0, D3DTSS_COLORARG1, 6); }},
        {"argument stray bit", [&] { return d->SetTextureStageState(0, D3DTSS_COLORARG2, 0x42); }},
        {"result texture", [&] { return d->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEXTURE); }},
        {"coordinate set 8", [&] { return d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 8); }},
        {"generation mode 4", [&] { return d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0x40000); }},
        {"address 6", [&] { return d->SetTextureStageState(0, D3DTSS_ADDRESSU, 6); }},
        {"filter 9", [&] { return d->SetTextureStageState(0, D3DTSS_MINFILTER, 9); }},
        {"transform count 5", [&] { return d->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 5); }},
        {"stage state 12", [&] { return d->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(12), 0); }},
        {"clip plane 6", [&] { return d->SetClipPlane(6, plane); }},
        {"light slot 32", [&] { return d->SetLight(32, &light); }},
        {"negative range", [&] { return d->SetLight(0, &negative); }},
        {"light type 7", [&] { return d->SetLight(0, &badType); }},
    };
    for (const CBad& b : bad) {
        EXPECT_EQ(b.call(), D3DERR_INVALIDCALL) << b.szName;
        EXPECT_EQ(TakeReports().size(), 1u) << b.szName << ": one log line per refusal";
    }
    // A ninth light at once is refused; the eight stay on.
    for (DWORD i = 0; i < 8; ++i) ASSERT_EQ(m_pDev->LightEnable(i, TRUE), D3D_OK);
    EXPECT_EQ(m_pDev->LightEnable(8, TRUE), D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeReports().size(), 1u);
    EXPECT_EQ(m_pDev->LightEnable(3, TRUE), D3D_OK) << "enabling an enabled light adds none";
    ASSERT_EQ(m_pDev->LightEnable(0, FALSE), D3D_OK);
    EXPECT_EQ(m_pDev->LightEnable(8, TRUE), D3D_OK) << "room again after one went off";

    DWORD value = 0;
    ASSERT_EQ(m_pDev->GetRenderState(D3DRS_SRCBLEND, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_SRCALPHA));
    ASSERT_EQ(m_pDev->GetRenderState(D3DRS_CULLMODE, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_NONE));
    ASSERT_EQ(m_pDev->GetTextureStageState(0, D3DTSS_COLOROP, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
    // The device still draws, lit by eight default lights, without a GL error (which would be
    // reported and fail the test).
    Rs(D3DRS_LIGHTING, TRUE);
    WorldQuad(D3DFVF_XYZ | D3DFVF_NORMAL, CVtx{});
    (void)End("AfterRefusals");
}
