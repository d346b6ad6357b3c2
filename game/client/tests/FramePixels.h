#pragma once
// What two frames a player looked at have in common, pixel by pixel: the frames are 0xAARRGGBB
// rows as the back buffer is read, seen through a plain view so that each play case keeps its own
// frame type.
#include <kv/base/Win32Types.h>

#include <cstdint>
#include <vector>

namespace client_test {

// The channels of a 0xAARRGGBB pixel, 0 to 255.
constexpr int Red(std::uint32_t c) {
    return static_cast<int>((c >> 16) & 0xFF);
}
constexpr int Green(std::uint32_t c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int Blue(std::uint32_t c) {
    return static_cast<int>(c & 0xFF);
}

// A frame's pixels, not owned: nWidth x nHeight rows of 0xAARRGGBB.
struct CFramePixels {
    const std::uint32_t* px = nullptr;
    UINT nWidth = 0;
    UINT nHeight = 0;

    CFramePixels() = default;
    CFramePixels(const std::vector<std::uint32_t>& pixels, UINT nFrameWidth, UINT nFrameHeight)
        : px(pixels.data()), nWidth(nFrameWidth), nHeight(nFrameHeight) {
        if (pixels.size() != static_cast<std::size_t>(nFrameWidth) * nFrameHeight) *this = CFramePixels{};
    }
    [[nodiscard]] bool Valid() const { return px != nullptr && nWidth > 0 && nHeight > 0; }
};

// The pixels of the area (left, top inclusive; right, bottom exclusive; cut to the frames) whose
// colour differs between the frames by more than nThreshold on some channel. -1 when either
// frame is empty or their sizes differ.
[[nodiscard]] int CountChangedPixels(const CFramePixels& a, const CFramePixels& b, const RECT& area, int nThreshold);

}  // namespace client_test
