// The encoder against the layer's image reader: the screenshot form keeps the bitmap's image the
// right way up whatever the row padding, and every refusal leaves no file.
#include <kv/jpeg/JpegEncode.h>

#include <kv/crt/Stdio.h>
#include <kv/d3d8/Formats.h>
#include <kv/d3dx8/ImageFile.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct CDecoded {
    uint32_t nWidth = 0, nHeight = 0;
    // Packed without row padding: pixel (x, y) is argb[y * nWidth + x].
    std::vector<uint32_t> argb;  // top row first
};

bool Decode(const std::vector<uint8_t>& jpg, CDecoded& out) {
    platform::d3dx::CImage image;
    std::string strWhy;
    if (platform::d3dx::DecodeImageFile(jpg.data(), jpg.size(), "x.jpg", image, strWhy) != 1) return false;
    const platform::d3dx::CImageLevel& level = image.levels.at(0);
    out.nWidth = level.nWidth;
    out.nHeight = level.nHeight;
    // DecodeToArgb writes into this storage, so it needs its full size of one value per pixel
    // beforehand.
    out.argb.assign(std::size_t{level.nWidth} * level.nHeight, 0);
    return platform::d3d::DecodeToArgb(image.format, level.data.data(), level.nPitch, level.nWidth,
                                       level.nHeight, out.argb.data());
}

// Compares blue, green and red at shifts 0, 8 and 16 and leaves out alpha. With tolerance 24,
// 0xFFF01008 is near 0xFF0000: the channels differ by 8, 16 and 15.
bool IsNear(uint32_t nPixel, uint32_t nRgb, int nTolerance) {
    for (int nShift = 0; nShift < 24; nShift += 8) {
        // The channels become signed before subtracting; an unsigned difference would wrap when
        // the pixel is the darker one.
        const int d = static_cast<int>((nPixel >> nShift) & 0xFF) - static_cast<int>((nRgb >> nShift) & 0xFF);
        if (std::abs(d) > nTolerance) return false;
    }
    return true;
}

// A bitmap-shaped buffer: bottom row first, BGR triples, rows padded to 4 bytes with a filler
// that must never show. Its four quadrants are red (top left), green (top right), blue (bottom
// left) and white (bottom right).
std::vector<uint8_t> QuadrantRows(uint32_t w, uint32_t h, std::size_t* pnStride) {
    // Rounds the row up to a multiple of 4: 17 pixels are 51 bytes and take 52.
    const std::size_t nStride = (std::size_t{w} * 3 + 3) & ~std::size_t{3};
    std::vector<uint8_t> rows(nStride * h, 0x7F);
    for (uint32_t y = 0; y < h; ++y) {  // y counts from the top of the image
        // Image row 0 goes into the last row of the buffer, and the bottom row to its start.
        uint8_t* pRow = rows.data() + (h - 1 - y) * nStride;
        for (uint32_t x = 0; x < w; ++x) {
            const bool bTop = y < h / 2, bLeft = x < w / 2;
            const uint32_t rgb = bTop ? (bLeft ? 0xFF0000u : 0x00FF00u) : (bLeft ? 0x0000FFu : 0xFFFFFFu);
            // The colour constants hold blue in their low byte, so writing from the low byte up
            // gives the order blue, green, red.
            pRow[x * 3 + 0] = static_cast<uint8_t>(rgb);
            pRow[x * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
            pRow[x * 3 + 2] = static_cast<uint8_t>(rgb >> 16);
        }
    }
    *pnStride = nStride;
    return rows;
}

TEST(JpegEncode, BitmapRowsBecomeTheSameImageTheRightWayUpForOddWidths) {
    platform::testing::TempInstallTree tree;
    // These widths need 1, 2, 3 and 0 bytes of padding, which covers each case of rounding to 4.
    for (uint32_t w : {17u, 18u, 19u, 32u}) {
        SCOPED_TRACE(w);
        const uint32_t h = 16;
        std::size_t nStride = 0;
        const std::vector<uint8_t> rows = QuadrantRows(w, h, &nStride);
        const std::string strPath = tree.WindowsRoot() + "\\shot.jpg";
        ASSERT_TRUE(JpegEncodeBgrBottomUp(rows.data(), w, h, nStride, 90, strPath.c_str()));
        std::string bytes;
        ASSERT_TRUE(platform::testing::ReadBytes(strPath, bytes));
        CDecoded image;
        ASSERT_TRUE(Decode(std::vector<uint8_t>(bytes.begin(), bytes.end()), image));
        ASSERT_EQ(image.nWidth, w);
        ASSERT_EQ(image.nHeight, h);
        // Probes one pixel in from each corner, away from the quadrant edges.
        EXPECT_TRUE(IsNear(image.argb[1 * w + 1], 0xFF0000u, 24)) << std::hex << image.argb[1 * w + 1];
        // JPEG is lossy, hence the tolerance. A flipped or mirrored image, or swapped red and
        // blue, would be off by 255 in some channel.
        EXPECT_TRUE(IsNear(image.argb[1 * w + w - 2], 0x00FF00u, 24));
        EXPECT_TRUE(IsNear(image.argb[(h - 2) * w + 1], 0x0000FFu, 24));
        EXPECT_TRUE(IsNear(image.argb[(h - 2) * w + w - 2], 0xFFFFFFu, 24));
        // Removed so that the next width has to create the file itself and cannot pass on this
        // one.
        ASSERT_EQ(kv_remove(strPath.c_str()), 0);
    }
}

TEST(JpegEncode, TopDownRgbAndBottomUpBgrOfOneImageGiveTheSameBytes) {
    std::size_t nStride = 0;
    const std::vector<uint8_t> bgrBottomUp = QuadrantRows(8, 6, &nStride);
    // The same image with rows and channels reversed: for y = 0 and c = 0 the loop reads the red
    // byte at offset 2 of stored row 5. Eight pixels take exactly 24 bytes, so neither form has
    // padding.
    std::vector<uint8_t> rgbTopDown(8 * 6 * 3);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            for (int c = 0; c < 3; ++c)
                rgbTopDown[(y * 8 + x) * 3 + c] = bgrBottomUp[(5 - y) * nStride + x * 3 + (2 - c)];
    platform::jpeg::CJpegSource a;
    a.pPixels = rgbTopDown.data();
    a.nWidth = 8;
    a.nHeight = 6;
    a.nStride = 24;
    platform::jpeg::CJpegSource b = a;
    b.pPixels = bgrBottomUp.data();
    b.nStride = nStride;
    b.bBgr = true;
    b.bBottomUp = true;
    std::vector<uint8_t> jpgA, jpgB;
    ASSERT_TRUE(platform::jpeg::JpegEncodeToMemory(a, 90, &jpgA));
    ASSERT_TRUE(platform::jpeg::JpegEncodeToMemory(b, 90, &jpgB));
    // Exact equality is fair here although JPEG is lossy: both sources hand the encoder the same
    // colours in the same scanline order, with the same settings.
    EXPECT_EQ(jpgA, jpgB);
}

TEST(JpegEncode, RefusedSourcesLeaveNothing) {
    // 192 bytes, enough for the 8 x 8 image at the end of the test. The 70000-wide case claims far
    // more than that, so it must be refused before a pixel is read.
    const std::vector<uint8_t> pixels(64 * 3, 0x40);
    struct Case {
        const char* name;
        const uint8_t* pPixels;
        uint32_t w, h;
        std::size_t nStride;
        int nQuality;
    } cases[] = {
        {"no pixels", nullptr, 4, 4, 12, 90},
        {"zero width", pixels.data(), 0, 4, 12, 90},
        {"zero height", pixels.data(), 4, 0, 12, 90},
        {"stride shorter than a row", pixels.data(), 4, 4, 11, 90},
        {"wider than the encoder takes", pixels.data(), 70000, 1, 210000, 90},
        {"quality 0", pixels.data(), 4, 4, 12, 0},
        {"quality 101", pixels.data(), 4, 4, 12, 101},
    };
    platform::testing::TempInstallTree tree;
    const std::string strPath = tree.WindowsRoot() + "\\refused.jpg";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::jpeg::CJpegSource source;
        source.pPixels = c.pPixels;
        source.nWidth = c.w;
        source.nHeight = c.h;
        source.nStride = c.nStride;
        // Starts with three bytes so that an empty result proves the refusal cleared it.
        std::vector<uint8_t> out(3, 1);
        EXPECT_FALSE(platform::jpeg::JpegEncodeToMemory(source, c.nQuality, &out));
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(JpegEncodeBgrBottomUp(c.pPixels, c.w, c.h, c.nStride, c.nQuality, strPath.c_str()));
        // _access returns 0 for an existing file, so nonzero means none was left behind.
        EXPECT_NE(_access(strPath.c_str(), 0), 0);
    }
    // A folder that does not exist: nothing to write into.
    const std::string strMissing = tree.WindowsRoot() + "\\NoSuchFolder\\x.jpg";
    // The pixels are valid here, so encoding succeeds and it is opening the file that fails. The
    // null path below is refused before any encoding.
    EXPECT_FALSE(JpegEncodeBgrBottomUp(pixels.data(), 8, 8, 24, 90, strMissing.c_str()));
    EXPECT_FALSE(JpegEncodeBgrBottomUp(pixels.data(), 8, 8, 24, 90, nullptr));
}

}  // namespace
