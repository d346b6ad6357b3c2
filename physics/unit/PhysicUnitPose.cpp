/*
 * Builds row-vector matrices from quaternions by transposing the engine's rotation, then writes
 * the translation into row 3.
 */
#include "physics/unit/PhysicUnitPose.h"

CMatrix4 RotationRows(const CQuaternion& q) {
    CMatrix4 m = CMatrix4::Identity();
    m.SetRotationQuaternion(q);
    m.Transpose();
    return m;
}

CMatrix4 PoseRows(const CQuaternion& q, float x, float y, float z) {
    CMatrix4 m = RotationRows(q);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}
