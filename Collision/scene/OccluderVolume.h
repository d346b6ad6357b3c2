#pragma once
// A region hidden behind an occluder: planes 0, 2, 3, 4 and 5 bound it with normals pointing into
// it; the other planes belong to the occlusion pass that fills the volume.
#include "engine/math/Plane.h"

struct COccluderVolume {
    static constexpr int kPlaneCount = 14;
    static constexpr int kBoundingPlanes[5] = {0, 2, 3, 4, 5};
    CPlane planes[kPlaneCount];
};
