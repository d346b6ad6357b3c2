// Real pixels (gl backend on llvmpipe, offscreen SDL): a light-mapped crate side in the opaque
// pass, a blended glass pane in front of it and a tree at 4,000 units in the alpha pass. World
// space is clip space here (identity view and projection), so every quad lands where its
// coordinates say. The frame is left in test-output/static/ for review.
#include <kv/d3d8/D3D8.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/fs/Path.h>
#include <kv/testing/BackBufferPng.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/texture/tests/GlRenderer.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/anim/tests/RecordStream.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/StaticObjectRenderer.h"
#include "models/static/TreeMesh.h"
#include "models/static/TreeMeshObject.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"

namespace {

using texture_test::CInvalidCalls;

constexpr UINT kSize = 64;
constexpr std::uint32_t kBackground = 0xFFFFFFFFu;
constexpr std::uint32_t kCrateTexture = 0xFFC06020u;
constexpr std::uint32_t kPaneTexture = 0xFF2040A0u;
constexpr std::uint32_t kLightMap = 0xFF80C0FFu;
constexpr std::uint32_t kBark = 0xFF806040u;
// The level's ambient colour, which the passes turn into the texture factor.
const CVector3 kColour(0.75f, 0.5f, 1.0f);

// An upright quad from (x0, y0) to (x1, y1) at depth z, its texture spanning it once.
std::vector<formats::TexturedTriangle> Quad(float x0, float y0, float x1, float y1, float z) {
    const formats::Vec3 c[4] = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    std::vector<formats::TexturedTriangle> out;
    for (const std::array<int, 3> t : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
        formats::TexturedTriangle tri;
        for (int j = 0; j < 3; ++j) {
            tri.corners[j] = c[t[j]];
            tri.uv[j] = {0.5f, 0.5f};
        }
        out.push_back(tri);
    }
    return out;
}

template <class Mesh>
void LoadInto(Mesh& mesh, const std::string& bytes) {
    anim_test::CRecordStream stream(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_EQ(mesh.Load(stream.File(), nullptr, nullptr, 0), 1);
}

float Channel(std::uint32_t argb, int nShift) {
    return static_cast<float>((argb >> nShift) & 0xFF) / 255.0f;
}

class GlStaticPasses : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvStaticPixelTest", kSize, D3DFMT_D24X8));
    }
    void TearDown() override {
        if (m_renderer.m_pd3dDevice) SaveFrame();
        m_shared.Release();
        m_owned.clear();
        for (const std::string& s : CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
    }
    void SaveFrame() {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / "static";
        std::filesystem::create_directories(dir, ec);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        IDirect3DSurface8* pBack = nullptr;
        ASSERT_EQ(m_renderer.m_pd3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
        EXPECT_EQ(
            D3DXSaveSurfaceToFileA(platform::fs::NativeToWindows((dir / (name + ".bmp")).string()).c_str(),
                                   D3DXIFF_BMP, pBack, nullptr, nullptr),
            D3D_OK);
        pBack->Release();
    }
    std::vector<std::uint32_t> Frame() {
        return m_gl.ReadFrame(m_renderer);
    }
    // A 2 x 2 texture of one colour.
    CTexture* Solid(std::uint32_t argb) {
        m_owned.push_back(std::make_unique<CTexture>());
        CTexture* pTexture = m_owned.back().get();
        EXPECT_EQ(m_renderer.CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pTexture), D3D_OK);
        D3DLOCKED_RECT rect{};
        EXPECT_EQ(pTexture->GetD3DTexture()->LockRect(0, &rect, nullptr, 0), D3D_OK);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(rect.pBits) + y * rect.Pitch)[x] = argb;
        (void)pTexture->GetD3DTexture()->UnlockRect(0);
        return pTexture;
    }

    texture_test::CGlRendererWindow m_gl;
    CRenderer m_renderer;
    CStaticObjectRenderer m_shared;
    std::vector<std::unique_ptr<CTexture>> m_owned;
};

// Pixel (x, y) of a frame, y down, at clip coordinates (cx, cy).
std::uint32_t At(const std::vector<std::uint32_t>& px, float cx, float cy) {
    const int x = static_cast<int>((cx + 1.0f) / 2.0f * kSize);
    const int y = static_cast<int>((1.0f - cy) / 2.0f * kSize);
    return px[static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)];
}

void ExpectColour(std::uint32_t got, const float want[3], const char* szWhat) {
    for (int c = 0; c < 3; ++c) {
        const int nWant = static_cast<int>(std::clamp(want[c], 0.0f, 1.0f) * 255.0f + 0.5f);
        const int nGot = static_cast<int>((got >> (16 - 8 * c)) & 0xFF);
        EXPECT_NEAR(nGot, nWant, 4) << szWhat << " channel " << c << std::hex << " pixel 0x" << got;
    }
}

TEST_F(GlStaticPasses, LightMappedCratePaneInFrontAndAFadingTree) {
    // Three meshes whose world coordinates are clip coordinates; all drawn without culling.
    const std::array<std::int32_t, 9> opaque{0, 0, 5, 0, 6, 5, 1, 1, 1};
    const std::array<std::int32_t, 9> glass{1, 0, 5, 0, 6, 5, 1, 0, 1};
    formats::SmfDesc crateDesc, paneDesc;
    crateDesc.lods = {formats::MakeTexturedNode("crate", Quad(-0.9f, -0.9f, 0.0f, 0.9f, 0.5f),
                                                formats::TextureMaterial("crate", "", opaque))};
    crateDesc.tail.name = "crate";
    paneDesc.lods = {formats::MakeTexturedNode("pane", Quad(-0.5f, -0.4f, 0.5f, 0.4f, 0.25f),
                                               formats::TextureMaterial("pane (AB)", "", glass))};
    paneDesc.tail.name = "pane";
    formats::TmfDesc treeDesc;
    treeDesc.solid = {formats::MakeTexturedNode("trunk", Quad(0.55f, -0.9f, 0.9f, 0.9f, 0.5f),
                                                formats::TextureMaterial("bark", "", opaque))};
    treeDesc.tail.kind = 1;
    treeDesc.tail.name = "tree";
    CStandardMesh crateMesh, paneMesh;
    CTreeMesh treeMesh;
    LoadInto(crateMesh, formats::WriteSmf(crateDesc));
    LoadInto(paneMesh, formats::WriteSmf(paneDesc));
    LoadInto(treeMesh, formats::WriteTmf(treeDesc));
    crateMesh.m_Lods[0]->m_pMaterial->m_pTexture = Solid(kCrateTexture);
    paneMesh.m_Lods[0]->m_pMaterial->m_pTexture = Solid(kPaneTexture);
    treeMesh.m_SolidNodes[0]->m_pMaterial->m_pTexture = Solid(kBark);
    CStandardMeshObject crate(&crateMesh), pane(&paneMesh);
    CTreeMeshObject tree(&treeMesh);
    CTexture* pLightMap = Solid(kLightMap);
    crate.m_pLightMap = pLightMap;
    pane.m_pLightMap = pLightMap;
    for (CStaticObject* p : std::initializer_list<CStaticObject*>{&crate, &pane, &tree}) p->m_nVisible = 1;
    tree.m_fCameraDistance = 4000.0f;

    int nV = 0, nI = 0;
    for (CStandardMeshObject* p : {&crate, &pane}) {
        int v = 0, i = 0;
        ASSERT_EQ(p->GetGeometrySize(&v, &i), 1);
        nV += v;
        nI += i;
    }
    int nTreeV = 0, nTreeI = 0;
    ASSERT_EQ(tree.GetGeometrySize(&nTreeV, &nTreeI), 1);
    ASSERT_EQ(m_shared.Create(&m_renderer, kStaticVertexFormat, 40, nV + nTreeV, 2, nI + nTreeI), 0);
    BYTE* pVertexBytes = nullptr;
    BYTE* pIndexBytes = nullptr;
    ASSERT_EQ(m_shared.Lock(&pVertexBytes, &pIndexBytes), 0);
    auto* pV = reinterpret_cast<StaticVertex*>(pVertexBytes);
    auto* pI = reinterpret_cast<std::uint16_t*>(pIndexBytes);
    ASSERT_EQ(crate.FillBuffers(0, pV, 0, pI, &m_shared, 0), 1);
    ASSERT_EQ(pane.FillBuffers(crate.m_nVertexCount, pV, crate.m_nIndexCount, pI, &m_shared, 1), 1);
    ASSERT_EQ(tree.FillBuffers(nV, pV, nI, pI, &m_shared), 1);
    ASSERT_EQ(m_shared.Unlock(), 0);

    // What the scene passes do around the static passes: identity transforms, the light set-up
    // (a white ambient and a half-transparent material, so lit vertices carry alpha 0.5).
    const CMatrix4 identity = CMatrix4::Identity();
    for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
        (void)m_renderer.SetTransform(t, &identity);
    D3DLIGHT8 sun{};
    sun.Type = D3DLIGHT_DIRECTIONAL;
    sun.Direction = {0.0f, 0.0f, 1.0f};
    (void)m_renderer.SetLight(0, &sun);
    (void)m_renderer.LightEnable(0, TRUE);
    D3DMATERIAL8 material{};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Diffuse = {0.0f, 0.0f, 0.0f, 0.5f};
    (void)m_renderer.SetMaterial(&material);
    (void)m_renderer.SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFFu);
    (void)m_renderer.SetRenderState(D3DRS_LIGHTING, TRUE);
    (void)m_renderer.SetRenderState(D3DRS_ZENABLE, TRUE);
    (void)m_renderer.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    ASSERT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    (void)m_renderer.SetTexture(0, nullptr);
    (void)m_renderer.SetTexture(1, nullptr);
    EXPECT_EQ(m_shared.Render(&m_renderer, &kColour, -1, -1), 2);
    const CVector3 camera(0, 0, -1), view(0, 0, 1);
    EXPECT_EQ(m_shared.SortAlphaObjects(&camera, &view), 2);
    EXPECT_EQ(m_shared.RenderAlpha(&m_renderer, &kColour, -1, -1), 8);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    const std::vector<std::uint32_t> px = Frame();
    ASSERT_EQ(px.size(), static_cast<std::size_t>(kSize * kSize));

    // The crate: texture factor x texture x 2, then x light map x 2, each stage clamped.
    const float factor[3] = {std::min(kColour.x, 1.0f), std::min(kColour.y, 1.0f), std::min(kColour.z, 1.0f)};
    float crateColour[3], paneColour[3];
    for (int c = 0; c < 3; ++c) {
        const int nShift = 16 - 8 * c;
        const float crateStage0 = std::min(1.0f, factor[c] * Channel(kCrateTexture, nShift) * 2);
        crateColour[c] = std::min(1.0f, crateStage0 * Channel(kLightMap, nShift) * 2);
        const float paneStage0 = std::min(1.0f, factor[c] * Channel(kPaneTexture, nShift) * 2);
        paneColour[c] = std::min(1.0f, paneStage0 * Channel(kLightMap, nShift) * 2);
    }
    ExpectColour(At(px, -0.75f, 0.7f), crateColour, "crate");
    // The pane blends at the lit alpha 0.5 over the crate, and over the background beside it.
    float overCrate[3], overBackground[3], trunk[3];
    for (int c = 0; c < 3; ++c) {
        overCrate[c] = 0.5f * paneColour[c] + 0.5f * crateColour[c];
        overBackground[c] = 0.5f * paneColour[c] + 0.5f;
        // The tree at 4,000 units: alpha 1 - 500 / 1500 = 2/3 over the white background. Its stage 1
        // multiplies by a light map that no tree binds, so the stage passes the lit bark through:
        // the white ambient light x bark x 2.
        const float bark = std::min(1.0f, Channel(kBark, 16 - 8 * c) * 2);
        trunk[c] = 2.0f / 3.0f * bark + 1.0f / 3.0f;
    }
    ExpectColour(At(px, -0.25f, 0.0f), overCrate, "pane over crate");
    ExpectColour(At(px, 0.25f, 0.0f), overBackground, "pane over background");
    ExpectColour(At(px, 0.75f, 0.7f), trunk, "faded trunk");
    const float white[3] = {1, 1, 1};
    ExpectColour(At(px, 0.3f, 0.8f), white, "background");
}

}  // namespace
