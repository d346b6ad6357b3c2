// The heads-up display's texture table. The handles belong to the interface's texture manager.
#include <string>

#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "game/tables/ItemTable.h"
#include "screens/ingame/HudWnd.h"
#include "ui/toolkit/WindowManager.h"

namespace {

constexpr int kRootFolder = 0;
constexpr int kTextureFolder = 2;
constexpr int kVehicleKind = 4;  // the "equipment" of the icon and name pages
constexpr int kWeaponKind = 3;
constexpr int kIconsPerPage = 18;
constexpr int kNamesPerPage = 120;

CBaseTexture* Load(CRenderer* pDevice, const char* szFile) {
    return GUI::GetTexture(GUI::LoadTexture(pDevice, szFile));
}

CBaseTexture* LoadId(CRenderer* pDevice, const char* szId) {
    return Load(pDevice, GetScriptString(szId).c_str());
}

int PageCount(int nItems, int nPerPage) {
    return nItems > 0 ? (nItems + nPerPage - 1) / nPerPage : 0;
}

// Pages 1..n: the first nine named by szLow and the number, the rest by szHigh and the number.
void LoadPages(CRenderer* pDevice, std::vector<CBaseTexture*>& pages, int nCount, const std::string& low,
               const char* szHigh) {
    for (int i = 1; i <= nCount; ++i)
        pages.push_back(Load(pDevice, ((i < 10 ? low : std::string(szHigh)) + std::to_string(i) + ".dds").c_str()));
}

}  // namespace

void CHudWnd::LoadTextureSet(CRenderer* pDevice) {
    // The display outlives the interface's texture manager: a second creation (the interface made
    // again) must not keep the pages of the first in front of the new ones.
    m_EquipIconPages.clear();
    m_EquipNamePages.clear();
    m_WeaponNamePages.clear();
    SetCurrentDataFolder(kTextureFolder);
    m_pMainAtlas = LoadId(pDevice, "tex12");
    const int nEquipment = g_ItemTable.GetItemCount(kVehicleKind);
    LoadPages(pDevice, m_EquipIconPages, PageCount(nEquipment, kIconsPerPage), "UI/Temp/Equipment_b_0",
              "UI/Temp/Equipment_b_");
    LoadPages(pDevice, m_EquipNamePages, PageCount(nEquipment, kNamesPerPage), "UI/Temp/Equipment_name_0",
              "UI/Temp/Equipment_name_");
    // The first nine weapon name pages follow the "tex29" name, without a leading zero.
    LoadPages(pDevice, m_WeaponNamePages, PageCount(g_ItemTable.GetItemCount(kWeaponKind), kNamesPerPage),
              GetScriptString("tex29"), "UI/Temp/Weapon_name_");
    static const char* const kVehicleIconFiles[kVehicleIcons] = {
        "InGame\\Car_Icon.dds",  "InGame\\Tank_Icon.dds", "InGame\\hel_icon_03.dds",
        "InGame\\a10_icon.dds", "InGame\\boat_icon.dds", "InGame\\motorcycle_icon.dds"};
    for (int i = 0; i < kVehicleIcons; ++i) m_pVehicleIcons[i] = Load(pDevice, kVehicleIconFiles[i]);
    m_pFlagSelTex = Load(pDevice, "InGame\\Flag_Sel.dds");
    m_pFlagBTex = Load(pDevice, "UI/Temp/Flag_b_s.dds");
    m_pFlagATex = Load(pDevice, "UI/Temp/Flag_a_s.dds");
    m_pFlagNTex = Load(pDevice, "UI/Temp/Flag_n_s.dds");
    m_pPlayerTex = Load(pDevice, "UI/Temp/player.dds");
    m_pFlagSpawnTex = Load(pDevice, "InGame\\Flag_Spawn.dds");
    m_pVoiceTex = Load(pDevice, "UI/Temp/Voice.dds");
    m_pLockOnTex = Load(pDevice, "InGame\\lockon.dds");
    m_pLevelTex = Load(pDevice, "UI/Temp/Level.dds");
    m_pAnnounceAtlas = LoadId(pDevice, "tex8");
    m_pPointTex = Load(pDevice, "UI/Temp/point.dds");
    m_pCircleTex = Load(pDevice, "UI/Temp/circle.dds");
    m_pDirectionTex = Load(pDevice, "UI/Temp/direction_alpha.dds");
    m_pTex18Atlas = LoadId(pDevice, "tex18");
    m_pMiniWeaponTex = Load(pDevice, "UI/Temp/miniWeapon.dds");
    m_pMiniEquipmentTex = Load(pDevice, "UI/Temp/MiniEquipment.dds");
    m_pTex31Atlas = LoadId(pDevice, "tex31");
    SetCurrentDataFolder(kRootFolder);
}
