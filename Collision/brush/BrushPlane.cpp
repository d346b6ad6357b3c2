/*
 * Builds, flips and reads the planes that bound a brush, keeping the normal and distance in step
 * so that the sign of normal . p - distance tells the side of a point.
 */
#include "Collision/brush/BrushPlane.h"

#include <bit>
#include <cmath>
#include <cstdint>

void CBrushPlane::Flip() {
    m_vNormal = m_vNormal.Negate();
    m_fDistance = -m_fDistance;
}

void CBrushPlane::SetAxisType() {
    const float ax = std::fabs(m_vNormal.x), ay = std::fabs(m_vNormal.y), az = std::fabs(m_vNormal.z);
    if (ax >= ay && ax >= az)
        m_nAxisType = kAxisX;
    else if (ay >= az)
        m_nAxisType = kAxisY;
    else
        m_nAxisType = kAxisZ;
}

void CBrushPlane::SetFromTriangle(const CVector3& p0, const CVector3& p1, const CVector3& p2) {
    // For p0 (0, 5, 0), p1 (1, 5, 0), p2 (0, 5, 1) the cross product of (-1, 0, 0) and (-1, 0, 1)
    // is (0, 1, 0), so the distance is 5.
    const CVector3 n = p0.Subtract(p1).Cross(p2.Subtract(p1));
    const float fLength = FloatSqrt(n.LengthSq());
    // Points on one line give no direction; the zero normal avoids dividing by almost nothing.
    m_vNormal = fLength < 1e-6f ? CVector3() : n.Divide(fLength);
    m_vPoint = p0;
    m_fDistance = m_vNormal.Dot(p0);
    SetAxisType();
}

bool CBrushPlane::Read(FILE* file) {
    unsigned char bytes[kRecordBytes];
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) return false;
    auto word = [&](int nOffset) {
        return static_cast<std::uint32_t>(bytes[nOffset]) |
               static_cast<std::uint32_t>(bytes[nOffset + 1]) << 8 |
               static_cast<std::uint32_t>(bytes[nOffset + 2]) << 16 |
               static_cast<std::uint32_t>(bytes[nOffset + 3]) << 24;
    };
    auto real = [&](int nOffset) { return std::bit_cast<float>(word(nOffset)); };
    m_nAxisType = std::bit_cast<std::int32_t>(word(0));
    m_fDistance = real(4);
    m_vNormal = CVector3(real(8), real(12), real(16));
    m_vPoint = CVector3(real(20), real(24), real(28));
    return true;
}
