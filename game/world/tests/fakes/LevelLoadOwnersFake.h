#pragma once
// Recording stand-ins for the level loader's absent owners: every call is kept by name; the water
// height is what the test sets, and the effect pools hand out fixed addresses.
#include <string>
#include <vector>

namespace level_fake {

std::vector<std::string> Calls();
void Reset();
// The water height GetWaterHeight answers; none (false) after Reset.
void SetWaterHeight(bool bHasWater, float fHeight);
// The instance GetPooledEffect hands out: a distinct address per pool and index, within the pool
// sizes of the effect manager (40 flames, 40 dusts, 30 splashes, 15 wakes, 60 trails, 60
// afterburners); null beyond them. Not recorded in Calls.
[[nodiscard]] void* PooledEffect(int nPool, int nIndex);

}  // namespace level_fake
