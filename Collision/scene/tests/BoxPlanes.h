#pragma once
// The six planes of an axis-aligned box as a view frustum would hold them.
#include <vector>

#include "engine/math/Plane.h"
#include "engine/math/Vector3.h"

namespace scene_test {

// Planes with inward normals bounding the box lo..hi, in the frustum's order.
inline std::vector<CPlane> BoxPlanes(const CVector3& lo, const CVector3& hi) {
    return {CPlane(0, 0, 1, -lo.z), CPlane(0, 0, -1, hi.z), CPlane(1, 0, 0, -lo.x),
            CPlane(-1, 0, 0, hi.x), CPlane(0, 1, 0, -lo.y), CPlane(0, -1, 0, hi.y)};
}

}  // namespace scene_test
