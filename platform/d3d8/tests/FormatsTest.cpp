#include <kv/d3d8/Formats.h>

#include <gtest/gtest.h>

#include <vector>

using namespace platform::d3d;

TEST(D3DFormats, EveryUncompressedFormatKeepsWhatItCanStore) {
    // One pixel per row of the table: what goes in, what must come back out.
    struct Case {
        D3DFORMAT f;
        uint32_t in;
        uint32_t out;
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 0x80112233u, 0x80112233u}, {D3DFMT_X8R8G8B8, 0x00112233u, 0xFF112233u},
        {D3DFMT_R8G8B8, 0x12345678u, 0xFF345678u},   {D3DFMT_R5G6B5, 0xFFFF0000u, 0xFFFF0000u},
        {D3DFMT_R5G6B5, 0xFF00FF00u, 0xFF00FF00u},   {D3DFMT_X1R5G5B5, 0x000000FFu, 0xFF0000FFu},
        {D3DFMT_A1R5G5B5, 0x7FFFFFFFu, 0x00FFFFFFu}, {D3DFMT_A1R5G5B5, 0x80FF0000u, 0xFFFF0000u},
        {D3DFMT_A4R4G4B4, 0x8844CCFFu, 0x8844CCFFu}, {D3DFMT_X4R4G4B4, 0x1144CCFFu, 0xFF44CCFFu},
        {D3DFMT_L8, 0xFF808080u, 0xFF808080u},       {D3DFMT_A8L8, 0x40FFFFFFu, 0x40FFFFFFu},
        {D3DFMT_A8, 0x7F123456u, 0x7F000000u},
    };
    for (const Case& c : cases) {
        BYTE bytes[8] = {};
        ASSERT_TRUE(EncodeFromArgb(c.f, &c.in, 1, 1, bytes, 8)) << c.f;
        uint32_t out = 0;
        ASSERT_TRUE(DecodeToArgb(c.f, bytes, 8, 1, 1, &out)) << c.f;
        EXPECT_EQ(out, c.out) << "format " << c.f << " in " << std::hex << c.in;
    }
}

TEST(D3DFormats, SizesOfLevels) {
    struct Case {
        D3DFORMAT f;
        UINT w, h;
        UINT pitch;
        size_t bytes;
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 3, 2, 12, 24}, {D3DFMT_R8G8B8, 5, 1, 15, 15}, {D3DFMT_L8, 7, 3, 7, 21},
        {D3DFMT_DXT1, 1, 1, 8, 8},       {D3DFMT_DXT1, 8, 8, 16, 32},   {D3DFMT_DXT5, 6, 5, 32, 64},
        {D3DFMT_D16, 4, 4, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RowPitch(c.f, c.w), c.pitch) << c.f;
        EXPECT_EQ(LevelBytes(c.f, c.w, c.h), c.bytes) << c.f;
    }
    EXPECT_EQ(FullChainLevels(256, 64), 9u);
    EXPECT_EQ(FullChainLevels(1, 1), 1u);
    EXPECT_EQ(LevelBytes(D3DFMT_A8R8G8B8, 8192, 8192), size_t{8192} * 8192 * 4);
}

TEST(D3DFormats, DxtBlocksDecode) {
    // DXT1, four-colour mode: colour 0 red, colour 1 blue; indices row by row 0, 1, 2, 3.
    const BYTE dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
    uint32_t px[16];
    ASSERT_TRUE(DecodeToArgb(D3DFMT_DXT1, dxt1, 8, 4, 4, px));
    EXPECT_EQ(px[0], 0xFFFF0000u);   // row 0: index 0
    EXPECT_EQ(px[4], 0xFF0000FFu);   // row 1: index 1
    EXPECT_EQ(px[8], 0xFFAA0055u);   // row 2: 2/3 red + 1/3 blue
    EXPECT_EQ(px[12], 0xFF5500AAu);  // row 3: 1/3 red + 2/3 blue
    // DXT1, three-colour mode (colour 0 <= colour 1): index 3 is transparent black.
    const BYTE dxt1a[8] = {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(DecodeToArgb(D3DFMT_DXT1, dxt1a, 8, 4, 4, px));
    EXPECT_EQ(px[5], 0x00000000u);
    // DXT3: explicit 4-bit alpha 0x8 for every texel over a white colour block.
    BYTE dxt3[16];
    for (int i = 0; i < 8; ++i) dxt3[i] = 0x88;
    const BYTE white[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    std::copy(white, white + 8, dxt3 + 8);
    ASSERT_TRUE(DecodeToArgb(D3DFMT_DXT3, dxt3, 16, 4, 4, px));
    EXPECT_EQ(px[7], 0x88FFFFFFu);
    // DXT5: alpha endpoints 255 and 0 (eight-step ramp); index 1 everywhere gives alpha 0.
    BYTE dxt5[16] = {255, 0};
    for (int i = 0; i < 6; ++i) dxt5[2 + i] = 0;  // all indices 0 -> 255
    dxt5[2] = 0x02;                               // texel 0 gets index 2: (6*255 + 1*0) / 7 = 218
    std::copy(white, white + 8, dxt5 + 8);
    ASSERT_TRUE(DecodeToArgb(D3DFMT_DXT5, dxt5, 16, 4, 4, px));
    EXPECT_EQ(px[0] >> 24, 218u);
    EXPECT_EQ(px[1] >> 24, 255u);
    // A 2x2 DXT level keeps only the top-left texels of its block.
    uint32_t small[4];
    ASSERT_TRUE(DecodeToArgb(D3DFMT_DXT1, dxt1, 8, 2, 2, small));
    EXPECT_EQ(small[2], 0xFF0000FFu);
}
