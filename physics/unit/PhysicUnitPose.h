#pragma once
// Rotations as the unit code's matrices use them: row vectors times the matrix, so row i of the
// 3 x 3 block is column i of the rotation (as BodyToMatrix builds a body's matrix). The engine's
// CMatrix4::SetRotationQuaternion writes the rotation for column vectors instead; a row vector
// times that matrix is turned the opposite way.
#include "engine/math/Matrix4.h"
#include "engine/math/Quaternion.h"

// The matrix that turns a row vector by q (not normalised), with no translation.
CMatrix4 RotationRows(const CQuaternion& q);
// The same with (x, y, z) as its translation row.
CMatrix4 PoseRows(const CQuaternion& q, float x, float y, float z);
