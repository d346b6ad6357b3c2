// The third-person model's pose corrections, run by the base's Update on the local bone matrices
// after the motions: the hit flinch, then leg yaw, spine pitch, twist, lean and kick, the prone
// neck and the head twist. Main thread.
#include <cmath>

#include "engine/services/GameGlobals.h"
#include "models/char/CharMesh.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/models/FlinchStep.h"
#include "soldier/chars/models/PoseMath.h"

namespace {

// The mesh's axes: x the body's side, y forward, z up.
const CVector3 kPoseSide{1.0f, 0.0f, 0.0f};
const CVector3 kPoseForward{0.0f, 1.0f, 0.0f};
const CVector3 kPoseUp{0.0f, 0.0f, 1.0f};

constexpr float kLegYawSpeed = 250.0f;  // degrees per second
constexpr float kKickDecay = 100.0f;    // degrees per second
constexpr float kPoseDegrees = 180.0f / 3.14159265358979f;

// Guards the bone lookups made by name, where -1 stands for a bone the mesh lacks.
bool ValidBone(const CCharMesh& mesh, int nBone) {
    return nBone >= 0 && static_cast<std::size_t>(nBone) < mesh.m_Bones.size();
}

// The forward tilt of the bone's up axis in the mesh's forward-up plane, degrees.
float SpineTilt(const CCharMesh& mesh, int nBone) {
    // An up axis of (0, 1, 1) gives 45 degrees, and an upright spine gives 0. An axis lying along
    // the body's side has no angle in this plane and also counts as 0.
    const CVector3 up = SoldierPose::MeshMatrixOf(mesh, nBone).TransformNormal(kPoseUp);
    if (std::fabs(up.y) < 1e-9f && std::fabs(up.z) < 1e-9f) return 0.0f;
    return std::atan2(up.y, up.z) * kPoseDegrees;
}

}  // namespace

// Advances the soldier's flinch timeline by dt, then lays the hit motion over the bones already
// posed by the running motions. The weight picks a pose between the hit motion's first and last
// key.
void CCharModel::ApplyFlinch(CChar& soldier, float dt) {
    if (soldier.m_nFlinchState == -1 || m_pMesh == nullptr) return;
    FlinchTimeline flinch{soldier.m_nFlinchState, soldier.m_fFlinchWeight};
    flinch = StepFlinch(flinch, soldier.m_fFlinchAmount, soldier.m_fFlinchPeak, dt);
    // Stored before the set number is checked, so a flinch with an unusable set still runs out
    // instead of staying active.
    soldier.m_nFlinchState = flinch.state;
    soldier.m_fFlinchWeight = flinch.weight;
    if (soldier.m_nFlinchSet < 0 || soldier.m_nFlinchSet >= kFlinchSets) return;
    const float w = flinch.weight;
    const std::vector<FlinchBone>& set = m_FlinchSets[soldier.m_nFlinchSet];
    for (std::size_t b = 0; b < set.size() && b < m_pMesh->m_Bones.size(); ++b) {
        const FlinchBone& entry = set[b];
        if (entry.moves == 0) continue;
        const CVector3 position = CVector3::Lerp(w, entry.firstPosition, entry.lastPosition);
        const CVector3 scale = CVector3::Lerp(w, entry.firstScale, entry.lastScale);
        const CQuaternion rotation = entry.firstRotation.Slerp(entry.lastRotation, w);
        const CMatrix4 key = SoldierPose::BonePoseMatrix(rotation, scale, position);
        CMeshBone& bone = *m_pMesh->m_Bones[b];
        // Only the change since the first key is applied: at weight 0 the key equals the first
        // pose, the product is the identity and the bone keeps the pose of its motion.
        bone.m_Matrix = bone.m_Matrix.Multiply(entry.inverseFirst.Multiply(key));
    }
}

void CCharModel::AdjustPose() {
    if (m_pChar == nullptr || m_pMesh == nullptr || m_bPlainPose) return;
    CChar& soldier = *m_pChar;
    const float dt = g_fFrameTime;
    // Runs before the bone check below, so the flinch timeline also advances on a mesh that lacks
    // the spine or neck bones.
    ApplyFlinch(soldier, dt);

    CCharMesh& mesh = *m_pMesh;
    const int nNeck = m_Bones.neck, nSpine = m_Bones.spine1, nPelvis = m_Bones.pelvis;
    if (!ValidBone(mesh, nNeck) || !ValidBone(mesh, nSpine) || !ValidBone(mesh, m_Bones.spine2) ||
        !ValidBone(mesh, nPelvis))
        return;

    // Limits the turn per frame: at 0.02 s the legs follow their target by at most 5 degrees.
    soldier.m_fLegYaw =
        SoldierPose::StepTowards(soldier.m_fLegYaw, soldier.m_fLegYawTarget, kLegYawSpeed * dt);
    if (std::fabs(soldier.m_fKickAngle) > 0.0001f)
        soldier.m_fKickAngle = SoldierPose::StepTowards(soldier.m_fKickAngle, 0.0f, kKickDecay * dt);

    using SoldierPose::DirectionInBone;
    using SoldierPose::RotateBoneLocal;
    // The pelvis carries the upper body along, so the spine twist below subtracts the same leg yaw
    // to keep the chest on its heading.
    RotateBoneLocal(mesh, nPelvis, DirectionInBone(mesh, nPelvis, kPoseUp), soldier.m_fLegYaw);

    const bool bUpright =
        soldier.m_nStance == CChar::kStanceStand || soldier.m_nStance == CChar::kStanceCrouch;
    if (bUpright) {
        float fPitch = -soldier.m_fPitch;
        // In this dodge direction the motion itself bends the spine, so the aim pitch is adapted
        // to the dodge phase. The fade climbs from 0 to 1 over the first 0.1 s of m_fDodgeTime: at
        // 0.05 s it is 0.5.
        if (soldier.m_nMove == CChar::kMoveDodge && soldier.m_nDodgeDir == 1) {
            soldier.m_fDodgeTime += dt;
            const float fFade = std::fmin(10.0f * soldier.m_fDodgeTime, 1.0f);
            const int nPhase = soldier.m_nDodgePhase;
            if (nPhase == 3) {
                fPitch = 0.0f;
            } else if (nPhase == 4) {
                // The aim pitch comes back gradually: at a fade of 0.5, half of it is applied.
                fPitch *= fFade;
            } else if (nPhase >= 0 && nPhase <= 2) {
                // Takes out the tilt the motion gave the spine, so the aim pitch counts from
                // upright: a pitch of -10 with a tilt of 30 turns the spine by -40. Phase 2 then
                // lets this correction fade to nothing.
                fPitch -= SpineTilt(mesh, nSpine);
                if (nPhase == 2) fPitch *= 1.0f - fFade;
            }
        }
        RotateBoneLocal(mesh, nSpine, DirectionInBone(mesh, nSpine, kPoseSide), fPitch);
    }
    // Applied in every stance, since the pelvis is also turned in every stance.
    RotateBoneLocal(mesh, nSpine, DirectionInBone(mesh, nSpine, kPoseUp),
                    -(soldier.m_fLegYaw + soldier.m_fSpineTwist));
    if (bUpright && std::fabs(soldier.m_fLean) > 0.01f)
        RotateBoneLocal(mesh, nSpine, DirectionInBone(mesh, nSpine, kPoseForward), soldier.m_fLean);
    if (soldier.m_fKickAngle != 0.0f) {
        // The kick point is a world point: taken through the model's placement into the bone.
        const CMatrix4 toBone = SoldierPose::MeshMatrixOf(mesh, nSpine)
                                    .Multiply(CharAxisSwapMatrix())
                                    .Multiply(m_WorldMatrix)
                                    .Inverse();
        const CVector4 p = toBone.Transform(soldier.m_vKickAxis);
        RotateBoneLocal(mesh, nSpine, CVector3(p.x, p.y, p.z), soldier.m_fKickAngle);
    }
    // A prone soldier skips the spine pitch above and follows the aim with the neck instead.
    if (soldier.m_nStance == CChar::kStanceProne)
        RotateBoneLocal(mesh, nNeck, DirectionInBone(mesh, nNeck, kPoseSide), -soldier.m_fPitch);
    if (ValidBone(mesh, m_nHeadBone))
        RotateBoneLocal(mesh, m_nHeadBone, DirectionInBone(mesh, m_nHeadBone, kPoseUp),
                        -soldier.m_fHeadTwist);
}
