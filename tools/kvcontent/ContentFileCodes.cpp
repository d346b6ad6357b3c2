#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/DemoAirWaterUnits.h"
#include "tools/kvcontent/formats/FileCodesWriter.h"
#include "tools/kvcontent/formats/GroundUnitsWriter.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"
#include "tools/kvcontent/formats/WordListWriter.h"

#include "game/datakey/DataTableKey.h"
#include "game/filecodes/Crc32.h"

namespace kvcontent {
namespace {

constexpr int kWordListGroup = 7;      // the word list and the maps' physics files
constexpr int kStandardMeshGroup = 6;  // the standard meshes the level loader checks
constexpr int kMapFileGroup = 5;       // the map description files the level loader checks

bool WriteDemoWordList(std::string& bytes) {
    return formats::WriteWordList(WordListLines(), bytes);
}

bool ListRow(const char* szName, const std::function<bool(std::string&)>& make,
             formats::FileCodeGroup& group) {
    std::string bytes;
    if (!make(bytes)) return false;
    group.rows.push_back({szName, NameCrc32(szName), UpdateCrc32(0, bytes.data(), bytes.size())});
    return true;
}

// The CRCs come from the same makers that write the listed files, so the list always matches the
// tree it is written with.
bool WriteDemoFileCodes(const std::function<bool(std::string&)>& makeFragment, std::string& bytes) {
    const bool bFragment = static_cast<bool>(makeFragment);
    formats::FileCodeGroup maps{kMapFileGroup, {}};
    for (const std::string& map : DemoMapNames()) {
        for (const std::string& file : DemoMapCheckedFiles()) {
            // "<map>\<file>": the readers check the path relative to the Maps folder.
            const std::string name = map + "\\" + file;
            const auto make = [&file, bFragment](std::string& text) {
                text = DemoMapFileText(file.c_str(), bFragment);
                return !text.empty();
            };
            if (!ListRow(name.c_str(), make, maps)) return false;
        }
    }
    formats::FileCodeGroup meshes{kStandardMeshGroup, {}};
    for (const std::string& model : DemoStandardMeshNames()) {
        // Named as the level loader passes the name, with the maker of the tree's row.
        const std::string name = "StandardMesh\\" + model + ".smf";
        const auto make = [&model](std::string& meshBytes) {
            meshBytes = WriteDemoStandardMesh(model.c_str());
            return !meshBytes.empty();
        };
        if (!ListRow(name.c_str(), make, meshes)) return false;
    }
    formats::FileCodeGroup group{kWordListGroup, {}};
    if (!ListRow("Unifilterword", WriteDemoWordList, group) ||
        !ListRow("CAR_Demo.phy", formats::WriteDemoCarPhy, group))
        return false;
    if (!ListRow("FIXED_DemoGun.phy", formats::WriteDemoGunPhy, group) ||
        !ListRow("MOTORCYCLE_DemoBike.phy", formats::WriteDemoBikePhy, group) ||
        !ListRow("TANK_DemoTank.phy", formats::WriteDemoTankPhy, group) ||
        !ListRow((std::string(formats::kDemoSupplyVehicleName) + ".phy").c_str(), formats::WriteDemoCarPhy,
                 group))
        return false;
    if (bFragment && !ListRow(kFragmentPhysicsFile, makeFragment, group)) return false;
    for (const auto& [name, make] : TransientPhysicsFiles())
        if (name != kFragmentPhysicsFile && !ListRow(name.c_str(), make, group)) return false;
    if (!ListRow("AIRPLANE_DemoPlane.phy", formats::WriteDemoPlanePhy, group) ||
        !ListRow("HEL_DemoHeli.phy", formats::WriteDemoHeliPhy, group) ||
        !ListRow("BOAT_DemoBoat.phy", formats::WriteDemoBoatPhy, group))
        return false;
    return formats::WriteFileCodes({maps, meshes, group}, kDataTableKey, bytes);
}

}  // namespace

std::vector<std::u16string> WordListLines() {
    // The title line masks nothing; "very bad" holds a blank and never matches.
    return {u"title", u"bad", u"worse", u"very bad", u"바보", u"멍청이"};
}

void AddFileCodeRows(std::vector<CContentRow>& rows) {
    // The stone's physics file is listed with the maker of its own row, once the tree holds it.
    std::function<bool(std::string&)> makeFragment;
    for (const CContentRow& row : rows)
        if (row.strFolder == "Data" && row.strName == kFragmentPhysicsFile) makeFragment = row.make;
    rows.push_back({"Data", "Unifilterword", "", EContentRole::WordList, WriteDemoWordList});
    rows.push_back({"Data", "FileCodes.bin", "", EContentRole::FileCodeTable,
                    [makeFragment](std::string& bytes) { return WriteDemoFileCodes(makeFragment, bytes); }});
}

}  // namespace kvcontent
