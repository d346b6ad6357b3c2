// CCableManager::Update of 100 cables of 10 points into its dynamic vertex buffer (the recording
// device, whose locks hand out plain memory), against a plain loop that writes the same 2000
// vertices (each cable's precomputed curve with its ribbon sides) into an array. The counter
// "ratio" is the manager's time over the loop's: what the wind, the curve, the culling and the
// locks add.
#include <kv/crt/Rand.h>
#include <kv/d3d8/D3D8.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/math/Frustum.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/world/CableManager.h"

namespace {

constexpr int kCables = 100;
constexpr int kPoints = 10;

void BM_CableUpdate(benchmark::State& state) {
    CRenderer renderer;
    if (!texture_test::CreateRecordDevice(renderer)) {
        state.SkipWithError("no recording device");
        return;
    }
    {
        kv_srand(3);
        CCableManager cables;
        for (int i = 0; i < kCables; ++i) {
            auto p = std::make_unique<Cable>();
            p->start = CVector3(-40.0f, static_cast<float>(i % 10), static_cast<float>(i / 10) * 4.0f);
            p->end = CVector3(40.0f, static_cast<float>(i % 10) + 2.0f, static_cast<float>(i / 10) * 4.0f);
            p->pointCount = kPoints;
            p->weight = 0.05f;
            p->thickness = 0.5f;
            cables.Add(std::move(p));
        }
        cables.Build();
        if (cables.RestoreDeviceObjects(&renderer) != 0) {
            state.SkipWithError("no vertex buffer");
            return;
        }
        cables.m_nVertexCapacity = kCables * kPoints * 2 + 1;  // all 100 fit: the budget is not measured
        CMatrix4 view, projection;
        view.SetLookAt({0, 20, -150}, {0, 0, 20}, {0, 1, 0});
        projection.SetPerspectiveFov(1.2f, 1.0f, 1.0f, 1000.0f);
        CFrustum frustum;
        frustum.Build(view, projection);
        const CVector3 viewDir = CVector3(0, -20, 170).Normalize();

        // The plain loop writes the same number of vertices from fixed curves.
        std::vector<CVector3> curve(static_cast<std::size_t>(kCables * kPoints));
        for (int c = 0; c < kCables; ++c)
            for (int i = 0; i < kPoints; ++i)
                curve[static_cast<std::size_t>(c * kPoints + i)] = CVector3::Lerp(
                    i / float(kPoints - 1), cables.m_Cables[c]->start, cables.m_Cables[c]->end);
        std::vector<CableVertex> out(static_cast<std::size_t>(kCables * kPoints * 2));

        double fManager = 0.0, fPlain = 0.0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            cables.Update(0.016f, {0, 20, -150}, viewDir, frustum, {});
            const auto t1 = std::chrono::steady_clock::now();
            std::size_t k = 0;
            for (int c = 0; c < kCables; ++c) {
                const CVector3* p = &curve[static_cast<std::size_t>(c * kPoints)];
                for (int i = 0; i < kPoints; ++i) {
                    const CVector3 seg = p[i > 0 ? i : 1].Subtract(p[i > 0 ? i - 1 : 0]).Normalize();
                    const CVector3 side = seg.Cross(viewDir).Scale(0.25f);
                    const CVector3 a = p[i].Subtract(side), b = p[i].Add(side);
                    out[k++] = {a.x, a.y, a.z, kCableColor};
                    out[k++] = {b.x, b.y, b.z, kCableColor};
                }
            }
            benchmark::DoNotOptimize(out.data());
            const auto t2 = std::chrono::steady_clock::now();
            fManager += std::chrono::duration<double>(t1 - t0).count();
            fPlain += std::chrono::duration<double>(t2 - t1).count();
        }
        if (fPlain > 0) state.counters["ratio"] = fManager / fPlain;
        int nVisible = 0;
        for (const auto& p : cables.m_Cables) nVisible += p->visible;
        state.counters["visible"] = nVisible;
    }
    texture_test::ReleaseRecordDevice(renderer);
}
BENCHMARK(BM_CableUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
