#include "engine/math/Transform.h"

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
}

void CTransform::SetPosition(float x, float y, float z) {
    position = CVector3(x, y, z);
    RebuildWorld();
}

void CTransform::SetRotation(float x, float y, float z) {
    rotation = CVector3(x, y, z);
    RebuildWorld();
}

void CTransform::SetScale(float x, float y, float z) {
    scale = CVector3(x, y, z);
    RebuildWorld();
}

void CTransform::RebuildWorld() {
    CMatrix4 R;
    R.SetRotationEuler(rotation.Scale(kDegreesToRadians));
    CMatrix4 S;
    S.m[0][0] = scale.x;
    S.m[1][1] = scale.y;
    S.m[2][2] = scale.z;
    CMatrix4::Multiply(world, R, S);
    world.m[3][0] = position.x;
    world.m[3][1] = position.y;
    world.m[3][2] = position.z;
}
