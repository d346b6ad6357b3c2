#pragma once
// Recording stand-ins for the level loader's absent owners: every call is kept by name; the water
// height is what the test sets.
#include <string>
#include <vector>

namespace level_fake {

std::vector<std::string> Calls();
void Reset();
// The water height GetWaterHeight answers; none (false) after Reset.
void SetWaterHeight(bool bHasWater, float fHeight);

}  // namespace level_fake
