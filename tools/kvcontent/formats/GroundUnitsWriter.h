#pragma once
// The demo ground units beside the demo car, in rigid-body units like it: every part's local x
// points up, and each unit stands on y = 0 facing +z. The gun's, the bike's and the tank's parts
// face their local +y like the car's, their local z to their right.
// - "FIXED_DemoGun": a base, a turret on a yaw hinge and a cannon on a pitch hinge, one gunner
//   seat whose weapon body turns the two hinges.
// - "MOTORCYCLE_DemoBike": a body on a steered front wheel and a driven rear wheel, with its lean
//   values (gain, damping, full-lean speed).
// - "TANK_DemoTank": hull "DemoTank_Body", wheels "DemoTank_L_Wheel1" to 5 and "DemoTank_R_Wheel1"
//   to 5, a turret and a cannon; its track models "Vehicle\Tank_DemoTank_Track_L.pkf" and "_R.pkf"
//   have one bone per wheel ("Bone_L_Wheel1", ...) that binds to that wheel.
// - The supply vehicle: the name the soldier's vehicle supply recognises, over the demo car's
//   physics file (so its parts and meshes are the car's).
// A wheel joint's steer word is 0 for a wheel that steers, 1 for one that does not.
#include <string>

#include "tools/kvcontent/formats/PartMeshWriter.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace formats {

// The supply vehicle's unit name: its ".phy" file and its item row carry it.
inline constexpr const char* kDemoSupplyVehicleName = "TANK_K200";

PhyPartSetRecord DemoGunPartSet();
PhyInfoRecord DemoGunInfo();
bool WriteDemoGunPhy(std::string& bytes);
// Every length of the gun (rigid-body units, and its part meshes ten times them) is its first
// small sizes times this: a plinth about 48 game units wide under a barrel about 56 long; its
// masses stayed.
inline constexpr float kDemoGunScale = 20.0f;

PhyPartSetRecord DemoBikePartSet();
PhyInfoRecord DemoBikeInfo();
bool WriteDemoBikePhy(std::string& bytes);
// Every length of the bike (rigid-body units, and its part meshes ten times them) is its first
// small sizes times this: about 4 long (80 game units) on wheels of radius 0.6.
inline constexpr float kDemoBikeScale = 12.0f;
// The bike's wheel radius and lean values as written: the lean torque, a gain per degree of
// lean error, holds against the weight of a body that rides a wheel radius and more above the
// ground.
inline constexpr float kDemoBikeWheelRadius = 0.05f * kDemoBikeScale;
inline constexpr float kDemoBikeLeanGain = 5.0f;
inline constexpr float kDemoBikeLeanDamping = 20.0f;
inline constexpr float kDemoBikeFullLeanSpeed = 3.0f;
// The bike: a body of 4 on wheels of 1; its kick, a fixed push and turn, makes a small hop.
inline constexpr float kDemoBikeBodyMass = 4.0f;
inline constexpr float kDemoBikeWheelMass = 1.0f;

PhyPartSetRecord DemoTankPartSet();
PhyInfoRecord DemoTankInfo();
bool WriteDemoTankPhy(std::string& bytes);
inline constexpr int kDemoTankWheelsPerSide = 5;
// Every length of the tank (rigid-body units, and its part meshes ten times them) is its first
// small sizes times this: a hull about 9.7 long and 4.4 wide (near 200 by 90 game units), wheels
// of radius 0.88. Its hull weighs 10 and each wheel 1.
inline constexpr float kDemoTankScale = 22.0f;
inline constexpr float kDemoTankHullMass = 10.0f;
inline constexpr float kDemoTankWheelMass = 1.0f;

// "Tank_DemoTank_Track_L" (bLeft) or "_R": one rigid track segment per wheel bone, textured
// "kv_tank_track.dds", with the bones where the wheels stand relative to the hull, in the hull
// mesh's units (ten times the rigid-body units).
[[nodiscard]] PartMeshDesc MakeDemoTankTrack(bool bLeft);

// The part meshes the units are drawn with ("Vehicle\<name>.pkf"), in their parts' frames:
// "FIXED_DemoGun_Base", "_Turret" (with the gunner's seat node "FIXED_DemoGun_Seat") and "_Cannon"
// (with the muzzle node "FIXED_DemoGun_Muzzle"); "MOTORCYCLE_DemoBike_Body" (seat node
// "MOTORCYCLE_DemoBike_Seat") and "_Wheel" for both wheels; "TANK_DemoTank_Body" (the driver's seat
// node "DemoTank_Seat"), "_Wheel" for all ten wheels, "_Turret" (the gunner's "DemoTank_Gunner_Seat")
// and "_Cannon" (the muzzle "DemoTank_Muzzle"). Mount nodes hang from bones of their own names.
[[nodiscard]] PartMeshDesc MakeDemoGunBase();
[[nodiscard]] PartMeshDesc MakeDemoGunTurret();
[[nodiscard]] PartMeshDesc MakeDemoGunCannon();
[[nodiscard]] PartMeshDesc MakeDemoBikeBody();
[[nodiscard]] PartMeshDesc MakeDemoBikeWheel();
[[nodiscard]] PartMeshDesc MakeDemoTankBody();
[[nodiscard]] PartMeshDesc MakeDemoTankWheel();
[[nodiscard]] PartMeshDesc MakeDemoTankTurret();
[[nodiscard]] PartMeshDesc MakeDemoTankCannon();

}  // namespace formats
