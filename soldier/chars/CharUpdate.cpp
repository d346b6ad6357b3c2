// The per-soldier step of the frame, in its fixed order: lean, motion advance, move-state and
// action-state reactions, light sample point, visibility, lighting, dynamic lights, detail level,
// pose and skin. Main thread.
#include "soldier/chars/CharUpdate.h"

#include "engine/services/GameGlobals.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharUpdateSteps.h"
#include "soldier/chars/SoldierThread.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/models/FirstPersonCharModel.h"

namespace {

// The upper-body event count the fire event hands on: the arms' when the soldier has them.
int UpperEventCount(const CChar& soldier) {
    const int nUpper = CChar::kChannelUpper;
    if (soldier.m_pFirstPersonModel != nullptr) return soldier.m_pFirstPersonModel->m_nEventCounts[nUpper];
    if (soldier.m_pModel != nullptr) return soldier.m_pModel->m_nEventCounts[nUpper];
    return 0;
}

}  // namespace

std::int16_t CChar::Update(const int* pnSlot) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pnSlot == nullptr) return -1;
    const int nSlot = *pnSlot;
    const float dt = g_fFrameTime;

    if (IsLocalChar(nSlot)) char_update::Lean(*this, dt);

    int nFlags = 0;
    int nShots = 0;
    // A living rider's motions are advanced by its rider pose.
    if (m_nStance != kStanceRiding || m_nMove == kMoveDead) {
        (void)AdvanceAnimation(dt, &nFlags);
        nShots = UpperEventCount(*this);
    }
    char_update::ReactToMotionEvents(*this, nSlot, nFlags, nShots);

    const CVector3 p = char_update::LightSamplePoint(*this);
    if (!char_update::TestVisibility(*this, nSlot, p)) return 1;
    char_update::LightSoldier(*this, p);
    char_update::UpdateDynamicLights(*this, p, dt);
    char_update::ChooseDetailLevel(*this, p);

    if (char_update::RidesAlive(*this))
        char_update::PoseRider(*this, dt);
    else
        UpdateModel();
    (void)UpdateSkinning(0);
    return 1;
}
