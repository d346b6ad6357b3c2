#pragma once
// The status panels' values read from the game: the viewed soldier and its ammunition, the unit it
// rides with its crew and seat weapons, and the room's round values. The display's frame calls
// these and hands the results to the panels (HudPanelState.h). Main thread only.

class CPhysicUnit;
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
// observes with no soldier viewed (nViewedSlot -1).
void ReadRoundView(int nViewedSlot, CHudRoundView* pOut);

}  // namespace ingame
