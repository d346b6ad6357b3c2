// Bytes as a bone, a link, a motion, a node morph and a morph animation read in turn from one
// stream, each stopping the chain when refused; what reads is sampled and applied.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "models/anim/MeshBone.h"
#include "models/anim/Morph.h"
#include "models/anim/NodeAnimation.h"
#include "models/mesh/MeshGeometry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
    if (file == nullptr) return 0;
    CMeshBone bone;
    CMeshLink link;
    CNodeAnimation motion;
    CNodeMorph morph;
    CMorphAnimation animation;
    const bool bAll = bone.Read(file) && link.Read(file) && motion.Read(file) && morph.Read(file) == 1 &&
                      animation.Read(file) == 1;
    std::fclose(file);
    for (const auto& controller : motion.m_Controllers) {
        if (!controller) continue;
        for (float t : {-1.0f, 0.0f, 0.5f, 1e6f}) {
            if (!controller->m_PositionKeys.empty()) (void)controller->GetPosition(t);
            if (!controller->m_RotationKeys.empty()) (void)controller->GetRotation(t);
        }
    }
    if (!bAll) return 0;
    CMeshGeometry geometry;
    geometry.m_nVertexCount = 4;
    geometry.m_pVertices = new MeshVertex[4]();
    for (float t : {-1.0f, 0.0f, 0.5f, 1e6f}) {
        const CMorphWeights weights = animation.Sample(t);
        (void)morph.Apply(&geometry, &weights.m_Weights);
    }
    return 0;
}
