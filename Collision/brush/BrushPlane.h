#pragma once
// One side of a convex brush.
#include <cstdio>

#include "engine/math/Vector3.h"

class CBrushPlane {
public:
    // Axis types: the component of the normal with the largest magnitude.
    static constexpr int kAxisNone = -1;
    static constexpr int kAxisX = 3;
    static constexpr int kAxisY = 4;
    static constexpr int kAxisZ = 5;
    static constexpr int kRecordBytes = 32;  // one plane record in a brush record

    int m_nId = -1;            // -1 unless a builder numbers its planes
    CVector3 m_vNormal;        // points out of the brush
    CVector3 m_vPoint;         // a point on the plane
    CVector3 m_vSpare[2];      // copied with the plane, not used by the brushes
    float m_fDistance = 0.0f;  // normal . point; p is outside when normal . p - distance > 0
    int m_nAxisType = kAxisNone;

    // Negates normal and distance.
    void Flip();
    // Axis type from the normal; x wins ties over y, and y over z.
    void SetAxisType();
    // normal = (p0 - p1) x (p2 - p1) normalised (a cross product shorter than 1e-6 becomes zero),
    // point = p0, distance = normal . p0, then SetAxisType.
    void SetFromTriangle(const CVector3& p0, const CVector3& p1, const CVector3& p2);
    // Reads one 32-byte plane record (int32 axis type, float distance, normal, point; little-
    // endian). False, with this plane untouched, when the file ends first.
    [[nodiscard]] bool Read(FILE* file);
};
