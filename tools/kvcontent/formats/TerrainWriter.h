#pragma once
// The terrain's files: the height file (no header; per patch in list order, rows of patches along
// z, (quadsZ + 1) x (quadsX + 1) little-endian float32 heights, x fastest), the raw int32 quad
// maps (material and property codes, one per quad of the whole terrain, rows along z), and the
// decoration mesh file (exactly one mesh-node record).
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/kvcontent/formats/MeshWriter.h"

namespace formats {

struct TerrainGridDesc {
    int patchesZ = 1, patchesX = 1;
    int quadsZ = 16, quadsX = 16;
    float quadSize = 8.0f;
};

// The height file of grid, each height sampled from fHeight(world x, world z) at its grid point,
// so both patches of a shared edge store the same value.
[[nodiscard]] std::string WriteHeightFile(const TerrainGridDesc& grid,
                                          const std::function<float(float x, float z)>& fHeight);
// A height file from raw float values as they are (for damaged and odd inputs).
[[nodiscard]] std::string WriteHeightValues(const std::vector<float>& values);
// A material or property map: the codes as little-endian int32, in the given order.
[[nodiscard]] std::string WriteQuadMap(const std::vector<std::int32_t>& codes);
// A ".dmf" decoration mesh: the one node's record alone.
[[nodiscard]] std::string WriteDmf(const MeshNodeDesc& node);

// A decoration node: two upright quads crossed at the origin (half width fHalfWidth, height
// fHeight; stored positions have the up axis third), channel 0 spanning each quad once, one
// list group, and an enabled alpha-tested material with szTexture. Empty name on failure.
[[nodiscard]] MeshNodeDesc MakeCrossedQuadsNode(const char* szTexture, float fHalfWidth, float fHeight);

// A square 24-bit density bitmap: a white disc (radius a quarter of the side) on black.
[[nodiscard]] std::string WriteDiscBmp(std::uint32_t nSide);
// Damaged copies of a 24-bit bitmap as the density reader must refuse them, each with its name:
// magic "BA", header size 12, compression 1, 16 bits a pixel, width 0, negative height, width
// above 8192, an image size one row short, a pixel offset past the end or into the headers, cut
// pixel data, a cut header and an empty file.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> DamagedBmpVariants(const std::string& good);

// Smooth hills around a flat square in the middle of a terrain of the given extent: 0 inside the
// square, rising in soft bumps outside it. Tests and the content generator share it.
[[nodiscard]] float HillsAroundFlatSquare(float x, float z, float fWidth, float fDepth);

}  // namespace formats
