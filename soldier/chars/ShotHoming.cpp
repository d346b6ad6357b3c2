// The homing of locked-on rockets: each frame the flight direction turns part of the way towards
// the target, at the same speed.
#include <algorithm>
#include <cmath>

#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/ShotManager.h"

namespace {

constexpr std::int16_t kTargetUnit = 0;
constexpr std::int16_t kTargetSoldier = 1;

// The point the shot steers at; false for a target kind or index that names nothing (a peer's
// fire record may carry any index).
bool HomingTargetOf(const ShotEvent& shot, CVector3* pTarget) {
    if (shot.targetKind == kTargetUnit) {
        const CPhysicWorld* pWorld = g_pPhysicWorld;
        if (pWorld == nullptr || shot.targetIndex >= pWorld->GetUnitCount()) return false;
        const CPhysicUnit* pUnit = pWorld->GetUnit(shot.targetIndex);
        if (pUnit == nullptr) return false;
        float box[6];
        pUnit->GetAABB(box);
        *pTarget = CVector3((box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f);
        return true;
    }
    if (shot.targetKind == kTargetSoldier) {
        const CChar* pSoldier = CharData::GetChar(shot.targetIndex);  // null outside 0..31
        if (pSoldier == nullptr) return false;
        *pTarget = pSoldier->m_vPos.Add(pSoldier->m_vLightOffset);
        return true;
    }
    return false;
}

}  // namespace

void CShotManager::SteerHoming(ShotEvent& shot, float fFrameTime) {
    if (shot.targetIndex < 0 || !(shot.turnRate >= 1e-7f) || g_pPhysicWorld == nullptr) return;
    CVector3 vTarget;
    if (!HomingTargetOf(shot, &vTarget)) return;
    const float fSpeed = std::sqrt(shot.velocity.LengthSq());
    if (!(fSpeed > 0.0f)) return;
    const CVector3 dir = shot.velocity.Scale(1.0f / fSpeed);
    const CVector3 to = vTarget.Subtract(shot.pos).Normalize();
    const float fCos = dir.Dot(to);
    if (fCos < 0.0f) return;  // the target is behind the shot
    const float fAmount = std::min(fFrameTime * shot.turnRate, 1.0f);
    const CVector3 axis = dir.Cross(to);
    if (axis.LengthSq() < 1e-5f) return;
    // Rodrigues' turn of dir about the unit axis: positive angles turn dir towards to.
    const CVector3 k = axis.Normalize();
    const float fAngle = fAmount * std::acos(std::min(fCos, 1.0f));
    const float c = std::cos(fAngle);
    const float s = std::sin(fAngle);
    const CVector3 turned = dir.Scale(c).Add(k.Cross(dir).Scale(s)).Add(k.Scale(k.Dot(dir) * (1.0f - c)));
    shot.velocity = turned.Normalize().Scale(fSpeed);
}
