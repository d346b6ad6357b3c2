// Commands 403 and 500: the round start and damage reports.
#include "game/leveldata/LevelData.h"
#include "net/commands/DispatchGameCommand.h"
#include "net/commands/tests/CommandFixture.h"
#include "render/effects/DamageEffect.h"
#include "net/services/LobbyScreens.h"
#include "net/session/tests/fakes/RoomServicesFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "soldier/chars/Char.h"

namespace {

using Strings = std::vector<std::string>;
using RoundCommandsTest = CommandFixture;

// nTarget is 1 for a soldier and 0 for a unit; nUnit counts only for units. nDamage is the loss
// and nHealth what the sender says is left.
GameCommand Damage(int nSlot, int nTarget, int nKind, int nUnit, int nDamage, int nHealth) {
    GameCommand c = CommandFixture::Cmd(500, nSlot);
    c.bExtended = 1;
    c.iReserve[0] = nTarget;
    c.iReserve[1] = nKind;
    c.iReserve[2] = nUnit;
    c.iReserve[5] = nDamage;
    c.iReserve[6] = nHealth;
    return c;
}

TEST_F(RoundCommandsTest, OwnSoldierDamageShowsThePercentage) {
    struct Case {
        int kind;
        const char* id;
    };
    for (const Case& c : {Case{4, "m68"}, Case{2, "m67"}, Case{0, "m69"}}) {
        ClearCalls();
        // 250 of the full 1000 gives 25%. The slot takes the reported 610 as it is and not 1000 -
        // 250 = 750, and the kind picks the text.
        Dispatch(Damage(kOwn, 1, c.kind, 0, 250, 610));
        EXPECT_EQ(Calls(), (Strings{"Hud 255 255 0 25%" + T(c.id)}));
        EXPECT_EQ(g_RoomSlots[kOwn].roundStats.health, 610);
    }
    ClearCalls();
    command_fakes::AddChar(5, {});
    // For another soldier there is no text, and the reported 300 is not taken over.
    Dispatch(Damage(5, 1, 4, 0, 250, 300));
    EXPECT_EQ(Calls().size(), 1u);  // another's pain sound
    EXPECT_EQ(Calls("Sound3D 8").size(), 1u);
    EXPECT_EQ(g_RoomSlots[5].roundStats.health, 1000);

    // A report for another member's slot is dropped.
    ClearCalls();
    GameCommand forged = Damage(5, 1, 4, 0, 250, 1);
    forged.iSlot = 5;
    Dispatch(forged);  // 5 sends for 5: fine
    GameCommand other = Damage(kOwn, 1, 4, 0, 250, 1);
    // Sender and slot disagree, so the reported health of 1 must not reach slot 3, which keeps its
    // 610.
    DispatchGameCommand(&m_session, kRoom, 0, 5, &other, 0);  // slot 3's report relayed from 5
    EXPECT_EQ(g_RoomSlots[kOwn].roundStats.health, 610);
}

TEST_F(RoundCommandsTest, UnitDamageLowersTheFractionNotBelowZero) {
    command_fakes::AddUnits(2);
    // Unit 0 is the local player's, which brings up the line about its damage.
    command_fakes::Get().localPlayerUnit = 0;
    // 5 / 20 = 0.25, so the fraction falls from 1 to 0.75 and the line says 25%.
    Dispatch(Damage(kOwn, 0, 12, 0, 5, 0));  // the car's maximum is 20
    EXPECT_FLOAT_EQ(command_fakes::Get().units[0].fraction, 0.75f);
    EXPECT_EQ(Calls(), (Strings{"Hud 255 255 64 " + T("m70") + "25%" + T("m70_1")}));
    // 100 / 20 would take five times the whole unit; the fraction stops at 0.
    Dispatch(Damage(kOwn, 0, 12, 0, 100, 0));
    EXPECT_FLOAT_EQ(command_fakes::Get().units[0].fraction, 0.0f);
    ClearCalls();
    // No damage, negative damage (which would raise the fraction), a unit that does not exist, and
    // a unit whose name has no vehicle data and so no maximum to divide by: all are ignored.
    Dispatch(Damage(kOwn, 0, 12, 1, 0, 0));
    Dispatch(Damage(kOwn, 0, 12, 1, -4, 0));
    Dispatch(Damage(kOwn, 0, 12, 9, 4, 0));
    command_fakes::Get().units[1].name = "NoVehicleData";
    Dispatch(Damage(kOwn, 0, 12, 1, 4, 0));
    EXPECT_FLOAT_EQ(command_fakes::Get().units[1].fraction, 1.0f);
    EXPECT_TRUE(Calls().empty());
}

// nFirst is the side for slots 0 to 7 and nSecond the side for slots 8 to 15.
GameCommand GameGo(int nMode, int nFirst, int nSecond) {
    GameCommand c = CommandFixture::Cmd(403, 0);
    c.iReserve[0] = nMode;
    c.iReserve[2] = nFirst;
    c.iReserve[3] = nSecond;
    return c;
}

TEST_F(RoundCommandsTest, ABombRoundSplitsTheSidesByHalves) {
    g_ChannelType = 1;
    m_session.roundOver = 1;
    // Every slot starts with a side that the command does not hand out, so an untouched slot can
    // be told from a set one.
    for (CRoomPlayerSlot& slot : g_RoomSlots) slot.sideTeam = 2;
    Dispatch(GameGo(5, 0, 1));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(g_RoomSlots[i].sideTeam, i < 8 ? 0 : 1) << i;
    EXPECT_EQ(g_RoomSlots[16].sideTeam, 2);
    // The own slot 3 is in the first half; the session's copy of it must change along with the
    // room's.
    EXPECT_EQ(m_session.ownSlot.sideTeam, 0);
    EXPECT_EQ(m_session.room.mode, 5);
    EXPECT_EQ(m_session.roundRunning, 1);
    EXPECT_EQ(m_session.roundOver, 0);
    EXPECT_EQ(Calls("Sound2D"), (Strings{"Sound2D 80"}));
    EXPECT_EQ(session_fakes::CallsStartingWith("SystemMessage"), (Strings{"SystemMessage " + T("m970")}));
}

TEST_F(RoundCommandsTest, APlayingSoldierIsRespawnedAtItsArea) {
    g_ChannelType = 2;
    command_fakes::AddChar(kOwn, {});
    command_fakes::Get().localChar = kOwn;
    room_fakes::SetSpawnPoints(0, 3);
    room_fakes::SetSpawnPoints(1, 2);
    // Point 0 belongs to the other team, so area 1 is chosen because the own team holds its point
    // and not because it comes first.
    LevelData::ControlPoints[0]->team = 1;
    LevelData::ControlPoints[1]->team = 0;  // the own team's point
    session_fakes::SetEquipGridBranch(2);
    Dispatch(GameGo(4, 1, 0));
    EXPECT_EQ(room_fakes::Get().chosenArea, 1);
    const std::string sent = Sent();
    // The soldier is not spawned here: the client asks for it with command 150. The line is
    // matched at its beginning and end only, which leaves the exact point open.
    EXPECT_EQ(sent.rfind("30000 3 12 2 150 0 0 10", 0), 0u) << sent;  // a point of area 1
    // The 2 after the point is the branch chosen in the equipment grid.
    EXPECT_NE(sent.find(" 2 1 0 0 0 0 0 \n"), std::string::npos) << sent;
    EXPECT_EQ(g_RoomSlots[0].sideTeam, 1);

    // An area of 40 points sends nothing.
    room_fakes::SetSpawnPoints(1, 40);
    Dispatch(GameGo(4, 1, 0));
    EXPECT_EQ(Sent(), "");
    // Nor does a game start before the level.
    UnloadLevel();
    // A usable number of points again, so that the missing level is the only thing left to stop
    // the request.
    room_fakes::SetSpawnPoints(1, 2);
    Dispatch(GameGo(4, 1, 0));
    EXPECT_EQ(Sent(), "");
}

TEST_F(RoundCommandsTest, ANewSoldierGetsTheEquipmentScreensFirst) {
    g_ChannelType = 2;
    // This flag makes the round start open the equipment screens. It is cleared on the way, as the
    // log below shows, so that they open once.
    command_fakes::Get().equipAtStart = true;
    g_DamageEffect.Trigger(DAMAGEEFFECT_BLOOD, 0);
    g_DamageEffect.Trigger(DAMAGEEFFECT_FLASH, 0);
    Dispatch(GameGo(4, 0, 1));
    EXPECT_EQ(Calls(), (Strings{"Sound2D 80", "HideGameReady", "QuickSelect 0", "ClearEquipAtStart",
                                "HideTeamRoster", "ShowEquipForRound 0", "ShowHud 1"}));
    // Blood ends; the flash runs on.
    EXPECT_EQ(DamageStates(), (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
    // No respawn is asked for while the player still has to choose equipment.
    EXPECT_EQ(Sent(), "");
}

}  // namespace
