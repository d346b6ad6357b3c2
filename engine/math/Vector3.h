#pragma once
// A point or a direction: three floats. Results come back by value and leave this unchanged,
// except where the comment says otherwise. Lengths use FloatSqrt.
#include <cmath>

#include "engine/math/FloatMath.h"

class CVector3 {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;

    constexpr CVector3() = default;
    constexpr CVector3(float fX, float fY, float fZ) : x(fX), y(fY), z(fZ) {}

    CVector3 Add(const CVector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
    CVector3 Subtract(const CVector3& v) const { return {x - v.x, y - v.y, z - v.z}; }
    // out = this - b; returns out.
    CVector3& Subtract(CVector3& out, const CVector3& b) const {
        out = Subtract(b);
        return out;
    }
    // this -= v; always returns 1.
    int SubtractAssign(const CVector3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return 1;
    }
    CVector3 Scale(float s) const { return {x * s, y * s, z * s}; }
    // this / s, or (0, 0, 0) when |s| < 1e-6 so a near-zero divisor never yields infinities.
    CVector3 Divide(float s) const {
        if (std::fabs(s) < 1e-6f) return {};
        return {x / s, y / s, z / s};
    }
    CVector3 Negate() const { return {-x, -y, -z}; }
    // out = -in; returns out.
    static CVector3& Negate(CVector3& out, const CVector3& in) {
        out = in.Negate();
        return out;
    }
    float Dot(const CVector3& v) const { return x * v.x + y * v.y + z * v.z; }
    // this x v (right-handed).
    CVector3 Cross(const CVector3& v) const {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    float LengthSq() const { return x * x + y * y + z * z; }
    // The unit vector; a vector shorter than 1e-6 comes back unchanged (zero stays zero).
    CVector3 Normalize() const {
        const float fLength = FloatSqrt(x * x + y * y + z * z);
        if (fLength < 1e-6f) return *this;
        return {x / fLength, y / fLength, z / fLength};
    }
    // this = v; returns a copy of the new value.
    CVector3 Assign(const CVector3& v) {
        *this = v;
        return *this;
    }
    // out = in; returns out.
    static CVector3& Assign(CVector3& out, const CVector3& in) {
        out = in;
        return out;
    }
    // this = v; returns this.
    CVector3& Copy(const CVector3& v) {
        *this = v;
        return *this;
    }
    // a * (1 - t) + b * t, per component.
    static CVector3 Lerp(float t, const CVector3& a, const CVector3& b) {
        return {a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t, a.z * (1.0f - t) + b.z * t};
    }
};
