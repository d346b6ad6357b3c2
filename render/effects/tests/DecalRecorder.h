#pragma once
// A recording stand-in of the decal manager's entry (Effects::AddDecal) for the effect test
// programs: while a test has a list installed, every decal asked for is appended to it; otherwise
// the call does nothing. Main thread only.
#include <vector>

#include "engine/math/Vector3.h"

namespace effects_test {

struct RecordedDecal {
    CVector3 vPoint;
    CVector3 vNormal;
    int nDecal = 0;
    float fSize = 0.0f;
};

// The list later decals go to; null records nothing.
void RecordDecalsInto(std::vector<RecordedDecal>* pDecals);

}  // namespace effects_test
