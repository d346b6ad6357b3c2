#pragma once
// The handlers the server-packet table registers. Each takes the session, the payload and its
// length and the four values of the delivering connection (see ServerPacketHandler); the result
// goes back to the connection and is not used. Main thread only.

#include <cstdint>

class CClientSession;
struct GameCommand;

// A known opcode whose packet is ignored.
int DoNothing(CClientSession* pSession, const char* pData, int nLength, int nSenderId, int nRoom,
              int nSenderIndex, int nExtra);

// A known in-game command id that has no effect.
int DoNothingCommand(CClientSession* pSession, int nRoom, int16_t nSenderId, int16_t nSenderSlot,
                     GameCommand* pCommand, int nLineNumber);
