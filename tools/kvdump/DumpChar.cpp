/*
 * Two independent dumps share the path conversion and the box printer. DumpChf lets CCharMesh load
 * the whole file, closes it and then prints from memory, so a refused mesh prints nothing to the
 * output. DumpCvf instead walks the entries itself with a CRecordReader and prints each one as it
 * is read, so a damaged file still shows the entries before the damage.
 */
#include "tools/kvdump/DumpChar.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "models/char/CharMesh.h"
#include "models/mesh/RecordReader.h"

namespace kvdump {

namespace {

std::string WindowsPath(const char* szPath) {
    return szPath[0] == '/' ? platform::fs::NativeToWindows(szPath) : std::string(szPath);
}

// The centre is the fourth row of the matrix, its translation; the rotation rows are not printed.
// No line end is written, because the callers put the bone name in front and finish the line
// themselves.
void DumpBox(const CMatrix4& m, const CVector3& e, FILE* pOut) {
    std::fprintf(pOut, "centre (%g, %g, %g) half extents (%g, %g, %g)", m.m[3][0], m.m[3][1], m.m[3][2], e.x,
                 e.y, e.z);
}

}  // namespace

int DumpChf(const char* szPath, FILE* pOut) {
    const std::string path = WindowsPath(szPath);
    FILE* pFile = kv_fopen(path.c_str(), "rb");
    if (pFile == nullptr) {
        std::fprintf(stderr, "kvdump: cannot open %s\n", szPath);
        return 1;
    }
    CCharMesh mesh;
    const int nResult = mesh.Load(pFile);
    std::fclose(pFile);
    if (nResult != 1) {
        std::fprintf(stderr, "kvdump: %s is not a character mesh this client reads\n", szPath);
        return 1;
    }
    // The printed count is one more than the stored member: a stored 0 prints as 1 channel.
    std::fprintf(pOut, "%d channels\n", mesh.m_nChannelCount + 1);
    std::fprintf(pOut, "%zu bones\n", mesh.m_Bones.size());
    for (std::size_t i = 0; i < mesh.m_Bones.size(); ++i) {
        const CMeshBone& bone = *mesh.m_Bones[i];
        // The quotes are separate arguments so that a real parent name is quoted while the word
        // none, for a root bone, is not. A bone really called none can thus be told apart.
        std::fprintf(pOut, "  bone %zu \"%s\" channel %d parent %s%s%s\n", i, bone.m_szName, bone.m_nChannel,
                     bone.m_pParent ? "\"" : "", bone.m_pParent ? bone.m_pParent->m_szName : "none",
                     bone.m_pParent ? "\"" : "");
    }
    std::fprintf(pOut, "%zu nodes\n", mesh.m_Nodes.size());
    for (const auto& node : mesh.m_Nodes) {
        // A skinned node leaves the bone part of the line blank. For the others the name comes
        // from the linked bone, or from the stored parent name when no bone is linked.
        std::fprintf(pOut, "  node \"%s\" %s%s%s, %d vertices, %d faces, %zu levels%s\n", node->m_szName,
                     node->m_pSkin ? "skinned" : "on bone \"",
                     node->m_pSkin ? "" : (node->m_pBone ? node->m_pBone->m_szName : node->m_szParentName),
                     node->m_pSkin ? "" : "\"", node->m_nVertexCount, node->m_nFaceCount, node->m_Lods.size(),
                     node->m_pMorph ? ", morphed" : "");
    }
    std::fprintf(pOut, "%zu motions\n", mesh.m_Motions.size());
    for (const auto& motion : mesh.m_Motions) {
        int nAnimated = 0;
        // The controller list can hold null entries for bones the motion does not move; each
        // comparison adds 1 or 0, so five entries with two nulls count as 3.
        for (const auto& controller : motion->m_Controllers) nAnimated += controller != nullptr;
        std::fprintf(pOut,
                     "  motion \"%s\" %s length %g speed %g, %d bones animated, events:", motion->m_szName,
                     motion->m_nPlayMode == 0 ? "loop" : (motion->m_nPlayMode == 1 ? "once" : "other"),
                     motion->m_fLength, motion->m_fSpeed, nAnimated);
        for (float f : motion->m_Values) std::fprintf(pOut, " %g", f);
        std::fprintf(pOut, "\n");
    }
    std::fprintf(pOut, "%zu links\n", mesh.m_Links.size());
    for (const auto& link : mesh.m_Links)
        std::fprintf(pOut, "  link \"%s\" bone %d \"%s\"\n", link->m_szName, link->m_nBoneIndex,
                     link->m_szParentName);
    std::fprintf(pOut, "%zu morph slots\n", mesh.m_Morphs.size());
    // Empty slots are listed too, so that the printed number stays the real slot index.
    for (std::size_t i = 0; i < mesh.m_Morphs.size(); ++i) {
        if (mesh.m_Morphs[i] == nullptr)
            std::fprintf(pOut, "  slot %zu empty\n", i);
        else
            std::fprintf(pOut, "  slot %zu \"%s\", %zu targets\n", i, mesh.m_Morphs[i]->m_szName,
                         mesh.m_Morphs[i]->m_Targets.size());
    }
    std::fprintf(pOut, "%zu morph animations\n", mesh.m_MorphAnimations.size());
    std::fprintf(pOut, "sphere centre (%g, %g, %g) radius %g\n", mesh.m_vSphereCentre.x,
                 mesh.m_vSphereCentre.y, mesh.m_vSphereCentre.z, mesh.m_fSphereRadius);
    std::fprintf(pOut, "default hit boxes\n");
    for (const auto& bone : mesh.m_Bones) {
        // Extents of exactly zero mean the bone has no default box, and it is left out of the
        // list.
        if (bone->m_vHitExtents.LengthSq() == 0.0f) continue;
        std::fprintf(pOut, "  \"%s\" ", bone->m_szName);
        DumpBox(bone->m_HitMatrix, bone->m_vHitExtents, pOut);
        std::fprintf(pOut, "\n");
    }
    return 0;
}

int DumpCvf(const char* szPath, FILE* pOut) {
    const std::string path = WindowsPath(szPath);
    FILE* pFile = kv_fopen(path.c_str(), "rb");
    if (pFile == nullptr) {
        std::fprintf(stderr, "kvdump: cannot open %s\n", szPath);
        return 1;
    }
    CRecordReader in(pFile);
    std::int32_t nCount = 0;
    // The entry size and the largest 32-bit value are handed to the reader along with the count. A
    // count of 0 is good: the file prints 0 entries and the dump returns 0.
    bool bGood = in.Count(nCount, kHitVolumeEntrySize, 0x7FFFFFFF);
    if (bGood) std::fprintf(pOut, "%d entries\n", nCount);
    for (std::int32_t i = 0; bGood && i < nCount; ++i) {
        char szName[128] = {};
        CMatrix4 m;
        CVector3 e;
        // The order of the calls is the order in the file: name, matrix, then the three extents.
        // The chain stops at the first failed read, so nothing is read from a wrong position after
        // it.
        bGood = in.CutName(szName, sizeof szName) && in.Bytes(m.m, sizeof m.m) && in.Value(e.x) &&
                in.Value(e.y) && in.Value(e.z);
        // Leaves before printing, so a half-read entry is not shown; the file is then closed below
        // on the same path as a good one.
        if (!bGood) break;
        std::fprintf(pOut, "  \"%s\" ", szName);
        DumpBox(m, e, pOut);
        std::fprintf(pOut, "\n");
    }
    std::fclose(pFile);
    if (!bGood) {
        std::fprintf(stderr, "kvdump: %s is short or damaged\n", szPath);
        return 1;
    }
    return 0;
}

}  // namespace kvdump
