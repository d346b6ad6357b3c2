/*
 * Resolves the weapon links and bones by name at construction, leaving the bone indices at their
 * defaults for a null mesh.
 */
#include "soldier/chars/models/FirstPersonCharModel.h"

#include "models/char/CharMesh.h"

CFirstPersonCharModel::CFirstPersonCharModel(CCharMesh* pMesh, CRenderer* pRenderer,
                                             CTextureManager* pTextures)
    : CCharModelBase(pMesh, pRenderer, pTextures, kVertexCapacity, kIndexCapacity) {
    FillWeaponLinks(m_pMesh, true, m_WeaponLinks);
    if (m_pMesh == nullptr) return;
    m_Bones = FindSoldierBones(*m_pMesh);
    m_nBarrelBone = FindBoneIndex(*m_pMesh, "Bone_m134_gun");
}

CFirstPersonCharModel::~CFirstPersonCharModel() = default;

void CFirstPersonCharModel::ClearMotions() {
    // A fresh channel drops the motion and its progress; only the number is carried over.
    for (auto& channel : m_Channels) *channel = MotionChannel{channel->number};
}
