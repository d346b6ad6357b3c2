// The panels' values read from the game: the demo gun in a physics world of the demo tree with
// its crew and seat weapons, the viewed soldier's ammunition through the soldier seam, and the
// room's round values; then drawn on the recording renderer.
#include <cstring>
#include <vector>

#include "game/tables/ItemTable.h"
#include "game/tables/tests/ItemTableText.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/records/PhysicInfo.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "screens/ingame/HudPanelReaders.h"
#include "screens/ingame/HudPanelState.h"
#include "screens/ingame/HudWnd.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/fakes/SoldierServicesFake.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "ui/panels/tests/PanelTestSupport.h"

namespace {

class HudReadersTest : public panels_test::PanelRendererFixture<scene_test::DemoTreeScene> {
protected:
    void SetUp() override {
        PanelRendererFixture::SetUp();
        ASSERT_EQ(tables_test::LoadItemTableText(formats::DemoItemTable()), 1);
        m_renderer.m_d3dsdBackBuffer.Width = 1024;
        m_renderer.m_d3dsdBackBuffer.Height = 768;
        m_atlases.pMain = MakeTexture();
        m_atlases.pLevels = MakeTexture();
        m_atlases.pEquipNames[0] = MakeTexture();
        m_atlases.pEquipPictures[0] = MakeTexture();
    }
    void TearDown() override {
        g_pClientSession = nullptr;
        ResetAllSlots(nullptr);
        g_ItemTable.Clear();
        soldier_fake::Reset();
        PanelRendererFixture::TearDown();
    }
    CHudAtlases m_atlases;
    CClientSession m_session;
};

// The car's driver works one gun and no second weapon: the seat panel shows its plate and the one
// gun (whose letter, A, shows neither picture nor count), and nothing in the second weapon's place:
// no picture, no count (a 000 there read as the car's speed) and no readiness gauge.
TEST_F(HudReadersTest, ASeatWithOneWeaponShowsNothingForASecond) {
    CPhysicUnit* pCar = Add("CAR_Demo", 512.0f, 1.0f, 512.0f);
    ASSERT_NE(pCar, nullptr);
    const ItemData* pItem = g_ItemTable.FindItemByName("CAR_Demo", 4);
    ASSERT_NE(pItem, nullptr);
    ASSERT_NE(g_ItemTable.GetSeatWeapon(pItem, 0, 0), nullptr);
    ASSERT_EQ(g_ItemTable.GetSeatWeapon(pItem, 0, 1), nullptr) << "the driver has one gun";
    g_pClientSession = &m_session;
    CHudVehicleView view;
    ingame::ReadVehicleView(pCar, 0, &view);
    ASSERT_TRUE(view.bHasSeat);
    EXPECT_TRUE(view.seatWeapons[0].bArmed);
    EXPECT_FALSE(view.seatWeapons[1].bArmed);

    const std::size_t k = m_pLog->DrawCount();
    CHudWnd::DrawSeatWeapons(&m_renderer, 33.0f, 403.0f, 1.0f, 1.0f, m_atlases, view);
    ASSERT_GT(m_pLog->DrawCount(), k) << "the plate";
    for (std::size_t i = k; i < m_pLog->DrawCount(); ++i) {
        const panels_test::CCorner c = panels_test::TopLeftOf(*m_pLog, i);
        const int u = static_cast<int>(c.u * 512 + 0.5f), v = static_cast<int>(c.v * 512 + 0.5f);
        const bool bPlate = u == 1 && v == 422 && c.x + 0.5f < 34.0f;
        EXPECT_TRUE(bPlate) << "draw " << i - k << " at " << c.x << ", " << c.y << " from " << u << ", " << v;
    }
}

TEST_F(HudReadersTest, TheRiddenGunsCrewAndSeatWeapons) {
    CPhysicUnit* pTank = Add("FIXED_DemoGun", 512.0f, 1.0f, 512.0f);
    ASSERT_NE(pTank, nullptr);
    const ItemData* pItem = g_ItemTable.FindItemByName("FIXED_DemoGun", 4);
    ASSERT_NE(pItem, nullptr);
    g_pClientSession = &m_session;
    g_RoomSlots[3].slotIndex = 3;
    std::strcpy(g_RoomSlots[3].profile.nickname, "Gunner");
    g_RoomSlots[3].exp = 0;
    pTank->Seats[0].Rider = 3;
    // The map loader gives a unit its hit points from the item's values; the scene does not.
    pTank->MaxHitPoints = 200.0f;
    pTank->HitPoints = 100.0f;

    // The gunner's seat: its weapon body is the gun's turret, its weapons the item table's.
    const CRideSeatInfo* pSeat = pTank->GetRideSeat(0);
    ASSERT_NE(pSeat, nullptr);
    CPhysicBodyInfo* pBody = pTank->Info->FindBodyInfo(pSeat->m_szWeaponBody);
    ASSERT_NE(pBody, nullptr) << pSeat->m_szWeaponBody;
    pBody->m_weapon[0].m_nShotsLeft = 7;
    pBody->m_weapon[0].m_fProgress = 0.5f;

    CHudVehicleView view;
    ingame::ReadVehicleView(pTank, 0, &view);
    EXPECT_TRUE(view.bHasUnit);
    EXPECT_TRUE(view.bHasSeat);
    EXPECT_EQ(view.nVehicleNumber, pItem->Index);
    EXPECT_FLOAT_EQ(view.fHealth, 0.5f);
    EXPECT_TRUE(view.bSeatOccupied[0]);
    EXPECT_FALSE(view.bSeatOccupied[1]) << "the gun has one seat";
    EXPECT_STREQ(view.szSeatName[0], "Gunner");
    EXPECT_EQ(view.seatWeapons[0].cTypeLetter, g_ItemTable.GetSeatWeapon(pItem, 0, 0)->Code[1]);
    EXPECT_EQ(view.seatWeapons[0].nCount, 7);
    EXPECT_EQ(view.seatWeapons[0].nCapacity, pBody->m_weapon[0].m_nMagazineSize);
    EXPECT_EQ(view.seatWeapons[0].cTypeLetter, 'F');
    EXPECT_EQ(view.seatWeapons[1].cTypeLetter, 'H');

    // Drawn: both weapons' pictures (types F and H share one), the first one's half readiness gauge.
    std::size_t k = m_pLog->DrawCount();
    view.seatWeapons[0].nCapacity = 100;
    CHudWnd::DrawSeatWeapons(&m_renderer, 33.0f, 403.0f, 1.0f, 1.0f, m_atlases, view);
    std::size_t nPictures = 0, nFirstGauge = 0;
    for (std::size_t i = k; i < m_pLog->DrawCount(); ++i) {
        const panels_test::CCorner c = panels_test::TopLeftOf(*m_pLog, i);
        const int u = static_cast<int>(c.u * 512 + 0.5f), v = static_cast<int>(c.v * 512 + 0.5f);
        if (u == 464) ++nPictures;
        if (v == 345 && c.x + 0.5f < 33.0f + 106.0f) ++nFirstGauge;
    }
    EXPECT_EQ(nPictures, 2u);
    EXPECT_EQ(nFirstGauge, 3u) << "half of six";

    // The vehicle panel: its four half-health segments and one level icon for the one rider.
    k = m_pLog->DrawCount();
    CHudWnd::DrawVehiclePanel(&m_renderer, 33.0f, 479.0f, 1.0f, 1.0f, m_atlases, view);
    std::size_t nSegments = 0, nIcons = 0, nPicture = 0;
    for (std::size_t i = k; i < m_pLog->DrawCount(); ++i) {
        if (m_pLog->Draw(i).type != D3DPT_TRIANGLESTRIP) continue;
        const panels_test::CCorner c = panels_test::TopLeftOf(*m_pLog, i);
        if (BoundAt(i) == static_cast<CTexture*>(m_atlases.pMain)->m_pTexture &&
            static_cast<int>(c.v * 512 + 0.5f) == 345)
            ++nSegments;
        if (BoundAt(i) == static_cast<CTexture*>(m_atlases.pLevels)->m_pTexture) ++nIcons;
        if (BoundAt(i) == static_cast<CTexture*>(m_atlases.pEquipPictures[0])->m_pTexture) ++nPicture;
    }
    EXPECT_EQ(nSegments, 4u);
    EXPECT_EQ(nIcons, 1u);
    EXPECT_EQ(nPicture, pItem->Index / 18 == 0 ? 1u : 0u);

    // A unit that is no vehicle of the table, or no seat: nothing of it.
    std::strcpy(pTank->UnitName, "NoSuchVehicle");
    ingame::ReadVehicleView(pTank, 0, &view);
    EXPECT_FALSE(view.bHasUnit);
    ingame::ReadVehicleView(nullptr, -1, &view);
    EXPECT_FALSE(view.bHasUnit);
    EXPECT_FALSE(view.bHasSeat);
}

TEST_F(HudReadersTest, TheViewedSoldierAndTheRoom) {
    soldier_fake::Get().bAmmunition = true;
    soldier_fake::Get().rounds[4] = 25;
    soldier_fake::Get().spares[4] = 3;
    g_fStamina = 40.0f;
    CHudSoldierView soldier;
    ingame::ReadSoldierView(4, 2, 5, &soldier);
    EXPECT_FALSE(soldier.bSession);
    EXPECT_TRUE(soldier.bHasWeapon);
    EXPECT_EQ(soldier.nLoaded, 25);
    EXPECT_EQ(soldier.nReserve, 3);
    EXPECT_EQ(soldier.nStance, 2);
    EXPECT_FLOAT_EQ(soldier.fStamina, 40.0f);
    EXPECT_EQ(soldier.nHealth, 1000) << "without a session the gauge is full";

    g_pClientSession = &m_session;
    g_RoomSlots[5].roundStats.health = 300;
    g_RoomSlots[5].roundStats.branch = 2;
    ingame::ReadSoldierView(70, 0, 5, &soldier);
    EXPECT_TRUE(soldier.bSession);
    EXPECT_FALSE(soldier.bHasWeapon) << "no ammunition record for the weapon";
    EXPECT_EQ(soldier.nHealth, 300);
    EXPECT_EQ(soldier.nBranch, 2);

    m_session.room.ruleA = 1;
    m_session.room.optionA = 4;
    m_session.room.teamStats[6] = 12;
    m_session.room.teamStats[9] = 2;
    m_session.ownSlot.slotIndex = 1;
    g_RoomSlots[1].sideTeam = 1;
    m_session.observer = 1;
    CHudRoundView round;
    ingame::ReadRoundView(-1, &round);
    EXPECT_TRUE(round.bObservingNoSoldier);
    EXPECT_EQ(round.nRounds, 5);
    EXPECT_EQ(round.nRound, 4);
    EXPECT_EQ(round.nScores[0], 12);
    EXPECT_EQ(round.nWins[1], 2);
    EXPECT_EQ(round.nTeamHalf, 1);
    g_fStamina = 100.0f;
}

}  // namespace
