#pragma once
// The stereo rule shared by 3D starts and emitters: how far a sound at Q lies to the side of the
// horizontal viewing direction from the eye P towards the look-at point T.
#include "engine/math/Vector3.h"

// Pan 0 (full left) .. 0.5 (ahead or behind) .. 1 (full right). The viewing direction is
// F = (T.x - P.x + 0.5, T.z - P.z + 0.5); the direction to the sound S = (Q.x - P.x, Q.z - P.z),
// with 0.5 added to both components when bOffsetSound (as emitters do). a = |sin| of the angle
// between them (0 when it is not a number); pan = 0.5 +- 0.5 a by the side.
[[nodiscard]] float StereoPan(const CVector3& vEye, const CVector3& vLookAt, const CVector3& vSound, bool bOffsetSound);

// The side test: true when Q is on the right of F seen from P. With k = F.z / F.x and
// Y = k (Q.x - P.x) - (Q.z - P.z): right for (F.x > 0, F.z > 0, Y > 0), (F.x < 0, F.z != 0, Y < 0),
// or Y > 0 otherwise. When F.x is 0 the quotient has no value; the side is then the limit of the
// same rule: right when (Q.x - P.x) F.z > 0, a point straight ahead or behind counting as left.
[[nodiscard]] bool IsSoundOnRight(float fFx, float fFz, float fDx, float fDz);
