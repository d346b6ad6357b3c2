// CAseModel::Load of a generated 20,000-face export over four sub-materials, against reading the
// same file's lines and splitting them into words alone. The counter "ratio" is Load's time over
// the split's: the cost of interpreting the records, and of the pairwise face sort, which grows
// with the square of the face count.
#include <kv/crt/Stdio.h>
#include <kv/testing/TempInstallTree.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "models/ase/AseModel.h"
#include "tools/kvcontent/formats/AseWriter.h"

namespace {

// Must agree with the grid in MakeScene: 100 x 100 squares of two triangles each. BM_AseLoad
// rejects a load that yields another count.
constexpr int kFaces = 20000;

formats::AseSceneDesc MakeScene() {
    formats::AseSceneDesc scene;
    formats::AseMaterialDesc material;
    material.name = "Terrain";
    for (int i = 0; i < 4; ++i)
        material.subs.push_back({"Layer " + std::to_string(i) + (i == 3 ? " AB" : ""),
                                 "layer" + std::to_string(i) + ".tga",
                                 "",
                                 "",
                                 {}});
    scene.materials = {material};
    formats::AseObjectDesc object;
    object.name = "Ground";
    object.materialRef = 0;
    const int nSide = 101;  // 101 x 101 vertices make 20,000 faces
    // Row by row, so vertex (x, y) has index y * nSide + x, which the face loop relies on.
    for (int y = 0; y < nSide; ++y)
        for (int x = 0; x < nSide; ++x)
            object.vertices.push_back(
                {static_cast<float>(x), static_cast<float>(y), static_cast<float>((x * y) % 7)});
    unsigned int seed = 12345u;
    for (int y = 0; y + 1 < nSide; ++y)
        for (int x = 0; x + 1 < nSide; ++x) {
            // Unsigned arithmetic wraps by definition, and the fixed seed gives the same ids on
            // every run. The id comes from the higher bits because the low bits of such a
            // generator repeat quickly; % 4 keeps it within the four sub-materials.
            seed = seed * 1103515245u + 12345u;
            const int id = static_cast<int>((seed >> 16) % 4);
            // For x = 2, y = 1, v is 103 and the faces are (103, 104, 204) and (104, 205, 204):
            // both wound the same way, sharing the diagonal 104-204 and one id.
            const int v = y * nSide + x;
            object.faces.push_back({v, v + 1, v + nSide, id});
            object.faces.push_back({v + 1, v + nSide + 1, v + nSide, id});
        }
    scene.objects = {object};
    return scene;
}

// Lines and words only, with the reader's buffer sizes.
std::size_t SplitLines(const std::string& winPath) {
    FILE* pFile = kv_fopen(winPath.c_str(), "rt");
    if (pFile == nullptr) return 0;
    char line[256];
    char word[128];
    std::size_t nWords = 0;
    // Takes at most 254 characters at a time; a longer line arrives in pieces, and a word across
    // the cut counts twice.
    while (std::fgets(line, 255, pFile) != nullptr) {
        const char* p = line;
        while (*p != '\0') {
            while (*p == ' ' || *p == '\t' || *p == '\n') ++p;
            // Separators at the end of a line must not count as an empty word.
            if (*p == '\0') break;
            std::size_t n = 0;
            while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\n') {
                // Characters past the 127th are dropped, but p still advances, so a long word
                // counts once.
                if (n < sizeof word - 1) word[n++] = *p;
                ++p;
            }
            word[n] = '\0';
            ++nWords;
        }
    }
    std::fclose(pFile);
    return nWords;
}

void BM_AseLoad(benchmark::State& state) {
    platform::testing::TempInstallTree tree;
    if (!tree.WriteFile("StaticMesh/ground.ase", formats::WriteAse(MakeScene()))) {
        state.SkipWithError("cannot write the export");
        return;
    }
    const std::string path = tree.WindowsRoot() + "\\StaticMesh\\ground.ase";
    double fLoadSeconds = 0.0, fSplitSeconds = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Construction falls inside the timed span; destruction comes at the end of the loop body,
        // after t2, and is in neither sum.
        CAseModel model;
        if (model.Load(path.c_str()) != 1 || model.m_Objects.empty() ||
            model.m_Objects[0]->m_nFaceCount != kFaces) {
            state.SkipWithError("load failed");
            return;
        }
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(SplitLines(path));
        const auto t2 = std::chrono::steady_clock::now();
        fLoadSeconds += std::chrono::duration<double>(t1 - t0).count();
        fSplitSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Only the load is reported as the iteration's time; the split enters through the ratio
        // alone, which divides the sums over all iterations.
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    if (fSplitSeconds > 0) state.counters["ratio"] = fLoadSeconds / fSplitSeconds;
}

}  // namespace

BENCHMARK(BM_AseLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
