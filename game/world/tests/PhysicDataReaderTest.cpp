// The map's physics units on small spawn lists the tests write: the kind each target gives with its
// explosion unit, the vehicles that are dropped, the failures that stop the load, the parked pools,
// the effect instances and the vehicle's numbers from the item table.
#include "engine/sound/SoundManager.h"
#include "game/world/PhysicDataReader.h"
#include "game/world/tests/LevelTestSupport.h"
#include "net/services/UnitServices.h"
#include "physics/glue/VehicleSound.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/records/PhysicInfo.h"
#include "physics/unit/PhysicUnit.h"
#include "tools/kvcontent/formats/DemoAirWaterUnits.h"
#include "tools/kvcontent/formats/GroundUnitsWriter.h"

#include <cmath>
#include <cstring>

#include <kv/mss/Mss.h>

namespace {

using level_test::IndexOf;
using loading_test::LogWindow;

// The unit pools of the effect manager, by their numbers in level_fake::PooledEffect.
constexpr int kFlamePool = 0;
constexpr int kDustPool = 1;
constexpr int kSplashPool = 2;
constexpr int kShallowPool = 3;
constexpr int kTracePool = 4;
constexpr int kAfterBurnerPool = 5;
constexpr int kPooledUnits = 32 + 10;

std::string Bytes(bool (*write)(std::string&)) {
    std::string bytes;
    EXPECT_TRUE(write(bytes));
    return bytes;
}

std::string WreckBytes(const char* szName) {
    for (const formats::DemoWreck& wreck : formats::DemoWrecks()) {
        if (wreck.strName != szName) continue;
        std::string bytes;
        EXPECT_TRUE(formats::WriteWreckPhy(wreck, bytes));
        return bytes;
    }
    ADD_FAILURE() << szName;
    return {};
}

class MapPhysicsUnits : public level_test::LevelFixture {
protected:
    // A spawn of the target at the position, appended to g_ObjectSpawns.
    static void Spawn(const char* szTarget, float x = 0.0f, float z = 0.0f) {
        auto* pSpawn = new ObjectSpawn();
        std::snprintf(pSpawn->target, sizeof pSpawn->target, "%s", szTarget);
        pSpawn->transform.SetPosition(x, 0.0f, z);
        g_ObjectSpawns.push_back(pSpawn);
    }
    // Writes Data\<name> and lists it in group 7 (the spawns' checked physics files).
    void WritePhysics(const std::string& name, const std::string& bytes) {
        Write("Data/" + name, bytes);
        m_groups[7].push_back(level_test::CodeRow(name, bytes));
        LoadCodes();
    }
    // The demo units the tree holds, listed in group 7.
    void ListDemoUnits() {
        WritePhysics("FIXED_DemoGun.phy", Bytes(formats::WriteDemoGunPhy));
        WritePhysics("MOTORCYCLE_DemoBike.phy", Bytes(formats::WriteDemoBikePhy));
        WritePhysics("TANK_DemoTank.phy", Bytes(formats::WriteDemoTankPhy));
        WritePhysics("AIRPLANE_DemoPlane.phy", Bytes(formats::WriteDemoPlanePhy));
        WritePhysics("HEL_DemoHeli.phy", Bytes(formats::WriteDemoHeliPhy));
        WritePhysics("BOAT_DemoBoat.phy", Bytes(formats::WriteDemoBoatPhy));
    }
    static CPhysicUnit* Unit(int n) { return g_pPhysicWorld != nullptr ? g_pPhysicWorld->GetUnit(n) : nullptr; }
    static void* Pooled(int nPool, int nIndex) { return level_fake::PooledEffect(nPool, nIndex); }
    // Units of the world from nFirst on, with the kind, the name and the parking place of a pool.
    static void ExpectParkedPool(int nFirst, int nCount, int nKind, const char* szName) {
        for (int n = nFirst; n < nFirst + nCount; ++n) {
            CPhysicUnit* pUnit = Unit(n);
            ASSERT_NE(pUnit, nullptr) << n;
            EXPECT_EQ(pUnit->Kind, nKind) << n;
            EXPECT_STREQ(pUnit->UnitName, szName) << n;
            EXPECT_FLOAT_EQ(pUnit->SpawnPosition.y, -60000.0f) << n;
            EXPECT_FLOAT_EQ(pUnit->SpawnPosition.x, 0.0f) << n;
            float box[6] = {};
            pUnit->GetAABB(box);
            EXPECT_LT(box[4], -59000.0f) << n << " is parked far below the map";
            pUnit->CountEnabledBodies();
            EXPECT_EQ(pUnit->EnabledBodyCount, 0) << n << " sleeps";
            EXPECT_FLOAT_EQ(pUnit->HitPoints, 100000.0f) << n;
            EXPECT_EQ(pUnit->SeatCount, 0) << n;
            EXPECT_EQ(pUnit->Seats[9].Rider, CPhysicUnitSeat::kEmpty) << n;
        }
    }
};

TEST_F(MapPhysicsUnits, EachTargetGivesItsKindAndEveryVehicleItsExplosionUnit) {
    ListDemoUnits();
    WritePhysics("SupplyBox.phy", Bytes(formats::WriteDemoCarPhy));
    // Both texts: the earlier test wins, and the wreck is named after the text past the first "_".
    WritePhysics("TANK_CAR_Demo.phy", Bytes(formats::WriteDemoCarPhy));
    Write("Data/Explosion_CAR_Demo.phy", WreckBytes("Demo"));
    struct Case {
        const char* szTarget;
        int nKind;  // kUnitVoid: no unit
        bool bWreck;
    };
    const Case cases[] = {
        {"FIXED_DemoGun", kUnitFixed, false},    {"SupplyBox", kUnitVoid, false},
        {"TANK_CAR_Demo", kUnitCar, true},       {"CAR_Demo", kUnitCar, true},
        {"TANK_DemoTank", kUnitTank, true},      {"MOTORCYCLE_DemoBike", kUnitMotorcycle, true},
        {"AIRPLANE_DemoPlane", kUnitAirplane, true}, {"HEL_DemoHeli", kUnitHelicopter, true},
        {"BOAT_DemoBoat", kUnitBoat, true},
    };
    for (const Case& c : cases) Spawn(c.szTarget, 100.0f, 200.0f);
    LogWindow window;
    ASSERT_EQ(ReadPhysicData(), 1);
    // The one unit the demo item table has no row for shows its name and keeps its file's values.
    std::vector<std::string> shown;
    for (const auto& box : m_boxes.Entries()) shown.push_back(box.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"TANK_CAR_Demo"}));

    // The spawns' units in spawn order, then their explosion units in the same order, then the pools.
    int nUnit = 0;
    std::vector<CPhysicUnit*> wrecks;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const Case& c = cases[i];
        if (c.nKind == kUnitVoid) continue;
        CPhysicUnit* pUnit = Unit(nUnit++);
        ASSERT_NE(pUnit, nullptr) << c.szTarget;
        EXPECT_EQ(pUnit->Kind, c.nKind) << c.szTarget;
        EXPECT_STREQ(pUnit->UnitName, c.szTarget);
        EXPECT_EQ(pUnit->UnitNumber, i) << "the spawn index";
        EXPECT_EQ(pUnit->World, g_pPhysicWorld);
        EXPECT_FLOAT_EQ(pUnit->SpawnPosition.x, 100.0f) << c.szTarget;
        EXPECT_FLOAT_EQ(pUnit->SpawnPosition.z, 200.0f) << c.szTarget;
        EXPECT_EQ(pUnit->FlameEffect, Pooled(kFlamePool, i)) << "the flame of the spawn's own index";
        EXPECT_EQ(pUnit->Wreck != nullptr, c.bWreck) << c.szTarget;
        if (pUnit->Wreck != nullptr) wrecks.push_back(pUnit->Wreck);
    }
    for (CPhysicUnit* pWreck : wrecks) {
        EXPECT_EQ(Unit(nUnit++), pWreck);
        EXPECT_EQ(pWreck->Kind, kUnitExplosion);
    }
    ExpectParkedPool(nUnit - static_cast<int>(wrecks.size()), static_cast<int>(wrecks.size()), kUnitExplosion,
                     "ExplosionUnit");
    ExpectParkedPool(nUnit, 32, kUnitRagdoll, "RagDoll");
    ExpectParkedPool(nUnit + 32, 10, kUnitFragment, "FragmentUnit");
    EXPECT_EQ(g_pPhysicWorld->GetUnitCount(), nUnit + kPooledUnits);

    // Effects by kind, each pool handing out from its first instance.
    const CPhysicUnit* pPlane = Unit(5);
    ASSERT_EQ(pPlane->Kind, kUnitAirplane);
    EXPECT_EQ(pPlane->EffectSlots[0], Pooled(kTracePool, 0));
    EXPECT_EQ(pPlane->EffectSlots[1], Pooled(kTracePool, 1));
    EXPECT_EQ(pPlane->EffectSlots[2], Pooled(kAfterBurnerPool, 0));
    EXPECT_EQ(pPlane->EffectSlots[3], Pooled(kAfterBurnerPool, 1));
    EXPECT_EQ(pPlane->DustEffect, nullptr);
    const CPhysicUnit* pBoat = Unit(7);
    ASSERT_EQ(pBoat->Kind, kUnitBoat);
    EXPECT_EQ(pBoat->EffectSlots[0], Pooled(kSplashPool, 0));
    EXPECT_EQ(pBoat->EffectSlots[1], Pooled(kSplashPool, 1));
    EXPECT_EQ(pBoat->EffectSlots[2], Pooled(kShallowPool, 0));
    EXPECT_EQ(pBoat->EffectSlots[3], nullptr);
    const CPhysicUnit* pCar = Unit(2);
    for (void* p : pCar->EffectSlots) EXPECT_EQ(p, nullptr);
    EXPECT_EQ(pCar->DustEffect, nullptr);

    const std::vector<std::string> log = LogWindow::Texts();
    EXPECT_NE(IndexOf(log, "ObjectSpawnSize :9 "), -1);
    EXPECT_NE(IndexOf(log, "SupplyBox Add Start"), -1);
    EXPECT_EQ(IndexOf(log, "SupplyBox Add end"), -1);
    EXPECT_LT(IndexOf(log, "CAR_Demo Add Explosion start "), IndexOf(log, "CAR_Demo Add end"));
    EXPECT_LT(IndexOf(log, "read Explosion end"), IndexOf(log, "read ragdoll end"));
    EXPECT_LT(IndexOf(log, "read fragment end"), IndexOf(log, "Build TreeMesh Physics Data"));
    EXPECT_EQ(level_fake::Calls(), (std::vector<std::string>{"ResetUnitGlue " + std::to_string(nUnit + kPooledUnits) +
                                                              " dry"}));
}

TEST_F(MapPhysicsUnits, AVehicleWithoutItsExplosionFileOrWithABrokenFileIsDropped) {
    WritePhysics("CAR_Lost.phy", Bytes(formats::WriteDemoCarPhy));  // no Explosion_Lost.phy
    WritePhysics("CAR_Broken.phy", "not a physics file");
    WritePhysics("CAR_Wrecked.phy", Bytes(formats::WriteDemoCarPhy));
    Write("Data/Explosion_Wrecked.phy", "no wreck either");
    Spawn("CAR_Lost");
    Spawn("CAR_Broken");
    Spawn("CAR_Wrecked");
    Spawn("CAR_Demo");
    LogWindow window;
    ASSERT_EQ(ReadPhysicData(), 1);
    // Only the demo car, its wreck and the pools; the car keeps its spawn index.
    ASSERT_EQ(g_pPhysicWorld->GetUnitCount(), 2 + kPooledUnits);
    EXPECT_STREQ(Unit(0)->UnitName, "CAR_Demo");
    EXPECT_EQ(Unit(0)->UnitNumber, 3);
    EXPECT_EQ(Unit(0)->Wreck, Unit(1));
    EXPECT_EQ(Unit(0)->FlameEffect, Pooled(kFlamePool, 3));
    const std::vector<std::string> log = LogWindow::Texts();
    EXPECT_NE(IndexOf(log, "CAR_Broken.phy File Missing!"), -1);
    EXPECT_NE(IndexOf(log, "Explosion_Wrecked.phy File Missing!"), -1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "CAR_Lost Add Explosion start "), 2);
    EXPECT_EQ(IndexOf(log, "CAR_Lost Add end"), -1);
}

TEST_F(MapPhysicsUnits, AMissingSpawnFileStopsTheLoadAndTheVehiclesSoFarKeepTheirWrecks) {
    Spawn("CAR_Demo");
    Spawn("CAR_Missing");
    Spawn("FIXED_DemoGun");
    LogWindow window;
    EXPECT_EQ(ReadPhysicData(), -1);
    EXPECT_NE(IndexOf(LogWindow::Texts(), "CAR_Missing.phy missing!!"), -1);
    // The car stays with its wreck in the world until the level is cleared; no pool was made.
    ASSERT_EQ(g_pPhysicWorld->GetUnitCount(), 2);
    EXPECT_EQ(Unit(0)->Wreck, Unit(1));
    EXPECT_EQ(Unit(1)->Kind, kUnitExplosion);
}

TEST_F(MapPhysicsUnits, AMapWithoutSpawnsStillHasItsParkedPoolsInSlotOrder) {
    ASSERT_EQ(ReadPhysicData(), 1);
    ASSERT_EQ(g_pPhysicWorld->GetUnitCount(), kPooledUnits);
    ExpectParkedPool(0, 32, kUnitRagdoll, "RagDoll");
    ExpectParkedPool(32, 10, kUnitFragment, "FragmentUnit");
    EXPECT_EQ(g_pPhysicWorld->CountActiveRagDolls(), 0);
    // Room slot 5 lends the sixth rag doll.
    EXPECT_EQ(g_pPhysicWorld->ActivateRagDoll(5), Unit(5));
    EXPECT_EQ(g_pPhysicWorld->CountActiveRagDolls(), 1);
}

// A pool file that does not load stops the load like a missing one, so no slot's rag doll shifts.
TEST_F(MapPhysicsUnits, APoolFileThatDoesNotLoadStopsTheLoad) {
    struct Case {
        const char* szFile;
        bool (*write)(std::string&);
        const char* szLog;
        int nUnits;
    };
    for (const Case& c : {Case{"RAG_KV_TWIST.phy", formats::WriteRagDollPhy, "RAG_KV.phy missing!!", 0},
                          Case{"Fragment_Stone.phy", formats::WriteFragmentPhy, "Fragment_Stone.phy missing!!", 32}}) {
        Write(std::string("Data/") + c.szFile, "broken");
        LogWindow window;
        EXPECT_EQ(ReadPhysicData(), -1) << c.szFile;
        EXPECT_NE(IndexOf(LogWindow::Texts(), c.szLog), -1) << c.szFile;
        EXPECT_EQ(g_pPhysicWorld->GetUnitCount(), c.nUnits) << c.szFile;
        Write(std::string("Data/") + c.szFile, Bytes(c.write));
        level_test::ReleaseLevel();
    }
}

TEST_F(MapPhysicsUnits, FiveHelicoptersTakeTheFirstFiveDustInstancesInSpawnOrder) {
    WritePhysics("HEL_DemoHeli.phy", Bytes(formats::WriteDemoHeliPhy));
    for (const char* szTarget : {"HEL_DemoHeli", "CAR_Demo", "HEL_DemoHeli", "HEL_DemoHeli", "HEL_DemoHeli",
                                 "HEL_DemoHeli"})
        Spawn(szTarget);
    ASSERT_EQ(ReadPhysicData(), 1);
    int nDust = 0;
    for (int n = 0; n < 6; ++n) {
        const CPhysicUnit* pUnit = Unit(n);
        ASSERT_NE(pUnit, nullptr);
        EXPECT_EQ(pUnit->FlameEffect, Pooled(kFlamePool, n));
        if (pUnit->Kind == kUnitHelicopter)
            EXPECT_EQ(pUnit->DustEffect, Pooled(kDustPool, nDust++)) << n;
        else
            EXPECT_EQ(pUnit->DustEffect, nullptr);
    }
    EXPECT_EQ(nDust, 5);
}

TEST_F(MapPhysicsUnits, AVehicleTheItemTableLacksShowsItsNameAndKeepsItsFileValues) {
    WritePhysics("CAR_Unlisted.phy", Bytes(formats::WriteDemoCarPhy));
    Write("Data/Explosion_Unlisted.phy", WreckBytes("Demo"));
    Spawn("CAR_Unlisted");
    ASSERT_EQ(ReadPhysicData(), 1);
    ASSERT_EQ(m_boxes.Entries().size(), 1u);
    EXPECT_EQ(m_boxes.Entries()[0].text, "CAR_Unlisted");
    EXPECT_EQ(Unit(0)->SeatCount, 0);
    EXPECT_FLOAT_EQ(Unit(0)->HitPoints, 0.0f);
}

// With a sound manager every unit of a spawn gets an engine sound record of its own, which the
// manager's list owns; the pooled units get none.
class MapPhysicsSounds : public MapPhysicsUnits {
protected:
    void SetUp() override {
        MapPhysicsUnits::SetUp();
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Loopback);
        ASSERT_TRUE(InitSound());
        ASSERT_NE(g_pSoundManager, nullptr);
    }
    void TearDown() override {
        ShutdownSound();
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Default);
        MapPhysicsUnits::TearDown();
    }
};

TEST_F(MapPhysicsSounds, EachSpawnedUnitHasItsOwnVehicleSound) {
    WritePhysics("FIXED_DemoGun.phy", Bytes(formats::WriteDemoGunPhy));
    Spawn("CAR_Demo");
    Spawn("FIXED_DemoGun");
    ASSERT_EQ(ReadPhysicData(), 1);
    ASSERT_EQ(g_pSoundManager->m_State.vehicleSounds.size(), 2u);
    EXPECT_EQ(Unit(0)->VehicleSound, g_pSoundManager->m_State.vehicleSounds[0].get());
    EXPECT_EQ(Unit(1)->VehicleSound, g_pSoundManager->m_State.vehicleSounds[1].get());
    for (int n = 2; n < g_pPhysicWorld->GetUnitCount(); ++n) EXPECT_EQ(Unit(n)->VehicleSound, nullptr) << n;
    EXPECT_EQ(Unit(0)->VehicleSound->m_pUnit, nullptr) << "nothing plays before the unit is started";
}

// The tank's gunner seat turns the turret body, which takes the seat's first weapon (FA01).
TEST_F(MapPhysicsUnits, ApplyVehicleDataGivesTheItemsNumbersAndNeverDividesByZero) {
    WritePhysics("TANK_DemoTank.phy", Bytes(formats::WriteDemoTankPhy));
    Spawn("TANK_DemoTank");
    ASSERT_EQ(ReadPhysicData(), 1);
    CPhysicUnit* pTank = Unit(0);
    ASSERT_NE(pTank, nullptr);
    const ItemData* pVehicle = g_ItemTable.FindItemByName("TANK_DemoTank", 4);
    ASSERT_NE(pVehicle, nullptr);
    ItemWeaponData* pGun = g_ItemTable.FindItem("FA01")->GetWeapon();
    ASSERT_NE(pGun, nullptr);
    CPhysicBodyInfo* pTurret = pTank->Info->FindBodyInfo("DemoTank_Turret");
    ASSERT_NE(pTurret, nullptr);
    // Loaded with the table's numbers.
    EXPECT_FLOAT_EQ(pTank->HitPoints, pVehicle->GetVehicle()->Params[1]);
    EXPECT_FLOAT_EQ(pTank->MaxHitPoints, pVehicle->GetVehicle()->Params[1]);
    EXPECT_EQ(pTank->SeatCount, pVehicle->GetVehicle()->SeatCount);
    EXPECT_EQ(pTurret->m_weapon[0].m_nMagazineSize, static_cast<std::uint16_t>(pGun->MagazineSize));

    pGun->MagazineSize = 150;
    pGun->SpareMagazines = 3;
    pGun->Factors2[1] = 2500.7f;
    pGun->Factors2[2] = 30.0f;
    pGun->Factors2[3] = 20.0f;
    pGun->Factors2[4] = 400.9f;
    pGun->Factors2[5] = 1500.0f;
    struct Case {
        float fInterval;
        float fHeatPerShot;
    };
    // 50 / (1000 / trunc(interval)) x 0.01; an interval that truncates to 0 or passes 1000 gives 0.
    for (const Case& c : {Case{100.0f, 50.0f / 10.0f * 0.01f}, Case{0.0f, 0.0f}, Case{0.9f, 0.0f},
                          Case{2000.0f, 0.0f}}) {
        pGun->Factors2[0] = c.fInterval;
        pTank->Seats[1].Rider = 4;
        ASSERT_EQ(ApplyVehicleData(pTank, pVehicle), 1);
        const CBodyWeaponInfo& w = pTurret->m_weapon[0];
        EXPECT_EQ(w.m_nMagazineSize, 150u);
        EXPECT_EQ(w.m_nMagazineCount, 3u);
        EXPECT_EQ(w.m_nFireInterval, static_cast<std::uint32_t>(c.fInterval)) << c.fInterval;
        EXPECT_EQ(w.m_nReloadTime, 2500u);
        EXPECT_EQ(w.m_nWarmUpTime, 400u);
        EXPECT_EQ(w.m_nOverheatLockTime, 1500u);
        EXPECT_FLOAT_EQ(w.m_fHeatPerShot, c.fHeatPerShot) << c.fInterval;
        EXPECT_TRUE(std::isfinite(w.m_fHeatPerShot));
        EXPECT_FLOAT_EQ(w.m_fCoolingRate, 0.2f);
        EXPECT_EQ(pTank->Seats[1].Rider, CPhysicUnitSeat::kEmpty);
    }
    // The turret's second row has no weapon in the table: it keeps what it had.
    EXPECT_EQ(pTurret->m_weapon[1].m_nMagazineSize, 0u);

    // The in-game commands reach it by unit index; an index without a unit changes nothing.
    pTank->HitPoints = -12345.0f;
    Physic::ApplyVehicleData(0, pVehicle);
    EXPECT_FLOAT_EQ(pTank->HitPoints, pVehicle->GetVehicle()->Params[1]);
    Physic::ApplyVehicleData(g_pPhysicWorld->GetUnitCount(), pVehicle);
    Physic::ApplyVehicleData(-1, pVehicle);

    // Nothing for a missing unit or item, or an item that is no vehicle.
    pTank->HitPoints = 7.0f;
    EXPECT_EQ(ApplyVehicleData(nullptr, pVehicle), 0);
    EXPECT_EQ(ApplyVehicleData(pTank, nullptr), 0);
    EXPECT_EQ(ApplyVehicleData(pTank, pGun), 0);
    EXPECT_FLOAT_EQ(pTank->HitPoints, 7.0f);
}

}  // namespace
