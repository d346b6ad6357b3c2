// The explosives' view of the client session: whether one exists, the teams of the room's slots,
// and the bomb events it sends.
#include "game/world/ExplosiveWorld.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomSlots.h"

bool ExplosiveWorld::HasSession() {
    return g_pClientSession != nullptr;
}

int ExplosiveWorld::GetSlotTeam(int nSlot) {
    const CRoomPlayerSlot* pSlot = RoomSlotAt(nSlot);
    return pSlot ? pSlot->team : -1;
}

int ExplosiveWorld::GetOwnTeam() {
    return g_pClientSession ? OwnRoomTeam(*g_pClientSession) : -1;
}

bool ExplosiveWorld::SendBombEvent(const BombEventRecord& event) {
    return g_pClientSession && g_pClientSession->requests.SendBombEvent(&event);
}
