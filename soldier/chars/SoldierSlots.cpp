// The soldier list's slots and globals, and CharData::Clear: the list made empty. The vector is a
// file-level object, created at start and destroyed at exit. Main thread only (AllocHandle fills
// the slots on the level loading thread while the frame waits for the level).
#include "soldier/chars/SoldierSlots.h"

#include "engine/services/CharData.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierThread.h"
#include "soldier/chars/models/FirstPersonCharModel.h"

CChar* g_pLocalChar = nullptr;
std::int16_t g_nLocalCharIndex = -1;
std::int16_t g_bCharAllocated = 0;
CFirstPersonCharModel* g_pFirstPersonModel[2] = {};

namespace {

// The soldiers by room slot. A file-level object: built before main, destroyed after it.
std::vector<std::unique_ptr<CChar>> s_soldiers;
// The device AllocHandle made the level's models with; spawned soldiers' models use it too.
CRenderer* s_pSoldierRenderer = nullptr;

}  // namespace

std::vector<std::unique_ptr<CChar>>& soldier_list::Slots() {
    return s_soldiers;
}

CRenderer* soldier_list::Renderer() {
    return s_pSoldierRenderer;
}

void soldier_list::SetRenderer(CRenderer* pRenderer) {
    s_pSoldierRenderer = pRenderer;
}

CChar* soldier_list::SoldierAt(int nSlot) {
    if (!soldier_list::IsListSlot(nSlot) || static_cast<std::size_t>(nSlot) >= s_soldiers.size()) return nullptr;
    return s_soldiers[static_cast<std::size_t>(nSlot)].get();
}

void soldier_list::TakeSlotWeapon(CChar& soldier, int nWeapon) {
    (void)soldier.ShowWeapon(soldier.m_nWeapon, 0);
    (void)soldier.ShowWeapon(nWeapon, 1);
    soldier.m_nWeaponInHand = static_cast<std::int16_t>(nWeapon);
    soldier.m_nWeapon = static_cast<std::int16_t>(nWeapon);
}

namespace {

void DeleteFirstPersonModels() {
    for (CFirstPersonCharModel*& pModel : g_pFirstPersonModel) {
        delete pModel;
        pModel = nullptr;
    }
}

}  // namespace

void CharData::Clear() {
    KV_ASSERT_THREAD(soldier::MainThread());
    soldier_list::ClearAll();
}

void CharData::DeleteAllChars() {
    KV_ASSERT_THREAD(soldier::MainThread());
    g_pLocalChar = nullptr;
    while (!s_soldiers.empty()) {
        const CChar* pSoldier = s_soldiers.back().get();
        // The first-person models outlive the soldier that borrowed them.
        for (CFirstPersonCharModel* pModel : g_pFirstPersonModel)
            if (pModel != nullptr && pSoldier != nullptr && pModel->m_pChar == pSoldier)
                pModel->m_pChar = nullptr;
        s_soldiers.pop_back();
    }
    s_soldiers.resize(soldier_list::kSlots);
}

void soldier_list::ClearAll() {
    while (!s_soldiers.empty()) s_soldiers.pop_back();  // the last soldier first
    g_pLocalChar = nullptr;
    DeleteFirstPersonModels();
    s_soldiers.resize(soldier_list::kSlots);
}
