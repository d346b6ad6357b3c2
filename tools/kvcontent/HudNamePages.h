#pragma once
// The battle display's item pages: the weapon and vehicle names as text pictures and the vehicle
// panel's pictures, cut the way the display cuts them from the demo item table's items.
//   name pages ("tex29" + 1..9 for weapons, "UI/Temp/Equipment_name_0" + 1..9 for vehicles), 512:
//     120 names a page in cells of 105 x 17, four a row; cell m of page p holds the name of item
//     (p - 1) * 120 + m, light letters on a dark plate, transparent where the kind has no item;
//   picture pages ("UI/Temp/Equipment_b_0" + 1..9), 512: 18 vehicles a page in cells of 83 x 162,
//     six a row; a steel panel with the vehicle's outline and its number at the top (the panel
//     prints the name plate over its foot).
#include <cstdint>
#include <string>
#include <vector>

namespace kvcontent {

inline constexpr unsigned kItemPageSide = 512;
inline constexpr int kNamesPerPage = 120, kNamesPerRow = 4, kNameCellWidth = 105, kNameCellHeight = 17;
inline constexpr int kPicturesPerPage = 18, kPicturesPerRow = 6, kPictureCellWidth = 83, kPictureCellHeight = 162;
inline constexpr int kWeaponItemKind = 3, kVehicleItemKind = 4;

// The weapon name pages' prefix ("tex29"): the display adds the page number 1 to 9 and ".dds".
inline constexpr const char* kWeaponNamePrefix = "UI\\Temp\\Weapon_name_0";
inline constexpr const char* kVehicleNamePrefix = "UI\\Temp\\Equipment_name_0";
inline constexpr const char* kVehiclePicturePrefix = "UI\\Temp\\Equipment_b_0";

enum class EItemPage { WeaponNames, VehicleNames, VehiclePictures };

// The name a page shows for an item table name: the name from its fourth character on (as the
// screens show it), its words parted ("05_DefaultKnife" -> "Default Knife").
[[nodiscard]] std::string ItemPageName(const std::string& strTableName);
// The names the pages show, in item order: the demo item table's names of the kind (English).
[[nodiscard]] const std::vector<std::string>& ItemPageNames(int nKind);
// How many pages the kind's items fill.
[[nodiscard]] int ItemPageCount(EItemPage page);
// The file name of page nPage (1-based) below the Texture folder.
[[nodiscard]] std::string ItemPageFile(EItemPage page, int nPage);
// Which page a file name is (false when it is none of them).
[[nodiscard]] bool ItemPageOf(const char* szName, EItemPage* pPage, int* pnPage);
// The texel (x, y) of page nPage stored with nSide texels a side: 0xAARRGGBB.
[[nodiscard]] std::uint32_t ItemPageTexel(EItemPage page, int nPage, unsigned nSide, unsigned x, unsigned y);

}  // namespace kvcontent
