// The shots' flight on the regression scene with the list's soldiers and the demo car: who a
// bullet meets, how thrown weapons bounce and rest, the water crossing, homing, and the impact's
// sound and decal by surface.
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "game/tables/FiringValues.h"
#include "physics/records/RideSeatInfo.h"
#include "soldier/chars/ShotDamage.h"
#include "soldier/chars/tests/ShotSceneSupport.h"

namespace {


class ShotFlight : public shot_scene::ShotSceneFixture {
protected:
    // The blood bursts recorded so far (the gore option is on), i.e. the soldiers hit.
    static std::size_t BloodCount() { return shot_record::Of("blood").size(); }
    static bool Flinched(int nSlot) { return CharData::GetChar(nSlot)->m_nFlinchState == 0; }
    // Where the level meets the segment; fails when it does not.
    static CVector3 LevelPoint(const CVector3& a, const CVector3& b) {
        g_pSceneTree->RayTrace(a, b, CSceneHirerachyTree::kRayTriangle);
        EXPECT_TRUE(g_pSceneTree->m_bHit);
        return g_pSceneTree->m_vHitPoint;
    }
};

float FlightLength(const CVector3& v) {
    return std::sqrt(v.LengthSq());
}

TEST_F(ShotFlight, TheNearerSoldierIsHitAndNeverTheShooter) {
    // The shooter (slot 2) fires from inside his own body; two soldiers stand on the line of fire,
    // the nearer one first in the higher slot, then in the lower one.
    struct Case {
        int nNear, nFar;
    };
    for (const Case c : {Case{6, 5}, Case{5, 6}}) {
        SCOPED_TRACE(c.nNear);
        shot_record::Reset();
        for (int nSlot : {2, 5, 6}) CharData::GetChar(nSlot)->m_nFlinchState = -1;
        const float h = Stand(2, 400.0f, 600.0f);
        (void)Stand(c.nNear, 500.0f, 600.0f);
        (void)Stand(c.nFar, 560.0f, 600.0f);
        Fire(Shot("DB01", 2, CVector3(400.0f, h, 600.0f), CVector3(20000.0f, 0.0f, 0.0f)));
        EXPECT_EQ(m_shots.Update(shot_scene::kStep), 1);
        EXPECT_EQ(m_shots.GetCount(), 0);  // removed at its hit
        ASSERT_EQ(BloodCount(), 1u);
        const CVector3 vHit = shot_record::Of("blood")[0].vAt;
        EXPECT_LT(vHit.x, 500.0f);
        EXPECT_GT(vHit.x, 450.0f);
        // The blood faces the shooter.
        EXPECT_LT(shot_record::Of("blood")[0].vNormal.x, 0.0f);
        EXPECT_TRUE(Flinched(c.nNear));
        EXPECT_EQ(CharData::GetChar(c.nNear)->m_fFlinchAmount, 4.5f);
        EXPECT_FALSE(Flinched(c.nFar));
        EXPECT_FALSE(Flinched(2));
        // Another player's shot: no report, no confirmation.
        EXPECT_TRUE(soldier_fake::Get().damageCommands.empty());
        EXPECT_TRUE(shot_record::Of("sound2d").empty());
        SendAway(c.nNear);
        SendAway(c.nFar);
    }
}

TEST_F(ShotFlight, ARiderBehindANoneSeatIsNotHitAndBulletsMeetTheVehicle) {
    CPhysicUnit* pCar = AddCar(CVector3(600.0f, 2.0f, 900.0f));
    ASSERT_NE(pCar, nullptr);
    ASSERT_GT(pCar->GetNumRide(), 0);
    CRideSeatInfo* pSeat = pCar->GetRideSeat(0);
    ASSERT_NE(pSeat, nullptr);
    char szSeatNode[sizeof pSeat->m_szSeatNode];
    std::memcpy(szSeatNode, pSeat->m_szSeatNode, sizeof szSeatNode);
    ASSERT_NE(szSeatNode[0], '\0');
    (void)Stand(2, 200.0f, 800.0f);  // the shooter, on foot

    // A rider of seat 0 (standing in the open, so only the seat decides).
    const float h = Stand(7, 400.0f, 800.0f);
    CChar* pRider = CharData::GetChar(7);
    pRider->m_pRideUnit = pCar;
    pRider->m_nRideSeat = 0;
    pRider->m_nStance = CChar::kStanceRiding;
    pSeat->m_szSeatNode[0] = '\0';  // the physics file said "None"
    Fire(Shot("DB01", 2, CVector3(300.0f, h, 800.0f), CVector3(20000.0f, 0.0f, 0.0f)));
    (void)m_shots.Update(shot_scene::kStep);
    EXPECT_EQ(m_shots.GetCount(), 1);  // flew on
    EXPECT_EQ(BloodCount(), 0u);
    EXPECT_FALSE(Flinched(7));
    m_shots.Clear();
    // With a seat node the rider is in the line of fire.
    std::memcpy(pSeat->m_szSeatNode, szSeatNode, sizeof szSeatNode);
    Fire(Shot("DB01", 2, CVector3(300.0f, h, 800.0f), CVector3(20000.0f, 0.0f, 0.0f)));
    (void)m_shots.Update(shot_scene::kStep);
    EXPECT_EQ(m_shots.GetCount(), 0);
    EXPECT_EQ(BloodCount(), 1u);
    EXPECT_TRUE(Flinched(7));
    pRider->m_pRideUnit = nullptr;
    pRider->m_nRideSeat = -1;
    pRider->m_nStance = CChar::kStanceStand;
    SendAway(7);

    // Down through the car: the vehicle's part, with metal sparks and a metal sound; the car stays
    // (in a room the server decides what a bullet does to it).
    shot_record::Reset();
    float box[6];
    pCar->GetAABB(box);
    const CVector3 vAbove((box[0] + box[3]) * 0.5f, box[4] + 10.0f, (box[2] + box[5]) * 0.5f);
    Fire(Shot("DB01", 2, vAbove, CVector3(0.0f, -5000.0f, 0.0f)));
    for (int i = 0; i < 10 && m_shots.GetCount() > 0; ++i) (void)m_shots.Update(shot_scene::kStep);
    EXPECT_EQ(m_shots.GetCount(), 0);
    const auto impacts = shot_record::Of("impact");
    ASSERT_EQ(impacts.size(), 1u);
    EXPECT_EQ(impacts[0].nMaterial, 101);
    EXPECT_LE(impacts[0].vAt.y, box[4] + 0.5f);
    EXPECT_GT(impacts[0].vAt.y, box[1]);
    EXPECT_GT(impacts[0].vNormal.y, 0.0f);  // turned towards the shooter above
    const auto sounds = shot_record::Of("sound3d");
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_GE(sounds[0].nIndex, 21);
    EXPECT_LE(sounds[0].nIndex, 23);
    EXPECT_TRUE(shot_record::Of("decal").empty());
    EXPECT_FALSE(pCar->Destroyed);
}

TEST_F(ShotFlight, ThrownWeaponsBounceSlowedRestAndDetonateWhereTheyLie) {
    const CVector3 vFace = LevelPoint(CVector3(shot_scene::kCrateX - 200.0f, 5.0f, shot_scene::kCrateZ), CVector3(shot_scene::kCrateX, 5.0f, shot_scene::kCrateZ));
    // Off the crate's wall: a quarter of the reflected speed, back towards the thrower.
    Fire(Shot("DM01", 2, CVector3(vFace.x - 30.0f, 5.0f, shot_scene::kCrateZ), CVector3(2000.0f, 0.0f, 0.0f)));
    (void)m_shots.Update(shot_scene::kStep);
    (void)m_shots.Update(shot_scene::kStep);
    ASSERT_EQ(m_shots.GetCount(), 1);
    EXPECT_NEAR(FlightLength(First()->velocity), 500.0f, 1.0f);
    EXPECT_LT(First()->velocity.x, 0.0f);
    EXPECT_LT(First()->pos.x, vFace.x);
    ASSERT_EQ(shot_record::Of("sound3d").size(), 1u);
    EXPECT_EQ(shot_record::Of("sound3d")[0].nIndex, 195);
    m_shots.Clear();

    // Off a soldier: 0.15 of it.
    const float h = Stand(4, 500.0f, 600.0f);
    Fire(Shot("DM01", 2, CVector3(440.0f, h, 600.0f), CVector3(2000.0f, 0.0f, 0.0f)));
    for (int i = 0; i < 5 && FlightLength(First()->velocity) > 1000.0f; ++i) (void)m_shots.Update(shot_scene::kStep);
    ASSERT_EQ(m_shots.GetCount(), 1);
    EXPECT_NEAR(FlightLength(First()->velocity), 300.0f, 1.0f);
    m_shots.Clear();

    // Slow enough that the bounce leaves less than 10: it lies still until its fuse ends, then
    // detonates where it lies. (The half frame is flown in steps of a thirtieth: it starts off
    // their grid, so that no step ends exactly on the wall.)
    shot_record::Reset();
    ShotEvent slow = Shot("DM01", 2, CVector3(vFace.x - 5.5f, 5.0f, shot_scene::kCrateZ), CVector3(30.0f, 0.0f, 0.0f));
    slow.life = 2.0f;
    Fire(slow);
    (void)m_shots.Update(0.5f);
    ASSERT_EQ(m_shots.GetCount(), 1);
    EXPECT_EQ(First()->velocity.LengthSq(), 0.0f);
    const CVector3 vRest = First()->pos;
    EXPECT_NEAR(vRest.x, vFace.x, 0.1f);
    for (int i = 0; i < 3; ++i) (void)m_shots.Update(0.5f);
    ASSERT_EQ(m_shots.GetCount(), 1);
    EXPECT_EQ(First()->pos.x, vRest.x);  // no step while at rest
    EXPECT_TRUE(shot_record::Of("flash").empty());
    (void)m_shots.Update(0.5f);  // the fuse runs out
    EXPECT_EQ(m_shots.GetCount(), 0);
    const auto flashes = shot_record::Of("flash");
    ASSERT_EQ(flashes.size(), 1u);
    EXPECT_EQ(flashes[0].vAt.x, vRest.x);
    EXPECT_EQ(shot_record::Of("sound3d").back().nIndex, 191);
    ASSERT_EQ(shot_record::Of("light").size(), 1u);
    EXPECT_EQ(shot_record::Of("light")[0].fScale, 500.0f);
}

// Thrown as the soldier throws it (from his eye, at the weapon's speed and gravity, with its fuse)
// at the crate, off which it falls to the ground: the frame rate must not decide where it goes off.
// Flown in whole long frames it came to hop higher with each bounce than the 50 units the blast
// looks down for the ground to scorch.
TEST_F(ShotFlight, AThrownWeaponGoesOffOnTheGroundAtEveryFrameRate) {
    for (const char* szCode : {"DM01", "DO02"}) {
        const ItemData* pItem = g_ItemTable.FindItem(szCode);
        ASSERT_NE(pItem, nullptr);
        const ItemWeaponData& w = *pItem->GetWeapon();
        for (const float fFrame : {1.0f / 60.0f, 1.0f / 15.0f, 0.2f, 0.3f, 0.4f, 0.5f, 1.0f}) {
            SCOPED_TRACE(std::string(szCode) + " frame " + std::to_string(fFrame));
            shot_record::Reset();
            const CVector3 vEye(shot_scene::kCrateX, 32.0f, shot_scene::kCrateZ + 69.0f);
            const CVector3 vAim = CVector3(shot_scene::kCrateX, 10.0f, shot_scene::kCrateZ).Subtract(vEye);
            ShotEvent shot = Shot(szCode, 2, vEye, vAim.Scale(WeaponSpeed(w) / FlightLength(vAim)));
            shot.gravityScale = WeaponGravity(w) * 0.001f;
            shot.life = WeaponRange(w) / WeaponSpeed(w);
            Fire(shot);
            const float fGround = LevelPoint(CVector3(shot_scene::kCrateX, 50.0f, shot_scene::kCrateZ + 40.0f),
                                             CVector3(shot_scene::kCrateX, -50.0f, shot_scene::kCrateZ + 40.0f))
                                      .y;
            for (int i = 0; i < 600 && m_shots.GetCount() > 0; ++i) (void)m_shots.Update(fFrame);
            EXPECT_EQ(m_shots.GetCount(), 0);
            const auto lights = shot_record::Of("light");
            ASSERT_EQ(lights.size(), 1u);
            EXPECT_LT(lights[0].vAt.y - fGround, 5.0f) << "went off in the air";
            EXPECT_GT(lights[0].vAt.z, shot_scene::kCrateZ) << "off the crate, back towards the thrower";
            EXPECT_EQ(shot_record::Of("decal").size(), 1u) << "no scorch under it";
        }
    }
}

TEST_F(ShotFlight, ABulletOrRocketEndsAtTheSamePlaceAndTimeAtEveryFrameLength) {
    // Fired from a standing soldier's eye at the crate's middle and at the ground short of it, with
    // the demo weapons' own speed, gravity and life: whatever the frame's length, the shot ends
    // where its aim meets the level, in the frame in which its speed gets it there.
    const CVector3 vEye(shot_scene::kCrateX, 32.0f, shot_scene::kCrateZ + 69.0f);
    const struct {
        const char* szName;
        CVector3 vAim;
    } targets[] = {{"crate", CVector3(shot_scene::kCrateX, 10.0f, shot_scene::kCrateZ)},
                   {"ground", CVector3(shot_scene::kCrateX + 5.0f, 0.0f, shot_scene::kCrateZ + 40.0f)}};
    // Gravity bends the flight below the straight aim by less than this (the rocket's by a unit and
    // a half at the crate), and gets it there this much sooner at most.
    constexpr float kBend = 2.0f;
    constexpr float kBendTime = 0.003f;
    // The carbine and the flame thrower fly as bullets, the guided rocket as a projectile.
    for (const char* szCode : {"DB04", "DE01", "DK01"}) {
        const ItemData* pItem = g_ItemTable.FindItem(szCode);
        ASSERT_NE(pItem, nullptr) << szCode;
        const ItemWeaponData& w = *pItem->GetWeapon();
        for (const auto& target : targets) {
            const CVector3 vAim = target.vAim.Subtract(vEye);
            const CVector3 vMet = LevelPoint(vEye, vEye.Add(vAim.Scale(2.0f)));
            const float fReach = FlightLength(vMet.Subtract(vEye)) / WeaponSpeed(w);
            for (const float fFrame :
                 {1.0f / 200.0f, 1.0f / 120.0f, 1.0f / 60.0f, 1.0f / 30.0f, 1.0f / 15.0f}) {
                SCOPED_TRACE(std::string(szCode) + " at the " + target.szName + ", frame " +
                             std::to_string(fFrame));
                shot_record::Reset();
                ShotEvent shot = Shot(szCode, 2, vEye, vAim.Scale(WeaponSpeed(w) / FlightLength(vAim)));
                shot.gravityScale = WeaponGravity(w) * 0.001f;
                shot.life = WeaponRange(w) / WeaponSpeed(w);
                Fire(shot);
                // Past its life it would have gone whatever it met.
                const int nLastFrame = static_cast<int>(shot.life / fFrame) + 2;
                int nFrames = 0;
                for (; m_shots.GetCount() > 0 && nFrames < nLastFrame; ++nFrames)
                    (void)m_shots.Update(fFrame);
                const auto decals = shot_record::Of("decal");
                if (m_shots.GetCount() != 0 || decals.size() != 1u) {
                    ADD_FAILURE() << m_shots.GetCount() << " in flight and " << decals.size()
                                  << " marks after " << nFrames << " frames";
                    m_shots.Clear();
                    continue;
                }
                const CVector3 vAt = decals[0].vAt;
                EXPECT_LT(FlightLength(vAt.Subtract(vMet)), kBend)
                    << "ended at " << vAt.x << "," << vAt.y << "," << vAt.z << " not " << vMet.x << ","
                    << vMet.y << "," << vMet.z;
                const float fEnded = static_cast<float>(nFrames) * fFrame;
                EXPECT_GE(fEnded, fReach - kBendTime) << "ended in frame " << nFrames;
                EXPECT_LT(fEnded - fFrame, fReach)
                    << "ended in frame " << nFrames << ", not when it got there";
            }
        }
    }
}

TEST_F(ShotFlight, AShotCrossingTheWaterSplashesThereAndFliesOn) {
    shot_record::Get().bWater = true;
    shot_record::Get().fWaterHeight = 100.0f;
    struct Case {
        const char* szCode;
        float fScale;
    };
    for (const Case& c : {Case{"DB01", 1.0f}, Case{"DJ01", 5.0f}}) {
        SCOPED_TRACE(c.szCode);
        shot_record::Reset();
        shot_record::Get().bWater = true;
        shot_record::Get().fWaterHeight = 100.0f;
        Fire(Shot(c.szCode, 2, CVector3(500.0f, 150.0f, 500.0f), CVector3(0.0f, -10000.0f, 0.0f)));
        (void)m_shots.Update(shot_scene::kStep);
        EXPECT_EQ(m_shots.GetCount(), 1);
        const auto splashes = shot_record::Of("splash");
        ASSERT_EQ(splashes.size(), 1u);
        EXPECT_EQ(splashes[0].fScale, c.fScale);
        EXPECT_NEAR(splashes[0].vAt.y, 100.1f, 1e-3f);
        EXPECT_NEAR(splashes[0].vAt.x, 500.0f, 1e-3f);
        const auto sounds = shot_record::Of("sound3d");
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_GE(sounds[0].nIndex, 139);
        EXPECT_LE(sounds[0].nIndex, 141);
        // Below the surface nothing more splashes.
        (void)m_shots.Update(0.001f);
        EXPECT_EQ(shot_record::Of("splash").size(), 1u);
        m_shots.Clear();
    }
}

TEST_F(ShotFlight, HomingTurnsOnlyTowardsATargetAheadThatExists) {
    (void)Stand(3, 300.0f, 500.0f);  // behind the rocket
    (void)Stand(4, 900.0f, 800.0f);  // ahead, to the side
    struct Case {
        const char* szWhat;
        std::int16_t nKind;
        int nIndex;
        bool bTurns;
    };
    const Case cases[] = {
        {"target ahead", 1, 4, true},     {"target behind", 1, 3, false}, {"empty slot", 1, 12, false},
        {"slot past the list", 1, 40, false}, {"unit past the list", 0, 99, false}, {"unknown kind", 5, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        ShotEvent rocket = Shot("DJ01", 2, CVector3(500.0f, 50.0f, 500.0f), CVector3(1000.0f, 0.0f, 0.0f));
        rocket.targetKind = c.nKind;
        rocket.targetIndex = c.nIndex;
        rocket.turnRate = 4.0f;
        Fire(rocket);
        (void)m_shots.Update(shot_scene::kStep);
        ASSERT_EQ(m_shots.GetCount(), 1);
        const CVector3 v = First()->velocity;
        EXPECT_NEAR(FlightLength(v), 1000.0f, 0.01f);
        if (c.bTurns) {
            EXPECT_GT(v.z, 1.0f);
            EXPECT_LT(v.x, 1000.0f);
        } else {
            EXPECT_EQ(v.x, 1000.0f);
            EXPECT_EQ(v.z, 0.0f);
        }
        m_shots.Clear();
    }
}

TEST_F(ShotFlight, ImpactSoundsAndDecalsFollowTheSurface) {
    CSceneItem item;
    struct Case {
        const char* szWhat;
        std::int32_t nItemKind;
        int nMaterial;
        int nFirstSound;  // -1: no sound and no decal
    };
    const Case cases[] = {
        {"dirt", CSceneItem::kKindStandardMesh, 100, 18},       {"metal", CSceneItem::kKindStandardMesh, 101, 21},
        {"wood", CSceneItem::kKindTerrainCell, 102, 117},       {"wood too", CSceneItem::kKindStandardMesh, 111, 117},
        {"other", CSceneItem::kKindTerrainCell, 7, 15},         {"no code", CSceneItem::kKindStandardMesh, -1, 15},
        {"tree mesh", CSceneItem::kKindTreeMesh, 100, -1},      {"linked cell", CSceneItem::kKindLinkedTerrainCell, 100, -1},
    };
    const ItemData* pRifle = g_ItemTable.FindItem("DB01");
    ASSERT_NE(pRifle, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        for (int nRepeat = 0; nRepeat < 6; ++nRepeat) {  // the three sounds of the surface
            shot_record::Reset();
            item.kind = c.nItemKind;
            g_pSceneTree->m_bHit = true;
            g_pSceneTree->m_pHitItem = &item;
            g_pSceneTree->m_nSurfaceCode = static_cast<std::int16_t>(c.nMaterial);
            ShotEvent shot = Shot("DB01", 2, CVector3(0.0f, 10.0f, 0.0f), CVector3(100.0f, 0.0f, 0.0f));
            m_shots.OnBulletHit(shot, CVector3(5.0f, 10.0f, 0.0f), CVector3(1.0f, 0.0f, 0.0f), pRifle,
                                CShotManager::kHitWorld, 0, 1.0f);
            const auto impacts = shot_record::Of("impact");
            ASSERT_EQ(impacts.size(), 1u);
            EXPECT_EQ(impacts[0].nMaterial, c.nMaterial);
            EXPECT_EQ(impacts[0].vNormal.x, -1.0f);  // turned towards the shooter
            const auto decals = shot_record::Of("decal");
            const auto sounds = shot_record::Of("sound3d");
            if (c.nFirstSound < 0) {
                EXPECT_TRUE(decals.empty());
                EXPECT_TRUE(sounds.empty());
                continue;
            }
            ASSERT_EQ(decals.size(), 1u);
            EXPECT_EQ(decals[0].nIndex, 4);  // the bullet hole
            EXPECT_EQ(decals[0].nMaterial, c.nMaterial);
            EXPECT_EQ(decals[0].fScale, 1.0f);
            ASSERT_EQ(sounds.size(), 1u);
            EXPECT_GE(sounds[0].nIndex, c.nFirstSound);
            EXPECT_LE(sounds[0].nIndex, c.nFirstSound + 2);
        }
    }
    // A rocket on the level leaves a scorch mark only on the same surfaces.
    const ItemData* pRocket = g_ItemTable.FindItem("DJ01");
    ASSERT_NE(pRocket, nullptr);
    for (const std::int32_t nKind : {CSceneItem::kKindStandardMesh, CSceneItem::kKindTreeMesh}) {
        shot_record::Reset();
        item.kind = nKind;
        g_pSceneTree->m_pHitItem = &item;
        g_pSceneTree->m_nSurfaceCode = 100;
        ShotEvent shot = Shot("DJ01", 2, CVector3(0.0f, 10.0f, 0.0f), CVector3(100.0f, 0.0f, 0.0f));
        m_shots.OnProjectileHit(shot, CVector3(5.0f, 10.0f, 0.0f), CVector3(-1.0f, 0.0f, 0.0f), pRocket,
                                CShotManager::kHitWorld, 0, 1.0f);
        const auto decals = shot_record::Of("decal");
        EXPECT_EQ(decals.size(), nKind == CSceneItem::kKindStandardMesh ? 1u : 0u);
        if (!decals.empty()) {
            EXPECT_EQ(decals[0].nIndex, 14);
        }
        ASSERT_EQ(shot_record::Of("small").size(), 1u);
        EXPECT_EQ(shot_record::Of("small")[0].fScale, 1.0f);
    }
    g_pSceneTree->m_pHitItem = nullptr;
    g_pSceneTree->m_bHit = false;
}

TEST_F(ShotFlight, AnExplosionShakesTheCameraByItsDistanceWithinTheRadius) {
    m_camera.SetEye(0.0f, 0.0f, 0.0f);
    struct Case {
        float fDistance;
        const char* szShake;  // the recorded shake: kind, strength 2e and rate 300e (whole numbers)
    };
    for (const Case& c : {Case{0.0f, "AddCameraShake 3 2 300"}, Case{250.0f, "AddCameraShake 3 1 150"},
                          Case{499.0f, "AddCameraShake 3 0 0"}, Case{500.0f, ""}, Case{800.0f, ""}}) {
        SCOPED_TRACE(c.fDistance);
        soldier_fake::Get().calls.clear();
        ShakeCameraByExplosion(0.0f, c.fDistance, 0.0f, 500.0f);
        if (c.szShake[0] == '\0') {
            EXPECT_TRUE(soldier_fake::Get().calls.empty());
        } else {
            ASSERT_EQ(soldier_fake::Get().calls.size(), 1u);
            EXPECT_EQ(soldier_fake::Get().calls[0], c.szShake);
        }
    }
    // The handlers' shake at a point shakes within the shots' radius of 500.
    soldier_fake::Get().calls.clear();
    CharData::ShakeCameraByExplosion(CVector3(100.0f, 0.0f, 0.0f));
    ASSERT_EQ(soldier_fake::Get().calls.size(), 1u);
    EXPECT_EQ(soldier_fake::Get().calls[0], "AddCameraShake 3 1 240");
    soldier_fake::Get().calls.clear();
    CharData::ShakeCameraByExplosion(CVector3(0.0f, 0.0f, 600.0f));
    EXPECT_TRUE(soldier_fake::Get().calls.empty());
}

TEST_F(ShotFlight, ShotsWithoutAnItemOrAFiniteStepAreDropped) {
    Fire(Shot("DB01", 2, CVector3(500.0f, 50.0f, 500.0f), CVector3(100.0f, 0.0f, 0.0f)));
    Fire(Shot("DB01", 2, CVector3(500.0f, 50.0f, 500.0f), CVector3(100.0f, 0.0f, 0.0f)));
    Fire(Shot("DB01", 2, CVector3(500.0f, 50.0f, 500.0f), CVector3(100.0f, 0.0f, 0.0f)));
    auto it = m_shots.m_Shots.begin();
    it->weaponIndex = 500;  // its item vanished
    (++it)->velocity.x = std::numeric_limits<float>::infinity();  // no finite step
    (void)m_shots.Update(shot_scene::kStep);
    ASSERT_EQ(m_shots.GetCount(), 1);
    EXPECT_EQ(m_shots.m_Shots.size(), 1u);
    EXPECT_NEAR(First()->pos.x, 501.0f, 1e-3f);
}

}  // namespace

