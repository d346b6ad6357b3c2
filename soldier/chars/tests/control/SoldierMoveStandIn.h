#pragma once
// The soldier tests' recording stand-in of the local soldier's movement, whose owner is not in the
// tree yet: every call's wish velocity, in order; the soldier does not move.
#include <vector>

#include "engine/math/Vector3.h"

namespace soldier_move_test {

// The wish velocities MoveLocalChar was given since the last Reset.
std::vector<CVector3>& Wishes();
inline void Reset() {
    Wishes().clear();
}

}  // namespace soldier_move_test
