// The training room: commands applied at once, without the server.
#include "game/leveldata/LevelData.h"
#include "net/commands/GameCommandHandlers.h"
#include "net/commands/tests/CommandFixture.h"
#include "net/session/tests/fakes/RoomServicesFake.h"
#include "soldier/chars/Char.h"

namespace {

using Strings = std::vector<std::string>;

// Puts the session offline with the local player in slot 0, so that commands take effect without a
// server line.
class LocalCommandsTest : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        m_session.offlineMode = 1;
        m_session.SetRoom(999, 0, 0);
        command_fakes::Get().localPlayer = 0;
    }
};

TEST_F(LocalCommandsTest, SentCommandsApplyAtOnceAndHitsAreIgnored) {
    command_fakes::AddChar(0, {});
    command_fakes::AddChar(5, {100.0f, 0.0f, 0.0f});
    // The hit names slot 5 as its victim and a soldier stands there, yet the health stays at 1000.
    // Sending still reports success.
    GameCommand hit = Cmd(103, 0);
    hit.bExtended = 1;
    hit.iReserve[1] = 5;
    hit.iReserve[2] = 0;
    hit.iExtra[2] = 100;
    std::snprintf(hit.szText, sizeof hit.szText, "DB01");
    EXPECT_TRUE(m_session.requests.SendGameCommand(&hit));
    EXPECT_EQ(g_RoomSlots[5].roundStats.health, 1000);

    GameCommand branch = Cmd(100, 0);
    branch.iReserve[0] = 4;
    EXPECT_TRUE(m_session.requests.SendGameCommand(&branch));
    EXPECT_EQ(g_RoomSlots[0].roundStats.branch, 4);
    // Offline, SendGameCommand applies the command itself and writes nothing to the connection.
    EXPECT_EQ(Sent(), "");
    EXPECT_TRUE(Calls().empty());

    GameCommand other = Cmd(50, 0);
    other.iReserve[0] = 1;
    // A command that is not handled offline counts as success and changes nothing; false is kept
    // for commands that are handled but cannot be carried out.
    EXPECT_TRUE(ApplyCommandLocally(&m_session, &other));  // not an offline command
    // The respawn command with type 1 is passed over in the same way.
    other.iType = 1;
    other.iCommand = 150;
    EXPECT_TRUE(ApplyCommandLocally(&m_session, &other));
    EXPECT_EQ(g_RoomSlots[0].ready, 0);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(LocalCommandsTest, TheOfflineStartResetsEveryUnit) {
    command_fakes::AddUnits(2);
    command_fakes::Get().units[1].name = "TANK_DemoTank";
    room_fakes::SetSpawnPoints(0, 2);
    room_fakes::SetSpawnPoints(1, 2);
    // The own team holds point 1 and the other team point 0, so the expected area 1 cannot come
    // from simply taking the first.
    LevelData::ControlPoints[1]->team = g_RoomSlots[0].team;
    LevelData::ControlPoints[0]->team = 1 - g_RoomSlots[0].team;
    GameCommand start = Cmd(402, 0);
    EXPECT_TRUE(ApplyCommandLocally(&m_session, &start));
    EXPECT_EQ(m_session.room.mode, 8);
    EXPECT_EQ(room_fakes::Get().chosenArea, 1);
    // Each unit's name leads to its vehicle code, and every unit gets its data and is respawned.
    EXPECT_EQ(Calls("ApplyVehicleData"), (Strings{"ApplyVehicleData 0 EA01", "ApplyVehicleData 1 EK01"}));
    EXPECT_EQ(Calls("Respawn"), (Strings{"Respawn 0", "Respawn 1"}));
    EXPECT_EQ(command_fakes::Get().units[0].maximum, 20);
    EXPECT_EQ(Calls("ShowHud"), (Strings{"ShowHud 1"}));  // no soldier yet: the screens come first

    // A unit without vehicle data shows its name; a pooled unit ends the start.
    command_fakes::Get().units[1].name = "Mystery";
    ClearCalls();
    EXPECT_TRUE(ApplyCommandLocally(&m_session, &start));
    EXPECT_EQ(Calls("Box"), (Strings{"Box Mystery|" + T("m3")}));
    // Kind 10 makes the start fail, unlike the unknown name above, which only shows a box.
    command_fakes::Get().units[1].kind = 10;
    EXPECT_FALSE(ApplyCommandLocally(&m_session, &start));
}

TEST_F(LocalCommandsTest, RidingAndSeatChangesFillTheirOwnValues) {
    command_fakes::AddUnits(2);
    CChar& me = command_fakes::AddChar(0, {});
    command_fakes::Get().localChar = 0;
    command_fakes::Get().units[1].seats[0].hasTurret = true;
    // Set on the unit and not in the command, to show where the handler takes its turret values
    // from.
    command_fakes::Get().units[1].seats[0].turret[2] = 45;

    GameCommand ride = Cmd(200, 0);
    ride.iReserve[0] = 5;
    EXPECT_FALSE(ApplyCommandLocally(&m_session, &ride));  // no such unit
    // The unit exists now, but kind 9 cannot be ridden.
    command_fakes::Get().units[0].kind = 9;
    ride.iReserve[0] = 0;
    EXPECT_FALSE(ApplyCommandLocally(&m_session, &ride));
    ride.iReserve[0] = 1;
    ride.iReserve[1] = 7;  // the driver's seat is taken whatever was asked
    EXPECT_TRUE(ApplyCommandLocally(&m_session, &ride));
    EXPECT_EQ(command_fakes::Get().units[1].seats[0].rider, 0);
    // The command's turret fields were left at zero; the 45 survives because the handler fills
    // them from the seat first.
    EXPECT_EQ(command_fakes::Get().units[1].seats[0].turret[2], 45);
    EXPECT_FLOAT_EQ(command_fakes::Get().units[1].fraction, 1.0f);
    EXPECT_EQ(me.m_nRideSeat, 0);

    // Not riding: a seat change does nothing.
    GameCommand seat = Cmd(201, 0);
    seat.iReserve[0] = 1;
    seat.iReserve[1] = 2;
    EXPECT_TRUE(ApplyCommandLocally(&m_session, &seat));
    // -100 marks a seat that nobody has taken.
    EXPECT_EQ(command_fakes::Get().units[1].seats[2].rider, -100);
    // With unit 1 reported as ridden, the very same command now moves the rider from seat 0 to
    // seat 2.
    room_fakes::Get().riddenUnit = 1;
    EXPECT_TRUE(ApplyCommandLocally(&m_session, &seat));
    EXPECT_EQ(command_fakes::Get().units[1].seats[0].rider, -100);  // the held seat was emptied
    EXPECT_EQ(command_fakes::Get().units[1].seats[2].rider, 0);
    EXPECT_EQ(me.m_nRideSeat, 2);

    GameCommand off = Cmd(202, 0);
    off.iReserve[0] = 1;
    off.iReserve[1] = 2;
    EXPECT_TRUE(ApplyCommandLocally(&m_session, &off));
    // Leaving writes ~slot, which is -1 for slot 0 and would be -4 for slot 3. It thus differs
    // from the -100 of a seat emptied by a change.
    EXPECT_EQ(command_fakes::Get().units[1].seats[2].rider, -1);  // the complement of slot 0
    EXPECT_EQ(me.m_nRideSeat, -1);
}

}  // namespace
