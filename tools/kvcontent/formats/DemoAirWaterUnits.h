#pragma once
// The demo aeroplane, helicopter and boat: their ".phy" part sets and info blocks and the part
// meshes and info models they are drawn and bound with. Like the demo car, every body's local x
// axis points up and its local y forward; rigid-body units are a tenth of the part meshes' units.
#include <string>

#include "tools/kvcontent/formats/AnimWriter.h"
#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "tools/kvcontent/formats/PartMeshWriter.h"
#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace formats {

// "AIRPLANE_DemoPlane": a capsule body, a steered nose wheel and two main wheels (steer word 1),
// one driving seat; two wings with ailerons (mouse x), an elevator (mouse y), a rudder (A and D)
// and one engine on W and S, bound to the nodes of "AIRPLANE_DemoPlane_Body_Info.ase".
PhyPartSetRecord DemoPlanePartSet();
PhyInfoRecord DemoPlaneInfo();
bool WriteDemoPlanePhy(std::string& bytes);
// "AIRPLANE_DemoPlane_Body.pkf": the fuselage with its gear legs on the bones "Bone_Gear_Nose",
// "Bone_Gear_L" and "Bone_Gear_R", which the body's play-once animation folds up over 1 s.
PartMeshDesc MakeDemoPlaneBody();
PartMeshDesc MakeDemoPlaneWheel();
AseSceneDesc MakeDemoPlaneInfoAse();

// "HEL_DemoHeli": a capsule body about 180 game units long and two skids on held wheel joints,
// one driving seat; the collective limits kDemoHeliMaxCollective and 0, its rate and return rate
// below.
PhyPartSetRecord DemoHeliPartSet();
PhyInfoRecord DemoHeliInfo();
bool WriteDemoHeliPhy(std::string& bytes);
// "HEL_DemoHeli_Body.pkf": the cabin, the rotors "HEL_DemoHeli_Fprofel_rot01" and
// "_Bprofel_rot01" with their blur discs "_rot02" on the bones "Bone_Fprofel_rot01" and
// "Bone_Bprofel_rot01", and the rotor shadows "SHADOW_Fprofel_rot01" and "SHADOW_Bprofel_rot01".
PartMeshDesc MakeDemoHeliBody();
PartMeshDesc MakeDemoHeliSkid();
AseSceneDesc MakeDemoHeliInfoAse();

// "BOAT_DemoBoat": one box hull and one driving seat, four buoyancy spheres, a propeller that
// pushes only under water, a rudder on A and D and a keel.
PhyPartSetRecord DemoBoatPartSet();
PhyInfoRecord DemoBoatInfo();
bool WriteDemoBoatPhy(std::string& bytes);
PartMeshDesc MakeDemoBoatBody();
AseSceneDesc MakeDemoBoatInfoAse();

// The part masses before the info block's factor (1 at its mass scale of 68).
inline constexpr float kDemoPlaneBodyMass = 3.0f;
inline constexpr float kDemoHeliBodyMass = 30.0f;
inline constexpr float kDemoBoatBodyMass = 3.0f;
// The helicopter's sizes over those of its first tuning (its mass stayed), its highest collective
// and its air drag.
inline constexpr float kDemoHeliScale = 20.0f;
inline constexpr float kDemoHeliMaxCollective = 1.5f;
inline constexpr float kDemoHeliCollectiveRate = 0.5f;    // per second on W and S
inline constexpr float kDemoHeliCollectiveReturn = 1.0f;  // per second towards 1 (or 0 unmanned)
inline constexpr float kDemoHeliAirDrag = 12.0f;
// The aeroplane's sizes over those of its first tuning (its mass stayed): a fuselage about 230
// game units long under wings about 280 across.
inline constexpr float kDemoPlaneScale = 20.0f;
// The demo aeroplane's full engine value, its cruise speed (the speed the base unit reports, about
// km/h: some 650 game units a second) at which it flies level hands-off and leaves the ground, and
// the engine value that holds it there.
inline constexpr float kDemoPlaneFullThrust = 17.0f;
inline constexpr float kDemoPlaneCruiseSpeed = 100.0f;
inline constexpr float kDemoPlaneCruiseThrust = 4.0f;
// The boat's sizes over those of its first tuning: a hull about 120 game units long and 48 wide.
inline constexpr float kDemoBoatScale = 12.0f;
inline constexpr float kDemoBoatFloaterRadius = 0.05f * kDemoBoatScale;
// The boat's propeller at full, its drag in the water and the areas of its rudder and keel.
inline constexpr float kDemoBoatFullThrust = 8.0f;
inline constexpr float kDemoBoatWaterDrag = 0.5f;
inline constexpr float kDemoBoatRudderArea = 3.0f;
inline constexpr float kDemoBoatKeelArea = 6.0f;

}  // namespace formats
