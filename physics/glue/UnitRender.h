#pragma once
// Drawing the physics units: level of detail, the sun's shadow onto the ground, the sun and the
// riders' muzzle-flash lights, the fade of explosions and fragments, the respawn blink, the
// riders' name tags and the low-health marker; and the ridden unit in the first-person view.
// Main thread (render pass) only.
#include <cstdint>

class CRenderer;

// Seconds since the seat keys were last polled.
extern float g_fSeatKeyPollTime;
// Per-unit blink clock of the low-health marker (index = unit index); reset whenever the unit's
// health is outside 0..0.3.
extern float g_UnitLowHealthBlink[200];
// A unit nearer than kLodDistances[k] x 2 x g_fLodScale (the nearest point of its box, from the
// view's near plane) is drawn at detail level k - 1.
inline constexpr float kLodDistances[7] = {200.0f, 400.0f, 600.0f, 900.0f, 1400.0f, 2000.0f, 3000.0f};

namespace Physic {

// The level of detail for a unit whose nearest point lies fDistance in front of the near plane:
// -1 (full detail) to 6.
[[nodiscard]] int SelectLodLevel(float fDistance, float fLodScale);
// Draws every visible unit of the world with the render pass's view. 1 after drawing, 0 without a
// world or device.
std::int16_t Render(CRenderer* pDevice);
// Draws the ridden unit in the first-person view (camera mode 0, and mode 1 in an aircraft), which
// Physic::Render leaves out. 1 when it was drawn.
std::int16_t RenderFirstPersonUnit(CRenderer* pDevice);

}  // namespace Physic
