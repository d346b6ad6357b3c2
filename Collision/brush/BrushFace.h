#pragma once
// One face of a brush: its plane (owned by the brush's plane list) and its polygon.
#include <cstdint>
#include <memory>

#include "Collision/brush/BrushPlane.h"
#include "Collision/brush/Winding.h"

class CBrushFace {
public:
    std::uint8_t m_nCode[2] = {255, 255};  // 255 for faces made from a brush record
    float m_fTexAxis[2][4] = {};           // u and v axes: texture coordinate = p . axis + axis[3]
    CBrushPlane* m_pPlane = nullptr;       // null only for the blank face of a record read without faces
    std::unique_ptr<CWinding> m_pWinding;  // null together with the plane
};
