// Bytes as one brush record read with faces built, then the steps every placed static object
// runs on its copy: Copy, BuildFromMesh with a turned and moved matrix, Build, BuildNodes,
// SnapNormals. The record is read from a memory stream: the reader only sees a FILE*.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Collision/brush/BspBrush.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // fmemopen refuses a zero-sized buffer, and an empty record is simply short.
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (file == nullptr) return 0;
    CBspBrush mesh;
    const bool bLoaded = mesh.Load(file, true);
    std::fclose(file);
    if (!bLoaded) return 0;
    CMatrix4 world;
    world.SetRotationAxis(CVector3(0.3f, 1.0f, -0.2f), 0.8f);
    world.m[3][0] = 120.0f;
    world.m[3][1] = -8.0f;
    world.m[3][2] = 64.0f;
    CBspBrush placed;
    if (!placed.Copy(mesh)) return 0;
    placed.BuildFromMesh(world);
    (void)placed.Build();
    placed.BuildNodes();
    placed.SnapNormals();
    return 0;
}
