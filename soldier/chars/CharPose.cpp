// The soldier's pose work: the rider pose forwarding, the per-frame model
// update with the ragdoll's pose and the first-person placement. Main thread.
#include <algorithm>
#include <cmath>

#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundManager.h"
#include "game/options/GameOption.h"
#include "game/tables/ItemTable.h"
#include "models/char/CharMesh.h"
#include "physics/unit/PhysicUnit.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharRagdollContacts.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/models/FirstPersonCharModel.h"
#include "soldier/chars/models/FirstPersonPlacement.h"
#include "soldier/chars/SoldierThread.h"

namespace {

constexpr int kRiderVehicleKind = 4;  // the vehicles' list of the item table
constexpr int kImpactSoundList = 0;   // the effect sounds

// Every bone with a part takes flip x the part's matrix, the fore-arm twists follow their
// fore-arms, every other bone is its local matrix times its parent's; then the copy and the skin.
void PoseModelFromRagdoll(CCharModel& model, CPhysicUnit& ragdoll) {
    if (model.m_pMesh == nullptr) return;
    CCharMesh& mesh = *model.m_pMesh;
    model.FindRagdollParts(ragdoll);
    const CMatrix4 flip = CCharModel::RagdollFlip();
    const std::size_t nBones = std::min(mesh.m_Bones.size(), model.m_BoneMatrices.size());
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
        // Its local matrix as the last update left it (corrections included): the model's own
        // matrices still hold that frame until the copy below.
        const int nParent = model.m_RagdollParents[b];
        if (nParent < 0) {
            bone.m_Matrix = model.m_BoneMatrices[b];
            continue;
        }
        const CMatrix4 local = model.m_BoneMatrices[b].Multiply(
            model.m_BoneMatrices[static_cast<std::size_t>(nParent)].Inverse());
        bone.m_Matrix = local.Multiply(mesh.m_Bones[static_cast<std::size_t>(nParent)]->m_Matrix);
    }
    for (std::size_t b = 0; b < nBones; ++b) model.m_BoneMatrices[b] = mesh.m_Bones[b]->m_Matrix;
    (void)mesh.UpdateSkin(&model);
}

}  // namespace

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

int CChar::GetRiderMotionEntry() const {
    // A seat of -1 would ask the unit for its local seat.
    if (m_pRideUnit == nullptr || m_nRideSeat < 0 || m_pRideUnit->GetRideSeat(m_nRideSeat) == nullptr)
        return -1;
    const ItemData* pItem = g_ItemTable.FindItemByName(m_pRideUnit->UnitName, kRiderVehicleKind);
    const ItemVehicleData* pVehicle = pItem != nullptr ? pItem->GetVehicle() : nullptr;
    if (pVehicle == nullptr) return -1;
    return pVehicle->FirstSeat + m_nRideSeat;
}

int CChar::RenderModel(CRenderer* pRenderer, int, int nShader) {
    KV_ASSERT_THREAD(soldier::MainThread());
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
    KV_ASSERT_THREAD(soldier::MainThread());
    if (m_pModel != nullptr) m_pModel->m_bUpdate = 1;
    if (m_pRagdoll != nullptr) {
        const RagdollContactEffects effects =
            AddRagdollContactDecals(*m_pRagdoll, g_Option.m_nEnableGore != 0);
        if (effects.nImpactSound >= 0)
            (void)PlaySound3D(kImpactSoundList, effects.nImpactSound, effects.vImpactAt, false);
    }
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
