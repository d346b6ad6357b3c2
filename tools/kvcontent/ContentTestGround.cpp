// The test ground: a terrain of 8 x 8 patches of 32 x 32 quads of 16 (4096 units square), flat but
// for a ramp, a basin and a slippery quad.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/TerrainWriter.h"

namespace kvcontent {

float TestGroundHeight(float x, float z) {
    if (x >= kTestGroundBasinX[0] && x <= kTestGroundBasinX[1] && z >= kTestGroundBasinZ[0] &&
        z <= kTestGroundBasinZ[1])
        return kTestGroundBasinFloor;
    if (z < kTestGroundAdditionsZ[0] || z > kTestGroundAdditionsZ[1]) return 0.0f;
    const float fSlope = std::tan(kTestGroundRampDegrees * 3.14159265f / 180.0f);
    if (x >= kTestGroundRampStart && x <= kTestGroundRampTop) return fSlope * (x - kTestGroundRampStart);
    if (x > kTestGroundRampTop && x <= kTestGroundRampEnd) return fSlope * (kTestGroundRampEnd - x);
    return 0.0f;
}

std::int32_t TestGroundProperty(int qx, int qz) {
    return qx == kTestGroundSlipperyQuad[0] && qz == kTestGroundSlipperyQuad[1] ? kTestGroundSlipperyBit : 0;
}

void AddTestGroundRows(std::vector<CContentRow>& rows) {
    const formats::TerrainGridDesc grid{kTestGroundPatches, kTestGroundPatches, kTestGroundQuads,
                                        kTestGroundQuads, kTestGroundQuadSize};
    rows.push_back(
        {"Maps", "kv_ground\\height.raw", "", EContentRole::TerrainHeights, [grid](std::string& bytes) {
             bytes = formats::WriteHeightFile(grid, TestGroundHeight);
             return !bytes.empty();
         }});
    // A constant, so the lambdas read it without a capture.
    constexpr int nQuads = kTestGroundPatches * kTestGroundQuads;
    rows.push_back({"Maps", "kv_ground\\material.raw", "", EContentRole::QuadMap, [](std::string& bytes) {
                        // One material for the whole ground.
                        bytes = formats::WriteQuadMap(std::vector<std::int32_t>(
                            static_cast<std::size_t>(nQuads) * static_cast<std::size_t>(nQuads), 0));
                        return !bytes.empty();
                    }});
    rows.push_back({"Maps", "kv_ground\\property.raw", "", EContentRole::QuadMap, [](std::string& bytes) {
                        // Row by row along z, x fastest, as the terrain looks a quad up.
                        std::vector<std::int32_t> codes;
                        for (int qz = 0; qz < nQuads; ++qz)
                            for (int qx = 0; qx < nQuads; ++qx) codes.push_back(TestGroundProperty(qx, qz));
                        bytes = formats::WriteQuadMap(codes);
                        return !bytes.empty();
                    }});
}

}  // namespace kvcontent
