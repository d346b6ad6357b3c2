#pragma once
// Test control of the fake game globals.
namespace fake {
void SetOptionVolumes(float fSound, float fMusic);
}  // namespace fake
