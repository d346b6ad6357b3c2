/*
 * Looks up by name, once at construction, what the per-frame pose code later addresses by index:
 * weapon links, bones and flinch sets. A null mesh ends that early, leaving the bone indices at
 * their defaults and the flinch sets empty. The setters each store one value and then reapply the
 * whole placement.
 */
#include "soldier/chars/models/CharModel.h"

#include <kv/win32/MessageBox.h>

#include "models/char/CharMesh.h"

// The position here is the set number that a soldier's m_nFlinchSet selects in ApplyFlinch, so 3
// is the left shoulder; reordering the names would make the wrong body part flinch.
const char* const CCharModel::kHitMotions[kFlinchSets] = {
    "mt_hit_01_head",       "mt_hit_01_spine1",  "mt_hit_01_spine2",  "mt_hit_01_L_shoulder",
    "mt_hit_01_R_shoulder", "mt_hit_01_L_Uarm",  "mt_hit_01_R_Uarm",  "mt_hit_01_L_Farm",
    "mt_hit_01_R_Farm",     "mt_hit_01_L_thigh", "mt_hit_01_R_thigh", "mt_hit_01_L_calf",
    "mt_hit_01_R_calf"};

CCharModel::CCharModel(CCharMesh* pMesh, CRenderer* pRenderer, CTextureManager* pTextures)
    : CCharModelBase(pMesh, pRenderer, pTextures, kVertexCapacity, kIndexCapacity) {
    FillWeaponLinks(m_pMesh, false, m_WeaponLinks);
    if (m_pMesh == nullptr) return;
    m_Bones = FindSoldierBones(*m_pMesh);
    m_nHeadBone = FindBoneIndex(*m_pMesh, "Bip01_Head");
    for (int i = 0; i < kFlinchSets; ++i) {
        const int nMotion = FindMotion(kHitMotions[i]);
        // The window layer hands a box asked for on the loading thread to the main thread.
        if (nMotion < 0) MessageBoxA(nullptr, "Handle is NULL", "Error", MB_ICONWARNING);
        m_FlinchSets[i] = BuildFlinchSet(*m_pMesh, nMotion);
    }
}

CCharModel::~CCharModel() {
    for (auto& set : m_FlinchSets) set.clear();
}

void CCharModel::SetPosition(const CVector3& vPosition) {
    m_Placement.position = vPosition;
    ApplyModelPlacement(*this, m_Placement);
}

void CCharModel::SetRotation(const CVector3& vDegrees) {
    m_Placement.rotation = vDegrees;
    ApplyModelPlacement(*this, m_Placement);
}

void CCharModel::SetScale(const CVector3& vScale) {
    m_vScale = vScale;
    ApplyModelPlacement(*this, m_Placement);
}
