/*
 * Brings a mesh node into memory by one of two ways and prints it with the same code. DumpNode
 * chooses by the file name: an export is loaded whole and a node is built from each object, while
 * other files go through CMeshNode::Read. Dump then prints the node's own geometry, its material
 * tree and its levels of detail, with DumpGeometry serving both the node and the levels.
 * DumpMeshNode opens that printer to other dumps that already hold a node.
 */
#include "tools/kvdump/DumpNode.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "models/ase/AseModel.h"
#include "models/mesh/DrawVertexSet.h"
#include "models/mesh/MeshNode.h"

namespace kvdump {

namespace {

const char* PrimitiveName(std::int32_t nType) {
    switch (nType) {
        case 0:
            return "list";
        case 1:
            return "strip";
        case 2:
            return "fan";
        default:
            return "unknown";
    }
}

// Recursive over the sub-materials, two columns further in per level. The states are printed as
// the stored numbers, except the alpha reference, which is in hex.
void DumpMaterial(const CMeshMaterial& m, int nIndent, FILE* pOut) {
    std::fprintf(
        pOut,
        "%*smaterial \"%s\" %s texture \"%s\" states blend %d test %d func %d ref 0x%X dest %d src %d "
        "z %d zwrite %d cull %d options%s%s\n",
        nIndent, "", m.m_szName, m.m_bEnabled ? "enabled" : "disabled", m.m_szTextureName,
        m.m_nAlphaBlendEnable, m.m_nAlphaTestEnable, m.m_nAlphaFunc, static_cast<unsigned>(m.m_nAlphaRef),
        m.m_nDestBlend, m.m_nSrcBlend, m.m_nZEnable, m.m_nZWriteEnable, m.m_nCullMode,
        m.m_nReflective ? " reflective" : "", m.m_nSpecular ? " specular" : "");
    for (std::int32_t i = 0; i < m.m_nSubMaterialCount; ++i)
        DumpMaterial(m.m_pSubMaterials[i], nIndent + 2, pOut);
}

// Serves a node and its levels of detail alike. The material is passed in separately and may be
// null, in which case the choice of a group's material is still left to ChooseGroupMaterial.
void DumpGeometry(const CMeshGeometry& g, const CMeshMaterial* pMaterial, const char* szIndent, FILE* pOut) {
    std::fprintf(pOut, "%s%d vertices, %d faces", szIndent, g.m_nVertexCount, g.m_nFaceCount);
    for (int c = 0; c < 2; ++c)
        if (g.m_bChannelPresent[c] != 0)
            std::fprintf(pOut, ", channel %d: %d UV vertices", c, g.m_Channels[c].m_nCount);
    std::fprintf(pOut, ", %d draw vertices\n", DrawVertexCount(g));
    if (g.m_pSkin != nullptr) {
        int nRigid = 0;
        // The set keeps each bone name once and in sorted order, however many vertices use it, so
        // the same skin gives the same line every time.
        std::set<std::string> bones;
        for (std::int32_t v = 0; v < g.m_nVertexCount; ++v) {
            // Kind 0 counts as rigid and every other kind as blended: of 100 vertices with 60 of
            // kind 0, the line reads 60 rigid, 40 blended.
            if (g.m_pSkin[v].m_nKind == 0) ++nRigid;
            for (std::int32_t k = 0; k < g.m_pSkin[v].m_nInfluenceCount; ++k)
                if (g.m_pSkin[v].m_pInfluences[k].m_szBoneName != nullptr)
                    bones.insert(g.m_pSkin[v].m_pInfluences[k].m_szBoneName);
        }
        std::fprintf(pOut, "%sskin: %d rigid, %d blended vertices; bones:", szIndent, nRigid,
                     g.m_nVertexCount - nRigid);
        for (const std::string& bone : bones) std::fprintf(pOut, " \"%s\"", bone.c_str());
        std::fprintf(pOut, "\n");
    }
    for (std::int32_t i = 0; i < g.m_nGroupCount; ++i) {
        // Asks the shared chooser instead of indexing the sub-materials here, so the line names
        // the material that function picks for group i, or none when it gives null.
        const CMeshMaterial* pChosen = ChooseGroupMaterial(pMaterial, g, i);
        std::fprintf(pOut, "%sgroup %d: %d faces, material %s%s%s", szIndent, i, g.m_pGroupFaceCounts[i],
                     pChosen ? "\"" : "", pChosen ? pChosen->m_szName : "none", pChosen ? "\"" : "");
        // Geometry without draw groups still prints its face counts and materials; only the batch
        // part is left out.
        if (g.m_pDrawGroups != nullptr) {
            const DrawGroup& group = g.m_pDrawGroups[i];
            for (std::uint16_t b = 0; b < group.m_nBatchCount; ++b) {
                std::fprintf(pOut, "; batch %u:", static_cast<unsigned>(b));
                for (std::uint16_t p = 0; p < group.m_pBatches[b].m_nPrimitiveCount; ++p) {
                    const PrimitiveGroup& primitive = group.m_pBatches[b].m_pPrimitives[p];
                    // The number after each primitive name is its index count, not its triangle
                    // count: a list of 12 indices is 4 triangles, while a strip of 12 spans 10.
                    std::fprintf(pOut, " %s %u", PrimitiveName(primitive.type), primitive.indexCount);
                }
            }
        }
        std::fprintf(pOut, "\n");
    }
}

void Dump(const CMeshNode& node, FILE* pOut) {
    std::fprintf(pOut, "node \"%s\" parent \"%s\"\n", node.m_szName, node.m_szParentName);
    DumpGeometry(node, node.m_pMaterial.get(), "  ", pOut);
    if (node.m_pMaterial) DumpMaterial(*node.m_pMaterial, 2, pOut);
    std::fprintf(pOut, "  %zu levels of detail\n", node.m_Lods.size());
    for (std::size_t i = 0; i < node.m_Lods.size(); ++i) {
        // An absent level keeps its line, so the numbers of the later levels do not shift.
        if (node.m_Lods[i] == nullptr) {
            std::fprintf(pOut, "  level %zu: absent\n", i + 1);
            continue;
        }
        // Levels are numbered from 1 because the node's own geometry, printed above, is the most
        // basic entry and is not in this list.
        std::fprintf(pOut, "  level %zu:\n", i + 1);
        // Levels are printed with the node's material, as the material tree belongs to the node
        // and is printed once.
        DumpGeometry(*node.m_Lods[i], node.m_pMaterial.get(), "    ", pOut);
    }
}

}  // namespace

void DumpMeshNode(const CMeshNode& node, FILE* pOut) {
    Dump(node, pOut);
}

namespace {

// Compares the last four characters without regard to case, so SHIP.ASE counts as an export. Only
// the letters A to Z are folded, which keeps the test independent of the locale.
bool IsExport(const std::string& path) {
    if (path.size() < 4) return false;
    std::string extension = path.substr(path.size() - 4);
    for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == ".ase";
}

}  // namespace

int DumpNode(const char* szPath, FILE* pOut) {
    if (szPath == nullptr) return 1;
    // A native absolute path from a shell is given to the readers in its Windows form.
    const std::string path = szPath[0] == '/' ? platform::fs::NativeToWindows(szPath) : std::string(szPath);
    if (IsExport(path)) {
        CAseModel model;
        if (model.Load(path.c_str()) != 1) {
            std::fprintf(stderr, "kvdump: cannot read the export %s\n", szPath);
            return 1;
        }
        std::fprintf(pOut, "export %s: %zu objects\n", szPath, model.m_Objects.size());
        for (const auto& object : model.m_Objects) {
            // A reference that is negative or past the end of the material list gives a null
            // material: with 3 materials, only 0 to 2 are looked up.
            const int nRef = object->m_nMaterialRef;
            const AseMaterial* pMaterial =
                nRef >= 0 && static_cast<std::size_t>(nRef) < model.m_Materials.size()
                    ? model.m_Materials[static_cast<std::size_t>(nRef)].get()
                    : nullptr;
            CMeshNode node;
            // The first object that cannot be built ends the dump with 1; nodes printed before it
            // stay in the output.
            if (!node.FromAse(object.get(), pMaterial, 0)) {
                std::fprintf(stderr, "kvdump: cannot build a node from object \"%s\" of %s\n",
                             object->m_szName, szPath);
                return 1;
            }
            Dump(node, pOut);
        }
        return 0;
    }
    FILE* pFile = kv_fopen(path.c_str(), "rb");
    if (pFile == nullptr) {
        std::fprintf(stderr, "kvdump: cannot open %s\n", szPath);
        return 1;
    }
    CMeshNode node;
    // Reading starts at the first byte and takes one node; anything after it in the file is not
    // looked at. The file is closed before the result is tested, so both outcomes release it.
    const bool bRead = node.Read(pFile);
    std::fclose(pFile);
    if (!bRead) {
        std::fprintf(stderr, "kvdump: %s holds no whole mesh node\n", szPath);
        return 1;
    }
    Dump(node, pOut);
    return 0;
}

}  // namespace kvdump
