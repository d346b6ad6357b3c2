// Placed explosives against a flat fake ground, units with boxes and soldiers at points, with the
// demo item table: falling and landing, the owner's trigger and fuse with their events, blast
// damage to soldiers and vehicles, visibility by team, the list operations and model loading.
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "game/tables/tests/TableFixture.h"
#include "game/world/MineManager.h"
#include "game/world/tests/ExplosiveWorldFake.h"
#include "tools/kvcontent/SharedContentTree.h"

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/file/DataManager.h"

#include <kv/fs/CurrentDir.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using explosive_fake::Get;

constexpr float kRadiusMine = 200.0f;  // the demo land mine's blast radius
constexpr int kMineCarDamage = 700;    // its table entry 7
constexpr int kMineTankDamage = 500;   // its table entry 11

// Fixture for the manager's tests. The manager takes the address of g_ItemTable when the fixture
// is built, before the table has any rows, so a test may use m_mines only after SetUp has loaded
// items.bin. The fake world is global and outlives a test, which is why SetUp resets it. Slot 0
// acts as the local player: explosives with owner 0 trigger here, those of other owners do not.
class MineManagerTest : public CTableFixture {
protected:
    void SetUp() override {
        CTableFixture::SetUp();
        explosive_fake::Reset();
        ASSERT_EQ(LoadBytes("items.bin", GeneratedBytes("items.bin"), kDataScriptItems), 1);
        // The lookups must follow the load, because the indexes come from the table's rows.
        m_nMine = WeaponIndex("DL01");
        m_nC4 = WeaponIndex("DP04");
        m_nRifle = WeaponIndex("DR01");
        ASSERT_GE(m_nMine, 0);
        ASSERT_GE(m_nC4, 0);
    }
    // Gives -1 for an unknown code, so a missing demo row fails the asserts in SetUp instead of
    // crashing on a null item.
    static int WeaponIndex(const char* szCode) {
        const ItemData* p = g_ItemTable.FindItem(szCode);
        return p ? p->Index : -1;
    }
    // List 4 holds the vehicles, as list 3 holds the weapons. A damage case needs a row found
    // here, since a unit without item data takes no blast.
    static const ItemData* Vehicle(const char* szName) { return g_ItemTable.FindItemByName(szName, 4); }
    // A landed explosive of the weapon at the point, owned by the slot.
    static PlacedExplosive Landed(int nWeapon, const CVector3& at, int nOwner, int nSerial) {
        PlacedExplosive e;
        e.weaponIndex = static_cast<int16_t>(nWeapon);
        e.position = at;
        e.owner = nOwner;
        e.serial = nSerial;
        // Marks it as already on the ground, so the fall is skipped. Tests of falling set this
        // back to 0 before Add.
        e.landed = 1;
        return e;
    }
    // A unit whose box is a 20-unit cube with its nearest face fDistance from the origin along x.
    static explosive_fake::Unit UnitAt(float fDistance, const ItemData* pItem, int nKind = 1) {
        explosive_fake::Unit u;
        u.kind = nKind;
        // The box is centred on the x axis, so its distance from the origin is exactly fDistance:
        // 20 gives x from 20 to 40 with the nearest point (20, 0, 0). A negative value such as -5
        // gives x from -5 to 15, which puts the origin inside the box.
        u.box = CBoundBox({fDistance, -10.0f, -10.0f}, {fDistance + 20.0f, 10.0f, 10.0f});
        u.item = pItem;
        return u;
    }

    CMineManager m_mines{&g_ItemTable};
    int m_nMine = -1;
    int m_nC4 = -1;
    int m_nRifle = -1;
};

TEST_F(MineManagerTest, FallsWithGravityAndLandsAlongTheNormalWithItsSound) {
    PlacedExplosive e = Landed(m_nMine, {0.0f, 100.0f, 0.0f}, 1, 5);
    e.landed = 0;
    e.velocity = {10.0f, 0.0f, 0.0f};
    Get().groundNormal = CVector3(0.0f, 1.0f, 1.0f).Normalize();  // a 45 degree slope
    ASSERT_EQ(m_mines.Add(e), 1);
    m_mines.Update(0.1f);
    // The pointer is kept across all later updates, so an entry must stay at its address while the
    // manager moves it.
    PlacedExplosive* p = m_mines.At(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->landed, 0);
    // One step of 0.1 s: x moves 10 x 0.1 = 1, and gravity of 400 per second squared gives a fall
    // speed of 400 x 0.1 = 40.
    EXPECT_FLOAT_EQ(p->position.x, 1.0f);
    EXPECT_FLOAT_EQ(p->velocity.y, -40.0f);
    // In the air the matrix is already rebuilt on each step: scale 4 on the diagonal and the
    // position in row 3.
    EXPECT_EQ(p->world.m[0][0], 4.0f);
    EXPECT_EQ(p->world.m[3][0], 1.0f);
    // A fall of 100 units at 400 takes about 0.7 s, some 7 or 8 steps. The limit of 200 only keeps
    // a mine that never lands from hanging the test.
    for (int i = 0; i < 200 && !p->landed; ++i) m_mines.Update(0.1f);
    ASSERT_EQ(p->landed, 1);
    EXPECT_NEAR(p->position.y, 0.0f, 1e-5f);
    EXPECT_EQ(p->velocity.LengthSq(), 0.0f);
    ASSERT_EQ(Get().sounds.size(), 1u);
    EXPECT_EQ(Get().sounds[0].first, 195);
    // The model's up axis follows the normal, scaled by 4; the translation is the landing point.
    const CVector3 up = p->world.TransformNormal({0.0f, 1.0f, 0.0f});
    // Normalizing removes the scale, so the dot product is the cosine of the angle between the two
    // axes; 1 means they are parallel. The scale is checked on its own in the next line.
    EXPECT_NEAR(up.Normalize().Dot(Get().groundNormal), 1.0f, 1e-5f);
    EXPECT_NEAR(std::sqrt(up.LengthSq()), 4.0f, 1e-4f);
    EXPECT_EQ(p->world.m[3][1], p->position.y);
    EXPECT_TRUE(Get().events.empty());  // landing sends nothing
}

TEST_F(MineManagerTest, OneThatNeverLandsKeepsFallingAndSendsNothing) {
    Get().hasGround = false;
    PlacedExplosive e = Landed(m_nC4, {0.0f, 0.0f, 0.0f}, 0, 1);
    e.landed = 0;
    ASSERT_EQ(m_mines.Add(e), 1);
    for (int i = 0; i < 300; ++i) m_mines.Update(1.0f);  // 300 s: far past the fuse
    // The speed has no upper limit: 300 steps of 1 s give -120000.
    EXPECT_FLOAT_EQ(m_mines.At(0)->velocity.y, -400.0f * 300.0f);
    EXPECT_EQ(m_mines.At(0)->fuse, 180.0f);
    EXPECT_TRUE(Get().events.empty());
    EXPECT_TRUE(Get().sounds.empty());
}

// Follows a contact trigger over frames. The first update finds the car 20 units away, sends
// action 1 and deals the blast; the second sends action 2 and sets the owner to -1. The entry
// stays in the list after that, but without an owner it does nothing more, although the car is
// still in contact.
TEST_F(MineManagerTest, VehicleOnALandMineGivesEventOneThenTwoInTheNextFrameThenNothing) {
    Get().units = {UnitAt(20.0f, Vehicle("CAR_Demo"))};  // within the contact radius of 30
    ASSERT_EQ(m_mines.Add(Landed(m_nMine, {}, 0, 42)), 1);
    m_mines.Update(0.02f);
    ASSERT_EQ(Get().events.size(), 1u);
    // This refers into the event list, so it is read before the next update appends to that list.
    const BombEventRecord& first = Get().events[0];
    EXPECT_EQ(first.ownerSlot, 0);
    EXPECT_EQ(first.action, 1);
    EXPECT_EQ(first.explosiveKind, 2);
    EXPECT_EQ(first.weaponSlot, 42);
    EXPECT_EQ(first.number, m_nMine);
    EXPECT_EQ(Get().hits.size(), 1u);  // the car took the blast at once
    m_mines.Update(0.02f);
    ASSERT_EQ(Get().events.size(), 2u);
    EXPECT_EQ(Get().events[1].action, 2);
    EXPECT_EQ(Get().events[1].weaponSlot, 42);
    EXPECT_EQ(m_mines.At(0)->owner, -1);
    for (int i = 0; i < 10; ++i) m_mines.Update(0.02f);
    EXPECT_EQ(Get().events.size(), 2u);
    EXPECT_EQ(Get().hits.size(), 1u);
}

// The two car cases pin the edge of the contact test: a distance equal to the radius of 30 fires,
// 31 does not. The other units stand at distance 0, so distance cannot be what holds the mine
// back.
TEST_F(MineManagerTest, TriggerIgnoresFarUnitsAndTheUnitKindsThatTakeNoBlast) {
    struct Case {
        const char* szWhat;
        explosive_fake::Unit unit;
        bool bFires;
    };
    const Case cases[] = {
        {"car beyond the contact radius", UnitAt(31.0f, Vehicle("CAR_Demo")), false},
        {"car touching the contact sphere", UnitAt(30.0f, Vehicle("CAR_Demo")), true},
        {"explosion unit", UnitAt(0.0f, nullptr, kUnitKindExplosion), false},
        {"fixed gun", UnitAt(0.0f, nullptr, kUnitKindFixed), false},
        {"fragment", UnitAt(0.0f, nullptr, kUnitKindFragment), false},
        {"ragdoll", UnitAt(0.0f, nullptr, kUnitKindRagdoll), false},
    };
    for (const Case& c : cases) {
        explosive_fake::Reset();
        // The manager lives through all cases, and resetting the fake does not empty it. A mine
        // left from the case before would add its own events to the count.
        m_mines.Clear();
        Get().units = {c.unit};
        ASSERT_EQ(m_mines.Add(Landed(m_nMine, {}, 0, 1)), 1);
        m_mines.Update(0.02f);
        EXPECT_EQ(Get().events.size(), c.bFires ? 1u : 0u) << c.szWhat;
    }
}

TEST_F(MineManagerTest, C4FuseRunsOnlyOnTheGroundAndEndsWithEventTwo) {
    Get().units = {UnitAt(0.0f, Vehicle("CAR_Demo"))};  // a C4 never fires on contact
    PlacedExplosive e = Landed(m_nC4, {0.0f, 50.0f, 0.0f}, 0, 7);
    e.landed = 0;
    ASSERT_EQ(m_mines.Add(e), 1);
    m_mines.Update(0.1f);  // still falling: the fuse waits
    EXPECT_EQ(m_mines.At(0)->fuse, 180.0f);
    for (int i = 0; i < 100 && !m_mines.At(0)->landed; ++i) m_mines.Update(0.1f);
    ASSERT_EQ(m_mines.At(0)->landed, 1);
    // Landing may or may not have used up part of the fuse, so it is between 179.9 and 180 here.
    // After 179 more seconds 0.9 to 1 is left and nothing is sent; the next second brings it to 0
    // or below, and the event goes out one frame later.
    const float fFuse = m_mines.At(0)->fuse;
    EXPECT_LE(fFuse, 180.0f);
    for (int i = 0; i < 179; ++i) m_mines.Update(1.0f);
    EXPECT_TRUE(Get().events.empty());
    m_mines.Update(1.0f);  // the fuse runs out in this frame
    EXPECT_TRUE(Get().events.empty());
    m_mines.Update(1.0f);
    ASSERT_EQ(Get().events.size(), 1u);
    EXPECT_EQ(Get().events[0].action, 2);
    EXPECT_EQ(Get().events[0].weaponSlot, 7);
    EXPECT_TRUE(Get().hits.empty());  // the server's answer explodes it, not this client
}

TEST_F(MineManagerTest, AnotherOwnersExplosiveMovesButNeverTriggers) {
    Get().units = {UnitAt(0.0f, Vehicle("CAR_Demo"))};
    PlacedExplosive e = Landed(m_nMine, {0.0f, 10.0f, 0.0f}, 3, 1);
    e.landed = 0;
    ASSERT_EQ(m_mines.Add(e), 1);
    // 400 s is far more than the fuse, and the car stands at the landing point, so both ways to
    // trigger are offered. The fuse must still read 180, since it does not even count down for
    // another owner.
    for (int i = 0; i < 400; ++i) m_mines.Update(1.0f);
    EXPECT_EQ(m_mines.At(0)->landed, 1);
    EXPECT_EQ(m_mines.At(0)->fuse, 180.0f);
    EXPECT_TRUE(Get().events.empty());
    EXPECT_TRUE(Get().hits.empty());
}

TEST_F(MineManagerTest, WithoutASessionTheMineStillExplodesButSendsNoEvent) {
    Get().hasSession = false;
    Get().units = {UnitAt(0.0f, Vehicle("CAR_Demo"))};
    ASSERT_EQ(m_mines.Add(Landed(m_nMine, {}, 0, 1)), 1);
    m_mines.Update(0.02f);
    m_mines.Update(0.02f);
    EXPECT_TRUE(Get().events.empty());
    // Two updates with the car in contact give one hit: the blast is not repeated while the final
    // event is still waiting to be sent.
    EXPECT_EQ(Get().hits.size(), 1u);
    EXPECT_EQ(m_mines.At(0)->owner, 0);  // no final event went, so it stays armed for it
}

// Damage is full up to half the radius and then falls in a straight line to 0 at the radius. At
// 150 of 200 that is 800 x (200 - 150) / 100 = 400. At 199.99 the result of 0.08 is cut to 0 but
// the hit is still sent, while at exactly 200 there is none. Class values 0 to 2 choose the full
// damage of 800, 600 or 400; -1 and 3 lie outside and give no hit.
TEST_F(MineManagerTest, SoldierDamageFallsOffFromHalfTheRadius) {
    struct Case {
        float fDistance;
        int classValue;
        int nExpect;  // -1: no hit
    };
    const Case cases[] = {
        {0.0f, 0, 800},
        {kRadiusMine / 2, 0, 800},
        {kRadiusMine * 0.75f, 0, 400},
        {kRadiusMine / 2, 1, 600},
        {kRadiusMine / 2, 2, 400},
        {kRadiusMine - 0.01f, 0, 0},
        {kRadiusMine, 0, -1},
        {kRadiusMine * 2, 0, -1},
        {10.0f, 3, -1},
        {10.0f, -1, -1},
    };
    for (const Case& c : cases) {
        explosive_fake::Reset();
        Get().soldiers[5] = {true, {c.fDistance, 0.0f, 0.0f}, c.classValue};
        const PlacedExplosive e = Landed(m_nMine, {}, 0, 1);
        // The return value is the number of soldiers hit, so a hit of damage 0 still counts as 1.
        EXPECT_EQ(m_mines.DamageSoldiers(e), c.nExpect < 0 ? 0 : 1) << c.fDistance << " " << c.classValue;
        if (c.nExpect < 0) continue;
        ASSERT_EQ(Get().hits.size(), 1u);
        const explosive_fake::Hit& h = Get().hits[0];
        EXPECT_EQ(h.command, 103);
        EXPECT_EQ(h.target, 5);
        EXPECT_EQ(h.attacker, 0);
        EXPECT_EQ(h.weaponIndex, m_nMine);
        EXPECT_EQ(h.damage, c.nExpect) << c.fDistance << " " << c.classValue;
        EXPECT_EQ(h.code, "DL01");
    }
}

// The same falloff measured to the nearest point of the box: a car at 150 takes 700 x 50 / 100 =
// 350. Unlike for soldiers, the radius itself is included, so a box at exactly 200 gets a hit of 0
// and one at 201 gets none. The vehicle's item index picks the damage entry, and an index past the
// entries gives no hit.
TEST_F(MineManagerTest, VehicleDamageByColumnAndArmourClass) {
    struct Case {
        const char* szWhat;
        explosive_fake::Unit unit;
        int nExpect;  // -1: no hit
    };
    const Case cases[] = {
        {"car inside the box", UnitAt(-5.0f, Vehicle("CAR_Demo")), kMineCarDamage},
        {"car at half the radius", UnitAt(kRadiusMine / 2, Vehicle("CAR_Demo")), kMineCarDamage},
        {"car at three quarters", UnitAt(kRadiusMine * 0.75f, Vehicle("CAR_Demo")), kMineCarDamage / 2},
        {"car at the radius", UnitAt(kRadiusMine, Vehicle("CAR_Demo")), 0},
        {"car past the radius", UnitAt(kRadiusMine + 1.0f, Vehicle("CAR_Demo")), -1},
        {"tank", UnitAt(0.0f, Vehicle("TANK_DemoTank")), kMineTankDamage},
        {"helicopter: index past the table", UnitAt(0.0f, Vehicle("HEL_DemoHeli")), -1},
        {"unit without item data", UnitAt(0.0f, nullptr), -1},
        {"ragdoll", UnitAt(0.0f, Vehicle("CAR_Demo"), kUnitKindRagdoll), -1},
    };
    for (const Case& c : cases) {
        explosive_fake::Reset();
        // The car at 5000 is out of reach and only takes index 0. The expected target 1 then
        // proves that the hit names the unit's index in the world, not a running count of hits.
        Get().units = {UnitAt(5000.0f, Vehicle("CAR_Demo")), c.unit};
        const PlacedExplosive e = Landed(m_nMine, {}, 2, 1);
        EXPECT_EQ(m_mines.DamageVehicles(e), c.nExpect < 0 ? 0 : 1) << c.szWhat;
        if (c.nExpect < 0) continue;
        ASSERT_EQ(Get().hits.size(), 1u) << c.szWhat;
        EXPECT_EQ(Get().hits[0].command, 104);
        EXPECT_EQ(Get().hits[0].target, 1) << c.szWhat;
        EXPECT_EQ(Get().hits[0].attacker, 2);
        EXPECT_EQ(Get().hits[0].damage, c.nExpect) << c.szWhat;
    }
}

TEST_F(MineManagerTest, BadPositionsWeaponsAndRadiiDealNoDamage) {
    Get().soldiers[1] = {true, {10.0f, 0.0f, 0.0f}, 0};
    Get().units = {UnitAt(0.0f, Vehicle("CAR_Demo"))};
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* szWhat;
        PlacedExplosive e;
    };
    PlacedExplosive negativeNaN = Landed(m_nMine, {}, 0, 1);
    // Negating flips the sign bit, which makes a NaN with other bits. A check that compares
    // against one fixed pattern would let this one through.
    negativeNaN.position.z = -fNaN;
    const Case cases[] = {
        {"NaN x", Landed(m_nMine, {fNaN, 0, 0}, 0, 1)},
        {"NaN of another bit pattern", negativeNaN},
        {"infinite y", Landed(m_nMine, {0, std::numeric_limits<float>::infinity(), 0}, 0, 1)},
        {"weapon index past the list", Landed(g_ItemTable.GetItemCount(3), {}, 0, 1)},
        {"negative weapon index", Landed(-1, {}, 0, 1)},
        {"rifle: blast radius 0 in its row", Landed(m_nRifle, {}, 0, 1)},
    };
    // The rifle row keeps the writer's default radius; make it 0 for this case.
    ItemWeaponData* pRifle = g_ItemTable.GetItem(m_nRifle, 3)->GetWeapon();
    // The cases hold only the weapon's index and the radius is read when it explodes, so a change
    // made after they were built still counts. It alters the shared table in place; the next SetUp
    // loads the rows again.
    pRifle->Param18 = 0;
    for (const Case& c : cases) {
        // Only the hits are cleared. A full reset would also remove the soldier and the car, and
        // then every case would pass for want of a target.
        explosive_fake::Get().hits.clear();
        m_mines.Explode(c.e);
        EXPECT_TRUE(Get().hits.empty()) << c.szWhat;
    }
    // A NaN position is never moved either.
    PlacedExplosive falling = Landed(m_nC4, {fNaN, 5.0f, 0.0f}, 3, 9);
    falling.landed = 0;
    ASSERT_EQ(m_mines.Add(falling), 1);
    m_mines.Update(0.5f);
    EXPECT_EQ(m_mines.At(0)->landed, 0);
    EXPECT_EQ(m_mines.At(0)->position.y, 5.0f);
}

TEST_F(MineManagerTest, VisibilityByTeamAndSession) {
    Get().ownSlot = 0;
    Get().ownTeam = 1;
    Get().slotTeams[0] = 1;
    Get().slotTeams[2] = 1;  // a team mate
    Get().slotTeams[3] = 0;  // the other team
    // Made-up addresses that tell the two models apart. They are only stored and compared, never
    // followed, and must be out of the manager before it frees its models.
    CPrefabMesh* pLandMine = reinterpret_cast<CPrefabMesh*>(0x1000);
    CPrefabMesh* pC4 = reinterpret_cast<CPrefabMesh*>(0x2000);
    m_mines.m_pModels[kModelLandMine] = pLandMine;
    m_mines.m_pModels[kModelC4] = pC4;
    ASSERT_EQ(m_mines.Add(Landed(m_nMine, {1, 0, 0}, 2, 1)), 1);   // team mate's mine: drawn
    ASSERT_EQ(m_mines.Add(Landed(m_nMine, {2, 0, 0}, 3, 2)), 1);   // other team's mine: not
    ASSERT_EQ(m_mines.Add(Landed(m_nC4, {3, 0, 0}, 3, 3)), 1);     // C4: drawn for all
    ASSERT_EQ(m_mines.Add(Landed(m_nRifle, {4, 0, 0}, 2, 4)), 1);  // anything else: not
    ASSERT_EQ(m_mines.Add(Landed(999, {5, 0, 0}, 2, 5)), 1);       // outside the list: kept, not drawn
    m_mines.Render(nullptr);
    ASSERT_EQ(Get().draws.size(), 2u);
    EXPECT_EQ(Get().draws[0], pLandMine);
    EXPECT_EQ(Get().draws[1], pC4);
    Get().draws.clear();
    // Without a session the team of an owner cannot be matched, so the team mate's mine disappears
    // too. The C4 needs no team and is still drawn.
    Get().hasSession = false;
    m_mines.Render(nullptr);
    ASSERT_EQ(Get().draws.size(), 1u);
    EXPECT_EQ(Get().draws[0], pC4);
    for (CPrefabMesh*& p : m_mines.m_pModels) p = nullptr;  // not ours to free
}

TEST_F(MineManagerTest, ListOperationsKeepTheCircularListWhole) {
    EXPECT_EQ(m_mines.Add(Landed(m_nMine, {}, -1, 1)), -1);  // no owner: refused
    EXPECT_EQ(m_mines.Count(), 0);
    // Owners alternate: serials 10, 12 and 14 belong to owner 0, and 11, 13 and 15 to owner 1.
    // Taking out 12 and then all of owner 1 leaves 10 and 14, in the order they were added.
    for (int i = 0; i < 6; ++i) ASSERT_EQ(m_mines.Add(Landed(m_nMine, {}, i % 2, 10 + i)), 1);
    EXPECT_EQ(m_mines.Count(), 6);
    EXPECT_TRUE(m_mines.Remove(12));
    EXPECT_FALSE(m_mines.Remove(12));
    EXPECT_EQ(m_mines.RemoveByOwner(1), 3);  // serials 11, 13, 15
    ASSERT_EQ(m_mines.Count(), 2);
    EXPECT_EQ(m_mines.At(0)->serial, 10);
    EXPECT_EQ(m_mines.At(1)->serial, 14);
    EXPECT_EQ(m_mines.At(2), nullptr);
    // Adding after removals appends at the end; a copy carries every field.
    PlacedExplosive e = Landed(m_nC4, {1, 2, 3}, 4, 99);
    // Values deep inside the arrays show that Add copies them whole and not just their first
    // elements.
    e.planes[5][3] = 7.5f;
    e.matrices[1].m[2][1] = 3.0f;
    e.contactRadius = 12.0f;
    ASSERT_EQ(m_mines.Add(e), 1);
    EXPECT_EQ(m_mines.At(2)->planes[5][3], 7.5f);
    EXPECT_EQ(m_mines.At(2)->matrices[1].m[2][1], 3.0f);
    EXPECT_EQ(m_mines.At(2)->contactRadius, 12.0f);
    m_mines.Clear();
    EXPECT_EQ(m_mines.Count(), 0);
    EXPECT_EQ(m_mines.At(0), nullptr);
    ASSERT_EQ(m_mines.Add(e), 1);  // the sentinel still links after a clear
    EXPECT_EQ(m_mines.At(0)->serial, 99);
}

TEST_F(MineManagerTest, LoadsTheFourModelsAndWarnsOnceForAMissingOne) {
    std::string strError;
    // The thread's current directory is put back at the end, so that the tests after this one do
    // not run inside this tree.
    const std::string strSaved = platform::fs::GetThreadDirectory();
    ASSERT_TRUE(kvcontent::PlaceContentTree(m_tree.WindowsRoot(), strError)) << strError;
    ASSERT_EQ(SetupDataFolders(), 1);
    EXPECT_EQ(m_mines.Load(nullptr, nullptr), 1);
    EXPECT_TRUE(m_boxes.Entries().empty());
    for (CPrefabMesh* p : m_mines.m_pModels) EXPECT_NE(p, nullptr);
    // The fake counts prefabs that are alive: four after loading and zero after Release, so each
    // model is freed once.
    EXPECT_EQ(Get().livePrefabs, 4);
    EXPECT_EQ(m_mines.InvalidateDeviceObjects(), 1);
    EXPECT_EQ(m_mines.RestoreDeviceObjects(nullptr), 1);
    EXPECT_EQ(Get().invalidated, 4);
    EXPECT_EQ(Get().restored, 4);
    m_mines.Release();
    EXPECT_EQ(Get().livePrefabs, 0);

    // Without the pack the exports are missing: one box per file, the models stay null.
    (void)g_DataManager.finalize();
    // The removal must succeed, or the second load would still find the models and show no boxes.
    ASSERT_EQ(std::remove(m_tree.NativePath("StaticMesh/effect.fpk").c_str()), 0);
    ASSERT_EQ(SetupDataFolders(), 1);
    // A missing model is no failure: Load still returns 1 and leaves null in that model's place.
    EXPECT_EQ(m_mines.Load(nullptr, nullptr), 1);
    const auto boxes = m_boxes.Entries();
    ASSERT_EQ(boxes.size(), 4u);
    // The boxes come in the order of the model files, so the land mine's is first and the C4's is
    // third.
    EXPECT_EQ(boxes[0].text, "Cant find \"Effect\\Land_Mine.ase\" file.");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[2].text, "Cant find \"Effect\\C4.ase\" file.");
    for (CPrefabMesh* p : m_mines.m_pModels) EXPECT_EQ(p, nullptr);
    (void)g_DataManager.finalize();
    platform::fs::SetThreadDirectory(strSaved);
}

}  // namespace
