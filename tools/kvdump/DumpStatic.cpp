/*
 * Opens a mesh file, has the mesh class read it, and prints the resulting object, so the listing
 * shows what the reader kept and not the raw bytes. DumpSmf and DumpTmf follow the same path:
 * LoadMesh fills a local mesh, each function prints its own node lists through DumpMeshNode, and
 * DumpTail prints the part held in CStaticMesh. Nothing goes to pOut until the load has succeeded.
 */
#include "tools/kvdump/DumpStatic.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>

#include <algorithm>
#include <string>
#include <vector>

#include "models/static/StandardMesh.h"
#include "models/static/TreeMesh.h"
#include "tools/kvdump/DumpNode.h"

namespace kvdump {
namespace {

// Loads the mesh from the file; false, with a line on stderr, when it cannot.
template <class Mesh>
bool LoadMesh(const char* szPath, Mesh& mesh) {
    // A leading slash marks a native path: "/tmp/a.smf" is mapped to its Windows form, while
    // "data\a.smf" reaches kv_fopen unchanged.
    const std::string path = szPath[0] == '/' ? platform::fs::NativeToWindows(szPath) : std::string(szPath);
    FILE* pFile = kv_fopen(path.c_str(), "rb");
    if (pFile == nullptr) {
        std::fprintf(stderr, "kvdump: cannot open %s\n", szPath);
        return false;
    }
    // Only a result of exactly 1 counts as loaded. The file is closed before that test, so a
    // refused mesh does not leave it open.
    const int nResult = mesh.Load(pFile, nullptr, nullptr, 0);
    std::fclose(pFile);
    if (nResult != 1) {
        std::fprintf(stderr, "kvdump: %s is refused by the mesh reader\n", szPath);
        return false;
    }
    return true;
}

void DumpTail(const CStaticMesh& mesh, FILE* pOut) {
    std::fprintf(pOut, "%zu hulls\n", mesh.m_Brushes.size());
    for (std::size_t i = 0; i < mesh.m_Brushes.size(); ++i)
        std::fprintf(pOut, "hull %zu: kind %d, %d planes\n", i, mesh.m_Brushes[i]->m_nKind,
                     mesh.m_Brushes[i]->m_Planes.Count());
    const CBoundBox& b = mesh.m_Box;
    std::fprintf(pOut, "box (%g %g %g) - (%g %g %g)\n", b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z);
    std::fprintf(pOut, "%zu helpers\n", mesh.m_Helpers.size());
    for (std::size_t i = 0; i < mesh.m_Helpers.size(); ++i)
        std::fprintf(pOut, "helper %zu: \"%s\"\n", i, mesh.m_Helpers[i]->m_szName);
    // The adjacency and the segment tree may both be absent. A null pointer then prints as 0 faces
    // or 0 triangles.
    std::fprintf(pOut, "adjacency: %d faces\n", mesh.m_pAdjacency ? mesh.m_pAdjacency->GetFaceCount() : 0);
    std::vector<int> ids;
    if (mesh.m_pObbTree)
        for (int i = 0; i < mesh.m_pObbTree->GetTriangleCount(); ++i)
            ids.push_back(mesh.m_pObbTree->GetTriangles()[i].m_nId);
    // The ids were gathered in the tree's own storage order. Sorting makes two listings comparable
    // whatever that order is: 7, 2, 5 prints as 2 5 7.
    std::sort(ids.begin(), ids.end());
    std::fprintf(pOut, "segment tree (flags 0): %zu triangles, ids", ids.size());
    for (int nId : ids) std::fprintf(pOut, " %d", nId);
    std::fprintf(pOut, "\n");
}

}  // namespace

int DumpSmf(const char* szPath, FILE* pOut) {
    if (szPath == nullptr) return 1;
    CStandardMesh mesh;
    if (!LoadMesh(szPath, mesh)) return 1;
    std::fprintf(pOut, "standard mesh \"%s\" kind %d fileValue %d: %zu levels of detail\n", mesh.m_szName,
                 mesh.m_nKind, mesh.m_nFileValue, mesh.m_Lods.size());
    for (std::size_t i = 0; i < mesh.m_Lods.size(); ++i) {
        std::fprintf(pOut, "level %zu: ", i);
        DumpMeshNode(*mesh.m_Lods[i], pOut);
    }
    DumpTail(mesh, pOut);
    return 0;
}

int DumpTmf(const char* szPath, FILE* pOut) {
    if (szPath == nullptr) return 1;
    CTreeMesh mesh;
    if (!LoadMesh(szPath, mesh)) return 1;
    std::fprintf(pOut, "tree mesh \"%s\" kind %d: %zu solid, %zu pass-through nodes\n", mesh.m_szName,
                 mesh.m_nKind, mesh.m_SolidNodes.size(), mesh.m_PassThroughNodes.size());
    for (std::size_t i = 0; i < mesh.m_SolidNodes.size(); ++i) {
        std::fprintf(pOut, "solid %zu: ", i);
        DumpMeshNode(*mesh.m_SolidNodes[i], pOut);
    }
    for (std::size_t i = 0; i < mesh.m_PassThroughNodes.size(); ++i) {
        std::fprintf(pOut, "pass-through %zu: ", i);
        DumpMeshNode(*mesh.m_PassThroughNodes[i], pOut);
    }
    DumpTail(mesh, pOut);
    return 0;
}

}  // namespace kvdump
