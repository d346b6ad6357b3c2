#include <kv/testing/ImageWriter.h>

#include <optional>
#include <vector>

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/PartMeshWriter.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace kvcontent {

namespace {

// An 8 x 8 A8R8G8B8 texture: the colour with a darker stripe along u and one along v, so a turned
// or waving part shows which way it faces.
std::string StripedDds(std::uint32_t dwArgb) {
    CDdsLevel level;
    level.nWidth = 8;
    level.nHeight = 8;
    const std::uint32_t dwDark = ((dwArgb >> 1) & 0x7F7F7Fu) | 0xFF000000u;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const std::uint32_t c = (x == 1 || y == 5) ? dwDark : dwArgb;
            for (int k = 0; k < 4; ++k) level.bytes.push_back(static_cast<char>((c >> (8 * k)) & 0xFF));
        }
    return WriteDds(21, {level});
}

// A marker bone the unit's effects and exits look for, placed as the part is modelled; a marker
// that is looked up as a node (the exit points) also gets a tiny node hanging from its bone.
struct CMarker {
    const char* szName;
    formats::Float3 position;
    bool bNode;
};

// The markers are placed as the car is modelled and scaled with it (kDemoCarScale, as its mesh),
// then go into the part's own frame (given by its rest matrix in mesh units), as its mesh.
formats::PartMeshDesc WithMarkers(formats::PartMeshDesc mesh, const formats::Matrix16& rest,
                                  const std::vector<CMarker>& markers) {
    const formats::MaterialRecordDesc paint = formats::Textured("MarkerPaint", "kv_car_demo.dds");
    formats::PartMeshDesc added;
    for (const CMarker& m : markers) {
        const formats::Float3 p = {m.position[0] * formats::kDemoCarScale,
                                   m.position[1] * formats::kDemoCarScale,
                                   m.position[2] * formats::kDemoCarScale};
        added.bones.push_back(formats::TranslatedBone(m.szName, "", p, p));
        if (m.bNode)
            added.nodes.push_back(formats::BoxNode(m.szName, m.szName, p, {0.02f, 0.02f, 0.02f}, paint));
    }
    added = formats::InPartFrame(added, rest);
    for (const formats::BoneRecordDesc& bone : added.bones) {
        mesh.bones.push_back(bone);
        mesh.animation.controllers.push_back(std::nullopt);
    }
    for (const formats::MeshNodeDesc& node : added.nodes) mesh.nodes.push_back(node);
    return mesh;
}

formats::PartMeshDesc DemoCarBodyWithMarkers() {
    // Exits behind and in front of the car (by the direction it rolls) and beside it; the fire
    // over the engine and the boot; the gun's two shell ports beside its breech.
    return WithMarkers(formats::MakeDemoCarBody(), formats::DemoCarBodyRest(),
                       {{"Bone_Alight_Back", {0.0f, 0.5f, -3.0f}, true},
                        {"Bone_Alight_Front", {0.0f, 0.5f, 3.0f}, true},
                        {"Bone_Align", {2.0f, 0.5f, 0.0f}, true},
                        {"Bone_BN_01", {0.3f, 1.0f, 1.5f}, false},
                        {"Bone_BN_02", {-0.3f, 1.0f, -1.5f}, false},
                        {"CAR_Demo_Gun_Out_L", {-0.1f, 1.45f, 0.3f}, false},
                        {"CAR_Demo_Gun_Out_R", {0.1f, 1.45f, 0.3f}, false}});
}

formats::PartMeshDesc DemoCarCannonWithMarkers() {
    // The cannon's shell ports at the breech, one per muzzle.
    // The cannon's part is not turned: its mesh frame is the part's.
    return WithMarkers(formats::MakeDemoCarCannon(), formats::IdentityMatrix16(),
                       {{"CAR_Demo_Cannon_Out_L", {-0.04f, 0.05f, 0.0f}, false},
                        {"CAR_Demo_Cannon_Out_R", {0.04f, 0.05f, 0.0f}, false}});
}

}  // namespace

void AddVehiclePartRows(std::vector<CContentRow>& rows) {
    // The unit loader looks for "Vehicle\<part>" in the static-mesh folder, first as a part mesh,
    // then as an export: the car's parts are part meshes, the rotor only an export.
    const struct {
        const char* szName;
        formats::PartMeshDesc (*make)();
    } parts[] = {{"Vehicle\\CAR_Demo_Body.pkf", DemoCarBodyWithMarkers},
                 {"Vehicle\\CAR_Demo_Wheel.pkf", formats::MakeDemoCarWheel},
                 {"Vehicle\\1st_CAR_Demo_Body.pkf", formats::MakeDemoCarCockpit},
                 {"Vehicle\\CAR_Demo_Turret.pkf", formats::MakeDemoCarTurret},
                 {"Vehicle\\CAR_Demo_Cannon.pkf", DemoCarCannonWithMarkers}};
    for (const auto& part : parts)
        rows.push_back({"StaticMesh", part.szName, "", EContentRole::PartMesh, [part](std::string& bytes) {
                            bytes = ToString(formats::PartMeshBytes(part.make()));
                            return !bytes.empty();
                        }});
    // The car's info model ("%s_Info" of its body mesh): export only, never drawn.
    rows.push_back({"StaticMesh", "Vehicle\\CAR_Demo_Body_Info.ase", "", EContentRole::AseExport,
                    [](std::string& bytes) {
                        bytes = formats::WriteAse(formats::MakeDemoCarInfoAse());
                        return !bytes.empty();
                    }});
    rows.push_back(
        {"StaticMesh", "Vehicle\\kv_rotor.ase", "", EContentRole::AseExport, [](std::string& bytes) {
             bytes = formats::WriteAse(formats::MakeDemoRotorAse());
             return !bytes.empty();
         }});
    // Flags: loose, because the game's set-up opens them directly.
    for (int nTeam = 0; nTeam < 3; ++nTeam)
        rows.push_back({"StaticMesh", "Flag\\Flag_" + std::to_string(nTeam) + ".prf", "",
                        EContentRole::PrefabMesh, [nTeam](std::string& bytes) {
                            bytes = ToString(formats::PrefabBytes(formats::MakeDemoFlag(nTeam)));
                            return !bytes.empty();
                        }});
    const struct {
        std::string name;
        std::uint32_t dwArgb;
    } textures[] = {{"kv_car_demo.dds", 0xFFC08030u},
                    {"kv_car_glass.dds", 0x8060A0C0u},
                    {"kv_car_wheel.dds", 0xFF404040u},
                    {"kv_flag_0.dds", formats::DemoFlagColour(0)},
                    {"kv_flag_1.dds", formats::DemoFlagColour(1)},
                    {"kv_flag_2.dds", formats::DemoFlagColour(2)}};
    for (const auto& texture : textures)
        rows.push_back({"Texture", texture.name, "", EContentRole::Texture, [texture](std::string& bytes) {
                            bytes = StripedDds(texture.dwArgb);
                            return !bytes.empty();
                        }});
}

}  // namespace kvcontent
