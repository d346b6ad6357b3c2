// The rider table entry of a seated soldier: the generated "items.bin" read as the start-up reads
// it, the demo vehicles placed in the regression scene, and the entry of each seat naming the
// demo soldier's rider motions.
#include <cstdio>
#include <string>

#include "game/tables/ItemTable.h"
#include "models/anim/NodeAnimation.h"
#include "models/char/CharMesh.h"
#include "models/char/tests/CharTestSupport.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/models/RiderMotionTable.h"
#include "soldier/chars/tests/SoldierContentItems.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"

namespace {

// The name of motion number nNumber (motion + 1) of the mesh; "" for none.
std::string RiderMotionName(const CCharMesh& mesh, int nNumber) {
    if (nNumber <= 0 || static_cast<std::size_t>(nNumber) > mesh.m_Motions.size()) return "";
    const CNodeAnimation* pMotion = mesh.m_Motions[static_cast<std::size_t>(nNumber - 1)].get();
    return pMotion != nullptr ? pMotion->m_szName : "";
}

class SoldierRiderSeat : public scene_test::DemoTreeScene {
protected:
    void SetUp() override {
        scene_test::DemoTreeScene::SetUp();
        ASSERT_EQ(soldier_test::LoadGeneratedItems(), 1);
        m_pMesh = char_test::MeshOf(formats::MakeThirdPersonSoldier());
        ASSERT_EQ(m_soldier.CreateModel(nullptr, nullptr, m_pMesh.get()), 1);
    }
    void TearDown() override {
        m_soldier.m_pRideUnit = nullptr;
        g_ItemTable.Clear();
        scene_test::DemoTreeScene::TearDown();
    }
    std::unique_ptr<CCharMesh> m_pMesh;
    CChar m_soldier;
};

TEST_F(SoldierRiderSeat, EachDemoSeatPosesWithTheDemoRiderMotions) {
    // Each vehicle's first rider motion is the seats of the vehicle rows before it: the car 2,
    // the tank 3, the helicopter 4, the gun carrier 2, the gun, bike and aeroplane 1 each.
    struct Seat {
        const char* szUnit;
        int nSeat;
        int nEntry;
    };
    const Seat seats[] = {{"CAR_Demo", 1, 1},
                          {"TANK_DemoTank", 0, 2},
                          {"TANK_DemoTank", 1, 3},
                          {"HEL_DemoHeli", 0, 5},
                          {"FIXED_DemoGun", 0, 11},
                          {"MOTORCYCLE_DemoBike", 0, 12},
                          {"AIRPLANE_DemoPlane", 0, 13},
                          {"BOAT_DemoBoat", 0, 14}};
    float x = 20.0f;
    for (const Seat& s : seats) {
        SCOPED_TRACE(std::string(s.szUnit) + " seat " + std::to_string(s.nSeat));
        CPhysicUnit* pUnit = Add(s.szUnit, x, 10.0f, 60.0f);
        x += 40.0f;
        ASSERT_NE(pUnit, nullptr);
        m_soldier.m_pRideUnit = pUnit;
        m_soldier.m_nRideSeat = s.nSeat;
        const int nEntry = m_soldier.GetRiderMotionEntry();
        ASSERT_EQ(nEntry, s.nEntry);
        const RiderMotionRow* pRow = GetRiderMotionRow(nEntry);
        ASSERT_NE(pRow, nullptr);
        EXPECT_EQ(RiderMotionName(*m_pMesh, pRow->centre), "ride_centre");
        EXPECT_EQ(RiderMotionName(*m_pMesh, pRow->m1), "ride_forward");
        EXPECT_EQ(RiderMotionName(*m_pMesh, pRow->m2), "ride_back");
        EXPECT_EQ(RiderMotionName(*m_pMesh, pRow->m3), "ride_left");
        EXPECT_EQ(RiderMotionName(*m_pMesh, pRow->m4), "ride_right");
    }

    // Standing still in the middle of its range, the rider of the last seat sits in the centre.
    CCharModel& body = *m_soldier.m_pModel;
    body.m_bUpdate = 1;
    const int nLastEntry = m_soldier.GetRiderMotionEntry();
    ASSERT_EQ(m_soldier.PlayAnimationRange(nLastEntry, 0.0f, 0.0f, 2.0f, -2.0f, 0.1f), 1);
    for (const auto& channel : body.m_Channels) {
        ASSERT_NE(channel->current, nullptr);
        ASSERT_NE(channel->current->animation, nullptr);
        EXPECT_STREQ(channel->current->animation->m_szName, "ride_centre");
    }
}

TEST_F(SoldierRiderSeat, NoEntryWithoutUnitSeatOrVehicleItem) {
    EXPECT_EQ(m_soldier.GetRiderMotionEntry(), -1);  // not riding
    CPhysicUnit* pTank = Add("TANK_DemoTank", 20.0f, 10.0f, 60.0f);
    ASSERT_NE(pTank, nullptr);
    ASSERT_TRUE(pTank->SetLocalSeat(1));
    m_soldier.m_pRideUnit = pTank;
    struct Case {
        int nSeat;
        int nEntry;
    };
    // Seat -1 is no seat here, even though the unit would read it as its local seat. The tank's
    // item row counts three seats but its physics file has two: the unit's seats decide.
    for (const Case& c : {Case{-1, -1}, Case{1, 3}, Case{2, -1}, Case{99, -1}}) {
        m_soldier.m_nRideSeat = c.nSeat;
        EXPECT_EQ(m_soldier.GetRiderMotionEntry(), c.nEntry) << c.nSeat;
    }
    // A unit whose name no vehicle item carries.
    m_soldier.m_nRideSeat = 0;
    std::snprintf(pTank->UnitName, sizeof pTank->UnitName, "%s", "TANK_NoSuchTank");
    EXPECT_EQ(m_soldier.GetRiderMotionEntry(), -1);
}

}  // namespace
