// The shot manager's damage reports as the session sends them: the in-game command with the local
// player's sender fields, and the protection class of a room slot's game state. Main thread only.
#include <cstring>

#include "net/commands/GameCommand.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomSlots.h"
#include "soldier/services/DamageReportServices.h"

void SoldierSession::SendDamageCommand(const DamageCommandRecord& record) {
    CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr) return;
    GameCommand c;
    c.iSenderId = pSession->ownSlot.profile.playerId;
    c.iRoom = pSession->ownSlot.roomNumber;
    c.iSlot = pSession->ownSlot.slotIndex;
    c.iType = kGameCommandInGame;
    c.iCommand = record.nCommand;
    c.bFlag = 0;
    c.bExtended = 1;
    for (int i = 0; i < 8; ++i) c.iReserve[i] = record.iReserve[i];
    for (int i = 0; i < 4; ++i) c.iExtra[i] = record.iExtra[i];
    for (int i = 0; i < 8; ++i) c.fExtra[i] = record.fExtra[i];
    static_assert(sizeof c.szText == sizeof record.szText);
    std::memcpy(c.szText, record.szText, sizeof c.szText);
    c.szText[sizeof c.szText - 1] = '\0';
    (void)pSession->requests.SendGameCommand(&c);
}

int SoldierSession::GetSlotProtectionClass(int nSlot) {
    if (g_pClientSession == nullptr) return -1;
    const CRoomPlayerSlot* pSlot = RoomSlotAt(nSlot);  // null outside 0..31
    return pSlot != nullptr ? pSlot->latencyClass : -1;
}
