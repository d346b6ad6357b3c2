// The rider pose of the third-person model: the rider table's motions blended or chosen by the
// seat's two values, then the bones composed without the pose corrections. Main thread.
#include <algorithm>

#include "models/anim/NodeAnimation.h"
#include "models/anim/NodeController.h"
#include "models/char/CharMesh.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/models/PoseMath.h"
#include "soldier/chars/models/RiderMotionTable.h"

namespace {

constexpr float kRiderChoiceBlend = 0.25f;

// Blends the bone's pose towards motion nNumber (motion + 1) at time t by weight w.
void BlendRiderPose(const CCharMesh& mesh, std::size_t nBone, int nNumber, float t, float w, BonePose& pose) {
    // Number 0 means no motion. The negated comparison also turns away a weight that is not a
    // number.
    if (nNumber <= 0 || !(w > 0.0f)) return;
    const auto nMotion = static_cast<std::size_t>(nNumber - 1);
    if (nMotion >= mesh.m_Motions.size() || mesh.m_Motions[nMotion] == nullptr) return;
    const CNodeAnimation& motion = *mesh.m_Motions[nMotion];
    if (nBone >= motion.m_Controllers.size() || motion.m_Controllers[nBone] == nullptr) return;
    const CNodeController& track = *motion.m_Controllers[nBone];
    // The time comes from the centre motion's channel, and this motion may be shorter, so it holds
    // its last pose past its end.
    const float tc = std::clamp(t, 0.0f, motion.m_fLength);
    if (!track.m_PositionKeys.empty())
        pose.position = CVector3::Lerp(w, pose.position, track.GetPosition(tc));
    // A track without keys leaves that part of the pose as it was.
    if (!track.m_ScaleKeys.empty()) pose.scale = CVector3::Lerp(w, pose.scale, track.GetScale(tc));
    if (!track.m_RotationKeys.empty()) pose.rotation = pose.rotation.Slerp(track.GetRotation(tc), w);
}

}  // namespace

void CCharModel::UpdateRiderPose() {
    // AdjustPose, which Update runs, returns at once while this flag is set; it must be cleared
    // afterwards or the normal pose would lose its corrections.
    m_bPlainPose = true;
    (void)Update();
    m_bPlainPose = false;
}

// Builds the pose in layers without going through Update: the channels first write the centre
// motion into m_BonePoses, then up to two directional motions are mixed in and the bones and skin
// rebuilt. The pose corrections therefore never touch it.
int CCharModel::BlendMoveAnimation(int nEntry, float fValue1, float fValue2, float fMin1, float fMax1,
                                   float fMin2, float fMax2) {
    const RiderMotionRow* pRow = GetRiderMotionRow(nEntry);
    if (pRow == nullptr || pRow->centre == 0 || m_pMesh == nullptr) return 0;
    // Makes the next PlayAnimationRange clear the channels, so the centre motion set here does not
    // linger in them.
    m_bUpdate = 1;
    (void)SetMotion(pRow->centre - 1, 0.0f, -1);
    const float d = RiderBlendFactor(fValue1, fMin1, fMax1);
    const float f = RiderBlendFactor(fValue2, fMin2, fMax2);
    const RiderBlend blend = ChooseRiderBlend(*pRow, d, f);
    CCharMesh& mesh = *m_pMesh;
    for (const auto& channel : m_Channels) (void)mesh.ApplyMotion(channel.get(), m_BonePoses.data());
    const float t = m_Channels.empty() ? 0.0f : m_Channels.front()->time;
    for (std::size_t b = 0; b < mesh.m_Bones.size() && b < m_BonePoses.size(); ++b) {
        BonePose& pose = m_BonePoses[b];
        // The two blends are applied in turn, so the second also weakens the first: with both
        // weights at 0.5, the centre and the first motion keep a quarter each and the second gets
        // half.
        BlendRiderPose(mesh, b, blend.nFirst, t, blend.fFirst, pose);
        BlendRiderPose(mesh, b, blend.nSecond, t, blend.fSecond, pose);
        mesh.m_Bones[b]->m_Matrix = SoldierPose::BonePoseMatrix(pose);
    }
    (void)mesh.UpdateBoneMatrices();
    // Copied only after UpdateBoneMatrices, so the model keeps the composed matrices and not the
    // local ones written in the loop above.
    for (std::size_t i = 0; i < m_BoneMatrices.size() && i < mesh.m_Bones.size(); ++i)
        m_BoneMatrices[i] = mesh.m_Bones[i]->m_Matrix;
    (void)mesh.UpdateSkin(this);
    return 1;
}

int CCharModel::PlayAnimationRange(int nEntry, float fValue1, float fValue2, float fUpper1, float fLower1,
                                   float fMargin2) {
    const RiderMotionRow* pRow = GetRiderMotionRow(nEntry);
    if (pRow == nullptr) return 0;
    if (m_bUpdate != 0) {
        // Done once after m_bUpdate was set, not on each call, since clearing every time would
        // restart the chosen motion. The channel keeps its number.
        for (auto& channel : m_Channels) *channel = MotionChannel{channel->number};
        m_bUpdate = 0;
    }
    const int nNumber = ChooseRiderMotion(*pRow, fValue1, fValue2, fUpper1, fLower1, fMargin2);
    // With no motion for these values the channels go on with what they play, and the pose is
    // still rebuilt.
    if (nNumber > 0) (void)SetMotion(nNumber - 1, kRiderChoiceBlend, -1);
    UpdateRiderPose();
    return 1;
}
