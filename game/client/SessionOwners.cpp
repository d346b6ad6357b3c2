// What the application object and the game keys ask of the session: whether one exists, the
// local player's place in the room, the room's limit, mode and number, the measured round trip,
// and the in-game commands and events they send. Without a session every answer is "none" and
// nothing is sent. Main thread.
#include <cstdint>
#include <cstring>

#include "game/app/AppOwners.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/PeerRecords.h"
#include "net/session/RequestSender.h"
#include "net/session/RoomSlots.h"
#include "physics/services/GlueGame.h"
#include "soldier/services/SoldierSession.h"

namespace {

constexpr int kLeaveCommand = 202;
constexpr int kLockOnEvent = 200;

// Event values by their offset in the whole 48-byte record (the first 8 bytes are the header).
void PutEventWord(GameEventRecord& event, int nOffset, const void* pWord) {
    std::memcpy(event.values + (nOffset - 8), pWord, 4);
}

void PutEventInt(GameEventRecord& event, int nOffset, std::int32_t n) {
    PutEventWord(event, nOffset, &n);
}

void PutEventFloat(GameEventRecord& event, int nOffset, float f) {
    PutEventWord(event, nOffset, &f);
}

}  // namespace

bool Owners::HasSession() {
    return g_pClientSession != nullptr;
}

bool Owners::IsSpectating() {
    return g_pClientSession != nullptr && g_pClientSession->observer != 0;
}

int Owners::GetLocalSlot() {
    return g_pClientSession != nullptr ? g_pClientSession->ownSlot.slotIndex : -1;
}

int Owners::GetRoomPlayerLimit() {
    return g_pClientSession != nullptr ? g_pClientSession->room.playerLimit : 0;
}

int Owners::GetRoomMode() {
    // The room's game mode is the field the room lines carry as its kind (0 and 1 in a room).
    return g_pClientSession != nullptr ? g_pClientSession->room.roomKind : 0;
}

bool Owners::IsRoomCreator() {
    // The session starts with the creator mark clear and no server answer sets it (the room
    // master is a different thing: it moves when players leave), so the creator's extra passes of
    // the keys stay off.
    return false;
}

int Owners::GetRoomNumber() {
    return g_pClientSession != nullptr ? g_pClientSession->ownSlot.roomNumber : -1;
}

bool Owners::IsSlotOccupied(int nSlot) {
    if (nSlot < 0 || nSlot >= kRoomSlots) return false;
    const CRoomPlayerSlot* pSlot = RoomSlotAt(nSlot);
    return pSlot != nullptr && pSlot->slotIndex >= 0;
}

int Owners::GetPingMilliseconds() {
    return g_pClientSession != nullptr ? g_pClientSession->pingMs : 0;
}

int Owners::GetUserLevel() {
    return g_LoginRecord.grade;
}

void Owners::MarkOwnUserRecord() {
    // The field the login answer also fills, with the reset value 1.
    if (g_pClientSession != nullptr) g_pClientSession->ownSlot.statB = 1;
}

void Owners::SendGameCommand(int nCommand, int nParam0, int nParam1) {
    // The keys' commands go out as the soldier's do.
    SoldierSession::SendGameCommand(nCommand, nParam0, nParam1);
}

void Owners::SendLeaveCommand(int nUnit, const int values[4]) {
    GameCommandRecord record;
    record.nCommand = kLeaveCommand;
    record.iReserve0 = nUnit;
    for (int i = 0; i < 4; ++i) record.iValues[i] = values[i];
    CommandGlue::SendGameCommand(record);
}

void Owners::SendLockOnEvent(int nRiderSlot, int nMode, int nWeaponKind, int nItem, const CVector3& vPosition) {
    CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr) return;
    GameEventRecord event;
    event.slotIndex = pSession->ownSlot.slotIndex;
    event.kind = kLockOnEvent;
    PutEventInt(event, 8, nRiderSlot);
    PutEventInt(event, 12, nMode);
    PutEventInt(event, 16, nWeaponKind);
    PutEventInt(event, 20, nItem);
    PutEventFloat(event, 28, vPosition.x);
    PutEventFloat(event, 32, vPosition.y);
    PutEventFloat(event, 36, vPosition.z);
    (void)pSession->requests.SendGameEvent(event);
}
