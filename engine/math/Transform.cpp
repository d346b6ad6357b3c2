#include "engine/math/Transform.h"

#include <cstring>

namespace {
constexpr float kDegreesToRadians = 0.017453292f;

// The same bits, so a NaN matches itself and -0 differs from 0: whatever was built from a value is
// what building from it again would give.
bool SameBits(const CVector3& a, const CVector3& b) {
    return std::memcmp(&a, &b, sizeof(CVector3)) == 0;
}
}  // namespace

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
    const bool bSameRotation = m_bBuilt && SameBits(rotation, m_builtRotation);
    if (!bSameRotation) {
        m_rotationBlock.SetRotationEuler(rotation.Scale(kDegreesToRadians));
        m_builtRotation = rotation;
    }
    if (!bSameRotation || !SameBits(scale, m_builtScale)) {
        CMatrix4 S;
        S.m[0][0] = scale.x;
        S.m[1][1] = scale.y;
        S.m[2][2] = scale.z;
        CMatrix4::Multiply(m_rotatedScaled, m_rotationBlock, S);
        m_builtScale = scale;
    }
    m_bBuilt = true;
    world = m_rotatedScaled;
    world.m[3][0] = position.x;
    world.m[3][1] = position.y;
    world.m[3][2] = position.z;
}
