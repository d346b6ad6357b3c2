// The first byte picks the file kind: even, the rest is a part mesh (Load; then a model of it in a
// batch advances, poses, is written in full and in part and drawn, shadows too); odd, a prefab
// (Load; then it advances, animates, writes and draws). Everything runs on the recording device.
#include <kv/d3d8/D3D8.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/texture/tests/RecordDevice.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "models/part/PartModelBatch.h"
#include "models/prefab/PrefabMesh.h"

namespace {

FILE* OpenBytes(std::vector<std::uint8_t>& bytes, std::size_t nSize) {
    bytes.push_back(0);  // fmemopen wants a buffer even for an empty file; the size leaves it out
    FILE* pFile = fmemopen(bytes.data(), nSize == 0 ? 1 : nSize, "rb");
    if (pFile != nullptr && nSize == 0) (void)std::fgetc(pFile);
    return pFile;
}

void Quiet(const char*) {}

// One recording device for the whole run.
CRenderer* Device() {
    static CRenderer* s_pRenderer = [] {
        platform::d3d::SetValidationHandler(&Quiet);
        auto* pRenderer = new CRenderer();
        (void)texture_test::CreateRecordDevice(*pRenderer);
        return pRenderer;
    }();
    return s_pRenderer->m_pd3dDevice != nullptr ? s_pRenderer : nullptr;
}

void RunPart(CPartMesh& mesh, CRenderer* pRenderer) {
    CPartModel model(&mesh);
    CPartModel second(&mesh);
    CPartModelBatch batch(pRenderer, 0, 0);
    (void)batch.AddModel(&model);
    (void)batch.AddModel(&second);
    (void)batch.SetModelVisible(0, 1);
    (void)batch.SetModelVisible(1, 1);
    int nVertices = 0;
    int nIndices = 0;
    batch.CountGeometry(&nVertices, &nIndices);
    batch.m_nVertexCapacity = nVertices > 60000 ? 60000 : nVertices + 10;
    batch.m_nIndexCapacity = nIndices > 200000 ? 200000 : nIndices + 10;
    if (!mesh.m_Bones.empty()) {
        (void)batch.AddAttachment(&second, mesh.m_Bones[0]->m_szName, &model, "None", 1);
        CMatrix4 turn = CMatrix4::Identity();
        turn.m[3][1] = 1.0f;
        (void)model.SetBoneMatrix(0, turn);
    }
    (void)model.ShowSeatNodes(1);
    (void)model.PlayAnimation(1, 1);
    (void)second.PlayAnimation(1, 0);
    if (pRenderer != nullptr) (void)batch.CreateBuffers(pRenderer);
    batch.SetLodLevel(1);
    for (int i = 0; i < 3; ++i) {
        batch.AdvanceAnimations(0.3f);
        batch.UpdateModels();
        (void)batch.UpdateVertices(0);
    }
    if (pRenderer == nullptr) return;
    (void)pRenderer->BeginScene();
    (void)batch.Render(pRenderer, -1);
    (void)batch.RenderShadowPoint(pRenderer);
    (void)pRenderer->EndScene();
    std::vector<int> bones;
    (void)mesh.FindBonesContaining("a", bones);
    (void)mesh.FindNodeContaining("Seat[");
}

void RunPrefab(CPrefabMesh& prefab, CRenderer* pRenderer) {
    for (int i = 0; i < 3; ++i) {
        (void)prefab.AdvanceTime(0.4f);
        (void)prefab.Animate();
        (void)prefab.UpdateVertices(0);
    }
    if (pRenderer == nullptr) return;
    (void)pRenderer->BeginScene();
    (void)prefab.Render(pRenderer);
    (void)pRenderer->EndScene();
    (void)prefab.ReleaseBuffers();
    (void)prefab.CreateBuffers(pRenderer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    FILE* pFile = OpenBytes(bytes, size - 1);
    if (pFile == nullptr) return 0;
    CRenderer* pRenderer = Device();
    if ((data[0] & 1) == 0) {
        CPartMesh mesh;
        const int nResult = mesh.Load(pFile, pRenderer, nullptr);
        std::fclose(pFile);
        if (nResult == 1) RunPart(mesh, pRenderer);
    } else {
        CPrefabMesh prefab;
        const int nResult = prefab.Load(pFile, pRenderer, nullptr);
        std::fclose(pFile);
        if (nResult == 1) RunPrefab(prefab, pRenderer);
    }
    return 0;
}
