#pragma once
// Hands a relayed in-game command to its row of the session's command table. Main thread only.
#include <cstdint>

class CClientSession;
struct GameCommand;

// Finds the record's iCommand in the session's CGameCommandTable and calls its row with the
// session, the room, the sender's user id and slot (16 bits each), the record and the line
// number. An id the table lacks is dropped without any effect (-1); otherwise the handler's
// result.
int DispatchGameCommand(CClientSession* pSession, int nRoom, int16_t nSenderId, int16_t nSenderSlot,
                        GameCommand* pCommand, int nLineNumber);
