#pragma once
// The lobby server's own room commands (type 1 of the relayed command record). Main thread only.
class CClientSession;
struct GameCommand;

// By iCommand: 4 the game starts (the map of iReserve0 is loaded); with the level loaded, 5 the
// round starts (in the objective channel: the own respawn at the own team's control point) or,
// in other channels, is over, and 6 the round ends (the losing side's soldiers die); 9 the game
// is over (back to the room lobby with the room's rules reset). Other commands change nothing.
void StartRoomGame(CClientSession* pSession, const GameCommand& command);
