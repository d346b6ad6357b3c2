// The vehicle weapon fire as the client links it: the physics glue's fire step reaching the real
// effect library (no stand-in left) on the demo tree's car and fixed gun. A cannon shot takes a
// cannon effect of the pool, whose own flash burns.
#include <memory>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/datakey/DataTableKey.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "physics/glue/WeaponFire.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueSoldiers.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/CannonFireEffect.h"
#include "render/effects/EffectPools.h"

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

}  // namespace
