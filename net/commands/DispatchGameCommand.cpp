/*
 * Looks up the record's command id in the session's table and calls the matching row; a null
 * session, a null record or an unknown id gives -1 and runs nothing.
 */
#include "net/commands/DispatchGameCommand.h"

#include "net/commands/GameCommand.h"
#include "net/session/ClientSession.h"

int DispatchGameCommand(CClientSession* pSession, int nRoom, int16_t nSenderId, int16_t nSenderSlot,
                        GameCommand* pCommand, int nLineNumber) {
    if (pSession == nullptr || pCommand == nullptr) return -1;
    const int nRow = pSession->gameCommands.Find(pCommand->iCommand);
    if (nRow < 0) return -1;
    return pSession->gameCommands.Call(nRow, pSession, nRoom, nSenderId, nSenderSlot, pCommand, nLineNumber);
}
