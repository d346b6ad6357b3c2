#pragma once
// One face of a placed brush as a polygon with texture coordinates and a box around it; the
// physics triangle mesh of a placed object is fanned from these.
#include <cstdint>
#include <vector>

#include "Collision/brush/BrushPlane.h"
#include "engine/math/BoundBox.h"

struct CBrushPolygonPoint {
    float x, y, z;
    float fMarker;  // always -1
    float u, v;     // point . axis + axis[3] for the face's two texture axes
};

class CBrushFacePolygon {
public:
    std::uint8_t m_nCode[2] = {};
    float m_fTexAxis[2][4] = {};
    std::vector<CBrushPolygonPoint> m_Points;
    CBrushPlane m_Plane;  // a copy of the face's plane
    CBoundBox m_Box;      // around the points, grown by 3 on every side
};
