#include <kv/testing/ImageWriter.h>
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/TerrainWriter.h"

namespace kvcontent {

void AddModelRows(std::vector<CContentRow>& rows) {
    // The box lies in a pack and the other two loose, so the export reader is seen taking both
    // roads through the data folders.
    rows.push_back(
        {"StaticMesh", "Effect\\kv_box.ase", "effect.fpk", EContentRole::AseExport, [](std::string& bytes) {
             bytes = formats::WriteAse(formats::MakeDemoBoxAse());
             return !bytes.empty();
         }});
    rows.push_back(
        {"StaticMesh", "Effect\\kv_bone_chain.ase", "", EContentRole::AseExport, [](std::string& bytes) {
             bytes = formats::WriteAse(formats::MakeDemoBoneChainAse());
             return !bytes.empty();
         }});
    rows.push_back(
        {"StaticMesh", "Effect\\kv_anim_node.ase", "", EContentRole::AseExport, [](std::string& bytes) {
             bytes = formats::WriteAse(formats::MakeDemoAnimNodeAse());
             return !bytes.empty();
         }});
    // The placed explosives' models, packed beside the box: a flat mine, a curved claymore-sized
    // block, the C4 brick and the explosive pack, each over a texture the generator makes.
    struct Explosive {
        const char* szFile;
        const char* szName;
        float fHalfWidth, fHalfDepth, fHeight;
    };
    static const Explosive kExplosives[] = {{"Effect\\Land_Mine.ase", "Land_Mine", 1.5f, 1.5f, 0.5f},
                                            {"Effect\\Claymore.ase", "Claymore", 1.2f, 0.4f, 1.0f},
                                            {"Effect\\C4.ase", "C4", 1.0f, 0.6f, 0.4f},
                                            {"Effect\\NVAExpack.ase", "NVAExpack", 1.4f, 0.8f, 0.8f}};
    for (const Explosive& e : kExplosives)
        rows.push_back(
            {"StaticMesh", e.szFile, "effect.fpk", EContentRole::AseExport, [e](std::string& bytes) {
                 bytes = formats::WriteAse(
                     formats::MakeExplosiveAse(e.szName, e.fHalfWidth, e.fHalfDepth, e.fHeight, "dxt1.dds"));
                 return !bytes.empty();
             }});
    // The shell casings of the four calibres, packed beside the box.
    for (int nCalibre = 0; nCalibre < 4; ++nCalibre) {
        const std::string file = "Effect\\m_shell0" + std::to_string(nCalibre) + ".ase";
        rows.push_back({"StaticMesh", file, "effect.fpk", EContentRole::AseExport, [nCalibre](std::string& bytes) {
                            bytes = formats::WriteAse(formats::MakeShellAse(nCalibre, "dxt1.dds"));
                            return !bytes.empty();
                        }});
    }
    // The shots' meshes, packed beside the box: the grenade, the flash and smoke grenades, two rockets
    // and the cannon shell, each a short cylinder pointing along its flight.
    struct ShotMesh {
        const char* szFile;
        const char* szName;
        float fRadius, fLength;
    };
    static const ShotMesh kShotMeshes[] = {{"Effect\\Granade_3rd.ASE", "Granade_3rd", 5.0f, 12.0f},
                                           {"Effect\\flash_3rd.ASE", "flash_3rd", 4.0f, 14.0f},
                                           {"Effect\\smoke_3rd.ASE", "smoke_3rd", 4.5f, 16.0f},
                                           {"Effect\\miss_01.ASE", "miss_01", 2.0f, 25.0f},
                                           {"Effect\\miss_02.ASE", "miss_02", 2.5f, 30.0f},
                                           {"Effect\\miss_03.ASE", "miss_03", 2.0f, 12.0f}};
    for (const ShotMesh& m : kShotMeshes)
        rows.push_back(
            {"StaticMesh", m.szFile, "effect.fpk", EContentRole::AseExport, [m](std::string& bytes) {
                 bytes = formats::WriteAse(formats::MakeShotMeshAse(m.szName, m.fRadius, m.fLength, "dxt1.dds"));
                 return !bytes.empty();
             }});
    // The grass decoration lies in the Maps folder itself, where the decoration reader looks, so any
    // map's decoration list can name it. Its mesh is packed; its density bitmap must be loose,
    // because it is read from disk.
    rows.push_back(
        {"Maps", "kv_grass.dmf", "kv_deco.fpk", EContentRole::DecorationMesh, [](std::string& bytes) {
             const formats::MeshNodeDesc node = formats::MakeCrossedQuadsNode("kv_grass.dds", 4.0f, 6.0f);
             bytes = node.name.empty() ? std::string() : formats::WriteDmf(node);
             return !bytes.empty();
         }});
    rows.push_back({"Maps", "kv_grass.bmp", "", EContentRole::DensityBitmap, [](std::string& bytes) {
                        bytes = formats::WriteDiscBmp(64);
                        return !bytes.empty();
                    }});
    // The grass texture: green blades, with a transparent border the alpha test cuts away.
    rows.push_back({"Texture", "kv_grass.dds", "", EContentRole::Texture, [](std::string& bytes) {
                        std::string texels;
                        for (int y = 0; y < 8; ++y)
                            for (int x = 0; x < 8; ++x) {
                                const bool bBlade = x > 0 && x < 7 && y > 0;
                                const std::uint32_t argb = bBlade ? 0xFF3C9A32u : 0x00000000u;
                                for (int k = 0; k < 4; ++k)
                                    texels.push_back(static_cast<char>((argb >> (8 * k)) & 0xFF));
                            }
                        bytes = kvcontent::WriteDds(21, {{8, 8, texels}});
                        return !bytes.empty();
                    }});
}

}  // namespace kvcontent
