// The session and the command sender as the physics glue sees them.
#include "net/commands/GameCommand.h"
#include "net/session/ClientSession.h"
#include "physics/services/GlueGame.h"

bool SessionGlue::HasSession() {
    return g_pClientSession != nullptr;
}

bool SessionGlue::IsObserver() {
    // False also when there is no session; HasSession tells the two cases apart.
    return g_pClientSession != nullptr && g_pClientSession->observer != 0;
}

int SessionGlue::GetOwnSlot() {
    return g_pClientSession != nullptr ? g_pClientSession->ownSlot.slotIndex : -1;
}

void CommandGlue::SendGameCommand(const GameCommandRecord& record) {
    CClientSession* pSession = g_pClientSession;
    // Without a session the command is dropped and the caller is not told.
    if (pSession == nullptr) return;
    GameCommand c;
    // Sender, slot and room come from the session; the record supplies only the type, the command
    // and the six reserve values.
    c.iSenderId = pSession->ownSlot.profile.playerId;
    c.iSlot = pSession->ownSlot.slotIndex;
    c.iRoom = pSession->ownSlot.roomNumber;
    c.iType = record.nType;
    c.iCommand = record.nCommand;
    c.iReserve[0] = record.iReserve0;
    c.iReserve[1] = record.iReserve1;
    // The first two reserve entries are taken, so iValues[0] lands in iReserve[2] and iValues[3]
    // in iReserve[5].
    for (int i = 0; i < 4; ++i) c.iReserve[2 + i] = record.iValues[i];
    (void)pSession->requests.SendGameCommand(&c);
}
