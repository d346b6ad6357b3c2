// The physics glue's view of a soldier (physics/services GlueSoldiers.h and GlueFrame.h), over
// the record. Main thread only.
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueSoldiers.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/models/CharModel.h"

void CharGlue::PlaceChar(CChar* pChar, const CVector3& vPosition, bool bBoth) {
    if (pChar == nullptr) return;
    pChar->m_vPos = vPosition;
    // With bBoth the previous position is moved too, before SetPosition runs, so the jump to the
    // new point does not remain as a distance between the two positions.
    if (bBoth) pChar->m_vPrevPos = vPosition;
    (void)pChar->SetPosition(vPosition.x, vPosition.y, vPosition.z);
}

// The index is found by comparing pointers along the world's unit list, without reading the unit
// itself. A soldier on no unit, a missing world and a unit no longer in the list all give -1.
int CharGlue::GetRideUnit(const CChar* pChar) {
    if (pChar == nullptr || pChar->m_pRideUnit == nullptr || g_pPhysicWorld == nullptr) return -1;
    const auto& units = g_pPhysicWorld->m_units;
    for (std::size_t i = 0; i < units.size(); ++i)
        if (units[i] == pChar->m_pRideUnit) return static_cast<int>(i);
    return -1;
}

// The number is stored unchecked; the control step skips seating when it is negative or the unit
// has no such seat.
void CharGlue::SetSeat(CChar* pChar, int nSeat) {
    if (pChar != nullptr) pChar->m_nRideSeat = nSeat;
}

// Indices 0 and 1 are valid. The soldier keeps ownership, so the caller must not delete the
// result.
CMuzzleFlash* CharGlue::GetMuzzleFlash(CChar* pChar, int nIndex) {
    if (pChar == nullptr || nIndex < 0 || nIndex > 1) return nullptr;
    return pChar->m_pMuzzleFlash[nIndex].get();
}

CShellEjector* CharGlue::GetShellEjector(CChar* pChar) {
    return pChar != nullptr ? pChar->m_pShellEjector.get() : nullptr;
}

// On false the view is left untouched; its model pointer is borrowed from the soldier.
bool CharGlue::GetCharView(const CChar* pChar, CharView* pView) {
    if (pChar == nullptr || pView == nullptr) return false;
    pView->bActive = pChar->m_nView != 0;  // the record's first field
    pView->vPosition = pChar->m_vPos;
    pView->nStance = pChar->m_nStance;
    pView->nMoveState = pChar->m_nMove;
    pView->nSeat = pChar->m_nRideSeat;
    pView->pModel = pChar->m_pModel.get();
    return true;
}

void CharGlue::SetStance(CChar* pChar, int nStance) {
    if (pChar != nullptr) pChar->m_nStance = static_cast<std::int16_t>(nStance);
}

// Only the state is written, narrowed to 16 bits; no motion starts here.
void CharGlue::SetMoveState(CChar* pChar, int nMoveState) {
    if (pChar != nullptr) pChar->m_nMove = static_cast<std::int16_t>(nMoveState);
}

void CharGlue::SetVelocity(CChar* pChar, const CVector3& vVelocity) {
    if (pChar != nullptr) pChar->m_vMoveVelocity = vVelocity;
}

// A forced call reaches even a dead soldier, which an unforced one does not.
void CharGlue::PlayAnimation(CChar* pChar, int nAnimation, float fBlend, int nChannel, bool bForce) {
    if (pChar != nullptr) (void)pChar->PlayAnimation(nAnimation, fBlend, nChannel, bForce ? 1 : 0);
}
