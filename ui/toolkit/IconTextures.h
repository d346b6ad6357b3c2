#pragma once
// The icon atlases that the shop, inventory and in-game screens share, and the texture set the UI
// manager loads for them: the weapon atlases (ten weapons each), the vehicle atlases (forty
// vehicles each) and the two item atlases, all textures of the interface's texture manager (not
// owned; invalid once its textures are made anew, when LoadCommonTextures refills the arrays).
// Main thread only.
#include <string>
#include <vector>

class CBaseTexture;
class CRenderer;

// Element k: the atlas of the weapons with index 10k to 10k + 9 among the items of kind 3. An atlas
// that did not load is a null entry, so an element's index stays its atlas number.
extern std::vector<CBaseTexture*> g_WeaponIconTextures;
// Element k: the atlas of the items with index 40k to 40k + 39 of kind 4 (vehicles).
extern std::vector<CBaseTexture*> g_VehicleIconTextures;
// The atlases of the texture ids "tex32" (items up to index 9) and "tex33" (the others).
extern std::vector<CBaseTexture*> g_ItemIconTextures;

namespace UI {

inline constexpr int kWeaponsPerAtlas = 10;
inline constexpr int kVehiclesPerAtlas = 40;
inline constexpr int kWeaponKind = 3;
inline constexpr int kVehicleKind = 4;

// The atlases nItems icons need at nPerAtlas per atlas (a part-filled last one counts); 0 for no
// items or a per-atlas count below 1.
[[nodiscard]] int IconAtlasCount(int nItems, int nPerAtlas);
// The file of weapon atlas nAtlas (from 1), below the Texture folder: "UI/Temp/Weapon01.dds" to
// "UI/Temp/Weapon09.dds", then "UI/Temp/Weapon10.dds" and on.
[[nodiscard]] std::string WeaponAtlasName(int nAtlas);
// The file of vehicle atlas nAtlas (from 1): the file name of the texture id "tex19", the number,
// ".dds".
[[nodiscard]] std::string VehicleAtlasName(const std::string& strPrefix, int nAtlas);

// Each loads its atlases through the interface's texture manager and appends one entry per atlas
// (null for one that did not load): the weapon atlases for the weapons of the item table, the
// vehicle atlases for its vehicles, and the atlases of "tex32" and "tex33".
void AppendWeaponIconTextures(CRenderer* pDevice);
void AppendVehicleIconTextures(CRenderer* pDevice);
void AppendItemIconTextures(CRenderer* pDevice);

// The shared set anew, after the interface's textures were made anew: empties the three arrays,
// loads the item, weapon and vehicle atlases from the Texture folder, and points 30 elements of the
// default skin (the edit, list and combo boxes' normal and disabled pictures, the drop button's
// four, the check box's eight, the vertical scroll track, the vertical thumb's three and the up and
// down arrows' four each) at the file of "tex1", the interface's main atlas; their rectangles stay.
// The installation's root is the calling thread's folder afterwards.
void LoadCommonTextures(CRenderer* pDevice);

}  // namespace UI
