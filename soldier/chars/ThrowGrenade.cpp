// Thrown weapons (type letters M, N and O): thrown a little upwards (variant 0), rolled low
// (variant 1) or dropped at the eye (any other variant). The throwing client makes the shot and
// tells the room with the fire record; other clients make it from that record only.
#include "game/tables/ItemData.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/Firing.h"
#include "soldier/chars/FiringSupport.h"
#include "soldier/chars/ShotEvent.h"

namespace {

constexpr float kThrowLift = 0.25f;
constexpr float kRollHeight = -0.1f;

// The throw's unit direction of the variant; zero (the weapon drops) for any other variant.
CVector3 ThrowDirection(const CVector3& vAim, int nFireVariant) {
    CVector3 d = vAim;
    if (nFireVariant == 0)
        d.y += kThrowLift;
    else if (nFireVariant == 1)
        d.y = kRollHeight;
    else
        return CVector3();
    return d.Normalize();
}

}  // namespace

int ThrowGrenade(CChar* pChar, const ItemData* pItem, int nFireVariant, int nSlot, int nRemote) {
    if (pChar == nullptr || pItem == nullptr) return 0;
    CChar& c = *pChar;
    const bool bLocal = IsLocalChar(nSlot);
    if (nRemote == 0 && !bLocal) return 0;
    const firing::HeldWeapon w = firing::MakeHeldWeapon(*pItem);
    const CVector3 vAim = firing::AimDirection(c);
    ShotEvent shot;
    firing::BeginProjectile(c, w, nSlot, bLocal, ThrowDirection(vAim, nFireVariant), &shot);
    firing::AddShot(shot);
    const CVector3 vHand = firing::MuzzlePosition(c);
    if (nRemote != 0) return 1;
    firing::SendFireRecord(w, vHand, vAim, 0, static_cast<std::int16_t>(nFireVariant));
    firing::SpendRound(c);
    return 1;
}
