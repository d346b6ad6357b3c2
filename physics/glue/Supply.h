#pragma once
// Ammunition and repair points: while the local player's vehicle touches a map object named
// "ammo_base" or "repair_base", its seat weapons are refilled after a while, or a repair is asked
// of the server. Main thread only.
#include <cstdint>
#include <vector>

struct CSceneItem;

// The supply state; the ride command clears the timers and flags and sets both periods to 5.
extern float g_fAmmoSupplyTime;      // seconds toward the next refill (grows at half speed)
extern float g_fRepairSupplyTime;    // seconds toward the next repair request
extern float g_fAmmoSupplyPeriod;    // refill threshold
extern float g_fRepairSupplyPeriod;  // repair threshold
extern bool g_bAtAmmoBase;           // the unit touched an ammunition point in the last check
extern bool g_bAtRepairBase;         // the unit touched a repair point in the last check

namespace Physic {

// One check with the scene tree's last range results around the unit: -1 without a local unit,
// else 1. Each timer grows at most once per check and restarts when its point is left; a full
// ammunition timer refills every seat weapon of the unit and plays effect 109; a full repair
// timer sends in-game command 102 (with a session) and plays effect 109.
std::int16_t CheckSupplyPoints(const std::vector<CSceneItem*>& rangeResults);

}  // namespace Physic
