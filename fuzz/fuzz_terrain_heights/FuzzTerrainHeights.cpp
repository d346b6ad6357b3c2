// Bytes as the height file of a fixed grid (one patch of 16 x 16 quads of size 8), then height,
// mirrored height, property and segment queries at fixed points.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "models/terrain/Terrain.h"

// Loads the input as heights into a freshly created terrain and runs fixed queries on it, whether
// or not the load succeeded. Query results are ignored, except that a segment hit must name a row
// and column inside the grid.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CTerrain terrain;
    if (!terrain.Create(nullptr, nullptr, 1, 1, 16, 16, 8.0f, 16)) __builtin_trap();
    (void)terrain.ReadHeightBytes(data, size, "fuzz");
    // The grid spans 16 * 8 = 128 units a side, so 127.9 falls in the last quad and (-3, 140) lies
    // outside on both axes.
    const float points[][2] = {{0.0f, 0.0f}, {4.0f, 4.0f}, {63.9f, 17.5f}, {127.9f, 127.9f}, {-3.0f, 140.0f}};
    for (const auto& p : points) {
        float h = 0.0f;
        (void)terrain.GetHeight(&h, p[0], p[1]);
        (void)terrain.GetHeightMirrored(&h, p[0], p[1]);
        const CVector3 at(p[0], 0.0f, p[1]);
        (void)terrain.GetPropertyAt(&at);
    }
    // The same corner cell is handed to every segment query, wherever the segment runs.
    const TerrainCell* pCell = terrain.patches[0]->CellAt(0, 0);
    const CVector3 segments[][2] = {
        {{-10.0f, 2000.0f, 5.0f}, {140.0f, -2000.0f, 120.0f}},
        {{64.0f, 3000.0f, 64.0f}, {64.0f, -3000.0f, 64.0f}},
        {{16.0f, 100.0f, 0.0f}, {16.0f, -100.0f, 128.0f}},
        {{130.0f, 10.0f, 130.0f}, {-5.0f, -10.0f, -5.0f}},
    };
    for (const auto& s : segments) {
        CVector3 hit;
        float normal[3];
        int nRow = 0, nColumn = 0, nTriangle = 0;
        if (terrain.IntersectSegmentEx(pCell, &s[0], &s[1], &hit, &nRow, &nColumn, &nTriangle, normal) &&
            (nRow < 0 || nRow >= 16 || nColumn < 0 || nColumn >= 16))
            __builtin_trap();
    }
    return 0;
}
