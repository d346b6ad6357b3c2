#pragma once
// Unit synchronisation in a network game: which client reports which unit, the unit update record
// of peer command 0x3201 (movement, wheels, the local seat's turret and fire), the 68-byte unit
// state record of request 0x7511 (the resting state late joiners get), and the damage reports of
// drowning, overturned, beached and colliding units (in-game command 500, kind 12). Nothing is
// sent without a session. Main thread only.
#include <cstdint>

// The timers, in seconds; each keeps its remainder past its period.
extern float g_fUnitDrownTime;      // period 1 s
extern float g_fUnitOverturnTime;   // period 1 s
extern float g_fUnitUpdateTime;     // period g_fSendStateInterval
extern float g_fUnitCollisionTime;  // period 0.3 s

namespace Physic {

// Longest unit update record: header, pose, wheel block with 18 wheels, seat block.
inline constexpr int kUnitUpdateRecordMaxBytes = 12 + 36 + 4 + 18 + 8;

// The per-frame decisions: pending resting states, drowning and overturn damage once a second,
// the collision impacts summed, movement updates at the state interval, at most one collision
// report per 0.3 s. 1, or 0 without a session or world.
std::int32_t UpdateUnitSync();
// Builds the unit's update record (little-endian): the pose block with the wheels when bWithPose,
// the local seat's block when bWithSeat and that seat has a weapon body (its fire bits are
// cleared once copied), and sends it. Returns the record's length; 0, nothing sent, without a
// session, world or unit.
std::int32_t SendUnitUpdate(std::int32_t nUnit, bool bWithPose, bool bWithSeat);
// Sends the unit's 68-byte state record; nothing without a session, world or unit.
void SendUnitState(std::int32_t nUnit);
// Reports damage of the unit: nAmount with divisor 1, or for nAmount 0 the whole collision-damage
// accumulator with the vehicle's divisor once it reaches four times it (20 without a vehicle
// item; a divisor of 0 always reports). True when the command left.
bool SendUnitDamage(std::int32_t nUnit, std::int32_t nAmount);

}  // namespace Physic
