// CMeshNode::FromAse of a generated 5,000-face export (weld, UV split, strips) against
// GenerateStrips alone on the same faces; the counter "ratio" is the build's time over the
// strips'. The weld compares every vertex with every representative before it, so the ratio grows
// with the vertex count. And CMeshNode::Read of a stored 50,000-vertex node against one fread of
// the same bytes, both into memory the process has touched before; "ratio" is the reader's time
// over the plain read's.
#include <kv/crt/Stdio.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/tristrip/NvTriStrip.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "models/ase/AseModel.h"
#include "models/mesh/MeshNode.h"
#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/MeshWriter.h"

namespace {

// Must match the grid in MakeScene, 50 x 50 squares of two triangles; BM_NodeFromAse stops with an
// error if the loaded object has another count.
constexpr int kExportFaces = 5000;

// One object whose material has two sub-materials. No two vertices share a position, so the weld
// finds no duplicates and its search for each vertex runs through the ones kept before it.
formats::AseSceneDesc MakeScene() {
    formats::AseSceneDesc scene;
    formats::AseMaterialDesc material;
    material.name = "Rock";
    material.subs = {{"Rock face", "rock.dds", "", "", {}}, {"Rock moss", "moss.dds", "", "", {}}};
    scene.materials = {material};
    formats::AseObjectDesc object;
    object.name = "Rock";
    object.materialRef = 0;
    const int nSide = 51;  // 51 x 51 vertices make 5,000 faces
    for (int y = 0; y < nSide; ++y)
        for (int x = 0; x < nSide; ++x) {
            // The height cycles through 0 to 4 so that the grid is not flat: x = 3, y = 4 gives 12
            // % 5 = 2.
            object.vertices.push_back(
                {static_cast<float>(x), static_cast<float>(y), static_cast<float>((x * y) % 5)});
            object.textureVertices.push_back(
                {static_cast<float>(x) / 50.0f, static_cast<float>(y) / 50.0f, 0.0f});
        }
    for (int y = 0; y + 1 < nSide; ++y)
        for (int x = 0; x + 1 < nSide; ++x) {
            const int v = y * nSide + x;
            // A checkerboard of 10 x 10 squares gives both sub-materials faces: x = 12, y = 5
            // gives (1 + 0) % 2 = 1, while x = 12, y = 15 gives (1 + 1) % 2 = 0.
            const int id = (x / 10 + y / 10) % 2;
            // Both triangles of a square turn the same way. The first square gives 0, 1, 51 and 1,
            // 52, 51, which run along their shared edge in opposite directions.
            object.faces.push_back({v, v + 1, v + nSide, id});
            object.faces.push_back({v + 1, v + nSide + 1, v + nSide, id});
            // Texture vertices were pushed in step with the vertices, so the same indices serve
            // here and each vertex has just one UV, with no seam to split.
            object.textureFaces.push_back({v, v + 1, v + nSide});
            object.textureFaces.push_back({v + 1, v + nSide + 1, v + nSide});
        }
    scene.objects = {object};
    return scene;
}

// The export is written, parsed and flattened to an index list once, outside the timing. Each
// iteration then times the node's build and the strips alone, back to back.
void BM_NodeFromAse(benchmark::State& state) {
    platform::testing::TempInstallTree tree;
    if (!tree.WriteFile("StaticMesh/rock.ase", formats::WriteAse(MakeScene()))) {
        state.SkipWithError("cannot write the export");
        return;
    }
    CAseModel model;
    // The face count is looked at only after a successful load, as m_Objects[0] cannot be relied
    // on before it.
    if (model.Load((tree.WindowsRoot() + "\\StaticMesh\\rock.ase").c_str()) != 1 ||
        model.m_Objects[0]->m_nFaceCount != kExportFaces) {
        state.SkipWithError("cannot load the export");
        return;
    }
    const AseGeomObject& object = *model.m_Objects[0];
    // The export's own corners, three per face and 15,000 in all. The 2,601 vertices fit 16-bit
    // indices.
    std::vector<std::uint16_t> indices;
    for (int f = 0; f < object.m_nFaceCount; ++f)
        indices.insert(indices.end(), {object.m_pFaces[f].a, object.m_pFaces[f].b, object.m_pFaces[f].c});
    double fBuild = 0.0, fStrips = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Declared inside the loop so that each build starts from an empty node. Its destructor
        // runs at the end of the body, after t2, and so falls in neither time.
        CMeshNode node;
        if (!node.FromAse(&object, model.m_Materials[0].get(), 0)) {
            state.SkipWithError("FromAse failed");
            return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        PrimitiveGroup* pGroups = nullptr;
        std::uint16_t nGroups = 0;
        if (!GenerateStrips(indices.data(), static_cast<std::uint32_t>(indices.size()), &pGroups, &nGroups,
                            false)) {
            state.SkipWithError("GenerateStrips failed");
            return;
        }
        // The groups were allocated by GenerateStrips and are released here in each iteration,
        // before t2, so the strips' time includes their release.
        DeleteStrips(pGroups);
        const auto t2 = std::chrono::steady_clock::now();
        fBuild += std::chrono::duration<double>(t1 - t0).count();
        fStrips += std::chrono::duration<double>(t2 - t1).count();
        // Only the build is reported as the benchmark's time; the strips show up in the ratio
        // alone.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (fStrips > 0) state.counters["ratio"] = fBuild / fStrips;
}

// A flat grid of 249 x 199 squares, 99,102 faces in one group. Its 50,000 vertices stay below the
// 65,536 that 16-bit indices can address, a limit to keep in mind when changing the size.
formats::MeshNodeDesc MakeStoredNode() {
    formats::MeshNodeDesc node;
    node.name = "Terrain";
    formats::GeometryBlockDesc& block = node.geometry;
    const int nWidth = 250, nHeight = 200;  // 50,000 vertices
    formats::UvChannelRecordDesc channel;
    for (int y = 0; y < nHeight; ++y)
        for (int x = 0; x < nWidth; ++x) {
            block.vertices.push_back({{static_cast<float>(x), static_cast<float>(y), 0.0f}});
            channel.coordinates.push_back(
                {static_cast<float>(x) / nWidth, static_cast<float>(y) / nHeight, 0.0f});
        }
    for (int y = 0; y + 1 < nHeight; ++y)
        for (int x = 0; x + 1 < nWidth; ++x) {
            const auto v = static_cast<std::uint16_t>(y * nWidth + x);
            // The sums are computed as int and cast back to 16 bits. The largest is the last
            // square's diagonal: v = 198 * 250 + 248 = 49,748, plus 251 makes 49,999, the last
            // vertex.
            const auto right = static_cast<std::uint16_t>(v + 1), up = static_cast<std::uint16_t>(v + nWidth),
                       diagonal = static_cast<std::uint16_t>(v + nWidth + 1);
            block.faces.push_back({v, right, up});
            block.faces.push_back({right, diagonal, up});
            channel.corners.push_back({v, right, up});
            channel.corners.push_back({right, diagonal, up});
        }
    block.channels[0] = channel;
    // The group count is taken from the finished face list, so this has to follow the loops, and
    // it is set before MakeDrawGroups receives the block.
    block.groupFaceCounts = {static_cast<std::int32_t>(block.faces.size())};
    (void)formats::MakeDrawGroups(block, true);
    node.material.enabled = 1;
    node.material.name = "Ground";
    node.material.textureName = "ground.dds";
    return node;
}

// The same file is read twice per iteration, through CMeshNode::Read and then with one fread. The
// byte vector that was written also sets the length of the plain read.
void BM_NodeRead(benchmark::State& state) {
    std::vector<std::uint8_t> bytes;
    formats::AppendMeshNode(bytes, MakeStoredNode());
    platform::testing::TempInstallTree tree;
    if (!tree.WriteFile("StaticMesh/terrain.dmf", std::string(bytes.begin(), bytes.end()))) {
        state.SkipWithError("cannot write the node");
        return;
    }
    const std::string path = tree.WindowsRoot() + "\\StaticMesh\\terrain.dmf";
    // The plain read's buffer is allocated and touched before its first timed read. One untimed node
    // read gives the reader's arrays the same start: the heap has grown to them once, so neither side
    // times the first page faults of memory the process never touched.
    std::vector<std::uint8_t> buffer(bytes.size());
    {
        FILE* pWarm = kv_fopen(path.c_str(), "rb");
        // Lives only in this block, so its arrays are freed before the timed loop. Reading it also
        // brings the file into the system's cache.
        CMeshNode warm;
        const bool bWarm = pWarm != nullptr && warm.Read(pWarm);
        if (pWarm != nullptr) std::fclose(pWarm);
        if (!bWarm) {
            state.SkipWithError("cannot read the node");
            return;
        }
    }
    double fRead = 0.0, fPlain = 0.0;
    for (auto _ : state) {
        // Opening and closing stay outside both timed spans, and a new FILE each time means the
        // reader starts with an empty stdio buffer.
        FILE* pFile = kv_fopen(path.c_str(), "rb");
        if (pFile == nullptr) {
            state.SkipWithError("cannot open the node");
            return;
        }
        const auto t0 = std::chrono::steady_clock::now();
        CMeshNode node;
        const bool bRead = node.Read(pFile);
        const auto t1 = std::chrono::steady_clock::now();
        // Goes back to the first byte and clears the end-of-file and error flags, so the fread can
        // deliver the whole file. It sits between t1 and t2 and is not timed.
        std::rewind(pFile);
        const auto t2 = std::chrono::steady_clock::now();
        const std::size_t nPlain = std::fread(buffer.data(), 1, buffer.size(), pFile);
        const auto t3 = std::chrono::steady_clock::now();
        std::fclose(pFile);
        // Checked after the close, so an early return leaves no file open. Both sides must have
        // read everything, or the ratio would compare different amounts of work.
        if (!bRead || node.m_nVertexCount != 50000 || nPlain != buffer.size()) {
            state.SkipWithError("read failed");
            return;
        }
        benchmark::DoNotOptimize(buffer.data());
        fRead += std::chrono::duration<double>(t1 - t0).count();
        fPlain += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (fPlain > 0) state.counters["ratio"] = fRead / fPlain;
}

}  // namespace

// The counts are fixed because the library would otherwise choose them from the manual time, which
// leaves out the strips and, in the second benchmark, the plain read.
BENCHMARK(BM_NodeFromAse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NodeRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
