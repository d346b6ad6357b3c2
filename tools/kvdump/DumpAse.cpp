/*
 * Loads an export through CAseModel and prints what the model holds after loading. The dump runs
 * in a fixed order: summary line, material trees, objects, then nodes. Each node is turned into a
 * CNodeController, so the printed samples come from the controller's own evaluation and not from
 * the raw keys. All the helpers write to the stream the caller passes, while failures go to stderr
 * before any of the dump is printed.
 */
#include "tools/kvdump/DumpAse.h"

#include <kv/fs/Path.h>

#include <string>

#include "models/anim/NodeController.h"
#include "models/ase/AseModel.h"

namespace kvdump {

namespace {

// Recursive: each level of sub-materials is printed two columns further in. The width argument
// pads an empty string, so a material two levels down gets four leading spaces.
void DumpMaterial(const AseMaterial& material, int nIndent, int nIndex, FILE* pOut) {
    std::fprintf(pOut, "%*smaterial %d \"%s\" bitmap \"%s\"%s%s\n", nIndent, "", nIndex, material.m_szName,
                 material.m_szBitmap, material.m_bAlphaBlendName ? " AB" : "",
                 material.m_bAlphaTestName ? " AT" : "");
    // The index restarts at 0 under each parent, so a sub-material is identified by its number
    // together with its indentation.
    for (int i = 0; i < material.m_nSubCount; ++i) DumpMaterial(material.m_pSubs[i], nIndent + 2, i, pOut);
}

void DumpVector(const char* szWhat, float t, const CVector3& v, FILE* pOut) {
    std::fprintf(pOut, "    %s at %.4f: %.4f %.4f %.4f\n", szWhat, static_cast<double>(t),
                 static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
}

// The key counts come from the export node, while the length and samples come from the controller
// built from it, so the two can be compared.
void DumpNode(const AseNode& node, FILE* pOut) {
    CNodeController controller;
    controller.InitFromAse(&node, 0);
    std::fprintf(pOut, "node \"%s\" parent \"%s\" keys: %zu position, %zu rotation, %zu scale; length %.4f\n",
                 node.m_szName, node.m_szParentName, node.m_PositionKeys.size(), node.m_RotationKeys.size(),
                 node.m_ScaleKeys.size(), static_cast<double>(controller.m_fLength));
    const float fLength = controller.m_fLength;
    // Samples start, middle and end: a length of 2 gives times 0, 1 and 2. With a length of 0 the
    // three times coincide and the same sample is printed three times.
    for (float t : {0.0f, 0.5f * fLength, fLength}) {
        // A track is sampled only if the controller holds keys for it, so a missing track prints
        // nothing instead of a made-up value.
        if (!controller.m_PositionKeys.empty()) DumpVector("position", t, controller.GetPosition(t), pOut);
        if (!controller.m_RotationKeys.empty()) {
            const CQuaternion q = controller.GetRotation(t);
            std::fprintf(pOut, "    rotation at %.4f: %.4f %.4f %.4f %.4f\n", static_cast<double>(t),
                         static_cast<double>(q.x), static_cast<double>(q.y), static_cast<double>(q.z),
                         static_cast<double>(q.w));
        }
        if (!controller.m_ScaleKeys.empty()) DumpVector("scale", t, controller.GetScale(t), pOut);
    }
}

}  // namespace

int DumpAse(const char* szPath, FILE* pOut) {
    if (szPath == nullptr) return 1;
    // A native absolute path from a shell is given to the reader in its Windows form.
    const std::string path = szPath[0] == '/' ? platform::fs::NativeToWindows(szPath) : std::string(szPath);
    CAseModel model;
    if (model.Load(path.c_str()) != 1) {
        std::fprintf(stderr, "kvdump: cannot read the export %s\n", szPath);
        return 1;
    }
    // The reader takes any bytes and keeps what it recognises: an empty file, noise or plain
    // text loads as nothing, which is no export.
    if (model.m_Objects.empty() && model.m_Materials.empty() && model.m_Nodes.empty()) {
        std::fprintf(stderr, "kvdump: %s holds no object, material or node: not an export\n", szPath);
        return 1;
    }
    // The scene length is taken from m_fLastFrame and printed in seconds, as the node lengths
    // below are printed without a unit.
    std::fprintf(pOut, "export %s: %zu objects, %zu materials, length %.4f s\n", szPath,
                 model.m_Objects.size(), model.m_Materials.size(), static_cast<double>(model.m_fLastFrame));
    for (std::size_t i = 0; i < model.m_Materials.size(); ++i) {
        // A null slot still gets a line, which keeps the printed numbers equal to the positions in
        // the list that an object's material number can be matched against.
        if (model.m_Materials[i])
            DumpMaterial(*model.m_Materials[i], 0, static_cast<int>(i), pOut);
        else
            std::fprintf(pOut, "material %zu none\n", i);
    }
    for (const auto& object : model.m_Objects)
        std::fprintf(pOut, "object \"%s\" parent \"%s\": %d vertices, %d faces, %d groups, material %d%s%s\n",
                     object->m_szName, object->m_szParentName, object->m_nVertexCount, object->m_nFaceCount,
                     object->m_nGroupCount, object->m_nMaterialRef,
                     object->m_bAlphaBlended ? ", alpha blended" : "",
                     object->m_pSkin != nullptr ? ", skinned" : "");
    for (const auto& node : model.m_Nodes) DumpNode(*node, pOut);
    return 0;
}

}  // namespace kvdump
