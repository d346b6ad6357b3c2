// The first byte picks the file kind: even, the rest is a character mesh (Load, then a copy of
// what loaded); odd, a hit-volume file loaded into the generated soldier. Then a model of the mesh
// plays its first motion, is posed and skinned with every node shown, and answers a few shots.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "models/char/CharMesh.h"
#include "models/char/CharModelBase.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"

namespace {

FILE* OpenBytes(std::vector<std::uint8_t>& bytes, std::size_t nSize) {
    bytes.push_back(0);  // fmemopen wants a buffer even for an empty file; the size leaves it out
    FILE* pFile = fmemopen(bytes.data(), nSize == 0 ? 1 : nSize, "rb");
    if (pFile != nullptr && nSize == 0) (void)std::fgetc(pFile);
    return pFile;
}

void Shoot(CCharMesh& mesh) {
    CCharModelBase model(&mesh, nullptr, nullptr, 0, 0);
    for (std::size_t i = 0; i < model.m_NodeInstances.size(); ++i)
        (void)model.SetNodeVisible(static_cast<int>(i), 1);
    (void)model.SetMotion(0, 0.0f, -1);
    int nFlags = 0;
    (void)model.AdvanceMotions(0.3f, &nFlags);
    (void)model.Update();
    const CVector3 shots[][2] = {
        {{0, -10, 1}, {0, 10, 1}}, {{-10, 0, 1.5f}, {10, 0, 1.5f}}, {{0, 1, 0}, {0, 1, 0}}};
    for (const auto& shot : shots) {
        CVector3 point;
        int nBone = -1;
        (void)model.HitTest(shot[0], shot[1], &point, &nBone);
    }
    CBoundBox box;
    (void)model.CalcBoundingBox(&box);
    for (int nLink = -1; nLink < 3; ++nLink) {
        CMatrix4 m;
        (void)model.GetLinkMatrix(&m, nLink);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data + 1, data + size);
    FILE* pFile = OpenBytes(bytes, size - 1);
    if (pFile == nullptr) return 0;
    CCharMesh mesh;
    if ((data[0] & 1) == 0) {
        const int nResult = mesh.Load(pFile);
        std::fclose(pFile);
        if (nResult != 1) return 0;
        CCharMesh copy;
        (void)copy.CopyFrom(&mesh);
        Shoot(copy);
    } else {
        std::vector<std::uint8_t> soldier = formats::CharMeshBytes(formats::MakeThirdPersonChar());
        FILE* pSoldier = OpenBytes(soldier, soldier.size());
        const int nLoaded = pSoldier != nullptr ? mesh.Load(pSoldier) : 0;
        if (pSoldier != nullptr) std::fclose(pSoldier);
        (void)mesh.LoadHitVolumes(pFile);
        std::fclose(pFile);
        if (nLoaded != 1) return 0;
    }
    Shoot(mesh);
    return 0;
}
