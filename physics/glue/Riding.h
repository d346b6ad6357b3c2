#pragma once
// The local player's life in a vehicle: getting out on free ground next to the unit, and moving
// to another seat of the same unit with the number keys. Main thread only.
class CChar;
class CPhysicUnit;

namespace Physic {

// Puts the soldier who leaves the unit on free ground: a destroyed unit's box centre; above a
// FIXED unit; else the unit's exit node ("Bone_Alight_Back" while the throttle is 0 or more,
// "Bone_Alight_Front" while it is negative, "Bone_Align" when that is missing) when a standing
// soldier fits there; else in front of, behind or beside the box; else the box centre untested.
// Nothing for a null unit or soldier.
void AlightSoldier(CPhysicUnit* pUnit, CChar* pChar);
// Moves the local player to the seat whose number key ('1' + seat) is held, the lowest such seat
// that is not the current one. Nothing for an observer, without a local unit, or while the
// text-input method has an active edit box. Online the move is asked of the server (in-game
// command 201 with the left seat's four round counts); offline it happens at once. Either way the
// camera's head-look angles are reset.
void ChangeSeatByKey();

}  // namespace Physic
