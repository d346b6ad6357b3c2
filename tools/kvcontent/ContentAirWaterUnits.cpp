// The demo aeroplane, helicopter and boat: their physics files, part meshes and info models.
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/DemoAirWaterUnits.h"

namespace kvcontent {

// Appends rows for three demo craft to the caller's vector: physics files first, then part meshes,
// then info models. No file content is made here; each row carries a function that fills a string
// with the bytes and returns whether it succeeded. Rows already present stay, so a second call
// would add duplicates.
void AddAirWaterUnitRows(std::vector<CContentRow>& rows) {
    const struct {
        const char* szName;
        // Already has the form a row takes, so no lambda is needed, unlike the makers below, which
        // return descriptions.
        bool (*write)(std::string&);
    } units[] = {{"AIRPLANE_DemoPlane.phy", formats::WriteDemoPlanePhy},
                 {"HEL_DemoHeli.phy", formats::WriteDemoHeliPhy},
                 {"BOAT_DemoBoat.phy", formats::WriteDemoBoatPhy}};
    for (const auto& unit : units)
        rows.push_back({"Data", unit.szName, "", EContentRole::PhysicsFile, unit.write});
    const struct {
        const char* szName;
        formats::PartMeshDesc (*make)();
    } parts[] = {{"Vehicle\\AIRPLANE_DemoPlane_Body.pkf", formats::MakeDemoPlaneBody},
                 {"Vehicle\\AIRPLANE_DemoPlane_Wheel.pkf", formats::MakeDemoPlaneWheel},
                 {"Vehicle\\HEL_DemoHeli_Body.pkf", formats::MakeDemoHeliBody},
                 {"Vehicle\\HEL_DemoHeli_Skid.pkf", formats::MakeDemoHeliSkid},
                 {"Vehicle\\BOAT_DemoBoat_Body.pkf", formats::MakeDemoBoatBody}};
    // The lambda copies part because this table is local and gone by the time the row's function
    // may run.
    for (const auto& part : parts)
        rows.push_back({"StaticMesh", part.szName, "", EContentRole::PartMesh, [part](std::string& bytes) {
                            const std::vector<std::uint8_t> v = formats::PartMeshBytes(part.make());
                            // Copying by range keeps zero bytes, where a C string copy would stop.
                            bytes.assign(v.begin(), v.end());
                            return !bytes.empty();
                        }});
    // The mount nodes the wings, thrusters and floaters bind to ("%s_Info" of the body mesh).
    const struct {
        // The stem must match the body mesh: AIRPLANE_DemoPlane_Body.pkf pairs with
        // AIRPLANE_DemoPlane_Body_Info.ase.
        const char* szName;
        formats::AseSceneDesc (*make)();
    } infos[] = {{"Vehicle\\AIRPLANE_DemoPlane_Body_Info.ase", formats::MakeDemoPlaneInfoAse},
                 {"Vehicle\\HEL_DemoHeli_Body_Info.ase", formats::MakeDemoHeliInfoAse},
                 {"Vehicle\\BOAT_DemoBoat_Body_Info.ase", formats::MakeDemoBoatInfoAse}};
    for (const auto& info : infos)
        rows.push_back({"StaticMesh", info.szName, "", EContentRole::AseExport, [info](std::string& bytes) {
                            bytes = formats::WriteAse(info.make());
                            return !bytes.empty();
                        }});
}

}  // namespace kvcontent
