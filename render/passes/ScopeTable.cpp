// The scope picture of the weapon in hand, chosen from its item code: the weapon-type letter (the
// code's second character) and the decimal number written after it.
#include <cstddef>
#include <cstring>

#include "game/leveldata/LevelDrawables.h"
#include "game/tables/ItemTable.h"
#include "render/passes/RenderPasses.h"
#include "render/services/PassServices.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"

namespace {

// The number after the letter; false when no digit follows it. At most nine digits are read, so
// no value overflows.
constexpr int kWeaponItemKind = 3;

bool ReadScopeNumber(const char* szDigits, int* pnNumber) {
    int nValue = 0;
    std::size_t nDigits = 0;
    for (; nDigits < 9 && szDigits[nDigits] >= '0' && szDigits[nDigits] <= '9'; ++nDigits)
        nValue = nValue * 10 + (szDigits[nDigits] - '0');
    if (nDigits == 0) return false;
    *pnNumber = nValue;
    return true;
}

}  // namespace

namespace RenderPass {

ScopePicture PickScopePicture(const char* szItemCode) {
    if (szItemCode == nullptr || szItemCode[0] == '\0' || szItemCode[1] == '\0') return ScopePicture::None;
    const char cLetter = szItemCode[1];
    int nNumber = -1;
    const bool bNumber = ReadScopeNumber(szItemCode + 2, &nNumber);
    if (cLetter == 'J') {
        if (bNumber && nNumber == 1) return ScopePicture::Panzer;
        if (bNumber && nNumber == 3) return ScopePicture::Rpg;
        return ScopePicture::None;
    }
    if (cLetter == 'K') return bNumber && nNumber == 1 ? ScopePicture::Stinger : ScopePicture::None;
    return ScopePicture::Scope;
}

CBaseTexture* ScopeTextureOf(ScopePicture picture) {
    switch (picture) {
        case ScopePicture::Scope: return g_pScopeTexture;
        case ScopePicture::Panzer: return g_pPanzerScopeTexture;
        case ScopePicture::Rpg: return g_pRpgScopeTexture;
        case ScopePicture::Stinger: return g_pStingerScopeTexture;
        case ScopePicture::None: break;
    }
    return nullptr;
}

bool WeaponScopeTexture(const CChar& soldier, CBaseTexture** ppTexture) {
    const ItemData* pItem = g_ItemTable.GetItem(soldier.m_nWeaponInHand, kWeaponItemKind);
    if (pItem == nullptr) return false;
    // The code field as the table holds it, ended here whatever the record holds.
    char szCode[sizeof(pItem->Code) + 1] = {};
    std::memcpy(szCode, pItem->Code, sizeof(pItem->Code));
    *ppTexture = ScopeTextureOf(PickScopePicture(szCode));
    return true;
}

void RenderWeaponOverlays() {
    if (g_pLocalChar == nullptr) return;
    CBaseTexture* pScope = nullptr;
    if (WeaponScopeTexture(*g_pLocalChar, &pScope)) DrawScopeOverlay(pScope);
    DrawLockOnOverlay();
}

}  // namespace RenderPass
