// The vehicle weapon fire as the client links it: the physics glue's fire step reaching the real
// effect library (no stand-in left) on the demo tree's car and fixed gun. A cannon shot takes a
// cannon effect of the pool, whose own flash burns. Beside it a member's fire record through the
// peer handler into the real firing code, and the records the firing code sends, built fresh.
#include <cstring>
#include <memory>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/services/CharData.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/datakey/DataTableKey.h"
#include "game/leveldata/LevelFlags.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "game/world/FiringRecords.h"
#include "net/handlers/PeerHandlers.h"
#include "net/session/ClientSession.h"
#include "physics/glue/Tables.h"
#include "physics/glue/WeaponFire.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueSoldiers.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/CannonFireEffect.h"
#include "render/effects/EffectPools.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/ShotManager.h"
#include "soldier/chars/SoldierSlots.h"

namespace {

constexpr int kGunnerSlot = 5;

class GunEffectLinks : public texture_test::RecordRendererFixture<scene_test::DemoTreeScene> {
protected:
    void SetUp() override {
        RecordRendererFixture<scene_test::DemoTreeScene>::SetUp();
        m_pScene->World().m_pApp = &m_renderer;
        g_pPhysicWorld = &m_pScene->World();
        g_ItemTable.Clear();
        const std::string strItems = s_pTree->WindowsRoot() + "\\Data\\items.bin";
        ASSERT_EQ(LoadDataByScriptFile(strItems.c_str(), kDataScriptItems, kDataTableKey), 1);
        m_pSavedCamera = g_pCamera;
        g_pCamera = &m_camera;
        g_CannonFireEffects.Fill(&EffectOpsOf<CCannonFireEffect>(), 15, nullptr, nullptr);
    }
    void TearDown() override {
        g_CannonFireEffects.Release();
        g_pCamera = m_pSavedCamera;
        g_ItemTable.Clear();
        g_pPhysicWorld = nullptr;
        RecordRendererFixture<scene_test::DemoTreeScene>::TearDown();
    }
    // The unit with its seats from its item row and its part matrices placed.
    CPhysicUnit* Place(const char* szName, float x, float z) {
        CPhysicUnit* pUnit = Add(szName, x, 2.0f, z);
        if (pUnit == nullptr) return nullptr;
        const ItemData* pVehicle = g_ItemTable.FindItemByName(szName, 4);
        EXPECT_NE(pVehicle, nullptr) << szName;
        if (pVehicle == nullptr || pVehicle->GetVehicle() == nullptr) return nullptr;
        pUnit->SeatCount = pVehicle->GetVehicle()->SeatCount;
        pUnit->RecordPartStates();
        pUnit->RecordPartStates();
        pUnit->InterpolatePartMatrices(1.0f);
        pUnit->UpdateModel();
        m_camera.m_vEye = CVector3(x, 20.0f, z - 40.0f);
        m_camera.m_vTarget = CVector3(x, 2.0f, z);
        return pUnit;
    }

    CCamera m_camera;
    CCamera* m_pSavedCamera = nullptr;
};

// The car's turret cannon (seat 1, row 0, the right barrel) and the fixed gun's cannon (seat 0,
// row 0), both FF01 of letter F. No soldier owns a flash or an ejector here: the cannon
// effect needs none.
TEST_F(GunEffectLinks, ACannonShotTakesACannonEffectWithItsFlash) {
    struct Gun {
        const char* szUnit;
        float x, z;
        int nSeat, nRow, nMuzzle;
        const char* szCode;
    };
    const Gun guns[] = {{"CAR_Demo", 0.0f, 0.0f, 1, 0, 1, "FF01"}, {"FIXED_DemoGun", 200.0f, 100.0f, 0, 0, 0, "FF01"}};
    for (const Gun& g : guns) {
        SCOPED_TRACE(g.szUnit);
        g_CannonFireEffects.Release();
        g_CannonFireEffects.Fill(&EffectOpsOf<CCannonFireEffect>(), 15, nullptr, nullptr);
        CPhysicUnit* pUnit = Place(g.szUnit, g.x, g.z);
        ASSERT_NE(pUnit, nullptr);
        ASSERT_EQ(CharData::GetChar(kGunnerSlot), nullptr);
        SeatWeaponValues w;
        ASSERT_NE(Physic::GetSeatWeaponItem(pUnit, g.nSeat, g.nRow, &w), nullptr);
        EXPECT_STREQ(w.szCode, g.szCode);

        ASSERT_EQ(Physic::FireUnitWeapon(pUnit, g.nSeat, g.nRow, g.nMuzzle, kGunnerSlot, 0), 1);
        ASSERT_EQ(g_CannonFireEffects.CountActive(), 1);
        const CCannonFireEffect* pCannon = g_CannonFireEffects.Get(0);
        EXPECT_TRUE(pCannon->m_Flash.IsActive());
        EXPECT_EQ(pCannon->m_Flash.m_nKind, 3);
        EXPECT_FLOAT_EQ(pCannon->m_Flash.m_fRemaining, 0.13f);
        EXPECT_NEAR(pCannon->m_FlashParticle.m_vPos.x, pCannon->m_Flash.GetMuzzle().x, 1e-4f);
        EXPECT_NEAR(pCannon->m_FlashParticle.m_vPos.z, pCannon->m_Flash.GetMuzzle().z, 1e-4f);
        EXPECT_GT(pCannon->m_FlashParticle.m_vPos.y, 2.0f) << "at the gun's muzzle, above the ground";
        // The flash the frame asks for is the cannon's own: the gunner has none.
        EXPECT_FALSE(EffectGlue::GetActiveFlash(CharGlue::GetMuzzleFlash(nullptr, 1), nullptr, nullptr));
    }
}

// A member's launcher record through the peer handler reaches the real firing code: the shooter's
// soldier launches one shot, homing on the unit the record names, and sends nothing itself.
TEST_F(GunEffectLinks, AMembersLauncherRecordLaunchesFromItsSoldier) {
    CPhysicUnit* pCar = Place("CAR_Demo", 300.0f, 300.0f);
    ASSERT_NE(pCar, nullptr);
    const int nCar = Physic::GetUnitIndex(pCar);
    ASSERT_GE(nCar, 0);
    const ItemData* pLauncher = g_ItemTable.FindItem("DK01");
    ASSERT_NE(pLauncher, nullptr);
    auto pSession = std::make_unique<CClientSession>();
    pSession->ownSlot.slotIndex = 0;
    g_pClientSession = pSession.get();
    CShotManager shots;
    g_pShotManager = &shots;
    g_bLevelLoaded = 1;
    CharData::Clear();  // the list's 32 empty slots
    auto& slots = soldier_list::Slots();
    ASSERT_TRUE(soldier_list::IsListSlot(kGunnerSlot));
    slots[kGunnerSlot] = std::make_unique<CChar>();
    CChar& gunner = *slots[kGunnerSlot];
    gunner.m_nSlot = kGunnerSlot;
    gunner.m_nWeapon = gunner.m_nWeaponInHand = pLauncher->Index;
    gunner.m_vAimEnd = CVector3(0.0f, 32.0f, 0.0f);
    gunner.m_vAimStart = CVector3(0.0f, 32.0f, 1.0f);

    ShotRecord record;
    record.slotIndex = kGunnerSlot;
    record.weapon = pLauncher->Index;
    record.shot = 1;
    record.targetSpawn = static_cast<std::int16_t>(nCar);
    BYTE bytes[kShotBytes];
    WriteShot(record, bytes);
    const std::string payload = std::string{static_cast<char>(kShotBytes), 0} +
                                std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
    EXPECT_EQ(HandleFireShot(pSession.get(), payload.data(), static_cast<int>(payload.size()), 0, 6, kGunnerSlot, 0), 0);

    ASSERT_EQ(shots.GetCount(), 1);
    const ShotEvent& shot = shots.m_Shots.front();
    EXPECT_EQ(shot.shooterSlot, kGunnerSlot);
    EXPECT_EQ(shot.weaponIndex, pLauncher->Index);
    EXPECT_EQ(shot.targetKind, 0);
    EXPECT_EQ(shot.targetIndex, nCar);
    EXPECT_FLOAT_EQ(shot.turnRate, 4.0f);
    EXPECT_EQ(shot.clipRounds, 0) << "a member's shot carries no ammunition of this client";

    shots.Clear();
    CharData::Clear();
    g_bLevelLoaded = 0;
    g_pShotManager = nullptr;
    g_pClientSession = nullptr;
}

// The records the firing code sends carry its own fields and zeros elsewhere, whatever record a
// member sent before: a throw leaves the lock-on target 0, a launch leaves the fire variant 0.
TEST(FiringRecordLinks, SentRecordsAreZeroBeyondTheirFamilysFields) {
    CClientSession session;
    std::memset(session.lastShot, 0xAB, sizeof session.lastShot);  // a member's record came in
    SoldierSession::WeaponFireRecord thrown;
    thrown.weapon = 7;
    thrown.mode = 1;
    thrown.position[1] = 2.0f;
    thrown.direction[0] = 1.0f;
    thrown.fireVariant = 1;
    BYTE bytes[kShotBytes];
    WriteShot(FiringRecords::ToShotRecord(thrown), bytes);
    BYTE expected[kShotBytes] = {};
    expected[2] = 7;
    expected[4] = 1;
    const float fTwo = 2.0f, fOne = 1.0f;
    std::memcpy(expected + 12, &fTwo, 4);
    std::memcpy(expected + 20, &fOne, 4);
    expected[34] = 1;
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);

    SoldierSession::WeaponFireRecord launched;
    launched.weapon = 3;
    launched.mode = 1;
    launched.lockOnTarget = -1;
    WriteShot(FiringRecords::ToShotRecord(launched), bytes);
    EXPECT_EQ(bytes[32], 0xFF);
    EXPECT_EQ(bytes[33], 0xFF);
    EXPECT_EQ(bytes[34], 0);
    EXPECT_EQ(bytes[35], 0);

    SoldierSession::ChargeRecord defuse;
    defuse.senderSlot = 4;
    defuse.action = 2;
    defuse.target = 1;
    const BombEventRecord event = FiringRecords::ToBombEvent(defuse);
    EXPECT_EQ(event.ownerSlot, 4);
    EXPECT_EQ(event.action, 2);
    EXPECT_EQ(event.explosiveKind, 0);
    EXPECT_EQ(event.weaponSlot, 1);
    EXPECT_EQ(event.number, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(event.position[i], 0.0f);
        EXPECT_EQ(event.further[i], 0.0f);
    }
}

}  // namespace
