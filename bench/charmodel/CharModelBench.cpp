// Update and UpdateVertices(0) of 32 models of the generated soldier, one frame each, against a
// plain loop that transforms the same skinned vertices (every influence of every vertex, as
// position and normal) by one matrix into a plain array. The counter "ratio" is the models' time
// over the loop's: what the channels, the hierarchy, the blend weights and the buffer lock add.
// The models run on the recording device, whose buffer locks hand out plain memory.
#include <kv/d3d8/D3D8.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/texture/tests/RecordDevice.h"
#include "models/char/CharMesh.h"
#include "models/char/CharModelBase.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"

namespace {

constexpr int kModels = 32;

void BM_CharModelFrame(benchmark::State& state) {
    CRenderer renderer;
    if (!texture_test::CreateRecordDevice(renderer)) {
        state.SkipWithError("no recording device");
        return;
    }
    std::vector<std::uint8_t> bytes = formats::CharMeshBytes(formats::MakeThirdPersonChar());
    FILE* pFile = fmemopen(bytes.data(), bytes.size(), "rb");
    CCharMesh mesh;
    const int nLoaded = pFile != nullptr ? mesh.Load(pFile) : 0;
    if (pFile != nullptr) std::fclose(pFile);
    if (nLoaded != 1) {
        state.SkipWithError("cannot load the soldier");
        return;
    }
    {
        std::vector<std::unique_ptr<CCharModelBase>> models;
        for (int i = 0; i < kModels; ++i) {
            models.push_back(std::make_unique<CCharModelBase>(&mesh, &renderer, nullptr, 256, 1024));
            for (std::size_t n = 0; n < mesh.m_Nodes.size(); ++n)
                (void)models.back()->SetNodeVisible(static_cast<int>(n), 1);
            (void)models.back()->SetMotion(1, 0.0f, -1);
            (void)models.back()->UpdateAllVertices();
        }
        const CMeshNode& body = *mesh.m_Nodes[0];
        std::vector<float> out(static_cast<std::size_t>(body.m_nVertexCount) * 6 * kModels);
        const CMatrix4 m = mesh.m_Bones[3]->m_Matrix;
        double fModels = 0.0, fPlain = 0.0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            for (auto& model : models) {
                int nFlags = 0;
                (void)model->AdvanceMotions(0.016f, &nFlags);
                (void)model->Update();
                (void)model->UpdateVertices(0);
            }
            const auto t1 = std::chrono::steady_clock::now();
            std::size_t k = 0;
            for (int i = 0; i < kModels; ++i)
                for (int v = 0; v < body.m_nVertexCount; ++v) {
                    const SkinVertex& skin = body.m_pSkin[v];
                    CVector3 p, n;
                    for (int j = 0; j < skin.m_nInfluenceCount; ++j) {
                        const SkinInfluence& in = skin.m_pInfluences[j];
                        const CVector4 q =
                            m.Transform(CVector3(in.position[0], in.position[1], in.position[2]));
                        p = p.Add(CVector3(q.x, q.y, q.z).Scale(in.m_fWeight));
                        n = n.Add(m.TransformNormal(CVector3(in.normal[0], in.normal[1], in.normal[2]))
                                      .Scale(in.m_fWeight));
                    }
                    out[k++] = p.x, out[k++] = p.y, out[k++] = p.z, out[k++] = n.x, out[k++] = n.y,
                    out[k++] = n.z;
                }
            benchmark::DoNotOptimize(out.data());
            const auto t2 = std::chrono::steady_clock::now();
            fModels += std::chrono::duration<double>(t1 - t0).count();
            fPlain += std::chrono::duration<double>(t2 - t1).count();
        }
        if (fPlain > 0) state.counters["ratio"] = fModels / fPlain;
    }
    texture_test::ReleaseRecordDevice(renderer);
}
BENCHMARK(BM_CharModelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
