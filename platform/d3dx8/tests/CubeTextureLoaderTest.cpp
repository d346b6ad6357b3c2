// Cube maps from DDS files made here: every face lands in its own face with its own levels, a
// one-level file gets a built chain, and files that are no complete cube are refused without a
// texture left behind.
#include "../../d3d8/tests/D3DTestSupport.h"

#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/Formats.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/testing/TempInstallTree.h>

#include <kv/testing/ImageWriter.h>

#include <array>
#include <cstring>

using namespace d3dtest;

namespace {

constexpr size_t kCaps2Offset = 4 + 108;  // DDS magic, then the header's second caps word
// 0xFC00 is six bits, 0x400 to 0x8000, one for each face; 0x200 marks the file as a cube map.
constexpr uint32_t kCaps2Cube = 0x200, kCaps2AllFaces = 0xFC00;

// Face f's levels, flat colours: level i of face f is FaceColor(f, i).
uint32_t FaceColor(UINT f, UINT i) {
    // Red rises and blue falls by 0x20 per face, and green rises by 0x10 per level, so a misplaced
    // face or level changes the colour. Face 2, level 1 gives 0xFF6010B0. The steps are large
    // enough to show in 4-bit channels.
    return 0xFF000000u | (0x20u + 0x20u * f) << 16 | (0x10u * i) << 8 | (0xF0u - 0x20u * f);
}

// Builds a chain of square levels, halving the edge down to 1. DXT levels get the right size but
// stay zero-filled, so a test that uses them must write its own block bytes.
std::vector<kvcontent::CDdsLevel> FaceLevels(D3DFORMAT format, UINT f, UINT nEdge, UINT nLevels) {
    std::vector<kvcontent::CDdsLevel> levels;
    for (UINT i = 0, s = nEdge; i < nLevels; ++i, s = std::max(1u, s / 2)) {
        kvcontent::CDdsLevel l{s, s, std::string(platform::d3d::LevelBytes(format, s, s), '\0')};
        if (platform::d3d::IsDxtFormat(format)) {  // blocks are written by the caller
            levels.push_back(std::move(l));
            continue;
        }
        const std::vector<uint32_t> px(static_cast<size_t>(s) * s, FaceColor(f, i));
        EXPECT_TRUE(platform::d3d::EncodeFromArgb(format, px.data(), s, s,
                                                  reinterpret_cast<BYTE*>(l.bytes.data()),
                                                  platform::d3d::RowPitch(format, s)));
        levels.push_back(std::move(l));
    }
    return levels;
}

// Overwrites four bytes in place, low byte first as DDS stores its fields. The string must already
// reach at + 4.
void PutU32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string CubeDds(D3DFORMAT format, UINT nEdge, UINT nLevels) {
    std::array<std::vector<kvcontent::CDdsLevel>, 6> faces;
    for (UINT f = 0; f < 6; ++f) faces[f] = FaceLevels(format, f, nEdge, nLevels);
    return kvcontent::WriteCubeDds(format, faces);
}

// The same cube with its second caps word replaced and cut to nBytes (0 keeps every byte).
std::string WithCaps2(std::string file, uint32_t nCaps2, size_t nBytes = 0) {
    PutU32(file, kCaps2Offset, nCaps2);
    // Shortening the file lets a case drop the data of a face together with its flag bit, so that
    // header and size still agree.
    if (nBytes) file.resize(nBytes);
    return file;
}

// Gives each test a recording device and a temporary tree for its files. The audit in TearDown
// makes a test fail if it leaves a resource alive, so tests must release what they load.
class CubeLoader : public CDeviceTest {
protected:
    void SetUp() override {
        CDeviceTest::SetUp();
        D3DPRESENT_PARAMETERS pp = WindowedParams(8, 4);
        OpenDevice("record", pp, D3DCREATE_HARDWARE_VERTEXPROCESSING);
    }
    void TearDown() override {
        if (m_pDev) {
            // The audit needs the device, so it runs before the base class's TearDown. The null
            // check covers a SetUp that did not get as far as a device.
            EXPECT_EQ(platform::d3d::AuditResources(m_pDev).nLive, 0);
        }
        CDeviceTest::TearDown();
    }
    // Writes or replaces a file under Texture and returns the Windows path that the loader takes.
    std::string Put(const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(m_tree.WriteFile("Texture/" + name, bytes));
        return m_tree.WindowsRoot() + "\\Texture\\" + name;
    }
    // Reads one level of one face as tightly packed ARGB, whatever its format and pitch. The
    // failures inside are EXPECTs, because a function with a return value cannot use ASSERT.
    static std::vector<uint32_t> Texels(IDirect3DCubeTexture8* t, UINT f, UINT level) {
        D3DSURFACE_DESC d{};
        EXPECT_EQ(t->GetLevelDesc(level, &d), D3D_OK);
        D3DLOCKED_RECT lr{};
        EXPECT_EQ(t->LockRect(static_cast<D3DCUBEMAP_FACES>(f), level, &lr, nullptr, D3DLOCK_READONLY),
                  D3D_OK);
        std::vector<uint32_t> px(static_cast<size_t>(d.Width) * d.Height);
        EXPECT_TRUE(platform::d3d::DecodeToArgb(d.Format, static_cast<BYTE*>(lr.pBits),
                                                static_cast<UINT>(lr.Pitch), d.Width, d.Height, px.data()));
        EXPECT_EQ(t->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), level), D3D_OK);
        return px;
    }

    platform::testing::TempInstallTree m_tree;
};

TEST_F(CubeLoader, EveryFaceAndLevelLandsInPlace) {
    struct Case {
        D3DFORMAT format;
        // The third case separates the two rules: an edge of 4 would allow three levels, but the
        // file's two are kept. The second case has one file level and is extended to three: 4, 2,
        // 1.
        UINT nEdge, nFileLevels, nExpectLevels;
    };
    // A one-level file gets the whole chain; a file with mips keeps its own.
    const Case cases[] = {{D3DFMT_A8R8G8B8, 8, 4, 4},
                          {D3DFMT_X8R8G8B8, 4, 1, 3},
                          {D3DFMT_R5G6B5, 4, 2, 2},
                          {D3DFMT_A4R4G4B4, 2, 1, 2},
                          {D3DFMT_L8, 4, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "format " << c.format << ", " << c.nFileLevels << " file levels");
        const std::string path = Put("sky.dds", CubeDds(c.format, c.nEdge, c.nFileLevels));
        IDirect3DCubeTexture8* pCube = nullptr;
        ASSERT_EQ(D3DXCreateCubeTextureFromFileA(m_pDev, path.c_str(), &pCube), D3D_OK);
        ASSERT_NE(pCube, nullptr);
        ASSERT_EQ(pCube->GetLevelCount(), c.nExpectLevels);
        D3DSURFACE_DESC d{};
        ASSERT_EQ(pCube->GetLevelDesc(0, &d), D3D_OK);
        EXPECT_EQ(d.Format, c.format);
        EXPECT_EQ(d.Width, c.nEdge);
        EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
        for (UINT f = 0; f < 6; ++f)
            for (UINT i = 0; i < c.nExpectLevels; ++i) {
                // A built level of a flat face is that face's top colour.
                const uint32_t want = FaceColor(f, i < c.nFileLevels ? i : 0);
                uint32_t stored = 0;
                BYTE b[4] = {};
                // The expected colour takes the same trip through the format as the texels, so
                // lost bits or a reduction to luminance do not count as errors. Encoding and
                // decoding themselves are therefore not judged here.
                ASSERT_TRUE(platform::d3d::EncodeFromArgb(c.format, &want, 1, 1, b, 4));
                ASSERT_TRUE(platform::d3d::DecodeToArgb(c.format, b, 4, 1, 1, &stored));
                for (uint32_t px : Texels(pCube, f, i))
                    ASSERT_EQ(px, stored) << "face " << f << " level " << i;
            }
        // A count of zero shows that the caller held the last reference and the loader kept none.
        EXPECT_EQ(pCube->Release(), 0u);
    }
}

TEST_F(CubeLoader, CompressedFacesAreCopiedByteForByte) {
    std::string file = CubeDds(D3DFMT_DXT1, 8, 2);
    // Distinct block bytes per face so a swapped face shows.
    const size_t nFace =
        platform::d3d::LevelBytes(D3DFMT_DXT1, 8, 8) + platform::d3d::LevelBytes(D3DFMT_DXT1, 4, 4);
    // A DXT1 face takes 32 bytes for 8 x 8 and 8 bytes for 4 x 4, 40 in all, and the faces follow
    // one another after the 128 header bytes. Face 2 thus starts at 128 + 80, with bytes counting
    // up from 32.
    for (size_t f = 0; f < 6; ++f)
        for (size_t i = 0; i < nFace; ++i) file[128 + f * nFace + i] = static_cast<char>(f * 16 + i % 16);
    const std::string path = Put("dxt.dds", file);
    IDirect3DCubeTexture8* pCube = nullptr;
    ASSERT_EQ(D3DXCreateCubeTextureFromFileA(m_pDev, path.c_str(), &pCube), D3D_OK);
    ASSERT_EQ(pCube->GetLevelCount(), 2u);
    for (UINT f = 0; f < 6; ++f) {
        D3DLOCKED_RECT lr{};
        ASSERT_EQ(pCube->LockRect(static_cast<D3DCUBEMAP_FACES>(f), 0, &lr, nullptr, D3DLOCK_READONLY),
                  D3D_OK);
        // 16 bytes are the first row of blocks in level 0, two blocks of 8 bytes. Staying within
        // one row keeps the comparison independent of the pitch.
        EXPECT_EQ(std::memcmp(lr.pBits, file.data() + 128 + f * nFace, 16), 0) << "face " << f;
        ASSERT_EQ(pCube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), 0), D3D_OK);
    }
    EXPECT_EQ(pCube->Release(), 0u);
}

TEST_F(CubeLoader, WhatIsNoCompleteCubeIsRefused) {
    const std::string cube = CubeDds(D3DFMT_A8R8G8B8, 4, 1);
    const size_t nFace = 4 * 4 * 4;
    // Fixes the layout the cases below rely on: 128 header bytes plus six faces of 64 bytes, 512
    // in all.
    ASSERT_EQ(cube.size(), 128 + 6 * nFace);
    // Six faces of 4 x 2 texels, 32 bytes each, with complete cube flags: the shape of the faces
    // is the one thing wrong.
    std::string nonSquare = kvcontent::WriteDds(D3DFMT_A8R8G8B8, {{4, 2, std::string(32, '\0')}});
    PutU32(nonSquare, kCaps2Offset, kCaps2Cube | kCaps2AllFaces);
    for (int f = 1; f < 6; ++f) nonSquare += std::string(32, '\0');
    // The cases vary one property of a file at a time. For five faces the last flag bit is cleared
    // and the file cut to 128 + 5 * 64 = 448 bytes, so the refusal must come from the absent face
    // and not from truncated data.
    const std::pair<const char*, std::string> cases[] = {
        {"a flat DDS", kvcontent::WriteDds(D3DFMT_A8R8G8B8, FaceLevels(D3DFMT_A8R8G8B8, 0, 4, 1))},
        {"five faces", WithCaps2(cube, kCaps2Cube | (kCaps2AllFaces & ~0x8000u), 128 + 5 * nFace)},
        {"cube flag without faces", WithCaps2(cube, kCaps2Cube)},
        {"a volume", WithCaps2(cube, kCaps2Cube | kCaps2AllFaces | 0x200000)},
        {"last face one byte short", cube.substr(0, cube.size() - 1)},
        {"faces not square", nonSquare},
        {"a BMP", kvcontent::WriteBmp24(2, 2, std::vector<uint32_t>(4, 0xFF00FF00u))},
        {"empty", ""},
    };
    for (const auto& [szWhat, bytes] : cases) {
        const std::string path = Put("bad.dds", bytes);
        // Starts as a non-null pointer that must never be used as a texture; the loader has to
        // clear it even though it fails.
        IDirect3DCubeTexture8* pCube = reinterpret_cast<IDirect3DCubeTexture8*>(this);
        EXPECT_EQ(D3DXCreateCubeTextureFromFileA(m_pDev, path.c_str(), &pCube), D3DXERR_INVALIDDATA)
            << szWhat;
        EXPECT_EQ(pCube, nullptr) << szWhat;
        // Checked after each file and not just in TearDown, so a leaked texture is reported with
        // the case that caused it.
        EXPECT_EQ(platform::d3d::AuditResources(m_pDev).nLive, 0) << szWhat;
    }
    IDirect3DCubeTexture8* pCube = nullptr;
    EXPECT_EQ(D3DXCreateCubeTextureFromFileA(m_pDev, (m_tree.WindowsRoot() + "\\Texture\\none.dds").c_str(),
                                             &pCube),
              D3DXERR_INVALIDDATA);
    // A null path is an invalid call, while a path that leads to no file counts as invalid data.
    EXPECT_EQ(D3DXCreateCubeTextureFromFileA(m_pDev, nullptr, &pCube), D3DERR_INVALIDCALL);

    // The flat loader refuses a cube file rather than reading face 0 alone.
    IDirect3DTexture8* pFlat = nullptr;
    EXPECT_EQ(
        D3DXCreateTextureFromFileA(m_pDev, Put("cube.dds", CubeDds(D3DFMT_A8R8G8B8, 4, 1)).c_str(), &pFlat),
        D3DXERR_INVALIDDATA);
    EXPECT_EQ(pFlat, nullptr);
}

}  // namespace
