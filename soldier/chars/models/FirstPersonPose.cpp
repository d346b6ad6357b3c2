// The first-person model's pose correction: the rotary gun's barrel turns by the soldier's
// spin-up. Main thread.
#include <cstdlib>

#include "engine/services/GameGlobals.h"
#include "game/tables/ItemTable.h"
#include "models/char/CharMesh.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/models/FirstPersonCharModel.h"
#include "soldier/chars/models/PoseMath.h"

namespace {

constexpr int kRotaryWeaponKind = 3;

// Type letter "T", sub-type 2 (the decimal number from the code's third character on).
bool IsRotaryGun(int nWeapon) {
    const ItemData* pItem = g_ItemTable.GetItem(nWeapon, kRotaryWeaponKind);
    if (pItem == nullptr || pItem->Code[0] == '\0' || pItem->Code[1] != 'T') return false;
    return std::atoi(pItem->Code + 2) == 2;
}

}  // namespace

void CFirstPersonCharModel::AdjustPose() {
    if (m_pChar == nullptr || m_pMesh == nullptr || m_nBarrelBone < 0) return;
    CChar& soldier = *m_pChar;
    if (!IsRotaryGun(soldier.m_nWeaponInHand)) return;
    soldier.m_fBarrelAngle += g_fFrameTime * soldier.m_fSpinUp;
    if (soldier.m_fBarrelAngle > 360.0f) soldier.m_fBarrelAngle -= 360.0f;
    SoldierPose::RotateBoneLocal(*m_pMesh, m_nBarrelBone, CVector3(1.0f, 0.0f, 0.0f), soldier.m_fBarrelAngle);
}
