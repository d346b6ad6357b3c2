/*
 * Loads a part mesh or a prefab with its own reader, closes the file and prints from the loaded
 * object. Both loads are given null for their last two arguments, and a result other than 1 is a
 * refusal. Bones and nodes go through shared helpers, so the two dumps show them in the same form.
 * For a part mesh a CPartModel is also built, because the seat groups are held by the model and
 * not by the mesh.
 */
#include "tools/kvdump/DumpPart.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>

#include <string>
#include <vector>

#include "Collision/obb/ObbTreeModel.h"
#include "models/part/PartMesh.h"
#include "models/part/PartModel.h"
#include "models/prefab/PrefabMesh.h"

namespace kvdump {

namespace {

std::string WindowsPath(const char* szPath) {
    return szPath[0] == '/' ? platform::fs::NativeToWindows(szPath) : std::string(szPath);
}

// Reports a failed open itself, so callers only need to return 1 on null. On success the caller
// owns the file and must close it.
FILE* Open(const char* szPath) {
    FILE* pFile = kv_fopen(WindowsPath(szPath).c_str(), "rb");
    if (pFile == nullptr) std::fprintf(stderr, "kvdump: cannot open %s\n", szPath);
    return pFile;
}

// The quotes are passed with the parent name, so the word none for a root bone stands unquoted.
void DumpBones(const std::vector<std::unique_ptr<CMeshBone>>& bones, FILE* pOut) {
    std::fprintf(pOut, "%zu bones\n", bones.size());
    for (std::size_t i = 0; i < bones.size(); ++i) {
        const CMeshBone& bone = *bones[i];
        std::fprintf(pOut, "  bone %zu \"%s\" parent %s%s%s\n", i, bone.m_szName, bone.m_pParent ? "\"" : "",
                     bone.m_pParent ? bone.m_pParent->m_szName : "none", bone.m_pParent ? "\"" : "");
    }
}

// Writes no line end, so that a caller can add to the line, as DumpPkf does with the seats. A skin
// takes precedence over a bone: a node with both is shown as skinned, and one with neither as
// unparented.
void DumpNodeLine(const CMeshNode& node, FILE* pOut) {
    std::fprintf(pOut, "\"%s\" %s%s%s, %d vertices, %d faces, %zu levels", node.m_szName,
                 node.m_pSkin ? "skinned" : (node.m_pBone ? "on bone \"" : "unparented"),
                 node.m_pSkin ? "" : (node.m_pBone ? node.m_pBone->m_szName : ""),
                 node.m_pSkin || !node.m_pBone ? "" : "\"", node.m_nVertexCount, node.m_nFaceCount,
                 node.m_Lods.size());
    // A disabled material is left out just like a missing one.
    if (node.m_pMaterial != nullptr && node.m_pMaterial->m_bEnabled)
        std::fprintf(pOut, ", material \"%s\"%s", node.m_pMaterial->m_szName,
                     node.m_pMaterial->m_nAlphaBlendEnable ? " blended" : "");
}

}  // namespace

int DumpPkf(const char* szPath, FILE* pOut) {
    FILE* pFile = Open(szPath);
    if (pFile == nullptr) return 1;
    CPartMesh mesh;
    const int nResult = mesh.Load(pFile, nullptr, nullptr);
    std::fclose(pFile);
    if (nResult != 1) {
        std::fprintf(stderr, "kvdump: %s is not a part mesh this client reads\n", szPath);
        return 1;
    }
    std::fprintf(pOut, "part \"%s\"\n", mesh.m_szName);
    DumpBones(mesh.m_Bones, pOut);
    std::fprintf(pOut, "%zu nodes\n", mesh.m_Nodes.size());
    for (const auto& node : mesh.m_Nodes) {
        std::fprintf(pOut, "  node ");
        DumpNodeLine(*node, pOut);
        std::vector<int> seats;
        // The seats are worked out from the node's name alone; an empty result means the name
        // gives none, and the line then ends without a seat part.
        ParseSeatList(node->m_szName, seats);
        if (!seats.empty()) {
            std::fprintf(pOut, ", seats");
            for (const int s : seats) std::fprintf(pOut, " %d", s);
        }
        std::fprintf(pOut, "\n");
    }
    // The seat view groups as a model of the mesh builds them.
    CPartModel model(&mesh);
    // The model was built on a pointer to mesh, so mesh must outlive it; declaring it later in the
    // same scope ensures that. Groups without nodes are skipped, but the printed number stays the
    // real seat index.
    for (int s = 0; s < kPartSeatGroups; ++s) {
        if (model.m_SeatGroups[s].empty()) continue;
        std::fprintf(pOut, "seat %d group:", s);
        // A group holds positions in the mesh's node list, not names, so each is looked up there:
        // a group of 0 and 2 prints the names of the first and third nodes listed above.
        for (const int n : model.m_SeatGroups[s]) std::fprintf(pOut, " \"%s\"", mesh.m_Nodes[n]->m_szName);
        std::fprintf(pOut, "\n");
    }
    std::fprintf(pOut, "%zu shadow nodes\n", mesh.m_ShadowNodes.size());
    for (const auto& node : mesh.m_ShadowNodes) {
        std::fprintf(pOut, "  shadow ");
        DumpNodeLine(*node, pOut);
        std::fprintf(pOut, "\n");
    }
    const CNodeAnimation& animation = *mesh.m_pAnimation;
    int nAnimated = 0;
    // Null controllers stand for bones that are not animated and add 0 to the count.
    for (const auto& controller : animation.m_Controllers) nAnimated += controller != nullptr;
    std::fprintf(pOut,
                 "animation \"%s\" %s length %g speed %g, %d bones animated, events:", animation.m_szName,
                 animation.m_nPlayMode == 0 ? "loop" : (animation.m_nPlayMode == 1 ? "once" : "other"),
                 animation.m_fLength, animation.m_fSpeed, nAnimated);
    for (const float f : animation.m_Values) std::fprintf(pOut, " %g", f);
    std::fprintf(pOut, "\n");
    // A mesh without a tree prints 0 triangles, the same as an empty tree would.
    std::fprintf(pOut, "tree: %d triangles\n", mesh.m_pObbTree ? mesh.m_pObbTree->GetTriangleCount() : 0);
    return 0;
}

int DumpPrf(const char* szPath, FILE* pOut) {
    FILE* pFile = Open(szPath);
    if (pFile == nullptr) return 1;
    CPrefabMesh prefab;
    const int nResult = prefab.Load(pFile, nullptr, nullptr);
    std::fclose(pFile);
    if (nResult != 1) {
        std::fprintf(stderr, "kvdump: %s is not a prefab this client reads\n", szPath);
        return 1;
    }
    std::fprintf(pOut, "%zu nodes\n", prefab.m_Nodes.size());
    for (const auto& node : prefab.m_Nodes) {
        std::fprintf(pOut, "  node ");
        DumpNodeLine(*node, pOut);
        std::fprintf(pOut, "\n");
    }
    DumpBones(prefab.m_Bones, pOut);
    // Controllers are numbered by their place in their own list. Only key counts and length are
    // shown; no track is sampled.
    for (std::size_t i = 0; i < prefab.m_Controllers.size(); ++i) {
        const CNodeController& controller = *prefab.m_Controllers[i];
        std::fprintf(pOut, "  controller %zu: %zu position, %zu rotation, %zu scale keys, length %g\n", i,
                     controller.m_PositionKeys.size(), controller.m_RotationKeys.size(),
                     controller.m_ScaleKeys.size(), controller.m_fLength);
    }
    const CSphere& sphere = prefab.m_BoundingSphere;
    std::fprintf(pOut, "sphere centre (%g, %g, %g) radius %g\n", sphere.center.x, sphere.center.y,
                 sphere.center.z, sphere.radius);
    // The clock is shown as it stands right after loading, since nothing here advances the prefab.
    std::fprintf(pOut, "clock time %g speed %g length %g\n", prefab.m_fTime, prefab.m_fSpeed,
                 prefab.m_fLength);
    return 0;
}

}  // namespace kvdump
