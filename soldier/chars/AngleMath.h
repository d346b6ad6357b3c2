#pragma once
// The soldiers' angle rules, in degrees. In a namespace of their own: the vehicle physics has a
// LerpAngle of its own, in radians.

namespace CharAngles {

// Brings an angle into 0..360; 360 itself stays 360, and -360 becomes 360, not 0. An angle that
// is not finite gives 0.
[[nodiscard]] float WrapAngle360(float fAngle);
// Interpolates from fFrom towards fTo by t the short way around 0/360; the result is not wrapped.
// A from-angle above 360 gives fFrom - 360 and a negative one fFrom + 360, without interpolating.
[[nodiscard]] float LerpAngle(float fFrom, float fTo, float t);

}  // namespace CharAngles
