#pragma once
// The room state that the lobby server keeps while a game runs: the snapshot for a late joiner,
// the round clock with the respawn timing and the bomb timer, health values and the events of
// placed explosives. Each does nothing unless the level is loaded and the physics world exists.
// Each takes the session, the text after the opcode (already in the session's receiving line
// record) and the connection's values; the result is not used. Main thread only.
class CClientSession;

// 0x7510 (DO_GDATA_INFO): control points, players, observers and units. A control point count
// other than the level's applies the players and observers only.
int HandleGameDataInfo(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                       int nSenderIndex, int nExtra);
// 0x7540: the round clock (respawn countdown and the own respawn), the bomb timer and the team
// values.
int HandleRoundTimes(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                     int nSenderIndex, int nExtra);
// 0x7541: the players' health, seats and the units' health values.
int HandleHealthState(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
                      int nSenderIndex, int nExtra);
// 0x7520: BOMB_LAY, BOMB_EXPLODE and BOMB_REMOVE of a player's explosive or the mission bomb.
int HandleBomb(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
               int nSenderIndex, int nExtra);
