#pragma once
// Recording stand-ins for the level loader's owners: every call is kept by name; the water
// surface has the height the test sets, and the effect manager's unit pools hold stand-in instances.
#include <string>
#include <vector>

namespace level_fake {

std::vector<std::string> Calls();
void Reset();
// A water surface (g_pWaterSurface) at this height, or none; none after Reset.
void SetWaterHeight(bool bHasWater, float fHeight);
// Instance nIndex of a unit pool of the effect manager (0 flames, 1 dusts, 2 splashes, 3 wakes,
// 4 wing trails, 5 afterburners), which Reset fills with stand-ins at the game's sizes (40, 40,
// 30, 15, 60, 60); null beyond them. Not recorded in Calls.
[[nodiscard]] void* PooledEffect(int nPool, int nIndex);

}  // namespace level_fake
