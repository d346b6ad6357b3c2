// 10,000 random segments against a 20,000-triangle model: SegmentQuery through the box tree
// against the brute-force loop over every triangle with the same leaf test. The "ratio" counter
// of the last benchmark is the tree's time divided by the loop's: the tree's whole point is to be
// far below 1.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Collision/obb/SegmentQuery.h"

namespace {

constexpr int kGrid = 100;  // 100 x 100 squares of two triangles
constexpr int kSegments = 10000;

struct Segment {
    CVector3 start, end;
};

// A rolling height field of 20,000 triangles, ids face + 20000 x node as the meshes give them.
std::unique_ptr<CObbTreeModel> MakeModel() {
    auto pModel = std::make_unique<CObbTreeModel>();
    auto height = [](int i, int j) { return 3.0 * std::sin(0.21 * i) * std::cos(0.17 * j); };
    (void)pModel->BeginModel();
    int nId = 0;
    for (int i = 0; i < kGrid; ++i) {
        for (int j = 0; j < kGrid; ++j) {
            const double a[3] = {double(i), height(i, j), double(j)};
            const double b[3] = {double(i + 1), height(i + 1, j), double(j)};
            const double c[3] = {double(i + 1), height(i + 1, j + 1), double(j + 1)};
            const double d[3] = {double(i), height(i, j + 1), double(j + 1)};
            (void)pModel->AddTri(a, b, c, nId++);
            (void)pModel->AddTri(a, c, d, nId++);
        }
    }
    (void)pModel->EndModel();
    return pModel;
}

// Short shots from above the field down through it, as traces and bullets are: a fixed
// generator, so every run sees the same segments.
std::vector<Segment> MakeSegments() {
    std::vector<Segment> segments(kSegments);
    std::uint64_t nState = 0x5EEDu;
    auto uniform = [&](float lo, float hi) {
        nState = nState * 6364136223846793005ull + 1442695040888963407ull;
        return lo + (hi - lo) * static_cast<float>(nState >> 40) / 16777216.0f;
    };
    for (Segment& s : segments) {
        s.start = CVector3(uniform(0, kGrid), uniform(4, 10), uniform(0, kGrid));
        s.end = s.start.Add(CVector3(uniform(-6, 6), uniform(-14, -2), uniform(-6, 6)));
    }
    return segments;
}

struct Fixture {
    std::unique_ptr<CObbTreeModel> pModel = MakeModel();
    std::vector<Segment> segments = MakeSegments();
    CMatrix4 world;
};

const Fixture& Data() {
    static const Fixture s_data;  // built once, read only
    return s_data;
}

int RunTree(const Fixture& f) {
    int nHits = 0;
    for (const Segment& s : f.segments) {
        CVector3 hit;
        int nId = 0;
        nHits += SegmentQuery(f.world, *f.pModel, s.start, s.end, hit, nId) ? 1 : 0;
    }
    return nHits;
}

int RunBruteForce(const Fixture& f) {
    int nHits = 0;
    const CMatrix4 toModel = f.world.InverseAffine();
    const ObbTriangle* pTris = f.pModel->GetTriangles();
    const int nTris = f.pModel->GetTriangleCount();
    for (const Segment& s : f.segments) {
        const CVector4 s4 = toModel.Transform(s.start), e4 = toModel.Transform(s.end);
        const CVector3 start(s4.x, s4.y, s4.z);
        CVector3 end(e4.x, e4.y, e4.z);
        int nId = -1;
        for (int i = 0; i < nTris; ++i) {
            CVector3 p;
            if (SegmentCrossesTriangle(pTris[i], start, end, p)) {
                end = p;
                nId = pTris[i].m_nId;
            }
        }
        nHits += nId != -1 ? 1 : 0;
    }
    return nHits;
}

void BM_SegmentQuery(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RunTree(Data()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSegments);
}
BENCHMARK(BM_SegmentQuery)->Unit(benchmark::kMillisecond);

void BM_BruteForce(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RunBruteForce(Data()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kSegments);
}
BENCHMARK(BM_BruteForce)->Unit(benchmark::kMillisecond);

// Both timed back to back in each iteration, so the ratio compares like with like; the hit counts
// must agree, or the ratio would compare different work.
void BM_TreeOverBruteForceRatio(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Clock::duration tree{}, brute{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const int nTree = RunTree(Data());
        const auto t1 = Clock::now();
        const int nBrute = RunBruteForce(Data());
        const auto t2 = Clock::now();
        if (nTree != nBrute) {
            state.SkipWithError("tree and brute force disagree");
            break;
        }
        tree += t1 - t0;
        brute += t2 - t1;
    }
    if (brute.count() > 0)
        state.counters["ratio"] = static_cast<double>(tree.count()) / static_cast<double>(brute.count());
}
BENCHMARK(BM_TreeOverBruteForceRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
