// The soldier's pose work: the hit flinch start, the rider pose forwarding, the per-frame model
// update with the ragdoll's pose and the first-person placement. Main
// thread.
#include <algorithm>
#include <cmath>

#include "engine/services/GameGlobals.h"
#include "models/char/CharMesh.h"
#include "physics/unit/PhysicUnit.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/models/FirstPersonCharModel.h"
#include "soldier/chars/models/FirstPersonPlacement.h"

namespace {

CMatrix4 PoseMatrixOf(const BonePose& pose) {
    CMatrix4 matrix = CMatrix4::Identity();
    matrix.SetRotationQuaternion(pose.rotation);
    const float s[3] = {pose.scale.x, pose.scale.y, pose.scale.z};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) matrix.m[r][c] *= s[c];
    matrix.m[3][0] = pose.position.x;
    matrix.m[3][1] = pose.position.y;
    matrix.m[3][2] = pose.position.z;
    return matrix;
}

}  // namespace

namespace {

// Every bone with a part takes flip x the part's matrix, the fore-arm twists follow their
// fore-arms, every other bone is its local pose times its parent's; then the copy and the skin.
void PoseModelFromRagdoll(CCharModel& model, CPhysicUnit& ragdoll) {
    if (model.m_pMesh == nullptr) return;
    CCharMesh& mesh = *model.m_pMesh;
    model.FindRagdollParts(ragdoll);
    const CMatrix4 flip = CCharModel::RagdollFlip();
    const std::size_t nBones = std::min(mesh.m_Bones.size(), model.m_BonePoses.size());
    for (std::size_t b = 0; b < nBones; ++b) {
        CMeshBone& bone = *mesh.m_Bones[b];
        const int nPart = model.m_RagdollParts[b];
        if (nPart >= 0) {
            bone.m_Matrix = flip.Multiply(ragdoll.Parts[static_cast<std::size_t>(nPart)]->RenderMatrix);
            continue;
        }
        const int nFollow = model.RagdollFollowBone(static_cast<int>(b));
        if (nFollow >= 0 && static_cast<std::size_t>(nFollow) < b) {
            bone.m_Matrix = mesh.m_Bones[static_cast<std::size_t>(nFollow)]->m_Matrix;
            continue;
        }
        bone.m_Matrix = PoseMatrixOf(model.m_BonePoses[b]);
        if (bone.m_pParent != nullptr) bone.m_Matrix = bone.m_Matrix.Multiply(bone.m_pParent->m_Matrix);
    }
    for (std::size_t b = 0; b < nBones && b < model.m_BoneMatrices.size(); ++b)
        model.m_BoneMatrices[b] = mesh.m_Bones[b]->m_Matrix;
    (void)mesh.UpdateSkin(&model);
}

}  // namespace

void CChar::SetHitReaction(std::int16_t nSet, float fAmount, float fPeak) {
    // A set outside the model's flinch sets (a peer's value) leaves the flinch off.
    if (nSet < 0 || nSet >= CCharModel::kFlinchSets || !std::isfinite(fAmount) || !std::isfinite(fPeak))
        return;
    m_nFlinchSet = nSet;
    m_fFlinchAmount = fAmount;
    m_fFlinchPeak = std::fmin(fPeak, 1.0f);
    m_fFlinchWeight = 0.0f;
    m_nFlinchState = 0;
}

int CChar::BlendMoveAnimation(int nEntry, float fValue1, float fValue2, float fMin1, float fMax1, float fMin2,
                              float fMax2) {
    if (m_nView == kViewFirstPerson || m_pModel == nullptr) return 0;
    return m_pModel->BlendMoveAnimation(nEntry, fValue1, fValue2, fMin1, fMax1, fMin2, fMax2);
}

int CChar::PlayAnimationRange(int nEntry, float fValue1, float fValue2, float fUpper1, float fLower1,
                              float fMargin2) {
    if (m_nView == kViewFirstPerson || m_pModel == nullptr) return 0;
    return m_pModel->PlayAnimationRange(nEntry, fValue1, fValue2, fUpper1, fLower1, fMargin2);
}

int CChar::RenderModel(CRenderer* pRenderer, int, int nShader) {
    if (m_nView == kViewFirstPerson) {
        if (m_pFirstPersonModel == nullptr) return 0;
        const FirstPersonEye eye =
            PlaceFirstPersonEye(m_vAimStart, m_vAimEnd, m_fLean, g_fFrameTime, g_FirstPersonSway);
        m_pFirstPersonModel->m_WorldMatrix = FirstPersonWorldMatrix(eye);
        return m_pFirstPersonModel->Render(pRenderer, nShader, 0) > 0 ? 1 : 0;
    }
    if (m_nView != kViewThirdPerson || m_pModel == nullptr) return 0;
    // A ragdoll's bone matrices already hold world matrices.
    const int nPlacement = m_nMove == kMoveDead && m_pRagdoll != nullptr ? 1 : 0;
    return m_pModel->Render(pRenderer, nShader, nPlacement) > 0 ? 1 : 0;
}

void CChar::UpdateModel() {
    if (m_pModel != nullptr) m_pModel->m_bUpdate = 1;
    if (m_nView == kViewThirdPerson) {
        if (m_pModel == nullptr) return;
        if (m_nMove == kMoveDead && m_pRagdoll != nullptr)
            PoseModelFromRagdoll(*m_pModel, *m_pRagdoll);
        else
            (void)m_pModel->Update();
    } else if (m_pFirstPersonModel != nullptr) {
        (void)m_pFirstPersonModel->Update();
    }
}
