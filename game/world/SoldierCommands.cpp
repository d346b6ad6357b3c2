// The in-game commands of the soldier actions and the firing code's records, sent as the physics glue sends its own (the
// session's request sender, with the local player's header). Apart from the other soldier seams:
// sending pulls in the command sender, which the tests of the game keys do without. Main thread
// only.

#include "game/world/FiringRecords.h"
#include "net/commands/GameCommand.h"
#include "net/session/ClientSession.h"
#include "net/session/PeerRecords.h"
#include "net/session/RequestSender.h"
#include "physics/services/GlueGame.h"
#include "soldier/services/FiringServices.h"
#include "soldier/services/SoldierSession.h"

void SoldierSession::SendGameCommand(int nCommand, int nReserve0, int nReserve1) {
    GameCommandRecord record;
    record.nCommand = nCommand;
    record.iReserve0 = nReserve0;
    record.iReserve1 = nReserve1;
    CommandGlue::SendGameCommand(record);
}

ShotRecord FiringRecords::ToShotRecord(const SoldierSession::WeaponFireRecord& record) {
    ShotRecord shot;  // every field written below: nothing of a received record goes out
    shot.weapon = record.weapon;
    shot.shot = record.mode;
    for (int i = 0; i < 3; ++i) {
        shot.origin[i] = record.position[i];
        shot.direction[i] = record.direction[i];
    }
    shot.targetSpawn = record.lockOnTarget;
    shot.fireVariant = record.fireVariant;
    return shot;
}

BombEventRecord FiringRecords::ToBombEvent(const SoldierSession::ChargeRecord& record) {
    BombEventRecord event;
    event.ownerSlot = record.senderSlot;
    event.action = record.action;
    event.explosiveKind = record.kind;
    event.weaponSlot = record.target;
    event.number = record.weapon;
    for (int i = 0; i < 3; ++i) {
        event.position[i] = record.position[i];
        event.further[i] = record.direction[i];
    }
    return event;
}

void SoldierSession::SendWeaponFire(const WeaponFireRecord& record) {
    if (g_pClientSession != nullptr) (void)g_pClientSession->requests.SendWeaponFire(FiringRecords::ToShotRecord(record));
}

void SoldierSession::SendBombEvent(const ChargeRecord& record) {
    if (g_pClientSession == nullptr) return;
    const BombEventRecord event = FiringRecords::ToBombEvent(record);
    (void)g_pClientSession->requests.SendBombEvent(&event);
}

