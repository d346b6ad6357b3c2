/*
 * Steers a tank by spinning the wheels of its two sides at different speeds and keeps two track
 * models in step with them. Create builds the parts first and then the tracks, whose bones are
 * bound to those parts. The drive and steering values ramped in ApplyControl feed SideSpeeds
 * twice: in StepDynamics for the wheel motors and in UpdateModel for the texture scroll, so wheels
 * and tracks agree. Render finally places both tracks at the body.
 */
#include "physics/kinds/TankUnit.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "models/part/PartMesh.h"
#include "physics/kinds/KindWrappers.h"
#include "physics/world/PhysicWorld.h"

CTankUnit::CTankUnit(CPhysicWorld* pWorld) : CPhysicUnit(pWorld) {
    Kind = kUnitTank;
}

CTankUnit::~CTankUnit() {
    // Members of this class are destroyed before those of the base, so without this reset the
    // batch would outlive the tracks whose plain pointers it was given.
    ModelBatch.reset();
    m_pTrackLeft.reset();
    m_pTrackRight.reset();
}

bool CTankUnit::Create() {
    if (!CreateKindParts(*this)) return false;
    CreateTracks();
    return true;
}

bool CTankUnit::SetupJoints() {
    return SetupKindJoints(*this);
}

void CTankUnit::CreateTracks() {
    m_pTrackLeft.reset();
    m_pTrackRight.reset();
    m_boundLeft.clear();
    m_boundRight.clear();
    if (!PartSet || PartSet->m_parts.empty() || Parts.empty() || World == nullptr) return;
    // The stem as text only: the first part's name up to its first "_".
    const char* szFirst = PartSet->m_parts[0].m_szName;
    // Without a "_" the whole name is the stem. A first part "T1_Hull" gives "T1" and so
    // "Tank_T1_Track_L.ASE".
    const std::size_t nStem = std::strcspn(szFirst, "_");
    for (int nSide = 0; nSide < 2; ++nSide) {
        char szName[160];
        std::snprintf(szName, sizeof szName, "Tank_%.*s_Track_%c.ASE", static_cast<int>(nStem), szFirst,
                      nSide == 0 ? 'L' : 'R');
        char szPath[200];
        std::snprintf(szPath, sizeof szPath, "Vehicle\\%s", szName);
        CPartMesh* pMesh = FindOrLoadPartMesh(World, szName, szPath);
        // Only this side goes without a track; its pointer stays null and its bound list empty,
        // which the later code checks for.
        if (pMesh == nullptr) continue;
        auto pTrack = std::make_unique<CTankTrackMesh>(pMesh);
        std::vector<CPhysicUnitPart*>& bound = nSide == 0 ? m_boundLeft : m_boundRight;
        // One entry per bone; a null entry means no part was found, and that bone is left to the
        // animation.
        bound.assign(pMesh->m_Bones.size(), nullptr);
        for (std::size_t b = 0; b < pMesh->m_Bones.size(); ++b) {
            const int nPart = PartSet->FindPartBySuffix(pMesh->m_Bones[b]->m_szName);
            // The index comes from the part set but is used on the unit's own parts, so it is
            // checked against their count too.
            if (nPart < 0 || nPart >= static_cast<int>(Parts.size())) continue;
            bound[b] = Parts[static_cast<std::size_t>(nPart)].get();
            // The physics places this bone; the animation leaves it alone.
            (void)pTrack->SetBoneOverride(static_cast<std::int16_t>(b), 1);
        }
        if (ModelBatch) {
            // The batch gets a plain pointer; moving the unique_ptr into the member below does not
            // change the track's address.
            const int nEntry = ModelBatch->AddModel(pTrack.get());
            (void)ModelBatch->SetModelVisible(static_cast<std::int16_t>(nEntry), 1);
        }
        (nSide == 0 ? m_pTrackLeft : m_pTrackRight) = std::move(pTrack);
    }
}

bool CTankUnit::ApplyControl(UnitControlInput input) {
    if (!IsActive()) return false;
    RampDriveAndSteer(*this, input, kSteerLimit, ESteerReturn::ByReturnStep);
    return CPhysicUnit::ApplyControl(input);
}

// Blends each side from v towards v times its factor by the size of w. With v 10, w 0.5 and
// factors 0.2 and 1.4, the inner side gets 6 and the outer 12. At w 0 both get v.
void CTankUnit::SideSpeeds(float v, float w, float fInnerFactor, float fOuterFactor, float& fInner,
                           float& fOuter) {
    const float fTurn = std::fabs(w);
    fInner = v + (v * fInnerFactor - v) * fTurn;
    fOuter = v + (v * fOuterFactor - v) * fTurn;
}

bool CTankUnit::StepDynamics() {
    if (!IsActive()) return false;
    (void)CPhysicUnit::StepDynamics();
    // Without an info block there are no side factors, so the wheel motors keep their earlier
    // settings.
    if (!Info) return true;
    const float w = Steer;
    float fInner = 0.0f, fOuter = 0.0f;
    // Both sides scale the drive value: without drive neither side turns.
    SideSpeeds(Throttle, w, Info->m_fKindScalar4, Info->m_fKindScalar5, fInner, fOuter);
    for (auto& pPart : Parts) {
        if (!pPart->IsWheel() || pPart->ChildJoint == nullptr) continue;
        dJointID j = pPart->ChildJoint->Joint;
        if (j == nullptr || dJointGetType(j) != dJointTypeHinge2) continue;
        float s = 0.0f;
        // A positive w makes the left side, kRoleWheel, the inner one and a negative w the right.
        // At 0 both speeds are equal, so the uneven comparisons do no harm.
        if (pPart->Role == kRoleWheel)
            s = w > 0.0f ? fInner : fOuter;
        else
            s = w >= 0.0f ? fOuter : fInner;
        // Both stops at 0 hold the wheel's steering axis straight; the tank turns only by the
        // speed difference.
        dJointSetHinge2Param(j, dParamVel, 0.0);
        dJointSetHinge2Param(j, dParamFMax, static_cast<double>(0.01f));
        dJointSetHinge2Param(j, dParamLoStop, 0.0);
        dJointSetHinge2Param(j, dParamHiStop, 0.0);
        dJointSetHinge2Param(j, dParamFudgeFactor, static_cast<double>(0.01f));
        // Forward drive is a negative spin about the wheel axis: a ratio of 2 and a side speed of
        // 6 give -12.
        dJointSetHinge2Param(j, dParamVel2, -(pPart->WheelRatio * s));
        dJointSetHinge2Param(j, dParamFMax2, 5.0);
    }
    return true;
}

void CTankUnit::PoseTrackBones(CTankTrackMesh& track, const std::vector<CPhysicUnitPart*>& bound) {
    if (Parts.empty() || track.m_pMesh == nullptr) return;
    const CMatrix4 firstInverse = Parts[0]->RenderMatrix.Inverse();
    for (std::size_t b = 0; b < bound.size() && b < track.m_pMesh->m_Bones.size(); ++b) {
        if (bound[b] == nullptr) continue;
        // The wheel's place in the first part's frame, so the hull's own movement drops out.
        const CMatrix4 relative = bound[b]->RenderMatrix.Multiply(firstInverse);
        // Only the position is taken from the wheel; the bind rotation stays, so a spinning wheel
        // does not twist the track.
        CMatrix4 m = track.m_pMesh->m_Bones[b]->m_BindMatrix;
        m.m[3][0] = relative.m[3][0];
        m.m[3][1] = relative.m[3][1];
        m.m[3][2] = relative.m[3][2];
        (void)track.SetBoneMatrix(static_cast<std::int16_t>(b), m);
    }
}

void CTankUnit::UpdateModel() {
    if (GetBodyPart() == nullptr || World == nullptr) return;
    const float dt = World->m_fFrameTime;
    const float w = Steer;
    float fInner = 0.0f, fOuter = 0.0f;
    // Without an info block both speeds stay 0: the texture stands still, but the bones still
    // follow the wheels.
    if (Info) SideSpeeds(Throttle, w, Info->m_fKindScalar4, Info->m_fKindScalar5, fInner, fOuter);
    // A side speed of 6 over a frame of 0.05 moves the texture by 0.12. The sides are chosen as
    // for the wheel motors.
    const float fLeftStep = (w > 0.0f ? fInner : fOuter) * dt * kScrollFactor;
    const float fRightStep = (w < 0.0f ? fInner : fOuter) * dt * kScrollFactor;
    if (m_pTrackLeft) m_pTrackLeft->m_fScrollOffset -= fLeftStep;
    if (m_pTrackRight) m_pTrackRight->m_fScrollOffset -= fRightStep;
    if (m_pTrackRight) PoseTrackBones(*m_pTrackRight, m_boundRight);
    if (m_pTrackLeft) PoseTrackBones(*m_pTrackLeft, m_boundLeft);
    CPhysicUnit::UpdateModel();
}

int CTankUnit::Render(CRenderer* pRenderer, int nPass) {
    if (const CPhysicUnitPart* pBody = GetBodyPart(); pBody != nullptr) {
        if (m_pTrackLeft) m_pTrackLeft->m_WorldMatrix = pBody->RenderMatrix;
        if (m_pTrackRight) m_pTrackRight->m_WorldMatrix = pBody->RenderMatrix;
    }
    return RenderKindModels(*this, pRenderer, nPass);
}
