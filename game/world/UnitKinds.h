#pragma once
// The kinds of physics unit as the map files and the unit files number them.

inline constexpr int kUnitKindNone = 0;
inline constexpr int kUnitKindCar = 1;
inline constexpr int kUnitKindTank = 2;
inline constexpr int kUnitKindAirplane = 3;
inline constexpr int kUnitKindHelicopter = 4;
inline constexpr int kUnitKindBoat = 5;
inline constexpr int kUnitKindMotorcycle = 6;
inline constexpr int kUnitKindExplosion = 7;
inline constexpr int kUnitKindFixed = 8;
inline constexpr int kUnitKindFragment = 9;
inline constexpr int kUnitKindRagdoll = 10;
