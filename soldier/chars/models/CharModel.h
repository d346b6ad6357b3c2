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
class CPhysicUnit;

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

    // The pose corrections after the motions (flinch, leg yaw, spine, neck, head); nothing
    // without a soldier or while the rider pose is being built.
    void AdjustPose() override;
    // Rider blend of entry nEntry of the rider table: the centre motion on all channels with the
    // entry's directional motions blended in by the two values; bones, copy and skin. 1, or 0 for
    // an entry outside the table or without centre motion.
    int BlendMoveAnimation(int nEntry, float fValue1, float fValue2, float fMin1, float fMax1, float fMin2,
                           float fMax2);
    // Rider motion choice of entry nEntry: one of its five motions on all channels (blend 0.25)
    // by the two values; bones, copy and skin. 1 (0 for an entry outside the table).
    int PlayAnimationRange(int nEntry, float fValue1, float fValue2, float fUpper1, float fLower1,
                           float fMargin2);

    CChar* m_pChar = nullptr;  // the owning soldier
    SoldierBones m_Bones;
    std::int16_t m_nHeadBone = -1;
    WeaponLinkTable m_WeaponLinks = {};
    std::uint8_t m_bUpdate = 1;  // set at construction and by the soldier's per-frame model work
    std::vector<FlinchBone> m_FlinchSets[kFlinchSets];
    ModelPlacement m_Placement;

    // The ragdoll part of each bone (-1 none), looked up by name when the ragdoll differs from the
    // one looked up last.
    void FindRagdollParts(const CPhysicUnit& ragdoll);
    // The bone whose matrix a bone without part takes on a ragdoll (a fore-arm twist follows its
    // fore-arm); -1 none.
    [[nodiscard]] int RagdollFollowBone(int nBone) const;
    std::vector<int> m_RagdollParts;
    std::vector<int> m_RagdollParents;  // each bone's parent index, -1 for a root
    // diag(1, -1, 1, 1): between a bone's frame and its ragdoll part's frame, both ways.
    [[nodiscard]] static CMatrix4 RagdollFlip();

private:
    void ApplyFlinch(CChar& soldier, float dt);
    // Composes the bones from the channels without the corrections, copies them, rebuilds the skin.
    void UpdateRiderPose();
    bool m_bPlainPose = false;  // set while UpdateRiderPose runs
    const CPhysicUnit* m_pRagdollLookedUp = nullptr;
    int m_nForeTwist[2] = {-1, -1};
    int m_nForeArm[2] = {-1, -1};
};
