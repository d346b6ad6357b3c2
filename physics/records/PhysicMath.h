#pragma once
// Small numeric helpers the unit code shares: a rigid body's pose as a row-vector matrix and
// back, blends of values and angles, adding spin to a body, and the base name of a file path.
#include <ode/ode.h>

#include <cstddef>
#include <type_traits>

#include "engine/math/Matrix4.h"

// Every pose and velocity crosses to the rigid-body engine as double.
static_assert(std::is_same_v<dReal, double>, "the rigid-body engine must be built with double precision");

// out = the body's pose: element (r, c) of the 3 x 3 part is the body's rotation (c, r), row 3
// the body's position (unscaled), column 3 (0, 0, 0, 1).
void BodyToMatrix(CMatrix4& out, dBodyID body);
// The way back: the body's rotation (r, c) = m(c, r) of the 3 x 3 part, its position = row 3.
void MatrixToBody(dBodyID body, const CMatrix4& m);

// a + (b - a) * t.
float Lerp(float a, float b, float t);
// Blend of two angles in radians within -pi..pi the short way round; the result stays below pi.
// Two non-negative angles pi or more apart give 0 (the unit code relies on it).
float LerpAngle(float a, float b, float t);
// Adds (dx, dy, dz) to the body's angular velocity; a null body is ignored.
void AddAngularVelocity(dBodyID body, float dx, float dy, float dz);
// Rewrites szText in place to the token before the last one when it is split at every "\" and
// ".", so "Vehicle\Tank_A.ASE" gives "Tank_A" and "a.b.c" gives "b"; a text with no separator is
// unchanged. Only the first 511 characters are considered; null is ignored.
void StripPathAndExtension(char* szText);
