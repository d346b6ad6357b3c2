/*
 * Builds rotations from angles or an axis, combines them with Multiply and blends them with Slerp
 * or Lerp. Slerp picks the nearer of q and -q; Lerp blends the components as given, so opposite
 * signs take it the long way round.
 */
#include "engine/math/Quaternion.h"

#include <cmath>

CQuaternion CQuaternion::Multiply(const CQuaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
            w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
}

void CQuaternion::MultiplyInPlace(const CQuaternion& q) {
    *this = Multiply(q);
}

void CQuaternion::SetRotationEuler(const CVector3& vRadians) {
    const float sx = FloatSin(vRadians.x * 0.5f), cx = FloatCos(vRadians.x * 0.5f);
    const float sy = FloatSin(vRadians.y * 0.5f), cy = FloatCos(vRadians.y * 0.5f);
    const float sz = FloatSin(vRadians.z * 0.5f), cz = FloatCos(vRadians.z * 0.5f);
    x = sx * cy * cz - cx * sy * sz;
    y = cx * sy * cz + sx * cy * sz;
    z = cx * cy * sz - sx * sy * cz;
    w = cx * cy * cz + sx * sy * sz;
}

void CQuaternion::SetRotationAxis(const CVector3& vAxis, float fRadians) {
    CVector3 vUnit = vAxis;
    const float fLength = FloatSqrt(vAxis.LengthSq());
    if (fLength >= 1e-6f) vUnit = CVector3(vAxis.x / fLength, vAxis.y / fLength, vAxis.z / fLength);
    // A quaternion acts on a vector twice, hence the half angle: 180 degrees about z gives (0, 0,
    // 1, 0).
    const float s = FloatSin(fRadians * 0.5f);
    x = vUnit.x * s;
    y = vUnit.y * s;
    z = vUnit.z * s;
    w = FloatCos(fRadians * 0.5f);
}

CQuaternion CQuaternion::Slerp(const CQuaternion& q, float t) const {
    const float d = x * q.x + y * q.y + z * q.z + w * q.w;
    const float a = std::fabs(d);
    float k0 = 1.0f - t;
    float k1 = t;
    // Also catches a rounded just above 1, which would make acos return NaN. At d = 0 and t = 0.5
    // both weights are about 0.707.
    if (1.0f - a >= 0.00001f) {
        const float fTheta = std::acos(a);
        const float fSinTheta = FloatSin(fTheta);
        k0 = FloatSin((1.0f - t) * fTheta) / fSinTheta;
        k1 = FloatSin(t * fTheta) / fSinTheta;
    }
    if (d < 0.0f) k1 = -k1;  // q and -q are the same rotation: blend towards the nearer of the two
    return {k0 * x + k1 * q.x, k0 * y + k1 * q.y, k0 * z + k1 * q.z, k0 * w + k1 * q.w};
}

CQuaternion CQuaternion::Lerp(const CQuaternion& q, float t) const {
    return {x + t * (q.x - x), y + t * (q.y - y), z + t * (q.z - z), w + t * (q.w - w)};
}
