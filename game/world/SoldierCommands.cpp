// The in-game commands of the soldier actions, sent through the session's request sender. Apart
// from the other soldier seams: sending pulls in the command sender, which the tests of the game
// keys do without. Main thread only.
#include "net/commands/GameCommand.h"
#include "net/session/ClientSession.h"
#include "soldier/services/SoldierSession.h"

void SoldierSession::SendGameCommand(int nCommand, int nReserve0, int nReserve1) {
    CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr) return;
    GameCommand c;
    c.iSenderId = pSession->ownSlot.profile.playerId;
    c.iSlot = pSession->ownSlot.slotIndex;
    c.iRoom = pSession->ownSlot.roomNumber;
    c.iType = kGameCommandInGame;
    c.iCommand = nCommand;
    c.iReserve[0] = nReserve0;
    c.iReserve[1] = nReserve1;
    (void)pSession->requests.SendGameCommand(&c);
}
