// The test ground: a flat terrain of 4 x 4 patches of 32 x 32 quads of 16 (2048 units square).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/TerrainWriter.h"

namespace kvcontent {

void AddTestGroundRows(std::vector<CContentRow>& rows) {
    const formats::TerrainGridDesc grid{kTestGroundPatches, kTestGroundPatches, kTestGroundQuads,
                                        kTestGroundQuads, kTestGroundQuadSize};
    rows.push_back(
        {"Maps", "kv_ground\\height.raw", "", EContentRole::TerrainHeights, [grid](std::string& bytes) {
             bytes = formats::WriteHeightFile(grid, [](float, float) { return 0.0f; });
             return !bytes.empty();
         }});
    const int nQuads = kTestGroundPatches * kTestGroundQuads;
    for (const char* szName : {"kv_ground\\material.raw", "kv_ground\\property.raw"})
        rows.push_back({"Maps", szName, "", EContentRole::QuadMap, [nQuads](std::string& bytes) {
                            // One code for the whole ground: material 0, property 0.
                            bytes = formats::WriteQuadMap(std::vector<std::int32_t>(
                                static_cast<std::size_t>(nQuads) * static_cast<std::size_t>(nQuads), 0));
                            return !bytes.empty();
                        }});
}

}  // namespace kvcontent
