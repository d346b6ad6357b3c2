#pragma once
// What two frames a player looked at have in common, pixel by pixel: the frames are 0xAARRGGBB
// rows as the back buffer is read, seen through a plain view so that each play case keeps its own
// frame type.
#include <kv/base/Win32Types.h>

#include <cstddef>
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

// A rectangle of the 1024 x 768 screen the interface is laid out on (left, top inclusive; right,
// bottom exclusive).
struct CScreenArea {
    int x0, y0, x1, y1;
};

// The share (0 to 100) of the area's pixels that pred holds for, the area scaled to the frame's
// size.
template <class Pred>
int PercentWhere(const CFramePixels& f, const CScreenArea& a, Pred pred) {
    if (!f.Valid()) return 0;
    const auto sx = [&f](int x) { return static_cast<int>(static_cast<long>(x) * f.nWidth / 1024); };
    const auto sy = [&f](int y) { return static_cast<int>(static_cast<long>(y) * f.nHeight / 768); };
    long nAll = 0, nHeld = 0;
    for (int y = sy(a.y0); y < sy(a.y1); ++y)
        for (int x = sx(a.x0); x < sx(a.x1); ++x) {
            ++nAll;
            nHeld += pred(f.px[static_cast<std::size_t>(y) * f.nWidth + static_cast<std::size_t>(x)]) ? 1 : 0;
        }
    return nAll == 0 ? 0 : static_cast<int>(nHeld * 100 / nAll);
}

// The pixels of the area (left, top inclusive; right, bottom exclusive; cut to the frames) whose
// colour differs between the frames by more than nThreshold on some channel. -1 when either
// frame is empty or their sizes differ.
[[nodiscard]] int CountChangedPixels(const CFramePixels& a, const CFramePixels& b, const RECT& area, int nThreshold);

// The demo car's orange paint: blue at about a quarter of red (the crate's brown has more), green at
// two thirds to three quarters of it (the bomb sites' yellow stripes have more).
constexpr bool CarPaint(std::uint32_t c) {
    return Red(c) > 80 && Red(c) > Green(c) + 20 && Green(c) > Blue(c) + 20 && Blue(c) * 100 < Red(c) * 29 &&
           Green(c) * 100 <= Red(c) * 80;
}

// How far the level's picture on the radar moved between two looks, in frame pixels: the radar
// shows the level round the viewed soldier or vehicle, so when it moves the picture moves the other
// way, by a quarter pixel a unit on the 1024 x 768 screen. The picture's own marks (its grid lines,
// its white compass letters and the red corner over the dead zone) inside the disc of nRadius round
// (cx, cy), leaving out the middle where the own arrow stands, are matched against the second look
// at every shift up to nMostShift; the shift that matches most of them wins.
struct CRadarShift {
    int dx = 0, dy = 0;
    int nMarks = 0;    // the marks of the first look
    int nMatched = 0;  // of them, the ones the second look shows at the winning shift (the others
                       // may have left the radar)
};
[[nodiscard]] CRadarShift FindRadarShift(const CFramePixels& a, const CFramePixels& b, int cx, int cy, int nRadius,
                                         int nMostShift);

}  // namespace client_test
