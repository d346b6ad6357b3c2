#pragma once
// The lobby server's own room commands (type 1 of the relayed command record). Main thread only.
class CClientSession;
struct GameCommand;

// By iCommand: 4 the game starts (the map of iReserve0 is loaded), 9 the game is over (back to
// the room lobby with the room's rules reset). Other commands change nothing here.
void StartRoomGame(CClientSession* pSession, const GameCommand& command);
