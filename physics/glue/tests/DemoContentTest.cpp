// The riding and weapon glue on the generated demo tree: "CAR_Demo" as the tree writes it (its part
// meshes with their markers, its item row with seat weapons, the sound lists) in the demo scene,
// with a recording device for its models, the loopback sound device and the recording seams.
#include <cmath>
#include <string>
#include <vector>

#include "Collision/scene/SceneItem.h"
#include "engine/file/DataAccess.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/tests/SoundTestSupport.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/datakey/DataTableKey.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "models/static/StandardMesh.h"
#include "models/static/StandardMeshObject.h"
#include "physics/glue/Riding.h"
#include "physics/glue/Supply.h"
#include "physics/glue/WeaponFire.h"
#include "physics/glue/tests/fakes/GlueFakes.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "physics/unit/PhysicUnit.h"
#include "tools/kvcontent/ContentSounds.h"

namespace {

constexpr float kTolerance = 1e-3f;

class DemoContent : public texture_test::RecordRendererFixture<scene_test::DemoTreeScene> {
protected:
    void SetUp() override {
        RecordRendererFixture<scene_test::DemoTreeScene>::SetUp();
        glue_fake::Reset();
        glue_fake::Get().chars[5] = &m_shooter;
        m_pScene->World().m_pApp = &m_renderer;
        g_pPhysicWorld = &m_pScene->World();
        g_ItemTable.Clear();
        const std::string strItems = s_pTree->WindowsRoot() + "\\Data\\items.bin";
        ASSERT_EQ(LoadDataByScriptFile(strItems.c_str(), 0, kDataTableKey), 1);
        m_pSavedCamera = g_pCamera;
        g_pCamera = &m_camera;
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Loopback);
        ASSERT_TRUE(InitSound());
        ASSERT_NE(g_pSoundManager, nullptr);
        g_pSoundManager->m_pCamera = &m_camera;

        m_pCar = Add("CAR_Demo", 0.0f, 2.0f, 0.0f);
        ASSERT_NE(m_pCar, nullptr);
        // The seats as the vehicle's item row gives them.
        const ItemData* pVehicle = g_ItemTable.FindItemByName("CAR_Demo", 4);
        ASSERT_NE(pVehicle, nullptr);
        ASSERT_NE(pVehicle->GetVehicle(), nullptr);
        m_pCar->SeatCount = pVehicle->GetVehicle()->SeatCount;
        ASSERT_EQ(m_pCar->SeatCount, 2);
        m_pCar->RecordPartStates();
        m_pCar->RecordPartStates();
        m_pCar->InterpolatePartMatrices(1.0f);
        m_pCar->UpdateModel();
    }
    void TearDown() override {
        ShutdownSound();
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Default);
        g_pCamera = m_pSavedCamera;
        g_ItemTable.Clear();
        g_pPhysicWorld = nullptr;
        glue_fake::Reset();
        RecordRendererFixture<scene_test::DemoTreeScene>::TearDown();
    }
    // The world point of the marker bone named szName (the first whose name holds it).
    CVector3 Marker(const char* szName) const {
        std::vector<CMatrix4> m;
        EXPECT_TRUE(m_pCar->CollectNodeMatrices(szName, m, -1)) << szName;
        if (m.empty()) return CVector3(-1e9f, -1e9f, -1e9f);
        return CVector3(m[0].m[3][0], m[0].m[3][1], m[0].m[3][2]);
    }
    CVector3 Centre() const {
        float box[6] = {};
        m_pCar->GetAABB(box);
        return CVector3((box[0] + box[3]) * 0.5f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f);
    }
    static bool Near(const CVector3& a, const CVector3& b) {
        return std::fabs(a.x - b.x) <= kTolerance && std::fabs(a.y - b.y) <= kTolerance &&
               std::fabs(a.z - b.z) <= kTolerance;
    }
    // The tone the loopback device plays now, on the louder side, in Hz; 0 for silence.
    static double PlayingTone() {
        const sound_test::Rendering r = sound_test::Rendering::Render(4410);
        const int nSide = r.Rms(0) >= r.Rms(1) ? 0 : 1;
        if (r.Rms(nSide) < 0.01) return 0.0;
        return r.Frequency(nSide, 100, 4000);
    }
    static double ToneOf(int nList, int nIndex) {
        for (const kvcontent::CWaveRow& row : kvcontent::WaveRows())
            if (row.nList == nList && row.nIndex == nIndex) return row.ToneHz();
        ADD_FAILURE() << "no wave " << nList << "/" << nIndex;
        return -1.0;
    }

    CPhysicUnit* m_pCar = nullptr;
    CChar m_shooter;
    CCamera m_camera;
    CCamera* m_pSavedCamera = nullptr;
};

TEST_F(DemoContent, TheDriverGetsOutBehindAStandingCarAndInFrontOfAReversingOne) {
    glue_fake::Get().bAllFree = true;
    // The back exit lies behind the car and the front exit ahead of it, along the way the body's
    // gun points.
    const CVector3 c = Centre();
    CVector3 vAhead = Marker("CAR_Demo_Muzzle_L").Subtract(c);
    vAhead.y = 0.0f;
    vAhead = vAhead.Scale(1.0f / std::sqrt(vAhead.LengthSq()));
    const CVector3 vBack = Marker("Bone_Alight_Back");
    const CVector3 vFront = Marker("Bone_Alight_Front");
    auto ahead = [&](const CVector3& p) {
        const CVector3 d = p.Subtract(c);
        return d.x * vAhead.x + d.z * vAhead.z;
    };
    EXPECT_LT(ahead(vBack), -2.0f);
    EXPECT_GT(ahead(vFront), 2.0f);
    // Both lie clear of the car's body, where a soldier can stand: not inside its box.
    float box[6] = {};
    m_pCar->GetAABB(box);
    for (const CVector3& p : {vBack, vFront})
        EXPECT_TRUE(p.x < box[0] || p.x > box[3] || p.z < box[2] || p.z > box[5])
            << p.x << " " << p.z << " within " << box[0] << ".." << box[3] << " x " << box[2] << ".."
            << box[5];

    CChar driver;
    m_pCar->Throttle = 0.0f;
    Physic::AlightSoldier(m_pCar, &driver);
    EXPECT_TRUE(Near(driver.vSetPosition, vBack));
    EXPECT_TRUE(Near(driver.vPosition, vBack));
    EXPECT_TRUE(Near(driver.vSecondPosition, vBack));

    m_pCar->Throttle = -1.0f;
    Physic::AlightSoldier(m_pCar, &driver);
    EXPECT_TRUE(Near(driver.vSetPosition, vFront));
    ASSERT_EQ(glue_fake::Get().stanceTests.size(), 2u) << "each exit is tried once, and it fits";
}

TEST_F(DemoContent, TheTurretSeatFiresItsCannonWithItsEffectsAndSound) {
    const CVector3 c = Centre();
    m_camera.m_vEye = c.Add(CVector3(0.0f, 5.0f, -30.0f));
    m_camera.m_vTarget = c;
    // The gunner's seat (1), row 0: the cannon FF01 of the car's item row, from its right barrel.
    ASSERT_EQ(Physic::FireUnitWeapon(m_pCar, 1, 0, 1, 5, 0), 1);
    const glue_fake::State& s = glue_fake::Get();
    ASSERT_EQ(s.shots.size(), 1u);
    const UnitShotRecord& shot = s.shots[0];
    EXPECT_STREQ(shot.szSeatWeaponCode, "FF01");
    EXPECT_EQ(shot.nShooterSlot, 5);
    EXPECT_EQ(shot.nSeatWeaponRow, 0);
    EXPECT_TRUE(Near(shot.vPosition, Marker("CAR_Demo_Cannon_Muzzle_R")));
    EXPECT_NEAR(std::sqrt(shot.vVelocity.LengthSq()), 500.0f, 0.5f) << "the cannon's projectile speed";
    EXPECT_NEAR(shot.fLife, 10000.0f / 500.0f, 1e-3);
    // Letter F: a shake pair from the distance factor (1 for an own shot, times 0.6), the cannon
    // effect at the muzzle in place of the gunner's flash and casing, a light of 0.35 reaching 500.
    ASSERT_EQ(s.shakes.size(), 2u);
    for (const glue_fake::Shake& shake : s.shakes) {
        EXPECT_GE(shake.fStrength, 0.6f - 1e-5f);
        EXPECT_LE(shake.fStrength, 0.9f + 1e-5f);
    }
    ASSERT_EQ(s.cannonStarts.size(), 1u);
    EXPECT_TRUE(Near(s.cannonStarts[0], shot.vPosition));
    EXPECT_EQ(m_shooter.flashes[0].nKind, -1);
    EXPECT_EQ(m_shooter.flashes[1].nKind, -1);
    EXPECT_TRUE(m_shooter.ejector.shells.empty());
    ASSERT_EQ(s.lights.size(), 1u);
    EXPECT_EQ(s.lights[0].fLife, 0.35f);
    EXPECT_EQ(s.lights[0].fRadius, 500.0f);
    // The shot's sound is entry 10 of the vehicle list, told apart by its tone.
    EXPECT_EQ(g_pSoundManager->CountActiveSamples(), 1);
    EXPECT_NEAR(PlayingTone(), ToneOf(2, 10), 2.0);
}

TEST_F(DemoContent, TheDriversMachineGunFiresWithoutEffects) {
    m_camera.m_vEye = Centre().Add(CVector3(0.0f, 5.0f, -30.0f));
    m_camera.m_vTarget = Centre();
    ASSERT_EQ(Physic::FireUnitWeapon(m_pCar, 0, 0, 0, 5, 0), 0);
    ASSERT_EQ(glue_fake::Get().shots.size(), 1u);
    EXPECT_STREQ(glue_fake::Get().shots[0].szSeatWeaponCode, "FA01");
    EXPECT_TRUE(Near(glue_fake::Get().shots[0].vPosition, Marker("CAR_Demo_Muzzle_L")));
    EXPECT_TRUE(glue_fake::Get().shakes.empty());
    EXPECT_TRUE(glue_fake::Get().lights.empty());
    EXPECT_EQ(m_shooter.flashes[0].nKind, -1);
    EXPECT_EQ(g_pSoundManager->CountActiveSamples(), 0);
}

// Every demo unit's item row fits its physics file: one seat entry per ride seat, hit points to
// divide damage by, and the seat weapons with the type letters the fire draws apart.
TEST_F(DemoContent, EveryDemoUnitsItemRowFitsItsPhysicsFile) {
    struct Row {
        const char* szName;
        const char* szCode;
        const char* szWeapons[2];  // seat 0, rows 0 and 1; null: none
    };
    const Row rows[] = {{"FIXED_DemoGun", "EF01", {"FF01", "FH01"}},
                        {"MOTORCYCLE_DemoBike", "EM02", {nullptr, nullptr}},
                        {"AIRPLANE_DemoPlane", "EP01", {"FL01", "FI01"}},
                        {"BOAT_DemoBoat", "EB01", {"FB01", nullptr}}};
    float x = 100.0f;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.szName);
        CPhysicUnit* pUnit = Add(r.szName, x, 30.0f, 100.0f);
        x += 100.0f;
        ASSERT_NE(pUnit, nullptr);
        const ItemData* pItem = g_ItemTable.FindItemByName(r.szName, 4);
        ASSERT_NE(pItem, nullptr);
        EXPECT_STREQ(pItem->Code, r.szCode);
        EXPECT_EQ(g_ItemTable.FindItem(r.szCode), pItem) << "the code names this row alone";
        const ItemVehicleData* pVehicle = pItem->GetVehicle();
        ASSERT_NE(pVehicle, nullptr);
        EXPECT_EQ(pVehicle->SeatCount, pUnit->GetNumRide());
        EXPECT_GT(pVehicle->Params[1], 0) << "hit points";
        for (int nRow = 0; nRow < 2; ++nRow) {
            const ItemData* pWeapon = g_ItemTable.GetSeatWeapon(pItem, 0, nRow);
            if (r.szWeapons[nRow] == nullptr) {
                EXPECT_EQ(pWeapon, nullptr) << nRow;
            } else {
                ASSERT_NE(pWeapon, nullptr) << nRow;
                EXPECT_STREQ(pWeapon->Code, r.szWeapons[nRow]);
            }
        }
    }
}

// The tree's ammunition point refills the gunner's cannon after ten seconds, with the supply sound;
// its repair point restarts its timer after five seconds offline, with the same sound.
TEST_F(DemoContent, TheSupplyPointsOfTheTreeRefillAndRepair) {
    constexpr int kStaticMeshFolder = 6;
    SetCurrentDataFolder(kStaticMeshFolder);
    CStandardMesh meshes[2];
    const char* const szFiles[2] = {"StandardMesh\\ammo_base.smf", "StandardMesh\\repair_base.smf"};
    for (int i = 0; i < 2; ++i) {
        CDataFile* pFile = OpenDataFile(szFiles[i]);
        ASSERT_NE(pFile, nullptr) << szFiles[i];
        EXPECT_EQ(meshes[i].Load(pFile->m_pStream, nullptr, nullptr, 0), 1) << szFiles[i];
        CloseDataFile(pFile);
    }
    CStandardMeshObject ammo{&meshes[0]}, repair{&meshes[1]};
    CSceneItem ammoItem, repairItem;
    ammoItem.owner = &ammo;
    repairItem.owner = &repair;

    ASSERT_TRUE(m_pCar->SetLocalSeat(1));
    g_pLocalRideUnit = m_pCar;
    g_fAmmoSupplyTime = g_fRepairSupplyTime = 0.0f;
    g_fAmmoSupplyPeriod = g_fRepairSupplyPeriod = 5.0f;
    const float fSavedFrameTime = g_fFrameTime;
    g_fFrameTime = 0.01f;
    // The cannon's magazine as the item row gives it, fired empty.
    const ItemData* pCannon = g_ItemTable.GetSeatWeapon(g_ItemTable.FindItemByName("CAR_Demo", 4), 1, 0);
    ASSERT_NE(pCannon, nullptr);
    ASSERT_NE(pCannon->GetWeapon(), nullptr);
    CPhysicBodyInfo* pBody = Physic::FindSeatBody(m_pCar, 1);
    ASSERT_NE(pBody, nullptr);
    pBody->m_weapon[0].m_nMagazineSize = static_cast<std::uint16_t>(pCannon->GetWeapon()->MagazineSize);
    ASSERT_GT(pBody->m_weapon[0].m_nMagazineSize, 0);
    pBody->m_weapon[0].m_nShotsLeft = 0;
    auto stay = [](CSceneItem& item, int nFrames) {
        for (int i = 0; i < nFrames; ++i) (void)Physic::CheckSupplyPoints({&item});
    };
    stay(ammoItem, 990);
    EXPECT_EQ(pBody->m_weapon[0].m_nShotsLeft, 0);
    EXPECT_TRUE(g_bAtAmmoBase);
    EXPECT_EQ(g_pSoundManager->CountActiveSamples(), 0);
    stay(ammoItem, 11);
    EXPECT_EQ(pBody->m_weapon[0].m_nShotsLeft, pBody->m_weapon[0].m_nMagazineSize);
    EXPECT_EQ(g_pSoundManager->CountActiveSamples(), 1);
    // A sound without a position plays at 65/64 of its wave's rate.
    const double fSupplyTone = ToneOf(0, 109) * 22394.0 / 22050.0;
    EXPECT_NEAR(PlayingTone(), fSupplyTone, 2.0);
    g_pSoundManager->StopAll();

    m_pCar->Health = 0.5f;
    stay(repairItem, 499);
    EXPECT_TRUE(g_bAtRepairBase);
    EXPECT_EQ(g_pSoundManager->CountActiveSamples(), 0);
    stay(repairItem, 2);
    EXPECT_LT(g_fRepairSupplyTime, 0.011f) << "offline the timer restarts without a command";
    EXPECT_TRUE(glue_fake::Get().commands.empty());
    EXPECT_NEAR(PlayingTone(), fSupplyTone, 2.0);

    g_fFrameTime = fSavedFrameTime;
    g_pLocalRideUnit = nullptr;
}

}  // namespace
