// The damage reports of the local player's shots on the regression scene: the command records of
// every report kind, the blast's falloff and what blocks it, the own vehicle left out, explosive
// bullets, failed seat checks, other players' shots, and the impact event of a projectile on a
// vehicle.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "game/tables/WeaponDamageValues.h"
#include "soldier/chars/ShotDamage.h"
#include "soldier/chars/tests/ShotSceneSupport.h"

namespace {

using Record = SoldierSession::DamageCommandRecord;

constexpr std::uint32_t kReportClockMs = 123456;

// The record expected of a report: the command, the eight reserves, the four extension integers,
// the eight floats and the item code.
struct Golden {
    int nCommand;
    std::array<std::int32_t, 8> reserve;
    std::array<std::int32_t, 4> extra;
    std::array<float, 8> floats;
    const char* szText;
};

float DistanceToBoxForTest(const CVector3& p, const float (&box)[6]) {
    const float dx = std::fmax(std::fmax(box[0] - p.x, 0.0f), p.x - box[3]);
    const float dy = std::fmax(std::fmax(box[1] - p.y, 0.0f), p.y - box[4]);
    const float dz = std::fmax(std::fmax(box[2] - p.z, 0.0f), p.z - box[5]);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void ExpectReport(const Record& r, const Golden& g) {
    EXPECT_EQ(r.nCommand, g.nCommand);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.iReserve[i], g.reserve[static_cast<std::size_t>(i)]) << "iReserve" << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.iExtra[i], g.extra[static_cast<std::size_t>(i)]) << "ext. int " << i;
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(r.fExtra[i], g.floats[static_cast<std::size_t>(i)], 1e-3f) << "ext. float " << i;
    EXPECT_STREQ(r.szText, g.szText);
}

class ShotDamageReports : public shot_scene::ShotSceneFixture {
protected:
    // The clock the blast reports carry (a scene frame moves it on).
    void SetReportClock() { m_pScene->Clock().SetMs(kReportClockMs); }
    static std::vector<Record>& Sent() { return soldier_fake::Get().damageCommands; }
    static int IndexOf(const char* szCode) {
        const ItemData* pItem = g_ItemTable.FindItem(szCode);
        EXPECT_NE(pItem, nullptr) << szCode;
        return pItem != nullptr ? pItem->Index : -1;
    }
    static int CarItemIndex() {
        const ItemData* pCar = g_ItemTable.FindItemByName("CAR_Demo", 4);
        EXPECT_NE(pCar, nullptr);
        return pCar != nullptr ? pCar->Index : -1;
    }
    // The own soldier riding the car in the seat.
    CChar* RideOwn(CPhysicUnit* pCar, int nSeat) {
        CChar* pOwn = SpawnOwn();
        if (pOwn == nullptr || pCar == nullptr) return pOwn;
        pOwn->m_pRideUnit = pCar;
        pOwn->m_nRideSeat = nSeat;
        pOwn->m_nStance = CChar::kStanceRiding;
        (void)pCar->SetLocalSeat(nSeat);
        EXPECT_EQ(Physic::GetLocalPlayerUnit(), pCar);
        return pOwn;
    }
    // A hand weapon's shot of the own slot with its ammunition fields.
    static ShotEvent OwnShot(const char* szCode) {
        ShotEvent shot = Shot(szCode, 0, CVector3(0.0f, 10.0f, 0.0f), CVector3(100.0f, 0.0f, 0.0f));
        shot.equipSlot = 3;
        shot.clipRounds = 17;
        shot.spareCount = 2;
        return shot;
    }
    static ShotEvent OwnSeatShot(const char* szCode, int nRow) {
        ShotEvent shot = Shot(szCode, 0, CVector3(0.0f, 10.0f, 0.0f), CVector3(100.0f, 0.0f, 0.0f));
        shot.seatWeaponRow = nRow;
        (void)shot.SetSeatWeaponCode(szCode);
        return shot;
    }
    static ExplosionParams Blast(const char* szCode, const CVector3& vCentre, float fInner, float fOuter) {
        ExplosionParams p;
        p.kind = szCode[0] == 'F' ? 0 : 1;
        p.weaponIndex = IndexOf(szCode);
        p.equipSlot = 3;
        p.spareCount = 2;
        p.clipRounds = 17;
        p.centre = vCentre;
        p.innerRadius = fInner;
        p.outerRadius = fOuter;
        return p;
    }
};

TEST_F(ShotDamageReports, HandWeaponReportsCarryTheWeaponAndTheAmmunition) {
    CPhysicUnit* pCar = AddCar(CVector3(600.0f, 2.0f, 900.0f));
    ASSERT_NE(pCar, nullptr);
    const int nCar = Physic::GetUnitIndex(pCar);
    const int nRifle = IndexOf("DB01");
    const int nRocket = IndexOf("DJ01");
    const int nGrenade = IndexOf("DM01");
    const CVector3 vHit(1.0f, 2.0f, 3.0f);
    const CVector3 vAway(-1.0f, 0.0f, 0.0f);

    // H: a bullet on a soldier, with its class; the shooter hears the confirmation.
    ShotEvent rifle = OwnShot("DB01");
    m_shots.OnBulletHit(rifle, vHit, vAway, g_ItemTable.FindItem("DB01"), CShotManager::kHitSoldier, 5, 2.0f);
    ASSERT_EQ(Sent().size(), 1u);
    ExpectReport(Sent()[0], {103, {1, 5, 0, nRifle, 0, nRifle, 3, 0}, {0, 2, 0, 0}, {1, 2, 3, 2, 0, 17, 2, 0}, "DB01"});
    ASSERT_EQ(shot_record::Of("sound2d").size(), 1u);
    EXPECT_GE(shot_record::Of("sound2d")[0].nIndex, 81);
    EXPECT_LE(shot_record::Of("sound2d")[0].nIndex, 83);

    // F: a bullet on a unit carries the unit's index where the others carry the weapon's.
    m_shots.OnBulletHit(rifle, vHit, vAway, g_ItemTable.FindItem("DB01"), CShotManager::kHitUnit, nCar, 1.0f);
    ASSERT_EQ(Sent().size(), 2u);
    ExpectReport(Sent()[1], {104, {1, nCar, 0, nCar, 0, nRifle, 3, 0}, {1, 100, 0, 0}, {1, 2, 3, 0, 0, 17, 2, 0}, "DB01"});

    // J: a rocket on a soldier is a direct hit only, whatever its blast radius.
    ShotEvent rocket = OwnShot("DJ01");
    m_shots.OnProjectileHit(rocket, vHit, vAway, g_ItemTable.FindItem("DJ01"), CShotManager::kHitSoldier, 5, 1.0f);
    ASSERT_EQ(Sent().size(), 3u);
    ExpectReport(Sent()[2], {103, {1, 5, 0, nRocket, 0, nRocket, 3, 0}, {0, 1, 0, 0}, {1, 2, 3, 1, 0, 17, 2, 0}, "DJ01"});

    // B and D: a grenade's blast 3 from a soldier (inner 4.5, outer 10) and touching the car.
    Sent().clear();
    const float h = Stand(5, 300.0f, 900.0f);
    ASSERT_GT(h, 1.0f);
    const CVector3 vSoldierCentre(300.0f - std::sqrt(9.0f - 0.25f), 0.5f, 900.0f);
    SetReportClock();
    EXPECT_EQ(m_shots.ApplyExplosionDamage(Blast("DM01", vSoldierCentre, 4.5f, 10.0f)), 1);
    ASSERT_EQ(Sent().size(), 1u);
    const CVector3 c = vSoldierCentre;
    ExpectReport(Sent()[0], {103, {1, 5, 0, nGrenade, 0, nGrenade, 3, 0}, {1, 100, 0, 0},
                             {c.x, c.y, c.z, 0, 10, 17, 2, static_cast<float>(kReportClockMs)}, "DM01"});
    float box[6];
    pCar->GetAABB(box);
    const CVector3 vBeside(box[0] - 7.25f, (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f);
    Sent().clear();
    SetReportClock();
    EXPECT_EQ(m_shots.ApplyExplosionDamage(Blast("DM01", vBeside, 4.5f, 10.0f)), 1);
    ASSERT_EQ(Sent().size(), 1u);
    ExpectReport(Sent()[0], {104, {1, nCar, 0, nGrenade, 0, nGrenade, 3, 0}, {1, 50, 0, 0},
                             {vBeside.x, vBeside.y, vBeside.z, 0, 0, 17, 2, static_cast<float>(kReportClockMs)},
                             "DM01"});
}

TEST_F(ShotDamageReports, SeatWeaponReportsCarryTheRiddenUnitAndItsSeat) {
    CPhysicUnit* pOwnCar = AddCar(CVector3(600.0f, 2.0f, 900.0f));
    ASSERT_NE(pOwnCar, nullptr);
    float own[6];
    pOwnCar->GetAABB(own);
    // The other car 20 beyond the own one's length.
    CPhysicUnit* pOther = AddCar(CVector3(600.0f, 2.0f, 900.0f + (own[5] - own[2]) + 20.0f));
    ASSERT_NE(pOther, nullptr);
    pOwnCar->GetAABB(own);
    float other[6];
    pOther->GetAABB(other);
    ASSERT_GT(other[2], own[5]);
    const int nOther = Physic::GetUnitIndex(pOther);
    const int nOwnNumber = pOwnCar->UnitNumber;
    const int nCarItem = CarItemIndex();
    const CVector3 vHit(1.0f, 2.0f, 3.0f);
    const CVector3 vAway(-1.0f, 0.0f, 0.0f);

    // The driver's machine gun (seat 0, row 0): G on a soldier, E on the other car.
    (void)RideOwn(pOwnCar, 0);
    ShotEvent gun = OwnSeatShot("FA01", 0);
    const ItemData* pGun = g_ItemTable.FindItem("FA01");
    m_shots.OnBulletHit(gun, vHit, vAway, pGun, CShotManager::kHitSoldier, 5, 2.0f);
    m_shots.OnBulletHit(gun, vHit, vAway, pGun, CShotManager::kHitUnit, nOther, 1.0f);
    ASSERT_EQ(Sent().size(), 2u);
    ExpectReport(Sent()[0], {103, {0, 5, 0, nOwnNumber, 0, nCarItem, 0, 0}, {0, 0, 0, 0}, {1, 2, 3, 2, 0, 0, 0, 0}, "EA01"});
    ExpectReport(Sent()[1], {104, {0, nOther, 0, nOwnNumber, 0, nCarItem, 0, 0}, {1, 100, 0, 0}, {1, 2, 3, 0, 0, 0, 0, 0}, "EA01"});

    // The gunner's cannon (seat 1, row 0): I on a soldier.
    Sent().clear();
    (void)pOwnCar->SetLocalSeat(1);
    ShotEvent shell = OwnSeatShot("FF01", 0);
    const ItemData* pCannon = g_ItemTable.FindItem("FF01");
    m_shots.OnProjectileHit(shell, vHit, vAway, pCannon, CShotManager::kHitSoldier, 5, 1.0f);
    ASSERT_EQ(Sent().size(), 1u);
    ExpectReport(Sent()[0], {103, {0, 5, 0, nOwnNumber, 0, nCarItem, 1, 0}, {0, 1, 0, 0}, {1, 2, 3, 1, 0, 0, 0, 0}, "EA01"});

    // A: the shell's blast beside the own car, 15 from a soldier of protection class 1 (the table's
    // value for the class, halved by the falloff from 10 to 20); the own car right beside it gets
    // no report.
    Sent().clear();
    soldier_fake::Get().protectionClass[5] = 1;
    const CVector3 vCentre(own[3] + 5.0f, own[4] + 2.0f, (own[2] + own[5]) * 0.5f);
    (void)Stand(5, vCentre.x + 15.0f, vCentre.z);
    CChar* pTarget = CharData::GetChar(5);
    pTarget->m_vPos.y = vCentre.y;
    pTarget->m_vAimEnd = CVector3(vCentre.x + 15.0f, vCentre.y + 1.0f, vCentre.z);
    ExplosionParams blast = Blast("FF01", vCentre, 10.0f, 20.0f);
    blast.seatWeaponRow = 0;
    SetReportClock();
    EXPECT_EQ(m_shots.ApplyExplosionDamage(blast), 1);
    ASSERT_EQ(Sent().size(), 1u);
    const CVector3 c = vCentre;
    std::int16_t nClassValue = 0;
    ASSERT_TRUE(WeaponDamage::GetDamageValue(pCannon, 1, 0, &nClassValue));
    const int nHalf = static_cast<int>(static_cast<float>(nClassValue) * 0.5f);
    ExpectReport(Sent()[0], {103, {0, 5, 0, nOwnNumber, 0, nCarItem, 1, 0}, {1, nHalf, 0, 0},
                             {c.x, c.y, c.z, 0, 20, 0, 0, static_cast<float>(kReportClockMs)}, "EA01"});

    // C: between the two cars, as near to the own one as to the other: only the other is reported.
    Sent().clear();
    SendAway(5);
    blast.centre = CVector3((other[0] + other[3]) * 0.5f, std::max(own[4], other[4]) + 2.0f, (own[5] + other[2]) * 0.5f);
    const float d = DistanceToBoxForTest(blast.centre, other);
    const int nValue = static_cast<int>(ExplosionFalloff(d, 10.0f, 20.0f) * 100.0f);
    SetReportClock();
    EXPECT_EQ(m_shots.ApplyExplosionDamage(blast), 1);
    ASSERT_EQ(Sent().size(), 1u);
    const CVector3 b = blast.centre;
    ExpectReport(Sent()[0], {104, {0, nOther, 0, nOwnNumber, 0, nCarItem, 1, 0}, {1, nValue, 0, 0},
                             {b.x, b.y, b.z, 0, 0, 0, 0, static_cast<float>(kReportClockMs)}, "EA01"});
}

TEST_F(ShotDamageReports, TheBlastFallsOffBetweenItsRadiiAndStopsAtTheOuterOne) {
    struct Case {
        float fDistance;
        int nValue;  // -1: no report
    };
    for (const Case& c : {Case{3.0f, 100}, Case{4.0f, 100}, Case{7.25f, 50}, Case{10.0f, 0}, Case{10.5f, -1}}) {
        SCOPED_TRACE(c.fDistance);
        Sent().clear();
        (void)Stand(5, 300.0f, 900.0f);
        const CVector3 vCentre(300.0f - std::sqrt(c.fDistance * c.fDistance - 0.25f), 0.5f, 900.0f);
        EXPECT_EQ(m_shots.ApplyExplosionDamage(Blast("DM01", vCentre, 4.5f, 10.0f)), c.nValue < 0 ? 0 : 1);
        ASSERT_EQ(Sent().size(), c.nValue < 0 ? 0u : 1u);
        if (c.nValue >= 0) {
            EXPECT_EQ(Sent()[0].iExtra[1], c.nValue);
        }
    }
    // Equal radii (a thrown weapon of radius 0 lying on a soldier): full damage, no division.
    EXPECT_EQ(ExplosionFalloff(0.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_EQ(ExplosionFalloff(0.1f, 0.0f, 0.0f), 0.0f);
}

TEST_F(ShotDamageReports, AWallOrAVehicleBetweenBlastAndEyeBlocksTheReport) {
    // The crate between the blast and the soldier's eye; beside it the same blast reaches him.
    g_pSceneTree->RayTrace(CVector3(shot_scene::kCrateX - 200.0f, 5.0f, shot_scene::kCrateZ), CVector3(shot_scene::kCrateX, 5.0f, shot_scene::kCrateZ),
                           CSceneHirerachyTree::kRayTriangle);
    ASSERT_TRUE(g_pSceneTree->m_bHit);
    const CVector3 vCentre(g_pSceneTree->m_vHitPoint.x - 5.0f, 5.0f, shot_scene::kCrateZ);
    struct Case {
        float fZ;
        std::size_t nReports;
    };
    for (const Case& c : {Case{shot_scene::kCrateZ, 0u}, Case{shot_scene::kCrateZ + 150.0f, 1u}}) {
        SCOPED_TRACE(c.fZ);
        Sent().clear();
        const float x = c.fZ == shot_scene::kCrateZ ? shot_scene::kCrateX + 80.0f : vCentre.x;
        (void)Stand(5, x, c.fZ);
        CharData::GetChar(5)->m_vAimEnd = CVector3(x, 5.0f, c.fZ);
        (void)m_shots.ApplyExplosionDamage(Blast("DM01", vCentre, 100.0f, 400.0f));
        EXPECT_EQ(Sent().size(), c.nReports);
    }
    // A car between them: the car itself is reported, the soldier behind it is not.
    CPhysicUnit* pCar = AddCar(CVector3(600.0f, 2.0f, 900.0f));
    ASSERT_NE(pCar, nullptr);
    float box[6];
    pCar->GetAABB(box);
    const float y = (box[1] + box[4]) * 0.5f;
    const float z = (box[2] + box[5]) * 0.5f;
    (void)Stand(5, box[3] + 20.0f, z);
    CharData::GetChar(5)->m_vAimEnd = CVector3(box[3] + 20.0f, y, z);
    Sent().clear();
    (void)m_shots.ApplyExplosionDamage(Blast("DM01", CVector3(box[0] - 20.0f, y, z), 100.0f, 400.0f));
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].nCommand, 104);
}

TEST_F(ShotDamageReports, AnExplosiveBulletReportsOnlyThroughItsBlast) {
    (void)Stand(5, 300.0f, 900.0f);
    ShotEvent shot = OwnShot("DB95");
    const CVector3 vHit(299.0f, 1.0f, 900.0f);
    // The normal as the flight test gives it (away from the body centre, towards the shooter).
    m_shots.OnBulletHit(shot, vHit, CVector3(-1.0f, 0.0f, 0.0f), g_ItemTable.FindItem("DB95"),
                        CShotManager::kHitSoldier, 5, 0.0f);
    EXPECT_TRUE(shot_record::Of("sound2d").empty());
    ASSERT_EQ(Sent().size(), 1u);
    const Record& r = Sent()[0];
    EXPECT_EQ(r.nCommand, 103);
    EXPECT_EQ(r.iExtra[0], 1);  // a blast report
    EXPECT_EQ(r.iExtra[1], 100);
    EXPECT_NEAR(r.fExtra[0], 298.5f, 1e-4f);  // half a unit in front of the hit
    EXPECT_NEAR(r.fExtra[1], 1.0f, 1e-4f);
    EXPECT_EQ(r.fExtra[4], 5.0f);
}

TEST_F(ShotDamageReports, AFailedSeatCheckEndsTheBlastAndOtherPlayersReportNothing) {
    CPhysicUnit* pCar = AddCar(CVector3(600.0f, 2.0f, 900.0f));
    ASSERT_NE(pCar, nullptr);
    (void)RideOwn(pCar, 0);  // seat 0 row 0 holds the machine gun, not the cannon
    (void)Stand(5, 300.0f, 900.0f);
    (void)Stand(6, 302.0f, 900.0f);
    const CVector3 vCentre(299.0f, 0.5f, 900.0f);
    EXPECT_EQ(m_shots.ApplyExplosionDamage(Blast("FF01", vCentre, 4.5f, 10.0f)), -1);
    EXPECT_TRUE(Sent().empty());
    // The right code with a count of 0 fails the same way.
    ItemData* pGun = g_ItemTable.FindItem("FA01");
    ASSERT_NE(pGun, nullptr);
    EXPECT_TRUE(IsSeatWeapon(g_ItemTable.FindItemByName("CAR_Demo", 4), 0, 0, "FA01"));
    pGun->GetWeapon()->Params3[1] = 0;
    EXPECT_FALSE(IsSeatWeapon(g_ItemTable.FindItemByName("CAR_Demo", 4), 0, 0, "FA01"));
    EXPECT_EQ(m_shots.ApplyExplosionDamage(Blast("FA01", vCentre, 4.5f, 10.0f)), -1);
    ShotEvent gun = OwnSeatShot("FA01", 0);
    m_shots.OnBulletHit(gun, vCentre, CVector3(-1.0f, 0.0f, 0.0f), pGun, CShotManager::kHitSoldier, 5, 1.0f);
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(IsSeatWeapon(nullptr, 0, 0, "FA01"));
    EXPECT_FALSE(IsSeatWeapon(g_ItemTable.FindItemByName("CAR_Demo", 4), 7, 0, "FA01"));

    // Another player's shots and grenades: effects only.
    shot_record::Reset();
    ShotEvent theirs = Shot("DB01", 6, CVector3(0.0f, 10.0f, 0.0f), CVector3(100.0f, 0.0f, 0.0f));
    m_shots.OnBulletHit(theirs, vCentre, CVector3(-1.0f, 0.0f, 0.0f), g_ItemTable.FindItem("DB01"),
                        CShotManager::kHitSoldier, 5, 1.0f);
    ShotEvent grenade = Shot("DM01", 6, vCentre, CVector3());
    m_shots.DetonateThrown(grenade, g_ItemTable.FindItem("DM01"));
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(shot_record::Of("sound2d").empty());
    EXPECT_EQ(shot_record::Of("flash").size(), 1u);
    // The own grenade's fuse: its blast (inner 0.45 of the radius) reaches both soldiers.
    ShotEvent own = OwnShot("DM01");
    own.pos = vCentre;
    m_shots.DetonateThrown(own, g_ItemTable.FindItem("DM01"));
    EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(ShotDamageReports, AProjectileOnAVehicleSendsTheImpactEventAndBlasts) {
    CPhysicUnit* pCar = AddCar(CVector3(600.0f, 2.0f, 900.0f));
    ASSERT_NE(pCar, nullptr);
    const int nCar = Physic::GetUnitIndex(pCar);
    float box[6];
    pCar->GetAABB(box);
    const CVector3 vHit(box[0], (box[1] + box[4]) * 0.5f, (box[2] + box[5]) * 0.5f);
    ShotEvent rocket = OwnShot("DJ01");
    rocket.velocity = CVector3(100.0f, 0.0f, 0.0f);
    m_shots.OnProjectileHit(rocket, vHit, CVector3(0.6f, 0.0f, 0.8f), g_ItemTable.FindItem("DJ01"),
                            CShotManager::kHitUnit, nCar, 1.0f);
    ASSERT_EQ(soldier_fake::Get().events.size(), 1u);
    const SoldierSession::GameEventRecord& e = soldier_fake::Get().events[0];
    std::int32_t ints[12];
    std::memcpy(ints, e.bytes, sizeof ints);
    EXPECT_EQ(ints[0], 0);
    EXPECT_EQ(ints[1], 100);
    EXPECT_EQ(ints[2], -6000);  // turned towards the shooter
    EXPECT_EQ(ints[3], 0);
    EXPECT_EQ(ints[4], -8000);
    EXPECT_EQ(ints[5], 10000);
    EXPECT_EQ(ints[6], 0);
    float point[3];
    std::memcpy(point, e.bytes + 28, sizeof point);
    EXPECT_EQ(point[0], vHit.x);
    EXPECT_EQ(point[1], vHit.y);
    EXPECT_EQ(point[2], vHit.z);
    EXPECT_EQ(ints[10], 0);
    EXPECT_EQ(ints[11], 0);
    // Radius 200: the blast reaches the car it struck.
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].nCommand, 104);
    EXPECT_EQ(Sent()[0].iReserve[1], nCar);

    // Offline a bullet wrecks the unit at once.
    soldier_fake::Get().bSession = false;
    ShotEvent bullet = Shot("DB01", 2, CVector3(0.0f, 10.0f, 0.0f), CVector3(100.0f, 0.0f, 0.0f));
    m_shots.OnBulletHit(bullet, vHit, CVector3(-1.0f, 0.0f, 0.0f), g_ItemTable.FindItem("DB01"),
                        CShotManager::kHitUnit, nCar, 1.0f);
    EXPECT_TRUE(pCar->Destroyed);
}

}  // namespace
