/*
 * Chooses by a weapon's code letters how a soldier moves when hit, how hard its ragdoll is thrown
 * and how the view shakes. The three public functions branch on Code[0]; the finer case comes from
 * Code[1] of the gun or, for 'E', of the shell that AmmoEntryItem finds. No state is kept here:
 * results go into the soldier, the camera and the damage effect, or back to the caller. The letter
 * ranges differ between the functions, so a new letter must be checked in each.
 */
#include "net/commands/HitReaction.h"

#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "game/tables/ItemData.h"
#include "net/commands/CommandSupport.h"
#include "net/services/CommandServices.h"
#include "render/effects/CommandEffects.h"
#include "render/effects/DamageEffect.h"
#include "soldier/chars/Char.h"

#include <kv/crt/Rand.h>

namespace {

constexpr int kStaggerAnimation = 210;

bool InRange(char c, char lo, char hi) {
    return c >= lo && c <= hi;
}

// Move states 4 to 6 and stances 1, 2, 3 and 5 take no stagger, nor does a soldier in the air.
bool CanStagger(const CChar& c) {
    const bool bSpecialPose = c.m_nMove >= CChar::kMoveBlast && c.m_nMove <= CChar::kMoveGesture;
    const bool bLowStance = c.m_nStance == 1 || c.m_nStance == 2 || c.m_nStance == 3 || c.m_nStance == 5;
    return !bSpecialPose && !bLowStance && c.m_bOnGround;
}

// The velocity is replaced, not added, so hits in quick succession don't build up speed. Callers
// test CanStagger first; with bStand false the stance is kept.
void Stagger(CChar& c, const CVector3& vKnockBack, bool bStand) {
    c.PlayAnimation(kStaggerAnimation, 0.02f, -1, false);
    if (bStand) c.m_nStance = 0;
    c.m_nMove = CChar::kMoveJump;  // the knock-back carries it off its feet
    c.m_vMoveVelocity = vKnockBack;
}

// Not gated by CanStagger, so it also takes soldiers that lie low or are in the air; riders alone
// are exempt. The kMoveBlast set here is what Fall in LifeCommands.cpp looks for when the soldier
// then dies.
void KnockDown(CChar& c, const CVector3& d) {
    if (c.m_nStance == CChar::kStanceRiding) return;
    c.PlayAnimation(0, 0.1f, 0, true);
    c.m_nStance = 0;
    c.m_nMove = CChar::kMoveBlast;
    c.m_vMoveVelocity = d.Scale(250.0f);
}

void KickView() {
    if (g_pCamera == nullptr) return;
    // One toss sets both limits, so pitch and yaw are small together or doubled together.
    const bool bSmall = kv_rand() % 2 == 0;
    const float fPitch = bSmall ? 1.75f : 3.5f;
    const float fYaw = bSmall ? 2.75f : 5.5f;
    const float fPitchSign = CommandSupport::RandSign();
    const float fYawSign = CommandSupport::RandSign();
    // Pitch adds to the kick already there, while yaw starts again from m_fYaw, so repeated hits
    // add up in pitch but not in yaw.
    g_pCamera->m_fKickPitch += fPitchSign * CommandSupport::Rand01() * fPitch;
    g_pCamera->m_fKickYaw = g_pCamera->m_fYaw + fYawSign * CommandSupport::Rand01() * fYaw;
}

// Normalized again after the lift, so the caller's Scale alone sets the strength. A level
// direction (1, 0, 0) with lift 0.6 gives about (0.857, 0.514, 0), which scaled by 40 is about
// (34.3, 20.6, 0).
CVector3 Lifted(const CVector3& vVictim, const CVector3& vAttacker, float fLift) {
    CVector3 d = vVictim.Subtract(vAttacker).Normalize();
    d.y += fLift;
    return d.Normalize();
}

}  // namespace

void ApplyHitReaction(CChar* pChar, const CVector3& d, const ItemData* pWeapon, int nEntry, int nGroup,
                      const CVector3& vHitPosition) {
    if (pChar == nullptr || pWeapon == nullptr) return;
    CChar& c = *pChar;
    const char cKind = pWeapon->Code[0];
    if (cKind == 'E') {
        const ItemData* pShell = CommandSupport::AmmoEntryItem(pWeapon, nEntry, nGroup);
        if (pShell == nullptr) return;
        const char cShell = pShell->Code[1];
        if (InRange(cShell, 'B', 'D')) {
            if (CanStagger(c)) Stagger(c, {7.0f * d.x, 7.0f, 7.0f * d.z}, false);
        } else if (cShell == 'E') {
            if (CanStagger(c)) Stagger(c, {300.0f * d.x, 0.0f, 300.0f * d.z}, true);
        } else if (cShell == 'F' || cShell == 'G' || cShell == 'I' || cShell == 'J' || cShell == 'K') {
            KnockDown(c, d);
        }
        return;
    }
    if (cKind != 'D') return;
    // Runs before the second letter is looked at, so a gun kicks the view even when the soldier
    // can't stagger.
    KickView();
    const char cType = pWeapon->Code[1];
    if (!InRange(cType, 'B', 'O')) return;
    if (InRange(cType, 'J', 'N')) {
        KnockDown(c, d);
    } else if (cType == 'O') {
        if (CommandSupport::IsFinite(vHitPosition) && CommandGame::IsInViewFrustum(vHitPosition)) {
            g_DamageEffect.Trigger(DAMAGEEFFECT_FLASH, 0);
            CommandGame::PlaySound3D(143, vHitPosition);
        }
    } else if (CanStagger(c)) {
        // Letters 'B' to 'I' are left at this point; 'I' pushes harder, and the push has no upward
        // part.
        const float k = cType == 'I' ? 500.0f : 300.0f;
        Stagger(c, {k * d.x, 0.0f, k * d.z}, true);
    }
}

CVector3 ApplyDeathImpulse(const CVector3& vVictim, const CVector3& vAttacker, const CVector3& vImpulse,
                           const ItemData* pWeapon, int nEntry, int nGroup) {
    if (pWeapon == nullptr) return vImpulse;
    const char cKind = pWeapon->Code[0];
    if (cKind == 'E') {
        const ItemData* pShell = CommandSupport::AmmoEntryItem(pWeapon, nEntry, nGroup);
        // A missing shell becomes '\0', which matches no letter below and ends at the scale of
        // 100.
        const char cShell = pShell != nullptr ? pShell->Code[1] : '\0';
        if (cShell == 'A') return {};
        if (InRange(cShell, 'B', 'E')) return Lifted(vVictim, vAttacker, 0.6f).Scale(40.0f);
        if (cShell == 'H') return vImpulse;
        if (cShell == 'L') return vImpulse.Scale(150.0f);
        return vImpulse.Scale(100.0f);
    }
    if (cKind == 'D') {
        const char cType = pWeapon->Code[1];
        if (cType == 'I') return Lifted(vVictim, vAttacker, 0.6f).Scale(40.0f);
        if (InRange(cType, 'J', 'N')) return vImpulse.Scale(100.0f);
        return Lifted(vVictim, vAttacker, 0.1f).Scale(30.0f);
    }
    return vImpulse;
}

void ShakeCameraByWeapon(const ItemData* pWeapon, int nEntry, int nGroup) {
    if (pWeapon == nullptr) return;
    const char cKind = pWeapon->Code[0];
    const char cType = pWeapon->Code[1];
    bool bHeavy = false;
    if (cKind == 'E') {
        const ItemData* pShell = CommandSupport::AmmoEntryItem(pWeapon, nEntry, nGroup);
        bHeavy = pShell != nullptr && InRange(pShell->Code[1], 'B', 'L');
    } else if (cKind == 'D') {
        bHeavy = InRange(cType, 'J', 'N');
        // 'I' is in neither range, so that gun shakes nothing here.
        if (InRange(cType, 'B', 'H') || cType == 'O') CommandSupport::AddHitShakes();
    }
    if (bHeavy) CommandGame::AddCameraShake(3, 5.0f, 320.0f, 2.0f, 1.0f);
}
