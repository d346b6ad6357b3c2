// The soldier list: the 32 room slots' soldiers, the two first-person models, the local and the
// watched soldier. One list for the program, created at start and destroyed at exit; main thread
// only, except AllocHandle on the level loading thread while the frame waits for the level.
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierSlots.h"

#include <memory>
#include <vector>

#include "engine/services/CharData.h"
#include "engine/texture/TextureManager.h"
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
#include "soldier/chars/SoldierThread.h"

namespace {

using soldier_list::IsListSlot;
using soldier_list::SideIndex;
using soldier_list::SoldierAt;
using soldier_list::TakeSlotWeapon;

// Fills the soldier list for a level, removes single soldiers from it and moves an observer's view
// between them. AllocHandle empties the list, makes the two first-person models and then builds
// the other members' soldiers from the room slots. The list owns the soldiers, while g_pLocalChar
// and a first-person model's m_pChar only point at one, so both are detached before DeleteChar
// destroys it. SetLocalChar lends the model of the slot's side to the watched soldier and takes it
// back when the watching ends.
constexpr int kBranches = 5;  // 0..4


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


// Soldiers and first-person models go before the meshes they were made with.
void CharData::Release() {
    KV_ASSERT_THREAD(soldier::MainThread());
    Clear();
    FreeCharMeshes();
    g_bCharAllocated = 0;
}

void CharData::AllocHandle(CRenderer* pRenderer) {
    // CharData::Clear would assert the main thread here. ClearAll also leaves 32 null entries, so
    // the slot indexing below stays in range.
    soldier_list::ClearAll();  // on the loading thread
    soldier_list::SetRenderer(pRenderer);
    for (int nSide = 0; nSide < 2; ++nSide)
        g_pFirstPersonModel[nSide] =
            new CFirstPersonCharModel(g_pFirstPersonMesh[nSide], pRenderer, g_pCharTextureManager);

    const int nOwnSlot = SessionGlue::GetOwnSlot();
    if (SessionGlue::HasSession() && (SessionGlue::IsObserver() || nOwnSlot >= 0)) {
        for (int nSlot = 0; nSlot < soldier_list::kSlots; ++nSlot) {
            SoldierSession::RoomSlotView slot;
            // The own slot gets no soldier here, and a negative occupancy marks an empty slot.
            if (nSlot == nOwnSlot || !SoldierSession::GetRoomSlot(nSlot, &slot) || slot.nOccupancy < 0) continue;
            auto pSoldier = std::make_unique<CChar>();
            (void)pSoldier->CreateModel(pRenderer, g_pCharTextureManager, g_pThirdPersonMesh[SideIndex(slot.nSide)]);
            pSoldier->m_nSlot = nSlot;  // after CreateModel, which starts the record over
            // A branch outside 0..4 falls back to 0: 4 is kept, 5 and -1 become 0.
            const bool bKnownBranch = slot.nBranch >= 0 && slot.nBranch < kBranches;
            pSoldier->SetBranch(static_cast<std::int16_t>(bKnownBranch ? slot.nBranch : 0));
            pSoldier->m_nView = CChar::kViewThirdPerson;
            pSoldier->m_Smooth.m_bNetSmooth = 1;
            TakeSlotWeapon(*pSoldier, slot.nWeapon);
            pSoldier->m_fSpawnProtect = 0.0f;
            soldier_list::Slots()[static_cast<std::size_t>(nSlot)] = std::move(pSoldier);
        }
    }
    g_bCharAllocated = 1;
}

void CharData::DeleteChar(int nSlot) {
    KV_ASSERT_THREAD(soldier::MainThread());
    CChar* pSoldier = SoldierAt(nSlot);
    if (pSoldier == nullptr) return;
    // SetLocalChar(-1) returns 1 only for an observer in a session. Otherwise it returns -1 before
    // touching anything, so the pointer is cleared here. This must precede the reset below,
    // because SetLocalChar still calls into the old soldier.
    if (g_pLocalChar == pSoldier && SetLocalChar(-1) != 1) g_pLocalChar = nullptr;
    // The first-person models outlive the soldier that borrowed them.
    for (CFirstPersonCharModel* pModel : g_pFirstPersonModel)
        if (pModel != nullptr && pModel->m_pChar == pSoldier) pModel->m_pChar = nullptr;
    // Only the entry becomes null; erasing it would shift the soldiers of the higher slots.
    soldier_list::Slots()[static_cast<std::size_t>(nSlot)].reset();
}

// Works in two steps: the old watch ends first, then the new slot is checked. A refused slot
// therefore leaves nobody watched, whereas the refusal for a missing session or a non-observer
// changes nothing.
std::int16_t CharData::SetLocalChar(int nSlot) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (!SessionGlue::HasSession() || !SessionGlue::IsObserver()) return -1;
    if (g_pLocalChar != nullptr) {
        ResetLocalControl();
        g_nLocalCharIndex = -1;
        (void)g_pLocalChar->SetFirstPersonModel(nullptr);
        g_pLocalChar->m_nView = CChar::kViewThirdPerson;
        g_pLocalChar = nullptr;
    }
    g_nVehicleViewMode = 1;
    // Tested apart from g_pLocalChar, which DeleteAllChars clears without touching the ride unit.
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
        // A rider is seen from outside, so this overrides the first-person view set above.
        pSoldier->m_nView = CChar::kViewThirdPerson;
        g_pLocalRideUnit = pUnit;
        // The aircraft test comes first, so an aircraft gets 2 whatever its Kind; otherwise a
        // fixed unit gets 0 and the rest 1.
        g_nVehicleViewMode = IsAircraftUnit(pUnit) ? 2 : (pUnit->Kind == kUnitFixed ? 0 : 1);
        (void)pUnit->SetViewMode(g_nVehicleViewMode, pSoldier->m_nRideSeat);
    }
    return 1;
}
