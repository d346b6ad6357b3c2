#pragma once
// The zone tests of the local soldier's movement: the bomb site it stands in and the control point
// it captures. Each runs once per frame with the soldier's position and publishes its result in
// the zone values of soldier/services/LocalControlValues.h. Main thread only.
#include <cstdint>

class CVector3;

// The bomb site (objective zone) the soldier stands in: attackers (team 0) take the first unplanted
// site while no site is planted, defenders (team 1) the first planted one. A zone whose progress
// passes 10 is finished (effect 109 plays). The zone index, -1 after leaving or finishing a zone,
// 0 when the test did not run (without a session or while the game is being ended).
std::int16_t UpdateObjectiveZone(const CVector3& vPosition);
// The control point the soldier captures (game mode 4: the control device within 200), its timer
// counted up by the frame time; in-game command 156 reports a capture when the timer passes the
// point's time, and game event 800 each change of zone or in-zone flag. g_nCaptureZone, or 0 when
// the test did not run (without a session or in channel type 1).
std::int16_t UpdateCaptureZone(const CVector3& vPosition);
