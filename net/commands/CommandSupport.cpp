/*
 * Gives the command handlers their guards, lookups and small random effects, computed from global
 * state at the moment of the call. Lookups that find nothing answer with null, 0 or -1, so a
 * handler tests the result instead of repeating the range check. The spawn functions work as a
 * pair: ChooseSpawnArea settles the area in RoomServices, and RandomSpawnOfChosenArea then draws a
 * point from it. The random helpers all draw on kv_rand, so an added call shifts the draws that
 * follow it.
 */
#include "net/commands/CommandSupport.h"

#include "Collision/scene/SceneHirerachyTree.h"
#include "Collision/scene/SceneItem.h"
#include "engine/script/Script.h"
#include "game/leveldata/LevelData.h"
#include "game/leveldata/LevelFlags.h"
#include "game/tables/ItemTable.h"
#include "net/commands/GameCommand.h"
#include "net/services/CommandServices.h"
#include "net/services/RoomServices.h"
#include "net/services/UnitServices.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/DamageEffect.h"
#include "soldier/chars/Char.h"
#include "ui/console/Console.h"

#include <kv/crt/Rand.h>

#include <cmath>
#include <cstdio>

namespace CommandSupport {

bool IsWorldReady() {
    // The level flag is tested first, and with acquire order, so that what a releasing store
    // published before it is visible to the tests after it.
    return g_bLevelLoaded.load(std::memory_order_acquire) != 0 && g_pPhysicWorld != nullptr &&
           CharData::IsHandleAllocated();
}

bool IsPlayerSlot(int nSlot) {
    return nSlot >= 0 && nSlot < kRoomSlots;
}

CRoomPlayerSlot* PlayerSlot(int nSlot) {
    return IsPlayerSlot(nSlot) ? &g_RoomSlots[nSlot] : nullptr;
}

int OwnSlot(const CClientSession& session) {
    return session.ownSlot.slotIndex;
}

// Fills only the address part of the record; the reserves, extras and text are the caller's to
// set.
GameCommand OwnCommand(const CClientSession& session, int nCommand) {
    GameCommand c;
    c.iSenderId = session.ownSlot.profile.playerId;
    c.iSlot = OwnSlot(session);
    c.iRoom = session.ownSlot.roomNumber;
    c.iType = kGameCommandInGame;
    c.iCommand = nCommand;
    return c;
}

int Viewer(const CClientSession& session) {
    return session.observer != 0 ? CharData::GetLocalCharIndex() : OwnSlot(session);
}

// A draw of KV_RAND_MAX gives exactly 1, so a result scaled to an index would need a clamp.
float Rand01() {
    return static_cast<float>(kv_rand()) / static_cast<float>(KV_RAND_MAX);
}

float RandSign() {
    return kv_rand() % 2 == 0 ? 1.0f : -1.0f;
}

// Reads the result the tree kept from its last query, so call it directly after the trace, before
// another query replaces it.
bool HitTakesMarks() {
    const CSceneHirerachyTree* pTree = g_pSceneTree;
    if (pTree == nullptr || !pTree->m_bHit || pTree->m_pHitItem == nullptr) return false;
    const std::int32_t nKind = pTree->m_pHitItem->kind;
    return nKind == CSceneItem::kKindStandardMesh || nKind == CSceneItem::kKindTerrainCell;
}

bool IsFinite(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// n is not checked: fExtra holds eight floats, so n must be 0 to 5.
CVector3 ExtraVector(const GameCommand& command, int n) {
    return {command.fExtra[n], command.fExtra[n + 1], command.fExtra[n + 2]};
}

const ItemData* VehicleOf(int nUnit) {
    const char* szName = Physic::GetUnitName(nUnit);
    return szName != nullptr ? g_ItemTable.FindItemByName(szName, 4) : nullptr;
}

// Accepts null, so it can take VehicleOf's result directly. Callers must test for 0 before
// dividing by it.
int VehicleMaxHealth(const ItemData* pVehicle) {
    const ItemWeaponData* pWeapon = pVehicle != nullptr ? pVehicle->GetWeapon() : nullptr;
    return pWeapon != nullptr ? pWeapon->Params[1] : 0;
}

const ItemData* AmmoEntryItem(const ItemData* pWeapon, int nEntry, int nGroup) {
    const ItemVehicleData* pData = pWeapon != nullptr ? pWeapon->GetVehicle() : nullptr;
    if (pData == nullptr || (nGroup != 0 && nGroup != 1)) return nullptr;
    // SeatCount comes from the item data, so the index is also held below the fixed kVehicleSeats
    // in case the count is larger.
    if (nEntry < 0 || nEntry >= pData->SeatCount || nEntry >= kVehicleSeats) return nullptr;
    const SeatWeapon& entry = pData->SeatWeapons[nEntry][nGroup];
    return entry.Valid ? g_ItemTable.FindItem(entry.Code) : nullptr;
}

const char* Text(const char* szId, char (&szOut)[256]) {
    // The copy lets the text outlive the string GetScriptString returned; anything past 255
    // characters is cut. Two texts used in one expression need two buffers.
    std::snprintf(szOut, sizeof szOut, "%s", GetScriptString(szId).c_str());
    return szOut;
}

void AddHitShakes() {
    for (int nKind : {2, 1}) {
        // Each kind gets its own draw: 0.5 gives a strength of 0.375 and an amplitude of plus or
        // minus 15.
        const float s = 0.3f + 0.15f * Rand01();
        CommandGame::AddCameraShake(nKind, s, 40.0f * s * RandSign(), 0.1f, 0.0f);
    }
}

}  // namespace CommandSupport

namespace CommandSupport {

void ShowHitDirection(const CVector3& vSoldier, const CVector3& vFrom) {
    const CVector3 d = vFrom.Subtract(vSoldier);
    // One NaN or infinite component drops the indicator altogether.
    if (IsFinite(d)) g_DamageEffect.ShowHitDirection(d.x, d.y, d.z);
}

void ReportDropped(int nCommand, int nSenderSlot) {
    if (g_pConsole == nullptr) return;
    char szLine[128];
    std::snprintf(szLine, sizeof szLine, "command %d from slot %d names another member: dropped", nCommand,
                  nSenderSlot);
    (void)g_pConsole->AddLine(szLine, true);
}

}  // namespace CommandSupport

namespace CommandSupport {

void ChooseSpawnArea(int nTeam, bool bAnyPoint) {
    // An earlier choice stands, even when its point now belongs to another team.
    if (RoomServices::GetChosenSpawnArea() >= 0) return;
    const auto& points = LevelData::ControlPoints;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Null entries are skipped. When no point matches, the choice stays unset.
        if (points[i] == nullptr || !(bAnyPoint || points[i]->team == nTeam)) continue;
        RoomServices::SetChosenSpawnArea(static_cast<int>(i));
        return;
    }
}

int RandomSpawnOfChosenArea() {
    const int nArea = RoomServices::GetChosenSpawnArea();
    const auto& points = LevelData::ControlPoints;
    if (nArea < 0 || nArea >= static_cast<int>(points.size()) || points[nArea] == nullptr) return -1;
    const auto& spawns = points[nArea]->spawns;
    const int nCount = static_cast<int>(spawns.size());
    // Must come before the modulo below, which would divide by zero for an area without spawns.
    if (nCount <= 0 || nCount > kRoomSlots) return -1;
    const PlayerSpawn* pSpawn = spawns[static_cast<std::size_t>(kv_rand() % nCount)];
    return pSpawn != nullptr ? pSpawn->id : -1;
}

}  // namespace CommandSupport
