/*
 * Supplies the content rows for the demo wrecks, the stone fragment and the ragdoll: their physics
 * files in Data and their part meshes in StaticMesh. A row holds a callable that produces the
 * file's bytes on demand, so building the table encodes nothing yet. TransientPhysicsFiles pairs
 * names with makers, and AddTransientUnitRows turns those pairs into rows before adding the
 * meshes.
 */
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/PartMeshWriter.h"
#include "tools/kvcontent/formats/TransientUnitWriter.h"

namespace kvcontent {

namespace {

// The mesh is captured by value, so the callable stays valid after the caller's temporary is gone.
// An empty encoding is reported as failure.
std::function<bool(std::string&)> PartMeshMaker(formats::PartMeshDesc mesh) {
    return [mesh](std::string& bytes) {
        const std::vector<std::uint8_t> out = formats::PartMeshBytes(mesh);
        bytes.assign(out.begin(), out.end());
        return !bytes.empty();
    };
}

}  // namespace

std::vector<std::pair<std::string, std::function<bool(std::string&)>>> TransientPhysicsFiles() {
    std::vector<std::pair<std::string, std::function<bool(std::string&)>>> files;
    for (const formats::DemoWreck& wreck : formats::DemoWrecks())
        files.emplace_back(formats::WreckFileName(wreck),
                           [wreck](std::string& bytes) { return formats::WriteWreckPhy(wreck, bytes); });
    files.emplace_back(kFragmentPhysicsFile, formats::WriteFragmentPhy);
    files.emplace_back(formats::kRagDollFileName, formats::WriteRagDollPhy);
    return files;
}

void AddTransientUnitRows(std::vector<CContentRow>& rows) {
    // The wrecks of the demo vehicles, the stone fragment and the ragdoll, loose in Data as the
    // map's unit loader opens them.
    for (auto& [name, make] : TransientPhysicsFiles())
        rows.push_back({"Data", name, "", EContentRole::PhysicsFile, make});
    // Their part meshes, found as "Vehicle\<mesh>" in the static-mesh folder.
    for (const formats::DemoWreck& wreck : formats::DemoWrecks())
        rows.push_back({"StaticMesh", "Vehicle\\" + formats::WreckHullMeshName(wreck) + ".pkf", "",
                        EContentRole::PartMesh, PartMeshMaker(formats::MakeWreckHullMesh(wreck))});
    // Added outside the wreck loop: one set per wreck would repeat the same paths, which
    // CheckContentTree refuses as written twice.
    for (auto& [name, mesh] : formats::MakeSharedWreckMeshes())
        rows.push_back(
            {"StaticMesh", "Vehicle\\" + name + ".pkf", "", EContentRole::PartMesh, PartMeshMaker(mesh)});
    rows.push_back({"StaticMesh", "Vehicle\\kv_stone.pkf", "", EContentRole::PartMesh,
                    PartMeshMaker(formats::MakeStoneMesh())});
}

}  // namespace kvcontent
