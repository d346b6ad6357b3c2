#pragma once
// Four floats: the homogeneous result of CMatrix4::Transform (w is never divided out). The layout
// matches CQuaternion and one row of CMatrix4.

class CVector4 {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    constexpr CVector4() = default;
    constexpr CVector4(float fX, float fY, float fZ, float fW) : x(fX), y(fY), z(fZ), w(fW) {}

    void Clear() { x = y = z = w = 0.0f; }
    // Zero-fills one row of a matrix, which has the same four-float layout.
    static void Clear(float (&row)[4]) { row[0] = row[1] = row[2] = row[3] = 0.0f; }
};
