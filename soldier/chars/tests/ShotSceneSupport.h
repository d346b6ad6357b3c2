#pragma once
// The shot flight and damage tests: the regression scene (the test ground, its crate and, when a
// test adds it, the demo car) with the list's soldiers standing on the ground, the demo items, a
// session whose own slot is 0, and the shots' effects recorded. Soldiers start far away; each test
// stands the ones it needs.
#include <gtest/gtest.h>

#include <kv/crt/Rand.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/PlayerSpawn.h"
#include "physics/glue/Tables.h"
#include "physics/testscene/RegressionScene.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/LocalSoldier.h"
#include "soldier/chars/ShotManager.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/tests/ShotEffectsRecorder.h"
#include "soldier/chars/tests/SoldierSceneSupport.h"

namespace shot_scene {

// The crate's face towards -x.
inline constexpr float kCrateX = testscene::kCratePosition[0];
inline constexpr float kCrateZ = testscene::kCratePosition[2];
inline constexpr float kStep = 0.01f;

// The demo items with the blast radii the shot tests count on: the rifle and the seat machine gun
// fire plain bullets (radius 0), the fixture row "DB95" explosive bullets of radius 5, the rocket,
// the grenade and the seat cannon blast with radius 200, 10 and 20.
inline formats::ItemTableText ShotTestItems() {
    formats::ItemTableText table = formats::DemoItemTable();
    auto radius = [&table](int nKind, const char* szCode, int nRadius) {
        for (formats::ItemRow& row : table.rows[static_cast<std::size_t>(nKind)])
            if (row.blocks[0][2] == szCode) row.blocks[4][18] = std::to_string(nRadius);
    };
    radius(3, "DB01", 0);
    radius(3, "DJ01", 200);
    radius(3, "DM01", 10);
    radius(5, "FA01", 0);
    radius(5, "FF01", 20);
    table.rows[3].push_back(formats::MakeItemRow("DB95", "DB95", "DB95"));
    formats::AddWeaponBlocks(table.rows[3].back(), 10, 2);
    table.rows[3].back().blocks[4][18] = "5";
    return table;
}

class ShotSceneFixture : public soldier_test::SoldierSceneFixture {
protected:
    void SetUp() override {
        SoldierSceneFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(soldier_test::LoadItems(ShotTestItems()), 1);
        Session(0);
        for (int nSlot = 0; nSlot < 10; ++nSlot) Occupy(nSlot);
        Alloc();
        for (int nSlot = 1; nSlot < 10; ++nSlot) SendAway(nSlot);
        shot_record::Reset();
        kv_srand(80);
    }
    void TearDown() override {
        m_shots.Release();
        for (PlayerSpawn* pSpawn : g_PlayerSpawns) delete pSpawn;
        g_PlayerSpawns.clear();
        shot_record::Reset();
        SoldierSceneFixture::TearDown();
    }

    // The soldier of the slot standing posed at (x, 0, z), its eye (where blasts look for it) 30
    // above its feet; the height of its hit sphere's centre.
    float Stand(int nSlot, float x, float z) {
        const float h = SoldierSceneFixture::Stand(nSlot, x, z);
        if (CChar* pSoldier = CharData::GetChar(nSlot)) pSoldier->m_vAimEnd = CVector3(x, 30.0f, z);
        return h;
    }
    static void SendAway(int nSlot) {
        SoldierSceneFixture::SendAway(nSlot);
        if (CChar* pSoldier = CharData::GetChar(nSlot)) pSoldier->m_vAimEnd = CVector3(-5000.0f, 30.0f, -5000.0f);
    }
    // The player's own soldier in slot 0, spawned at the level's first spawn point.
    CChar* SpawnOwn() {
        if (g_PlayerSpawns.empty()) g_PlayerSpawns.push_back(new PlayerSpawn);
        CharData::SpawnChar(0, 0);
        CChar* pOwn = CharData::GetChar(0);
        EXPECT_NE(pOwn, nullptr);
        return pOwn;
    }
    CPhysicUnit* AddCar(const CVector3& vAt) {
        std::string strReason;
        CPhysicUnit* pCar = m_pScene->AddUnit("CAR_Demo", vAt, 0.0f, strReason);
        EXPECT_NE(pCar, nullptr) << strReason;
        if (pCar != nullptr) m_pScene->Frame(testscene::MakeInput(false, false, false, false));
        return pCar;
    }
    // A shot of the weapon (its code's first letter gives the kind) fired by the slot, without
    // gravity, living a second.
    static ShotEvent Shot(const char* szCode, int nShooter, const CVector3& vFrom, const CVector3& vVelocity) {
        ShotEvent shot;
        shot.kind = szCode[0] == 'F' ? 0 : 1;
        const ItemData* pItem = g_ItemTable.FindItem(szCode);
        EXPECT_NE(pItem, nullptr) << szCode;
        shot.weaponIndex = pItem != nullptr ? pItem->Index : -1;
        shot.shooterSlot = nShooter;
        shot.pos = shot.prevPos = vFrom;
        shot.velocity = vVelocity;
        shot.life = 1.0f;
        shot.seatWeaponRow = shot.kind == 0 ? 0 : 1;
        return shot;
    }
    void Fire(ShotEvent shot) { ASSERT_GT(m_shots.AddShot(shot), 0); }
    // The shot's copy in the list (the first one); null when none is left.
    ShotEvent* First() { return m_shots.m_Shots.empty() ? nullptr : &m_shots.m_Shots.front(); }

    CShotManager m_shots;
};

}  // namespace shot_scene
