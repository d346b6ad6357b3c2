#pragma once
// The whole body of one soldier seen from outside, over the character model base: the bones it
// turns, the weapon attachment table and the 13 hit flinch sets. One per soldier, owned by it.
// Built on the level loading thread or the main thread; used on the main thread.
#include <cstdint>
#include <vector>

#include "models/char/CharModelBase.h"
#include "soldier/chars/models/FlinchSet.h"
#include "soldier/chars/models/ModelPlacement.h"
#include "soldier/chars/models/SoldierBones.h"
#include "soldier/chars/models/WeaponLinkTable.h"

class CChar;

class CCharModel : public CCharModelBase {
public:
    static constexpr int kVertexCapacity = 3000;
    static constexpr int kIndexCapacity = 7000;
    static constexpr int kFlinchSets = 13;
    // The hit motion of each flinch set, in set order.
    static const char* const kHitMotions[kFlinchSets];

    // The mesh is not owned. A hit motion that the mesh lacks shows the box "Handle is NULL" and
    // leaves its set inert.
    CCharModel(CCharMesh* pMesh, CRenderer* pRenderer, CTextureManager* pTextures);
    ~CCharModel() override;

    // Placement of the transform; each rewrites the world matrix.
    void SetPosition(const CVector3& vPosition);
    void SetRotation(const CVector3& vDegrees);
    void SetScale(const CVector3& vScale);

    CChar* m_pChar = nullptr;  // the owning soldier
    SoldierBones m_Bones;
    std::int16_t m_nHeadBone = -1;
    WeaponLinkTable m_WeaponLinks = {};
    std::uint8_t m_bUpdate = 1;  // set at construction and by the soldier's per-frame model work
    std::vector<FlinchBone> m_FlinchSets[kFlinchSets];
    ModelPlacement m_Placement;
};
