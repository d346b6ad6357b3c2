#pragma once
// Bone-frame helpers of the soldier pose corrections. They work on the local bone matrices that
// the motion channels wrote into the mesh, before the hierarchy is composed: turning a bone's
// local matrix turns its children with it.
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"

class CCharMesh;
struct BonePose;

namespace SoldierPose {

// The bone's matrix in the mesh's axes, composed from its current local matrix and its parents'.
[[nodiscard]] CMatrix4 MeshMatrixOf(const CCharMesh& mesh, int nBone);
// A mesh-space direction in the bone's own frame (unit length; zero stays zero).
[[nodiscard]] CVector3 DirectionInBone(const CCharMesh& mesh, int nBone, const CVector3& vMeshDirection);
// Turns the bone by fDegrees about vAxis (the bone's own frame): local = R x local.
void RotateBoneLocal(CCharMesh& mesh, int nBone, const CVector3& vAxis, float fDegrees);
// A local bone matrix from a pose: rotation times scale, the position as translation.
[[nodiscard]] CMatrix4 BonePoseMatrix(const CQuaternion& rotation, const CVector3& scale,
                                      const CVector3& position);
[[nodiscard]] CMatrix4 BonePoseMatrix(const BonePose& pose);
// Moves fValue towards fTarget by at most fStep without passing it.
[[nodiscard]] float StepTowards(float fValue, float fTarget, float fStep);

}  // namespace SoldierPose
