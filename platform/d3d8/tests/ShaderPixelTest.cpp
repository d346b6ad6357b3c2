// Translated shaders in real pixels on llvmpipe: a table of vs.1.1 instructions (the result shown
// through oD0), a table of ps.1.x instructions and modifiers (drawn with an FVF quad), phases and
// dependent reads, the mixes with the fixed function (fog, alpha test, stages, transforms), and
// the program cache. Frames are left for review in test-output/d3d8/.
#include "D3DTestSupport.h"

#include <kv/d3d8/AsmParser.h>
#include <kv/d3d8/Formats.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace d3dtest;
using namespace platform::d3d;

namespace {

// Four texels a side means a texture coordinate step of 0.25 is exactly one texel, which the
// dependent read relies on. Ramp() relies on the size too: its red is x * 64 + 32, at most 224 for
// x = 3, while x = 4 would give 288 and spill into the next channel.
constexpr UINT kShaderSize = 4;

// Turns assembler text into the token stream that the device's create calls take. A parse error is
// reported with the text but does not end the test, so whatever the parser left in the IR is still
// serialised and handed on.
std::vector<DWORD> ShaderFunction(const std::string& text) {
    AsmParser parser("pixel-test", text.data(), text.size());
    CShaderIr ir;
    EXPECT_TRUE(parser.Parse(ir)) << parser.Error() << "\n" << text;
    return SerializeShaderIr(ir);
}

// The layout must match kDecl and the stride given to DrawPrimitiveUP: three packed floats for v0,
// then two for v1.
struct CClipVertex {  // v0 float3 position in clip space, v1 float2
    float x, y, z, u, v;
};
// Only v0 and v1 are declared, so the row that reads v5 sees an undeclared register. v1 is
// declared as two floats, which leaves its z and w to the defaults that another row checks.
const DWORD kDecl[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(1, D3DVSDT_FLOAT2),
                       D3DVSD_END()};

// Packs r, g, b, a floats into a D3DCOLOR with alpha in the top byte. Each channel is clamped
// first, so rows may expect saturated values, and then rounded: 0.5 * 255 = 127.5 becomes 128, or
// 0x80.
uint32_t Argb(const float c[4]) {
    auto b = [](float f) {
        return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(f, 0.0f), 1.0f) * 255.0f));
    };
    return b(c[3]) << 24 | b(c[0]) << 16 | b(c[1]) << 8 | b(c[2]);
}

// Gives the largest difference found in one channel, not the sum over them, so a tolerance of 1
// allows every channel to be off by one step. The bytes are cast to int before the subtraction
// because an unsigned difference would wrap.
int Distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 32; s += 8)
        d = std::max(d, std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)));
    return d;
}

// Draws into an A8R8G8B8 texture and not into the X8R8G8B8 back buffer, so that alpha can be read
// back and compared as well. Shaders and textures made through the helpers belong to the fixture
// and are let go in TearDown.
class ShaderPixels : public CDeviceTest {
protected:
    void SetUp() override {
        CDeviceTest::SetUp();
        D3DPRESENT_PARAMETERS pp = WindowedParams(kShaderSize, kShaderSize);
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        // A fatal failure inside OpenDevice returns only from that function. The macro also ends
        // SetUp here, before the code below uses m_pDev.
        ASSERT_NO_FATAL_FAILURE(
            OpenDevice("gl", pp, D3DCREATE_HARDWARE_VERTEXPROCESSING, "KvD3DShaderPixelTest"));
        IDirect3DTexture8* t = nullptr;
        ASSERT_EQ(m_pDev->CreateTexture(kShaderSize, kShaderSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                        D3DPOOL_DEFAULT, &t),
                  D3D_OK);
        // Stored before the next assertion, so TearDown still releases the texture if a later step
        // ends SetUp early.
        m_pTarget = t;
        ASSERT_EQ(t->GetSurfaceLevel(0, &m_pTargetSurface), D3D_OK);
        ASSERT_EQ(m_pDev->SetRenderTarget(m_pTargetSurface, nullptr), D3D_OK);
        // No depth surface is bound, so depth testing starts off; the texdepth test binds its own
        // and switches it on. Culling is off so that the winding of the quads does not matter.
        ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
        ASSERT_EQ(m_pDev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
        ASSERT_EQ(m_pDev->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    }
    // The order matters: the image is saved while the device and the target are still alive, the
    // back buffer is bound again, then the shaders, the textures and the target go, and the base
    // class comes last. The null checks cover a SetUp that stopped part way.
    void TearDown() override {
        if (m_pDev) {
            // Parameterised names hold a '/', which a file name cannot.
            const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name = std::string(pInfo->test_suite_name()) + "." + pInfo->name() + ".bmp";
            for (char& ch : name)
                if (ch == '/') ch = '_';
            // An EXPECT and not an ASSERT, because a failed save must not skip the cleanup below.
            EXPECT_EQ(
                D3DXSaveSurfaceToFileA(platform::fs::NativeToWindows((ReviewDir() / name).string()).c_str(),
                                       D3DXIFF_BMP, m_pTargetSurface, nullptr, nullptr),
                D3D_OK);
            (void)m_pDev->SetRenderTarget(nullptr, nullptr);
            IDirect3DSurface8* pBack = nullptr;
            if (SUCCEEDED(m_pDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack))) {
                (void)m_pDev->SetRenderTarget(pBack, nullptr);
                // GetBackBuffer hands out a reference of its own, which has to be given back once
                // the surface is bound.
                pBack->Release();
            }
            // Handles still listed here are deleted now. A test that deletes a shader itself must
            // therefore clear the list, or the same handle would be deleted twice.
            for (DWORD h : m_vertexShaders) (void)m_pDev->DeleteVertexShader(h);
            for (DWORD h : m_pixelShaders) (void)m_pDev->DeletePixelShader(h);
            for (IDirect3DTexture8* t : m_textures) t->Release();
        }
        if (m_pTargetSurface) m_pTargetSurface->Release();
        if (m_pTarget) m_pTarget->Release();
        CDeviceTest::TearDown();
    }

    // Assembles, creates and records a vertex shader. The checks are EXPECTs because an ASSERT
    // cannot be used in a function that returns a value; if creation fails and leaves h alone, the
    // caller gets handle 0.
    DWORD Vertex(const std::string& text, const DWORD* pDecl = kDecl) {
        const std::vector<DWORD> f = ShaderFunction(text);
        DWORD h = 0;
        EXPECT_EQ(m_pDev->CreateVertexShader(pDecl, f.data(), &h, 0), D3D_OK);
        m_vertexShaders.push_back(h);
        return h;
    }
    DWORD Pixel(const std::string& text) {
        const std::vector<DWORD> f = ShaderFunction(text);
        DWORD h = 0;
        EXPECT_EQ(m_pDev->CreatePixelShader(f.data(), &h), D3D_OK);
        m_pixelShaders.push_back(h);
        return h;
    }
    // Makes a single-level managed texture from kShaderSize * kShaderSize pixels, stored row by
    // row from the top. The size of argb is not checked, so the caller must supply all 16. The
    // fixture keeps the only reference it got from CreateTexture, so callers must not release the
    // result.
    IDirect3DTexture8* Texture(const std::vector<uint32_t>& argb) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(m_pDev->CreateTexture(kShaderSize, kShaderSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        D3DLOCKED_RECT lr{};
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        // The locked rows are Pitch bytes apart, which may be more than the 16 bytes of four
        // pixels, so the pitch is passed on and the rows are not assumed to be packed.
        EXPECT_TRUE(EncodeFromArgb(D3DFMT_A8R8G8B8, argb.data(), kShaderSize, kShaderSize, static_cast<BYTE*>(lr.pBits),
                                   static_cast<UINT>(lr.Pitch)));
        EXPECT_EQ(t->UnlockRect(0), D3D_OK);
        m_textures.push_back(t);
        return t;
    }
    // The default has alpha 0, so an expected opaque pixel cannot come from the clear alone. As in
    // the other void helpers, a failed ASSERT here leaves only the helper and the calling test
    // goes on.
    void Clear(D3DCOLOR c = 0x00000000u) {
        ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, c, 1.0f, 0), D3D_OK);
    }
    // The whole target through the bound vertex shader: clip-space corners, v1 = (0.25, 0.5).
    HRESULT DrawClipQuad() {
        // All four corners carry the same v1, so interpolation changes nothing and each pixel
        // shows the same result. One pixel is then enough to judge a draw.
        const CClipVertex v[4] = {{-1, 1, 0.5f, 0.25f, 0.5f},
                                  {1, 1, 0.5f, 0.25f, 0.5f},
                                  {-1, -1, 0.5f, 0.25f, 0.5f},
                                  {1, -1, 0.5f, 0.25f, 0.5f}};
        EXPECT_EQ(m_pDev->BeginScene(), D3D_OK);
        // The result is returned and not asserted, because some tests expect the draw to be
        // refused. EndScene runs in either case, so BeginScene stays paired.
        const HRESULT hr = m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CClipVertex));
        EXPECT_EQ(m_pDev->EndScene(), D3D_OK);
        return hr;
    }
    // The whole target with pre-transformed vertices whose texture set 0 maps texel centres onto
    // pixel centres.
    void DrawScreenQuad(DWORD diffuse = 0xFFFFFFFFu) {
        // Pixel centres lie on whole numbers in Direct3D 8, so the quad runs from -0.5 to 3.5. At
        // pixel 1 this gives u = (1 + 0.5) / 4 = 0.375, the centre of texel 1; without the
        // half-pixel shift, samples would fall on texel edges.
        const CVertexRhw v[4] = {{-0.5f, -0.5f, 0.5f, 1, diffuse, 0, 0},
                                 {kShaderSize - 0.5f, -0.5f, 0.5f, 1, diffuse, 1, 0},
                                 {-0.5f, kShaderSize - 0.5f, 0.5f, 1, diffuse, 0, 1},
                                 {kShaderSize - 0.5f, kShaderSize - 0.5f, 0.5f, 1, diffuse, 1, 1}};
        // An FVF code takes the place of a vertex shader handle, so this also unbinds any
        // programmable vertex shader. Tests that need their own vertex shader must use
        // DrawClipQuad.
        ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwTex1), D3D_OK);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CVertexRhw)), D3D_OK);
        ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    }
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(ReadSurfacePixels(m_pTargetSurface, px, w, h));
        return px;
    }
    // Each call reads the whole target back, so loops over many pixels should call Pixels() once
    // instead. The checked at() throws when the read failed and left the vector short.
    uint32_t At(int x, int y) { return Pixels().at(static_cast<size_t>(y) * kShaderSize + x); }

    IDirect3DTexture8* m_pTarget = nullptr;
    IDirect3DSurface8* m_pTargetSurface = nullptr;
    std::vector<DWORD> m_vertexShaders, m_pixelShaders;
    std::vector<IDirect3DTexture8*> m_textures;
};

// ---- vs.1.1: each row's result lands in oD0 (clamped to 0..1) -----------------------------------

struct CVsRow {
    // Becomes the last part of the parameterised test's name, so it must be unique within the
    // table and hold only characters that gtest accepts there.
    const char* szName;
    const char* szBody;  // after "vs.1.1\nmov oPos, v0\n"
    // All four registers are uploaded for each row. Constants that a row leaves out are zero
    // through aggregate initialisation.
    float c[4][4];       // c0..c3
    float expect[4];     // oD0
    // Largest allowed difference per channel in steps of 1/255; 0 asks for an exact match.
    int nTolerance;
};

class VertexInstructions : public ShaderPixels, public testing::WithParamInterface<CVsRow> {};

// Puts the common prefix before the row's body, uploads c0 to c3 and draws with no pixel shader
// set, so oD0 reaches the target through the fixed-function stages. The row's body must not write
// oPos again, or the quad may miss the pixel that is read.
TEST_P(VertexInstructions, GiveTheirResult) {
    const CVsRow& row = GetParam();
    const DWORD vs = Vertex(std::string("vs.1.1\nmov oPos, v0\n") + row.szBody);
    ASSERT_EQ(m_pDev->SetVertexShaderConstant(0, row.c, 4), D3D_OK);
    ASSERT_EQ(m_pDev->SetVertexShader(vs), D3D_OK);
    Clear();
    ASSERT_EQ(DrawClipQuad(), D3D_OK);
    const uint32_t want = Argb(row.expect), got = At(1, 2);
    EXPECT_LE(Distance(got, want), row.nTolerance) << std::hex << "got " << got << " want " << want;
}

// The rcp of zero row multiplies the large result by 0 in x and by kBig in y. The first must give
// 0, which an infinite result would turn into a NaN under ordinary float rules; the second must
// saturate to 1.
constexpr float kBig = 1e-30f;  // times the largest float: about 3e8, which clamps to 1

// Constants are often copied to a temporary first because a vs.1.1 instruction may read only one
// constant register. In the exact rcp row any error is multiplied by 1e8, so even 6e-8 would show
// as about 6 and clamp to 1. The lit row's power of 200 is limited to just under 128: 0.99 to that
// power is about 0.276, whereas 200 would give 0.134. For logp of 3 = 2 * 1.5, y is 1.5, and half
// of it is 0.75. An address of 1.75 floors to 1, so c[a0.x + 1] reads c2.
INSTANTIATE_TEST_SUITE_P(
    Table, VertexInstructions,
    testing::Values(
        CVsRow{"Mov", "mov oD0, c0\n", {{0.2f, 0.4f, 0.6f, 0.8f}}, {0.2f, 0.4f, 0.6f, 0.8f}, 1},
        CVsRow{"AddSub",
               "mov r1, c1\nadd r0, c0, r1\nmov r2, c2\nsub oD0, r0, r2\n",
               {{0.5f, 0.5f, 0.5f, 0.5f}, {0.25f, 0, 0.5f, 0.5f}, {0, 0.25f, 0.5f, 0}},
               {0.75f, 0.25f, 0.5f, 1},
               1},
        CVsRow{"MulMad",
               "mov r1, c1\nmul r0, c0, r1\nmov r2, c3\nmad oD0, r0, c2.x, r2\n",
               {{0.5f, 1, 0.5f, 1}, {0.5f, 0.5f, 1, 1}, {2, 0, 0, 0}, {0, 0, 0.1f, 0}},
               {0.5f, 1, 1, 1},
               1},
        CVsRow{"Dp3Dp4",
               "mov r1, c1\ndp3 r0.x, c0, r1\ndp4 r0.y, c0, r1\nmov r0.zw, c2\nmov oD0, r0\n",
               {{0.5f, 0.25f, 0.25f, 0.5f}, {0.5f, 1, 0, 0.5f}, {0, 0, 0.5f, 1}},
               {0.5f, 0.75f, 0.5f, 1},
               1},
        CVsRow{"MinMaxSltSge",
               "mov r1, c1\nmin r0.x, c0.x, r1.x\nmax r0.y, c0.y, r1.y\nslt r0.z, c0.z, r1.z\nsge r0.w, "
               "c0.w, r1.w\nmov oD0, r0\n",
               {{0.25f, 0.25f, 0.5f, 0.5f}, {0.75f, 0.75f, 0.5f, 0.5f}},
               {0.25f, 0.75f, 0, 1},
               1},
        CVsRow{"RcpOfZeroIsLargeAndTimesZeroIsZero",
               "rcp r0, c0.x\nmul r1.x, r0.x, c1.x\nmul r1.y, r0.x, c1.y\nmov r1.zw, c2\nmov oD0, r1\n",
               {{0, 0, 0, 0}, {0, kBig, 0, 0}, {0, 0, 0.5f, 1}},
               {0, 1, 0.5f, 1},
               1},
        CVsRow{"RcpOfOneIsExactlyOne",
               "rcp r0, c0.x\nadd r0, r0, -c0.x\nmax r0, r0, -r0\nmul r0, r0, c1.x\nadd oD0, r0, c2\n",
               {{1, 1, 1, 1}, {1e8f, 0, 0, 0}, {0, 0.5f, 0, 1}},
               {0, 0.5f, 0, 1},
               0},
        CVsRow{"RsqOfNegativeUsesItsSize",
               "rsq r0, c0.w\nmov oD0, r0\n",
               {{0, 0, 0, -4}},
               {0.5f, 0.5f, 0.5f, 0.5f},
               1},
        CVsRow{"LitLimitsItsPower", "lit oD0, c0\n", {{0.5f, 0.99f, 0, 200}}, {1, 0.5f, 0.27627f, 1}, 2},
        CVsRow{"LitNeedsAPositiveDot", "lit oD0, c0\n", {{-0.5f, 0.9f, 0, 2}}, {1, 0, 0, 1}, 1},
        CVsRow{"FrcOfANegative",
               "frc r0.xy, c0\nmov r0.zw, c1\nmov oD0, r0\n",
               {{-0.25f, 1.75f, 0, 0}, {0, 0, 0.5f, 1}},
               {0.75f, 0.75f, 0.5f, 1},
               1},
        CVsRow{"ExpLogAndPartials",
               "exp r0.x, c0.x\nlog r0.y, c0.y\nexpp r1, c0.z\nlogp r2, c0.w\nmov r0.z, r1.y\nmul r0.w, "
               "r2.y, c1.x\nmov oD0, r0\n",
               {{-1, 1.41421356f, 1.25f, 3}, {0.5f, 0, 0, 0}},
               {0.5f, 0.5f, 0.25f, 0.75f},
               1},
        CVsRow{"Dst",
               "mov r1, c1\ndst oD0, c0, r1\n",
               {{0, 0.5f, 0.25f, 0}, {0, 0.5f, 0, 0.75f}},
               {1, 0.25f, 0.25f, 0.75f},
               1},
        CVsRow{"M4x4",
               "mov r1, c0\nm4x4 oD0, r1, c0\n",
               {{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {0, 0, 0.25f, 0}, {0, 0, 0, 1}},
               {1, 0.5f, 0, 0},
               1},
        CVsRow{"M3x2",
               "mov r1, c0\nm3x2 r0.xy, r1, c1\nmov r0.zw, c3\nmov oD0, r0\n",
               {{0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {0, 0, 0.25f, 1}},
               {0.5f, 0.5f, 0.25f, 1},
               1},
        CVsRow{"RelativeInRange",
               "mov a0.x, c0.x\nmov oD0, c[a0.x + 1]\n",
               {{2, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0.1f, 0.2f, 0.3f, 0.4f}},
               {0.1f, 0.2f, 0.3f, 0.4f},
               1},
        CVsRow{"RelativeFloorsTheAddress",
               "mov a0.x, c0.x\nmov oD0, c[a0.x + 1]\n",
               {{1.75f, 0, 0, 0}, {0, 0, 0, 0}, {0.4f, 0.3f, 0.2f, 0.1f}},
               {0.4f, 0.3f, 0.2f, 0.1f},
               1},
        CVsRow{"RelativeOutOfRangeReadsZero",
               "mov a0.x, c0.x\nmov r0, c1\nadd oD0, r0, c[a0.x + 1]\n",
               {{100, 0, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}},
               {0.5f, 0.5f, 0.5f, 0.5f},
               1},
        CVsRow{"ColourIsClamped", "mov oD0, c0\n", {{2, -1, 0.5f, 1}}, {1, 0, 0.5f, 1}, 1},
        CVsRow{"Float2InputReadsZeroAndOne", "mov oD0, v1\n", {}, {0.25f, 0.5f, 0, 1}, 1},
        CVsRow{"UndeclaredInputReadsZeroZeroZeroOne", "mov oD0, v5\n", {}, {0, 0, 0, 1}, 0},
        CVsRow{"DefWinsOverTheConstant",
               "def c0, 0.25, 0.25, 0.25, 1\nmov oD0, c0\n",
               {{1, 1, 1, 1}},
               {0.25f, 0.25f, 0.25f, 1},
               1}),
    [](const testing::TestParamInfo<CVsRow>& info) { return std::string(info.param.szName); });

// ---- ps.1.x: an FVF quad (diffuse white, texture set 0 over the target) ---------------------------

struct CPsRow {
    const char* szName;
    // The whole shader with its version line, unlike the vertex rows, because the meaning of cnd
    // depends on the version and the table covers both forms.
    const char* szText;
    // c0 to c7, the full constant file of ps.1.x. All eight are uploaded for each row, with zeros
    // where the row gives nothing.
    float c[8][4];
    float expect[4];
    int nTolerance;
};

class PixelInstructions : public ShaderPixels, public testing::WithParamInterface<CPsRow> {};

// The quad's diffuse is white, so v0 reads as 1 in all channels and multiplying by c0 shows c0
// itself.
TEST_P(PixelInstructions, GiveTheirResult) {
    const CPsRow& row = GetParam();
    const DWORD ps = Pixel(row.szText);
    ASSERT_EQ(m_pDev->SetPixelShaderConstant(0, row.c, 8), D3D_OK);
    ASSERT_EQ(m_pDev->SetPixelShader(ps), D3D_OK);
    // White with alpha 0, so that a row expecting black, such as the one with the unbound stage,
    // cannot pass on the cleared colour.
    Clear(0x00FFFFFFu);
    DrawScreenQuad();
    const uint32_t want = Argb(row.expect), got = At(2, 1);
    EXPECT_LE(Distance(got, want), row.nTolerance) << std::hex << "got " << got << " want " << want;
}

// Several rows pick values that separate the right rule from a near miss. (1 + 1) * 8 = 16 is
// clamped to 8 and then times 0.1 gives 0.8; unclamped it would be 1.6 and show as 1. Constants 2
// and -3 read as 1 and -1, giving 0.5 and -0.5 + 1 = 0.5; unclamped they would show as 1 and 0.
// The co-issued alpha takes r0.r as 0.25, before the colour half makes it 0.75. In cnd 0.5 is not
// greater than 0.5, so it picks the second choice, while cmp counts 0 as non-negative.
INSTANTIATE_TEST_SUITE_P(
    Table, PixelInstructions,
    testing::Values(
        CPsRow{"Mov", "ps.1.4\nmov r0, c0\n", {{0.2f, 0.4f, 0.6f, 0.8f}}, {0.2f, 0.4f, 0.6f, 0.8f}, 1},
        CPsRow{"ArithmeticSet",
               "ps.1.4\nadd r1, c0, c1\nsub r2, c0, c1\nmul r3, r1, r2\nmad r0, r3, c2, c3\n",
               {{0.5f, 0.5f, 0.5f, 0.5f}, {0.25f, 0, 0.5f, 0}, {1, 1, 1, 1}, {0, 0, 0, 0.5f}},
               {0.1875f, 0.25f, 0, 0.75f},
               1},
        CPsRow{"Lrp",
               "ps.1.4\nlrp r0, c0, c1, c2\n",
               {{0.25f, 0.5f, 1, 0}, {1, 1, 1, 1}, {0, 0, 0, 0.5f}},
               {0.25f, 0.5f, 1, 0.5f},
               1},
        CPsRow{"Dp3Dp4",
               "ps.1.4\ndp3 r1, c0, c1\ndp4 r2, c0, c1\nmov r0.rg, r1\nmov r0.ba, r2\n",
               {{0.5f, 0.5f, 0, 0.5f}, {0.5f, 0.5f, 1, 1}},
               {0.5f, 0.5f, 1, 1},
               1},
        CPsRow{"CndPerComponent",
               "ps.1.4\ncnd r0, c0, c1, c2\n",
               {{0.6f, 0.4f, 0.6f, 0.5f}, {1, 1, 1, 1}, {0, 0, 0, 0}},
               {1, 0, 1, 0},
               0},
        CPsRow{"CndOnR0AlphaBefore14",
               "ps.1.1\nmov r0, c0\ncnd r0, r0.a, c1, c2\n",
               {{0, 0, 0, 0.6f}, {0.25f, 0.5f, 0.75f, 1}, {0, 0, 0, 0}},
               {0.25f, 0.5f, 0.75f, 1},
               1},
        CPsRow{"CmpOfZeroPicksTheFirst",
               "ps.1.4\ncmp r0, c0, c1, c2\n",
               {{0, -0.1f, 0.1f, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}},
               {1, 0, 1, 1},
               0},
        CPsRow{"ConstantsReadClamped",
               "ps.1.4\nmad r0, c0, c1, c2\n",
               {{2, -3, 0, 1}, {0.5f, 0.5f, 0, 1}, {0, 1, 0, 0}},
               {0.5f, 0.5f, 0, 1},
               1},
        CPsRow{"DefWinsOverTheConstant",
               "ps.1.4\ndef c0, 0.25, 0.5, 0.75, 1\nmov r0, c0\n",
               {{1, 1, 1, 1}},
               {0.25f, 0.5f, 0.75f, 1},
               1},
        CPsRow{"ResultsClampAtEight",
               "ps.1.4\nmov r1, c0\nadd_x8 r1, r1, r1\nmul r0, r1, c1\n",
               {{1, 1, 1, 1}, {0.1f, 0.1f, 0.1f, 0.1f}},
               {0.8f, 0.8f, 0.8f, 0.8f},
               1},
        CPsRow{"SourceModifiers",
               "ps.1.4\nmov r1.r, c0_bias\nmov r1.g, c0_bx2\nmov r1.b, 1-c0\nmov r1.a, -c1\nmov r0, r1\n",
               {{0.75f, 0.75f, 0.75f, 0.75f}, {-0.5f, -0.5f, -0.5f, -0.5f}},
               {0.25f, 0.5f, 0.25f, 0.5f},
               1},
        CPsRow{"SourceX2AndNegatedBias",
               "ps.1.4\nmov r1.r, c0_x2\nmov r1.g, -c1_bias\nmov r1.ba, c2\nmov r0, r1\n",
               {{0.25f, 0, 0, 0}, {0.25f, 0.25f, 0.25f, 0.25f}, {0, 0, 0.5f, 1}},
               {0.5f, 0.25f, 0.5f, 1},
               1},
        CPsRow{"ResultModifiers",
               "ps.1.4\nmov_x2 r1.r, c0\nmov_x4 r1.g, c0\nmov_d2 r1.b, c0\nmov_sat r1.a, c1\nmov r0, r1\n",
               {{0.125f, 0.125f, 0.5f, 0}, {0, 0, 0, -0.5f}},
               {0.25f, 0.5f, 0.25f, 0},
               1},
        CPsRow{"CoissueReadsOldValues",
               "ps.1.4\nmov r0, c0\nadd r0.rgb, r0, c1\n+mov r0.a, r0.r\n",
               {{0.25f, 0.5f, 0.5f, 1}, {0.5f, 0, 0, 0}},
               {0.75f, 0.5f, 0.5f, 0.25f},
               1},
        CPsRow{"UnboundStageReadsBlackOpaque", "ps.1.4\ntexld r0, t0\n", {}, {0, 0, 0, 1}, 0},
        CPsRow{"ColourRegister", "ps.1.4\nmul r0, v0, c0\n", {{0.5f, 0.25f, 1, 1}}, {0.5f, 0.25f, 1, 1}, 1}),
    [](const testing::TestParamInfo<CPsRow>& info) { return std::string(info.param.szName); });

// Gives every texel its own colour, so a pixel tells which texel it came from: red encodes x and
// green encodes y. Texel (1, 2) is 0xFF60A000, from 1 * 64 + 32 = 0x60 and 2 * 64 + 32 = 0xA0.
std::vector<uint32_t> Ramp() {
    std::vector<uint32_t> px(kShaderSize * kShaderSize);
    for (UINT y = 0; y < kShaderSize; ++y)
        for (UINT x = 0; x < kShaderSize; ++x)
            px[y * kShaderSize + x] = 0xFF000000u | (x * 64 + 32) << 16 | (y * 64 + 32) << 8;
    return px;
}

// texcrd plus an offset in phase 1, then texld r0, r1 in phase 2: each pixel shows its neighbour
// one texel to the right (the last column wraps).
TEST_F(ShaderPixels, DependentReadInPhase2PicksTheOffsetTexel) {
    ASSERT_EQ(m_pDev->SetTexture(0, Texture(Ramp())), D3D_OK);
    // One texel to the right in texture coordinates. Pixel 0 samples 0.125 + 0.25 = 0.375, the
    // centre of texel 1, and pixel 3 samples 1.125, which wraps to 0.125 and texel 0. Hitting the
    // centres is what allows the exact comparison below.
    const float c[4] = {0.25f, 0, 0, 0};
    ASSERT_EQ(m_pDev->SetPixelShaderConstant(0, c, 1), D3D_OK);
    ASSERT_EQ(
        m_pDev->SetPixelShader(Pixel("ps.1.4\ntexcrd r1.rgb, t0\nadd r1.rgb, r1, c0\nphase\ntexld r0, r1\n")),
        D3D_OK);
    DrawScreenQuad();
    const std::vector<uint32_t> px = Pixels(), ramp = Ramp();
    for (UINT y = 0; y < kShaderSize; ++y)
        for (UINT x = 0; x < kShaderSize; ++x)
            EXPECT_EQ(px[y * kShaderSize + x], ramp[y * kShaderSize + (x + 1) % kShaderSize]) << x << "," << y;
}

// Coordinates (0.5, 0.25, 0, 2) of four components: texcrd _dw.xyw gives (0.25, 0.125, 1).
TEST_F(ShaderPixels, TexcrdDividesByW) {
    // A local vertex is needed because CVertexRhw has only two texture coordinates. The fields
    // must stay in the FVF order: position, rhw, then the coordinate set.
    struct CV {
        float x, y, z, rhw;
        float t[4];
    };
    const CV v[4] = {{-0.5f, -0.5f, 0.5f, 1, {0.5f, 0.25f, 0, 2}},
                     {kShaderSize - 0.5f, -0.5f, 0.5f, 1, {0.5f, 0.25f, 0, 2}},
                     {-0.5f, kShaderSize - 0.5f, 0.5f, 1, {0.5f, 0.25f, 0, 2}},
                     {kShaderSize - 0.5f, kShaderSize - 0.5f, 0.5f, 1, {0.5f, 0.25f, 0, 2}}};
    // texcrd writes only r, g and b here, so alpha is taken from c0, whose def makes it 1.
    ASSERT_EQ(
        m_pDev->SetPixelShader(Pixel("ps.1.4\ndef c0, 0, 0, 0, 1\ntexcrd r0.rgb, t0_dw.xyw\nmov r0.a, c0\n")),
        D3D_OK);
    // Without the TEXCOORDSIZE4 flag the set would count as two floats, and the w that the shader
    // divides by would not come from the vertex.
    ASSERT_EQ(m_pDev->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE4(0)), D3D_OK);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CV)), D3D_OK);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    const float want[4] = {0.25f, 0.125f, 1, 1};
    EXPECT_LE(Distance(At(1, 1), Argb(want)), 1) << std::hex << At(1, 1);
}

// bem r2 takes stage 2's bump matrix (another stage's is set too, and must not count):
// r = 0.25 + 0.5 * 0.5 - 0.5 * 0.5 = 0.25, g = 0.5 + 0.25 * 0.5 + 0.5 * 0.5 = 0.875.
TEST_F(ShaderPixels, BemOffsetsThroughTheBumpMatrixOfItsDestinationsStage) {
    // Row 0 goes to stage 2 and row 1 to stage 1. Had stage 1's matrix been used, red would be
    // 0.25 + 0.5 + 0.5 and green 0.5 + 0.5 + 0.5, both showing as 1, so the mistake could not go
    // unseen.
    const float m[2][4] = {{0.5f, 0.25f, -0.5f, 0.5f}, {1, 1, 1, 1}};  // 00, 01, 10, 11
    const D3DTEXTURESTAGESTATETYPE kMat[] = {D3DTSS_BUMPENVMAT00, D3DTSS_BUMPENVMAT01, D3DTSS_BUMPENVMAT10,
                                             D3DTSS_BUMPENVMAT11};
    for (int i = 0; i < 4; ++i) {
        // Stage states are DWORDs, so a float value travels as its bit pattern and not as a
        // converted integer.
        ASSERT_EQ(m_pDev->SetTextureStageState(2, kMat[i], FloatBits(m[0][i])), D3D_OK);
        ASSERT_EQ(m_pDev->SetTextureStageState(1, kMat[i], FloatBits(m[1][i])), D3D_OK);
    }
    const float c[3][4] = {{0.25f, 0.5f, 0, 0}, {0.5f, 0.5f, 0, 0}, {0, 0, 0.5f, 1}};
    ASSERT_EQ(m_pDev->SetPixelShaderConstant(0, c, 3), D3D_OK);
    // bem writes only r2.rg in the first phase, and the second phase moves it to the output. Blue
    // and alpha come from c2 so that all four channels of r0 are defined.
    ASSERT_EQ(
        m_pDev->SetPixelShader(Pixel("ps.1.4\nbem r2.rg, c0, c1\nphase\nmov r0.rg, r2\nmov r0.ba, c2\n")),
        D3D_OK);
    Clear();
    DrawScreenQuad();
    const float want[4] = {0.25f, 0.875f, 0.5f, 1};
    EXPECT_LE(Distance(At(1, 2), Argb(want)), 1) << std::hex << At(1, 2);
}

// texdepth stores r5.r / r5.g as the pixel's depth: a quad drawn at 0.5 with depth 0.25 hides
// a later one at 0.4 (which its own 0.5 would not) and not one at 0.2.
TEST_F(ShaderPixels, TexdepthGivesThePixelItsDepth) {
    IDirect3DSurface8* pDepth = nullptr;
    // Direct3D needs a depth surface at least as large as the colour target it is used with.
    ASSERT_EQ(m_pDev->CreateDepthStencilSurface(kSize, kSize, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, &pDepth),
              D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderTarget(m_pTargetSurface, pDepth), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ZENABLE, TRUE), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS), D3D_OK);
    ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    // The defs win over the constants that draw() uploads, so this shader's depth stays 0.25 / 1 =
    // 0.25 and its colour is the red of c1, whatever colour is passed in. The flat shader has no
    // def and does show the uploaded c0.
    const DWORD depth = Pixel(
        "ps.1.4\ndef c0, 0.25, 1, 0, 0\ndef c1, 1, 0, 0, 1\nmov r5.rg, c0\nphase\ntexdepth r5\nmov r0, c1\n");
    const DWORD flat = Pixel("ps.1.4\nmov r0, c0\n");
    // An ASSERT in the lambda returns only from the lambda, so after a failed step the test
    // continues with the next draw or check.
    auto draw = [&](DWORD ps, float z, const float colour[4]) {
        ASSERT_EQ(m_pDev->SetPixelShaderConstant(0, colour, 1), D3D_OK);
        ASSERT_EQ(m_pDev->SetPixelShader(ps), D3D_OK);
        const CVertexRhw v[4] = {{-0.5f, -0.5f, z, 1, 0xFFFFFFFFu, 0, 0},
                                 {kSize - 0.5f, -0.5f, z, 1, 0xFFFFFFFFu, 1, 0},
                                 {-0.5f, kSize - 0.5f, z, 1, 0xFFFFFFFFu, 0, 1},
                                 {kSize - 0.5f, kSize - 0.5f, z, 1, 0xFFFFFFFFu, 1, 1}};
        ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwTex1), D3D_OK);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CVertexRhw)), D3D_OK);
        ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    };
    const float red[4] = {1, 0, 0, 1}, green[4] = {0, 1, 0, 1}, blue[4] = {0, 0, 1, 1};
    draw(depth, 0.5f, red);
    draw(flat, 0.4f, green);
    EXPECT_EQ(At(1, 1), 0xFFFF0000u) << "the quad at 0.4 lies behind the stored 0.25";
    draw(flat, 0.2f, blue);
    EXPECT_EQ(At(1, 1), 0xFF0000FFu) << "the quad at 0.2 lies in front of it";
    // The depth surface is unbound before the test gives up its reference. The fixture does not
    // track this surface, so it must be released here.
    ASSERT_EQ(m_pDev->SetRenderTarget(m_pTargetSurface, nullptr), D3D_OK);
    pDepth->Release();
}

// A vertex shader feeding the fixed-function stages: stage 0 MODULATE of texture and diffuse.
TEST_F(ShaderPixels, VertexShaderWithStageModulate) {
    // One colour throughout, so the result does not depend on where the sample falls. Modulated by
    // (0.5, 1, 0.5), 0x8040C0 should become 0x404060.
    std::vector<uint32_t> flat(kShaderSize * kShaderSize, 0xFF8040C0u);
    ASSERT_EQ(m_pDev->SetTexture(0, Texture(flat)), D3D_OK);
    ASSERT_EQ(m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE), D3D_OK);
    ASSERT_EQ(m_pDev->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE), D3D_OK);
    const float c[4] = {0.5f, 1, 0.5f, 1};
    ASSERT_EQ(m_pDev->SetVertexShaderConstant(0, c, 1), D3D_OK);
    ASSERT_EQ(m_pDev->SetVertexShader(Vertex("vs.1.1\nmov oPos, v0\nmov oD0, c0\nmov oT0, v1\n")), D3D_OK);
    ASSERT_EQ(DrawClipQuad(), D3D_OK);
    const float want[4] = {0x80 / 255.0f * 0.5f, 0x40 / 255.0f, 0xC0 / 255.0f * 0.5f, 1};
    // Only the colour operation is under test, so the alpha read back is forced to 255 to match
    // the expected one.
    EXPECT_LE(Distance(At(0, 0) | 0xFF000000u, Argb(want)), 1) << std::hex << At(0, 0);
}

// Fog comes after the pixel shader, with the vertex shader's oFog as the factor.
TEST_F(ShaderPixels, FogAfterThePixelShader) {
    const DWORD vs = Vertex("vs.1.1\nmov oPos, v0\nmov oFog.x, c0.x\n");
    const DWORD ps = Pixel("ps.1.4\nmov r0, c0\n");
    const float pc[4] = {1, 1, 1, 1};
    ASSERT_EQ(m_pDev->SetPixelShaderConstant(0, pc, 1), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_FOGENABLE, TRUE), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_FOGCOLOR, 0xFF0000FFu), D3D_OK);
    ASSERT_EQ(m_pDev->SetVertexShader(vs), D3D_OK);
    ASSERT_EQ(m_pDev->SetPixelShader(ps), D3D_OK);
    // The factor is the share of the shader's colour that is kept. With 0.5, white and blue mix to
    // (0.5, 0.5, 1); with 0 only the fog colour is left, and with 1 the white is untouched.
    for (float f : {0.0f, 0.5f, 1.0f}) {
        const float c[4] = {f, 0, 0, 0};
        ASSERT_EQ(m_pDev->SetVertexShaderConstant(0, c, 1), D3D_OK);
        ASSERT_EQ(DrawClipQuad(), D3D_OK);
        const float want[4] = {f, f, 1, 1};  // white over blue fog
        EXPECT_LE(Distance(At(1, 1), Argb(want)), 2) << f << std::hex << " " << At(1, 1);
    }
}

// The alpha test must use the alpha from the pixel shader and not the quad's diffuse, which is
// opaque. Against the reference of 0x80 = 128, an alpha of 0.4 is about 102 and is rejected, and
// 0.6 is about 153 and passes.
TEST_F(ShaderPixels, AlphaTestOnTheShadersAlpha) {
    const DWORD ps = Pixel("ps.1.4\nmov r0, c0\n");
    ASSERT_EQ(m_pDev->SetPixelShader(ps), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ALPHAREF, 0x80), D3D_OK);
    for (float a : {0.4f, 0.6f}) {
        Clear(0x00000000u);
        const float c[4] = {1, 1, 1, a};
        ASSERT_EQ(m_pDev->SetPixelShaderConstant(0, c, 1), D3D_OK);
        DrawScreenQuad();
        // A rejected pixel keeps the cleared black. Alpha is masked off because only the colour
        // tells whether the pixel was written.
        EXPECT_EQ(At(1, 1) & 0x00FFFFFFu, a > 0.5f ? 0x00FFFFFFu : 0u) << a;
    }
}

// A transform left on stage 0 is the fixed function's: a vertex shader's oT0 arrives untouched.
TEST_F(ShaderPixels, TextureTransformLeftOnAStageDoesNotChangeAShaderDraw) {
    ASSERT_EQ(m_pDev->SetTexture(0, Texture(Ramp())), D3D_OK);
    const DWORD vs = Vertex("vs.1.1\nmov oPos, v0\nmov oT0, v1\n");
    const DWORD ps = Pixel("ps.1.4\ntexld r0, t0\n");
    ASSERT_EQ(m_pDev->SetVertexShader(vs), D3D_OK);
    ASSERT_EQ(m_pDev->SetPixelShader(ps), D3D_OK);
    ASSERT_EQ(DrawClipQuad(), D3D_OK);
    const uint32_t before = At(0, 0);
    D3DMATRIX m{};
    // Applied by mistake, this scale would turn (0.25, 0.5) into (0.0625, 0.125) and sample texel
    // (0, 0) in place of (1, 2), so the second draw would visibly differ.
    m.m[0][0] = m.m[1][1] = 0.25f;
    m.m[2][2] = m.m[3][3] = 1;
    ASSERT_EQ(m_pDev->SetTransform(D3DTS_TEXTURE0, &m), D3D_OK);
    ASSERT_EQ(m_pDev->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2), D3D_OK);
    ASSERT_EQ(DrawClipQuad(), D3D_OK);
    EXPECT_EQ(At(0, 0), before);
    // Comparing the two draws alone would also pass if both were wrong in the same way, so the
    // first is checked against the known texel.
    EXPECT_EQ(before, Ramp()[2 * kShaderSize + 1]) << "v1 = (0.25, 0.5) samples texel (1, 2)";
}

// ---- handles and the program cache on the GL side ------------------------------------------------

TEST_F(ShaderPixels, RefusedDrawsLeaveTheTargetAlone) {
    const DWORD vs = Vertex("vs.1.1\nmov oPos, v0\nmov oD0, c0\n");
    const float c[4] = {1, 1, 1, 1};
    ASSERT_EQ(m_pDev->SetVertexShaderConstant(0, c, 1), D3D_OK);
    ASSERT_EQ(m_pDev->SetVertexShader(vs), D3D_OK);
    Clear(0x00123456u);
    // The refused handle must not leave the earlier shader in use: the draw that follows is
    // expected to fail as well.
    ASSERT_EQ(m_pDev->SetVertexShader(0xFFFFFFFFu), D3DERR_INVALIDCALL);
    EXPECT_EQ(DrawClipQuad(), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_pDev->SetVertexShader(vs), D3D_OK);
    // Deletes the shader while it is bound, after which a draw with it must be refused. The list
    // is cleared next so that TearDown does not delete the handle again.
    ASSERT_EQ(m_pDev->DeleteVertexShader(vs), D3D_OK);
    m_vertexShaders.clear();
    EXPECT_EQ(DrawClipQuad(), D3DERR_INVALIDCALL);
    // Three calls were refused above: the bad SetVertexShader and the two draws. Each is expected
    // to leave one report.
    EXPECT_EQ(TakeReports().size(), 3u);
    // A draw that got through would have painted the target white through c0, so the clear colour
    // shows that none did.
    EXPECT_EQ(At(1, 1) & 0x00FFFFFFu, 0x123456u);
}

TEST_F(ShaderPixels, ProgramsPerPairAndNotPerLeftoverState) {
    const DWORD vsA = Vertex("vs.1.1\nmov oPos, v0\nmov oD0, c0\nmov oT0, v1\n");
    const DWORD vsB = Vertex("vs.1.1\nmov oPos, v0\nmov oD0, c1\nmov oT0, v1\n");
    const DWORD psA = Pixel("ps.1.4\nmov r0, v0\n");
    const DWORD psB = Pixel("ps.1.4\nmul r0, v0, c0\n");
    // Taken after the shaders are created but before a draw, so the difference at the end counts
    // what the draws add.
    const size_t nBefore = LinkedProgramCount(m_pDev);
    for (int i = 0; i < 6; ++i) {
        // Parity picks the pair, A with A or B with B, while the colour operations follow i % 3.
        // The two run out of step, so each pair meets both settings: A has 0 in one group and 2
        // and 4 in the other, B has 3 against 1 and 5. Programs keyed on these leftover states
        // would number more than two.
        ASSERT_EQ(m_pDev->SetVertexShader(i % 2 ? vsB : vsA), D3D_OK);
        ASSERT_EQ(m_pDev->SetPixelShader(i % 2 ? psB : psA), D3D_OK);
        // Stage states a pass leaves behind: the pixel shader replaces every one of them.
        ASSERT_EQ(m_pDev->SetTextureStageState(0, D3DTSS_COLOROP, i % 3 ? D3DTOP_ADD : D3DTOP_MODULATE),
                  D3D_OK);
        ASSERT_EQ(m_pDev->SetTextureStageState(1, D3DTSS_COLOROP, i % 3 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE),
                  D3D_OK);
        ASSERT_EQ(m_pDev->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, static_cast<DWORD>(i % 2)), D3D_OK);
        ASSERT_EQ(DrawClipQuad(), D3D_OK);
    }
    EXPECT_EQ(LinkedProgramCount(m_pDev) - nBefore, 2u);
}

// Constants set while another program is bound reach each program at its next draw.
TEST_F(ShaderPixels, ConstantsReachAProgramSetWhileAnotherWasBound) {
    const DWORD vs = Vertex("vs.1.1\nmov oPos, v0\n");
    const DWORD psA = Pixel("ps.1.4\nmov r0, c0\n");
    const DWORD psB = Pixel("ps.1.4\nmov r0, c1\n");
    ASSERT_EQ(m_pDev->SetVertexShader(vs), D3D_OK);
    // psA shows the first row and psB the second, so the names fit only psA: psB should show green
    // from this array and yellow from the next.
    const float red[2][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    const float blue[2][4] = {{0, 0, 1, 1}, {1, 1, 0, 1}};
    ASSERT_EQ(m_pDev->SetPixelShaderConstant(0, red, 2), D3D_OK);
    // Both programs are drawn once so that each has already received the old constants. The loop
    // ends with psB bound, which the next upload depends on.
    for (DWORD ps : {psA, psB}) {
        ASSERT_EQ(m_pDev->SetPixelShader(ps), D3D_OK);
        ASSERT_EQ(DrawClipQuad(), D3D_OK);
    }
    ASSERT_EQ(m_pDev->SetPixelShaderConstant(0, blue, 2), D3D_OK);  // psB bound, psA changes too
    ASSERT_EQ(m_pDev->SetPixelShader(psA), D3D_OK);
    ASSERT_EQ(DrawClipQuad(), D3D_OK);
    // A program left with its old constants would still show red here, and psB below would still
    // show green.
    EXPECT_EQ(At(0, 0), 0xFF0000FFu);
    ASSERT_EQ(m_pDev->SetPixelShader(psB), D3D_OK);
    ASSERT_EQ(DrawClipQuad(), D3D_OK);
    EXPECT_EQ(At(0, 0), 0xFFFFFF00u);
}

// Each cycle creates, draws and deletes (with a Reset between): the programs stay few.
TEST_F(ShaderPixels, CreateDrawDeleteCyclesKeepProgramsBounded) {
    size_t nMax = 0;
    for (int i = 0; i < 100; ++i) {
        // The text is the same in every cycle but the handles are made anew, so programs kept
        // after their shaders are deleted would pile up towards 100.
        const DWORD vs = Vertex("vs.1.1\nmov oPos, v0\nmov oD0, c0\n");
        const DWORD ps = Pixel("ps.1.4\nmul r0, v0, c0\n");
        ASSERT_EQ(m_pDev->SetVertexShader(vs), D3D_OK);
        ASSERT_EQ(m_pDev->SetPixelShader(ps), D3D_OK);
        ASSERT_EQ(DrawClipQuad(), D3D_OK);
        // Both shaders are deleted while still bound. That is allowed here because the next cycle
        // binds new ones before it draws.
        ASSERT_EQ(m_pDev->DeleteVertexShader(vs), D3D_OK);
        ASSERT_EQ(m_pDev->DeletePixelShader(ps), D3D_OK);
        // The handles are already gone. Without this, TearDown would try to delete all of them a
        // second time.
        m_vertexShaders.clear();
        m_pixelShaders.clear();
        (void)FlushUploads(m_pDev, 0);  // the next frame's BeginScene would do the same
        // Sampled after the flush in each cycle and kept as a maximum, so a rise part way through
        // is caught even if the count falls again before the end.
        nMax = std::max(nMax, LinkedProgramCount(m_pDev));
    }
    EXPECT_LE(nMax, 3u);
}

}  // namespace
