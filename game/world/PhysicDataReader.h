#pragma once
// The physics units of a map: one unit per object spawn (vehicles and fixed mounts, each vehicle
// with its explosion unit), the rag-doll and fragment pools, and the level's collision. The unit
// kind comes from the spawn's physics file name. Loading thread.
#include <cstdint>

#include "game/world/UnitKinds.h"

class CPhysicUnit;
struct ItemData;
struct ItemWeaponData;

// The kind of a spawn's target: "FIXED_", "MOTORCYCLE_", "CAR_", "TANK_", "BOAT_", "HEL_",
// "AIRPLANE_" tested in this order; kUnitKindNone when it holds none.
[[nodiscard]] int PhysicUnitKindOf(const char* szTarget);

// The weapon rate a vehicle seat's weapon gets: min(max(Factors2[2] + Factors2[3], 0), 100) /
// (1000 / trunc(Factors2[0])) x 0.01, the divisor an integer division. 0 when trunc(Factors2[0])
// is 0 (a division by zero) or beyond +-1000 (the divisor would be 0), and for values that are not
// finite.
[[nodiscard]] float VehicleWeaponRate(const ItemWeaponData& weapon);
// min(max(Factors2[3], 0), 100) x 0.01.
[[nodiscard]] float VehicleWeaponFraction(const ItemWeaponData& weapon);

// Gives the unit the vehicle's numbers from the item table: hit points (Params[1], current and
// maximum), the seat count with every seat empty, and for each ride seat whose weapon body exists
// the two seat weapons' magazine size, spare magazines, fire interval (Factors2[0]), reload time
// ([1]), warm-up ([4]) and overheat lock ([5]) in ms, the heat per shot (VehicleWeaponRate) and
// the cooling rate (VehicleWeaponFraction). 0 when either is null or the item is not a vehicle;
// else 1. Loading thread, or the main thread once the level is handed over.
int16_t ApplyVehicleData(CPhysicUnit* pUnit, const ItemData* pVehicle);

// Creates g_pPhysicWorld and fills it from g_ObjectSpawns: one unit per spawn whose target names
// a kind, each vehicle (every kind but FIXED) with its explosion unit "Explosion_<target after its
// first _>.phy"; then 32 rag dolls ("RAG_KV_TWIST.phy") and 10 stone fragments
// ("Fragment_Stone.phy") parked at (0, -60000, 0) with their bodies disabled; then the collision
// of the terrain, the standard meshes and the trees. A vehicle whose explosion file is missing or
// does not load, and a unit whose own file does not load or build, is dropped. 1; -1 when a
// spawn's physics file is missing or fails its file-code check (group 7), or a pool's file is
// missing or does not load. Loading thread: nothing steps the world before the level is handed
// over.
[[nodiscard]] int16_t ReadPhysicData();
