// The explosives' view of the physics units (kind, box and vehicle item by unit index) and the
// hit they report, sent as an in-game command through the client session.
#include <cstdio>

#include "game/tables/ItemTable.h"
#include "game/world/ExplosiveWorld.h"
#include "net/commands/GameCommand.h"
#include "net/session/ClientSession.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"

namespace {

constexpr int kVehicleItemKind = 4;

}  // namespace

int ExplosiveWorld::GetUnitCount() {
    return g_pPhysicWorld != nullptr ? g_pPhysicWorld->GetUnitCount() : 0;
}

bool ExplosiveWorld::GetUnit(int nUnit, int* pKind, CBoundBox* pBox, const ItemData** ppItem) {
    const CPhysicUnit* pUnit = g_pPhysicWorld != nullptr ? g_pPhysicWorld->GetUnit(nUnit) : nullptr;
    if (pUnit == nullptr) return false;
    if (pKind != nullptr) *pKind = pUnit->Kind;
    if (pBox != nullptr) {
        float box[6] = {};
        pUnit->GetAABB(box);
        pBox->min = CVector3(box[0], box[1], box[2]);
        pBox->max = CVector3(box[3], box[4], box[5]);
    }
    // The vehicle's row is the one the loader gave the unit its numbers from: found by its name.
    if (ppItem != nullptr) *ppItem = g_ItemTable.FindItemByName(pUnit->UnitName, kVehicleItemKind);
    return true;
}

bool ExplosiveWorld::SendHit(const ExplosiveHit& hit) {
    CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr) return false;
    GameCommand c;
    c.iSenderId = pSession->ownSlot.profile.playerId;
    c.iSlot = pSession->ownSlot.slotIndex;
    c.iRoom = pSession->ownSlot.roomNumber;
    c.iType = kGameCommandInGame;
    c.iCommand = hit.command;
    c.bExtended = 1;
    c.iReserve[0] = 1;  // the hit flag
    c.iReserve[1] = hit.target;
    c.iReserve[2] = hit.attacker;
    c.iReserve[3] = hit.weaponIndex;
    // The handler finds the weapon by its code and this index.
    c.iReserve[5] = hit.weaponIndex;
    c.iExtra[0] = 1;  // area damage
    c.iExtra[1] = hit.damage;
    c.fExtra[0] = hit.position.x;
    c.fExtra[1] = hit.position.y;
    c.fExtra[2] = hit.position.z;
    std::snprintf(c.szText, sizeof c.szText, "%s", hit.szCode != nullptr ? hit.szCode : "");
    return pSession->requests.SendGameCommand(&c);
}
