// Two frames compared pixel by pixel: a pixel counts as changed only when some channel moved by
// more than the threshold, only inside the area asked about (cut to the frame), and frames of
// different sizes do not compare at all. And how far the radar's picture of the level moved between
// two frames.
#include "game/client/tests/FramePixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr UINT kPixelsW = 8, kPixelsH = 6;

std::vector<std::uint32_t> GreyFrame() {
    return std::vector<std::uint32_t>(static_cast<std::size_t>(kPixelsW) * kPixelsH, 0xFF808080u);
}

TEST(FramePixelsTest, CountsOnlyChannelsMovedPastTheThresholdInsideTheArea) {
    const std::vector<std::uint32_t> before = GreyFrame();
    std::vector<std::uint32_t> after = GreyFrame();
    const auto at = [&after](int x, int y) -> std::uint32_t& {
        return after[static_cast<std::size_t>(y) * kPixelsW + static_cast<std::size_t>(x)];
    };
    at(1, 1) = 0xFF808080u + (40u << 16);  // red by exactly the threshold: unchanged
    at(2, 1) = 0xFF808080u + (41u << 16);  // red past it
    at(3, 1) = 0xFF808080u - (41u << 8);   // green, downwards
    at(4, 1) = 0xFF808080u + 41u;          // blue
    at(5, 1) = 0x00808080u;                // alpha is not what a player sees
    at(7, 5) = 0xFF000000u;                // the last pixel of the frame
    const client_test::CFramePixels a(before, kPixelsW, kPixelsH), b(after, kPixelsW, kPixelsH);
    struct CCase {
        RECT area;
        int nChanged;
    };
    for (const CCase& c : {CCase{{0, 0, 8, 6}, 4}, CCase{{3, 0, 8, 6}, 3}, CCase{{0, 0, 3, 2}, 1},
                           CCase{{0, 2, 8, 5}, 0}, CCase{{-4, -4, 100, 100}, 4}, CCase{{7, 5, 8, 6}, 1},
                           CCase{{5, 5, 3, 3}, 0}}) {
        EXPECT_EQ(client_test::CountChangedPixels(a, b, c.area, 40), c.nChanged)
            << c.area.left << "," << c.area.top << " to " << c.area.right << "," << c.area.bottom;
        EXPECT_EQ(client_test::CountChangedPixels(b, a, c.area, 40), c.nChanged);
    }
    EXPECT_EQ(client_test::CountChangedPixels(a, b, RECT{0, 0, 8, 6}, 0), 5);
}

TEST(FramePixelsTest, EmptyOrDifferentlySizedFramesDoNotCompare) {
    const std::vector<std::uint32_t> frame = GreyFrame();
    const std::vector<std::uint32_t> wider(static_cast<std::size_t>(kPixelsW + 2) * kPixelsH, 0xFF808080u);
    const client_test::CFramePixels a(frame, kPixelsW, kPixelsH);
    const RECT all{0, 0, 8, 6};
    EXPECT_EQ(client_test::CountChangedPixels(a, client_test::CFramePixels(wider, kPixelsW + 2, kPixelsH), all, 0), -1);
    EXPECT_EQ(client_test::CountChangedPixels(a, client_test::CFramePixels{}, all, 0), -1);
    // A view whose size does not match its pixels is empty.
    EXPECT_EQ(client_test::CountChangedPixels(a, client_test::CFramePixels(frame, kPixelsW, kPixelsH + 1), all, 0), -1);
    EXPECT_EQ(client_test::CountChangedPixels(a, a, all, 0), 0);
}

// A radar picture like the demo map's (grass, a grid line every 32 pixels, a white letter and a red
// corner) drawn round the viewed point, then drawn again with that point moved: the shift found is
// the one the picture moved by, also where the grid alone would match at 32 pixels off, and two
// frames of different sizes give no shift.
std::vector<std::uint32_t> RadarFrame(int nShiftX, int nShiftY) {
    constexpr int kW = 320, kH = 240;
    std::vector<std::uint32_t> px(static_cast<std::size_t>(kW) * kH, 0xFF5080B0u);  // the sky behind
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int dx = x - 160, dy = y - 120;
            if (dx * dx + dy * dy > 100 * 100) continue;
            const int mx = x - nShiftX + 64, my = y - nShiftY + 64;  // the picture's own texel
            std::uint32_t c = 0xFF3C7A3Cu;
            if (mx % 32 == 0 || my % 32 == 0) c = 0xFF2A552Au;
            if (mx >= 210 && mx < 230 && my >= 150 && my < 178 && (mx - 210) % 8 < 4) c = 0xFFFFFFFFu;
            if (mx >= 260 && my < 140) c = 0xFFC04040u;
            px[static_cast<std::size_t>(y) * kW + x] = c;
        }
    return px;
}

TEST(FramePixelsTest, TheRadarShiftIsHowFarTheLevelsPictureMoved) {
    const std::vector<std::uint32_t> before = RadarFrame(0, 0);
    for (const auto& [nX, nY] : {std::pair{-40, 0}, std::pair{0, 0}, std::pair{12, -25}, std::pair{-32, 32}}) {
        const std::vector<std::uint32_t> after = RadarFrame(nX, nY);
        const client_test::CRadarShift shift =
            client_test::FindRadarShift({before, 320, 240}, {after, 320, 240}, 160, 120, 88, 60);
        EXPECT_EQ(shift.dx, nX) << nX << ", " << nY;
        EXPECT_EQ(shift.dy, nY) << nX << ", " << nY;
        EXPECT_GT(shift.nMarks, 200);
        EXPECT_GE(shift.nMatched * 10, shift.nMarks * 5) << nX << ", " << nY;
    }
    const std::vector<std::uint32_t> small(static_cast<std::size_t>(100) * 100, 0xFF3C7A3Cu);
    const client_test::CRadarShift none =
        client_test::FindRadarShift({before, 320, 240}, {small, 100, 100}, 160, 120, 88, 60);
    EXPECT_EQ(none.nMarks, 0);
    EXPECT_EQ(none.nMatched, 0);
}

}  // namespace
