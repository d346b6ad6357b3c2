// One frame of the demo car's batch: AdvanceAnimations, UpdateModels (four wheel attachments, the
// posing and skinning of every model), UpdateVertices(0) (the skinned nodes) and Render, against a
// plain loop that transforms the same vertices (every vertex of every drawn node, as position and
// normal) by one matrix into a plain array. No raw library poses a part hierarchy with attachments
// and skins it, so the loop is a scale and not the same work: the counter "ratio" (the batch's time,
// drawn on the GL device and presented, over the loop's) and "ratio_pose_write" (without the
// draws) hold no goal. The device is llvmpipe under SDL's offscreen video driver.
#include <kv/d3d8/D3D8.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/GlBenchWindow.h"
#include "engine/renderer/Renderer.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "models/part/PartModelBatch.h"
#include "tools/kvcontent/formats/PartMeshWriter.h"

namespace {

bool LoadPart(CPartMesh& mesh, std::vector<std::uint8_t> bytes) {
    FILE* pFile = fmemopen(bytes.data(), bytes.size(), "rb");
    const int nLoaded = pFile != nullptr ? mesh.Load(pFile, nullptr, nullptr) : 0;
    if (pFile != nullptr) std::fclose(pFile);
    return nLoaded == 1;
}

void BM_PartBatchFrame(benchmark::State& state) {
    bench_support::CGlBenchWindow window("KvPartBatchBench");
    CRenderer renderer;
    if (!window.CreateDevice(renderer, 320, 240)) {
        state.SkipWithError("no GL device");
        return;
    }
    CPartMesh bodyMesh;
    CPartMesh wheelMesh;
    if (!LoadPart(bodyMesh, formats::PartMeshBytes(formats::MakeDemoCarBody())) ||
        !LoadPart(wheelMesh, formats::PartMeshBytes(formats::MakeDemoCarWheel()))) {
        state.SkipWithError("cannot load the car");
        return;
    }
    {
        CPartModel body(&bodyMesh);
        std::vector<std::unique_ptr<CPartModel>> wheels;
        CPartModelBatch batch(&renderer, 10000, 20000);
        (void)batch.SetModelVisible(static_cast<std::int16_t>(batch.AddModel(&body)), 1);
        for (const char* szMount : formats::kDemoCarWheelBones) {
            wheels.push_back(std::make_unique<CPartModel>(&wheelMesh));
            (void)batch.SetModelVisible(static_cast<std::int16_t>(batch.AddModel(wheels.back().get())), 1);
            (void)batch.AddAttachment(wheels.back().get(), "Wheel", &body, szMount, 1);
        }
        int nVertices = 0;
        int nIndices = 0;
        batch.CountGeometry(&nVertices, &nIndices);
        batch.m_nVertexCapacity = nVertices + 1000;
        batch.m_nIndexCapacity = nIndices + 1000;
        if (batch.CreateBuffers(&renderer) != 1) {
            state.SkipWithError("no buffers");
            return;
        }
        (void)body.PlayAnimation(1, 0);
        std::vector<const CMeshNode*> nodes;
        for (const auto& node : bodyMesh.m_Nodes) nodes.push_back(node.get());
        for (std::size_t w = 0; w < wheels.size(); ++w) nodes.push_back(wheelMesh.m_Nodes[0].get());
        std::size_t nAll = 0;
        for (const CMeshNode* pNode : nodes) nAll += static_cast<std::size_t>(pNode->m_nVertexCount);
        std::vector<float> out(nAll * 6);
        const CMatrix4 m = bodyMesh.m_Bones[5]->m_Matrix;
        double fBatch = 0.0, fPose = 0.0, fPlain = 0.0;
        float fAngle = 0.0f;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            fAngle += 0.1f;
            CMatrix4 spin = CMatrix4::Identity();
            spin.m[1][1] = spin.m[2][2] = std::cos(fAngle);
            spin.m[1][2] = std::sin(fAngle);
            spin.m[2][1] = -spin.m[1][2];
            for (const auto& wheel : wheels) (void)wheel->SetBoneMatrix(0, spin);
            batch.AdvanceAnimations(0.016f);
            batch.UpdateModels();
            (void)batch.UpdateVertices(0);
            const auto tPosed = std::chrono::steady_clock::now();
            (void)renderer.BeginScene();
            (void)batch.Render(&renderer, -1);
            (void)renderer.EndScene();
            (void)renderer.m_pd3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
            const auto t1 = std::chrono::steady_clock::now();
            std::size_t k = 0;
            for (const CMeshNode* pNode : nodes)
                for (int v = 0; v < pNode->m_nVertexCount; ++v) {
                    const MeshVertex& vertex = pNode->m_pVertices[v];
                    const CVector4 p =
                        m.Transform(CVector3(vertex.position[0], vertex.position[1], vertex.position[2]));
                    const CVector3 n =
                        m.TransformNormal(CVector3(vertex.normal[0], vertex.normal[1], vertex.normal[2]));
                    out[k++] = p.x, out[k++] = p.y, out[k++] = p.z, out[k++] = n.x, out[k++] = n.y,
                    out[k++] = n.z;
                }
            benchmark::DoNotOptimize(out.data());
            const auto t2 = std::chrono::steady_clock::now();
            fBatch += std::chrono::duration<double>(t1 - t0).count();
            fPose += std::chrono::duration<double>(tPosed - t0).count();
            fPlain += std::chrono::duration<double>(t2 - t1).count();
        }
        if (fPlain > 0) {
            state.counters["ratio"] = fBatch / fPlain;
            // Without the draws.
            state.counters["ratio_pose_write"] = fPose / fPlain;
        }
    }
    (void)renderer.ReleaseDevice();
}
BENCHMARK(BM_PartBatchFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
