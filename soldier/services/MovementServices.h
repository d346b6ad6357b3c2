#pragma once
// What the local soldier's movement, its zone tests and its resupply ask of the session and the
// application beyond the soldier list's seams: the own player's hit points, the end-game flag and
// the ladder the soldier climbs. The game defines them; the soldier tests link recording fakes.
// Main thread only.

namespace SoldierSession {

// The hit points (0 full dead .. 1000 full health) of the local player's room slot record; -1
// without a session or an own slot.
[[nodiscard]] int GetOwnHitPoints();
// g_bGameEnded: the end-game handler is ending the game; false without a session.
[[nodiscard]] bool IsGameEnded();

}  // namespace SoldierSession

namespace SoldierApp {

// CGameApp::m_nCurLadder: the index into the level's ladder list (g_Ladders) of the ladder the
// local soldier climbs; -1 (and nothing stored) without the application object.
[[nodiscard]] int GetCurLadder();
void SetCurLadder(int nLadder);

}  // namespace SoldierApp
