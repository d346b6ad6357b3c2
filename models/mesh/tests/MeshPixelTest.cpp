// Real pixels (gl backend on llvmpipe, offscreen SDL): the nodes built from the demo box export,
// read from its pack, expanded into vertex and index buffers and drawn group by group with their
// materials. Opaque faces show their texture's colour at their centre; the "AB" glass blends over
// what lies behind it. The frame is left in test-output/mesh/ for review.
#include <kv/d3d8/D3D8.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/fs/Path.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <kv/testing/BackBufferPng.h>
#include <kv/testing/ImageWriter.h>
#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/math/Matrix4.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/GlRenderer.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/ase/AseModel.h"
#include "models/mesh/DrawPrimitiveGroup.h"
#include "models/mesh/DrawVertexSet.h"
#include "models/mesh/MeshNode.h"
#include "tools/kvcontent/formats/AseWriter.h"

namespace {

using texture_test::CInvalidCalls;

constexpr UINT kMeshSize = 64;
constexpr int kTextureFolder = 2;
constexpr int kStaticMeshFolder = 6;
constexpr std::uint32_t kCrate = 0xFFC02010u;  // opaque sides
constexpr std::uint32_t kGlass = 0x8010E020u;  // "AB" sides, half transparent
constexpr std::uint32_t kGlow = 0x802040F0u;   // the "AB" quad inside the box
constexpr std::uint32_t kBackground = 0xFFFFFFFFu;

struct CMeshVertex {  // XYZ | NORMAL | TEX1
    float x, y, z, nx, ny, nz, u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

std::string Solid(std::uint32_t dwArgb) {
    std::string texels;
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) texels.push_back(static_cast<char>((dwArgb >> (8 * k)) & 0xFF));
    return kvcontent::WriteDds(21, {{2, 2, texels}});
}

class GlMeshNodes : public datafs_test::InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvMeshPixelTest", kMeshSize, D3DFMT_D24X8));
    }
    void TearDown() override {
        if (m_renderer.m_pd3dDevice) SaveFrame();
        m_textures.Clear();
        for (const std::string& s : CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
        InstallFixture::TearDown();
    }

    void SaveFrame() {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / "mesh";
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

    // Expands the node's draw vertex set into a vertex buffer and all its primitive groups into
    // one index buffer, then draws each material group with its material, as the owners do.
    void DrawNode(CMeshNode& node) {
        const std::int32_t nVertices = DrawVertexCount(node);
        ASSERT_GT(nVertices, 0);
        CVertexBuffer vertices;
        ASSERT_EQ(m_renderer.CreateVertexBuffer(static_cast<UINT>(nVertices) * sizeof(CMeshVertex), 0, kFvf,
                                                D3DPOOL_MANAGED, &vertices),
                  D3D_OK);
        BYTE* pBytes = nullptr;
        ASSERT_EQ(vertices.Lock(0, 0, &pBytes, 0), D3D_OK);
        for (std::int32_t i = 0; i < nVertices; ++i) {
            DrawVertex v;
            ASSERT_TRUE(ExpandDrawVertex(node, i, false, v));
            const CMeshVertex out = {v.position[0], v.position[1], v.position[2], v.normal[0],
                                     v.normal[1],   v.normal[2],   v.uv[0][0],    v.uv[0][1]};
            std::memcpy(pBytes + i * sizeof out, &out, sizeof out);
        }
        (void)vertices.Unlock();
        std::vector<std::uint16_t> indices;
        for (int g = 0; g < node.m_nGroupCount; ++g)
            for (int b = 0; b < node.m_pDrawGroups[g].m_nBatchCount; ++b) {
                const DrawBatch& batch = node.m_pDrawGroups[g].m_pBatches[b];
                for (int p = 0; p < batch.m_nPrimitiveCount; ++p)
                    indices.insert(indices.end(), batch.m_pPrimitives[p].indices,
                                   batch.m_pPrimitives[p].indices + batch.m_pPrimitives[p].indexCount);
            }
        CIndexBuffer indexBuffer;
        ASSERT_EQ(m_renderer.CreateIndexBuffer(static_cast<UINT>(indices.size() * 2), 0, D3DFMT_INDEX16,
                                               D3DPOOL_MANAGED, &indexBuffer),
                  D3D_OK);
        ASSERT_EQ(indexBuffer.Lock(0, 0, &pBytes, 0), D3D_OK);
        std::memcpy(pBytes, indices.data(), indices.size() * 2);
        (void)indexBuffer.Unlock();
        ASSERT_EQ(m_renderer.SetStreamSource(0, &vertices, sizeof(CMeshVertex)), D3D_OK);
        ASSERT_EQ(m_renderer.SetIndices(&indexBuffer, 0), D3D_OK);
        UINT nStart = 0;
        for (int g = 0; g < node.m_nGroupCount; ++g) {
            const CMeshMaterial* pMaterial = ChooseGroupMaterial(node.m_pMaterial.get(), node, g);
            if (pMaterial != nullptr) (void)const_cast<CMeshMaterial*>(pMaterial)->Apply(&m_renderer, 0);
            for (int b = 0; b < node.m_pDrawGroups[g].m_nBatchCount; ++b) {
                const DrawBatch& batch = node.m_pDrawGroups[g].m_pBatches[b];
                for (int p = 0; p < batch.m_nPrimitiveCount; ++p) {
                    EXPECT_EQ(DrawPrimitiveGroup(&m_renderer, batch.m_pPrimitives[p], 0,
                                                 static_cast<UINT>(nVertices), nStart),
                              D3D_OK);
                    nStart += batch.m_pPrimitives[p].indexCount;
                }
            }
        }
        (void)m_renderer.SetIndices(nullptr, 0);
        (void)m_renderer.SetStreamSource(0, nullptr, 0);
    }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
    CTextureManager m_textures;
};

TEST_F(GlMeshNodes, BoxNodesDrawTheirTexturesAndBlendTheirGlass) {
    WritePack("StaticMesh/effect.fpk",
              {{"Effect\\kv_box.ase", formats::WriteAse(formats::MakeDemoBoxAse())}});
    ASSERT_TRUE(m_tree.WriteFile("Texture/dxt1.dds", Solid(kCrate)));
    ASSERT_TRUE(m_tree.WriteFile("Texture/dxt5.dds", Solid(kGlass)));
    ASSERT_TRUE(
        m_tree.WriteFile("Texture/tga32_top.tga",
                         kvcontent::WriteTga(2, 2, std::vector<std::uint32_t>(4, kGlow), 32, true, false)));
    Install();
    SetCurrentDataFolder(kStaticMeshFolder);
    CAseModel model;
    ASSERT_EQ(model.Load("Effect\\kv_box.ase"), 1);
    std::vector<std::unique_ptr<CMeshNode>> nodes;
    SetCurrentDataFolder(kTextureFolder);
    for (const auto& object : model.m_Objects) {
        const int nRef = object->m_nMaterialRef;
        const AseMaterial* pMaterial = nRef >= 0 && static_cast<std::size_t>(nRef) < model.m_Materials.size()
                                           ? model.m_Materials[nRef].get()
                                           : nullptr;
        auto pNode = std::make_unique<CMeshNode>();
        ASSERT_TRUE(pNode->FromAse(object.get(), pMaterial, 0));
        (void)pNode->m_pMaterial->LoadTextures(&m_renderer, &m_textures);
        nodes.push_back(std::move(pNode));
    }
    ASSERT_EQ(nodes.size(), 2u);
    ASSERT_STREQ(nodes[0]->m_szName, "Crate_box");  // the blended quad is drawn last

    // Looking at the box from above, right and in front (-z), orthographically.
    CMatrix4 view;
    view.SetLookAt(CVector3(3.0f, 4.0f, -5.0f), CVector3(0.0f, 0.0f, 0.0f), CVector3(0.0f, 1.0f, 0.0f));
    CMatrix4 projection;
    projection.SetOrthoOffCenter(-2.0f, -2.0f, 2.0f, 2.0f, 1.0f, 20.0f);
    const CMatrix4 world = CMatrix4::Identity();
    ASSERT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    (void)m_renderer.SetTransform(D3DTS_WORLD, &world);
    (void)m_renderer.SetTransform(D3DTS_VIEW, &view);
    (void)m_renderer.SetTransform(D3DTS_PROJECTION, &projection);
    (void)m_renderer.SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)m_renderer.SetVertexShader(kFvf);
    for (auto& pNode : nodes) DrawNode(*pNode);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);

    const std::vector<std::uint32_t> frame = Frame();
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(kMeshSize * kMeshSize));
    const CMatrix4 toClip = view.Multiply(projection);
    auto pixel = [&](float x, float y, float z) {
        const CVector4 clip = toClip.Transform(CVector3(x, y, z));
        const int px = static_cast<int>((clip.x + 1.0f) * 0.5f * kMeshSize);
        const int py = static_cast<int>((1.0f - clip.y) * 0.5f * kMeshSize);
        return frame[static_cast<std::size_t>(py) * kMeshSize + static_cast<std::size_t>(px)] & 0xFFFFFFu;
    };
    auto near = [](std::uint32_t a, std::uint32_t b) {
        for (int k = 0; k < 24; k += 8)
            if (std::abs(static_cast<int>((a >> k) & 0xFF) - static_cast<int>((b >> k) & 0xFF)) > 3)
                return false;
        return true;
    };
    // The export winds its sides so that the opaque ones, culled clockwise, are seen from inside:
    // through the culled top and right sides lie the left wall and the floor in the crate colour.
    EXPECT_EQ(pixel(-1.0f, 0.9f, 0.9f), kCrate & 0xFFFFFFu);
    EXPECT_EQ(pixel(0.9f, -1.0f, 0.9f), kCrate & 0xFFFFFFu);
    // The glass sides are culled the other way, so the front one is drawn, after the opaque group:
    // half its colour over the crate floor and, where only the culled back glass lies behind it,
    // over the white background.
    EXPECT_PRED2(near, pixel(-0.5f, -0.5f, -1.0f), 0x688018u) << std::hex << pixel(-0.5f, -0.5f, -1.0f);
    EXPECT_PRED2(near, pixel(0.9f, 0.9f, -1.0f), 0x87EF8Fu) << std::hex << pixel(0.9f, 0.9f, -1.0f);
    EXPECT_EQ(pixel(-1.9f, 1.9f, -1.9f), kBackground & 0xFFFFFFu);
}

}  // namespace
