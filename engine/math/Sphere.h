/*
 * Plain data for the box and frustum tests; the radius is stored unchecked.
 */
#pragma once
// A sphere: centre and radius.
#include "engine/math/Vector3.h"

class CSphere {
public:
    CVector3 center;
    float radius = 0.0f;

    constexpr CSphere() = default;
    constexpr CSphere(const CVector3& vCenter, float fRadius) : center(vCenter), radius(fRadius) {}
};
