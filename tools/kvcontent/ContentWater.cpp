// The water's textures, loose in Texture\Water: the 30 frames of the animated height map the
// fixed-function water scrolls, the ripple normal map of the shader water, and "water.dds", which
// the water loads with the level's textures.
#include <kv/testing/ImageWriter.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/kvcontent/ContentRows.h"

namespace kvcontent {
namespace {

constexpr double kWaterTwoPi = 6.283185307179586;

// A height field that tiles across the side of its square and across the 30 frames: a sum of
// waves with whole numbers of periods over the side, each moving a whole number of periods over
// the frames. 0 to 1.
double WaterWaveHeight(int x, int y, int nSide, int nFrame) {
    const double u = static_cast<double>(x) / nSide;
    const double v = static_cast<double>(y) / nSide;
    const double t = static_cast<double>(nFrame) / kWaterFrameCount;
    const struct {
        int nU, nV, nTime;
        double fAmplitude;
    } waves[] = {{1, 2, 1, 0.35}, {3, -1, 2, 0.25}, {-2, 3, -1, 0.2}, {5, 4, 3, 0.12}, {-6, 5, 2, 0.08}};
    double h = 0.0;
    for (const auto& w : waves) h += w.fAmplitude * std::sin(kWaterTwoPi * (w.nU * u + w.nV * v + w.nTime * t));
    return std::clamp(0.5 + 0.5 * h, 0.0, 1.0);
}

std::uint32_t WaterByte(double f) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(f, 0.0, 1.0) * 255.0));
}

}  // namespace

std::vector<std::uint32_t> WaterHeightFramePixels(int nFrame) {
    std::vector<std::uint32_t> argb;
    argb.reserve(static_cast<std::size_t>(kWaterHeightMapSide * kWaterHeightMapSide));
    for (int y = 0; y < kWaterHeightMapSide; ++y)
        for (int x = 0; x < kWaterHeightMapSide; ++x) {
            // The height in alpha (the fixed-function water adds the shallow colour by it) and
            // as grey.
            const std::uint32_t b = WaterByte(WaterWaveHeight(x, y, kWaterHeightMapSide, nFrame));
            argb.push_back(b << 24 | b << 16 | b << 8 | b);
        }
    return argb;
}

std::vector<std::uint32_t> WaterNormalPixels() {
    constexpr int n = kWaterNormalMapSide;
    std::vector<std::uint32_t> argb;
    argb.reserve(static_cast<std::size_t>(n * n));
    const auto height = [](int x, int y) { return WaterWaveHeight((x + n) % n, (y + n) % n, n, 0); };
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The slope of the tiling field, wrapped at the edges, as a unit normal with z up.
            const double dx = (height(x + 1, y) - height(x - 1, y)) * 2.0;
            const double dy = (height(x, y + 1) - height(x, y - 1)) * 2.0;
            const double fLength = std::sqrt(dx * dx + dy * dy + 1.0);
            const double nx = -dx / fLength, ny = -dy / fLength, nz = 1.0 / fLength;
            argb.push_back(0xFF000000u | WaterByte(0.5 + 0.5 * nx) << 16 | WaterByte(0.5 + 0.5 * ny) << 8 |
                           WaterByte(0.5 + 0.5 * nz));
        }
    return argb;
}

std::string WaterHeightFrameName(int nFrame) {
    return "Water\\ocean\\ocean_h" + std::to_string(nFrame + 1) + ".tga";
}

void AddWaterRows(std::vector<CContentRow>& rows) {
    const auto add = [&rows](const std::string& name, std::function<std::string()> make) {
        rows.push_back({"Texture", name, "", EContentRole::Texture, [make](std::string& bytes) {
                            bytes = make();
                            return !bytes.empty();
                        }});
    };
    for (int nFrame = 0; nFrame < kWaterFrameCount; ++nFrame)
        add(WaterHeightFrameName(nFrame), [nFrame] {
            return WriteTga(kWaterHeightMapSide, kWaterHeightMapSide, WaterHeightFramePixels(nFrame), 32, true, false);
        });
    add("Water\\water_normal.tga",
        [] { return WriteTga(kWaterNormalMapSide, kWaterNormalMapSide, WaterNormalPixels(), 32, true, false); });
    add("Water\\water.dds", [] {
        // A plain blue-green surface colour.
        std::string texels;
        for (int i = 0; i < 16 * 16; ++i) texels += std::string("\x70\x58\x20\xC0", 4);
        return WriteDds(21, {{16, 16, texels}});
    });
}

}  // namespace kvcontent
