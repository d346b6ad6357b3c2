// Bytes as an export through CAseModel, then every node as a bone and as a controller with both
// flags, sampled before, inside and after its keys, and every object as a mesh node with its
// material. The export is read from a memory stream.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "models/anim/MeshBone.h"
#include "models/anim/NodeController.h"
#include "models/ase/AseModel.h"
#include "models/mesh/MeshNode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    FILE* file = fmemopen(bytes.data(), bytes.size(), "r");
    if (file == nullptr) return 0;
    CAseModel model;
    const int nResult = model.LoadStream(file, "fuzz.ase");
    std::fclose(file);
    if (nResult != 1) return 0;
    for (const auto& object : model.m_Objects) {
        const int nRef = object->m_nMaterialRef;
        const AseMaterial* pMaterial = nRef >= 0 && static_cast<std::size_t>(nRef) < model.m_Materials.size()
                                           ? model.m_Materials[static_cast<std::size_t>(nRef)].get()
                                           : nullptr;
        for (int nFlags : {0, 0x10}) {
            CMeshNode node;
            (void)node.FromAse(object.get(), pMaterial, nFlags);
        }
    }
    for (const auto& node : model.m_Nodes) {
        CMeshBone bone;
        (void)bone.FromAse(node.get());
        for (int nFlag = 0; nFlag < 2; ++nFlag) {
            CNodeController controller;
            controller.InitFromAse(node.get(), nFlag);
            for (float t : {-1.0f, 0.0f, 0.5f * controller.m_fLength, controller.m_fLength, 1e6f}) {
                if (!controller.m_PositionKeys.empty()) (void)controller.GetPosition(t);
                if (!controller.m_RotationKeys.empty()) (void)controller.GetRotation(t);
                if (!controller.m_ScaleKeys.empty()) (void)controller.GetScale(t);
            }
        }
    }
    return 0;
}
