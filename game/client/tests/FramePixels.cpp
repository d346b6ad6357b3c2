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

}  // namespace client_test
