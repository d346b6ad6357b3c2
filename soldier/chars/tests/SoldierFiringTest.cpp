// Firing on the regression scene: soldiers of the list holding the demo weapons fire into the real
// shot manager, muzzle flashes and shell ejectors, with the sound manager on a loopback device over
// the demo sound lists (every entry has its own length, so a started sample names its entry), the
// recording seams of the session and a seeded generator. The per-soldier update's firing call is
// the recording stand-in in this program: the tests call the families and their dispatch.
#include <gtest/gtest.h>

#include <kv/crt/Rand.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Collision/scene/SceneHirerachyTree.h"
#include "engine/math/Frustum.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/PlayerSpawn.h"
#include "game/options/GameOption.h"
#include "game/tables/FiringValues.h"
#include "physics/glue/Tables.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"
#include "render/effects/AttenuationLights.h"
#include "render/effects/MuzzleFlash.h"
#include "render/effects/ShellEjector.h"
#include "soldier/chars/CharUpdate.h"
#include "soldier/chars/Firing.h"
#include "soldier/chars/FiringSupport.h"
#include "soldier/chars/LocalSoldier.h"
#include "soldier/chars/ShotManager.h"
#include "soldier/chars/fakes/CharCallsFake.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/tests/SoldierSceneSupport.h"
#include "soldier/services/LocalControlValues.h"

namespace {

constexpr int kOwnSlot = 0;
constexpr int kRemoteSlot = 2;
constexpr int kTargetSlot = 3;
constexpr float kRadToDeg = 57.2957795f;
// Where the shooters stand: open ground, far from the crate and the car of the scene.
constexpr float kStandX = -600.0f;
constexpr float kStandZ = -600.0f;

// The demo table and a rifle of letter G with a sub-type the zoom rule names no factor for.
formats::ItemTableText FiringTestItems() {
    formats::ItemTableText table = formats::DemoItemTable();
    table.rows[3].push_back(formats::MakeItemRow("DG02", "DG02", "DG02"));
    formats::AddWeaponBlocks(table.rows[3].back(), 10, 2);
    formats::SetFiringValue(table.rows[3].back(), EFiringValue::Accuracy, 70.0f);
    return table;
}

// Precise for small angles too (the pellets turn by a few degrees at most).
// The commands sent to the room, in the order they were recorded.
std::vector<std::string> SentCommands() {
    std::vector<std::string> out;
    for (const std::string& strCall : soldier_fake::Get().calls)
        if (strCall.rfind("SendGameCommand", 0) == 0) out.push_back(strCall);
    return out;
}

float AngleDegrees(const CVector3& a, const CVector3& b) {
    const CVector3 u = a.Normalize(), v = b.Normalize();
    return std::atan2(std::sqrt(u.Cross(v).LengthSq()), u.Dot(v)) * kRadToDeg;
}

class SoldierFiring : public soldier_test::SoldierSceneFixture {
protected:
    void SetUp() override {
        SoldierSceneFixture::SetUp();
        ASSERT_TRUE(s_bTreeReady);
        ASSERT_EQ(soldier_test::LoadItems(FiringTestItems()), 1);
        Session(kOwnSlot);
        for (int nSlot = 0; nSlot < 4; ++nSlot) Occupy(nSlot);
        Alloc();
        // The own soldier spawned: the local soldier, which the blows' ray leaves out.
        g_PlayerSpawns.push_back(new PlayerSpawn);
        CharData::SpawnChar(kOwnSlot, 0);
        ASSERT_NE(CharData::GetLocalChar(), nullptr);
        soldier_fake::State& s = soldier_fake::Get();
        s.bAmmunition = true;
        for (int i = 0; i < 65; ++i) {
            s.rounds[i] = 10;
            s.spares[i] = 3;
        }
        for (int nSlot = 0; nSlot < 4; ++nSlot) SendAway(nSlot);
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Loopback);
        ASSERT_TRUE(InitSound());
        g_pSoundManager->m_pCamera = &m_camera;
        m_camera.m_vEye = CVector3(kStandX, 40.0f, kStandZ - 10.0f);
        g_pShotManager = &m_shots;
        ResetViewValues();
        kv_srand(11);
    }
    void TearDown() override {
        g_pShotManager = nullptr;
        m_shots.Clear();
        ShutdownSound();
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Default);
        ResetViewValues();
        for (PlayerSpawn* pSpawn : g_PlayerSpawns) delete pSpawn;
        g_PlayerSpawns.clear();
        char_calls_fake::Reset();
        SoldierSceneFixture::TearDown();
    }
    static void ResetViewValues() {
        g_fCrosshairSpread = 0.0f;
        g_fKickPitch = g_fKickLeft = g_fKickRecovery = 0.0f;
        g_bZoomed = false;
        g_bLockedOn = false;
        g_nLockOnTarget = -1;
        g_nLockOnMode = -1;
        g_nObjectiveZone = -1;
    }
    static void SendAway(int nSlot) {
        (void)CharData::GetChar(nSlot)->SetPosition(-5000.0f - 100.0f * nSlot, 0.0f, -5000.0f);
    }

    // The soldier of the slot at the stand point holding the weapon, posed, aiming along +x from an
    // eye 32 units up; the magazine and spare counts of the weapon are 10 and 3.
    CChar& Shooter(int nSlot, const char* szCode, std::int16_t nView = CChar::kViewThirdPerson) {
        CChar* pChar = CharData::GetChar(nSlot);
        EXPECT_NE(pChar, nullptr);
        const int nWeapon = soldier_test::WeaponNumberOf(szCode);
        pChar->m_nWeapon = pChar->m_nWeaponInHand = static_cast<std::int16_t>(nWeapon);
        pChar->m_nView = nView;
        if (nView == CChar::kViewFirstPerson) (void)pChar->SetFirstPersonModel(m_pArmsModel.get());
        (void)pChar->SetPosition(kStandX, 0.0f, kStandZ);
        EXPECT_EQ(pChar->m_pModel->SetMotion(0, 0.0f, -1), 1);
        EXPECT_EQ(pChar->m_pModel->Update(), 1);
        pChar->m_vAimEnd = CVector3(kStandX, 32.0f, kStandZ);
        pChar->m_vAimStart = pChar->m_vAimEnd.Add(CVector3(1.0f, 0.0f, 0.0f));
        return *pChar;
    }
    const ItemData* Item(const CChar& c) const { return g_ItemTable.GetItem(c.m_nWeaponInHand, 3); }
    // The shots added since the last call; the list is emptied.
    std::vector<ShotEvent> TakeShots() {
        std::vector<ShotEvent> shots(m_shots.m_Shots.begin(), m_shots.m_Shots.end());
        m_shots.Clear();
        return shots;
    }
    static std::vector<std::string> Played() { return soldier_test::PlayedSoundEntries(); }
    static std::string WeaponSound(const char* szCode) {
        return "1:" + std::to_string(soldier_test::WeaponNumberOf(szCode));
    }
    // The angles in degrees between each shot and the +x aim.
    static std::vector<float> Angles(const std::vector<ShotEvent>& shots) {
        std::vector<float> out;
        for (const ShotEvent& s : shots) out.push_back(AngleDegrees(s.velocity, CVector3(1.0f, 0.0f, 0.0f)));
        return out;
    }

    CShotManager m_shots;
};

// One fire event of a gun: how many shots, the flash (its kind, -1 none), the casings, the sounds
// and whether the local view kicked.
TEST_F(SoldierFiring, GunsFireByLetterSubTypeAndEvent) {
    struct Case {
        const char* szName;
        const char* szCode;
        int nSlot;
        std::int16_t nView;
        int nEvent;
        std::size_t nShots;
        int nFlashKind;
        int nCasings;
        std::vector<std::string> sounds;  // "W" stands for the weapon's own sound
        bool bKick;
    };
    const Case cases[] = {
        {"shotgun", "DI01", kOwnSlot, CChar::kViewThirdPerson, 1, 7, 2, 1, {"W"}, true},
        {"shotgun pump", "DI01", kOwnSlot, CChar::kViewThirdPerson, 2, 0, -1, 0, {"4:0"}, false},
        {"bolt rifle fires", "DG04", kOwnSlot, CChar::kViewThirdPerson, 1, 1, 1, 0, {"W"}, true},
        {"bolt rifle works its bolt", "DG04", kOwnSlot, CChar::kViewThirdPerson, 2, 0, -1, 1, {}, false},
        {"bolt in first person", "DG05", kOwnSlot, CChar::kViewFirstPerson, 2, 0, -1, 1, {"0:61"}, false},
        {"carbine B4 fires", "DB04", kOwnSlot, CChar::kViewThirdPerson, 1, 1, 0, 0, {"W"}, true},
        {"carbine B4 bolt sound", "DB04", kOwnSlot, CChar::kViewThirdPerson, 2, 0, -1, 0, {"0:106"}, false},
        {"carbine B5 fires again", "DB05", kOwnSlot, CChar::kViewThirdPerson, 2, 1, 0, 1, {"W"}, true},
        {"marksman", "DC01", kOwnSlot, CChar::kViewThirdPerson, 1, 1, 1, 1, {"W"}, true},
        {"flame thrower", "DE01", kOwnSlot, CChar::kViewFirstPerson, 1, 1, 1, 1, {"W"}, true},
        {"rotary gun", "DT02", kOwnSlot, CChar::kViewThirdPerson, 1, 1, 2, 1, {"W"}, true},
        {"remote carbine", "DB01", kRemoteSlot, CChar::kViewThirdPerson, 1, 1, 0, 1, {"W"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        ResetViewValues();
        soldier_fake::Get().nOwnShotFired = 0;
        CChar& s = Shooter(c.nSlot, c.szCode, c.nView);
        s.m_pMuzzleFlash[0]->m_bActive = 0;
        s.m_pShellEjector->Clear();
        (void)Played();
        const int nWeapon = s.m_nWeaponInHand;
        EXPECT_EQ(FireGun(&s, Item(s), c.nSlot, c.nEvent), 1);

        EXPECT_EQ(TakeShots().size(), c.nShots);
        EXPECT_EQ(s.m_pMuzzleFlash[0]->IsActive(), c.nFlashKind >= 0);
        if (c.nFlashKind >= 0) {
            EXPECT_EQ(s.m_pMuzzleFlash[0]->m_nKind, c.nFlashKind);
        }
        ASSERT_EQ(s.m_pShellEjector->GetCount(), c.nCasings);
        for (const CShellCasing& casing : s.m_pShellEjector->GetCasings()) {
            EXPECT_EQ(casing.m_nKind, CShellEjector::kKindSoldier);
            EXPECT_EQ(casing.m_nItem, nWeapon);
        }
        std::vector<std::string> sounds;
        for (const std::string& strSound : c.sounds)
            sounds.push_back(strSound == "W" ? WeaponSound(c.szCode) : strSound);
        EXPECT_EQ(Played(), sounds);
        // Every shot marks the own record, whoever fired it; only the player's own shot kicks and
        // spends.
        EXPECT_EQ(soldier_fake::Get().nOwnShotFired, c.nShots > 0 ? 1 : 0);
        const float fRecoil = WeaponRecoil(*Item(s)->GetWeapon());
        EXPECT_FLOAT_EQ(g_fKickPitch, c.bKick ? -0.4f * fRecoil : 0.0f);
        EXPECT_FLOAT_EQ(g_fCrosshairSpread, c.bKick ? 8.0f * fRecoil : 0.0f);
        EXPECT_EQ(soldier_fake::Get().rounds[nWeapon], c.bKick ? 9 : 10);
        EXPECT_EQ(soldier_fake::Get().shakes.size(), c.bKick ? 2u : 0u);
        soldier_fake::Get().rounds[nWeapon] = 10;
        soldier_fake::Get().shakes.clear();
    }
}

// A gun's shot brightens the ground round its muzzle for a tenth of a second, through the program's
// light manager over the scene's level triangles: a light of radius 100 at the muzzle, whoever fired;
// an event without a shot adds none. The light manager's own ageing takes it away after 0.1 s.
TEST_F(SoldierFiring, AShotLightsTheMuzzleForATenthOfASecond) {
    // The program's light manager for this test, the effect detail on and the whole world in view;
    // all put back however the test ends.
    struct InstalledLights {
        CAttenuationLights lights;
        CAttenuationLights* pSaved = g_pAttenuationLights;
        std::int16_t nSavedDetail = g_Option.m_nEffectDetail;
        CFrustum savedFrustum = g_Frustum;
        InstalledLights() {
            g_pAttenuationLights = &lights;
            g_Option.m_nEffectDetail = 2;
            g_Frustum = CFrustum{};
        }
        ~InstalledLights() {
            g_Frustum = savedFrustum;
            g_Option.m_nEffectDetail = nSavedDetail;
            g_pAttenuationLights = pSaved;
        }
        InstalledLights(const InstalledLights&) = delete;
        InstalledLights& operator=(const InstalledLights&) = delete;
    } installed;
    CAttenuationLights& lights = installed.lights;
    ASSERT_EQ(lights.LoadTextures(&m_renderer, nullptr), 1);
    ASSERT_NE(lights.Buffer(), nullptr);
    struct Case {
        const char* szName;
        const char* szCode;
        int nSlot;
        int nEvent;
        bool bLight;
    };
    // The scene's level triangles lie on the ground's square from the origin, not at the stand
    // point: these shooters stand on the ground halfway between the origin and the crate.
    g_pSceneTree->RayTrace(CVector3(480.0f, 1000.0f, 480.0f), CVector3(480.0f, -1000.0f, 480.0f),
                           CSceneHirerachyTree::kRayTriangle);
    ASSERT_TRUE(g_pSceneTree->m_bHit);
    const CVector3 vGround = g_pSceneTree->m_vHitPoint;
    const Case cases[] = {
        {"own marksman rifle", "DC01", kOwnSlot, 1, true},
        {"remote marksman rifle", "DC01", kRemoteSlot, 1, true},
        {"own shotgun, seven pellets, one light", "DI01", kOwnSlot, 1, true},
        {"shotgun pump", "DI01", kOwnSlot, 2, false},
        {"bolt worked, no shot", "DG04", kOwnSlot, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        CChar& s = Shooter(c.nSlot, c.szCode);
        (void)s.SetPosition(vGround.x, vGround.y, vGround.z);
        ASSERT_EQ(s.m_pModel->Update(), 1);
        s.m_vAimEnd = vGround.Add(CVector3(0.0f, 32.0f, 0.0f));
        s.m_vAimStart = s.m_vAimEnd.Add(CVector3(1.0f, 0.0f, 0.0f));
        ASSERT_EQ(FireGun(&s, Item(s), c.nSlot, c.nEvent), 1);
        (void)TakeShots();
        (void)Played();
        if (!c.bLight) {
            EXPECT_TRUE(lights.Lights().empty());
            continue;
        }
        ASSERT_EQ(lights.Lights().size(), 1u);
        const AttenuationLight& light = lights.Lights()[0];
        EXPECT_FLOAT_EQ(light.fInitialLife, 0.1f);
        EXPECT_FLOAT_EQ(light.fRange, 100.0f * CAttenuationLights::kRangeScale);
        const CVector3 vMuzzle = firing::MuzzlePosition(s);
        EXPECT_FLOAT_EQ(light.vPosition.x, vMuzzle.x);
        EXPECT_FLOAT_EQ(light.vPosition.y, vMuzzle.y);
        EXPECT_FLOAT_EQ(light.vPosition.z, vMuzzle.z);
        // In the hand: above the feet and within reach of the body.
        EXPECT_GT(vMuzzle.y, s.m_vPos.y + 10.0f);
        EXPECT_LT(std::sqrt(vMuzzle.Subtract(s.m_vPos).LengthSq()), 100.0f);
        EXPECT_GT(light.nVertexCount, 0);
        ASSERT_EQ(lights.Update(0.06f), 1);
        EXPECT_EQ(lights.Lights().size(), 1u);
        ASSERT_EQ(lights.Update(0.06f), 1);
        EXPECT_TRUE(lights.Lights().empty());
    }
}

// The shot record of a gun: from the eye, the weapon's speed, gravity and life, and the ammunition
// bytes only for the player's own shot (the equipment slot looked up by the weapon's code).
TEST_F(SoldierFiring, GunShotRecordsCarryAmmunitionOnlyForTheOwnShot) {
    soldier_fake::Get().equipCodes[4] = "DB05";
    for (const int nSlot : {kOwnSlot, kRemoteSlot}) {
        SCOPED_TRACE(nSlot);
        CChar& s = Shooter(nSlot, "DB05");
        s.m_nEquipSlot = 7;
        ASSERT_EQ(FireGun(&s, Item(s), nSlot, 1), 1);
        const std::vector<ShotEvent> shots = TakeShots();
        ASSERT_EQ(shots.size(), 1u);
        const ShotEvent& shot = shots[0];
        const ItemWeaponData& w = *Item(s)->GetWeapon();
        EXPECT_EQ(shot.pos.x, s.m_vAimEnd.x);
        EXPECT_EQ(shot.pos.y, s.m_vAimEnd.y);
        EXPECT_NEAR(std::sqrt(shot.velocity.LengthSq()), WeaponSpeed(w), 1e-2f);
        EXPECT_FLOAT_EQ(shot.gravityScale, WeaponGravity(w) * 0.001f);
        EXPECT_FLOAT_EQ(shot.life, WeaponRange(w) / WeaponSpeed(w));
        EXPECT_EQ(shot.kind, 1);
        EXPECT_EQ(shot.weaponIndex, s.m_nWeaponInHand);
        EXPECT_EQ(shot.shooterSlot, nSlot);
        EXPECT_EQ(shot.seatWeaponRow, 1);
        EXPECT_EQ(shot.targetKind, -1);
        EXPECT_EQ(shot.targetIndex, -1);
        const bool bOwn = nSlot == kOwnSlot;
        EXPECT_EQ(shot.equipSlot, bOwn ? 4 : 0);
        EXPECT_EQ(shot.spareCount, bOwn ? 3 : 0);
        EXPECT_EQ(shot.clipRounds, bOwn ? 9 : 0);  // the rounds left after this shot
        EXPECT_EQ(s.m_nEquipSlot, bOwn ? 4 : 7);
    }
    // A weapon without ammunition spends nothing and sends zeros.
    soldier_fake::Get().bAmmunition = false;
    CChar& s = Shooter(kOwnSlot, "DB05");
    ASSERT_EQ(FireGun(&s, Item(s), kOwnSlot, 1), 1);
    const std::vector<ShotEvent> shots = TakeShots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].equipSlot + shots[0].spareCount + shots[0].clipRounds, 0);
}

// The local shotgun's spread is 2 x (1 - accuracy / 100) whatever the crosshair gap; a remote
// shotgun's follows the gap. The same seed turns the pellets about the same axes, so the angles of
// two volleys stand in the ratio of their spreads.
TEST_F(SoldierFiring, TheOwnShotgunIgnoresTheGapAndRemoteSpreadFollowsIt) {
    const auto volley = [this](int nSlot, float fGap) {
        g_fCrosshairSpread = fGap;
        kv_srand(23);
        CChar& s = Shooter(nSlot, "DI01");
        EXPECT_EQ(FireGun(&s, Item(s), nSlot, 1), 1);
        return Angles(TakeShots());
    };
    const std::vector<float> calm = volley(kOwnSlot, 0.0f);
    const std::vector<float> wide = volley(kOwnSlot, 40.0f);
    const std::vector<float> remote = volley(kRemoteSlot, 40.0f);
    ASSERT_EQ(calm.size(), 7u);
    ASSERT_EQ(remote.size(), 7u);
    const float m = 1.0f - WeaponAccuracy(*g_ItemTable.FindItem("DI01")->GetWeapon()) * 0.01f;
    const float lo = 10.0f * m + 3.0f;
    const float fRemoteSpread = 0.5f * (m + (40.0f - lo) / (20.0f - lo));
    for (std::size_t i = 0; i < calm.size(); ++i) {
        EXPECT_FLOAT_EQ(calm[i], wide[i]);
        EXPECT_LE(calm[i], 2.0f * m * 2.5f + 1e-3f);
        if (calm[i] > 0.01f) {
            EXPECT_NEAR(remote[i] / calm[i], fRemoteSpread / (2.0f * m), 1e-2f);
        }
    }
}

// A rifle of letter G fired unzoomed by the player spreads wider than zoomed: five times for
// sub-types 1, 4 and 5, 1.2 times for 3, twice for any other.
TEST_F(SoldierFiring, UnzoomedRiflesSpreadByTheirSubType) {
    const struct {
        const char* szCode;
        float fFactor;
    } cases[] = {{"DG01", 5.0f}, {"DG04", 5.0f}, {"DG05", 5.0f}, {"DG03", 1.2f}, {"DG02", 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szCode);
        std::vector<float> angles[2];
        for (const bool bZoomed : {true, false}) {
            g_bZoomed = bZoomed;
            g_fCrosshairSpread = 30.0f;  // wide enough for a spread above 0 at any accuracy
            kv_srand(5);
            CChar& s = Shooter(kOwnSlot, c.szCode);
            ASSERT_EQ(FireGun(&s, Item(s), kOwnSlot, 1), 1);
            angles[bZoomed ? 0 : 1] = Angles(TakeShots());
        }
        ASSERT_EQ(angles[0].size(), 1u);
        ASSERT_EQ(angles[1].size(), 1u);
        ASSERT_GT(angles[0][0], 1e-3f);
        EXPECT_NEAR(angles[1][0] / angles[0][0], c.fFactor, 2e-2f * c.fFactor);
    }
}

// Close combat and tools along 40 units of the aim: what each letter tells the room, the round it
// spends and the kick it gives.
TEST_F(SoldierFiring, BlowsAndToolsTellTheRoomWhatTheyReached) {
    CChar* pTarget = CharData::GetChar(kTargetSlot);
    ASSERT_NE(pTarget, nullptr);
    const auto place = [&](float fDistance) {
        (void)pTarget->SetPosition(kStandX + fDistance, 0.0f, kStandZ);
        EXPECT_EQ(pTarget->m_pModel->SetMotion(0, 0.0f, -1), 1);
        EXPECT_EQ(pTarget->m_pModel->Update(), 1);
    };
    struct Case {
        const char* szName;
        const char* szCode;
        float fTargetDistance;  // of the other soldier in front
        std::vector<std::string> calls;
        bool bReport;
        bool bSpends;
    };
    const Case cases[] = {
        {"knife, nobody near", "DA01", 200.0f, {}, false, true},
        {"knife hit", "DA01", 20.0f, {}, true, true},
        {"healing kit, nobody near", "DQ01", 200.0f, {"SendGameCommand 101 0 0"}, false, true},
        {"healing kit on a team-mate", "DQ01", 20.0f, {"SendGameCommand 101 3 0"}, false, true},
        {"repair tool, no unit", "DR01", 200.0f, {}, false, true},
        {"defuse kit counts", "DW01", 200.0f, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName);
        ResetViewValues();
        soldier_fake::Get().calls.clear();
        soldier_fake::Get().damageCommands.clear();
        soldier_fake::Get().shakes.clear();
        CChar& s = Shooter(kOwnSlot, c.szCode);
        s.m_nEquipSlot = 6;
        place(c.fTargetDistance);
        // The aim meets the target's hit sphere at its centre's height.
        const CVector4 centre =
            pTarget->m_pModel->m_WorldMatrix.Transform(pTarget->m_pModel->m_pMesh->m_vSphereCentre);
        s.m_vAimEnd = CVector3(kStandX, centre.y, kStandZ);
        s.m_vAimStart = s.m_vAimEnd.Add(CVector3(1.0f, 0.0f, 0.0f));
        (void)Played();
        EXPECT_EQ(MeleeAttack(&s, Item(s), kOwnSlot), 1);
        EXPECT_EQ(SentCommands(), c.calls);
        ASSERT_EQ(soldier_fake::Get().damageCommands.size(), c.bReport ? 1u : 0u);
        if (c.bReport) {
            const SoldierSession::DamageCommandRecord& r = soldier_fake::Get().damageCommands[0];
            EXPECT_EQ(r.nCommand, 103);
            const std::int32_t expected[8] = {1, kTargetSlot,       kOwnSlot, s.m_nWeaponInHand,
                                              0, s.m_nWeaponInHand, 6,        0};
            for (int i = 0; i < 8; ++i) EXPECT_EQ(r.iReserve[i], expected[i]) << i;
            for (int i = 0; i < 4; ++i) EXPECT_EQ(r.iExtra[i], 0) << i;
            for (int i = 0; i < 8; ++i) EXPECT_EQ(r.fExtra[i], 0.0f) << i;
            EXPECT_STREQ(r.szText, "DA01");
        }
        EXPECT_EQ(Played(), std::vector<std::string>{
                                std::strcmp(c.szCode, "DW01") == 0 ? "0:106" : WeaponSound(c.szCode)});
        EXPECT_EQ(soldier_fake::Get().rounds[s.m_nWeaponInHand], c.bSpends ? 9 : 10);
        soldier_fake::Get().rounds[s.m_nWeaponInHand] = 10;
        const float fRecoil = WeaponRecoil(*Item(s)->GetWeapon());
        EXPECT_FLOAT_EQ(g_fKickPitch, -0.5f * fRecoil);
        EXPECT_FLOAT_EQ(g_fKickRecovery, WeaponKickRecovery(*Item(s)->GetWeapon()) * 0.5f);
        ASSERT_EQ(soldier_fake::Get().shakes.size(), 2u);
        EXPECT_GE(soldier_fake::Get().shakes[0].strength, 0.3f * fRecoil);
    }
    // A remote soldier's blow is its own client's: nothing here.
    soldier_fake::Get().calls.clear();
    CChar& remote = Shooter(kRemoteSlot, "DA01");
    place(20.0f);
    EXPECT_EQ(MeleeAttack(&remote, Item(remote), kRemoteSlot), 0);
    EXPECT_TRUE(SentCommands().empty());
}

// The repair tool reaches a physics unit in front: command 102 with the unit's index.
TEST_F(SoldierFiring, TheRepairToolNamesTheUnitItReaches) {
    std::string strReason;
    CPhysicUnit* pCar =
        m_pScene->AddUnit("CAR_Demo", CVector3(kStandX + 60.0f, 2.0f, kStandZ), 0.0f, strReason);
    ASSERT_NE(pCar, nullptr) << strReason;
    m_pScene->Frame(testscene::MakeInput(false, false, false, false));
    const int nCar = Physic::GetUnitIndex(pCar);
    ASSERT_GE(nCar, 0);
    float box[6];
    pCar->GetAABB(box);
    CChar& s = Shooter(kOwnSlot, "DR01");
    // Down onto the middle of the car's roof from 30 units above it, within the tool's reach.
    s.m_vAimEnd = CVector3((box[0] + box[3]) * 0.5f, box[4] + 30.0f, (box[2] + box[5]) * 0.5f);
    s.m_vAimStart = s.m_vAimEnd.Add(CVector3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(MeleeAttack(&s, Item(s), kOwnSlot), 1);
    EXPECT_EQ(SentCommands(), std::vector<std::string>{"SendGameCommand 102 " + std::to_string(nCar) + " 0"});
}

// Planting takes nine events: eight beeps, then the plant record and the switch to slot 0; a
// mine-like charge is sent at once; the defuse kit sends its record after eight counted events.
TEST_F(SoldierFiring, ChargesCountTheirEventsBeforeTheRecord) {
    g_nObjectiveZone = 2;
    soldier_fake::Get().equipment[0] = soldier_test::WeaponNumberOf("DB01");
    soldier_fake::Get().rounds[soldier_test::WeaponNumberOf("DP04")] = 20;
    CChar& s = Shooter(kOwnSlot, "DP04");
    const int nCharge = s.m_nWeaponInHand;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(PlaceExplosive(&s, Item(s), kOwnSlot, 0), 1);
        EXPECT_EQ(Played(), std::vector<std::string>{"0:212"}) << i;
    }
    EXPECT_EQ(s.m_nPlantProgress, 8);
    EXPECT_TRUE(soldier_fake::Get().charges.empty());
    s.m_nAction = CChar::kActionFire;
    EXPECT_EQ(PlaceExplosive(&s, Item(s), kOwnSlot, 0), 1);
    ASSERT_EQ(soldier_fake::Get().charges.size(), 1u);
    const SoldierSession::ChargeRecord plant = soldier_fake::Get().charges[0];
    EXPECT_EQ(plant.senderSlot, kOwnSlot);
    EXPECT_EQ(plant.action, 0);
    EXPECT_EQ(plant.kind, 0);
    EXPECT_EQ(plant.target, 2);
    EXPECT_EQ(plant.weapon, nCharge);
    EXPECT_FLOAT_EQ(plant.direction[0], 300.0f);
    EXPECT_EQ(s.m_nPlantProgress, 0);
    EXPECT_EQ(s.m_nWeapon, soldier_test::WeaponNumberOf("DB01"));  // slot 0 requested
    EXPECT_EQ(soldier_fake::Get().rounds[nCharge], 11);            // one round on each of the nine
    soldier_fake::Get().charges.clear();

    CChar& mine = Shooter(kOwnSlot, "DL01");
    EXPECT_EQ(PlaceExplosive(&mine, Item(mine), kOwnSlot, 0), 1);
    ASSERT_EQ(soldier_fake::Get().charges.size(), 1u);
    EXPECT_EQ(soldier_fake::Get().charges[0].kind, 2);
    EXPECT_EQ(soldier_fake::Get().charges[0].target, 0);
    EXPECT_EQ(soldier_fake::Get().charges[0].weapon, mine.m_nWeaponInHand);
    soldier_fake::Get().charges.clear();

    // A remote soldier's charge comes from the server's answer: nothing here.
    CChar& remote = Shooter(kRemoteSlot, "DL01");
    EXPECT_EQ(PlaceExplosive(&remote, Item(remote), kRemoteSlot, 0), 0);
    EXPECT_EQ(PlaceExplosive(&remote, Item(remote), kRemoteSlot, 1), 0);
    EXPECT_TRUE(soldier_fake::Get().charges.empty());

    CChar& kit = Shooter(kOwnSlot, "DW01");
    kit.m_nUseProgress = 0;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(MeleeAttack(&kit, Item(kit), kOwnSlot), 1);
    EXPECT_TRUE(soldier_fake::Get().charges.empty());
    EXPECT_EQ(kit.m_nUseProgress, 8);
    EXPECT_EQ(MeleeAttack(&kit, Item(kit), kOwnSlot), 1);
    ASSERT_EQ(soldier_fake::Get().charges.size(), 1u);
    const SoldierSession::ChargeRecord defuse = soldier_fake::Get().charges[0];
    EXPECT_EQ(defuse.action, 2);
    EXPECT_EQ(defuse.kind, 0);
    EXPECT_EQ(defuse.target, 2);
    EXPECT_EQ(defuse.weapon, 0);
    EXPECT_EQ(defuse.position[0] + defuse.position[1] + defuse.position[2], 0.0f);
    EXPECT_EQ(kit.m_nUseProgress, 0);
}

// Thrown weapons leave by the fire variant: a throw 0.25 above the aim, a roll at y -0.1, any
// other variant drops at the eye. The record carries the hand, the unchanged aim and the variant,
// and nothing of a record received before.
TEST_F(SoldierFiring, ThrowsLeaveByTheirVariantAndTellTheRoom) {
    soldier_fake::Get().nReceivedLockOn = 7;  // a launcher's record came in before
    const struct {
        int nVariant;
        CVector3 vDirection;
    } cases[] = {{0, CVector3(1.0f, 0.25f, 0.0f).Normalize()},
                 {1, CVector3(1.0f, -0.1f, 0.0f).Normalize()},
                 {2, CVector3()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nVariant);
        soldier_fake::Get().fireRecords.clear();
        CChar& s = Shooter(kOwnSlot, "DM01");
        soldier_fake::Get().rounds[s.m_nWeaponInHand] = 10;
        EXPECT_EQ(ThrowGrenade(&s, Item(s), c.nVariant, kOwnSlot, 0), 1);
        const std::vector<ShotEvent> shots = TakeShots();
        ASSERT_EQ(shots.size(), 1u);
        const float fSpeed = WeaponSpeed(*Item(s)->GetWeapon());
        EXPECT_NEAR(shots[0].velocity.x, c.vDirection.x * fSpeed, 1e-2f);
        EXPECT_NEAR(shots[0].velocity.y, c.vDirection.y * fSpeed, 1e-2f);
        EXPECT_EQ(shots[0].clipRounds, 10);  // thrown weapons carry the count itself
        ASSERT_EQ(soldier_fake::Get().fireRecords.size(), 1u);
        const SoldierSession::WeaponFireRecord& r = soldier_fake::Get().fireRecords[0];
        EXPECT_EQ(r.weapon, s.m_nWeaponInHand);
        EXPECT_EQ(r.mode, 1);
        EXPECT_FLOAT_EQ(r.direction[0], 1.0f);
        EXPECT_FLOAT_EQ(r.direction[1], 0.0f);
        EXPECT_EQ(r.fireVariant, c.nVariant);
        EXPECT_EQ(r.lockOnTarget, 0);  // not the thrower's field
        EXPECT_EQ(soldier_fake::Get().shakes.size(), 0u);
        EXPECT_EQ(g_fKickPitch, 0.0f);
    }
}

// A remote soldier's animation event makes no throw and no launch: only its fire record does, which
// sends nothing and spends nothing here. The launcher homes on the local lock, or on a unit a
// received record names.
TEST_F(SoldierFiring, LaunchedAndThrownWeaponsOfRemoteSoldiersComeFromTheirRecord) {
    for (const char* szCode : {"DK01", "DO02"}) {
        SCOPED_TRACE(szCode);
        CChar& s = Shooter(kRemoteSlot, szCode);
        EXPECT_EQ(FireHeldWeapon(&s, kRemoteSlot, 0, 1, 0), szCode[1]);
        EXPECT_TRUE(TakeShots().empty());
        EXPECT_EQ(FireHeldWeapon(&s, kRemoteSlot, 0, 0, 1), szCode[1]);
        const std::vector<ShotEvent> shots = TakeShots();
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].shooterSlot, kRemoteSlot);
        EXPECT_EQ(shots[0].clipRounds, 0);
        EXPECT_TRUE(soldier_fake::Get().fireRecords.empty());
        EXPECT_EQ(soldier_fake::Get().rounds[s.m_nWeaponInHand], 10);
    }

    std::string strReason;
    ASSERT_NE(m_pScene->AddUnit("CAR_Demo", CVector3(700.0f, 2.0f, 700.0f), 0.0f, strReason), nullptr)
        << strReason;
    const int nUnits = g_pPhysicWorld->GetUnitCount();
    const struct {
        const char* szName;
        int nSlot, nRemote, nReceived;
        bool bLocked;
        int nKind, nIndex;
    } cases[] = {
        {"own, locked on a soldier", kOwnSlot, 0, -1, true, 1, 3},
        {"own, no lock", kOwnSlot, 0, 5, false, -1, -1},
        {"received, a unit", kRemoteSlot, 1, 0, false, 0, 0},
        {"received, outside the units", kRemoteSlot, 1, nUnits, false, -1, -1},
        {"received, none", kRemoteSlot, 1, -1, true, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        soldier_fake::Get().fireRecords.clear();
        soldier_fake::Get().nReceivedLockOn = c.nReceived;
        g_bLockedOn = c.bLocked;
        g_nLockOnTarget = 3;
        g_nLockOnMode = 1;
        CChar& s = Shooter(c.nSlot, "DK01");
        EXPECT_EQ(FireLauncher(&s, Item(s), c.nSlot, c.nRemote), 1);
        const std::vector<ShotEvent> shots = TakeShots();
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0].targetKind, c.nKind);
        EXPECT_EQ(shots[0].targetIndex, c.nIndex);
        EXPECT_EQ(shots[0].turnRate, c.nKind >= 0 ? 4.0f : 0.0f);
        if (c.nRemote != 0) {
            EXPECT_TRUE(soldier_fake::Get().fireRecords.empty());
            continue;
        }
        ASSERT_EQ(soldier_fake::Get().fireRecords.size(), 1u);
        const SoldierSession::WeaponFireRecord& r = soldier_fake::Get().fireRecords[0];
        EXPECT_EQ(r.mode, 1);
        EXPECT_EQ(r.lockOnTarget, c.bLocked ? 3 : -1);
        EXPECT_EQ(r.fireVariant, 0);  // not the launcher's field
        const float fRecoil = WeaponRecoil(*Item(s)->GetWeapon());
        EXPECT_FLOAT_EQ(g_fKickLeft, -fRecoil);
        ResetViewValues();
    }
}

// The dispatch by letter; a weapon the table lacks is -1 and fires nothing. The fire record's
// receiver hands a soldier's record to the firing call (here its recording stand-in).
TEST_F(SoldierFiring, TheDispatchGoesByTypeLetter) {
    CChar& s = Shooter(kOwnSlot, "DC01");
    EXPECT_EQ(FireHeldWeapon(&s, kOwnSlot, 0, 1, 0), 'C');
    EXPECT_EQ(TakeShots().size(), 1u);
    s.m_nWeaponInHand = 300;
    EXPECT_EQ(FireHeldWeapon(&s, kOwnSlot, 0, 1, 0), -1);
    EXPECT_EQ(FireHeldWeapon(nullptr, kOwnSlot, 0, 1, 0), -1);
    EXPECT_TRUE(TakeShots().empty());

    char_calls_fake::Reset();
    CharData::FireWeapon(kRemoteSlot, 1, 0, 1);
    CharData::FireWeapon(20, 1, 0, 1);  // no soldier in that slot
    EXPECT_EQ(char_calls_fake::Get().calls, std::vector<std::string>{"FireWeapon 2 1 0 1"});
}

// After two quick shots of kick k only k returns; each shot's camera shake is kind 2, then kind 1,
// of strength s to 1.5 s, rate 40 times the strength with either sign, for 0.1 s.
TEST_F(SoldierFiring, OnlyTheLastKickReturnsAndEachShotShakesTwice) {
    CChar& s = Shooter(kOwnSlot, "DB01");
    const float k = 0.4f * WeaponRecoil(*Item(s)->GetWeapon());
    ASSERT_GT(k, 0.0f);
    ASSERT_EQ(FireGun(&s, Item(s), kOwnSlot, 1), 1);
    ASSERT_EQ(FireGun(&s, Item(s), kOwnSlot, 1), 1);
    EXPECT_FLOAT_EQ(g_fKickPitch, -2.0f * k);
    const float fSavedFrame = g_fFrameTime;
    g_fFrameTime = 0.01f;
    for (int i = 0; i < 1000; ++i) (void)ApplyViewKick();
    g_fFrameTime = fSavedFrame;
    // The return stops within the frame that brings the last kick back.
    EXPECT_NEAR(g_fKickPitch, -k, g_fKickRecovery * 0.01f + 1e-5f);
    EXPECT_EQ(g_fKickLeft, 0.0f);

    bool bSigns[2] = {};
    for (unsigned nSeed = 1; nSeed <= 8; ++nSeed) {
        soldier_fake::Get().shakes.clear();
        kv_srand(nSeed);
        KickCamera(2.0f);
        const auto& shakes = soldier_fake::Get().shakes;
        ASSERT_EQ(shakes.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(shakes[i].kind, i == 0 ? 2 : 1);
            EXPECT_GE(shakes[i].strength, 2.0f);
            EXPECT_LE(shakes[i].strength, 3.0f);
            EXPECT_FLOAT_EQ(std::fabs(shakes[i].rate), 40.0f * shakes[i].strength);
            EXPECT_FLOAT_EQ(shakes[i].lifetime, 0.1f);
            EXPECT_EQ(shakes[i].decay, 0.0f);
            EXPECT_EQ(shakes[i].phase, 0.0f);
            bSigns[shakes[i].rate > 0.0f ? 1 : 0] = true;
        }
    }
    EXPECT_TRUE(bSigns[0] && bSigns[1]);
}

}  // namespace
