// A land mine's blast against a real physics world and a real session: the units the world holds
// answer with their kind, box and vehicle item, and a vehicle inside the blast gets the in-game
// command 104 on the session's lobby line; fixed guns, ragdolls, units without a vehicle item and
// units out of reach are left alone. No soldier is a target while the soldiers are not built.
#include "game/tables/ItemTable.h"
#include "game/world/ExplosiveWorld.h"
#include "game/world/MineManager.h"
#include "net/commands/tests/LobbyLineFixture.h"
#include "net/session/RoomSlots.h"
#include "physics/unit/tests/UnitTestSupport.h"
#include "physics/world/PhysicWorld.h"

#include <memory>
#include <string>

namespace {

constexpr int kOwnSlot = 3;
constexpr int kRoom = 12;

class ExplosiveUnits : public LobbyLineFixture {
protected:
    void SetUp() override {
        LobbyLineFixture::SetUp();
        m_session.ownSlot.slotIndex = kOwnSlot;
        m_session.ownSlot.roomNumber = kRoom;
        m_pWorld = std::make_unique<CPhysicWorld>();
        m_pWorld->m_fScale = 1.0f;  // game units are rigid-body units: the boxes stay exact
        (void)m_pWorld->Init(nullptr, nullptr);
        g_pPhysicWorld = m_pWorld.get();
        const ItemData* pMine = g_ItemTable.FindItem("DL01");
        ASSERT_NE(pMine, nullptr);
        m_nMine = pMine->Index;
    }
    void TearDown() override {
        g_pPhysicWorld = nullptr;
        m_pWorld.reset();
        LobbyLineFixture::TearDown();
    }
    // A 20-unit box unit of the kind and name centred at (x, 0, 0).
    CPhysicUnit* AddBox(int nKind, const char* szName, float x) {
        auto pUnit = std::make_unique<unit_test::CTestUnit>(m_pWorld.get(), nKind);
        std::string strReason;
        const std::string bytes = unit_test::PhyBytes(
            unit_test::OnePartSet({unit_test::BoxShape(20.0f, 20.0f, 20.0f)}), unit_test::PlainInfo());
        EXPECT_TRUE(unit_test::LoadBytes(*pUnit, bytes, strReason)) << strReason;
        EXPECT_TRUE(pUnit->Create());
        std::snprintf(pUnit->UnitName, sizeof pUnit->UnitName, "%s", szName);
        PhysicPose pose;
        pose.position[0] = x;
        pose.remember = true;
        pUnit->PlaceAt(pose);
        pUnit->EnableBodies(false);
        CPhysicUnit* p = pUnit.get();
        EXPECT_TRUE(m_pWorld->AddUnit(pUnit.release()));
        return p;
    }
    PlacedExplosive Mine(const CVector3& at) const {
        PlacedExplosive e;
        e.weaponIndex = static_cast<int16_t>(m_nMine);
        e.position = at;
        e.owner = kOwnSlot;
        e.serial = 9;
        e.landed = 1;
        return e;
    }

    std::unique_ptr<CPhysicWorld> m_pWorld;
    CMineManager m_mines{&g_ItemTable};
    int m_nMine = -1;
};

TEST_F(ExplosiveUnits, TheWorldsUnitsAnswerWithKindBoxAndTheirVehicleItem) {
    EXPECT_EQ(ExplosiveWorld::GetUnitCount(), 0);
    AddBox(kUnitCar, "CAR_Demo", 100.0f);
    AddBox(kUnitRagdoll, "RagDoll", 0.0f);
    EXPECT_EQ(ExplosiveWorld::GetUnitCount(), 2);

    int nKind = -1;
    CBoundBox box;
    const ItemData* pItem = nullptr;
    ASSERT_TRUE(ExplosiveWorld::GetUnit(0, &nKind, &box, &pItem));
    EXPECT_EQ(nKind, kUnitCar);
    // The box in game units, grown by 1 on every side.
    EXPECT_NEAR(box.min.x, 89.0f, 1e-3f);
    EXPECT_NEAR(box.max.x, 111.0f, 1e-3f);
    EXPECT_NEAR(box.min.y, -11.0f, 1e-3f);
    EXPECT_NEAR(box.max.z, 11.0f, 1e-3f);
    EXPECT_EQ(pItem, g_ItemTable.FindItemByName("CAR_Demo", 4));
    ASSERT_NE(pItem, nullptr);
    EXPECT_NE(pItem->GetVehicle(), nullptr);

    ASSERT_TRUE(ExplosiveWorld::GetUnit(1, &nKind, &box, &pItem));
    EXPECT_EQ(nKind, kUnitRagdoll);
    EXPECT_EQ(pItem, nullptr) << "a ragdoll is no vehicle";

    EXPECT_FALSE(ExplosiveWorld::GetUnit(2, &nKind, &box, &pItem));
    EXPECT_FALSE(ExplosiveWorld::GetUnit(-1, &nKind, &box, &pItem));
    g_pPhysicWorld = nullptr;
    EXPECT_EQ(ExplosiveWorld::GetUnitCount(), 0);
    EXPECT_FALSE(ExplosiveWorld::GetUnit(0, &nKind, &box, &pItem));
}

TEST_F(ExplosiveUnits, AVehicleInsideTheBlastGetsCommand104WithTheMinesCodeAndTheOthersNothing) {
    AddBox(kUnitFixed, "CAR_Demo", 0.0f);   // a fixed gun, even with a vehicle's name
    AddBox(kUnitRagdoll, "RagDoll", 0.0f);  // never hit by a blast
    AddBox(kUnitCar, "NotAVehicle", 0.0f);  // no vehicle item to take its damage from
    AddBox(kUnitCar, "CAR_Demo", 1000.0f);  // beyond the mine's 200 units
    AddBox(kUnitCar, "CAR_Demo", 0.0f);     // unit 4: inside the blast
    m_mines.Explode(Mine(CVector3(5.0f, 0.0f, 0.0f)));

    // Slot, room, type 2, command 104, flag 0, extended; hit flag, the unit, the owner, the weapon
    // index (twice); area damage with the car's full table value 700; the mine's position; its code.
    const std::string w = std::to_string(m_nMine);
    EXPECT_EQ(Sent(),
              "30000 3 12 2 104 0 1 1 4 3 " + w + " 0 " + w + " 0 0 1 700 0 0 5.0000 0 0 0 0 0 0 0 DL01 \n");
}

// A land mine is drawn for the players of its owner's team. The local player's team is the one his
// place in the room was given: the first half of the room is team 0, the second team 1, and an
// observer is on neither, as he is without a place.
TEST_F(ExplosiveUnits, TheOwnTeamIsTheTeamOfThePlaceTakenInTheRoom) {
    m_session.room.playerLimit = 16;
    const struct { int nIndex, nTeam; } cases[] = {{3, 0}, {12, 1}, {33, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nIndex);
        ASSERT_TRUE(TakeOwnSlot(&m_session, c.nIndex, 0));
        EXPECT_EQ(ExplosiveWorld::GetOwnTeam(), c.nTeam);
        EXPECT_EQ(ExplosiveWorld::GetOwnTeam(), ExplosiveWorld::GetSlotTeam(c.nIndex))
            << "a mine he laid is his team's";
        (void)ClearSlot(&m_session, c.nIndex);
    }
    m_session.ownSlot.slotIndex = -1;
    EXPECT_EQ(ExplosiveWorld::GetOwnTeam(), 2) << "without a place";
    g_pClientSession = nullptr;
    EXPECT_EQ(ExplosiveWorld::GetOwnTeam(), -1) << "without a session";
}

TEST_F(ExplosiveUnits, WithoutASessionNoHitIsSent) {
    AddBox(kUnitCar, "CAR_Demo", 0.0f);
    g_pClientSession = nullptr;
    ExplosiveHit hit;
    hit.command = 104;
    hit.szCode = "DL01";
    EXPECT_FALSE(ExplosiveWorld::SendHit(hit));
    EXPECT_EQ(m_mines.DamageVehicles(Mine(CVector3())), 1) << "the blast still reaches the unit";
    EXPECT_EQ(Sent(5), "");
}

}  // namespace
