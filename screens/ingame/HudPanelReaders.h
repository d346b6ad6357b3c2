#pragma once
// The status panels' values read from the game: the viewed soldier and its ammunition, the unit it
// rides with its crew and seat weapons, and the room's round values. The display's frame calls
// these and hands the results to the panels (HudPanelState.h). Main thread only.

class CPhysicUnit;
struct CHudMissionState;
struct CHudRoundView;
struct CHudSoldierView;
struct CHudVehicleView;

namespace ingame {

// The soldier the player looks through, as its weapon in hand and stance (CChar::m_nWeaponInHand
// and m_nStance; -1 and 0 without a soldier), and the room slot it shows (-1 none): the weapon with
// the ammunition record's rounds and spare magazines (SoldierWorld::GetAmmunition; no record, no
// counts and no name), the slot's health and branch with a session, and the local stamina.
void ReadSoldierView(int nWeaponInHand, int nStance, int nViewedSlot, CHudSoldierView* pOut);
// The ridden unit (null: none) and the rider's seat: the vehicle record found by the unit's name
// among the vehicles (kind 4; none: no unit), its number and hit points, the riders of the first
// five seats with their experience and nicknames, and the seat's two weapons (the seat's weapon
// body by name for counts, capacities and readiness, the item table's seat weapon for the type
// letter; a weapon without an item row counts as type 'A' and draws nothing).
void ReadVehicleView(const CPhysicUnit* pUnit, int nSeat, CHudVehicleView* pOut);
// The session's room: channel type, room kind, the own slot's team half, the teams' scores and won
// rounds, the rounds of the match and the current round; bObservingNoSoldier when the player
// observes with no soldier viewed (nViewedSlot -1). Room kind 1's counters are the room's two
// counters (teamStats 0 and 1) and the own slot's kills; room kind 4's objective clock is the
// room's time setting in minutes, the HUD's second game value (the round-time line's value, none
// counts as 0) and the side of the room slot whose holder value the control device keeps (-1 when
// no player slot holds it).
void ReadRoundView(int nViewedSlot, CHudRoundView* pOut);
// The mission panel's values, each frame: the mission counter is the HUD's bomb seconds (the
// mission bomb's clock: its alarm starts below 60 s and it goes off at 1 s, the two ends of the
// panel's last-minute clock); the current control point is the capture zone the local soldier
// stands in (nCaptureZone, -1 none; the zone tests' values, handed in by the display's frame),
// taken once its owner is the own slot's team; the capture runs while the soldier stands in that
// zone (bInCaptureZone), the zone is a point of the level, a local soldier exists and the ready
// banner is hidden; the side is the own slot's team half and the soldier's state its move state
// (nSoldierMove). The values the panel keeps (its tick, fade and progress) are left as they are.
void ReadMissionState(int nCaptureZone, bool bInCaptureZone, bool bLocalSoldier, int nSoldierMove,
                      CHudMissionState* pMission);

}  // namespace ingame
