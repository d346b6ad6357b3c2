/*
 * Matches mesh bones to ragdoll parts by name and keeps the result until another ragdoll or a
 * different bone count comes in. RagdollFollowBone reads the arm indices that FindRagdollParts
 * stores, so it answers -1 until the first lookup.
 */
#include "models/char/CharMesh.h"
#include "physics/unit/PhysicUnit.h"
#include "soldier/chars/models/CharModel.h"

void CCharModel::FindRagdollParts(const CPhysicUnit& ragdoll) {
    if (m_pMesh == nullptr) return;
    if (m_pRagdollLookedUp == &ragdoll && m_RagdollParts.size() == m_pMesh->m_Bones.size()) return;
    m_pRagdollLookedUp = &ragdoll;
    m_RagdollParts.assign(m_pMesh->m_Bones.size(), -1);
    m_RagdollParents.assign(m_pMesh->m_Bones.size(), -1);
    for (std::size_t b = 0; b < m_pMesh->m_Bones.size(); ++b) {
        // Searches only lower indices, so a parent is found only where it precedes its child;
        // otherwise the bone counts as a root.
        for (std::size_t p = 0; p < b; ++p)
            if (m_pMesh->m_Bones[p].get() == m_pMesh->m_Bones[b]->m_pParent)
                m_RagdollParents[b] = static_cast<int>(p);
        const int nPart =
            ragdoll.PartSet != nullptr ? ragdoll.PartSet->FindPart(m_pMesh->m_Bones[b]->m_szName) : -1;
        if (nPart >= 0 && static_cast<std::size_t>(nPart) < ragdoll.Parts.size() &&
            ragdoll.Parts[static_cast<std::size_t>(nPart)] != nullptr)
            m_RagdollParts[b] = nPart;
    }
    m_nForeTwist[0] = m_pMesh->FindBone("Bip01_L_ForeTwist");
    m_nForeTwist[1] = m_pMesh->FindBone("Bip01_R_ForeTwist");
    m_nForeArm[0] = m_pMesh->FindBone("Bip01_L_ForeArm");
    m_nForeArm[1] = m_pMesh->FindBone("Bip01_R_ForeArm");
}

int CCharModel::RagdollFollowBone(int nBone) const {
    // Unresolved twist entries are -1 too, so without the test for nBone >= 0 a call with -1 would
    // match one.
    for (int i = 0; i < 2; ++i)
        if (nBone >= 0 && nBone == m_nForeTwist[i]) return m_nForeArm[i];
    return -1;
}

CMatrix4 CCharModel::RagdollFlip() {
    CMatrix4 m = CMatrix4::Identity();
    // Negating y twice restores it, so this matrix is its own inverse.
    m.m[1][1] = -1.0f;
    return m;
}
