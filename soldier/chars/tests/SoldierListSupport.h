#pragma once
// Soldier list tests: the generated meshes stand in for the loader's character meshes of both
// sides, the recording seams give the session and its room slots, and every test ends with the
// list cleared and the list's globals back at their start values.
#include "engine/camera/Camera.h"
#include "engine/services/CharData.h"
#include "physics/services/GlueGame.h"
#include "soldier/chars/CharMeshes.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/tests/SoldierTestSupport.h"
#include "soldier/services/fakes/SoldierServicesFake.h"

namespace soldier_test {

class SoldierListFixture : public SoldierFixture {
protected:
    void SetUp() override {
        SoldierFixture::SetUp();
        soldier_fake::Reset();
        for (int nSide = 0; nSide < 2; ++nSide) {
            g_pThirdPersonMesh[nSide] = m_pBody.get();
            g_pFirstPersonMesh[nSide] = m_pArms.get();
        }
        m_pSavedCamera = g_pCamera;
        g_pCamera = &m_camera;
    }
    void TearDown() override {
        CharData::Clear();
        g_nLocalCharIndex = -1;
        g_bCharAllocated = 0;
        g_pLocalRideUnit = nullptr;
        for (int nSide = 0; nSide < 2; ++nSide) g_pThirdPersonMesh[nSide] = g_pFirstPersonMesh[nSide] = nullptr;
        g_pCamera = m_pSavedCamera;
        soldier_fake::Reset();
        SoldierFixture::TearDown();
    }
    // A session whose own slot is nOwnSlot (-1 for an observer without one).
    static void Session(int nOwnSlot, bool bObserver = false) {
        soldier_fake::Get().bSession = true;
        soldier_fake::Get().nOwnSlot = nOwnSlot;
        soldier_fake::Get().bObserver = bObserver;
    }
    // Room slot nSlot occupied by a member of the side with the branch and weapon.
    static void Occupy(int nSlot, int nSide = 0, int nBranch = 1, int nWeapon = 2) {
        SoldierSession::RoomSlotView& slot = soldier_fake::Get().slots[nSlot];
        slot.nOccupancy = 1;
        slot.nSide = nSide;
        slot.nBranch = nBranch;
        slot.nWeapon = nWeapon;
    }
    void Alloc() { CharData::AllocHandle(&m_renderer); }

    CCamera m_camera;
    CCamera* m_pSavedCamera = nullptr;
};

}  // namespace soldier_test
