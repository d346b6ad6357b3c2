/*
 * Works out how many atlas files the item table needs, loads them into three global arrays and
 * repoints the default skin at the main atlas file. LoadCommonTextures drives the whole sequence:
 * it empties the arrays, switches the data folder, runs the three append functions, rewrites the
 * skin's file names and switches the folder back. The append functions only add at the end and use
 * the current folder, so a direct caller must take care of both.
 */
#include "ui/toolkit/IconTextures.h"

#include <cstdio>

#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "game/services/GUISkin.h"
#include "game/tables/ItemTable.h"
#include "ui/toolkit/WindowManager.h"

std::vector<CBaseTexture*> g_WeaponIconTextures;
std::vector<CBaseTexture*> g_VehicleIconTextures;
std::vector<CBaseTexture*> g_ItemIconTextures;

namespace {

constexpr int kRootFolder = 0;
constexpr int kTextureFolder = 2;

// One atlas appended: its texture, or null when it did not load, so the index keeps the number.
void AppendAtlas(std::vector<CBaseTexture*>& atlases, CRenderer* pDevice, const std::string& strName) {
    atlases.push_back(GUI::GetTexture(GUI::LoadTexture(pDevice, strName.c_str())));
}

// The copy is bounded by the element's own array: a longer name is cut and still terminated.
// Passing the name through "%s" keeps a percent sign in it literal.
void PointAt(CSkinElement& element, const std::string& strFile) {
    (void)std::snprintf(element.file, sizeof element.file, "%s", strFile.c_str());
}

// Taking the array by reference lets the compiler deduce N, so a skin array that changes its
// length is still covered in full.
template <std::size_t N>
void PointAllAt(CSkinElement (&elements)[N], const std::string& strFile) {
    for (CSkinElement& element : elements) PointAt(element, strFile);
}

}  // namespace

int UI::IconAtlasCount(int nItems, int nPerAtlas) {
    if (nItems <= 0 || nPerAtlas < 1) return 0;
    // Dividing first and adding one for a remainder cannot overflow, unlike adding nPerAtlas - 1
    // beforehand. With 23 items at 10 per atlas this gives 2 + 1 = 3; with 20 it gives 2.
    return nItems / nPerAtlas + (nItems % nPerAtlas != 0 ? 1 : 0);
}

std::string UI::WeaponAtlasName(int nAtlas) {
    char szName[64];
    (void)std::snprintf(szName, sizeof szName, nAtlas < 10 ? "UI/Temp/Weapon0%d.dds" : "UI/Temp/Weapon%d.dds", nAtlas);
    return szName;
}

std::string UI::VehicleAtlasName(const std::string& strPrefix, int nAtlas) {
    return strPrefix + std::to_string(nAtlas) + ".dds";
}

void UI::AppendWeaponIconTextures(CRenderer* pDevice) {
    const int nAtlases = IconAtlasCount(g_ItemTable.GetItemCount(kWeaponKind), kWeaponsPerAtlas);
    // File numbers start at 1 but array elements at 0, so after a clear "Weapon01.dds" lands in
    // element 0, which serves the weapons with index 0 to 9.
    for (int i = 1; i <= nAtlases; ++i) AppendAtlas(g_WeaponIconTextures, pDevice, WeaponAtlasName(i));
}

void UI::AppendVehicleIconTextures(CRenderer* pDevice) {
    const int nAtlases = IconAtlasCount(g_ItemTable.GetItemCount(kVehicleKind), kVehiclesPerAtlas);
    if (nAtlases == 0) return;
    const std::string strPrefix = GetScriptString("tex19");
    for (int i = 1; i <= nAtlases; ++i) AppendAtlas(g_VehicleIconTextures, pDevice, VehicleAtlasName(strPrefix, i));
}

void UI::AppendItemIconTextures(CRenderer* pDevice) {
    for (const char* szId : {"tex32", "tex33"}) AppendAtlas(g_ItemIconTextures, pDevice, GetScriptString(szId));
}

void UI::LoadCommonTextures(CRenderer* pDevice) {
    // Without emptying them first, a second call would append behind the old entries, and an index
    // would still reach the old pointers.
    g_WeaponIconTextures.clear();
    g_VehicleIconTextures.clear();
    g_ItemIconTextures.clear();
    // The atlas names are relative, so the folder must be set before the first append.
    SetCurrentDataFolder(kTextureFolder);
    AppendItemIconTextures(pDevice);
    AppendWeaponIconTextures(pDevice);
    AppendVehicleIconTextures(pDevice);

    const std::string strMainAtlas = GetScriptString("tex1");
    CGUISkin& skin = g_GUISkin;
    for (CSkinElement* pElement : {&skin.m_EditNormal, &skin.m_EditDisabled, &skin.m_ListNormal, &skin.m_ListDisabled,
                                   &skin.m_ComboNormal, &skin.m_ComboDisabled, &skin.m_VertTrack})
        PointAt(*pElement, strMainAtlas);
    PointAllAt(skin.m_DropButton, strMainAtlas);
    PointAllAt(skin.m_CheckBoxChecked, strMainAtlas);
    PointAllAt(skin.m_CheckBoxUnchecked, strMainAtlas);
    PointAllAt(skin.m_VertThumb, strMainAtlas);
    PointAllAt(skin.m_UpArrow, strMainAtlas);
    PointAllAt(skin.m_DownArrow, strMainAtlas);
    SetCurrentDataFolder(kRootFolder);
}
