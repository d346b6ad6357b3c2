#pragma once
// What the firing families share: the weapon in hand with its values, the aim direction, the
// shot record every family fills, the ammunition, the attachment points of the shown model and
// the view kick. Main thread only.
#include <kv/crt/Rand.h>

#include <cstdint>

#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"

class CChar;
struct ItemData;
struct ItemWeaponData;
struct ShotEvent;

namespace firing {

// The sound lists the firing code plays from.
inline constexpr int kListEffect = 0;
inline constexpr int kListWeapons = 1;
inline constexpr int kListExtra = 4;

// The weapon in hand as the families read it.
struct HeldWeapon {
    const ItemData* pItem = nullptr;
    const ItemWeaponData* pWeapon = nullptr;  // null: every value reads 0
    char cLetter = '\0';
    int nSubType = 0;
    int nIndex = -1;  // item index within kind 3: the weapon number and the sound
    float fRange = 0.0f, fGravity = 0.0f, fRecoil = 0.0f, fKickRecovery = 0.0f, fAccuracy = 0.0f,
          fSpeed = 0.0f;
};
// The weapon's letter, sub-type, index and values.
[[nodiscard]] HeldWeapon MakeHeldWeapon(const ItemData& item);
// True while the player looks through another soldier than the own one (an observer or a dead
// player watching).
[[nodiscard]] bool IsWatchingOther();
// The three components into a record's array.
inline void CopyVector(const CVector3& v, float (&out)[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
// u uniform in 0..1 from kv_rand.
[[nodiscard]] inline float Random01() {
    return static_cast<float>(kv_rand()) / static_cast<float>(KV_RAND_MAX);
}

// The aim direction: m_vAimStart - m_vAimEnd, normalised (left as it is below a length of 1e-6).
[[nodiscard]] CVector3 AimDirection(const CChar& c);

// The rounds and spare magazines of the weapon in hand; false without an ammunition record.
[[nodiscard]] bool GetRounds(const CChar& c, int* pRounds, int* pSpare);
// The magazine of the weapon in hand loses one round when it holds any.
void SpendRound(const CChar& c);
// m_nEquipSlot from the equipment lookup of the weapon's code, with a session.
void RefreshEquipSlot(CChar& c, const HeldWeapon& w);

// A shot record of a hand weapon along vDirection from the eye point. For a local shooter whose
// weapon has ammunition the three ammunition bytes are filled: the equipment slot, the spare
// magazines and the rounds (less one when bRoundSpent, as a gun's count after its shot).
void FillShot(const CChar& c, const HeldWeapon& w, int nSlot, bool bLocal, bool bRoundSpent,
              const CVector3& vDirection, ShotEvent* pShot);
// Hands the record to the shot manager when there is one and its start and velocity are finite.
void AddShot(ShotEvent& shot);

// The shown model's world matrix of attachment word nWord (0 the muzzle, 1 the shell ejection) of
// the weapon in hand: the third-person model in view 1, the first-person model in view 0. False
// without that model or with a weapon outside the attachment table.
[[nodiscard]] bool GetAttachment(const CChar& c, int nWord, CMatrix4* pLink, CMatrix4* pWorld);
// The muzzle's world position (also the hand position); the eye point without an attachment.
[[nodiscard]] CVector3 MuzzlePosition(const CChar& c);

// The start of a launch or a throw: the weapon's sound at the feet, the equipment slot refreshed
// for the player's own shot, and the shot record along vDirection (ammunition bytes with the
// magazine's count itself).
void BeginProjectile(CChar& c, const HeldWeapon& w, int nSlot, bool bLocal, const CVector3& vDirection,
                     ShotEvent* pShot);
// The fire record of a launch or a throw (mode 1), with a session and a weapon number of 0 or
// more; the launcher's lock-on target and the thrower's variant, the other left 0.
void SendFireRecord(const HeldWeapon& w, const CVector3& vPosition, const CVector3& vDirection,
                    std::int16_t nLockOnTarget, std::int16_t nFireVariant);

// The local view kick of one shot: the crosshair gap opens by recoil x 8, the pitch moves by
// fPitch, the part to return is fPitch and the return speed fRecovery.
void KickView(float fRecoil, float fPitch, float fRecovery);

}  // namespace firing
