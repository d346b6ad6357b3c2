/*
 * Turns the weapon in hand and the soldier's aim into the data that a shot needs. A family first
 * builds a HeldWeapon, which FillShot combines with the eye point and a direction into a
 * ShotEvent, and AddShot passes that to the shot manager. Ammunition is read while the record is
 * filled and lowered separately by SpendRound, so the caller's order decides which count the
 * record shows. The kick and crosshair values are shared globals, changed here by KickView.
 */
#include "soldier/chars/FiringSupport.h"

#include <cmath>

#include "engine/sound/SoundManager.h"
#include "game/tables/FiringValues.h"
#include "game/tables/ItemData.h"
#include "physics/services/GlueGame.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/ShotEvent.h"
#include "soldier/chars/ShotManager.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/models/FirstPersonCharModel.h"
#include "soldier/services/FiringServices.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/SoldierSession.h"

namespace {

constexpr float kGravityUnit = 0.001f;

bool IsFiniteVector(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Clamps instead of wrapping: 300 becomes 255, and the -1 from an empty magazine's "one less"
// becomes 0.
std::uint8_t ToByte(int nValue) {
    return static_cast<std::uint8_t>(nValue < 0 ? 0 : nValue > 255 ? 255 : nValue);
}

}  // namespace

// Keeps a pointer to the item, so the item must outlive the result. Without a weapon block speed
// and range stay 0, and a shot built from it has neither velocity nor life.
firing::HeldWeapon firing::MakeHeldWeapon(const ItemData& item) {
    HeldWeapon w;
    w.pItem = &item;
    w.pWeapon = item.GetWeapon();
    w.cLetter = WeaponTypeLetter(item);
    w.nSubType = WeaponSubType(item);
    w.nIndex = item.Index;
    if (w.pWeapon != nullptr) {
        w.fRange = WeaponRange(*w.pWeapon);
        w.fGravity = WeaponGravity(*w.pWeapon);
        w.fRecoil = WeaponRecoil(*w.pWeapon);
        w.fKickRecovery = WeaponKickRecovery(*w.pWeapon);
        w.fAccuracy = WeaponAccuracy(*w.pWeapon);
        w.fSpeed = WeaponSpeed(*w.pWeapon);
    }
    return w;
}

bool firing::IsWatchingOther() {
    return g_pLocalChar != nullptr && g_pLocalChar != CharData::GetLocalChar();
}

CVector3 firing::AimDirection(const CChar& c) {
    // Despite the names, a shot leaves from m_vAimEnd, the eye point, and flies towards
    // m_vAimStart.
    return c.m_vAimStart.Subtract(c.m_vAimEnd).Normalize();
}

bool firing::GetRounds(const CChar& c, int* pRounds, int* pSpare) {
    return SoldierWorld::GetAmmunition(c.m_nWeaponInHand, pRounds, pSpare);
}

void firing::SpendRound(const CChar& c) {
    int nRounds = 0, nSpare = 0;
    // An empty magazine is left alone, so the count can't go below 0; the spares are written back
    // unchanged.
    if (GetRounds(c, &nRounds, &nSpare) && nRounds > 0)
        (void)SoldierWorld::SetAmmunition(c.m_nWeaponInHand, nRounds - 1, nSpare);
}

void firing::RefreshEquipSlot(CChar& c, const HeldWeapon& w) {
    if (SessionGlue::HasSession() && w.pItem != nullptr)
        c.m_nEquipSlot = static_cast<std::int16_t>(SoldierSession::FindEquipSlotByCode(w.pItem->Code));
}

void firing::FillShot(const CChar& c, const HeldWeapon& w, int nSlot, bool bLocal, bool bRoundSpent,
                      const CVector3& vDirection, ShotEvent* pShot) {
    ShotEvent& s = *pShot;
    // Clears the caller's record first, so fields not set below, such as a homing target, must be
    // filled in after this call.
    s = ShotEvent();
    s.prevPos = s.pos = c.m_vAimEnd;
    s.velocity = vDirection.Scale(w.fSpeed);
    int nRounds = 0, nSpare = 0;
    if (bLocal && GetRounds(c, &nRounds, &nSpare)) {
        s.equipSlot = ToByte(c.m_nEquipSlot);
        s.spareCount = ToByte(nSpare);
        s.clipRounds = ToByte(bRoundSpent ? nRounds - 1 : nRounds);
    }
    s.gravityScale = w.fGravity * kGravityUnit;
    // The time the shot needs to cover its range: range 3000 at speed 1000 gives 3. The test
    // avoids dividing by a speed of 0.
    s.life = w.fSpeed != 0.0f ? w.fRange / w.fSpeed : 0.0f;
    s.kind = 1;
    s.weaponIndex = c.m_nWeaponInHand;
    s.shooterSlot = nSlot;
    s.seatWeaponRow = 1;
}

void firing::AddShot(ShotEvent& shot) {
    // A NaN or infinite position or velocity drops the shot silently.
    if (g_pShotManager == nullptr || !IsFiniteVector(shot.pos) || !IsFiniteVector(shot.velocity)) return;
    (void)g_pShotManager->AddShot(shot);
}

void firing::BeginProjectile(CChar& c, const HeldWeapon& w, int nSlot, bool bLocal,
                             const CVector3& vDirection, ShotEvent* pShot) {
    (void)PlaySound3D(kListWeapons, w.nIndex, c.m_vPos, false);
    // Must come before FillShot, which reads the slot.
    if (bLocal) RefreshEquipSlot(c, w);
    FillShot(c, w, nSlot, bLocal, false, vDirection, pShot);
}

void firing::SendFireRecord(const HeldWeapon& w, const CVector3& vPosition, const CVector3& vDirection,
                            std::int16_t nLockOnTarget, std::int16_t nFireVariant) {
    if (!SessionGlue::HasSession() || w.nIndex < 0) return;
    SoldierSession::WeaponFireRecord record;
    record.weapon = static_cast<std::int16_t>(w.nIndex);
    record.mode = 1;
    CopyVector(vPosition, record.position);
    CopyVector(vDirection, record.direction);
    record.lockOnTarget = nLockOnTarget;
    record.fireVariant = nFireVariant;
    SoldierSession::SendWeaponFire(record);
}

bool firing::GetAttachment(const CChar& c, int nWord, CMatrix4* pLink, CMatrix4* pWorld) {
    const CCharModelBase* pModel = nullptr;
    const WeaponLinkTable* pLinks = nullptr;
    if (c.m_nView == CChar::kViewThirdPerson && c.m_pModel != nullptr) {
        pModel = c.m_pModel.get();
        pLinks = &c.m_pModel->m_WeaponLinks;
    } else if (c.m_nView == CChar::kViewFirstPerson && c.m_pFirstPersonModel != nullptr) {
        pModel = c.m_pFirstPersonModel;
        pLinks = &c.m_pFirstPersonModel->m_WeaponLinks;
    }
    const int nWeapon = c.m_nWeaponInHand;
    // The weapon number indexes the link table below, so its range is checked first.
    if (pModel == nullptr || nWeapon < 0 || nWeapon >= kWeaponLinkEntries || nWord < 0 || nWord > 1)
        return false;
    CMatrix4 link;
    (void)pModel->GetLinkMatrix(&link, (*pLinks)[nWeapon][nWord]);
    if (pLink != nullptr) *pLink = link;
    // The link matrix is relative to the model, so it's applied first and the model's world matrix
    // second; row 3 of the product is the world position.
    if (pWorld != nullptr) *pWorld = link.Multiply(pModel->m_WorldMatrix);
    return true;
}

CVector3 firing::MuzzlePosition(const CChar& c) {
    CMatrix4 world;
    if (!GetAttachment(c, 0, nullptr, &world)) return c.m_vAimEnd;
    return CVector3(world.m[3][0], world.m[3][1], world.m[3][2]);
}

void firing::KickView(float fRecoil, float fPitch, float fRecovery) {
    // Gap and pitch add up over shots, while the part to return and its speed are replaced. Two
    // kicks of -0.4 in a row add -0.8 to the pitch but leave g_fKickLeft at -0.4.
    g_fCrosshairSpread += fRecoil * 8.0f;
    g_fKickPitch += fPitch;
    g_fKickLeft = fPitch;
    g_fKickRecovery = fRecovery;
}
