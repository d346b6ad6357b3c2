// The project's own shader files: their IR survives its DWORD form, every pair the passes draw
// links, and in pixels each pass gives the formula of its header comment (bright pass, weights,
// after-image fade, water coordinates and fog). Frames are left in test-output/d3d8/ for review.
#include "../../../platform/d3d8/tests/D3DTestSupport.h"
#include "tools/kvcontent/ContentShaders.h"

#include <kv/d3d8/AsmParser.h>
#include <kv/d3d8/Formats.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace d3dtest;
using namespace platform::d3d;

namespace {

// Keyed by file name, so a repeated name would overwrite the earlier text and show up as a missing
// entry in the count of 21.
std::map<std::string, std::string> Texts() {
    std::map<std::string, std::string> m;
    for (const kvcontent::CShaderFile& f : kvcontent::ShaderFiles()) m[f.szName] = f.Text();
    return m;
}

// An unknown name throws from at(). A parse error is only recorded as a failure, and the IR is
// still returned, so callers go on with whatever the parser left in it. The text is copied into a
// local because the map Texts() returns is gone after that statement, while the parser works from
// a pointer and a length.
CShaderIr Ir(const std::string& name) {
    const std::string text = Texts().at(name);
    AsmParser parser(name.c_str(), text.data(), text.size());
    CShaderIr ir;
    EXPECT_TRUE(parser.Parse(ir)) << parser.Error();
    return ir;
}

TEST(ProjectShaders, EveryFileAssemblesAndItsIrSurvivesSerialisation) {
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 21u);
    for (const auto& [name, text] : texts) {
        const CShaderIr ir = Ir(name);
        const std::vector<DWORD> words = SerializeShaderIr(ir);
        CShaderIr back;
        // The size is passed in bytes, four for each DWORD token.
        ASSERT_TRUE(DeserializeShaderIr(words.data(), words.size() * 4, back)) << name;
        EXPECT_TRUE(back == ir) << name;
        EXPECT_EQ(text.compare(0, 2, "; "), 0) << name << " begins with its header comment";
    }
}

const DWORD kDeclA[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_FLOAT2),
                        D3DVSD_REG(3, D3DVSDT_FLOAT2), D3DVSD_END()};
// The order of the D3DVSD_REG entries fixes the byte offsets: position at 0, texture coordinates
// at 12, 20 bytes in all, which is the layout of CPassVertex.
const DWORD kDeclB[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_FLOAT2),
                        D3DVSD_END()};
// Two float3 entries make 24 bytes, so whatever is drawn with it needs six floats per vertex, even
// where the third coordinate means nothing.
const DWORD kDeclWater[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(3, D3DVSDT_FLOAT3),
                            D3DVSD_END()};

struct CPassVertex {  // 20 bytes, as the passes draw them from user memory
    float x, y, z, u, v;
};

// Fixture that draws shader pairs into small textures and reads the pixels back. It owns the
// shader handles and textures its helpers create and gives them up in TearDown, so tests release
// neither. The usual order in a test is SetTarget, BindStages, the constants, Pass and then Read.
class ProjectShaderPixels : public CDeviceTest {
protected:
    void SetUp() override {
        CDeviceTest::SetUp();
        D3DPRESENT_PARAMETERS pp = WindowedParams(16, 16);
        // Without the wrapper a failed open would only leave OpenDevice, and the calls below would
        // go through a device pointer that was not set.
        ASSERT_NO_FATAL_FAILURE(
            OpenDevice("gl", pp, D3DCREATE_HARDWARE_VERTEXPROCESSING, "KvProjectShaderTest"));
        // SetTarget binds no depth surface, so depth testing is off, and with culling off a quad
        // is drawn whichever way its strip winds.
        ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
        ASSERT_EQ(m_pDev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
        ASSERT_EQ(m_pDev->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    }
    void TearDown() override {
        // SetUp may have failed before there was a device, and TearDown runs even then.
        if (m_pDev) {
            IDirect3DSurface8* pBack = nullptr;
            // The back buffer becomes the target again and the stages are emptied first, so the
            // device drops its own references to the textures before the fixture releases them.
            if (SUCCEEDED(m_pDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack))) {
                (void)m_pDev->SetRenderTarget(pBack, nullptr);
                pBack->Release();
            }
            for (DWORD i = 0; i < 8; ++i) (void)m_pDev->SetTexture(i, nullptr);
            // The kind of shader is read from the name: last letter h and third from last v means
            // a vertex shader, as in Glare.vsh. Glare.psh has p there, and the names the water
            // test makes up, such as projective, do not end in h, so both go to DeletePixelShader.
            for (const auto& [name, h] : m_handles)
                (void)(name.back() == 'h' && name[name.size() - 3] == 'v' ? m_pDev->DeleteVertexShader(h)
                                                                          : m_pDev->DeletePixelShader(h));
            for (IDirect3DTexture8* t : m_textures) t->Release();
        }
        // The base class comes last because everything above still needs the device.
        CDeviceTest::TearDown();
    }

    // Creates a shader on first use and returns the stored handle afterwards. If creation fails,
    // the test failure is recorded and 0 is stored, so later calls return 0 without trying again.
    // Whoever deletes a handle elsewhere must also take it out of m_handles.
    DWORD Shader(const std::string& name) {
        if (auto it = m_handles.find(name); it != m_handles.end()) return it->second;
        const std::vector<DWORD> f = SerializeShaderIr(Ir(name));
        DWORD h = 0;
        // Names need at least four characters here, otherwise the unsigned start position would
        // wrap round.
        if (name.compare(name.size() - 4, 4, ".vsh") == 0) {
            // The declaration follows from the name: Water.vsh exactly, then any path containing
            // Glare, Blur or CameraImage, and the rest, such as Sampler.vsh or Dof_r.vsh, get
            // kDeclB. A new vertex shader with another layout needs its own case here.
            const DWORD* pDecl =
                name == "Shader\\Water.vsh" ? kDeclWater
                : (name.find("Glare") != std::string::npos || name.find("Blur") != std::string::npos ||
                   name.find("CameraImage") != std::string::npos)
                    ? kDeclA
                    : kDeclB;
            EXPECT_EQ(m_pDev->CreateVertexShader(pDecl, f.data(), &h, 0), D3D_OK) << name;
        } else {
            EXPECT_EQ(m_pDev->CreatePixelShader(f.data(), &h), D3D_OK) << name;
        }
        m_handles[name] = h;
        return h;
    }
    // Render targets must live in the default pool, and Direct3D 8 refuses a Reset while such a
    // texture exists. The test that resets the device therefore draws to the back buffer and does
    // not call this.
    IDirect3DTexture8* Target(UINT w, UINT h) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(m_pDev->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t),
                  D3D_OK);
        m_textures.push_back(t);
        return t;
    }
    // The managed pool lets the texture be locked and filled directly. argb must hold w * h
    // values, row by row from the top; the encoder is given the pitch because a locked row may be
    // longer than w * 4 bytes.
    IDirect3DTexture8* Texture(UINT w, UINT h, const std::vector<uint32_t>& argb) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(m_pDev->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        D3DLOCKED_RECT lr{};
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        EXPECT_TRUE(EncodeFromArgb(D3DFMT_A8R8G8B8, argb.data(), w, h, static_cast<BYTE*>(lr.pBits),
                                   static_cast<UINT>(lr.Pitch)));
        EXPECT_EQ(t->UnlockRect(0), D3D_OK);
        m_textures.push_back(t);
        return t;
    }
    // Makes level 0 of the texture the target and clears it, transparent black unless told
    // otherwise. Direct3D 8 sets the viewport to the whole new target, so the quad needs no
    // further set-up.
    void SetTarget(IDirect3DTexture8* t, D3DCOLOR clear = 0) {
        IDirect3DSurface8* s = nullptr;
        ASSERT_EQ(t->GetSurfaceLevel(0, &s), D3D_OK);
        ASSERT_EQ(m_pDev->SetRenderTarget(s, nullptr), D3D_OK);
        // The device holds its own reference to the target, so the one from GetSurfaceLevel can go
        // at once.
        s->Release();
        ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 1.0f, 0), D3D_OK);
    }
    // A pass as the chain draws it: the clip-space quad shifted half a pixel (w the target's width).
    void Pass(const std::string& vs, const std::string& ps, float w) {
        // Clip space is 2 wide, so a pixel is 2 / w and half a pixel 1 / w: for w = 4 the left
        // edge moves from -1 to -1.25. Direct3D 8 has its pixel centres at whole coordinates, and
        // the shift makes them meet the texel centres. The same d serves for y, so targets must be
        // square.
        const float d = 1.0f / w;
        const CPassVertex v[4] = {{-1 - d, 1 + d, 1, 0, 0},
                                  {1 - d, 1 + d, 1, 1, 0},
                                  {-1 - d, -1 + d, 1, 0, 1},
                                  {1 - d, -1 + d, 1, 1, 1}};
        ASSERT_EQ(m_pDev->SetVertexShader(Shader(vs)), D3D_OK);
        ASSERT_EQ(m_pDev->SetPixelShader(Shader(ps)), D3D_OK);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CPassVertex)), D3D_OK);
        ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
        // Only the pixel shader is taken off again; the vertex shader, textures and constants stay
        // set for the next draw.
        ASSERT_EQ(m_pDev->SetPixelShader(0), D3D_OK);
    }
    // Puts one texture on nCount stages starting at nFirst. Clamping makes a sample beyond the
    // edge repeat the border texel, where wrapping would bring in colours from the opposite side.
    // Filters are not touched here.
    void BindStages(IDirect3DBaseTexture8* t, DWORD nFirst, DWORD nCount) {
        for (DWORD i = nFirst; i < nFirst + nCount; ++i) {
            ASSERT_EQ(m_pDev->SetTexture(i, t), D3D_OK);
            ASSERT_EQ(m_pDev->SetTextureStageState(i, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP), D3D_OK);
            ASSERT_EQ(m_pDev->SetTextureStageState(i, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP), D3D_OK);
        }
    }
    // Returns the pixels as ARGB, row by row from the top, so pixel (x, y) of a target w wide is
    // px[y * w + x]. Each call also saves the image under the next number.
    std::vector<uint32_t> Read(IDirect3DTexture8* t) {
        IDirect3DSurface8* s = nullptr;
        EXPECT_EQ(t->GetSurfaceLevel(0, &s), D3D_OK);
        std::vector<uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(ReadSurfacePixels(s, px, w, h));
        SaveForReview(s, ("_" + std::to_string(m_nSaved++)).c_str());
        s->Release();
        return px;
    }
    // An ASSERT inside a helper ends only the helper, not the test. Calls without
    // ASSERT_NO_FATAL_FAILURE around them mark the test as failed but let it run on.
    void VsConst(DWORD r, float x, float y, float z, float w) {
        const float c[4] = {x, y, z, w};
        ASSERT_EQ(m_pDev->SetVertexShaderConstant(r, c, 1), D3D_OK);
    }
    void PsConst(DWORD r, float x, float y, float z, float w) {
        const float c[4] = {x, y, z, w};
        ASSERT_EQ(m_pDev->SetPixelShaderConstant(r, c, 1), D3D_OK);
    }

    // Handles by shader name, both for project files and for the small shaders a test assembles
    // itself.
    std::map<std::string, DWORD> m_handles;
    // One reference held for each texture from Target and Texture, released in TearDown.
    std::vector<IDirect3DTexture8*> m_textures;
    int m_nSaved = 0;
};

// Shift 24 gives alpha, 16 red, 8 green and 0 blue: 0xFF7090B0 with shift 16 is 0x70.
int Channel(uint32_t c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
}

TEST_F(ProjectShaderPixels, EveryPairThePassesDrawLinks) {
    const char* const kPairs[][2] = {
        {"Shader\\Glare\\Glare.vsh", "Shader\\Glare\\Glare.psh"},
        {"Shader\\Glare\\Glare.vsh", "Shader\\Glare\\Bloom.psh"},
        {"Shader\\Glare\\Glare.vsh", "Shader\\Glare\\Star.psh"},
        {"Shader\\Glare\\Glare.vsh", "Shader\\Glare\\AfterImage.psh"},
        {"Shader\\Blur\\Blur.vsh", "Shader\\Blur\\Blur.psh"},
        {"Shader\\Blur\\Blur_.vsh", "Shader\\Blur\\Blur_.psh"},
        {"Shader\\CameraImage\\CameraImage.vsh", "Shader\\CameraImage\\CameraImage.psh"},
        {"Shader\\Sampler.vsh", "Shader\\Sampler.psh"},
        {"Shader\\GausianFilter\\GausianFilter.vsh", "Shader\\GausianFilter\\GausianFilter_s.psh"},
        {"Shader\\GausianFilter\\GausianFilter.vsh", "Shader\\GausianFilter\\GausianFilter_r.psh"},
        {"Shader\\Dof_r.vsh", "Shader\\Dof_r.psh"},
    };
    IDirect3DTexture8* pGrey = Texture(4, 4, std::vector<uint32_t>(16, 0xFF808080u));
    IDirect3DTexture8* pTarget = Target(4, 4);
    SetTarget(pTarget);
    BindStages(pGrey, 0, 5);
    // Programs may exist before the first pair is drawn, so the check below compares the
    // difference and not the total.
    const size_t nBefore = LinkedProgramCount(m_pDev);
    // Creating the shaders is not enough for this check: the count is taken after each pair has
    // been drawn. The pixels themselves are not compared.
    for (const auto& pair : kPairs) ASSERT_NO_FATAL_FAILURE(Pass(pair[0], pair[1], 4)) << pair[1];
    // The water pair draws its grid from a buffer in the water pass; a quad here is enough to link.
    for (const char* szPs : {"Shader\\Water.psh", "Shader\\InWater.psh"}) {
        // Six floats per vertex to match kDeclWater: position, then a float3 of coordinates.
        const float v[4][6] = {
            {-1, 1, 0.5f, 0, 0, 0}, {1, 1, 0.5f, 1, 0, 0}, {-1, -1, 0.5f, 0, 1, 0}, {1, -1, 0.5f, 1, 1, 0}};
        ASSERT_EQ(m_pDev->SetVertexShader(Shader("Shader\\Water.vsh")), D3D_OK);
        ASSERT_EQ(m_pDev->SetPixelShader(Shader(szPs)), D3D_OK);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]), D3D_OK);
        ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    }
    // 11 pairs from the table and 2 with Water.vsh make 13, one program per pair.
    EXPECT_EQ(LinkedProgramCount(m_pDev) - nBefore, 13u);  // and no GL error was reported
    (void)Read(pTarget);
}

// 100 cycles of creating the 21 shaders, drawing with them and deleting them, one device Reset per
// cycle: the GL programs of deleted shaders go, so their number stays bounded.
TEST_F(ProjectShaderPixels, CreateDrawDeleteCyclesOfAllShadersKeepProgramsBounded) {
    const auto texts = Texts();
    size_t nMax = 0;
    for (int cycle = 0; cycle < 100; ++cycle) {
        // Creates all the shaders before the first draw, so a shader's creation is exercised even
        // apart from its pair.
        for (const auto& [name, text] : texts) (void)Shader(name);
        for (int n = 0; n < 13; ++n) {
            // Read together with kPs: entry n of both tables is one pair, the same 13 as in the
            // linking test. The 8 different vertex shaders and 13 pixel shaders add up to the 21
            // files, so an added shader needs an entry here.
            static const char* const kVs[13] = {"Shader\\Glare\\Glare.vsh",
                                                "Shader\\Glare\\Glare.vsh",
                                                "Shader\\Glare\\Glare.vsh",
                                                "Shader\\Glare\\Glare.vsh",
                                                "Shader\\Blur\\Blur.vsh",
                                                "Shader\\Blur\\Blur_.vsh",
                                                "Shader\\CameraImage\\CameraImage.vsh",
                                                "Shader\\Sampler.vsh",
                                                "Shader\\GausianFilter\\GausianFilter.vsh",
                                                "Shader\\GausianFilter\\GausianFilter.vsh",
                                                "Shader\\Dof_r.vsh",
                                                "Shader\\Water.vsh",
                                                "Shader\\Water.vsh"};
            static const char* const kPs[13] = {"Shader\\Glare\\Glare.psh",
                                                "Shader\\Glare\\Bloom.psh",
                                                "Shader\\Glare\\Star.psh",
                                                "Shader\\Glare\\AfterImage.psh",
                                                "Shader\\Blur\\Blur.psh",
                                                "Shader\\Blur\\Blur_.psh",
                                                "Shader\\CameraImage\\CameraImage.psh",
                                                "Shader\\Sampler.psh",
                                                "Shader\\GausianFilter\\GausianFilter_s.psh",
                                                "Shader\\GausianFilter\\GausianFilter_r.psh",
                                                "Shader\\Dof_r.psh",
                                                "Shader\\Water.psh",
                                                "Shader\\InWater.psh"};
            const float v[4][6] = {{-1, 1, 0.5f, 0, 0, 0},
                                   {1, 1, 0.5f, 1, 0, 0},
                                   {-1, -1, 0.5f, 0, 1, 0},
                                   {1, -1, 0.5f, 1, 1, 0}};
            ASSERT_EQ(m_pDev->SetVertexShader(Shader(kVs[n])), D3D_OK);
            ASSERT_EQ(m_pDev->SetPixelShader(Shader(kPs[n])), D3D_OK);
            ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
            ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof v[0]), D3D_OK) << kPs[n];
            ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
        }
        // Taken while the cycle's shaders are still alive, which is when the count is highest.
        nMax = std::max(nMax, LinkedProgramCount(m_pDev));
        for (const auto& [name, h] : m_handles)
            ASSERT_EQ(name.compare(name.size() - 4, 4, ".vsh") == 0 ? m_pDev->DeleteVertexShader(h)
                                                                    : m_pDev->DeletePixelShader(h),
                      D3D_OK);
        // The handles are dead now. Clearing the map makes Shader() create new ones in the next
        // cycle and keeps TearDown from deleting these a second time.
        m_handles.clear();
        // Filled anew in each cycle because Reset may write to the structure it is given.
        D3DPRESENT_PARAMETERS pp = WindowedParams(16, 16);
        ASSERT_EQ(m_pDev->Reset(&pp), D3D_OK) << "live shaders never block a Reset";
        // Reset puts the render states back to their defaults, so depth testing and culling have
        // to be switched off again.
        ASSERT_EQ(m_pDev->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
        ASSERT_EQ(m_pDev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
        (void)FlushUploads(m_pDev, 0);  // what the next BeginScene does: the deleted pairs' programs go
        EXPECT_EQ(LinkedProgramCount(m_pDev), 0u) << cycle;
    }
    // One program per pair at most. If deleted shaders kept theirs, 100 cycles would pile up 1300.
    EXPECT_LE(nMax, 13u);
}

// Bright pass stage one over a table of colours, one per column of a 16 x 16 scene.
TEST_F(ProjectShaderPixels, GlarePassGivesItsFormulaPerPixel) {
    // The two middle greys lie on either side of the 0.5 threshold: 0x7E is 0.494 and 0x82 is
    // 0.510. Of the pure colours only green, with luminance 0.59, gets over it; red has 0.3 and
    // blue 0.11.
    const uint32_t kColours[] = {0xFF000000u, 0xFF7E7E7Eu, 0xFF828282u, 0xFFFFFFFFu,
                                 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFC0E0FFu};
    std::vector<uint32_t> scene(16 * 16);
    // Each colour fills two neighbouring columns, so x = 6 and x = 7 both take entry 3, white.
    for (UINT y = 0; y < 16; ++y)
        for (UINT x = 0; x < 16; ++x) scene[y * 16 + x] = kColours[(x / 2) % 8];
    IDirect3DTexture8* pScene = Texture(16, 16, scene);
    IDirect3DTexture8* pGlare = Target(16, 16);
    SetTarget(pGlare);
    BindStages(pScene, 0, 1);
    // With all four offsets zero every sample falls on the pixel's own texel, and the result
    // depends on one scene colour only.
    for (DWORD r = 0; r < 4; ++r) VsConst(r, 0, 0, 0, 0);
    PsConst(0, 1, 1, 1, 1);
    // c1 holds the threshold with its sign turned, c2 the gain and c3 the luminance weights, the
    // same numbers the expected value below is built from.
    PsConst(1, -0.5f, 0, 0, 0);
    PsConst(2, 0.45f, 0.45f, 0.45f, 0);
    PsConst(3, 0.3f, 0.59f, 0.11f, 0);
    ASSERT_NO_FATAL_FAILURE(Pass("Shader\\Glare\\Glare.vsh", "Shader\\Glare\\Glare.psh", 16));
    const std::vector<uint32_t> px = Read(pGlare);
    // Source and target have the same size and the quad is shifted by half a pixel, so pixel i
    // shows texel i and one index serves both.
    for (size_t i = 0; i < px.size(); ++i) {
        const uint32_t in = scene[i];
        const float c[3] = {Channel(in, 16) / 255.0f, Channel(in, 8) / 255.0f, Channel(in, 0) / 255.0f};
        const float l = 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
        for (int k = 0; k < 3; ++k) {
            // The luminance decides for the whole pixel, then the threshold is taken off each
            // channel separately. Pure green passes with 0.59: its green becomes (1 - 0.5) * 0.45
            // * 255 = 57.4, while red and blue are clamped to 0. Pure red stops at 0.3 and comes
            // out black.
            const float want = l - 0.5f >= 0 ? std::fmin(std::fmax(c[k] - 0.5f, 0.0f), 1.0f) * 0.45f : 0.0f;
            EXPECT_NEAR(Channel(px[i], 16 - 8 * k), want * 255.0f, 1.01f) << i << " channel " << k;
        }
        EXPECT_EQ(Channel(px[i], 24), 255) << i;
    }
}

// Bright pass stage two: the 16 x 16 glare image into a 4 x 4 target through the diagonal offsets
// of half a full-size texel; with point sampling each pixel is the mean of the 2 x 2 texels around
// its centre, c0 = (0, 0.25).
TEST_F(ProjectShaderPixels, BloomStageTwoAveragesTheTexelsAroundEachCentre) {
    // Red grows with the column and green with the row, so an offset wrong along one axis shows in
    // its own channel. The largest value is 15 * 16 = 240, which still fits in a byte.
    std::vector<uint32_t> glare(16 * 16);
    for (UINT y = 0; y < 16; ++y)
        for (UINT x = 0; x < 16; ++x)
            glare[y * 16 + x] = 0xFF000000u | (x * 16) << 16 | (y * 16) << 8 | ((x ^ y) * 8);
    IDirect3DTexture8* pGlare = Texture(16, 16, glare);
    IDirect3DTexture8* pQ0 = Target(4, 4);
    SetTarget(pQ0);
    BindStages(pGlare, 0, 5);
    // Half a texel of the 16 x 16 source, not of the 4 x 4 target.
    const float a = 0.5f / 16, b = 0.5f / 16;
    VsConst(0, a, b, 0, 0);
    VsConst(1, -a, b, 0, 0);
    VsConst(2, a, -b, 0, 0);
    VsConst(3, -a, -b, 0, 0);
    // The centre sample gets weight 0 and the four diagonal ones 0.25 each.
    PsConst(0, 0, 0.25f, 0, 0);
    ASSERT_NO_FATAL_FAILURE(Pass("Shader\\Glare\\Glare.vsh", "Shader\\Glare\\Bloom.psh", 4));
    const std::vector<uint32_t> px = Read(pQ0);
    for (UINT y = 0; y < 4; ++y)
        for (UINT x = 0; x < 4; ++x)
            for (int shift : {16, 8, 0}) {
                float sum = 0;
                // Pixel x has its centre at (x + 0.5) / 4, which is 4x + 2 in source texels, on
                // the border between texels 4x + 1 and 4x + 2. Half a texel either way hits their
                // centres, hence 1 and 2 here. For x = 0 the red values are 16 and 32, and 24 is
                // expected.
                for (UINT dy = 1; dy <= 2; ++dy)
                    for (UINT dx = 1; dx <= 2; ++dx)
                        sum += static_cast<float>(Channel(glare[(4 * y + dy) * 16 + 4 * x + dx], shift));
                EXPECT_NEAR(Channel(px[y * 4 + x], shift), sum / 4, 1.01f)
                    << x << "," << y << " shift " << shift;
            }
}

// One pass with its constants and the weights they should produce. The weights must be worked out
// from the same numbers as pixelConstants, and both must be changed together.
struct CWeightCase {
    const char* szVs;
    const char* szPs;
    DWORD nFirstOffset;   // vertex constant of the first offset
    int nOffsets;         // samples at 1..n texels to the right
    bool bFirstAtCentre;  // the first offset constant is the centre itself (0)
    // Register number and its value; each vector needs four entries, because the test reads v[0]
    // to v[3].
    std::vector<std::pair<DWORD, std::vector<float>>> pixelConstants;
    std::vector<float> weights;  // centre first, then the samples 1..n texels away
};

// A one-texel impulse: the output one texel to the left of it shows the weight of the sample one
// texel to the right, and so on; a flat field keeps its value.
TEST_F(ProjectShaderPixels, WeightsOfStarBloomAndGaussianPasses) {
    float g[5] = {1, 0, 0, 0, 0};
    float o = 1;
    // Fills g with the powers of 0.9 and adds them up in the same step: o = 1 + 0.9 + 0.81 + 0.729
    // + 0.6561 = 4.0951. Dividing by o makes the star weights add up to 1.
    for (int n = 1; n <= 4; ++n) o += (g[n] = std::pow(0.9f, static_cast<float>(n)));
    // Each set of weights has the sum 1, which the flat field depends on: five times 0.2 for
    // Bloom, and for the Gaussian pass 0.92 + 0.85 + 0.6 + 0.4 = 2.77, with 1 / 2.77 passed in c6.
    const std::vector<CWeightCase> cases = {
        {"Shader\\Glare\\Glare.vsh",
         "Shader\\Glare\\Star.psh",
         0,
         4,
         false,
         {{0, {1 / o, 0, 0, 0}}, {1, {g[1] / o, g[2] / o, g[3] / o, g[4] / o}}},
         {1 / o, g[1] / o, g[2] / o, g[3] / o, g[4] / o}},
        {"Shader\\Glare\\Glare.vsh",
         "Shader\\Glare\\Bloom.psh",
         0,
         4,
         false,
         {{0, {0.2f, 0.2f, 0, 0}}},
         {0.2f, 0.2f, 0.2f, 0.2f, 0.2f}},
        {"Shader\\GausianFilter\\GausianFilter.vsh",
         "Shader\\GausianFilter\\GausianFilter_s.psh",
         1,
         4,
         true,
         {{5, {0.92f, 0.85f, 0.6f, 0.4f}}, {6, {1 / 2.77f, 0, 0, 0}}},
         {0.92f / 2.77f, 0.85f / 2.77f, 0.6f / 2.77f, 0.4f / 2.77f}},
    };
    constexpr UINT kW = 8;
    for (const CWeightCase& c : cases) {
        for (bool bImpulse : {true, false}) {
            std::vector<uint32_t> field(kW * kW, bImpulse ? 0xFF000000u : 0xFF808080u);
            // Column 4 leaves room for the farthest sample: the pixel four to the left is column
            // 0.
            if (bImpulse) field[4 * kW + 4] = 0xFFFFFFFFu;
            IDirect3DTexture8* pSource = Texture(kW, kW, field);
            IDirect3DTexture8* pOut = Target(kW, kW);
            SetTarget(pOut);
            BindStages(pSource, 0, 5);
            // Sample n of the pass reads n texels to the right (the centre first where the pass has it).
            for (int n = 0; n < c.nOffsets; ++n) {
                // The Star and Bloom cases start one texel away (1 / 8 = 0.125), as their centre
                // sample has no offset constant. The Gaussian case starts at 0 and ends three
                // texels away.
                const float texels = static_cast<float>(c.bFirstAtCentre ? n : n + 1);
                VsConst(c.nFirstOffset + static_cast<DWORD>(n), texels / kW, 0, 0, 0);
            }
            for (const auto& [r, v] : c.pixelConstants) PsConst(r, v[0], v[1], v[2], v[3]);
            ASSERT_NO_FATAL_FAILURE(Pass(c.szVs, c.szPs, kW));
            const std::vector<uint32_t> px = Read(pOut);
            if (bImpulse) {
                // The pixel n columns left of the impulse sees it only through the sample n texels
                // to the right, so its value is that weight times 255. For the Gaussian centre
                // this is 0.92 / 2.77 * 255 = 84.7.
                for (size_t n = 0; n < c.weights.size(); ++n)
                    EXPECT_NEAR(Channel(px[4 * kW + 4 - n], 8), c.weights[n] * 255.0f, 1.01f)
                        << c.szPs << " sample " << n;
            } else {
                EXPECT_NEAR(Channel(px[4 * kW + 1], 8), 0x80, 1)
                    << c.szPs << ": a flat field keeps its value";
            }
        }
    }
}

// The after-image of a white frame over a black bright pass fades to exactly 0 within 255 frames.
TEST_F(ProjectShaderPixels, AfterImageFadesToExactlyZero) {
    IDirect3DTexture8* pBlack = Texture(4, 4, std::vector<uint32_t>(16, 0xFF000000u));
    // A pass cannot read the texture it draws into, so two targets take turns: one holds the
    // previous frame, the other receives the new one.
    IDirect3DTexture8* q[2] = {Target(4, 4), Target(4, 4)};
    // The loop starts with index 0 and reads q[1], which makes this white image the frame before
    // the first.
    SetTarget(q[1], 0xFFFFFFFFu);
    for (DWORD r = 0; r < 4; ++r) VsConst(r, 0, 0, 0, 0);
    PsConst(0, 0.9f, 0.25f, 0, 0);
    // One 8-bit step below zero in every channel. Scaling by 0.9 alone would get stuck in 8 bits:
    // 4 * 0.9 = 3.6 rounds to 4 again.
    PsConst(1, -1 / 255.0f, -1 / 255.0f, -1 / 255.0f, -1 / 255.0f);
    int nFrames = 0;
    for (int index = 0; nFrames < 255; ++nFrames, index ^= 1) {
        // The target of this frame was the texture read in the frame before, so the stages are
        // emptied before it becomes the target.
        ASSERT_EQ(m_pDev->SetTexture(0, nullptr), D3D_OK);
        ASSERT_EQ(m_pDev->SetTexture(1, nullptr), D3D_OK);
        SetTarget(q[index]);
        ASSERT_EQ(m_pDev->SetTexture(0, pBlack), D3D_OK);
        ASSERT_EQ(m_pDev->SetTexture(1, q[index ^ 1]), D3D_OK);
        ASSERT_NO_FATAL_FAILURE(Pass("Shader\\Glare\\Glare.vsh", "Shader\\Glare\\AfterImage.psh", 4));
        ASSERT_EQ(m_pDev->SetTexture(1, nullptr), D3D_OK);
        // Read back without Read(), which would save an image for each frame.
        std::vector<uint32_t> px;
        UINT w = 0, h = 0;
        IDirect3DSurface8* s = nullptr;
        ASSERT_EQ(q[index]->GetSurfaceLevel(0, &s), D3D_OK);
        ASSERT_TRUE(ReadSurfacePixels(s, px, w, h));
        s->Release();
        if (nFrames == 0) {
            EXPECT_GT(Channel(px[5], 16), 200) << "the first frame keeps most of the white";
        }
        bool bZero = true;
        // Only the colour bits count, so alpha is masked out.
        for (uint32_t p : px) bZero = bZero && (p & 0x00FFFFFFu) == 0;  // the black bright pass is opaque
        if (bZero) break;
    }
    // The break skips the increment, so nFrames is the index of the first black frame. It reaches
    // 255 only if the loop ran out without one.
    EXPECT_LT(nFrames, 255);
}

// The water vertex shader: projective coordinates, fog factor and scrolled normal-map coordinates,
// shown through small pixel shaders of this test; then the water pixel shaders over flat inputs.
TEST_F(ProjectShaderPixels, WaterCoordinatesFogAndColours) {
    IDirect3DTexture8* pOut = Target(4, 4);
    SetTarget(pOut);
    // World = view = identity; projection takes (x, y, z) to clip (x, z, 0.5, 1); so does W x VP.
    auto setRows = [&](DWORD r, const float m[4][4]) {  // transposed: row i of the constants is column i
        for (int i = 0; i < 4; ++i) VsConst(r + static_cast<DWORD>(i), m[0][i], m[1][i], m[2][i], m[3][i]);
    };
    const float vp[4][4] = {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0.0f, 0.5f, 1}};
    const float ident[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Takes clip coordinates to texture coordinates before the division by w: x becomes 0.5x +
    // 0.5w, y becomes 0.5w - 0.5y, and z and w both become w. Clip (1, 1, 0.5, 1) gives (1, 0, 1,
    // 1), the top right corner.
    const float t[4][4] = {{0.5f, 0, 0, 0}, {0, -0.5f, 0, 0}, {0, 0, 0, 0}, {0.5f, 0.5f, 1, 1}};
    // Has to start at zero because the loop adds to it. The order is vp times t: with row vectors
    // the projection acts first.
    float vpt[4][4] = {};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) vpt[i][j] += vp[i][k] * t[k][j];
    setRows(4, vp);
    setRows(12, ident);
    setRows(20, vpt);
    setRows(24, ident);
    VsConst(0, 0, 0.5f, 1, 2);
    VsConst(8, 0, 100, 0, 1);
    VsConst(10, 0, 1, 0, 0);
    VsConst(17, 0.08f, 0.1f, -0.07f, 0.05f);
    // Near distance, end distance and 1 / (end - near) of the fog. The third value must be changed
    // with the other two, as the fog case below does with 0, 2 and 0.5.
    VsConst(18, 0, 750, 1 / 750.0f, 0);
    // Matches the 24 bytes of kDeclWater; the last float only fills up the second float3.
    struct CGridVertex {
        float x, y, z, u, v, unwritten;
    };
    // Clip x = world x, clip y = world z; the view depth is world z as well.
    const float z0 = -1, z1 = 1;
    // The upper edge is z1 because clip y is world z. All corners share one u, v, so the scrolled
    // coordinates are constant over the target and a single pixel is enough to check them.
    const CGridVertex grid[4] = {{-1, 0, z1, 0.25f, 0.5f, 0},
                                 {1, 0, z1, 0.25f, 0.5f, 0},
                                 {-1, 0, z0, 0.25f, 0.5f, 0},
                                 {1, 0, z0, 0.25f, 0.5f, 0}};
    // A name starting with S is taken as a project file path and created on demand. Any other must
    // have gone through testShader before, otherwise at() throws. The quad is not shifted by half
    // a pixel as in Pass, and the expected values allow for that.
    auto draw = [&](const char* szPs) {
        ASSERT_EQ(m_pDev->SetVertexShader(Shader("Shader\\Water.vsh")), D3D_OK);
        ASSERT_EQ(m_pDev->SetPixelShader(szPs[0] == 'S' ? Shader(szPs) : m_handles.at(szPs)), D3D_OK);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, grid, sizeof grid[0]), D3D_OK);
        ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    };
    // Assembles a pixel shader from text and stores it under its name, so that TearDown deletes
    // it. The name must not start with S, or draw would look for a project file.
    auto testShader = [&](const char* szName, const std::string& text) {
        const std::vector<DWORD> f = [&] {
            AsmParser p(szName, text.data(), text.size());
            CShaderIr ir;
            EXPECT_TRUE(p.Parse(ir)) << p.Error();
            return SerializeShaderIr(ir);
        }();
        DWORD h = 0;
        EXPECT_EQ(m_pDev->CreatePixelShader(f.data(), &h), D3D_OK);
        m_handles[szName] = h;
    };
    // Projective coordinates of stage 2: (0.5 x/w + 0.5, 0.5 - 0.5 y/w) at each pixel centre, which
    // Direct3D puts at clip x = 2X/W - 1 and y = 1 - 2Y/H.
    testShader("projective", "ps.1.4\ndef c0, 0, 0, 0, 1\ntexcrd r0.rgb, t2_dw.xyw\nmov r0.a, c0\n");
    VsConst(16, 0, 0, 0, 0);
    ASSERT_NO_FATAL_FAILURE(draw("projective"));
    std::vector<uint32_t> px = Read(pOut);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Column 3 has its centre at clip x = 0.5, so red should be 0.75 * 255 = 191; row 0
            // lies at clip y = 1 and green should be 0.
            const float cx = x / 2.0f - 1, cy = 1 - y / 2.0f;
            EXPECT_NEAR(Channel(px[y * 4 + x], 16), (0.5f * cx + 0.5f) * 255, 1.01f) << x << "," << y;
            EXPECT_NEAR(Channel(px[y * 4 + x], 8), (0.5f - 0.5f * cy) * 255, 1.01f) << x << "," << y;
        }
    }
    // The normal-map coordinates move by c17 x 0.4 t: at t = 0 and t = 10 s.
    testShader(
        "normal sets",
        "ps.1.4\ndef c0, 0, 0, 0, 1\ntexcrd r0.rgb, t0\ntexcrd r1.rgb, t1\nmov r0.b, r1.g\n+mov r0.a, c0\n");
    for (float time : {0.0f, 10.0f}) {
        const float a = 0.4f * time;
        VsConst(16, a, std::sin(a), 0, 0);
        ASSERT_NO_FATAL_FAILURE(draw("normal sets"));
        px = Read(pOut);
        // At 10 s a is 4, which gives u0 = 0.25 + 0.32 = 0.57, v0 = 0.5 + 0.4 = 0.9 and v1 = 0.5 +
        // 0.2 = 0.7. The shader shows them as red, green and blue, the last taken from the second
        // coordinate set.
        const float u0 = 0.25f + 0.08f * a, v0 = 0.5f + 0.1f * a, v1 = 0.5f + 0.05f * a;
        EXPECT_NEAR(Channel(px[5], 16), std::fmin(u0, 1.0f) * 255, 1.01f) << time;
        EXPECT_NEAR(Channel(px[5], 8), std::fmin(v0, 1.0f) * 255, 1.01f) << time;
        EXPECT_NEAR(Channel(px[5], 0), std::fmin(v1, 1.0f) * 255, 1.01f) << time;
    }
    // Fog: (end - d) / (end - near), d the view depth, with near 0 and end 2 over depths -1..1.
    VsConst(18, 0, 2, 0.5f, 0);
    // White drawn over black fog: the colour left in a pixel is the fog factor itself.
    testShader("white", "ps.1.4\ndef c0, 1, 1, 1, 1\nmov r0, c0\n");
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_FOGENABLE, TRUE), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_FOGCOLOR, 0xFF000000u), D3D_OK);
    ASSERT_NO_FATAL_FAILURE(draw("white"));
    px = Read(pOut);
    // Rows 0 and 1 have depths 1 and 0.5, where the factor is 0.5 and 0.75. From row 2 on the
    // depth is 0 or less and the factor has reached its limit of 1.
    for (int y : {0, 1}) {
        const float d = 1 - y / 2.0f;  // clip y = world z = view depth
        EXPECT_NEAR(Channel(px[y * 4 + 1], 16), (2 - d) / 2 * 255, 2.01f) << y;
    }
    // Fog would darken the water colours checked next.
    ASSERT_EQ(m_pDev->SetRenderState(D3DRS_FOGENABLE, FALSE), D3D_OK);
    // Water.psh and InWater.psh over flat normal, reflection and refraction textures.
    PsConst(1, 0.25f, -0.25f, 0, 0);
    PsConst(2, -0.05f, 0.05f, 0, 0);
    // c4 is the tint that is added to the water, and the two numbers in c5 add up to 1: the
    // smallest reflected share and the rest that can be added to it.
    PsConst(4, 0.13f, 0.15f, 0.18f, 1);
    PsConst(5, 0.02037f, 0.97963f, 0, 1);
    // A normal map that points straight up everywhere, on stages 0 and 1.
    BindStages(Texture(4, 4, std::vector<uint32_t>(16, 0xFF8080FFu)), 0, 2);
    // Reflection and refraction alike (the sky over the whole target): whatever the Fresnel term,
    // the water shows that colour with the water's own blue-grey added, never darker than it.
    const uint32_t kSky = 0xFF7090B0u;
    // Stages 2 and 3 get the same image, reflection and refraction. Mixing two equal colours gives
    // that colour for any share.
    BindStages(Texture(4, 4, std::vector<uint32_t>(16, kSky)), 2, 2);
    for (const char* szPs : {"Shader\\Water.psh", "Shader\\InWater.psh"}) {
        ASSERT_NO_FATAL_FAILURE(draw(szPs));
        px = Read(pOut);
        for (uint32_t p : px) {
            // Red should be 112 + 33 = 145. The brightest channel, blue, comes to 176 + 46 = 222,
            // so nothing is cut off at 255.
            EXPECT_NEAR(Channel(p, 16), 0x70 + 0.13f * 255, 3.01f) << szPs;
            EXPECT_NEAR(Channel(p, 8), 0x90 + 0.15f * 255, 3.01f) << szPs;
            EXPECT_NEAR(Channel(p, 0), 0xB0 + 0.18f * 255, 3.01f) << szPs;
            EXPECT_EQ(Channel(p, 24), 255) << szPs;
        }
    }
    // Reflection white, refraction black: F + c4 with F in [0.02037, 1] (a quarter of that under
    // the water), never darker than the tint, the tint bluer than red.
    BindStages(Texture(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFFu)), 2, 1);
    // Replaces the image on stage 3 only, so reflection and refraction now differ and the share
    // counts.
    BindStages(Texture(4, 4, std::vector<uint32_t>(16, 0xFF000000u)), 3, 1);
    for (const char* szPs : {"Shader\\Water.psh", "Shader\\InWater.psh"}) {
        ASSERT_NO_FATAL_FAILURE(draw(szPs));
        px = Read(pOut);
        for (uint32_t p : px) {
            // The share varies over the target, so only bounds are checked. A black refraction
            // leaves at least the tint, 0.13 * 255 = 33, less one step for rounding.
            EXPECT_GE(Channel(p, 16), static_cast<int>(0.13f * 255 - 1)) << szPs;
            // White adds the same amount to each channel, so the order of the tint, 0.18 blue over
            // 0.13 red, holds even where both are cut off at 255.
            EXPECT_GE(Channel(p, 0), Channel(p, 16)) << szPs << ": the tint is bluer than red";
            EXPECT_EQ(Channel(p, 24), 255) << szPs;
        }
    }
}

}  // namespace
