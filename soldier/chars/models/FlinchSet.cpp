/*
 * Reduces a hit motion to a start and an end pose per bone, so the blend never has to search the
 * key tracks. Mesh bones and motion controllers are matched by index, not by name. Entries without
 * usable data keep their defaults.
 */
#include "soldier/chars/models/FlinchSet.h"

#include "models/anim/NodeAnimation.h"
#include "models/anim/NodeController.h"
#include "models/char/CharMesh.h"

std::vector<FlinchBone> BuildFlinchSet(const CCharMesh& mesh, int nMotion) {
    // Sized before the checks, so the early returns still give one inert entry per bone.
    std::vector<FlinchBone> set(mesh.m_Bones.size());
    if (nMotion < 0 || static_cast<std::size_t>(nMotion) >= mesh.m_Motions.size()) return set;
    const CNodeAnimation* pMotion = mesh.m_Motions[static_cast<std::size_t>(nMotion)].get();
    if (pMotion == nullptr) return set;
    // The shorter list ends the loop: with 30 bones and 28 controllers, bones 28 and 29 stay
    // inert.
    for (std::size_t b = 0; b < set.size() && b < pMotion->m_Controllers.size(); ++b) {
        const CNodeController* pTrack = pMotion->m_Controllers[b].get();
        if (pTrack == nullptr) continue;
        FlinchBone& bone = set[b];
        const auto& positions = pTrack->m_PositionKeys;
        const auto& rotations = pTrack->m_RotationKeys;
        const auto& scales = pTrack->m_ScaleKeys;
        if (!positions.empty()) {
            bone.firstPosition = positions.front().Value();
            bone.lastPosition = positions.back().Value();
        }
        if (!rotations.empty()) {
            bone.firstRotation = rotations.front().Value();
            bone.lastRotation = rotations.back().Value();
        }
        if (!scales.empty()) {
            bone.firstScale = scales.front().Value();
            bone.lastScale = scales.back().Value();
        }
        // A track with one key holds still, as its first and last values are the same key.
        bone.moves = positions.size() >= 2 || rotations.size() > 1 || scales.size() > 1 ? 1 : 0;
        if (bone.moves == 0) continue;
        CMatrix4 first;
        first.SetRotationQuaternion(bone.firstRotation);
        first.m[3][0] = bone.firstPosition.x;
        first.m[3][1] = bone.firstPosition.y;
        first.m[3][2] = bone.firstPosition.z;
        // Scale is left out of this inverse; it undoes rotation and translation only.
        bone.inverseFirst = first.Inverse();
    }
    return set;
}
