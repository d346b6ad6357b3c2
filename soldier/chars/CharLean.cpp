// The lean of the local soldier: E leans right and Q left at 180 degrees per second up to 28,
// while a 20-unit ray from the head towards that side is free; otherwise the lean returns to 0 at
// the same rate. The keys are read only while no text input has the focus, so typing in a chat
// box does not lean the soldier. Main thread.
#include <cmath>

#include <kv/win32/Input.h>

#include "Collision/scene/SceneHirerachyTree.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharUpdateSteps.h"
#include "soldier/services/SoldierSession.h"

namespace {

constexpr float kLeanRate = 180.0f;  // degrees per second
constexpr float kLeanLimit = 28.0f;
constexpr float kLeanRay = 20.0f;
constexpr float kLeanRest = 0.001f;

bool LeanKeyHeld(int vKey) {
    return (GetAsyncKeyState(vKey) & static_cast<SHORT>(0x8000)) != 0;
}

float HeadHeight(std::int16_t nStance) {
    if (nStance == CChar::kStanceCrouch) return 28.0f;
    if (nStance == CChar::kStanceProne) return 11.0f;
    return 40.0f;
}

// Whether the scene tree holds geometry on the segment; nothing is hit without a tree.
bool SideBlocked(const CVector3& vFrom, const CVector3& vDirection) {
    if (g_pSceneTree == nullptr) return false;
    g_pSceneTree->RayTrace(vFrom, vFrom.Add(vDirection.Scale(kLeanRay)), CSceneHirerachyTree::kRayTriangle);
    return g_pSceneTree->m_bHit;
}

}  // namespace

void char_update::Lean(CChar& soldier, float dt) {
    const CVector3 vOrigin = soldier.m_vPos.Add(CVector3(0.0f, HeadHeight(soldier.m_nStance), 0.0f));
    CVector3 n = soldier.m_vAimStart.Subtract(soldier.m_vAimEnd);
    n.y = 0.0f;
    const float fLength = std::sqrt(n.LengthSq());
    if (fLength >= 1e-6f) n = n.Scale(1.0f / fLength);

    const bool bKeys = !SoldierApp::IsTextInputFocused();
    if (bKeys && LeanKeyHeld('E')) {
        if (!SideBlocked(vOrigin, CVector3(n.z, 0.0f, -n.x))) {
            soldier.m_fLean = std::fmin(soldier.m_fLean + kLeanRate * dt, kLeanLimit);
            return;
        }
    } else if (bKeys && LeanKeyHeld('Q')) {
        if (!SideBlocked(vOrigin, CVector3(-n.z, 0.0f, n.x))) {
            soldier.m_fLean = std::fmax(soldier.m_fLean - kLeanRate * dt, -kLeanLimit);
            return;
        }
    }
    if (std::fabs(soldier.m_fLean) <= kLeanRest) return;
    const float fStep = kLeanRate * dt;
    if (soldier.m_fLean > 0.0f)
        soldier.m_fLean = std::fmax(soldier.m_fLean - fStep, 0.0f);
    else
        soldier.m_fLean = std::fmin(soldier.m_fLean + fStep, 0.0f);
}
