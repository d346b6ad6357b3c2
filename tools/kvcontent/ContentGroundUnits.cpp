// The demo ground units beside the demo car: the fixed gun, the motorcycle and the tank, with their
// part meshes, the tank's track models and their texture; and the supply vehicle, whose rear seats
// refill a rider's ammunition, on the demo car's physics file and part meshes.
#include <kv/testing/ImageWriter.h>

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/GroundUnitsWriter.h"

namespace kvcontent {

namespace {

// An 8 x 8 A8R8G8B8 tread: dark cleats on every other row, so the scroll along v shows.
std::string TreadDds() {
    CDdsLevel level;
    level.nWidth = 8;
    level.nHeight = 8;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const std::uint32_t c = (y % 2 == 0) ? 0xFF303030u : 0xFF707060u;
            for (int k = 0; k < 4; ++k) level.bytes.push_back(static_cast<char>((c >> (8 * k)) & 0xFF));
        }
    return WriteDds(21, {level});
}

}  // namespace

void AddGroundUnitRows(std::vector<CContentRow>& rows) {
    rows.push_back({"Data", "FIXED_DemoGun.phy", "", EContentRole::PhysicsFile, formats::WriteDemoGunPhy});
    rows.push_back(
        {"Data", "MOTORCYCLE_DemoBike.phy", "", EContentRole::PhysicsFile, formats::WriteDemoBikePhy});
    rows.push_back({"Data", "TANK_DemoTank.phy", "", EContentRole::PhysicsFile, formats::WriteDemoTankPhy});
    rows.push_back({"Data", std::string(formats::kDemoSupplyVehicleName) + ".phy", "", EContentRole::PhysicsFile,
                    formats::WriteDemoCarPhy});
    const struct {
        const char* szName;
        formats::PartMeshDesc (*make)();
    } parts[] = {{"Vehicle\\FIXED_DemoGun_Base.pkf", formats::MakeDemoGunBase},
                 {"Vehicle\\FIXED_DemoGun_Turret.pkf", formats::MakeDemoGunTurret},
                 {"Vehicle\\FIXED_DemoGun_Cannon.pkf", formats::MakeDemoGunCannon},
                 {"Vehicle\\MOTORCYCLE_DemoBike_Body.pkf", formats::MakeDemoBikeBody},
                 {"Vehicle\\MOTORCYCLE_DemoBike_Wheel.pkf", formats::MakeDemoBikeWheel},
                 {"Vehicle\\TANK_DemoTank_Body.pkf", formats::MakeDemoTankBody},
                 {"Vehicle\\TANK_DemoTank_Wheel.pkf", formats::MakeDemoTankWheel},
                 {"Vehicle\\TANK_DemoTank_Turret.pkf", formats::MakeDemoTankTurret},
                 {"Vehicle\\TANK_DemoTank_Cannon.pkf", formats::MakeDemoTankCannon}};
    for (const auto& part : parts)
        rows.push_back({"StaticMesh", part.szName, "", EContentRole::PartMesh, [part](std::string& bytes) {
                            const std::vector<std::uint8_t> v = formats::PartMeshBytes(part.make());
                            bytes.assign(v.begin(), v.end());
                            return !bytes.empty();
                        }});
    for (const bool bLeft : {true, false})
        rows.push_back({"StaticMesh",
                        bLeft ? "Vehicle\\Tank_DemoTank_Track_L.pkf" : "Vehicle\\Tank_DemoTank_Track_R.pkf",
                        "", EContentRole::PartMesh, [bLeft](std::string& bytes) {
                            const std::vector<std::uint8_t> mesh =
                                formats::PartMeshBytes(formats::MakeDemoTankTrack(bLeft));
                            bytes.assign(mesh.begin(), mesh.end());
                            return !bytes.empty();
                        }});
    rows.push_back({"Texture", "kv_tank_track.dds", "", EContentRole::Texture, [](std::string& bytes) {
                        bytes = TreadDds();
                        return !bytes.empty();
                    }});
}

}  // namespace kvcontent
