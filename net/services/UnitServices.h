#pragma once
// What the in-game command handlers ask of the physics world's units, by unit index: kind, name,
// bounds and health, seats and riders, turrets, engine sounds, respawn and destruction, and the
// ragdoll pool. net/units defines these over CPhysicWorld, CPhysicUnit and the physics glue, and
// the command tests link a recording fake world.
//
// Every call takes any index: an index without a unit answers "none" (-1, false, null) and
// changes nothing. Main thread only.
#include "engine/math/BoundBox.h"
#include "engine/math/Vector3.h"

class CPhysicUnit;
struct ItemData;

namespace Physic {

constexpr int kUnitSeats = 11;    // seats 0 to 10; 0 is the driver's
constexpr int kSeatEmpty = -100;  // rider value of an empty seat
constexpr int kTurretValues = 4;

// Units of the world in order.
[[nodiscard]] int GetUnitCount();
// The unit object at the index, which a soldier keeps as its ridden unit or its ragdoll; null
// without a unit. Not owned.
[[nodiscard]] CPhysicUnit* GetUnit(int nUnit);
// The unit's kind (0 to 10); -1 when there is no unit at the index.
[[nodiscard]] int GetUnitKind(int nUnit);
// The unit's name (its physics file's target); null without a unit.
[[nodiscard]] const char* GetUnitName(int nUnit);
// The unit's bounding box in game units.
[[nodiscard]] bool GetUnitBounds(int nUnit, CBoundBox* pBox);
// The bounds of the unit's body (where an alighting soldier's ground height comes from).
[[nodiscard]] bool GetBodyBounds(int nUnit, CBoundBox* pBox);
// The unit's forward axis turned by its orientation.
[[nodiscard]] bool GetForward(int nUnit, CVector3* pForward);
// Health: current and maximum hit points and their quotient.
[[nodiscard]] float GetHealthFraction(int nUnit);
void SetHealthFraction(int nUnit, float fFraction);
void SetHealth(int nUnit, int nHealth, int nMaximum);
void SetMaxHealth(int nUnit, int nMaximum);
// The index of the unit the local player rides (Physic::GetLocalPlayerUnit), -1 none.
[[nodiscard]] int GetLocalPlayerUnitIndex();
// CPhysicUnit::ApplyHitForce along the direction.
void ApplyHitForce(int nUnit, const CVector3& vForce);
// ApplyVehicleData with the vehicle's item, the virtual Respawn, and CPhysicUnit::Destroy.
void ApplyVehicleData(int nUnit, const ItemData* pVehicle);
void Respawn(int nUnit);
void Destroy(int nUnit, bool bQuiet);

// Seats. The rider is a slot index, kSeatEmpty, or the complement of the slot that left.
void SetSeatRider(int nUnit, int nSeat, int nRider, int nLineNumber);
[[nodiscard]] int GetSeatRider(int nUnit, int nSeat);
void SetSeatTurret(int nUnit, int nSeat, const int (&values)[kTurretValues]);
// The four turret values of the seat's weapon part; false when the seat has none.
[[nodiscard]] bool GetSeatTurret(int nUnit, int nSeat, int (&values)[kTurretValues]);
// The kind of the seat's ride record (CPhysicUnit::GetRideSeat); -1 when the seat has none.
[[nodiscard]] int GetRideSeatKind(int nUnit, int nSeat);
[[nodiscard]] int GetRiderCount(int nUnit);
[[nodiscard]] int GetControllerSlot(int nUnit);
// Whether this client simulates the unit, and switching its bodies on or off.
[[nodiscard]] bool IsDrivenHere(int nUnit);
void EnableBodies(int nUnit, bool bOn);
// The local player's seat on the unit (-1 none), whether the unit is ridden locally, and the view
// mode with the seat.
void SetLocalSeat(int nUnit, int nSeat);
void SetLocallyRidden(int nUnit, bool bRidden);
void SetViewMode(int nUnit, int nMode, int nSeat);
// Places the soldier of the slot at the unit's exit point.
void AlightSoldier(int nUnit, int nSlot);
// Marks the unit's resting state as owed: once it comes to rest, the client that drove it last
// reports where it stands.
void MarkStatePending(int nUnit);
// CVehicleSound::Start and Stop of the object spawn's engine sound, for the unit.
void StartEngineSound(int nSpawn, int nUnit);
void StopEngineSound(int nSpawn);

// The ragdoll pool: lends the slot's ragdoll (its unit index, -1 when none is free), counts the
// active ones, and pushes every part of one.
[[nodiscard]] int ActivateRagDoll(int nSlot);
[[nodiscard]] int CountActiveRagDolls();
void AddForceToAllParts(int nRagdoll, const CVector3& vForce);

}  // namespace Physic
