#pragma once
// A hit flinch set: for every bone of a character mesh, whether a hit motion moves it and the
// first and last keys of its tracks, with the inverse of its first pose (E). The pose code blends
// between the two keys by the flinch weight.
#include <cstdint>
#include <vector>

#include "engine/math/Matrix4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class CCharMesh;

struct FlinchBone {
    std::int16_t moves = 0;  // 1: the hit motion moves this bone
    CMatrix4 inverseFirst;   // E: inverse of the first rotation key with the first position key
    CVector3 firstPosition;
    CVector3 lastPosition;
    CQuaternion firstRotation;
    CQuaternion lastRotation;
    CVector3 firstScale{1.0f, 1.0f, 1.0f};
    CVector3 lastScale{1.0f, 1.0f, 1.0f};
};

// One entry per bone of the mesh; every flag 0 (inert) for a motion index outside the mesh.
[[nodiscard]] std::vector<FlinchBone> BuildFlinchSet(const CCharMesh& mesh, int nMotion);
