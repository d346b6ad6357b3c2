#pragma once
// The arms and weapon that the player sees in first person, over the character model base: the
// bones it turns, the weapon attachment table and the rotary barrel's bone. One per side, owned by
// the soldier list and lent to the soldier shown in first person. Built on the level loading
// thread or the main thread; used on the main thread.
#include <cstdint>

#include "models/char/CharModelBase.h"
#include "soldier/chars/models/SoldierBones.h"
#include "soldier/chars/models/WeaponLinkTable.h"

class CChar;

class CFirstPersonCharModel : public CCharModelBase {
public:
    static constexpr int kVertexCapacity = 5000;
    static constexpr int kIndexCapacity = 10000;

    // The mesh is not owned.
    CFirstPersonCharModel(CCharMesh* pMesh, CRenderer* pRenderer, CTextureManager* pTextures);
    ~CFirstPersonCharModel() override;

    // Stops every channel's motion: nothing plays until the next SetMotion.
    void ClearMotions();
    // Turns the rotary barrel while the borrowing soldier holds the rotary gun.
    void AdjustPose() override;

    CChar* m_pChar = nullptr;  // the borrowing soldier
    SoldierBones m_Bones;
    WeaponLinkTable m_WeaponLinks = {};
    std::int16_t m_nBarrelBone = -1;  // "Bone_m134_gun"
};
