// Two frames compared pixel by pixel: a pixel counts as changed only when some channel moved by
// more than the threshold, only inside the area asked about (cut to the frame), and frames of
// different sizes do not compare at all.
#include "game/client/tests/FramePixels.h"

#include <gtest/gtest.h>

#include <cstdint>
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

}  // namespace
