#include "tools/kvcontent/formats/TerrainWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace formats {

namespace {

void AppendU32(std::string& out, std::uint32_t u) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

}  // namespace

std::string WriteHeightValues(const std::vector<float>& values) {
    std::string out;
    out.reserve(values.size() * 4);
    for (const float f : values) {
        std::uint32_t u = 0;
        std::memcpy(&u, &f, 4);
        AppendU32(out, u);
    }
    return out;
}

std::string WriteHeightFile(const TerrainGridDesc& grid,
                            const std::function<float(float x, float z)>& fHeight) {
    std::vector<float> values;
    for (int pz = 0; pz < grid.patchesZ; ++pz)
        for (int px = 0; px < grid.patchesX; ++px)
            for (int j = 0; j <= grid.quadsZ; ++j)
                for (int i = 0; i <= grid.quadsX; ++i) {
                    const float x = static_cast<float>(px * grid.quadsX + i) * grid.quadSize;
                    const float z = static_cast<float>(pz * grid.quadsZ + j) * grid.quadSize;
                    values.push_back(fHeight(x, z));
                }
    return WriteHeightValues(values);
}

std::string WriteQuadMap(const std::vector<std::int32_t>& codes) {
    std::string out;
    out.reserve(codes.size() * 4);
    for (const std::int32_t n : codes) AppendU32(out, static_cast<std::uint32_t>(n));
    return out;
}

std::string WriteDmf(const MeshNodeDesc& node) {
    std::vector<std::uint8_t> bytes;
    AppendMeshNode(bytes, node);
    return std::string(bytes.begin(), bytes.end());
}

float HillsAroundFlatSquare(float x, float z, float fWidth, float fDepth) {
    // Distance outside the middle square (a third of each side), in world units.
    const float dx = std::max(0.0f, std::fabs(x - fWidth * 0.5f) - fWidth / 6.0f);
    const float dz = std::max(0.0f, std::fabs(z - fDepth * 0.5f) - fDepth / 6.0f);
    const float fOutside = std::sqrt(dx * dx + dz * dz);
    const float fRise = std::min(fOutside / (fWidth / 6.0f), 1.0f);
    const float fBumps = 0.5f + 0.5f * std::sin(x * 0.045f) * std::cos(z * 0.05f);
    return fRise * fRise * (6.0f + 10.0f * fBumps);
}

}  // namespace formats
