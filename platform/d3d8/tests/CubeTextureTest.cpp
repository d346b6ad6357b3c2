// Cube textures on the recording backend: creation checks, six independent faces with their own
// locks and mip chains, face surfaces that keep the cube alive, binding, and Reset's rule for a
// default-pool cube.
#include "D3DTestSupport.h"

#include <kv/d3d8/CallLog.h>

#include <cstring>

using namespace d3dtest;
using namespace platform::d3d;

namespace {

class RecordCube : public CDeviceTest {
protected:
    void SetUp() override {
        CDeviceTest::SetUp();
        m_pp = WindowedParams(16, 16);
        OpenDevice("record", m_pp, D3DCREATE_HARDWARE_VERTEXPROCESSING);
    }

    D3DPRESENT_PARAMETERS m_pp{};
};

TEST_F(RecordCube, CreationRefusesImpossibleCubes) {
    struct Case {
        const char* szWhat;
        UINT nEdge, nLevels;
        DWORD usage;
        D3DFORMAT format;
        D3DPOOL pool;
    };
    const Case cases[] = {
        {"edge 0", 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {"edge past 8192", 8193, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {"more levels than the chain", 8, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {"not a texture format", 8, 1, 0, D3DFMT_D16, D3DPOOL_MANAGED},
        {"render target", 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT},
        {"compressed edge not a multiple of 4", 6, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED},
        {"unknown pool", 8, 1, 0, D3DFMT_A8R8G8B8, static_cast<D3DPOOL>(9)},
    };
    for (const Case& c : cases) {
        IDirect3DCubeTexture8* p = reinterpret_cast<IDirect3DCubeTexture8*>(this);  // must be cleared
        EXPECT_EQ(m_pDev->CreateCubeTexture(c.nEdge, c.nLevels, c.usage, c.format, c.pool, &p),
                  D3DERR_INVALIDCALL)
            << c.szWhat;
        EXPECT_EQ(p, nullptr) << c.szWhat;
        EXPECT_EQ(TakeReports().size(), 1u) << c.szWhat;
    }
    EXPECT_EQ(m_pDev->CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeReports().size(), 1u);
    EXPECT_EQ(AuditResources(m_pDev).nLive, 0);
}

TEST_F(RecordCube, FacesAndLevelsLockIndependently) {
    IDirect3DCubeTexture8* pCube = nullptr;
    ASSERT_EQ(m_pDev->CreateCubeTexture(8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pCube), D3D_OK);
    EXPECT_EQ(pCube->GetType(), D3DRTYPE_CUBETEXTURE);
    ASSERT_EQ(pCube->GetLevelCount(), 4u);  // 8, 4, 2, 1
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(pCube->GetLevelDesc(2, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 2u);
    EXPECT_EQ(desc.Height, 2u);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(pCube->GetLevelDesc(4, &desc), D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeReports().size(), 1u);

    // Every face level holds its own pixels: write a distinct value into each.
    for (DWORD f = 0; f < 6; ++f)
        for (UINT l = 0; l < 4; ++l) {
            D3DLOCKED_RECT lr{};
            ASSERT_EQ(pCube->LockRect(static_cast<D3DCUBEMAP_FACES>(f), l, &lr, nullptr, 0), D3D_OK);
            EXPECT_EQ(lr.Pitch, static_cast<INT>((8u >> l) * 4));
            const uint32_t v = 0xFF000000u | f << 8 | l;
            for (UINT y = 0; y < (8u >> l); ++y)
                for (UINT x = 0; x < (8u >> l); ++x)
                    std::memcpy(static_cast<BYTE*>(lr.pBits) + y * lr.Pitch + x * 4, &v, 4);
            ASSERT_EQ(pCube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), l), D3D_OK);
        }

    // Two faces locked at once; the same face level twice is refused.
    D3DLOCKED_RECT a{}, b{};
    ASSERT_EQ(pCube->LockRect(D3DCUBEMAP_FACE_POSITIVE_Y, 0, &a, nullptr, 0), D3D_OK);
    ASSERT_EQ(pCube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 0, &b, nullptr, 0), D3D_OK);
    EXPECT_NE(a.pBits, b.pBits);
    D3DLOCKED_RECT c{};
    EXPECT_EQ(pCube->LockRect(D3DCUBEMAP_FACE_POSITIVE_Y, 0, &c, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(AuditResources(m_pDev).nOutstandingLocks, 2);
    ASSERT_EQ(pCube->UnlockRect(D3DCUBEMAP_FACE_POSITIVE_Y, 0), D3D_OK);
    ASSERT_EQ(pCube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 0), D3D_OK);
    EXPECT_EQ(pCube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Y, 0), D3DERR_INVALIDCALL);  // not locked
    EXPECT_EQ(TakeReports().size(), 2u);

    // A rectangle lock points at its first texel; outside the level and past face 5 are refused.
    const RECT r{3, 2, 5, 4};
    ASSERT_EQ(pCube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &a, &r, 0), D3D_OK);
    uint32_t v = 0;
    std::memcpy(&v, a.pBits, 4);
    EXPECT_EQ(v, 0xFF000500u);
    ASSERT_EQ(pCube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0), D3D_OK);
    const RECT outside{0, 0, 5, 5};
    EXPECT_EQ(pCube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 1, &a, &outside, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(pCube->LockRect(static_cast<D3DCUBEMAP_FACES>(6), 0, &a, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(pCube->LockRect(D3DCUBEMAP_FACE_POSITIVE_X, 4, &a, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeReports().size(), 3u);
    EXPECT_EQ(AuditResources(m_pDev).nOutstandingLocks, 0);

    // A face surface reads that face's level, and keeps the cube alive after the caller's release.
    IDirect3DSurface8* pFace = nullptr;
    ASSERT_EQ(pCube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_X, 1, &pFace), D3D_OK);
    EXPECT_EQ(pCube->GetCubeMapSurface(D3DCUBEMAP_FACE_NEGATIVE_X, 4, &pFace), D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeReports().size(), 1u);
    EXPECT_EQ(pCube->Release(), 1u);  // the surface still holds the cube
    EXPECT_EQ(AuditResources(m_pDev).nLive, 1);
    ASSERT_EQ(pFace->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Width, 4u);
    std::vector<uint32_t> argb;
    UINT w = 0, h = 0;
    ASSERT_TRUE(ReadSurfacePixels(pFace, argb, w, h));
    ASSERT_EQ(argb.size(), 16u);
    for (uint32_t p : argb) EXPECT_EQ(p, 0xFF000101u);
    pFace->Release();
    EXPECT_EQ(AuditResources(m_pDev).nLive, 0);
}

TEST_F(RecordCube, BindsLikeATextureAndKeepsResetsRule) {
    IDirect3DCubeTexture8* pCube = nullptr;
    ASSERT_EQ(m_pDev->CreateCubeTexture(4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &pCube), D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(3, pCube), D3D_OK);
    IDirect3DBaseTexture8* pBound = nullptr;
    ASSERT_EQ(m_pDev->GetTexture(3, &pBound), D3D_OK);
    EXPECT_EQ(pBound, static_cast<IDirect3DBaseTexture8*>(pCube));
    pBound->Release();

    // A draw while a bound face is locked is refused; after the unlock it is recorded with the cube.
    D3DLOCKED_RECT lr{};
    ASSERT_EQ(pCube->LockRect(D3DCUBEMAP_FACE_POSITIVE_Z, 0, &lr, nullptr, 0), D3D_OK);
    const CVertexRhw v[3] = {
        {0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {8, 0, 0, 1, 0xFFFFFFFF, 1, 0}, {0, 8, 0, 1, 0xFFFFFFFF, 0, 1}};
    ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwTex1), D3D_OK);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    EXPECT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(CVertexRhw)), D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeReports().size(), 1u);
    ASSERT_EQ(pCube->UnlockRect(D3DCUBEMAP_FACE_POSITIVE_Z, 0), D3D_OK);
    EXPECT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, v, sizeof(CVertexRhw)), D3D_OK);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    const CCallLog* pLog = GetCallLog(m_pDev);
    ASSERT_NE(pLog, nullptr);
    ASSERT_EQ(pLog->DrawCount(), 1u);
    EXPECT_EQ(pLog->TexturesAtDraw(0)[3], static_cast<IDirect3DBaseTexture8*>(pCube));

    // A default-pool cube is a live default-pool resource: Reset waits for its release.
    ASSERT_EQ(m_pDev->SetTexture(3, nullptr), D3D_OK);
    EXPECT_EQ(m_pDev->Reset(&m_pp), D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeReports().size(), 1u);
    EXPECT_EQ(pCube->Release(), 0u);
    EXPECT_EQ(m_pDev->Reset(&m_pp), D3D_OK);
}

}  // namespace
