// The texture cache on the recording device: names are found again in any letter case, indices
// close up after a removal, only the plain loader sees packed files, failures leave no entry,
// and a second thread can fill the same manager while the main thread loads and draws.
#include <kv/base/HResult.h>
#include <kv/fs/CurrentDir.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <kv/testing/ImageWriter.h>
#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/RecordRenderer.h"

namespace {

using TextureCache = texture_test::RecordRendererFixture<datafs_test::InstallFixture>;
using datafs_test::ExistsByName;

// The tests write their files under Texture and load them by bare name, so this index has to
// select that folder.
constexpr int kTextureFolder = 2;

std::string Bmp(uint32_t dwColor) {
    return kvcontent::WriteBmp24(2, 2, std::vector<uint32_t>(4, dwColor));
}

// A 2 x 2 cube map, each face one colour.
std::string CubeDds() {
    // The faces follow the order of D3DCUBEMAP_FACES, so index 5 is the negative z face.
    std::array<std::vector<kvcontent::CDdsLevel>, 6> faces;
    for (uint32_t f = 0; f < 6; ++f) {
        // The face number goes into the red channel to tell the faces apart: face 5 gives 5 * 40 =
        // 200 = 0xC8, hence 0xFFC80000.
        const uint32_t c = 0xFF000000u | (f * 40) << 16;
        std::string bytes;
        // Each of the four pixels is written low byte first, so 0xFFC80000 becomes 00 00 C8 FF.
        // The face has one level of 16 bytes.
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((c >> (8 * k)) & 0xFF));
        faces[f].push_back({2, 2, bytes});
    }
    return kvcontent::WriteCubeDds(D3DFMT_A8R8G8B8, faces);
}

TEST_F(TextureCache, SameNameInOtherCaseLoadsOnce) {
    ASSERT_TRUE(m_tree.WriteFile("Texture/Wall.bmp", Bmp(0xFF102030u)));
    ASSERT_TRUE(m_tree.WriteFile("Texture/Floor.bmp", Bmp(0xFF405060u)));
    Install();
    SetCurrentDataFolder(kTextureFolder);
    std::unique_ptr<CTextureManager> pManager(CreateTextureManager());
    ASSERT_NE(pManager, nullptr);

    // The loaders return the entry's index, so the first texture gives 0 and a negative result
    // means failure.
    EXPECT_EQ(pManager->LoadTexture(&m_renderer, "Wall.bmp"), 0);
    // The count is taken after the first load; a later request served from the cache must not move
    // it.
    const size_t nCreated = Calls("CreateTexture");
    EXPECT_EQ(pManager->LoadTexture(&m_renderer, "WALL.BMP"), 0);
    EXPECT_EQ(pManager->LoadTextureEx(&m_renderer, "wall.bmp", -1, -1, 0, -1, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                      -1, -1),
              0);  // the name is the key, whatever the parameters
    EXPECT_EQ(Calls("CreateTexture"), nCreated);
    // A new name does use the parameters: the 2 x 2 picture is stored as 4 x 4 with one level in
    // system memory, and it gets the next index.
    EXPECT_EQ(pManager->LoadTextureEx(&m_renderer, "Floor.bmp", 4, 4, 0, 1, D3DFMT_A8R8G8B8,
                                      D3DPOOL_SYSTEMMEM, -1, -1),
              1);
    EXPECT_EQ(pManager->GetCount(), 2);
    EXPECT_EQ(pManager->FindIndex("fLoOr.BmP"), 1);
    EXPECT_EQ(pManager->FindTexture("WALL.bmp"), pManager->GetTexture(0));
    // A name that is not in the cache gives null from FindTexture but -1 from FindIndex, and
    // neither call loads it.
    EXPECT_EQ(pManager->FindTexture("Ceiling.bmp"), nullptr);
    EXPECT_EQ(pManager->FindIndex("Ceiling.bmp"), -1);

    int nPool = -1;
    std::string name, directory;
    ASSERT_TRUE(pManager->DescribeEntry(0, nPool, name, directory));
    EXPECT_EQ(nPool, static_cast<int>(D3DPOOL_MANAGED));
    // The entry keeps the spelling of the first load, though later requests used other letter
    // cases.
    EXPECT_EQ(name, "Wall.bmp");
    // The entry also remembers the directory that was current for the thread when it was loaded.
    EXPECT_EQ(directory, platform::fs::GetThreadDirectory());
    ASSERT_TRUE(pManager->DescribeEntry(1, nPool, name, directory));
    EXPECT_EQ(nPool, static_cast<int>(D3DPOOL_SYSTEMMEM));
    D3DSURFACE_DESC desc{};
    // GetTexture hands out the base type. The cast is valid because this entry was made as a flat
    // texture, not a cube.
    ASSERT_EQ(static_cast<CTexture*>(pManager->GetTexture(1))->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
}

TEST_F(TextureCache, RemovalClosesUpAndOutOfRangeIsNull) {
    Install();
    std::unique_ptr<CTextureManager> pManager(CreateTextureManager());
    std::vector<CBaseTexture*> textures;
    for (int i = 0; i < 5; ++i) {
        // The wrapper is allocated and never deleted here, because AddEntry hands it over to the
        // manager.
        auto* pTexture = new CTexture();
        ASSERT_EQ(m_renderer.CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pTexture), D3D_OK);
        const std::string name = "T" + std::to_string(i);
        // A new entry goes at the end, so its index equals the number of entries before it.
        EXPECT_EQ(pManager->AddEntry(pTexture, D3DPOOL_MANAGED, name.c_str(), nullptr), i);
        textures.push_back(pTexture);
    }
    // Removing T2 moves T3 from 3 to 2 and T4 from 4 to 3. An index kept from before a removal may
    // therefore name another texture, while looking up by name stays right.
    EXPECT_TRUE(pManager->RemoveTexture(2));
    EXPECT_EQ(pManager->GetTexture(2), textures[3]);
    EXPECT_EQ(pManager->FindIndex("T3"), 2);
    EXPECT_EQ(pManager->FindIndex("T2"), -1);
    EXPECT_EQ(pManager->GetCount(), 4);

    EXPECT_EQ(pManager->GetTexture(-1), nullptr);
    // Index 4 was T4 before the removal; with four entries left the valid range is 0 to 3.
    EXPECT_EQ(pManager->GetTexture(4), nullptr);
    EXPECT_FALSE(pManager->RemoveTexture(-1));
    EXPECT_FALSE(pManager->RemoveTexture(4));
    // GetTexture(-1) binds nothing.
    EXPECT_EQ(m_renderer.SetTexture(0, pManager->GetTexture(-1)), D3D_OK);

    // This shows that the audit does count the textures, so that the zero after Clear means they
    // were released.
    EXPECT_GT(platform::d3d::AuditResources(Dev()).nLive, 0);
    pManager->Clear();
    EXPECT_EQ(pManager->GetCount(), 0);
    // In an empty manager even index 0 is out of range.
    EXPECT_FALSE(pManager->RemoveTexture(0));
    EXPECT_EQ(platform::d3d::AuditResources(Dev()).nLive, 0);
}

TEST_F(TextureCache, OnlyThePlainLoaderSeesPackedFiles) {
    WritePack("Texture/textures.fpk", {{"Packed.bmp", Bmp(0xFF00FF00u)}, {"PackedSky.dds", CubeDds()}});
    ASSERT_TRUE(m_tree.WriteFile("Texture/LooseSky.dds", CubeDds()));  // the same bytes on disk
    Install();
    SetCurrentDataFolder(kTextureFolder);
    std::unique_ptr<CTextureManager> pManager(CreateTextureManager());

    // The extended loader and the cube loader look only for files on disk, so a name found solely
    // in the pack gives -1 and no entry.
    EXPECT_EQ(pManager->LoadTextureEx(&m_renderer, "Packed.bmp", -1, -1, 0, -1, D3DFMT_UNKNOWN,
                                      D3DPOOL_MANAGED, -1, -1),
              -1);
    EXPECT_EQ(pManager->LoadCubeTexture(&m_renderer, "PackedSky.dds"), -1);
    EXPECT_FALSE(ExistsByName("PackedSky.dds"));  // never extracted
    EXPECT_EQ(pManager->GetCount(), 0);
    // This is the first entry, at index 0, so the two failures above left no gap behind.
    EXPECT_EQ(pManager->LoadTexture(&m_renderer, "Packed.bmp"), 0);
    EXPECT_FALSE(ExistsByName("Packed.bmp"));  // the extracted copy went with the load
    // The texture stays usable after the extracted file is gone, since its pixels were copied into
    // the device's texture during the load.
    EXPECT_NE(pManager->GetTexture(0), nullptr);
    // The packed cube's bytes are a good cube: loose, they load.
    EXPECT_EQ(pManager->LoadCubeTexture(&m_renderer, "LooseSky.dds"), 1);
    EXPECT_EQ(pManager->GetCount(), 2);
}

TEST_F(TextureCache, CubeTexturesLoadLooseAndShareTheNameKey) {
    ASSERT_TRUE(m_tree.WriteFile("Texture/Sky.dds", CubeDds()));
    ASSERT_TRUE(m_tree.WriteFile("Texture/Wall.bmp", Bmp(0xFF102030u)));
    Install();
    SetCurrentDataFolder(kTextureFolder);
    std::unique_ptr<CTextureManager> pManager(CreateTextureManager());

    ASSERT_EQ(pManager->LoadCubeTexture(&m_renderer, "Sky.dds"), 0);
    CBaseTexture* pSky = pManager->GetTexture(0);
    ASSERT_NE(pSky, nullptr);
    // The kind tells which wrapper stands behind the base pointer. The cast to CCubeTexture below
    // relies on it.
    EXPECT_EQ(pSky->m_nKind, TEXTUREKIND_CUBE);
    ASSERT_NE(pSky->m_pTexture, nullptr);
    EXPECT_EQ(pSky->m_pTexture->GetType(), D3DRTYPE_CUBETEXTURE);
    int nPool = -1;
    std::string name, directory;
    ASSERT_TRUE(pManager->DescribeEntry(0, nPool, name, directory));
    EXPECT_EQ(nPool, static_cast<int>(D3DPOOL_MANAGED));
    EXPECT_EQ(directory, platform::fs::GetThreadDirectory());
    D3DLOCKED_RECT locked{};
    auto* pCube = static_cast<CCubeTexture*>(pSky)->GetD3DCubeTexture();
    // The last face is checked because its colour can only be right if the five faces before it
    // were read with the correct size.
    ASSERT_EQ(pCube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*static_cast<uint32_t*>(locked.pBits), 0xFFC80000u);  // face 5
    ASSERT_EQ(pCube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0), D3D_OK);

    // The name is the key whatever the loader: the cube comes back from the plain loader too.
    const size_t nCubes = Calls("CreateCubeTexture");
    // The plain loader can thus return the index of a cube, so a caller that needs a flat texture
    // must check the kind before casting.
    EXPECT_EQ(pManager->LoadTexture(&m_renderer, "SKY.DDS"), 0);
    EXPECT_EQ(pManager->LoadCubeTexture(&m_renderer, "sky.dds"), 0);
    EXPECT_EQ(Calls("CreateCubeTexture"), nCubes);
    // A flat image is no cube, and a missing file is nothing.
    EXPECT_EQ(pManager->LoadCubeTexture(&m_renderer, "Wall.bmp"), -1);
    EXPECT_EQ(pManager->LoadCubeTexture(&m_renderer, "Missing.dds"), -1);
    // Both failed loads left the cache as it was, with the sky as its only entry.
    EXPECT_EQ(pManager->GetCount(), 1);
    // A cube binds like any texture.
    EXPECT_EQ(m_renderer.SetTexture(1, pSky), D3D_OK);
    IDirect3DBaseTexture8* pBound = nullptr;
    ASSERT_EQ(Dev()->GetTexture(1, &pBound), D3D_OK);
    EXPECT_EQ(pBound, pSky->m_pTexture);
    // The device's GetTexture added a reference, and it must be given back or the cube would
    // outlive the manager.
    if (pBound) pBound->Release();
    ASSERT_EQ(m_renderer.SetTexture(1, nullptr), D3D_OK);
    // A wrapper that holds no cube has no level to describe, and creating one without a renderer
    // fails even though the file exists.
    CCubeTexture empty;
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(empty.GetLevelDesc(0, &desc), E_FAIL);
    EXPECT_EQ(empty.CreateFromFile(nullptr, "Sky.dds"), E_FAIL);
}

TEST_F(TextureCache, FilesThatAreNoTextureLeaveNoEntry) {
    // The text starts with the two letters of a bitmap file but has no proper header, so the file
    // is found and fails only when it is decoded.
    ASSERT_TRUE(m_tree.WriteFile("Texture/Broken.bmp", "BM not really"));
    Install();
    SetCurrentDataFolder(kTextureFolder);
    std::unique_ptr<CTextureManager> pManager(CreateTextureManager());
    EXPECT_EQ(pManager->LoadTexture(&m_renderer, "Missing.bmp"), -1);
    EXPECT_EQ(pManager->LoadTexture(&m_renderer, "Broken.bmp"), -1);
    EXPECT_EQ(pManager->LoadTexture(&m_renderer, nullptr), -1);
    EXPECT_EQ(pManager->GetCount(), 0);
    // A failed load must release whatever it had begun to make, not just leave out the entry.
    EXPECT_EQ(platform::d3d::AuditResources(Dev()).nLive, 0);
}

TEST_F(TextureCache, SurfaceLevelNeedsAWrapper) {
    Install();
    CTexture texture;
    // Two levels are asked for, 4 x 4 and 2 x 2, so level 1 exists and can be fetched below.
    ASSERT_EQ(m_renderer.CreateTexture(4, 4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    EXPECT_EQ(texture.GetSurfaceLevel(0, nullptr), E_FAIL);
    CSurface surface;
    EXPECT_EQ(texture.GetSurfaceLevel(1, &surface), D3D_OK);
    EXPECT_NE(surface.m_pSurface, nullptr);
    CTexture empty;
    // The surface wrapper is a good one here; the failure comes from the texture, which has
    // nothing to take a level from.
    EXPECT_EQ(empty.GetSurfaceLevel(0, &surface), E_FAIL);
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(empty.GetLevelDesc(0, &desc), E_FAIL);
}

TEST_F(TextureCache, SecondThreadFillsTheManagerWhileTheMainThreadDraws) {
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(m_tree.WriteFile("Texture/Main" + std::to_string(i) + ".bmp", Bmp(0xFF000000u + i)));
    Install();
    SetCurrentDataFolder(kTextureFolder);
    std::unique_ptr<CTextureManager> pManager(CreateTextureManager());
    // The current directory belongs to a thread, so it is read here on the main thread and handed
    // to the loader through the capture.
    const std::string folder = platform::fs::GetThreadDirectory();

    CVertexBuffer vb;
    // The captures are references, so the manager, the buffer and the folder must outlive the
    // thread. The loader makes no assertions: a texture that could not be made is skipped and
    // shows up afterwards as a count below 16.
    std::thread loader([&] {
        platform::fs::SetThreadDirectory(folder);
        for (int i = 0; i < 8; ++i) {
            auto* pTexture = new CTexture();
            if (FAILED(m_renderer.CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pTexture))) {
                // The manager has not taken this wrapper over yet, so the loader itself has to
                // delete it.
                delete pTexture;
                continue;
            }
            D3DLOCKED_RECT locked{};
            if (SUCCEEDED(pTexture->LockRect(0, &locked, nullptr, 0))) {
                // Rows are found through Pitch, because a row in memory may be longer than the 2 *
                // 4 = 8 bytes of its pixels.
                for (int y = 0; y < 2; ++y)
                    for (int x = 0; x < 2; ++x)
                        reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
                            0xFFABCDEFu;
                (void)pTexture->UnlockRect(0);
            }
            // The texture is added only after its pixels are written, because the main thread may
            // draw an entry as soon as the manager lists it.
            const std::string name = "Made" + std::to_string(i);
            (void)pManager->AddEntry(pTexture, D3DPOOL_MANAGED, name.c_str(), nullptr);
        }
        // The vertex buffer is not shared through the manager, so the main thread must not use it
        // before the join.
        if (SUCCEEDED(m_renderer.CreateVertexBuffer(3 * 16, 0, 66, D3DPOOL_MANAGED, &vb))) {
            BYTE* p = nullptr;
            if (SUCCEEDED(vb.Lock(0, 0, &p, 0))) {
                std::memset(p, 0, 3 * 16);
                (void)vb.Unlock();
            }
        }
    });
    const float vertices[4 * 3] = {};
    ASSERT_EQ(m_renderer.SetVertexShader(66), D3D_OK);
    for (int i = 0; i < 8; ++i) {
        const std::string name = "Main" + std::to_string(i) + ".bmp";
        // The two threads add entries in no fixed order, so only the sign can be checked: Main3
        // may land anywhere from 3 to 11, depending on how many of the loader's eight came first.
        EXPECT_GE(pManager->LoadTexture(&m_renderer, name.c_str()), 0);
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        // The count is read again on each pass, so entries that arrive during the loop are drawn
        // as well. Nothing is removed meanwhile, so the indices already seen stay valid.
        for (int k = 0; k < pManager->GetCount(); ++k) {
            ASSERT_EQ(m_renderer.SetTexture(0, pManager->GetTexture(k)), D3D_OK);
            ASSERT_EQ(m_renderer.DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 16), D3D_OK);
        }
        ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    }
    // After the join the loader's writes are visible here, and the buffer and the number of
    // entries no longer change.
    loader.join();

    // The next frame draws every texture and the buffer made on the other thread.
    EXPECT_EQ(pManager->GetCount(), 16);
    // Emptying the log makes draw k of the next frame belong to entry k, which the comparison
    // below depends on.
    m_pLog->Clear();
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    ASSERT_EQ(m_renderer.SetStreamSource(0, &vb, 16), D3D_OK);
    for (int k = 0; k < pManager->GetCount(); ++k) {
        ASSERT_EQ(m_renderer.SetTexture(0, pManager->GetTexture(k)), D3D_OK);
        ASSERT_EQ(m_renderer.DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    }
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    // Eight loaded and eight made textures give 16 draws. The test stops here otherwise, because
    // the loop reads the log by index.
    ASSERT_EQ(m_pLog->DrawCount(), 16u);
    for (size_t k = 0; k < 16; ++k)
        EXPECT_EQ(m_pLog->TexturesAtDraw(k)[0], pManager->GetTexture(static_cast<int>(k))->m_pTexture);
    // Where the loader's last texture landed depends on the timing of the threads, so it is looked
    // up by name.
    const int nMade = pManager->FindIndex("Made7");
    ASSERT_GE(nMade, 0);
    D3DLOCKED_RECT locked{};
    auto* pMade = static_cast<CTexture*>(pManager->GetTexture(nMade));
    ASSERT_EQ(pMade->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // The colour written on the other thread must still be there after being drawn from this one.
    EXPECT_EQ(*static_cast<uint32_t*>(locked.pBits), 0xFFABCDEFu);
    ASSERT_EQ(pMade->UnlockRect(0), D3D_OK);
    // The device keeps references to what is bound, so the texture and the buffer are unbound
    // before the manager and vb are destroyed.
    ASSERT_EQ(m_renderer.SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(Dev()->SetStreamSource(0, nullptr, 0), D3D_OK);
}

}  // namespace
