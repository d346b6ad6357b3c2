// Speed of the static-object passes and of the adjacency build. "ratio" is our time over the
// baseline's, timed back to back in the same iteration:
// - BM_OpaquePassOverDirectDrawsRatio: CStaticObjectRenderer::Render over 1,000 visible crates
//   filed in 10 batches, against SetIndices and DrawIndexedPrimitive for the same items issued
//   straight to the wrapper, on the recording device. What the batching, the visibility and
//   light-map checks and the stage set-up add per item.
// - BM_FaceAdjacencyOverEdgeHashRatio: CStandardMesh::BuildFaceAdjacency of a 5,000-face grid (a
//   search of every face per edge, as the meshes built from exports do it) against an edge hash
//   giving the same table.
#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/D3D8.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/static_passes/RecordingRenderer.h"
#include "engine/renderer/Renderer.h"
#include "models/mesh/DrawGroup.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/StaticObjectRenderer.h"
#include "models/static/tests/EdgeHashAdjacency.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBatches = 10;
constexpr int kCratesPerBatch = 100;

void BM_OpaquePassOverDirectDrawsRatio(benchmark::State& state) {
    CRenderer device;
    if (!benchdevice::MakeRecordingRenderer(device)) {
        state.SkipWithError("no recording device");
        return;
    }
    {
        // Ten single-material boxes, each material with a texture wrapper of its own (batches
        // compare texture pointers), so each forms a batch of 100 crates.
        const std::string bytes = formats::WriteSmf(formats::MakeDemoBombSmf());
        std::vector<std::unique_ptr<CStandardMesh>> meshes;
        std::vector<CTexture> textures(kBatches);
        std::vector<std::unique_ptr<CStandardMeshObject>> objects;
        for (int b = 0; b < kBatches; ++b) {
            std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
            FILE* pFile = fmemopen(copy.data(), copy.size(), "rb");
            auto pMesh = std::make_unique<CStandardMesh>();
            const int nLoaded = pFile != nullptr ? pMesh->Load(pFile, nullptr, nullptr, 0) : -1;
            if (pFile != nullptr) std::fclose(pFile);
            if (nLoaded != 1) {
                state.SkipWithError("cannot load the box");
                return;
            }
            pMesh->m_Lods[0]->m_pMaterial->m_pTexture = &textures[static_cast<std::size_t>(b)];
            for (int i = 0; i < kCratesPerBatch; ++i) {
                auto p = std::make_unique<CStandardMeshObject>(pMesh.get());
                p->m_Transform.SetPosition(static_cast<float>(i) * 20, 0, static_cast<float>(b) * 20);
                p->m_nVisible = 1;
                objects.push_back(std::move(p));
            }
            meshes.push_back(std::move(pMesh));
        }
        int nV = 0, nI = 0;
        for (auto& p : objects) {
            int v = 0, i = 0;
            (void)p->GetGeometrySize(&v, &i);
            nV += v;
            nI += i;
        }
        CStaticObjectRenderer renderer;
        BYTE* pVertexBytes = nullptr;
        BYTE* pIndexBytes = nullptr;
        if (renderer.Create(&device, kStaticVertexFormat, 40, nV, 2, nI) != 0 ||
            renderer.Lock(&pVertexBytes, &pIndexBytes) != 0) {
            state.SkipWithError("no shared buffers");
            return;
        }
        auto* pV = reinterpret_cast<StaticVertex*>(pVertexBytes);
        auto* pI = reinterpret_cast<std::uint16_t*>(pIndexBytes);
        int nBase = 0, nStart = 0;
        for (auto& p : objects) {
            (void)p->FillBuffers(nBase, pV, nStart, pI, &renderer, 0);
            nBase += p->m_nVertexCount;
            nStart += p->m_nIndexCount;
        }
        (void)renderer.Unlock();
        const CVector3 colour(0.5f, 0.5f, 0.5f);
        Clock::duration ours{}, direct{};
        for (auto _ : state) {
            (void)device.BeginScene();
            Clock::time_point t0 = Clock::now();
            const int nDrawn = renderer.Render(&device, &colour, -1, -1);
            ours += Clock::now() - t0;
            t0 = Clock::now();
            for (const auto& pBatch : renderer.m_Batches)
                for (const auto& pItem : pBatch->m_Items) {
                    (void)device.SetIndices(renderer.m_pIndexBuffer.get(),
                                            static_cast<UINT>(pItem->m_nBaseVertex));
                    const PrimitiveGroup& group = pItem->m_pBatch->m_pPrimitives[0];
                    (void)device.DrawIndexedPrimitive(
                        D3DPT_TRIANGLELIST, 0, static_cast<UINT>(pItem->m_nVertexCount),
                        static_cast<UINT>(pItem->m_nStartIndex), group.indexCount / 3);
                }
            direct += Clock::now() - t0;
            (void)device.EndScene();
            benchmark::DoNotOptimize(nDrawn);
            // The recording device keeps every call; start each frame from an empty log.
            if (platform::d3d::CCallLog* pLog = platform::d3d::GetMutableCallLog(device.m_pd3dDevice.get()))
                pLog->Clear();
        }
        state.counters["batches"] = static_cast<double>(renderer.m_Batches.size());
        state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(direct.count());
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kBatches * kCratesPerBatch);
        renderer.Release();
    }
    (void)device.ReleaseDevice();
    platform::d3d::SetBackendForTests(nullptr);
}
BENCHMARK(BM_OpaquePassOverDirectDrawsRatio)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_FaceAdjacencyOverEdgeHashRatio(benchmark::State& state) {
    const std::vector<MeshFace> faces = static_test::GridFaces(50);  // 5,000 faces
    CStandardMesh mesh;
    auto pNode = std::make_unique<CMeshNode>();
    pNode->m_nFaceCount = static_cast<std::int32_t>(faces.size());
    pNode->m_pFaces = new MeshFace[faces.size()];
    std::copy(faces.begin(), faces.end(), pNode->m_pFaces);
    mesh.m_Lods.push_back(std::move(pNode));
    Clock::duration ours{}, hashed{};
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        (void)mesh.BuildFaceAdjacency();
        ours += Clock::now() - t0;
        t0 = Clock::now();
        const CFaceAdjacency table =
            static_test::EdgeHashAdjacency(faces.data(), static_cast<int>(faces.size()));
        hashed += Clock::now() - t0;
        benchmark::DoNotOptimize(table.m_Neighbours.data());
    }
    state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(hashed.count());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(faces.size()));
}
BENCHMARK(BM_FaceAdjacencyOverEdgeHashRatio)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
