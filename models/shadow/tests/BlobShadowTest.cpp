// The blob shadow on the recording device: without its texture it refuses and stays off the
// device; loaded from the generated installation, it fits exactly the shadow map's frustum and
// projects its own texture.
#include <kv/base/HResult.h>

#include <cstring>

#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/renderer/Resources.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/shadow/BlobShadow.h"
#include "models/shadow/ShadowMap.h"
#include "models/shadow/ShadowProjection.h"
#include "tools/kvcontent/ContentTextures.h"

namespace {

using texture_test::CInvalidCalls;

// Passed to SetCurrentDataFolder after Install, so that the name below is looked up in the folder
// the pack is written for.
constexpr int kTextureFolder = 2;
constexpr const char* kBlobName = "Sprite\\low_shadow.dds";

// Combines the recording device with the installation fixture. The log behind m_pLog lets a test
// prove that an operation stayed off the device by comparing Calls().size() before and after it.
// Nothing is installed by default, so each test calls InstallBlob before it loads.
class BlobShadowRecord : public texture_test::RecordRendererFixture<datafs_test::InstallFixture> {
protected:
    // The installation holds the generated blob texture where the game looks for it.
    void InstallBlob() {
        // If no row carried the blob's name, no pack would be written and the gap would show up
        // later, as a null texture after LoadTexture.
        for (const kvcontent::CTextureRow& row : kvcontent::TextureRows()) {
            if (std::strcmp(row.szName, kBlobName) != 0) continue;
            std::string bytes;
            ASSERT_TRUE(kvcontent::MakeTextureFile(row, bytes));
            WritePack("Texture/texture.fpk", {{kBlobName, bytes}});
        }
        Install();
        SetCurrentDataFolder(kTextureFolder);
    }
};

TEST_F(BlobShadowRecord, WithoutItsTextureItRefusesAndStaysOffTheDevice) {
    InstallBlob();
    CBlobShadow blob;
    const CBoundBox box(CVector3(-1, 0, -1), CVector3(1, 2, 1));
    // Counted before the first refusal and compared on the test's last line, so one number covers
    // both rounds of Begin and SetReceiverStage and the failed load between them.
    const size_t nCalls = m_pLog->Calls().size();
    EXPECT_EQ(blob.Begin(&m_renderer, CVector3(0, 10, 0), CMatrix4(), box), -1);
    EXPECT_EQ(blob.SetReceiverStage(&m_renderer), -1);
    EXPECT_EQ(blob.LoadTexture(&m_renderer, "Sprite\\no_such_shadow.dds"), 1)
        << "a failed load is not reported";
    // LoadTexture returns 1 even for a missing file, so a null GetTexture is how a caller learns
    // of the failure.
    EXPECT_EQ(blob.GetTexture(), nullptr);
    (void)CInvalidCalls::Take();
    // A failed load must leave the object refusing exactly as it did before the first load.
    EXPECT_EQ(blob.Begin(&m_renderer, CVector3(0, 10, 0), CMatrix4(), box), -1);
    EXPECT_EQ(blob.SetReceiverStage(&m_renderer), -1);
    EXPECT_EQ(m_pLog->Calls().size(), nCalls);
}

TEST_F(BlobShadowRecord, FitsLikeTheShadowMapAndProjectsItsTexture) {
    InstallBlob();
    CBlobShadow blob;
    ASSERT_EQ(blob.LoadTexture(&m_renderer, kBlobName), 1);
    ASSERT_NE(blob.GetTexture(), nullptr);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(blob.GetTexture()->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, kvcontent::kTextureSide);

    CShadowMap map;
    (void)map.Create(&m_renderer, 64, 64);
    // The world matrix turns and moves the box, so a fit that ignored it could not agree with the
    // map's.
    CMatrix4 world;
    world.SetRotationEuler(CVector3(0, 0.7f, 0));
    world.m[3][0] = 5;
    const CBoundBox box(CVector3(-0.4f, 0, -0.3f), CVector3(0.4f, 1.8f, 0.3f));
    const CVector3 vLight(-10, 25, 4);
    const size_t nCalls = m_pLog->Calls().size();
    ASSERT_EQ(blob.Begin(&m_renderer, vLight, world, box), 1);
    EXPECT_EQ(m_pLog->Calls().size(), nCalls) << "fitting draws nothing and switches no target";
    // The scene is opened for the shadow map, whose pass draws. The blob's Begin above needs none,
    // since it computes a frustum and nothing else.
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    ASSERT_EQ(map.BeginFromPoint(&m_renderer, vLight, world, box), 1);
    ASSERT_EQ(map.EndFromPoint(&m_renderer), 1);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    // Compared byte for byte: both classes must run the same arithmetic on the same light, world
    // and box, and even a rounding difference fails.
    EXPECT_EQ(std::memcmp(blob.m_frustum.view.m, map.m_frustum.view.m, sizeof(CMatrix4)), 0);
    EXPECT_EQ(std::memcmp(blob.m_frustum.projection.m, map.m_frustum.projection.m, sizeof(CMatrix4)), 0);

    CMatrix4 camera;
    camera.SetLookAt(CVector3(3, 6, -8), CVector3(5, 0, 0), CVector3(0, 1, 0));
    // SetReceiverStage takes no camera argument, so the view has to be on the renderer first. The
    // expected texture matrix below is built from this same camera.
    ASSERT_EQ(m_renderer.SetTransform(D3DTS_VIEW, &camera), D3D_OK);
    ASSERT_EQ(blob.SetReceiverStage(&m_renderer), 1);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    const float tri[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    (void)m_renderer.SetVertexShader(D3DFVF_XYZ);
    ASSERT_EQ(m_renderer.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, tri, sizeof(tri[0])), D3D_OK);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    // The last draw is the triangle above; the earlier ones belong to the map's pass.
    const size_t k = m_pLog->DrawCount() - 1;
    const platform::d3d::CDeviceState& s = m_pLog->StateAtDraw(k).state;
    EXPECT_EQ(m_pLog->TexturesAtDraw(k)[0], blob.GetTexture()->m_pTexture);
    EXPECT_EQ(std::memcmp(&s.texture[0], ReceiverTextureMatrix(camera, blob.m_frustum).m, sizeof(CMatrix4)),
              0);
    // The triangle carries positions and no texture coordinates, so stage 0 must generate them
    // from the camera-space position and, with the flags below, divide by the third component.
    EXPECT_EQ(s.tss[0][D3DTSS_TEXCOORDINDEX], D3DTSS_TCI_CAMERASPACEPOSITION);
    EXPECT_EQ(s.tss[0][D3DTSS_TEXTURETRANSFORMFLAGS], static_cast<DWORD>(D3DTTFF_COUNT3 | D3DTTFF_PROJECTED));
    EXPECT_EQ(s.tss[0][D3DTSS_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(s.rs[D3DRS_ZFUNC], static_cast<DWORD>(D3DCMP_LESSEQUAL));
}

}  // namespace
