// Writes the seed exports of fuzz_ase_reader into the folder given on the command line: the three
// demo exports, their CR LF copies, and variants that the reader refuses, clips or must not spend
// more than their size on.
#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>
#include <kv/testing/SeedFiles.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/kvcontent/formats/AseWriter.h"

namespace {

std::string CrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    if (!platform::testing::MakeSeedFolder(folder)) return 1;
    const std::string box = formats::WriteAse(formats::MakeDemoBoxAse());
    const std::string chain = formats::WriteAse(formats::MakeDemoBoneChainAse());
    const std::string anim = formats::WriteAse(formats::MakeDemoAnimNodeAse());
    std::string deep = "*MATERIAL_LIST {\n*MATERIAL_COUNT 1\n*MATERIAL 0 {\n";
    for (int i = 0; i < 301; ++i) deep += "*NUMSUBMTLS 1\n*SUBMATERIAL 0 {\n";
    // Counts that each fit the file but together pass its memory budget, and map blocks after the
    // diffuse one that must not replace its bitmap.
    const std::string padding(30000, '\n');
    std::string manyObjects = padding;
    for (int i = 0; i < 500; ++i)
        manyObjects += "*GEOMOBJECT {\n*MESH {\n*MESH_NUMVERTEX 3\n*MESH_NUMFACES 25000\n}\n}\n";
    const std::string subMaterials =
        padding + "*MATERIAL_LIST {\n*MATERIAL_COUNT 1\n*MATERIAL 0 {\n*NUMSUBMTLS 25000\n}\n}\n";
    formats::AseSceneDesc maps;
    for (const char* szKeyword :
         {"*MAP_BUMP", "*MAP_SPECULAR", "*MAP_SELFILLUM", "*MAP_SHINE", "*MAP_REFRACT"})
        maps.materials.push_back({szKeyword, "diffuse.tga", "", "", {}, {{szKeyword, "other.tga"}}});
    // Faces announced and never listed keep their zero corners: 48,000 triangles on one vertex,
    // which must cost their number, not its square, to make into strips.
    const std::string zeroCorners =
        std::string(48000, '\n') + "*GEOMOBJECT {\n*MESH {\n*MESH_NUMVERTEX 3\n*MESH_NUMFACES 48000\n}\n}\n";
    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"many_huge_objects", manyObjects},
        {"faces_at_zero_corners", zeroCorners},
        {"sub_materials_over_budget", subMaterials},
        {"maps_after_diffuse", formats::WriteAse(maps)},
        {"box", box},
        {"bone_chain", chain},
        {"anim_node", anim},
        {"box_crlf", CrLf(box)},
        {"anim_crlf", CrLf(anim)},
        {"stray_brace", box + "}\n}\n"},
        {"vertices_70000", Replaced(box, "*MESH_NUMVERTEX 8", "*MESH_NUMVERTEX 70000")},
        {"vertices_max", Replaced(box, "*MESH_NUMVERTEX 8", "*MESH_NUMVERTEX 2147483647")},
        {"faces_negative", Replaced(box, "*MESH_NUMFACES 12", "*MESH_NUMFACES -1")},
        {"corner_out", Replaced(box, "A: 0 B", "A: 9 B")},
        {"tface_out", Replaced(box, "*MESH_TFACE 0\t0", "*MESH_TFACE 0\t7")},
        {"material_out", Replaced(box, "*MATERIAL_REF 1", "*MATERIAL_REF 7")},
        {"skin_count", Replaced(chain, "*PHYSIQUE_NUMVERTEXASSIGNMENT 4", "*PHYSIQUE_NUMVERTEXASSIGNMENT 5")},
        {"keys_no_scene", Replaced(anim, "*SCENE {", "*NOSCENE {")},
        {"nested", deep},
        {"empty_line_words", std::string(40, 'w') + " " + std::string(300, 'x') + "\n"},
    };
    for (const auto& [name, text] : seeds) {
        const std::string win = platform::fs::NativeToWindows(folder + "/" + name + ".ase");
        FILE* file = kv_fopen(win.c_str(), "wb");
        if (file == nullptr) return 1;
        const bool bWritten = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        if (std::fclose(file) != 0 || !bWritten) return 1;
    }
    return 0;
}
