/*
 * Defines the fixed player and room tables and resets records by assigning a freshly constructed
 * one, so the default member initialisers in the header are the reset values.
 */
#include "net/session/RoomRecords.h"

#include "net/session/ClientSession.h"

CRoomPlayerSlot g_RoomSlots[kRoomSlots];
CRoomPlayerSlot g_ObserverSlots[kObserverSlots];
CRoomPlayerSlot g_UserListRows[kUserListRows];
CRoomInfo g_RoomListRows[kRoomListRows];

void ResetSlot(CRoomPlayerSlot& slot) {
    // Saved first because the assignment below overwrites the whole slot, this value included.
    const int nKept = slot.statKept;
    slot = CRoomPlayerSlot{};
    slot.statKept = nKept;
}

void ResetRoundStats(CRoundStats& stats) {
    stats = CRoundStats{};
}

void ResetAllSlots(CClientSession* pSession) {
    for (CRoomPlayerSlot& slot : g_RoomSlots) ResetSlot(slot);
    for (CRoomPlayerSlot& slot : g_ObserverSlots) ResetSlot(slot);
    if (pSession == nullptr) return;
    pSession->peers.ClearPeers();
    ResetRoundStats(pSession->ownSlot.roundStats);
}

void ResetRoomInfo(CRoomInfo& room) {
    room = CRoomInfo{};
}
