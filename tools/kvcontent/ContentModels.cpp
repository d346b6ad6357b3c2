#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/AseWriter.h"

namespace kvcontent {

void AddModelRows(std::vector<CContentRow>& rows) {
    // The box lies in a pack and the other two loose, so the export reader is seen taking both
    // roads through the data folders.
    rows.push_back({"StaticMesh", "Effect\\kv_box.ase", "effect.fpk", EContentRole::AseExport,
                    [](std::string& bytes) {
                        bytes = formats::WriteAse(formats::MakeDemoBoxAse());
                        return !bytes.empty();
                    }});
    rows.push_back({"StaticMesh", "Effect\\kv_bone_chain.ase", "", EContentRole::AseExport,
                    [](std::string& bytes) {
                        bytes = formats::WriteAse(formats::MakeDemoBoneChainAse());
                        return !bytes.empty();
                    }});
    rows.push_back({"StaticMesh", "Effect\\kv_anim_node.ase", "", EContentRole::AseExport,
                    [](std::string& bytes) {
                        bytes = formats::WriteAse(formats::MakeDemoAnimNodeAse());
                        return !bytes.empty();
                    }});
}

}  // namespace kvcontent
