// Screenshots: the header checks on damaged bitmaps, the conversion of odd widths the right way
// up, the bitmap kept on every failure, and names that never overwrite an earlier shot.
#include "game/app/Screenshot.h"
#include "game/app/ScreenshotBmp.h"

#include <kv/crt/Stdio.h>
#include <kv/d3d8/Formats.h>
#include <kv/d3dx8/ImageFile.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes the value low byte first, as bitmap headers store it: 16385 is 0x4001 and becomes 01 40
// 00 00. The at calls throw when an offset lies outside the string, so a wrong offset cannot pass
// unnoticed.
void Put32(std::string& s, std::size_t nAt, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s.at(nAt + static_cast<std::size_t>(i)) = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& s, std::size_t nAt, uint32_t v) {
    s.at(nAt) = static_cast<char>(v & 0xFF);
    s.at(nAt + 1) = static_cast<char>((v >> 8) & 0xFF);
}

// Red top left, green top right, blue bottom left, white bottom right.
std::vector<uint32_t> Quadrants(uint32_t w, uint32_t h) {
    std::vector<uint32_t> argb(std::size_t{w} * h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // Rounding up gives the middle row and column of odd sizes to the top and left. A
            // width of 3 has two left columns and one right, and a width of 1 is all left, so its
            // bottom right pixel is blue.
            const bool bTop = y < (h + 1) / 2, bLeft = x < (w + 1) / 2;
            argb[std::size_t{y} * w + x] =
                bTop ? (bLeft ? 0xFFFF0000u : 0xFF00FF00u) : (bLeft ? 0xFF0000FFu : 0xFFFFFFFFu);
        }
    return argb;
}

bool IsNear(uint32_t nPixel, uint32_t nArgb, int nTolerance) {
    // The shifts 0, 8 and 16 cover blue, green and red. Alpha is not compared, since JPEG does not
    // store it.
    for (int nShift = 0; nShift < 24; nShift += 8) {
        const int d =
            static_cast<int>((nPixel >> nShift) & 0xFF) - static_cast<int>((nArgb >> nShift) & 0xFF);
        if (std::abs(d) > nTolerance) return false;
    }
    return true;
}

// Runs each test inside its own temporary tree, because the screenshot functions are given bare
// names that resolve against the current directory.
class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        char szSaved[260] = {};
        ASSERT_GT(GetCurrentDirectoryA(sizeof szSaved, szSaved), 0u);
        m_strSaved = szSaved;
        ASSERT_TRUE(SetCurrentDirectoryA(m_tree.WindowsRoot().c_str()));
    }
    // TearDown runs before the members are destroyed, so the process has left the temporary
    // directory by the time the tree object goes.
    void TearDown() override { (void)SetCurrentDirectoryA(m_strSaved.c_str()); }

    bool Exists(const std::string& name) { return _access(name.c_str(), 0) == 0; }
    void Write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(platform::testing::WriteBytes(name, bytes));
    }

    platform::testing::TempInstallTree m_tree;
    std::string m_strSaved;
};

TEST_F(ScreenshotTest, BitmapsOfWidthsOneToFourBecomeJpegsOfTheSameImageAndTheBitmapGoes) {
    // Rows of 3, 6, 9 and 12 bytes are padded to 4, 8, 12 and 12, so the four widths cover each
    // possible padding of 1, 2, 3 and 0 bytes.
    for (uint32_t w : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(w);
        const uint32_t h = 3;
        const std::vector<uint32_t> argb = Quadrants(w, h);
        Write("shot.bmp", kvcontent::WriteBmp24(w, h, argb));
        ASSERT_TRUE(ConvertScreenshotToJpeg("shot"));
        EXPECT_FALSE(Exists("shot.bmp"));
        std::string jpg;
        ASSERT_TRUE(platform::testing::ReadBytes("shot.jpg", jpg));
        platform::d3dx::CImage image;
        std::string strWhy;
        ASSERT_EQ(platform::d3dx::DecodeImageFile(reinterpret_cast<const uint8_t*>(jpg.data()), jpg.size(),
                                                  "shot.jpg", image, strWhy),
                  1)
            << strWhy;
        const platform::d3dx::CImageLevel& level = image.levels.at(0);
        ASSERT_EQ(level.nWidth, w);
        ASSERT_EQ(level.nHeight, h);
        std::vector<uint32_t> decoded(std::size_t{w} * h);
        ASSERT_TRUE(
            platform::d3d::DecodeToArgb(image.format, level.data.data(), level.nPitch, w, h, decoded.data()));
        // Tiny images blur across the quadrants; the corners still lean to their own colour.
        EXPECT_TRUE(IsNear(decoded[0], argb[0], 110)) << std::hex << decoded[0];
        // The last pixel is at (h - 1) * w + (w - 1), which is index 11 for a width of 4 and the
        // height of 3.
        EXPECT_TRUE(IsNear(decoded[(h - 1) * w + (w - 1)], argb[(h - 1) * w + (w - 1)], 110))
            << std::hex << decoded[(h - 1) * w + (w - 1)];
        // The bottom-left corner is blue, never the red of the top: the image is not upside down.
        const uint32_t nBottomLeft = decoded[(h - 1) * w];
        EXPECT_GT(nBottomLeft & 0xFF, (nBottomLeft >> 16) & 0xFF) << std::hex << nBottomLeft;
        // The picture has to go before the next width, otherwise a conversion that wrote nothing
        // could be checked against the old file.
        ASSERT_EQ(kv_remove("shot.jpg"), 0);
    }
}

TEST_F(ScreenshotTest, DamagedBitmapsStayAndNoJpegIsWritten) {
    const std::string good = kvcontent::WriteBmp24(3, 2, Quadrants(3, 2));
    // The headers take 14 + 40 = 54 bytes. Three pixels need 9 bytes, padded to 12 per row, so two
    // rows bring the file to 78 bytes.
    ASSERT_EQ(good.size(), 54u + 12u * 2u);
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases;
    // Each edit works on a fresh copy of the good bitmap, so a case has one defect and a refusal
    // can be traced to it.
    auto with = [&](const char* szName, auto edit) {
        std::string s = good;
        edit(s);
        cases.push_back({szName, s});
    };
    with("wrong signature", [](std::string& s) { s[0] = 'M'; });
    with("empty file", [](std::string& s) { s.clear(); });
    with("short headers", [](std::string& s) { s.resize(40); });
    // The offsets used from here on are those of the bitmap format: 10 for the pixel offset, 14
    // for the information header's size, 18 for the width, 22 for the height, 28 for the bit count
    // and 30 for the compression.
    with("information header under 40 bytes", [](std::string& s) { Put32(s, 14, 12); });
    with("pixel offset inside the headers", [](std::string& s) { Put32(s, 10, 20); });
    with("pixel offset past the end", [](std::string& s) { Put32(s, 10, 0x7FFFFFF0u); });
    with("truncated pixels", [](std::string& s) { s.resize(s.size() - 1); });
    // Leaves 18 bytes of pixels, enough for two rows of 9 but not for two padded rows of 12.
    with("rows read unpadded would fit, padded do not", [](std::string& s) { s.resize(54 + 3 * 3 * 2); });
    with("zero width", [](std::string& s) { Put32(s, 18, 0); });
    with("zero height", [](std::string& s) { Put32(s, 22, 0); });
    // A negative height marks a bitmap stored from the top row down, a legal form that the
    // conversion refuses.
    with("top-down height", [](std::string& s) { Put32(s, 22, static_cast<uint32_t>(-2)); });
    with("huge width", [](std::string& s) { Put32(s, 18, 16385); });
    // With rows of 12 bytes the size is 0x300000000, whose low 32 bits are zero. A product kept in
    // 32 bits would therefore seem to fit in any file.
    with("huge height", [](std::string& s) { Put32(s, 22, 0x40000000u); });
    with("8 bits", [](std::string& s) { Put16(s, 28, 8); });
    with("32 bits", [](std::string& s) { Put16(s, 28, 32); });
    with("compressed", [](std::string& s) { Put32(s, 30, 1); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write("bad.bmp", c.bytes);
        EXPECT_FALSE(ConvertScreenshotToJpeg("bad"));
        std::string kept;
        ASSERT_TRUE(platform::testing::ReadBytes("bad.bmp", kept));
        // The file is compared byte for byte, so a refusal may neither delete the bitmap nor alter
        // it.
        EXPECT_EQ(kept, c.bytes);
        EXPECT_FALSE(Exists("bad.jpg"));
    }
    EXPECT_FALSE(ConvertScreenshotToJpeg("missing"));
    EXPECT_FALSE(Exists("missing.jpg"));
    EXPECT_FALSE(ConvertScreenshotToJpeg(nullptr));
    // The checks read only what the headers promise.
    CScreenshotBmpLayout layout;
    // Only the 54 header bytes are offered for reading, while the full size of 78 is passed
    // separately for the range checks.
    ASSERT_TRUE(
        ReadScreenshotBmpHeaders(reinterpret_cast<const uint8_t*>(good.data()), 54, good.size(), &layout));
    EXPECT_EQ(layout.nWidth, 3u);
    EXPECT_EQ(layout.nHeight, 2u);
    EXPECT_EQ(layout.nStride, 12u);
    EXPECT_EQ(layout.nPixelOffset, 54u);
}

// A name is the hours without padding followed by two digits each for minutes and seconds. 3665
// seconds is 1, 01 and 05, so "10105", and 4205 seconds is 1, 10 and 05, so "11005".
TEST_F(ScreenshotTest, NamesGiveTwoDigitsToMinutesAndSecondsAndNeverReuseATakenName) {
    char szName[kScreenshotNameSize];
    // 1 h 1 min 5 s and 1 h 10 min 5 s gave the same name without the two digits.
    ASSERT_TRUE(ChooseScreenshotName(3600 + 60 + 5, szName, sizeof szName));
    EXPECT_STREQ(szName, "10105");
    ASSERT_TRUE(ChooseScreenshotName(3600 + 600 + 5, szName, sizeof szName));
    EXPECT_STREQ(szName, "11005");
    const std::int64_t nNow = 1765600000;  // hours 490444, then 26 min 40 s
    ASSERT_TRUE(ChooseScreenshotName(nNow, szName, sizeof szName));
    EXPECT_STREQ(szName, "4904442640");

    // Two shots in one second: the second gets its own name and both survive.
    const std::string first = kvcontent::WriteBmp24(2, 2, Quadrants(2, 2));
    Write(std::string(szName) + ".bmp", first);
    ASSERT_TRUE(ConvertScreenshotToJpeg(szName));
    char szSecond[kScreenshotNameSize];
    // After the conversion above only the JPEG is left under the first name, so the "_2" shows
    // that a finished picture also blocks a name.
    ASSERT_TRUE(ChooseScreenshotName(nNow, szSecond, sizeof szSecond));
    EXPECT_STREQ(szSecond, "4904442640_2");
    Write(std::string(szSecond) + ".bmp", kvcontent::WriteBmp24(4, 4, Quadrants(4, 4)));
    // A bitmap left behind by a failed conversion also holds its name.
    char szThird[kScreenshotNameSize];
    ASSERT_TRUE(ChooseScreenshotName(nNow, szThird, sizeof szThird));
    EXPECT_STREQ(szThird, "4904442640_3");
    ASSERT_TRUE(ConvertScreenshotToJpeg(szSecond));
    EXPECT_TRUE(Exists("4904442640.jpg"));
    EXPECT_TRUE(Exists("4904442640_2.jpg"));

    // Six characters cannot hold the ten digits and the terminator. The call fails and leaves an
    // empty string instead of a shortened name that might belong to another shot.
    char szSmall[6];
    EXPECT_FALSE(ChooseScreenshotName(nNow, szSmall, sizeof szSmall));
    EXPECT_STREQ(szSmall, "");
}

}  // namespace
