// The soldier list: the 32 room slots' soldiers, the two first-person models, the local and the
// watched soldier. One list for the program, created at start and destroyed at exit; main thread
// only, except AllocHandle on the level loading thread while the frame waits for the level.
#include "soldier/chars/SoldierList.h"

#include <memory>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/services/CharData.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/TextureManager.h"
#include "game/leveldata/PlayerSpawn.h"
#include "game/options/GameOption.h"
#include "models/char/CharMesh.h"
#include "physics/glue/Tables.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "physics/unit/PhysicUnit.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharMeshes.h"
#include "soldier/chars/ScopeZoom.h"
#include "soldier/chars/models/FirstPersonCharModel.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/SoldierSession.h"

CChar* g_pLocalChar = nullptr;
std::int16_t g_nLocalCharIndex = -1;
std::int16_t g_bCharAllocated = 0;
CFirstPersonCharModel* g_pFirstPersonModel[2] = {};

namespace {

constexpr int kListSlots = 32;
constexpr int kBranches = 5;  // 0..4

// The soldiers by room slot. A file-level object: built before main, destroyed after it.
std::vector<std::unique_ptr<CChar>> s_soldiers;
// The device AllocHandle made the level's models with; spawned soldiers' models use it too.
CRenderer* s_pSoldierRenderer = nullptr;

bool IsListSlot(int nSlot) {
    return nSlot >= 0 && nSlot < kListSlots;
}

CChar* SoldierAt(int nSlot) {
    if (!IsListSlot(nSlot) || static_cast<std::size_t>(nSlot) >= s_soldiers.size()) return nullptr;
    return s_soldiers[static_cast<std::size_t>(nSlot)].get();
}

// The slot's side as an index of the two mesh and model pairs.
int SideIndex(int nSide) {
    return nSide == 1 ? 1 : 0;
}

// The slot's weapon in place of the one the soldier showed.
void TakeSlotWeapon(CChar& soldier, int nWeapon) {
    (void)soldier.ShowWeapon(soldier.m_nWeapon, 0);
    (void)soldier.ShowWeapon(nWeapon, 1);
    soldier.m_nWeaponInHand = static_cast<std::int16_t>(nWeapon);
    soldier.m_nWeapon = static_cast<std::int16_t>(nWeapon);
}

void DeleteFirstPersonModels() {
    for (CFirstPersonCharModel*& pModel : g_pFirstPersonModel) {
        delete pModel;
        pModel = nullptr;
    }
}

// The local control values start over when the observer stops watching a soldier.
void ResetLocalControl() {
    g_bZoomed = false;
    g_fZoomFieldOfView = 20.0f;
    g_fFieldOfView = 60.0f;
    g_fStamina = 100.0f;
    g_nCaptureZone = -1;
    g_nObjectiveZone = -1;
    g_bInCaptureZone = 0;
    g_bShowCrosshair = false;
    g_nVehicleViewMode = 1;
    g_fCrosshairSpread = 0.0f;
    g_nLockOnTarget = -1;
    g_nLockOnMode = -1;
    g_fLockOnMeter = 0.0f;
    g_bLockedOn = false;
}

}  // namespace

void CharData::Clear() {
    while (!s_soldiers.empty()) s_soldiers.pop_back();  // the last soldier first
    g_pLocalChar = nullptr;
    DeleteFirstPersonModels();
    s_soldiers.resize(kListSlots);
}

void CharData::Release() {
    Clear();
    g_nHeadBone = -1;
    for (int nSide = 0; nSide < 2; ++nSide) {
        delete g_pThirdPersonMesh[nSide];
        g_pThirdPersonMesh[nSide] = nullptr;
        delete g_pFirstPersonMesh[nSide];
        g_pFirstPersonMesh[nSide] = nullptr;
    }
    delete g_pCharTextureManager;
    g_pCharTextureManager = nullptr;
    g_bCharAllocated = 0;
}

void CharData::AllocHandle(CRenderer* pRenderer) {
    Clear();
    s_pSoldierRenderer = pRenderer;
    for (int nSide = 0; nSide < 2; ++nSide)
        g_pFirstPersonModel[nSide] =
            new CFirstPersonCharModel(g_pFirstPersonMesh[nSide], pRenderer, g_pCharTextureManager);

    const int nOwnSlot = SessionGlue::GetOwnSlot();
    if (SessionGlue::HasSession() && (SessionGlue::IsObserver() || nOwnSlot >= 0)) {
        for (int nSlot = 0; nSlot < kListSlots; ++nSlot) {
            SoldierSession::RoomSlotView slot;
            if (nSlot == nOwnSlot || !SoldierSession::GetRoomSlot(nSlot, &slot) || slot.nOccupancy < 0) continue;
            auto pSoldier = std::make_unique<CChar>();
            (void)pSoldier->CreateModel(pRenderer, g_pCharTextureManager, g_pThirdPersonMesh[SideIndex(slot.nSide)]);
            const bool bKnownBranch = slot.nBranch >= 0 && slot.nBranch < kBranches;
            pSoldier->SetBranch(static_cast<std::int16_t>(bKnownBranch ? slot.nBranch : 0));
            pSoldier->m_nView = CChar::kViewThirdPerson;
            pSoldier->m_Smooth.m_bNetSmooth = 1;
            TakeSlotWeapon(*pSoldier, slot.nWeapon);
            pSoldier->m_fSpawnProtect = 0.0f;
            s_soldiers[static_cast<std::size_t>(nSlot)] = std::move(pSoldier);
        }
    }
    g_bCharAllocated = 1;
}

void CharData::SpawnChar(int nSlot, int nSpawnIndex) {
    if (nSpawnIndex < 0 || static_cast<std::size_t>(nSpawnIndex) >= g_PlayerSpawns.size()) return;
    SpawnChar(nSlot, g_PlayerSpawns[static_cast<std::size_t>(nSpawnIndex)]);
}

void CharData::SpawnChar(int nSlot, const PlayerSpawn* pSpawn) {
    if (!SessionGlue::HasSession() || !IsListSlot(nSlot) || pSpawn == nullptr) return;
    const int nOwnSlot = SessionGlue::GetOwnSlot();
    SoldierSession::RoomSlotView slot;
    if (nOwnSlot < 0 || !SoldierSession::GetRoomSlot(nSlot, &slot) || slot.nOccupancy < 0) return;
    if (s_soldiers.size() < kListSlots) s_soldiers.resize(kListSlots);

    const bool bOwn = nSlot == nOwnSlot;
    if (bOwn) g_pLocalChar = nullptr;
    std::unique_ptr<CChar>& pEntry = s_soldiers[static_cast<std::size_t>(nSlot)];
    if (!pEntry) pEntry = std::make_unique<CChar>();
    CChar& soldier = *pEntry;
    const int nSide = SideIndex(slot.nSide);
    // The model is built again on every spawn, from the mesh the loader made for the side.
    (void)soldier.CreateModel(s_pSoldierRenderer, g_pCharTextureManager, g_pThirdPersonMesh[nSide]);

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
        SoldierWorld::RefillAmmunition();
    } else {
        soldier.SetBranch(static_cast<std::int16_t>(slot.nBranch));
        if (g_pLocalChar == &soldier) soldier.m_nView = CChar::kViewThirdPerson;
        soldier.m_Smooth.m_bNetSmooth = 1;
    }
    SoldierWorld::RemovePlacedExplosives(nSlot);
    TakeSlotWeapon(soldier, slot.nWeapon);
    soldier.m_fSpawnProtect = SoldierSession::GetSpawnProtectTime();
    soldier.m_nEquipSlot = 0;
}

CChar* CharData::GetChar(int nSlot) {
    return SoldierAt(nSlot);
}

bool CharData::HasChar(int nSlot) {
    return SoldierAt(nSlot) != nullptr;
}

CChar* CharData::GetLocalChar() {
    if (!SessionGlue::HasSession()) return g_pLocalChar;
    if (SessionGlue::IsObserver()) return nullptr;
    return SoldierAt(SessionGlue::GetOwnSlot());
}

int CharData::GetLocalCharIndex() {
    return g_pLocalChar != nullptr ? g_nLocalCharIndex : -1;
}

bool CharData::IsHandleAllocated() {
    return g_bCharAllocated != 0;
}

int CharData::GetRagdollLimit() {
    // Physics detail 0, 1 and 2 allow 2, 4 and 6 ragdolls at once.
    const int nDetail = g_Option.m_nPhysicDetail;
    return nDetail <= 0 ? 2 : (nDetail >= 2 ? 6 : 4);
}

std::int16_t CharData::SetLocalChar(int nSlot) {
    if (!SessionGlue::HasSession() || !SessionGlue::IsObserver()) return -1;
    if (g_pLocalChar != nullptr) {
        ResetLocalControl();
        g_nLocalCharIndex = -1;
        (void)g_pLocalChar->SetFirstPersonModel(nullptr);
        g_pLocalChar->m_nView = CChar::kViewThirdPerson;
        g_pLocalChar = nullptr;
    }
    g_nVehicleViewMode = 1;
    if (g_pLocalRideUnit != nullptr) {
        (void)g_pLocalRideUnit->SetViewMode(1, -1);
        g_pLocalRideUnit = nullptr;
    }
    if (!IsListSlot(nSlot)) return 1;
    SoldierSession::RoomSlotView slot;
    CChar* pSoldier = SoldierAt(nSlot);
    if (!SoldierSession::GetRoomSlot(nSlot, &slot) || slot.nOccupancy < 0 || pSoldier == nullptr ||
        pSoldier->m_nMove == CChar::kMoveDead)
        return -1;

    (void)pSoldier->SetFirstPersonModel(g_pFirstPersonModel[SideIndex(slot.nSide)]);
    pSoldier->m_nView = CChar::kViewFirstPerson;
    g_nLocalCharIndex = static_cast<std::int16_t>(nSlot);
    g_pLocalChar = pSoldier;
    if (pSoldier->m_nStance == CChar::kStanceRiding && pSoldier->m_pRideUnit != nullptr) {
        CPhysicUnit* pUnit = pSoldier->m_pRideUnit;
        pSoldier->m_nView = CChar::kViewThirdPerson;
        g_pLocalRideUnit = pUnit;
        g_nVehicleViewMode = IsAircraftUnit(pUnit) ? 2 : (pUnit->Kind == kUnitFixed ? 0 : 1);
        (void)pUnit->SetViewMode(g_nVehicleViewMode, pSoldier->m_nRideSeat);
    }
    return 1;
}
