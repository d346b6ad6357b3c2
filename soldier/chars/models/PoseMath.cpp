/*
 * Reads, turns and builds bone matrices for row vectors, where the left factor applies first. A
 * bone's mesh-space matrix is composed on demand by walking its parents, so it reflects turns
 * already made in the same frame. The order of corrections therefore matters.
 */
#include "soldier/chars/models/PoseMath.h"

#include <cmath>

#include "models/char/CharMesh.h"
#include "models/char/CharModelRecords.h"

namespace SoldierPose {

CMatrix4 MeshMatrixOf(const CCharMesh& mesh, int nBone) {
    // A bone index of -1 gives identity, so directions pass through without a turn.
    if (nBone < 0 || static_cast<std::size_t>(nBone) >= mesh.m_Bones.size()) return CMatrix4::Identity();
    const CMeshBone* pBone = mesh.m_Bones[static_cast<std::size_t>(nBone)].get();
    CMatrix4 m = pBone->m_Matrix;
    // Parents stand before their children; a chain is at most the bone count long.
    std::size_t nGuard = mesh.m_Bones.size();
    for (const CMeshBone* pParent = pBone->m_pParent; pParent != nullptr && nGuard > 0;
         pParent = pParent->m_pParent, --nGuard)
        m = m.Multiply(pParent->m_Matrix);
    return m;
}

CVector3 DirectionInBone(const CCharMesh& mesh, int nBone, const CVector3& vMeshDirection) {
    const CMatrix4 inverse = MeshMatrixOf(mesh, nBone).Inverse();
    return inverse.TransformNormal(vMeshDirection).Normalize();
}

void RotateBoneLocal(CCharMesh& mesh, int nBone, const CVector3& vAxis, float fDegrees) {
    if (nBone < 0 || static_cast<std::size_t>(nBone) >= mesh.m_Bones.size()) return;
    // A zero axis has no direction, and a non-finite angle would spoil the bone and its children.
    if (fDegrees == 0.0f || !std::isfinite(fDegrees) || vAxis.LengthSq() < 1e-12f) return;
    CMatrix4 rotation = CMatrix4::Identity();
    rotation.SetRotationAxis(vAxis, fDegrees * (3.14159265358979f / 180.0f));
    CMeshBone& bone = *mesh.m_Bones[static_cast<std::size_t>(nBone)];
    // With the rotation on the left the translation row is unchanged, so the bone turns about its
    // own origin. Repeated calls add up.
    bone.m_Matrix = rotation.Multiply(bone.m_Matrix);
}

CMatrix4 BonePoseMatrix(const CQuaternion& rotation, const CVector3& scale, const CVector3& position) {
    CMatrix4 matrix = CMatrix4::Identity();
    matrix.SetRotationQuaternion(rotation);
    const float s[3] = {scale.x, scale.y, scale.z};
    // Column c is multiplied by s[c], which applies the scale after the rotation.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) matrix.m[r][c] *= s[c];
    matrix.m[3][0] = position.x;
    matrix.m[3][1] = position.y;
    matrix.m[3][2] = position.z;
    return matrix;
}

CMatrix4 BonePoseMatrix(const BonePose& pose) {
    return BonePoseMatrix(pose.rotation, pose.scale, pose.position);
}

float StepTowards(float fValue, float fTarget, float fStep) {
    // From 0.9 towards 1 by 0.3 gives 1, not 1.2.
    if (fValue < fTarget) return std::fmin(fValue + fStep, fTarget);
    if (fValue > fTarget) return std::fmax(fValue - fStep, fTarget);
    return fValue;
}

}  // namespace SoldierPose
