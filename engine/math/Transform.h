#pragma once
// A placement: position, Euler rotation in degrees and scale, with the world matrix built from
// them. Every setter rebuilds world = R * S with the position in row 3, where R is
// CMatrix4::SetRotationEuler of the rotation in radians and S the diagonal scale: a point is
// rotated first and then scaled along the world axes.
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"

class CTransform {
public:
    CMatrix4 world;     // identity until a setter runs
    CVector3 position;  // (0, 0, 0)
    CVector3 rotation;  // degrees about x, y, z; (0, 0, 0)
    CVector3 scale{1.0f, 1.0f, 1.0f};

    CTransform() = default;

    void SetPosition(float x, float y, float z);
    void SetRotation(float x, float y, float z);  // degrees
    void SetScale(float x, float y, float z);

private:
    void RebuildWorld();

    // The rotation block and its product with the scale, as last built, with the values they were
    // built from: a setter that leaves the rotation (or the rotation and the scale) as they were
    // takes them as they stand instead of computing the same sines and products again.
    CMatrix4 m_rotationBlock;
    CMatrix4 m_rotatedScaled;
    CVector3 m_builtRotation;
    CVector3 m_builtScale;
    bool m_bBuilt = false;
};
