// Texture files made by our own writer load with the expected size, format, levels and texels;
// damaged files are refused; a saved surface reads back as the same pixels.
#include "../../d3d8/tests/D3DTestSupport.h"

#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/Formats.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/testing/TempInstallTree.h>

#include <kv/testing/ImageWriter.h>

#include <cstring>
#include <functional>

using namespace d3dtest;
using platform::d3d::DecodeToArgb;
using platform::d3d::EncodeFromArgb;

namespace {

// Each test gets a recording device with an 8 x 4 back buffer and a temporary tree for its image
// files. TearDown audits the device before the base class ends it, so a texture that a test
// forgets to release, or that a failed load leaves behind, makes the test fail.
class TextureLoader : public CDeviceTest {
protected:
    void SetUp() override {
        CDeviceTest::SetUp();
        D3DPRESENT_PARAMETERS pp = WindowedParams(8, 4);
        OpenDevice("record", pp, D3DCREATE_HARDWARE_VERTEXPROCESSING);
    }
    void TearDown() override {
        if (m_pDev) {
            EXPECT_EQ(platform::d3d::AuditResources(m_pDev).nLive, 0);
        }
        CDeviceTest::TearDown();
    }
    // Stores the bytes under Texture, replacing an earlier file of the same name, and returns the
    // Windows path for the loader.
    std::string Put(const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(m_tree.WriteFile("Texture/" + name, bytes));
        return m_tree.WindowsRoot() + "\\Texture\\" + name;
    }
    // All texels of a level as ARGB.
    static std::vector<uint32_t> Texels(IDirect3DTexture8* t, UINT level) {
        // Size, format and pitch come from the texture itself, so the result is w * h packed
        // pixels for whatever the loader created.
        D3DSURFACE_DESC d{};
        EXPECT_EQ(t->GetLevelDesc(level, &d), D3D_OK);
        D3DLOCKED_RECT lr{};
        EXPECT_EQ(t->LockRect(level, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<uint32_t> px(static_cast<size_t>(d.Width) * d.Height);
        EXPECT_TRUE(DecodeToArgb(d.Format, static_cast<BYTE*>(lr.pBits), static_cast<UINT>(lr.Pitch), d.Width,
                                 d.Height, px.data()));
        EXPECT_EQ(t->UnlockRect(level), D3D_OK);
        return px;
    }

    platform::testing::TempInstallTree m_tree;
};

// What a format keeps of a colour.
uint32_t Stored(D3DFORMAT f, uint32_t c) {
    // Four bytes hold one texel of the uncompressed formats used here but not a DXT block, which
    // takes at least 8, so DXT formats must not be passed in. A failed conversion returns a marker
    // colour that the comparison then rejects.
    BYTE b[4] = {};
    uint32_t out = 0;
    if (!EncodeFromArgb(f, &c, 1, 1, b, 4) || !DecodeToArgb(f, b, 4, 1, 1, &out)) return 0xDEADBEEF;
    return out;
}

uint16_t To565(uint32_t c) {
    // Keeps the top 5, 6 and 5 bits of red, green and blue. Opaque red 0xFFFF0000 becomes 0xF800
    // and opaque blue 0xFF0000FF becomes 0x001F; alpha is dropped.
    return static_cast<uint16_t>((((c >> 16) & 0xFF) >> 3) << 11 | (((c >> 8) & 0xFF) >> 2) << 5 |
                                 ((c & 0xFF) >> 3));
}

// A DXT level whose top texel row is colour a and the rest colour b, every block alike.
std::string DxtLevel(D3DFORMAT f, UINT w, UINT h, uint32_t a, uint32_t b) {
    std::string block;
    // DXT3 and DXT5 put 8 alpha bytes before the colour block. Both forms here are fully opaque:
    // DXT3 stores 4-bit alphas, all at their maximum, and DXT5 stores two end points of 255 with
    // index 0 for each texel.
    if (f != D3DFMT_DXT1) {
        const char alpha[8] = {static_cast<char>(0xFF), static_cast<char>(0xFF), 0, 0, 0, 0, 0, 0};
        block.append(f == D3DFMT_DXT3 ? std::string(8, static_cast<char>(0xFF)) : std::string(alpha, 8));
    }
    uint16_t c0 = To565(a), c1 = To565(b);
    // Each byte is one row of four 2-bit indices, so 0x55 is index 1 four times.
    uint8_t rows[4] = {0x00, 0x55, 0x55, 0x55};  // row 0 index 0, others index 1
    if (c0 <= c1) {  // keep the four-colour mode of DXT1 by swapping the end points
        std::swap(c0, c1);
        // XOR with 0x55 exchanges index 0 and 1, which makes up for the exchanged end points: 0x00
        // becomes 0x55 and the reverse. For a flat level c0 equals c1, and either index gives the
        // same colour.
        for (uint8_t& r : rows) r = static_cast<uint8_t>(r ^ 0x55);
    }
    block.push_back(static_cast<char>(c0 & 0xFF));
    block.push_back(static_cast<char>(c0 >> 8));
    block.push_back(static_cast<char>(c1 & 0xFF));
    block.push_back(static_cast<char>(c1 >> 8));
    for (uint8_t r : rows) block.push_back(static_cast<char>(r));
    std::string level;
    // Partial blocks count as whole ones, so 8 x 8 needs 2 * 2 = 4 blocks and the 2 x 2 and 1 x 1
    // levels need one each.
    const UINT nBlocks = std::max(1u, (w + 3) / 4) * std::max(1u, (h + 3) / 4);
    for (UINT i = 0; i < nBlocks; ++i) level += block;
    return level;
}

}  // namespace

TEST_F(TextureLoader, DdsInEveryFormatWithItsMipChain) {
    // The channels are all 0 or 255, values that 5 and 6 bits reproduce exactly, so the DXT
    // results can be compared without a tolerance.
    const uint32_t kTop = 0xFFFF0000u, kRest = 0xFF0000FFu, kMip1 = 0xFF00FF00u, kMip2 = 0xFFFFFFFFu,
                   kMip3 = 0xFF000000u;
    const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A1R5G5B5,
                                 D3DFMT_A4R4G4B4, D3DFMT_L8,       D3DFMT_A8L8,   D3DFMT_DXT1,
                                 D3DFMT_DXT3,     D3DFMT_DXT5};
    for (D3DFORMAT f : formats) {
        SCOPED_TRACE(f);
        // 8 × 8 with levels 8, 4, 2, 1: level 0 has a red top row over blue, the others are flat.
        std::vector<kvcontent::CDdsLevel> levels;
        const uint32_t flat[] = {kMip1, kMip2, kMip3};
        // The loop ends when s, after 1, becomes 0 by integer division, which gives exactly the
        // four levels.
        for (UINT i = 0, s = 8; s >= 1; ++i, s /= 2) {
            kvcontent::CDdsLevel l{s, s, {}};
            if (platform::d3d::IsDxtFormat(f)) {
                // The blocks are alike, so in the DXT formats row 4 is red too. The checks below
                // read rows 0 and 7, which have the same colours in both kinds of format.
                l.bytes =
                    i == 0 ? DxtLevel(f, s, s, kTop, kRest) : DxtLevel(f, s, s, flat[i - 1], flat[i - 1]);
            } else {
                std::vector<uint32_t> px(s * s, i == 0 ? kRest : flat[i - 1]);
                if (i == 0) std::fill_n(px.begin(), s, kTop);
                l.bytes.resize(platform::d3d::LevelBytes(f, s, s));
                ASSERT_TRUE(EncodeFromArgb(f, px.data(), s, s, reinterpret_cast<BYTE*>(l.bytes.data()),
                                           platform::d3d::RowPitch(f, s)));
            }
            levels.push_back(std::move(l));
        }
        const std::string path = Put("chain.dds", kvcontent::WriteDds(f, levels));
        IDirect3DTexture8* t = nullptr;
        ASSERT_EQ(D3DXCreateTextureFromFileA(m_pDev, path.c_str(), &t), D3D_OK);
        D3DSURFACE_DESC d{};
        ASSERT_EQ(t->GetLevelDesc(0, &d), D3D_OK);
        EXPECT_EQ(d.Format, f);
        EXPECT_EQ(d.Width, 8u);
        EXPECT_EQ(d.Pool, D3DPOOL_MANAGED);
        ASSERT_EQ(t->GetLevelCount(), 4u);
        const bool bDxt = platform::d3d::IsDxtFormat(f);
        // DXT texels are compared with the colour itself, because Stored has no room for a block;
        // other formats are compared with what they can keep of it.
        auto want = [&](uint32_t c) { return bDxt ? c : Stored(f, c); };
        const std::vector<uint32_t> top = Texels(t, 0);
        EXPECT_EQ(top[0], want(kTop));
        EXPECT_EQ(top[7], want(kTop));
        EXPECT_EQ(top[8 * 7 + 7], want(kRest));  // bottom right: the file's last row stays at the bottom
        EXPECT_EQ(Texels(t, 1)[0], bDxt ? kMip1 : want(kMip1));
        EXPECT_EQ(Texels(t, 3)[0], bDxt ? kMip3 : want(kMip3));
        t->Release();
    }
}

TEST_F(TextureLoader, TgaBmpPngAndJpegThroughStb) {
    // A width of 5 gives 15 bytes per 24-bit row, so the BMP rows need padding and a reader that
    // ignores it would shift the pixels.
    const UINT w = 5, h = 3;
    std::vector<uint32_t> px(w * h);
    // The factor gives each pixel its own colour, so swapped rows, columns or channels show. Alpha
    // is 0x80 throughout, to tell files that keep alpha from those that drop it.
    for (UINT i = 0; i < px.size(); ++i) px[i] = 0x80000000u | (i * 0x0F0B07u & 0xFFFFFF);
    std::vector<uint32_t> opaque = px;
    // Formats without alpha must read back as fully opaque.
    for (uint32_t& c : opaque) c |= 0xFF000000u;

    struct Case {
        const char* szName;
        std::string bytes;
        D3DFORMAT format;
        const std::vector<uint32_t>* pWant;
    };
    std::vector<uint32_t> palette(256);
    std::vector<uint8_t> indices(w * h);
    std::vector<uint32_t> paletted(w * h);
    for (UINT i = 0; i < 256; ++i) palette[i] = (i * 0x010305u) & 0xFFFFFF;
    for (UINT i = 0; i < w * h; ++i) {
        // Steps of 17 spread the indices over the palette; the largest, 14 * 17 = 238, still fits
        // in a byte.
        indices[i] = static_cast<uint8_t>(i * 17);
        paletted[i] = 0xFF000000u | palette[indices[i]];
    }
    // The TGA cases pair both row orders with plain and run-length data. They all share one
    // expected image, so the loader has to deliver the top row first whatever the order in the
    // file.
    const Case cases[] = {
        {"a24.tga", kvcontent::WriteTga(w, h, px, 24, false, false), D3DFMT_X8R8G8B8, &opaque},
        {"a24top.tga", kvcontent::WriteTga(w, h, px, 24, true, false), D3DFMT_X8R8G8B8, &opaque},
        {"a32.tga", kvcontent::WriteTga(w, h, px, 32, false, false), D3DFMT_A8R8G8B8, &px},
        {"a32top.tga", kvcontent::WriteTga(w, h, px, 32, true, false), D3DFMT_A8R8G8B8, &px},
        {"a32rle.tga", kvcontent::WriteTga(w, h, px, 32, false, true), D3DFMT_A8R8G8B8, &px},
        {"a24rle.TGA", kvcontent::WriteTga(w, h, px, 24, true, true), D3DFMT_X8R8G8B8, &opaque},
        {"b24.bmp", kvcontent::WriteBmp24(w, h, px), D3DFMT_X8R8G8B8, &opaque},
        {"b8.bmp", kvcontent::WriteBmp8(w, h, palette, indices), D3DFMT_X8R8G8B8, &paletted},
        {"p.png", kvcontent::WritePng(w, h, px, true), D3DFMT_A8R8G8B8, &px},
        {"png_named.jpg", kvcontent::WritePng(w, h, px, false), D3DFMT_X8R8G8B8, &opaque},  // content decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        IDirect3DTexture8* t = nullptr;
        D3DXIMAGE_INFO info{};
        // One level is requested because the comparison concerns the decoded pixels alone. The Ex
        // form is used to get the image info as well.
        ASSERT_EQ(D3DXCreateTextureFromFileExA(m_pDev, Put(c.szName, c.bytes).c_str(), D3DX_DEFAULT,
                                               D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                               D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &t),
                  D3D_OK);
        EXPECT_EQ(info.Width, w);
        EXPECT_EQ(info.Height, h);
        D3DSURFACE_DESC d{};
        ASSERT_EQ(t->GetLevelDesc(0, &d), D3D_OK);
        EXPECT_EQ(d.Format, c.format);
        EXPECT_EQ(Texels(t, 0), *c.pWant);
        t->Release();
    }

    // JPEG is lossy: a flat colour comes back within a small tolerance.
    const std::vector<uint32_t> flat(16 * 16, 0xFF3080C0u);
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(m_pDev,
                                         Put("flat.jpg", kvcontent::WriteJpeg(16, 16, flat, 95)).c_str(), &t),
              D3D_OK);
    EXPECT_EQ(t->GetLevelCount(), 5u);  // no mips in the file: a full chain
    // A texel from the middle of the image, row 8 and column 8.
    const uint32_t c = Texels(t, 0)[8 * 16 + 8];
    EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 0x30, 3);
    EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), 0x80, 3);
    EXPECT_NEAR(static_cast<int>(c & 0xFF), 0xC0, 3);
    EXPECT_NEAR(static_cast<int>(Texels(t, 4)[0] & 0xFF), 0xC0, 3);  // the 1 × 1 level keeps the colour
    t->Release();
}

TEST_F(TextureLoader, ExOptionsResizeConvertAndKey) {
    std::vector<uint32_t> px(8 * 8, 0xFF00FF00u);
    px[0] = 0xFFFF00FFu;  // the key colour in one corner
    const std::string path = Put("keyed.png", kvcontent::WritePng(8, 8, px, true));
    IDirect3DTexture8* t = nullptr;
    // Asking for DXT1 changes the format, so the PNG's pixels cannot be copied as they are: the
    // load goes through ARGB and builds the four levels 8, 4, 2 and 1.
    ASSERT_EQ(D3DXCreateTextureFromFileExA(m_pDev, path.c_str(), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                           D3DFMT_DXT1, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                           nullptr, nullptr, &t),
              D3D_OK);
    D3DSURFACE_DESC d{};
    ASSERT_EQ(t->GetLevelDesc(0, &d), D3D_OK);
    EXPECT_EQ(d.Format, D3DFMT_DXT1);
    EXPECT_EQ(t->GetLevelCount(), 4u);
    // The last texel lies in a different block from the magenta corner, so its green is not
    // affected by that colour during compression.
    EXPECT_EQ(Texels(t, 0)[8 * 8 - 1], 0xFF00FF00u);
    t->Release();

    // Resizing, converting and keying in one call: 8 x 8 shrinks to 4 x 2, so a result texel
    // gathers source pixels from about 2 columns and 4 rows.
    ASSERT_EQ(D3DXCreateTextureFromFileExA(m_pDev, path.c_str(), 4, 2, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED,
                                           D3DX_DEFAULT, D3DX_DEFAULT, 0xFFFF00FFu, nullptr, nullptr, &t),
              D3D_OK);
    ASSERT_EQ(t->GetLevelDesc(0, &d), D3D_OK);
    EXPECT_EQ(d.Width, 4u);
    EXPECT_EQ(d.Height, 2u);
    EXPECT_EQ(d.Format, D3DFMT_A4R4G4B4);
    // Texel 3 is the right end of the top row, far enough from the keyed corner to remain opaque
    // green.
    EXPECT_EQ(Texels(t, 0)[3], 0xFF00FF00u);
    EXPECT_LT(Texels(t, 0)[0] >> 24, 0xFFu);  // the keyed texel pulled the corner's alpha down
    t->Release();
}

TEST_F(TextureLoader, DamagedFilesAreRefused) {
    // A 4 x 4 image of 64 bytes, which makes a file of 192 bytes with its header. The cases below
    // are mostly altered copies of it.
    std::vector<kvcontent::CDdsLevel> one{{4, 4, std::string(64, '\x7F')}};
    const std::string good = kvcontent::WriteDds(D3DFMT_A8R8G8B8, one);
    // Returns a copy of the good file with four bytes replaced; good itself stays intact for the
    // next case and for the final check.
    auto patched = [&](size_t offset, uint32_t v) {
        std::string s = good;
        std::memcpy(&s[offset], &v, 4);
        return s;
    };
    // Field offsets in the file: header size 4, flags 8, height 12, width 16, mip count 28,
    // pixel-format size 76, pixel-format flags 80, FourCC 84, caps2 112.
    std::string png = kvcontent::WritePng(4, 4, std::vector<uint32_t>(16, 0xFF000000u), false);
    std::string pngZero = png;
    // The width sits at byte 16, after the 8-byte signature, the 4-byte chunk length and the
    // 4-byte chunk type.
    std::memset(&pngZero[16], 0, 4);  // IHDR width 0
    struct Case {
        const char* szWhat;
        const char* szName;
        std::string bytes;
    };
    // Most cases break one thing in a file that is otherwise sound. The mip case claims 4 levels,
    // while a 4 x 4 image has just 3: 4, 2 and 1. The cube value 0xFE00 is the cube flag 0x200
    // together with the six face bits 0xFC00.
    const Case cases[] = {
        {"empty file", "e.dds", ""},
        {"truncated header", "t.dds", good.substr(0, 100)},
        {"truncated data", "td.dds", good.substr(0, good.size() - 1)},
        {"header size 123", "h.dds", patched(4, 123)},
        {"pixel-format size 0", "pf.dds", patched(76, 0)},
        {"width 0", "w0.dds", patched(16, 0)},
        {"height 9000", "h9.dds", patched(12, 9000)},
        {"mip count past the chain", "m.dds",
         patched(8, 0x1007 | 0x20000).replace(28, 4, std::string("\x04\0\0\0", 4))},
        {"unknown FourCC", "f.dds", patched(80, 0x4).replace(84, 4, "ATI2")},
        {"cube map", "c.dds", patched(112, 0xFE00)},
        {"wrong magic, no extension to go by", "x.dat", "DDX " + good.substr(4)},
        {"PNG cut short", "p.png", png.substr(0, 40)},
        {"PNG of 0 × 0", "z.png", pngZero},
        {"TGA header only", "a.tga", std::string(18, '\0')},
    };
    for (const Case& c : cases) {
        IDirect3DTexture8* t = reinterpret_cast<IDirect3DTexture8*>(&m_tree);  // must be cleared
        EXPECT_EQ(D3DXCreateTextureFromFileA(m_pDev, Put(c.szName, c.bytes).c_str(), &t), D3DXERR_INVALIDDATA)
            << c.szWhat;
        EXPECT_EQ(t, nullptr) << c.szWhat;
    }
    IDirect3DTexture8* t = nullptr;
    // A missing file gives the same error code as a damaged one, so a caller cannot tell them
    // apart by the result.
    EXPECT_EQ(
        D3DXCreateTextureFromFileA(m_pDev, (m_tree.WindowsRoot() + "\\Texture\\missing.dds").c_str(), &t),
        D3DXERR_INVALIDDATA);
    // Without this check the patched cases could be refused for a fault they all share instead of
    // for the one each introduces.
    ASSERT_EQ(D3DXCreateTextureFromFileA(m_pDev, Put("good.dds", good).c_str(), &t),
              D3D_OK);  // the base is sound
    t->Release();
}

TEST_F(TextureLoader, CutShortTgaAndBmpAreRefused) {
    // Runs of equal pixels and stretches of different ones, so the RLE files hold both packet kinds.
    const UINT w = 16, h = 12;
    std::vector<uint32_t> px(w * h);
    // Pixels change in groups of five: 0 to 4 all differ, 5 to 9 are equal, 10 to 14 differ again.
    for (UINT i = 0; i < px.size(); ++i) px[i] = (i / 5) % 2 ? 0xFF204060u : 0x80000000u | (i * 0x0F0B07u);
    std::vector<uint32_t> palette(256);
    for (UINT i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
    std::vector<uint8_t> indices(w * h);
    // 16 * 12 gives 192 indices, so they all fit in a byte without repeating.
    for (UINT i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>(i);
    struct Format {
        const char* szName;
        std::string bytes;
    };
    const Format formats[] = {
        {"t24.tga", kvcontent::WriteTga(w, h, px, 24, false, false)},
        {"t32.tga", kvcontent::WriteTga(w, h, px, 32, true, false)},
        {"r24.tga", kvcontent::WriteTga(w, h, px, 24, false, true)},
        {"r32.tga", kvcontent::WriteTga(w, h, px, 32, true, true)},
        {"b24.bmp", kvcontent::WriteBmp24(w, h, px)},
        {"b8.bmp", kvcontent::WriteBmp8(w, h, palette, indices)},
    };
    for (const Format& f : formats) {
        IDirect3DTexture8* t = nullptr;
        // The complete file has to load first; that ties the refusals below to the cut and not to
        // the format.
        ASSERT_EQ(D3DXCreateTextureFromFileA(m_pDev, Put(f.szName, f.bytes).c_str(), &t), D3D_OK) << f.szName;
        t->Release();
        // 20 bytes end just after the 18-byte TGA header and still inside the BMP headers. Half
        // the file ends further in, and the last cut lacks a single byte, which a decoder that
        // fills absent data with zeros would let through.
        for (size_t nCut : {size_t{20}, f.bytes.size() / 2, f.bytes.size() - 1}) {
            t = reinterpret_cast<IDirect3DTexture8*>(&m_tree);  // must be cleared
            EXPECT_EQ(D3DXCreateTextureFromFileA(m_pDev, Put(f.szName, f.bytes.substr(0, nCut)).c_str(), &t),
                      D3DXERR_INVALIDDATA)
                << f.szName << " cut at " << nCut << " of " << f.bytes.size();
            EXPECT_EQ(t, nullptr);
        }
    }
}

TEST_F(TextureLoader, SavedSurfaceReadsBackAsTheSamePixels) {
    ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0), D3D_OK);
    // The right and bottom edges are exclusive, so the rectangle covers columns 2 to 4 of rows 1
    // and 2 on the 8 x 4 back buffer.
    const D3DRECT r{2, 1, 5, 3};
    ASSERT_EQ(m_pDev->Clear(1, &r, D3DCLEAR_TARGET, 0xFFF0E0D0u, 1.0f, 0), D3D_OK);
    IDirect3DSurface8* pBack = nullptr;
    ASSERT_EQ(m_pDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
    const std::string path = m_tree.WindowsRoot() + "\\shot.bmp";
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, pBack, nullptr, nullptr), D3D_OK);
    // The refused PNG call uses the same path on purpose or not, but must leave the BMP intact:
    // the format is checked before the file is opened, and the load below still needs it.
    EXPECT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_PNG, pBack, nullptr, nullptr), D3DERR_INVALIDCALL);
    std::vector<uint32_t> want;
    UINT w = 0, h = 0;
    // The expected pixels are read from the surface directly, before it is released, and do not
    // depend on the BMP.
    ASSERT_TRUE(platform::d3d::ReadSurfacePixels(pBack, want, w, h));
    pBack->Release();
    IDirect3DTexture8* t = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileA(m_pDev, path.c_str(), &t), D3D_OK);
    // Exact equality holds because both clear colours are opaque: the 24-bit file drops alpha, and
    // the loader returns it as 0xFF.
    EXPECT_EQ(Texels(t, 0), want);
    // Row 1, column 2 is the first pixel of the rectangle. It shows that the clears took effect,
    // since two blank images would also be equal.
    EXPECT_EQ(want[1 * 8 + 2], 0xFFF0E0D0u);
    t->Release();
}
