#include "net/handlers/RoomFields.h"

#include "net/session/RoomSlots.h"

#include <kv/winsock/WinSock.h>

void ReadRoomAfterNumber(CLineFields& in, CRoomInfo& room) {
    room.roomValue = in.Int();
    room.roomState = in.Int();
    room.masterSlot = in.Int();
    in.Text(room.title);
    room.locked = in.Int() == 1 ? 1 : 0;
    room.playerLimit = in.Int();
    room.roomExtra = in.Int();
    room.mapIndex = in.Int();
    room.ruleA = in.Int();
    room.ruleB = in.Int();
    room.ruleC = in.Int();
    room.roomKind = in.Int();
    room.mode = in.Int();
    room.roomFlag = in.Int() != 0 ? 1 : 0;
    room.optionB = in.Int();
    room.optionFlag = in.Int() == 1 ? 1 : 0;
    room.optionC = in.Int();
    room.clanMatchId = in.Int64();
}

bool RegisterObserver(CClientSession& session, int nObserver, int nPlayerId, unsigned nPublic,
                      int16_t nPublicPort, unsigned nPrivate, int16_t nPrivatePort) {
    if (nObserver < 0 || nObserver >= kObserverSlots) return false;
    const int nIndex = nObserver + kRoomSlots;
    CRoomPlayerSlot* pSlot = RoomSlotAt(nIndex);
    if (pSlot == nullptr) return false;
    pSlot->slotIndex = nIndex;
    pSlot->peer.publicAddress.sin_addr.s_addr = winsock::htonl(nPublic);
    pSlot->peer.publicAddress.sin_port = winsock::htons(static_cast<winsock::u_short>(nPublicPort));
    pSlot->peer.privateAddress.sin_addr.s_addr = winsock::htonl(nPrivate);
    pSlot->peer.privateAddress.sin_port = winsock::htons(static_cast<winsock::u_short>(nPrivatePort));
    (void)SetPeerSlot(&session, nPlayerId, session.ownSlot.roomNumber, nIndex, 2);
    return true;
}
