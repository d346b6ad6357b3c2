#pragma once
// The colour arithmetic the generated pictures share.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvcontent {

// The colour a fraction t (held to 0 .. 1) of the way from a to b, each channel rounded, opaque:
// 0xAARRGGBB in and out, the alphas of a and b left out.
[[nodiscard]] inline std::uint32_t BlendColour(std::uint32_t a, std::uint32_t b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    std::uint32_t out = 0xFF000000u;
    for (int nShift = 0; nShift <= 16; nShift += 8) {
        const double ca = (a >> nShift) & 0xFFu, cb = (b >> nShift) & 0xFFu;
        out |= static_cast<std::uint32_t>(std::lround(ca + (cb - ca) * t)) << nShift;
    }
    return out;
}

}  // namespace kvcontent
