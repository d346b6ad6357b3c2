/*
 * Turns one shot of a seat weapon into a projectile and then into the shake, flash, shells, light
 * and sound its type letter calls for. FireUnitWeapon takes position and direction from a muzzle
 * node, adds a shot record and picks the effects by letter. ReplayRemoteFire goes over the seats
 * other players hold and calls it with the remote flag once a row's interval has passed. The two
 * share g_nRemoteShotTarget, which must be set for a seat before its shots are fired.
 */
#include "physics/glue/WeaponFire.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <kv/crt/Rand.h>
#include <kv/win32/Time.h>

#include "engine/camera/Camera.h"
#include "engine/math/Matrix4.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundManager.h"
#include "game/tables/ItemTable.h"
#include "models/part/PartModel.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/services/GlueEffects.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"

std::int16_t g_nRemoteShotTarget = -1;

namespace {

constexpr float kLocalRange = 10000.0f;  // every seat weapon flies this far
constexpr float kHomingRate = 9.0f;

// Row 3 of a matrix holds the translation; row 0 is used below as the direction a node points
// along.
CVector3 Translation(const CMatrix4& m) {
    return CVector3(m.m[3][0], m.m[3][1], m.m[3][2]);
}

// The named node's matrix on the part that holds it (preferring the body's parts), times that
// part's render matrix.
bool GetSeatNodeMatrix(const CPhysicUnit& unit, const char* szNode, const CPhysicBodyInfo* pBody,
                       CMatrix4& out, int* pnPart) {
    int nPart = -1;
    if (unit.FindSeatNode(szNode, &nPart, pBody) == nullptr || nPart < 0) return false;
    const CPhysicUnitPart& part = *unit.Parts[static_cast<std::size_t>(nPart)];
    CMatrix4 node;
    if (part.ThirdPersonModel == nullptr || part.ThirdPersonModel->GetBoneMatrixByName(szNode, &node) != 1)
        return false;
    // The node's matrix comes first and the part's second, which takes the node from the part's
    // space to the world. The failing paths above leave out and pnPart untouched.
    out = node.Multiply(part.RenderMatrix);
    if (pnPart != nullptr) *pnPart = nPart;
    return true;
}

float Random01() {
    return static_cast<float>(kv_rand()) / static_cast<float>(KV_RAND_MAX);
}

// Kind 2 then kind 1, each with its own random strength and sign.
void ShakePair(float b, float k, float p1, float p2, float p3) {
    // Each strength lies between b and 1.5 b: with b at 0.6 it runs from 0.6 to 0.9, and with k at
    // 80 the second value from 48 to 72, either sign.
    for (int nKind : {2, 1}) {
        const float a = b * (1.0f + 0.5f * Random01());
        const float fSign = (kv_rand() & 1) != 0 ? 1.0f : -1.0f;
        (void)AddCameraShake(nKind, a, fSign * k * a, p1, p2, p3);
    }
}

// One row of effects for a type letter. EffectsOf fills the rows by position, so a field added or
// moved here must be matched in each of them. The defaults mean no effect.
struct LetterEffects {
    enum class Shake { None, LocalOnly, Always } shake = Shake::None;
    float fShakeBase = 0.0f;  // times the recoil (B to E) or the distance factor (others)
    bool bRecoilBase = false;
    float k = 0.0f;
    float p[3] = {};
    int nFlashKind = -1;
    float fShellSize = 0.0f;  // 0: no shells
    bool bCannon = false;
    float fLightLife = 0.0f;  // 0: no light
    float fLightRadius = 0.0f;
    int nSoundList = -1;
    int nSound = -1;
    bool bLocalOnly = false;  // no effects at all for another player's shot on a unit not ridden here
};

LetterEffects EffectsOf(char cLetter) {
    LetterEffects e;
    switch (cLetter) {
        case 'B':
            e = {LetterEffects::Shake::LocalOnly,
                 0.08f,
                 true,
                 80.0f,
                 {0.05f, 0.0f, 0.0f},
                 4,
                 0.15f,
                 false,
                 0.15f,
                 200.0f,
                 1,
                 64,
                 false};
            break;
        case 'C':
        case 'D':
        case 'E':
            e = {LetterEffects::Shake::LocalOnly,
                 0.1f,
                 true,
                 80.0f,
                 {0.05f, 0.0f, 0.0f},
                 5,
                 0.5f,
                 false,
                 0.15f,
                 200.0f,
                 1,
                 64,
                 false};
            break;
        case 'F':
        case 'G':
            e = {LetterEffects::Shake::Always,
                 0.6f,
                 false,
                 80.0f,
                 {1.0f, 1.0f, 2.0f},
                 -1,
                 0.0f,
                 true,
                 0.35f,
                 500.0f,
                 2,
                 10,
                 false};
            break;
        case 'H':
            e = {LetterEffects::Shake::LocalOnly,
                 0.1f,
                 false,
                 40.0f,
                 {0.75f, 1.0f, 2.0f},
                 -1,
                 0.0f,
                 false,
                 0.0f,
                 0.0f,
                 0,
                 116,
                 true};
            break;
        case 'I':
        case 'K':
            // Same sound entry as H and J; the three rows differ in the shake and in who gets the
            // effects.
            e = {LetterEffects::Shake::Always,
                 0.4f,
                 false,
                 80.0f,
                 {0.75f, 1.0f, 2.0f},
                 -1,
                 0.0f,
                 false,
                 0.0f,
                 0.0f,
                 0,
                 116,
                 false};
            break;
        case 'J':
            e = {LetterEffects::Shake::Always,
                 0.1f,
                 false,
                 40.0f,
                 {0.75f, 1.0f, 2.0f},
                 -1,
                 0.0f,
                 false,
                 0.0f,
                 0.0f,
                 0,
                 116,
                 false};
            break;
        default:
            // Letters without a row, L among them, keep the defaults: the projectile flies, but
            // nothing shakes, lights up or sounds.
            break;
    }
    return e;
}

}  // namespace

int Physic::GetLocalSeat(CPhysicUnit* pUnit) {
    return pUnit != nullptr ? pUnit->LocalSeat : -1;
}

bool Physic::GetSeatWeaponMuzzles(CPhysicUnit* pUnit, int nSeat, int nRow, int* pnMuzzleBytes,
                                  uint16_t* pnShotCounter) {
    if (nRow < 0 || nRow > 1) return false;
    const CPhysicBodyInfo* pBody = FindSeatBody(pUnit, nSeat);
    if (pBody == nullptr) return false;
    const CBodyWeaponInfo& weapon = pBody->m_weapon[nRow];
    if (pnMuzzleBytes != nullptr) *pnMuzzleBytes = static_cast<int>(weapon.m_muzzleNodes.size() * 4);
    if (pnShotCounter != nullptr) *pnShotCounter = weapon.m_nShotsLeft;
    return true;
}

// Returns -1 when the shot cannot be made, 0 for letter A, which gets a projectile but no effects,
// and 1 otherwise. The checks that give -1 all come before AddShot, so a refused shot adds no
// projectile.
std::int16_t Physic::FireUnitWeapon(CPhysicUnit* pUnit, int nSeat, int nRow, int nMuzzle, int nShooterSlot,
                                    std::uint8_t nRemote) {
    if (pUnit == nullptr || nRow < 0 || nRow > 1 || nMuzzle < 0) return -1;
    const CPhysicBodyInfo* pBody = FindSeatBody(pUnit, nSeat);
    if (pBody == nullptr) return -1;
    const CBodyWeaponInfo& weapon = pBody->m_weapon[nRow];
    if (static_cast<std::size_t>(nMuzzle) >= weapon.m_muzzleNodes.size()) return -1;
    CMatrix4 M;
    int nPart = -1;
    if (!GetSeatNodeMatrix(*pUnit, weapon.m_muzzleNodes[static_cast<std::size_t>(nMuzzle)].get(), pBody, M,
                           &nPart))
        return -1;
    SeatWeaponValues w;
    if (GetSeatWeaponItem(pUnit, nSeat, nRow, &w) == nullptr) return -1;

    CVector3 dir = CVector3(M.m[0][0], M.m[0][1], M.m[0][2]).Normalize();
    const CVector3 pos = Translation(M);
    if (w.cLetter == 'L') {
        CVector3 v;
        // A speed of -1 leaves the muzzle's direction in place. Otherwise the shot follows the
        // unit's motion, and speeds under 10 count as 10: a speed of 4 scales the direction by 1,
        // a speed of 50 by 5.
        const float fSpeed = pUnit->GetVelocityDirection(&v);
        if (fSpeed != -1.0f) dir = v.Scale(std::max(fSpeed, 10.0f) * 0.1f);
    }
    std::vector<CMatrix4> ports;
    (void)pUnit->CollectNodeMatrices("_Out", ports, nPart);

    float f = 1.0f;
    // Own shots keep the full factor of 1. For a remote shot it falls with the distance from the
    // eye: 0.575 at 1000 units, about 0.15 just short of 2000 and 0 from there on.
    if (nRemote != 0) {
        const CVector3 vEye = g_pCamera != nullptr ? g_pCamera->m_vEye : CVector3();
        const CVector3 vDelta = vEye.Subtract(pos);
        const float d = std::sqrt(vDelta.LengthSq());
        f = d < 2000.0f ? 1.0f - 0.000425f * d : 0.0f;
    }

    UnitShotRecord shot;
    shot.vPosition = pos;
    shot.vVelocity = dir.Scale(w.fSpeed);
    shot.fGravityScale = w.fGravity * 0.001f;
    // The lifetime takes the common range of every seat weapon; the shared item record stays as
    // it is. A weapon without a speed gets no flight time.
    shot.fLife = w.fSpeed > 0.0f ? kLocalRange / w.fSpeed : 0.0f;
    shot.nKind = 0;
    shot.nWeaponIndex = w.nItem;
    shot.nShooterSlot = nShooterSlot;
    shot.nSeatWeaponRow = nRow;
    std::strncpy(shot.szSeatWeaponCode, w.szCode, sizeof shot.szSeatWeaponCode - 1);
    if (w.cLetter == 'I' || w.cLetter == 'J') {
        // A local shot homes on the locked crosshair target, a remote one on the announced unit.
        // Without a valid target the record's target and turn rate keep their defaults.
        if (nRemote == 0) {
            const CrosshairLock lock = GetCrosshairLock();
            if (lock.bLocked && lock.nTargetIndex >= 0) {
                shot.nTargetKind = lock.nTargetKind;
                shot.nTargetIndex = lock.nTargetIndex;
                shot.fTurnRate = kHomingRate;
            }
        } else if (g_nRemoteShotTarget >= 0 && g_pPhysicWorld != nullptr &&
                   g_nRemoteShotTarget < g_pPhysicWorld->GetUnitCount()) {
            // The index comes from another player's record: only a unit of this world is homed on.
            shot.nTargetKind = 0;
            shot.nTargetIndex = g_nRemoteShotTarget;
            shot.fTurnRate = kHomingRate;
        }
    }
    // Added before the returns below, so letter A and skipped local-only effects still leave a
    // projectile.
    ShotGlue::AddShot(shot);
    if (w.cLetter == 'A') return 0;

    const LetterEffects e = EffectsOf(w.cLetter);
    // Riding the firing unit counts as own view even when another player fires, so a passenger
    // gets the recoil shake too.
    const bool bOwnView = nRemote == 0 || pUnit == g_pLocalRideUnit;
    if (e.bLocalOnly && !bOwnView) return 1;
    // The base is multiplied by the recoil for B to E and by the distance factor for the others: a
    // remote letter F shot 1000 units away has a base of 0.6 * 0.575 = 0.345.
    if (e.shake == LetterEffects::Shake::Always || (e.shake == LetterEffects::Shake::LocalOnly && bOwnView))
        ShakePair(e.fShakeBase * (e.bRecoilBase ? w.fRecoil : f), e.k, e.p[0], e.p[1], e.p[2]);
    // Without a soldier only the flash and shells are dropped, since they use objects of his; the
    // cannon effect, light and sound need only the muzzle.
    CChar* pShooter = CharData::GetChar(nShooterSlot);
    if (e.nFlashKind >= 0 && pShooter != nullptr)
        // A soldier has two flash objects; further muzzles share them in turn.
        if (CMuzzleFlash* pFlash = CharGlue::GetMuzzleFlash(pShooter, nMuzzle % 2))
            EffectGlue::FireMuzzleFlash(pFlash, e.nFlashKind, pos, dir);
    if (e.fShellSize > 0.0f && pShooter != nullptr && !ports.empty())
        if (CShellEjector* pEjector = CharGlue::GetShellEjector(pShooter)) {
            // A muzzle without a port of its own falls back to the first: with two ports, muzzle 1
            // uses port 1 and muzzle 2 uses port 0.
            const CMatrix4& port =
                ports[static_cast<std::size_t>(nMuzzle) < ports.size() ? static_cast<std::size_t>(nMuzzle)
                                                                       : 0];
            EffectGlue::ShellRecord shell;
            shell.vPosition = Translation(port);
            shell.vDirection = CVector3(port.m[0][0], port.m[0][1], port.m[0][2]);
            shell.fSize = e.fShellSize;
            shell.nItem = w.nItem;
            shell.world = port;
            EffectGlue::EjectShell(pEjector, shell);
        }
    if (e.bCannon) (void)EffectGlue::StartCannonFire(pos, dir);
    if (e.fLightLife > 0.0f) (void)EffectGlue::AddAttenuationLight(e.fLightLife, pos, e.fLightRadius);
    if (e.nSound >= 0) (void)PlaySound3D(e.nSoundList, e.nSound, pos, false);
    return 1;
}

std::int32_t Physic::ReplayRemoteFire() {
    if (!SessionGlue::HasSession()) return 0;
    if (g_pPhysicWorld == nullptr) return 1;
    const DWORD now = timeGetTime();
    const int nOwnSlot = SessionGlue::GetOwnSlot();
    for (int i = 0; i < g_pPhysicWorld->GetUnitCount(); ++i) {
        CPhysicUnit* pUnit = g_pPhysicWorld->GetUnit(i);
        if (pUnit == nullptr || pUnit->Destroyed || pUnit->IsTransient()) continue;
        const int nSeats = std::min(pUnit->GetNumRide(), CPhysicUnit::kMaxSeats);
        for (int j = 0; j < nSeats; ++j) {
            const int nRider = pUnit->Seats[j].Rider;
            if (nRider < 0 || nRider == nOwnSlot) continue;
            CPhysicBodyInfo* pBody = FindSeatBody(pUnit, j);
            if (pBody == nullptr) continue;
            g_nRemoteShotTarget = static_cast<std::int16_t>(static_cast<std::int8_t>(pBody->m_nUnused));
            for (int k = 0; k < 2; ++k) {
                CBodyWeaponInfo& weapon = pBody->m_weapon[k];
                // A stamp ahead of the clock, as after timeGetTime wraps, is pulled back to now.
                // The row then waits one full interval, and the subtraction below cannot go under
                // zero.
                if (weapon.m_nLastShotTime > now) weapon.m_nLastShotTime = now;
                // Bit k stands for row k, so a value of 2 fires row 1 alone. The interval must be
                // exceeded: with 100 and a last shot at 1000, the next comes at 1101 at the
                // earliest.
                if ((pBody->m_nFired & (1u << k)) == 0 ||
                    now - weapon.m_nLastShotTime <= weapon.m_nFireInterval)
                    continue;
                // Stamped with now and not with the time the shot was due, so a late frame fires
                // once and does not catch up.
                weapon.m_nLastShotTime = now;
                ++weapon.m_nShotsLeft;
                const std::size_t n = weapon.m_muzzleNodes.size();
                if (n == 0) continue;
                // The counter, already raised for this shot, walks through the muzzles in turn:
                // with three of them, 7 picks muzzle 1 and 8 picks muzzle 2.
                const int nMuzzle = n == 1 ? 0 : static_cast<int>(weapon.m_nShotsLeft % n);
                (void)FireUnitWeapon(pUnit, j, k, nMuzzle, nRider, 1);
            }
        }
    }
    return 1;
}
