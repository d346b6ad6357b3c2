#pragma once
// The lobby server's own room commands (type 1 of the relayed command record). Main thread only.
class CClientSession;
struct GameCommand;

// By iCommand: 4 the game starts (the map of iReserve0 is loaded); with the level loaded, 5 the
// round starts (in the objective channel: the own respawn at the own team's control point) or,
// in other channels, is over, and 6 the round ends (the losing side's soldiers die); 9 the game
// is over (back to the room lobby with the room's rules reset). Other commands change nothing.
void StartRoomGame(CClientSession* pSession, const GameCommand& command);

// The first control point of LevelData::ControlPoints owned by the team; -1 when none is.
int FirstControlPointOfTeam(int nTeam);
// The own respawn command (DO_PLAYER_REGEN) at a random one of the player spawns linked to
// control point nArea, with the equipment grid's branch and its first weapon. Nothing is sent
// without the point or with no (or more than 32) spawns.
void SendOwnRespawn(CClientSession& session, int nArea);
