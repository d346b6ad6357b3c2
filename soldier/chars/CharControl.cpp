// The control step every soldier takes once per frame before the soldiers are updated: riders sit
// on their seats, every other soldier is smoothed towards its last state record and a smoothed
// soldier chooses its motions. Main thread only.
#include <cmath>

#include "engine/math/Matrix4.h"
#include "engine/services/GameGlobals.h"
#include "physics/unit/PhysicUnit.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharAnimation.h"
#include "soldier/chars/SoldierThread.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/models/FirstPersonCharModel.h"

namespace {

// A unit that gives no seat matrix is drawn with its rider at twice the size.
constexpr float kSeatlessRiderScale = 2.0f;

// Where the rider of the seat sits: the seat's matrix, else the centre of the unit's body bounds
// at scale 2, else the identity for a unit without a body.
CMatrix4 RiderMatrix(const CPhysicUnit& unit, int nSeat) {
    CMatrix4 m = CMatrix4::Identity();
    if (unit.GetSeatMatrix(m, nSeat)) return m;
    m = CMatrix4::Identity();
    float box[6] = {};
    if (!unit.GetBodyBounds(box)) return m;
    for (int i = 0; i < 3; ++i) {
        m.m[i][i] = kSeatlessRiderScale;
        m.m[3][i] = (box[i] + box[i + 3]) * 0.5f;
    }
    return m;
}

void SeatRider(CChar& c, int nSlot) {
    const CPhysicUnit& unit = *c.m_pRideUnit;
    if (c.m_nRideSeat < 0 || unit.GetRideSeat(c.m_nRideSeat) == nullptr) return;
    const CMatrix4 m = RiderMatrix(unit, c.m_nRideSeat);
    if (c.m_pModel != nullptr) c.m_pModel->m_WorldMatrix = m;
    if (c.m_pFirstPersonModel != nullptr) c.m_pFirstPersonModel->m_WorldMatrix = m;
    c.m_vPrevPos = c.m_vPos;
    c.m_vPos = CVector3(m.m[3][0], m.m[3][1], m.m[3][2]);
    // A remote rider's smoothing would pull it off the seat towards its last state record.
    if (!IsLocalChar(nSlot)) {
        c.m_Smooth.m_vPosFrom = c.m_vPos;
        c.m_Smooth.m_vPosTo = c.m_vPos;
    }
    // The frame-time rule of SetPosition: a frame of exactly 0 keeps the velocity, one too short
    // to divide by stops it.
    if (g_fFrameTime == 0.0f) return;
    if (std::fabs(g_fFrameTime) < 1e-6f)
        c.m_vVelocity = CVector3();
    else
        c.m_vVelocity = c.m_vPos.Subtract(c.m_vPrevPos).Scale(1.0f / g_fFrameTime);
}

}  // namespace

std::int16_t CChar::UpdateControl(CChar* pChar, int nSlot) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pChar == nullptr) return -1;
    CChar& c = *pChar;
    if (c.m_nStance == kStanceRiding && c.m_nMove != kMoveDead && c.m_pRideUnit != nullptr) {
        c.m_nAction = kActionNone;
        c.m_nMove = kMoveStill;
        SeatRider(c, nSlot);
        return 1;
    }
    (void)c.UpdateNetSmoothing(g_fFrameTime);
    if (c.m_Smooth.m_bNetSmooth != 0) (void)ChooseCharAnimation(&c);
    return 1;
}
