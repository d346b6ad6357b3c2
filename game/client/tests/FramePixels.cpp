#include "game/client/tests/FramePixels.h"

#include <algorithm>
#include <cstdlib>

namespace client_test {

int CountChangedPixels(const CFramePixels& a, const CFramePixels& b, const RECT& area, int nThreshold) {
    if (!a.Valid() || !b.Valid() || a.nWidth != b.nWidth || a.nHeight != b.nHeight) return -1;
    const int x0 = std::max<int>(0, area.left), y0 = std::max<int>(0, area.top);
    const int x1 = std::min<int>(static_cast<int>(a.nWidth), area.right);
    const int y1 = std::min<int>(static_cast<int>(a.nHeight), area.bottom);
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * a.nWidth + static_cast<std::size_t>(x);
            const std::uint32_t p = a.px[i], q = b.px[i];
            bool bDiffers = false;
            for (int nShift = 0; nShift <= 16; nShift += 8)
                bDiffers = bDiffers || std::abs(static_cast<int>((p >> nShift) & 0xFFu) -
                                                static_cast<int>((q >> nShift) & 0xFFu)) > nThreshold;
            n += bDiffers ? 1 : 0;
        }
    return n;
}

namespace {

// The radar picture's marks: 1 a grid line (a darker green), 2 a compass letter (white), 3 the dead
// zone's red corner; 0 the grass and anything else.
int RadarMark(std::uint32_t c) {
    const int r = Red(c), g = Green(c), b = Blue(c);
    if (std::min({r, g, b}) >= 190) return 2;
    if (r >= 130 && r > g + 60 && r > b + 60) return 3;
    if (g >= 60 && g <= 100 && g > r + 20 && g > b + 20) return 1;
    return 0;
}

}  // namespace

CRadarShift FindRadarShift(const CFramePixels& a, const CFramePixels& b, int cx, int cy, int nRadius,
                           int nMostShift) {
    CRadarShift best;
    if (!a.Valid() || !b.Valid() || a.nWidth != b.nWidth || a.nHeight != b.nHeight) return best;
    const int w = static_cast<int>(a.nWidth), h = static_cast<int>(a.nHeight);
    const auto markAt = [w, h](const CFramePixels& f, int x, int y) {
        return x < 0 || y < 0 || x >= w || y >= h ? -1 : RadarMark(f.px[static_cast<std::size_t>(y) * f.nWidth + x]);
    };
    const auto inDisc = [cx, cy, nRadius](int x, int y) {
        const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d2 <= nRadius * nRadius && d2 >= 16 * 16;
    };
    struct Mark {
        int x, y, nKind;
    };
    std::vector<Mark> marks;
    for (int y = cy - nRadius; y <= cy + nRadius; ++y)
        for (int x = cx - nRadius; x <= cx + nRadius; ++x)
            if (inDisc(x, y))
                if (const int k = markAt(a, x, y); k > 0) marks.push_back({x, y, k});
    // The letters and the red corner are few and unlike the grid's repeats: all the letters'
    // pixels together weigh as much as all the grid lines' pixels, and so do the red corner's, so
    // the grid alone (which matches again every 32 pixels) never outvotes them. A shift's score is the weight of the marks that the second look
    // shows where the shift puts them (a mark the shift takes off the radar counts for nothing).
    double fWeights[4] = {0.0, 0.0, 0.0, 0.0};
    for (const Mark& m : marks) fWeights[m.nKind] += 1.0;
    const double fGrid = std::max(fWeights[1], 1.0);
    for (double& f : fWeights) f = f > 0.0 ? std::max(1.0, fGrid / f) : 1.0;
    fWeights[1] = 1.0;
    double fBestScore = -1.0;
    for (int dy = -nMostShift; dy <= nMostShift; ++dy)
        for (int dx = -nMostShift; dx <= nMostShift; ++dx) {
            double fMatched = 0.0;
            int nMatched = 0, nSeen = 0;
            for (const Mark& m : marks) {
                if (!inDisc(m.x + dx, m.y + dy)) continue;
                const double fWeight = fWeights[m.nKind];
                ++nSeen;
                if (markAt(b, m.x + dx, m.y + dy) != m.nKind) continue;
                ++nMatched;
                fMatched += fWeight;
            }
            if (nSeen * 4 < static_cast<int>(marks.size()) || fMatched <= fBestScore) continue;
            fBestScore = fMatched;
            best.dx = dx;
            best.dy = dy;
            best.nMatched = nMatched;
        }
    best.nMarks = static_cast<int>(marks.size());
    return best;
}

}  // namespace client_test
