// The supply boxes and the supply vehicle: the times, cooldowns, commands and events of the local
// soldier's resupply, with the recording session seams and the demo item table's weapons.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Collision/scene/SceneItem.h"
#include "engine/services/GameGlobals.h"
#include "game/tables/ItemData.h"
#include "game/tables/ItemTable.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "physics/unit/PhysicUnit.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharSupply.h"
#include "soldier/chars/tests/SoldierTestSupport.h"
#include "soldier/services/fakes/SoldierServicesFake.h"
#include "tools/kvcontent/formats/GroundUnitsWriter.h"

namespace {

constexpr int kSupplyOwnSlot = 4;
constexpr float kSupplyFrame = 0.125f;  // exact in binary: 40 frames are 5 s to the bit

// The supply values back to their start.
void ResetSupplyValues() {
    SoldierSupply::g_fAmmoSupplyTime = SoldierSupply::g_fHealTime = 0.0f;
    SoldierSupply::g_fAmmoSupplyCooldown = SoldierSupply::g_fHealCooldown = 0.0f;
    SoldierSupply::g_bAmmoSupplying = SoldierSupply::g_bHealing = 0;
    SoldierSupply::g_fAmmoSupplyDuration = SoldierSupply::g_fHealDuration = 5.0f;
}

// The session, the demo weapons with a full inventory and named box objects to stand next to.
struct SupplyWorld {
    SupplyWorld() {
        soldier_fake::Reset();
        ResetSupplyValues();
        soldier_fake::State& s = soldier_fake::Get();
        s.bSession = true;
        s.nOwnSlot = kSupplyOwnSlot;
        s.nHitPoints = 1000;
        EXPECT_EQ(soldier_test::LoadItems(formats::DemoItemTable()), 1);
        s.bAmmunition = true;
        for (int n = 0; n < g_ItemTable.GetItemCount(3) && n < 65; ++n) {
            const ItemWeaponData* pWeapon = g_ItemTable.GetItem(n, 3)->GetWeapon();
            s.rounds[n] = pWeapon->MagazineSize;
            s.spares[n] = pWeapon->SpareMagazines;
        }
        m_fSavedFrameTime = g_fFrameTime;
        g_fFrameTime = kSupplyFrame;
    }
    ~SupplyWorld() {
        g_fFrameTime = m_fSavedFrameTime;
        g_ItemTable.Clear();
        ResetSupplyValues();
        soldier_fake::Reset();
    }
    SupplyWorld(const SupplyWorld&) = delete;
    SupplyWorld& operator=(const SupplyWorld&) = delete;

    // A placed box of that mesh name, as the range query lists it.
    CSceneItem* Box(const char* szName) {
        auto pMesh = std::make_unique<CStandardMesh>();
        std::snprintf(pMesh->m_szName, sizeof pMesh->m_szName, "%s", szName);
        m_objects.push_back(std::make_unique<CStandardMeshObject>(pMesh.get()));
        m_meshes.push_back(std::move(pMesh));
        auto pItem = std::make_unique<CSceneItem>();
        pItem->kind = CSceneItem::kKindStandardMesh;
        pItem->owner = m_objects.back().get();
        m_items.push_back(std::move(pItem));
        return m_items.back().get();
    }
    // One shot fired: the carbine's magazine is one round short (a knife's endless spares never
    // count as missing).
    static void FireOnce() { --soldier_fake::Get().rounds[soldier_test::WeaponNumberOf("DB01")]; }
    static std::vector<std::string> Commands() {
        std::vector<std::string> out;
        for (const std::string& s : soldier_fake::Get().calls)
            if (s.rfind("SendGameCommand", 0) == 0) out.push_back(s);
        return out;
    }
    // Frames until the first command goes out (at most nMax); -1 when none did.
    static int FramesToCommand(const std::vector<CSceneItem*>& near, int nMax) {
        for (int i = 1; i <= nMax; ++i) {
            EXPECT_EQ(PickupSupplyBox(near), 1);
            if (!Commands().empty()) return i;
        }
        return -1;
    }

    std::vector<std::unique_ptr<CStandardMesh>> m_meshes;
    std::vector<std::unique_ptr<CStandardMeshObject>> m_objects;
    std::vector<std::unique_ptr<CSceneItem>> m_items;
    float m_fSavedFrameTime = 0.0f;
};

TEST(SoldierSupplyBoxes, BoxesRefillOnlyWhatIsMissing) {
    const std::string kAmmo = "SendGameCommand 105 " + std::to_string(kSupplyOwnSlot) + " 0";
    const std::string kHeal = "SendGameCommand 101 " + std::to_string(kSupplyOwnSlot) + " 0";
    struct Case {
        const char* szWhat;
        std::vector<const char*> boxes;
        bool bShot;
        int nHitPoints;
        bool bSession;
        int nExpectFrame;  // the frame the command goes out, -1 none within 100
        std::string strCommand;
    };
    const Case cases[] = {
        {"full inventory and health: nothing builds", {"armobox", "medibox"}, false, 1000, true, -1, ""},
        // 40 frames make exactly 5 s, which is not past the duration.
        {"one shot: the refill a little over 5 s", {"armobox"}, true, 1000, true, 41, kAmmo},
        {"the name is compared without case", {"ArmoBox"}, true, 1000, true, 41, kAmmo},
        {"two ammunition boxes are no faster", {"armobox", "armobox"}, true, 1000, true, 41, kAmmo},
        {"an ammunition box does not heal", {"armobox"}, false, 600, true, -1, ""},
        {"hurt: healed a little over 5 s", {"medibox"}, false, 600, true, 41, kHeal},
        {"two medical boxes are no faster", {"medibox", "medibox"}, false, 600, true, 41, kHeal},
        {"another mesh does nothing", {"kv_crate"}, true, 600, true, -1, ""},
        {"offline nothing is sent", {"armobox", "medibox"}, true, 1000, false, -1, ""},
    };
    for (const Case& c : cases) {
        SupplyWorld world;
        soldier_fake::Get().nHitPoints = c.nHitPoints;
        soldier_fake::Get().bSession = c.bSession;
        if (c.bShot) SupplyWorld::FireOnce();
        std::vector<CSceneItem*> near;
        for (const char* szBox : c.boxes) near.push_back(world.Box(szBox));
        EXPECT_EQ(SupplyWorld::FramesToCommand(near, 100), c.nExpectFrame) << c.szWhat;
        if (c.nExpectFrame > 0) {
            EXPECT_EQ(SupplyWorld::Commands(), std::vector<std::string>{c.strCommand}) << c.szWhat;
        }
    }
}

TEST(SoldierSupplyBoxes, OfflineTheTimesAndCooldownsStillRun) {
    SupplyWorld world;
    soldier_fake::Get().bSession = false;
    SupplyWorld::FireOnce();
    const std::vector<CSceneItem*> near = {world.Box("armobox"), world.Box("medibox")};
    // Health counts as missing without a session, so both build up.
    for (int i = 0; i < 41; ++i) (void)PickupSupplyBox(near);
    EXPECT_FLOAT_EQ(SoldierSupply::g_fAmmoSupplyCooldown, 20.0f);
    EXPECT_FLOAT_EQ(SoldierSupply::g_fHealCooldown, 2.0f);
    EXPECT_FLOAT_EQ(SoldierSupply::g_fAmmoSupplyTime, 0.0f);
    EXPECT_TRUE(soldier_fake::Get().calls.empty());
    EXPECT_TRUE(soldier_fake::Get().events.empty());
}

TEST(SoldierSupplyBoxes, CooldownBlocksAndOneFrameAwayResets) {
    SupplyWorld world;
    SupplyWorld::FireOnce();
    const std::vector<CSceneItem*> near = {world.Box("armobox")};
    for (int i = 0; i < 20; ++i) (void)PickupSupplyBox(near);
    EXPECT_FLOAT_EQ(SoldierSupply::g_fAmmoSupplyTime, 2.5f);
    (void)PickupSupplyBox({});
    EXPECT_FLOAT_EQ(SoldierSupply::g_fAmmoSupplyTime, 0.0f) << "one frame away from the box starts over";
    ASSERT_EQ(SupplyWorld::FramesToCommand(near, 100), 41);
    // The inventory is not refilled here (the server's answer does it): the cooldown holds the
    // time at 0 for 20 s.
    for (int i = 0; i < 159; ++i) (void)PickupSupplyBox(near);
    EXPECT_FLOAT_EQ(SoldierSupply::g_fAmmoSupplyTime, 0.0f);
    EXPECT_EQ(SoldierSupply::g_bAmmoSupplying, 0);
    (void)PickupSupplyBox(near);
    EXPECT_EQ(SoldierSupply::g_bAmmoSupplying, 1) << "20 s later it builds again";
}

TEST(SoldierSupplyBoxes, EventsReportOnlyChangedFlags) {
    SupplyWorld world;
    SupplyWorld::FireOnce();
    soldier_fake::Get().nHitPoints = 500;
    const std::vector<CSceneItem*> ammo = {world.Box("armobox")};
    const std::vector<CSceneItem*> both = {ammo[0], world.Box("medibox")};
    for (int i = 0; i < 3; ++i) (void)PickupSupplyBox(ammo);
    for (int i = 0; i < 3; ++i) (void)PickupSupplyBox(both);
    for (int i = 0; i < 3; ++i) (void)PickupSupplyBox({});
    std::vector<std::string> seen;
    for (const SoldierSession::GameEventRecord& r : soldier_fake::Get().events) {
        const soldier_fake::EventView v = soldier_fake::ViewOfEvent(r);
        EXPECT_EQ(v.nSlot, kSupplyOwnSlot);
        seen.push_back(std::to_string(v.nCode) + ":" + std::to_string(v.nArgument));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"600:1", "700:1", "600:0", "700:0"}));
}

// The supply vehicle of the demo content beside the demo car, in the regression scene.
class SoldierVehicleSupply : public scene_test::DemoTreeScene {};

TEST_F(SoldierVehicleSupply, RearSeatsOfTheSupplyVehicleRefill) {
    CPhysicUnit* pSupply = Add(formats::kDemoSupplyVehicleName, 512.0f, 1.0f, 512.0f);
    ASSERT_NE(pSupply, nullptr);
    CPhysicUnit* pCar = Add("CAR_Demo", 700.0f, 1.0f, 512.0f);
    ASSERT_NE(pCar, nullptr);
    CChar soldier;
    soldier.m_nStance = CChar::kStanceRiding;
    struct Case {
        const char* szWhat;
        CPhysicUnit* pUnit;
        const char* szRename;  // null: the unit's own name
        int nSeat;
        std::int16_t nExpectResult;
        int nExpectFrame;
    };
    // 0.75 x 0.125 s a frame: 53 frames are 4.97 s of supply, the 54th passes 5 (6.75 s riding).
    const Case cases[] = {
        {"rear seat 2", pSupply, nullptr, 2, 1, 54},
        {"rear seat 3, name without case", pSupply, "tank_k200", 3, 1, 54},
        {"driver's seat", pSupply, nullptr, 0, 1, -1},
        {"seat 1", pSupply, nullptr, 1, 1, -1},
        {"another vehicle", pCar, nullptr, 2, 0, -1},
    };
    const std::string strOwnName = pSupply->UnitName;
    for (const Case& c : cases) {
        SupplyWorld world;
        SupplyWorld::FireOnce();
        std::snprintf(pSupply->UnitName, sizeof pSupply->UnitName, "%s",
                      c.szRename != nullptr ? c.szRename : strOwnName.c_str());
        soldier.m_pRideUnit = c.pUnit;
        soldier.m_nRideSeat = c.nSeat;
        int nFrame = -1;
        for (int i = 1; i <= 100 && nFrame < 0; ++i) {
            ASSERT_EQ(UpdateVehicleSupply(&soldier), c.nExpectResult) << c.szWhat;
            if (!SupplyWorld::Commands().empty()) nFrame = i;
        }
        EXPECT_EQ(nFrame, c.nExpectFrame) << c.szWhat;
        EXPECT_TRUE(soldier_fake::Get().events.empty()) << "no events while riding: " << c.szWhat;
    }
    // On foot or without a soldier: nothing, flags cleared.
    SupplyWorld world;
    SoldierSupply::g_bAmmoSupplying = 1;
    soldier.m_nStance = CChar::kStanceStand;
    EXPECT_EQ(UpdateVehicleSupply(&soldier), 0);
    EXPECT_EQ(UpdateVehicleSupply(nullptr), 0);
    EXPECT_EQ(SoldierSupply::g_bAmmoSupplying, 0);
}

}  // namespace
