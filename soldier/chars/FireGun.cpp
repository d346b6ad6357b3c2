// Guns (type letters B to I and T): the shots with their spread, the sound, the flash with its
// short light, the casing and the view kick. Every client makes a remote soldier's gun shots from
// its animation; only the local player's shots spend ammunition and kick the view.
#include <kv/crt/Rand.h>

#include <cmath>

#include "engine/sound/SoundManager.h"
#include "game/tables/FiringValues.h"
#include "game/tables/ItemData.h"
#include "physics/services/GlueEffects.h"
#include "physics/services/GlueGame.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/Firing.h"
#include "soldier/chars/FiringSupport.h"
#include "soldier/chars/ShotEvent.h"
#include "soldier/services/FiringServices.h"
#include "soldier/services/LocalControlValues.h"

namespace {

constexpr int kSoundShotgunPump = 0;   // extra.txt
constexpr int kSoundBoltAction = 106;  // Effect.txt
constexpr int kSoundShellOut = 61;     // Effect.txt
constexpr float kLightLife = 0.1f;
constexpr float kLightRadius = 100.0f;
constexpr float kShellScaleThird = 0.1f;
constexpr float kShellScaleFirst = 1.0f / 0.15f * 0.1f;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// What one fire event of the gun does.
struct GunEvent {
    // An event fires and drops a casing unless GunEventOf clears one of the two flags for guns
    // that split the work over two events.
    bool bShot = true;
    bool bCasing = true;
    // Sound number 0 is a real entry (the shotgun pump), so "no sound" has to be -1 and FireGun
    // tests for >= 0.
    int nOnlySound = -1;  // the event only plays this sound (list nOnlyList) at the eye point
    int nOnlyList = 0;
};

// Splits one trigger pull of the slow-action guns over their animation events. A G rifle of
// sub-type 4 or 5 shoots at event 1 and drops the casing at event 2; letter I, and B of sub-type
// 4, only play a sound at event 2. Other combinations keep the defaults, so each of their events
// is a full shot with a casing.
GunEvent GunEventOf(const firing::HeldWeapon& w, int nEventNumber) {
    GunEvent e;
    const bool bBoltRifle = w.cLetter == 'G' && (w.nSubType == 4 || w.nSubType == 5);
    if (bBoltRifle && nEventNumber == 1) e.bCasing = false;
    if (bBoltRifle && nEventNumber == 2) e.bShot = false;
    if (w.cLetter == 'I' && nEventNumber == 2) {
        e.nOnlySound = kSoundShotgunPump;
        e.nOnlyList = firing::kListExtra;
    }
    if (w.cLetter == 'B' && w.nSubType == 4) {
        if (nEventNumber == 1) e.bCasing = false;
        if (nEventNumber == 2) {
            e.nOnlySound = kSoundBoltAction;
            e.nOnlyList = firing::kListEffect;
        }
    }
    return e;
}

// Of the letters the dispatch sends here, B and F are the ones that fall through to kind 0.
int FlashKindOf(char cLetter) {
    switch (cLetter) {
        case 'C':
        case 'D':
        case 'E':
        case 'G':
            return 1;
        case 'H':
        case 'I':
        case 'T':
            return 2;
        default:
            return 0;
    }
}

// Blends the weapon's accuracy with how far the crosshair is open between its rest gap lo and 20.
// Accuracy 80 gives m = 0.2 and lo = 5, so a gap of 5 yields 0.1 and a gap of 20 yields 0.6.
// PelletDirection turns that 0.6 into at most 1.5 degrees either way.
float GunSpread(const firing::HeldWeapon& w, bool bLocal) {
    const float m = 1.0f - w.fAccuracy * 0.01f;
    const float lo = 10.0f * m + 3.0f;
    float fSpread = 0.5f * (m + (g_fCrosshairSpread - lo) / (20.0f - lo));
    // A remote gun stops here, so the letter rules below shape only the local player's shots.
    if (!bLocal) return fSpread;
    if (w.cLetter == 'I') return 2.0f * m;
    if (w.cLetter == 'G' && !g_bZoomed) {
        if (w.nSubType == 1 || w.nSubType == 4 || w.nSubType == 5)
            fSpread *= 5.0f;
        else if (w.nSubType == 3)
            fSpread *= 1.2f;
        else
            fSpread *= 2.0f;
    }
    return fSpread;
}

// The aim turned by a random angle of up to spread x 2.5 degrees about a random axis.
CVector3 PelletDirection(const CVector3& vAim, float fSpread) {
    CVector3 axis;
    axis.z = firing::Random01() - 0.5f;
    axis.y = firing::Random01() - 0.5f;
    axis.x = firing::Random01() - 0.5f;
    axis = axis.Normalize();
    // The random factor runs from -0.5 to 0.5, so the turn goes either way. An axis close to the
    // aim deflects the pellet less than the full angle.
    const float fDegrees = (firing::Random01() - 0.5f) * fSpread * 5.0f;
    CMatrix4 turn;
    turn.SetRotationAxis(axis, fDegrees * kDegreesToRadians);
    return turn.TransformNormal(vAim);
}

bool IsModelShown(const CChar& c) {
    return (c.m_nView == CChar::kViewThirdPerson && c.m_pModel != nullptr) ||
           (c.m_nView == CChar::kViewFirstPerson && c.m_pFirstPersonModel != nullptr);
}

// The casing: the ejection point and its third axis turned by the model's rotation only (the
// ejector's casings sit relative to its frame's position).
void EjectCasing(const CChar& c, const firing::HeldWeapon& w) {
    CMatrix4 link, world;
    // Without an ejection point only the casing is dropped; the shot records have already been
    // handed over.
    if (!firing::GetAttachment(c, 1, &link, &world)) return;
    CMatrix4 rotation = world;
    rotation.m[3][0] = rotation.m[3][1] = rotation.m[3][2] = 0.0f;
    EffectGlue::ShellRecord shell;
    shell.vPosition = rotation.TransformNormal(CVector3(link.m[3][0], link.m[3][1], link.m[3][2]));
    shell.vDirection =
        rotation.TransformNormal(CVector3(link.m[2][0], link.m[2][1], link.m[2][2]).Normalize());
    shell.fSize = c.m_nView == CChar::kViewFirstPerson ? kShellScaleFirst : kShellScaleThird;
    shell.nItem = w.nIndex;
    shell.world = world;
    shell.nKind = 1;
    EffectGlue::EjectShell(c.m_pShellEjector.get(), shell);
}

}  // namespace

// Works in a fixed order: a sound-only event ends early, then come the shot records, the effects
// of the shown model, and last the ammunition and view kick. The result is 0 only for a null
// soldier or item.
int FireGun(CChar* pChar, const ItemData* pItem, int nSlot, int nEventNumber) {
    if (pChar == nullptr || pItem == nullptr) return 0;
    CChar& c = *pChar;
    const firing::HeldWeapon w = firing::MakeHeldWeapon(*pItem);
    const bool bLocal = IsLocalChar(nSlot);
    const GunEvent e = GunEventOf(w, nEventNumber);
    if (e.nOnlySound >= 0) {
        (void)PlaySound3D(e.nOnlyList, e.nOnlySound, c.m_vAimEnd, false);
        return 1;
    }
    const CVector3 vAim = firing::AimDirection(c);
    if (e.bShot) {
        (void)PlaySound3D(firing::kListWeapons, w.nIndex, c.m_vPos, false);
        if (SessionGlue::HasSession() && !firing::IsWatchingOther()) SoldierSession::MarkOwnShotFired();
        const float fSpread = GunSpread(w, bLocal);
        // Has to run before the loop, because FillShot copies m_nEquipSlot into each record.
        if (bLocal) firing::RefreshEquipSlot(c, w);
        const int nPellets = WeaponPelletCount(*pItem);
        for (int i = 0; i < nPellets; ++i) {
            ShotEvent shot;
            // SpendRound runs only after the loop, so every pellet carries the same count, already
            // reduced by one: with 30 rounds each record says 29, and the magazine then drops to
            // 29 once, however many pellets flew.
            firing::FillShot(c, w, nSlot, bLocal, true, PelletDirection(vAim, fSpread), &shot);
            firing::AddShot(shot);
        }
    }
    // Flash, light and casing need a model to take their attachment points from; the shots above
    // are made without one too.
    if (IsModelShown(c)) {
        if (e.bShot) {
            const CVector3 vMuzzle = firing::MuzzlePosition(c);
            EffectGlue::FireMuzzleFlash(c.m_pMuzzleFlash[0].get(), FlashKindOf(w.cLetter), vMuzzle, vAim);
            (void)EffectGlue::AddAttenuationLight(kLightLife, vMuzzle, kLightRadius);
        }
        if (e.bCasing && c.m_pShellEjector != nullptr) EjectCasing(c, w);
        if (c.m_nView == CChar::kViewFirstPerson && e.bCasing && nEventNumber == 2)
            (void)PlaySound3D(firing::kListEffect, kSoundShellOut, c.m_vPos, false);
    }
    if (bLocal) {
        // The casing event of a bolt rifle leaves here, so one pull costs one round and one kick.
        if (!e.bShot) return 1;
        firing::SpendRound(c);
        firing::KickView(w.fRecoil, -0.4f * w.fRecoil, w.fKickRecovery * 0.6f);
        KickCamera(w.fRecoil * 0.125f);
    } else if (e.bShot && firing::IsWatchingOther() && IsLocalCharSlot(nSlot)) {
        // Whoever watches this soldier gets the camera shake alone; crosshair, pitch and
        // ammunition stay untouched.
        KickCamera(w.fRecoil * 0.125f);
    }
    return 1;
}
