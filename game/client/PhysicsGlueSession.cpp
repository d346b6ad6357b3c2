// The session as the physics glue's frame passes see it: the room's teams, friendly-fire rule,
// game mode and nicknames, the channel type, and the unit records and damage reports they send
// through the request sender. Without a session every answer is "none" and nothing is sent.
#include <cstdint>

#include "game/client/PhysicsGlueRecords.h"
#include "net/commands/GameCommandHandlers.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RequestSender.h"
#include "net/session/RoomSlots.h"
#include "physics/services/GlueFrame.h"

bool SessionGlue::IsTeamPlay() {
    // The room's friendly-fire rule is its team-play setting: team-mates do not hurt each other.
    return g_pClientSession != nullptr && g_pClientSession->room.optionC == 1;
}

int SessionGlue::GetGameMode() {
    return g_pClientSession != nullptr ? g_pClientSession->room.roomKind : 0;
}

int SessionGlue::GetSlotTeam(int nSlot) {
    const CRoomPlayerSlot* pSlot = RoomSlotAt(nSlot);
    return pSlot != nullptr ? pSlot->team : -1;
}

const char* SessionGlue::GetSlotNickname(int nSlot) {
    const CRoomPlayerSlot* pSlot = RoomSlotAt(nSlot);
    return pSlot != nullptr ? pSlot->profile.nickname : "";
}

int SessionGlue::GetChannelType() {
    return g_ChannelType;
}

bool SessionGlue::IsTrainingRoom() {
    return g_pClientSession != nullptr && g_pClientSession->offlineMode != 0;
}

void SessionGlue::SendUnitUpdate(const std::uint8_t* pRecord, int nLength) {
    UnitUpdateRecord update;
    if (g_pClientSession == nullptr || !ReadGlueUnitUpdate(pRecord, nLength, &update)) return;
    (void)g_pClientSession->requests.SendUnitUpdate(update);
}

void SessionGlue::SendUnitState(int nUnit, const std::uint8_t (&record)[kUnitStateRecordBytes]) {
    if (g_pClientSession == nullptr) return;
    const UnitStateRecord state = ReadGlueUnitState(record);
    (void)g_pClientSession->requests.SendUnitState(nUnit, &state);
}

void SessionGlue::SendDamage(int nAmount, int nKind, const CVector3& vDirection, float fDepth) {
    if (g_pClientSession == nullptr) return;
    (void)::SendDamage(g_pClientSession, nAmount, nKind, vDirection.x, vDirection.y, vDirection.z, fDepth);
}
