// Spawning a room slot's soldier at a level spawn point; the own slot's soldier becomes the local
// one. Main thread only.
#include <memory>

#include "engine/camera/Camera.h"
#include "engine/services/CharData.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/PlayerSpawn.h"
#include "physics/services/GlueGame.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharMeshes.h"
#include "soldier/chars/CharUpdate.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierSlots.h"
#include "soldier/services/SoldierSession.h"
#include "soldier/chars/SoldierThread.h"

void CharData::SpawnChar(int nSlot, int nSpawnIndex) {
    if (nSpawnIndex < 0 || static_cast<std::size_t>(nSpawnIndex) >= g_PlayerSpawns.size()) return;
    SpawnChar(nSlot, g_PlayerSpawns[static_cast<std::size_t>(nSpawnIndex)]);
}

void CharData::SpawnChar(int nSlot, const PlayerSpawn* pSpawn) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (!SessionGlue::HasSession() || !soldier_list::IsListSlot(nSlot) || pSpawn == nullptr) return;
    const int nOwnSlot = SessionGlue::GetOwnSlot();
    SoldierSession::RoomSlotView slot;
    if (nOwnSlot < 0 || !SoldierSession::GetRoomSlot(nSlot, &slot) || slot.nOccupancy < 0) return;
    if (soldier_list::Slots().size() < soldier_list::kSlots) soldier_list::Slots().resize(soldier_list::kSlots);

    const bool bOwn = nSlot == nOwnSlot;
    if (bOwn) g_pLocalChar = nullptr;
    std::unique_ptr<CChar>& pEntry = soldier_list::Slots()[static_cast<std::size_t>(nSlot)];
    if (!pEntry) pEntry = std::make_unique<CChar>();
    CChar& soldier = *pEntry;
    const int nSide = soldier_list::SideIndex(slot.nSide);
    // The model is built again on every spawn, from the mesh the loader made for the side.
    (void)soldier.CreateModel(soldier_list::Renderer(), g_pCharTextureManager, g_pThirdPersonMesh[nSide]);
    soldier.m_nSlot = nSlot;  // after CreateModel, which starts the record over

    if (bOwn) {
        soldier.SetBranch(static_cast<std::int16_t>(slot.nBranch));  // as sent: a bad branch shows no body
        (void)soldier.SetFirstPersonModel(g_pFirstPersonModel[nSide]);
        soldier.m_nView = CChar::kViewFirstPerson;
        g_nLocalCharIndex = static_cast<std::int16_t>(nSlot);
        g_pLocalChar = &soldier;
        const CVector3& vSpawn = pSpawn->transform.position;
        const float fY = vSpawn.y + 2.0f;
        (void)soldier.SetPosition(vSpawn.x, fY, vSpawn.z);
        soldier.m_vPrevPos = CVector3(vSpawn.x, fY, vSpawn.z);
        if (g_pCamera != nullptr) {
            g_pCamera->SetPosition(vSpawn.x, fY, vSpawn.z);
            g_pCamera->m_fPitch = 0.0f;
            g_pCamera->m_fYaw = pSpawn->transform.rotation.y;
        }
        soldier.m_fFallRefHeight = fY;
        // A half-counted shell reload of the last life does not carry into this one.
        g_nShellReloads = 0;
        SoldierWorld::RefillAmmunition();
    } else {
        soldier.SetBranch(static_cast<std::int16_t>(slot.nBranch));
        if (g_pLocalChar == &soldier) soldier.m_nView = CChar::kViewThirdPerson;
        soldier.m_Smooth.m_bNetSmooth = 1;
    }
    SoldierWorld::RemovePlacedExplosives(nSlot);
    soldier_list::TakeSlotWeapon(soldier, slot.nWeapon);
    soldier.m_fSpawnProtect = SoldierSession::GetSpawnProtectTime();
    soldier.m_nEquipSlot = 0;
}
