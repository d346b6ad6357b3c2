// The room's game state from the lobby server: the late joiner's snapshot, the round clock with
// the bomb timer and the own respawn, health values and the placed explosives' events.
#include "game/leveldata/LevelData.h"
#include "game/tables/ItemTable.h"
#include "net/handlers/tests/HandlerFixture.h"
#include "net/keys/SessionKeys.h"
#include "net/session/RoomRecords.h"
#include "net/session/RoomSlots.h"
#include "net/session/tests/fakes/RoomServicesFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "physics/world/PhysicWorld.h"

#include <kv/testing/FakeClock.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::testing::FakeClock;

class GameStateHandlersTest : public HandlerFixture {
protected:
    void SetUp() override {
        HandlerFixture::SetUp();
        room_fakes::Reset();
        m_session.SetRoom(4, 3, 0);
        m_session.room.playerLimit = 16;
        m_session.room.roomKind = 0;
        g_bLevelLoaded = true;
        g_pPhysicWorld = &m_world;
        lobby_fakes::Get().unitCount = 3;
        for (int i : {3, 5, 6, 7}) g_RoomSlots[i].slotIndex = i;
        g_RoomSlots[3].team = 1;
        g_RoomSlots[5].team = 1;
        g_RoomSlots[6].team = 0;
        g_RoomSlots[7].team = 1;
        // Two control points, and two bomb sites of which the second is armed.
        room_fakes::SetSpawnPoints(0, 1);
        room_fakes::SetSpawnPoints(1, 1);
        for (int i = 0; i < 2; ++i) {
            auto pSite = std::make_unique<BombSite>();
            pSite->x = 10.0f * static_cast<float>(i + 1);
            g_BombSites.push_back(pSite.get());
            m_sites.push_back(std::move(pSite));
        }
        m_sites[1]->flag = 1;
        g_nBombTime = kBombTimeSeconds;
        session_fakes::Calls().clear();
    }
    void TearDown() override {
        g_BombSites.clear();
        room_fakes::Reset();
        HandlerFixture::TearDown();
    }
    static bool Has(const std::string& call) {
        const std::vector<std::string> calls = Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    static std::size_t CountOf(const std::string& prefix) {
        std::size_t n = 0;
        for (const std::string& c : Calls()) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    CPhysicWorld m_world;
    std::vector<std::unique_ptr<BombSite>> m_sites;
};

// A snapshot with nPoints control point states, slot 5 riding unit 1 and observer 1, unit 1 whose
// control token is szControls.
std::string Snapshot(int nPoints, const std::string& controls = "@ABC") {
    std::string line = "1 " + std::to_string(nPoints) + " ";
    const int states[] = {0, 1, 7};
    for (int i = 0; i < nPoints; ++i) line += std::to_string(states[i % 3]) + " ";
    line += "55 ";
    line += "2 5 9 10 11 2 4 650 1 0 40 1 1 1 1 1 1 1 1 ";
    line += "1 1 300 167772161 5350 3232235521 6000 ";
    line += "2 1 800 1.5 2.5 3.5 0 0 0 1 " + controls + " 90 180 0 0 -45 10 0 0 ";
    line += "9 900 0 0 0 0 0 0 1 @ 0 0 0 0 0 0 0 0 ";
    return line;
}

TEST_F(GameStateHandlersTest, SnapshotWithTheWrongPointCountAppliesPlayersAndObserversOnly) {
    lobby_fakes::Get().soldiers[5] = true;
    LevelData::ControlPoints[0]->team = 1;
    Deliver(0x7510, Snapshot(3));
    // Players and observers.
    const CRoundStats& s = g_RoomSlots[5].roundStats;
    EXPECT_EQ((std::vector<int>{s.roundValue, s.scoreC, s.scoreD, s.branch, s.weapon, s.health, s.ridingUnit,
                                s.seat}),
              (std::vector<int>{9, 10, 11, 2, 4, 650, 1, 0}));
    EXPECT_EQ(g_ObserverSlots[1].slotIndex, 33);
    EXPECT_EQ(g_ObserverSlots[1].peer.publicAddress.sin_port, winsock::htons(5350));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"HudValue 55", "HudSecondValue -1", "HudBomb 0"}));
    // No points, no units, no soldiers.
    EXPECT_EQ(LevelData::ControlPoints[0]->team, 1);
    EXPECT_TRUE(lobby_fakes::Get().snapshots.empty());
    const std::vector<std::string> lines = ConsoleLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find("DO_GDATA_INFO CPointCnt :3 UnitCount: 2"), std::string::npos);
    EXPECT_NE(lines.back().find("CPointCnt !=  LevelData::ControlPoints.size()"), std::string::npos);
}

TEST_F(GameStateHandlersTest, SnapshotAppliesPointsUnitsAndSoldiers) {
    lobby_fakes::Get().soldiers[5] = true;
    lobby_fakes::Get().soldiers[6] = true;
    g_RoomSlots[6].roundStats.weapon = 3;
    g_RoomSlots[6].roundStats.branch = 1;
    Deliver(0x7510, Snapshot(2));
    EXPECT_EQ(LevelData::ControlPoints[0]->team, 0);
    EXPECT_EQ(LevelData::ControlPoints[1]->team, 1);
    // Unit 9 is beyond the world: neither applied nor kept.
    ASSERT_EQ(lobby_fakes::Get().snapshots.size(), 1u);
    const auto& [nUnit, unit] = lobby_fakes::Get().snapshots[0];
    EXPECT_EQ(nUnit, 1);
    EXPECT_EQ(m_session.gameState.unitHealth[1], 800);
    EXPECT_FLOAT_EQ(unit.position[2], 3.5f);
    EXPECT_FLOAT_EQ(unit.orientation[3], 1.0f);
    EXPECT_EQ(unit.turretYaw[0], 90);
    EXPECT_EQ(unit.turretYaw[1], 180);
    EXPECT_EQ(unit.turretPitch[0], -45);
    EXPECT_EQ(unit.turretPitch[1], 10);
    // A token of four characters (five bytes with its end) gives three control values and zeros.
    EXPECT_FLOAT_EQ(unit.control[0], 65.0f / 512.0f);
    EXPECT_FLOAT_EQ(unit.control[2], 67.0f / 512.0f);
    for (int i = 3; i < 18; ++i) EXPECT_EQ(unit.control[i], 0.0f) << i;
    EXPECT_TRUE(Has("SeatSoldier 5 1 0"));
    EXPECT_TRUE(Has("SlotWeapon 5 4 2"));
    EXPECT_TRUE(Has("SlotWeapon 6 3 1"));
    EXPECT_FALSE(Has("SeatSoldier 6 -1 -1"));
    EXPECT_EQ(CountOf("SlotWeapon"), 2u);  // slots without a soldier are left alone
}

TEST_F(GameStateHandlersTest, SnapshotCountsEndAtTheLineEnd) {
    // A huge player count on a short line, then huge observer and unit counts with nothing after.
    Deliver(0x7510, "1 2 0 1 7 1000000 5 1 2 3 4 5 6 7 8 ");
    EXPECT_EQ(g_RoomSlots[5].roundStats.seat, 8);
    Deliver(0x7510, "1 2 0 1 7 0 2147483647 ");
    Deliver(0x7510, "1 2 0 1 7 0 0 -5 ");
    // Another result, or no level: nothing.
    session_fakes::Calls().clear();
    Deliver(0x7510, "2 " + Snapshot(2).substr(2));
    g_bLevelLoaded = false;
    Deliver(0x7510, Snapshot(2));
    g_bLevelLoaded = true;
    g_pPhysicWorld = nullptr;
    Deliver(0x7510, Snapshot(2));
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(lobby_fakes::Get().snapshots.empty());
}

// Round clock line: clock, bomb time, TeamWinLose A and B, TeamScore A and B, the HUD value.
std::string Clock(unsigned nClock, int nBombTime, int nWinA = 2, int nWinB = 3) {
    return "0 " + std::to_string(nClock) + " " + std::to_string(nBombTime) + " " + std::to_string(nWinA) +
           " " + std::to_string(nWinB) + " 40 50 9 ";
}

TEST_F(GameStateHandlersTest, RoundClockGivesTheCountdownAndTheRoundCount) {
    Deliver(0x7540, Clock(22000, 0));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"HudSecondValue 9", "Countdown 10"}));
    EXPECT_EQ(m_session.room.optionA, 6);
    EXPECT_EQ(m_session.room.teamStats[8], 2);
    EXPECT_EQ(m_session.room.teamStats[9], 3);
    EXPECT_EQ(m_session.room.teamStats[6], 40);
    EXPECT_EQ(m_session.room.teamStats[7], 50);
    EXPECT_EQ(g_nBombTime, kBombTimeSeconds);  // no bomb time: untouched
    session_fakes::Calls().clear();
    Deliver(0x7540, Clock(4294967295u, 0));  // 4294967 s: 4294967 mod 11 = 6
    EXPECT_TRUE(Has("Countdown 4"));
    g_bLevelLoaded = false;
    session_fakes::Calls().clear();
    Deliver(0x7540, Clock(1000, 1000));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GameStateHandlersTest, BombTimerTicksAndExplodesTheArmedSites) {
    Deliver(0x7540, Clock(0, 1500));
    EXPECT_EQ(g_nBombTime, 1);
    EXPECT_TRUE(Has("HudBomb 1"));
    EXPECT_TRUE(Has("LocalLoop 99"));
    // Only the armed second site, once, with its shake.
    EXPECT_EQ(CountOf("GroundExplosion"), 1u);
    EXPECT_TRUE(Has("GroundExplosion 20 0 0 2.5 0 1 0"));
    EXPECT_TRUE(Has("Shake 20 0 0 10000"));

    // Every effect busy: no blast, no shake.
    session_fakes::Calls().clear();
    lobby_fakes::Get().idleEffects = false;
    Deliver(0x7540, Clock(0, 1000));
    EXPECT_EQ(CountOf("GroundExplosion") + CountOf("Shake"), 0u);

    session_fakes::Calls().clear();
    Deliver(0x7540, Clock(0, 60000));
    EXPECT_EQ(g_nBombTime, 60);
    EXPECT_TRUE(Has("StopLocalLoop"));
    EXPECT_FALSE(Has("LocalLoop 99"));

    session_fakes::Calls().clear();
    Deliver(0x7540, Clock(0, 59000));
    EXPECT_EQ(CountOf("LocalLoop 99"), 1u);
    EXPECT_FALSE(Has("StopLocalLoop"));
    EXPECT_EQ(CountOf("GroundExplosion"), 0u);
}

class RoundClockRespawnTest : public GameStateHandlersTest {
protected:
    void SetUp() override {
        GameStateHandlersTest::SetUp();
        m_session.ownSlot.profile.playerId = 77;
        LevelData::ControlPoints[0]->team = 0;
        LevelData::ControlPoints[1]->team = 1;  // the own team's point
        for (CEquipSlot& slot : m_session.equipment[0]) slot = CEquipSlot{};
        m_session.equipment[0][2].used = 1;
        m_session.equipment[0][2].item = g_ItemTable.FindItem("DA02");
        ASSERT_NE(m_session.equipment[0][2].item, nullptr);
        lobby_fakes::Get().localLife = 0;
        room_fakes::Get().respawnState = -1;  // the dead soldier waits
    }
    // The own respawn request at the spawn of control point nArea (one spawn, id nArea * 100).
    static std::string Regen(int nArea) {
        return "30000 3 4 2 150 0 0 " + std::to_string(nArea * 100) + " 0 " +
               std::to_string(g_ItemTable.FindItem("DA02")->Index) + " 0 0 0 0 0 \n";
    }
};

TEST_F(RoundClockRespawnTest, DeadSoldierRespawnsAfterTheRoomsWait) {
    struct Case {
        int roomKind;
        int shownPlayers;
        DWORD wait;
        int area;  // the room of kind 1 respawns at control point 0
        bool hidesDialog;
    };
    const Case cases[] = {
        {1, 5, 7000, 0, false},
        {1, 9, 10000, 0, true},
        {0, 9, 18000, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        m_session.room.roomKind = c.roomKind;
        lobby_fakes::Get().shownPlayers = c.shownPlayers;
        m_session.gameState = CGameStateRecords{};
        // Just before the millisecond clock wraps: the wait is an unsigned difference.
        m_clock.SetMs(0xFFFFFFFFull - 2000);
        Deliver(0x7540, Clock(0, 0));
        m_clock.AdvanceMs(c.wait - 1);
        Deliver(0x7540, Clock(0, 0));
        EXPECT_EQ(Sent(5), "");
        session_fakes::Calls().clear();
        m_clock.AdvanceMs(1);
        Deliver(0x7540, Clock(0, 0));
        EXPECT_EQ(Sent(), Regen(c.area));
        EXPECT_EQ(Has("HideLobbyDialog"), c.hidesDialog);
    }
}

TEST_F(RoundClockRespawnTest, NoRespawnForObserversOrTheLiving) {
    FakeClock& clock = m_clock;
    m_session.observer = 1;
    Deliver(0x7540, Clock(0, 0));
    clock.AdvanceMs(20000);
    Deliver(0x7540, Clock(0, 0));
    EXPECT_EQ(Sent(5), "");
    // A living soldier forgets the time of death: the wait starts again at the next death.
    m_session.observer = 0;
    lobby_fakes::Get().localLife = 1;
    Deliver(0x7540, Clock(0, 0));
    EXPECT_FALSE(m_session.gameState.deathTimeSet);
    lobby_fakes::Get().localLife = 0;
    Deliver(0x7540, Clock(0, 0));
    clock.AdvanceMs(17999);
    Deliver(0x7540, Clock(0, 0));
    EXPECT_EQ(Sent(5), "");
    lobby_fakes::Get().localLife = -1;  // no local soldier at all
    clock.AdvanceMs(5000);
    Deliver(0x7540, Clock(0, 0));
    EXPECT_EQ(Sent(5), "");
}

// The countdown is compared in milliseconds: the clocks come about a second apart, and one that
// comes a little early at countdown 0 still brings the soldier in (in whole seconds, 999 ms were
// not past 0, and the player waited for the next turn of the countdown, or for ever).
TEST_F(RoundClockRespawnTest, ChosenPointRespawnsWithTheRoundClock) {
    room_fakes::Get().respawnState = 0;
    room_fakes::Get().chosenArea = 1;
    FakeClock& clock = m_clock;
    Deliver(0x7540, Clock(8000, 0));  // countdown 2
    clock.AdvanceMs(1000);
    Deliver(0x7540, Clock(9000, 0));  // countdown 1: 1000 ms are not past it
    EXPECT_EQ(Sent(5), "");
    clock.AdvanceMs(999);
    Deliver(0x7540, Clock(10000, 0));  // countdown 0
    EXPECT_EQ(Sent(), Regen(1));
}

// A player without a soldier and no round's go kept for it (one who joined the running game) has
// no death to wait out: it enters with the round clock's countdown, whatever the wait state, and
// takes its own team's point when none is chosen.
TEST_F(RoundClockRespawnTest, PlayerWithoutASoldierEntersWithTheRoundClock) {
    struct Case {
        int respawnState;
        int chosenArea;
    };
    const Case cases[] = {{-1, -1}, {0, -1}, {-1, 1}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.respawnState * 10 + c.chosenArea);
        m_session.gameState = CGameStateRecords{};
        room_fakes::Get().respawnState = c.respawnState;
        room_fakes::Get().chosenArea = c.chosenArea;
        lobby_fakes::Get().localLife = -1;
        session_fakes::Calls().clear();
        // The first clock after loading has no clock before it: nothing yet, but the point is chosen.
        Deliver(0x7540, Clock(9000, 0));  // countdown 1
        EXPECT_EQ(Sent(5), "");
        EXPECT_EQ(room_fakes::Get().chosenArea, 1);
        m_clock.AdvanceMs(1000);
        Deliver(0x7540, Clock(10000, 0));  // countdown 0
        EXPECT_EQ(Sent(), Regen(1));
        EXPECT_FALSE(m_session.gameState.deathTimeSet) << "no death time without a soldier";
    }
    // Only the clock's countdown brings it in: one second is not past a countdown of 4.
    m_session.gameState = CGameStateRecords{};
    session_fakes::Calls().clear();
    Deliver(0x7540, Clock(5000, 0));
    m_clock.AdvanceMs(1000);
    Deliver(0x7540, Clock(6000, 0));  // countdown 4
    EXPECT_EQ(Sent(5), "");
}

int g_nGoes = 0;
int CountGo(CClientSession*, int, int16_t, int16_t, GameCommand* pCommand, int) {
    g_nGoes += pCommand->iCommand == 403 && pCommand->iReserve[0] == 7 ? 1 : 0;
    return 0;
}

// The round's go that comes while the own level is still loading is kept: the first round clock
// at a respawn wave's start after the level is there opens the round with it (the equipment and
// the spawn map), and until then the clock carries no one in. A new game forgets it.
TEST_F(RoundClockRespawnTest, GoThatCameWhileLoadingOpensTheRoundAtAWavesStart) {
    const int nRow = m_session.gameCommands.Find(403);
    ASSERT_GE(nRow, 0);
    m_session.gameCommands.entries[nRow].handler = &CountGo;
    g_nGoes = 0;
    lobby_fakes::Get().localLife = -1;  // no soldier yet
    room_fakes::Get().respawnState = 0;
    room_fakes::Get().chosenArea = 1;
    g_bLevelLoaded = false;
    Deliver(0x7530, "1 0 4 2 403 0 0 7 0 0 1 0 0 0 0 ");
    Deliver(0x7540, Clock(3000, 0));
    EXPECT_EQ(g_nGoes, 0) << "no world for the go yet";
    g_bLevelLoaded = true;
    // Loaded in the middle of a wave: neither the go nor a respawn before the next wave.
    for (unsigned nClock = 7000; nClock <= 10000; nClock += 1000) {
        m_clock.AdvanceMs(1000);
        Deliver(0x7540, Clock(nClock, 0));
    }
    EXPECT_EQ(g_nGoes, 0);
    EXPECT_EQ(Sent(5), "");
    m_clock.AdvanceMs(1000);
    Deliver(0x7540, Clock(11000, 0));  // countdown 10
    EXPECT_EQ(g_nGoes, 1);
    EXPECT_EQ(Sent(5), "");
    m_clock.AdvanceMs(1000);
    Deliver(0x7540, Clock(12000, 0));
    EXPECT_EQ(g_nGoes, 1) << "the go opens the round once";

    // A go kept from one game opens nothing of the next.
    g_bLevelLoaded = false;
    Deliver(0x7530, "1 0 4 2 403 0 0 7 0 0 1 0 0 0 0 ");
    Deliver(0x7530, "1 0 4 1 4 0 0 99 0 0 0 0 0 0 0 ");  // the next game's start
    g_bLevelLoaded = true;
    m_clock.AdvanceMs(1000);
    Deliver(0x7540, Clock(22000, 0));
    EXPECT_EQ(g_nGoes, 1);
}

TEST_F(RoundClockRespawnTest, NoChosenPointTakesTheOwnTeamsFirst) {
    room_fakes::Get().respawnState = 0;
    lobby_fakes::Get().localLife = 1;
    Deliver(0x7540, Clock(0, 0));
    EXPECT_EQ(room_fakes::Get().chosenArea, 1);
}

TEST_F(GameStateHandlersTest, HealthStatesWarnTheWounded) {
    lobby_fakes::Get().unitCount = 2;
    // Slots 3 (own), 5 (teammate), 6 (other team) badly wounded; 7 at 300 and slot 50 skipped.
    Deliver(0x7541, "0 6 3 150 -1 -1 5 299 -1 -1 6 1 -1 -1 7 300 2 1 50 1 0 0 8 1 0 0 4 10 20 30 40 ");
    EXPECT_EQ(g_RoomSlots[7].roundStats.ridingUnit, 2);
    EXPECT_EQ(g_RoomSlots[7].roundStats.seat, 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"HudMessage 255 64 64 " + T("m34"), "SoldierSound 5 77",
                                                 "UnitHealth 0 10", "UnitHealth 1 20"}));
    // Dead (0) and whole slots say nothing, nor does the other team's wounded slot 6; the units
    // keep their table values.
    session_fakes::Calls().clear();
    Deliver(0x7541, "0 2 3 0 -1 -1 5 1000 -1 -1 0 ");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UnitHealth 0 10", "UnitHealth 1 20"}));
    // A huge count on a short line; and nothing without a level.
    session_fakes::Calls().clear();
    g_RoomSlots[6].roundStats.health = 1000;
    Deliver(0x7541, "0 2147483647 5 10 ");
    EXPECT_EQ(g_RoomSlots[5].roundStats.health, 10);
    g_bLevelLoaded = false;
    session_fakes::Calls().clear();
    Deliver(0x7541, "0 1 3 150 -1 -1 0 ");
    EXPECT_TRUE(Calls().empty());
}

// BOMB line: owner, action, category, serial, item value, position and direction.
std::string Bomb(int nOwner, int nAction, int nCategory, int nSerial, int nItem = 70000) {
    return "1 " + std::to_string(nOwner) + " " + std::to_string(nAction) + " " + std::to_string(nCategory) +
           " " + std::to_string(nSerial) + " " + std::to_string(nItem) + " 1 2 3 0.5 0 -1 ";
}

TEST_F(GameStateHandlersTest, PlayerExplosivesReachTheMineManager) {
    Deliver(0x7520, Bomb(5, 0, 2, 31));
    Deliver(0x7520, Bomb(5, 1, 2, 31));
    Deliver(0x7520, Bomb(5, 2, 2, 32));
    Deliver(0x7520, Bomb(40, 0, 2, 33));  // no room player owns it
    // The item value travels as 16 bits: 70000 is 4464.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"AddMine 3 5 31 1 2 3 0.5 0 -1 4464 30 180",
                                                 "BigExplosion 1 2 3", "RemoveMine 31", "RemoveMine 32"}));
    EXPECT_EQ(m_session.gameState.lastExplosiveEvent.ownerSlot, 40);
    EXPECT_EQ(m_session.gameState.lastExplosiveEvent.serial, 33);
    EXPECT_FLOAT_EQ(m_session.gameState.lastExplosiveEvent.direction[2], -1.0f);
}

TEST_F(GameStateHandlersTest, MissionBombAtItsSites) {
    g_RoomSlots[3].sideTeam = 0;
    // Sites beyond the list (and -1) are ignored.
    for (int nSite : {2, 5, -1}) {
        Deliver(0x7520, Bomb(5, 0, 0, nSite));
        Deliver(0x7520, Bomb(5, 2, 0, nSite));
    }
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(m_session.gameState.lastBombEvent.serial, -1);
    EXPECT_EQ(m_sites[1]->flag, 1);

    Deliver(0x7520, Bomb(5, 0, 1, 0));
    EXPECT_EQ(m_sites[0]->flag, 1);
    Deliver(0x7520, Bomb(5, 1, 1, 0));  // the explosion follows the timer, not this event
    Deliver(0x7520, Bomb(6, 2, 1, 1));
    EXPECT_EQ(m_sites[1]->flag, 0);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"AddMine 0 5 0 1 2 3 0.5 0 -1 4464 30 180", "RemoveMine 1"}));
    // Another result, or no level: nothing.
    session_fakes::Calls().clear();
    Deliver(0x7520, "2" + Bomb(5, 0, 2, 31).substr(1));
    g_bLevelLoaded = false;
    Deliver(0x7520, Bomb(5, 0, 2, 31));
    EXPECT_TRUE(Calls().empty());
}

// A scripted lobby server sends a game's lines over the real lobby connection; the connection's
// poll splits, unscrambles and dispatches them in order.
TEST_F(GameStateHandlersTest, ScriptedLobbyServerDrivesTheGame) {
    lobby_fakes::Get().soldiers[5] = true;
    g_RoomSlots[3].sideTeam = 0;
    m_session.room.clanMatchId = -1;
    const std::string lines = "1 29968 " + Snapshot(2) + "\n" +          // 0x7510
                              "2 30016 " + Clock(22000, 0) + "\n" +      // 0x7540
                              "3 30017 0 1 5 150 -1 -1 0 \n" +           // 0x7541
                              "4 30001 1 15 \n" +                        // 0x7531
                              "5 30032 1 2 3 40 50 1 5 1 2 3 4 5 \n" +   // 0x7550
                              "6 30048 1 3 2 10 11 12 13 14 15 0 3 \n";  // 0x7560
    ASSERT_TRUE(m_lobby.SendBytes(Xor(lines, kServerKey)));
    auto finished = [] {
        for (const std::string& c : Calls())
            if (c.rfind("GameResult ", 0) == 0) return true;
        return false;
    };
    for (int i = 0; i < 500 && !finished(); ++i) {
        m_session.lobby.Poll();
        if (!finished()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const std::vector<std::string> expected = {
        "HudValue 55",
        "UnitSnapshot 1",
        "SeatSoldier 5 1 0",
        "SlotWeapon 5 4 2",
        "Countdown 10",
        "SoldierSound 5 77",
        "ChatLine 255 64 64 " + T("m31"),
        "ChatLine 153 204 255 " + T("m32") + " 15 !",
        "ShowScoreBoard",
        "MasterMode 1",  // the own slot 3 is the new master
    };
    // Each expected call, in this order, among everything the lines did.
    const std::vector<std::string> calls = Calls();
    auto at = calls.begin();
    for (const std::string& e : expected) {
        at = std::find(at, calls.end(), e);
        ASSERT_NE(at, calls.end()) << e;
    }
    ASSERT_TRUE(finished());
    EXPECT_EQ(calls.back(), "StopLoopingSounds");
    EXPECT_EQ(g_RoomSlots[5].roundStats.scoreA, 5);
    EXPECT_EQ(m_session.room.teamStats[8], 3);  // the result's TeamWinLose A
    EXPECT_EQ(m_session.room.masterSlot, 3);
}

}  // namespace
