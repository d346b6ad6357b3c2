// Commands 200 to 202: riding, changing seats and alighting, against the recording units.
#include "net/commands/tests/CommandFixture.h"
#include "net/services/UnitServices.h"
#include "soldier/chars/Char.h"

#include <cmath>

namespace {

using Strings = std::vector<std::string>;

// Tests dispatch a command and then check two traces of its handler: fields kept by the fake
// world, such as a seat's rider, and the texts Calls returns. Setters like SetSeatRider leave no
// text, so their fields have to be read.
class SeatCommandsTest : public CommandFixture {
protected:
    void SetUp() override {
        CommandFixture::SetUp();
        command_fakes::AddUnits(3);
        command_fakes::AddChar(kOwn, {});
        command_fakes::AddChar(5, {});
        command_fakes::Get().localChar = kOwn;
    }
    static GameCommand Ride(int nSlot, int nUnit, int nSeat, int nHealth, int nMaximum) {
        GameCommand c = Cmd(200, nSlot);
        c.iReserve[0] = nUnit;
        c.iReserve[1] = nSeat;
        c.iReserve[2] = nHealth;
        c.iReserve[3] = nMaximum;
        c.iReserve[4] = 0x10005;  // the turret part takes the low 16 bits
        c.iReserve[5] = 6;
        c.iReserve[6] = 7;
        c.iReserve[7] = -8;
        return c;
    }
    // The arguments run from old seat to new, but the command carries the new seat in iReserve[1]
    // and the old one in iReserve[2].
    static GameCommand Seat(int nSlot, int nUnit, int nFrom, int nTo) {
        GameCommand c = Cmd(201, nSlot);
        c.iReserve[0] = nUnit;
        c.iReserve[1] = nTo;
        c.iReserve[2] = nFrom;
        return c;
    }
    static command_fakes::Unit& U(int n) { return command_fakes::Get().units[static_cast<size_t>(n)]; }
};

TEST_F(SeatCommandsTest, TheOwnPlayerTakesTheDriversSeat) {
    // Health 5 of 20 gives the fraction 0.25; the low 16 bits of the turret value 0x10005 leave 5,
    // and -8 must come back with its sign.
    Dispatch(Ride(kOwn, 1, 0, 5, 20), 777);
    EXPECT_EQ(U(1).seats[0].rider, kOwn);
    EXPECT_EQ(U(1).seats[0].line, 777);
    EXPECT_EQ(U(1).seats[0].turret[0], 5);
    EXPECT_EQ(U(1).seats[0].turret[3], -8);
    EXPECT_EQ(U(1).health, 5);
    EXPECT_FLOAT_EQ(U(1).fraction, 0.25f);
    EXPECT_EQ(U(1).localSeat, 0);
    EXPECT_TRUE(U(1).locallyRidden);
    const CChar& me = *command_fakes::Get().chars[kOwn];
    EXPECT_EQ(me.m_nStance, 3);
    EXPECT_EQ(me.m_pRideUnit, Physic::GetUnit(1));
    EXPECT_EQ(me.m_nRideSeat, 0);
    EXPECT_TRUE(me.m_bSeated);
    EXPECT_EQ(Calls("EngineStart"), (Strings{"EngineStart 1"}));
    EXPECT_EQ(Calls("StartLoop"), (Strings{"StartLoop 128"}));
    EXPECT_EQ(Calls("ViewMode"), (Strings{"ViewMode 1 1 0"}));
    EXPECT_EQ(Calls("ViewYaw"), (Strings{"ViewYaw 0"}));
}

TEST_F(SeatCommandsTest, ViewYawFollowsTheUnitsHeading) {
    struct Case {
        CVector3 forward;
        float yaw;
    };
    // Degrees turn from -z towards +x and stay below 360, with y ignored: (-1, 3, -1) lies 45
    // degrees to the -x side of -z, hence 315 and not -45.
    const Case cases[] = {{{0.0f, 0.0f, -1.0f}, 0.0f},
                          {{1.0f, 0.0f, 0.0f}, 90.0f},
                          {{0.0f, 0.5f, 1.0f}, 180.0f},
                          {{-1.0f, 0.0f, 0.0f}, 270.0f},
                          {{-1.0f, 3.0f, -1.0f}, 315.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        U(2).forward = c.forward;
        ClearCalls();
        Dispatch(Ride(kOwn, 2, 1, 20, 20));
        const Strings yaw = Calls("ViewYaw");
        ASSERT_EQ(yaw.size(), 1u);
        // The number starts after the 8 characters of "ViewYaw " and has six significant digits,
        // so a three-digit angle is exact to 1e-3 at best.
        EXPECT_NEAR(std::stof(yaw[0].substr(8)), c.yaw, 1e-3);
    }
    U(2).forward = {0.0f, 1.0f, 0.0f};  // straight up: no heading, the view stays
    ClearCalls();
    Dispatch(Ride(kOwn, 2, 1, 20, 20));
    EXPECT_TRUE(Calls("ViewYaw").empty());
}

TEST_F(SeatCommandsTest, SeatsOutsideTheTableSeatNobody) {
    // Seat records run from 0 to 10, so 12 seats nobody, yet the health is still applied, 8 of 16,
    // and the soldier still notes seat 12 and stance 3.
    Dispatch(Ride(5, 0, 12, 8, 16));
    for (const auto& s : U(0).seats) EXPECT_EQ(s.rider, Physic::kSeatEmpty);
    EXPECT_FLOAT_EQ(U(0).fraction, 0.5f);
    EXPECT_EQ(command_fakes::Get().chars[5]->m_nRideSeat, 12);
    EXPECT_EQ(command_fakes::Get().chars[5]->m_nStance, 3);

    Dispatch(Ride(5, 0, -1, 4, 0));  // no maximum: the fraction stays
    for (const auto& s : U(0).seats) EXPECT_EQ(s.rider, Physic::kSeatEmpty);
    EXPECT_EQ(U(0).health, 4);
    EXPECT_FLOAT_EQ(U(0).fraction, 0.5f);

    ClearCalls();
    // Below the first unit, just past the last and far beyond it: these commands must be dropped
    // whole, like those for a unit of kind 7 and for an unloaded level.
    for (int nUnit : {-1, 3, 1 << 29}) Dispatch(Ride(5, nUnit, 0, 1, 1));
    U(1).kind = 7;
    Dispatch(Ride(5, 1, 0, 1, 1));
    UnloadLevel();
    Dispatch(Ride(5, 2, 0, 1, 1));
    EXPECT_TRUE(Calls().empty());
    // Seating leaves no recorded text, so the empty call list alone would not show a rider written
    // to the unit.
    EXPECT_EQ(U(2).seats[0].rider, Physic::kSeatEmpty);
}

TEST_F(SeatCommandsTest, AnotherRiderTakesOverAUnitThisClientDrove) {
    // bodiesOn starts out true, so finding it false below proves that the handler switched the
    // bodies off.
    U(0).drivenHere = true;
    U(0).controller = kOwn;
    Dispatch(Ride(5, 0, 0, 20, 20));
    EXPECT_FALSE(U(0).bodiesOn);
    EXPECT_FALSE(U(0).locallyRidden);
    EXPECT_TRUE(Calls("ViewMode").empty());
}

TEST_F(SeatCommandsTest, ChangingSeatsMovesTheEngineSound) {
    Dispatch(Seat(kOwn, 1, 0, 1), 10);
    EXPECT_EQ(U(1).seats[0].rider, Physic::kSeatEmpty);
    EXPECT_EQ(U(1).seats[1].rider, kOwn);
    EXPECT_EQ(U(1).localSeat, 1);
    Dispatch(Seat(kOwn, 1, 1, 0), 11);
    EXPECT_EQ(U(1).seats[0].rider, kOwn);
    EXPECT_EQ(U(1).seats[1].rider, Physic::kSeatEmpty);
    // The prefix matches starts and stops alike, which also checks their order: leaving seat 0
    // stops the engine and returning to it starts it again.
    EXPECT_EQ(Calls("Engine"), (Strings{"EngineStop 1", "EngineStart 1"}));
    ClearCalls();
    Dispatch(Seat(5, 1, -1, -5));
    Dispatch(Seat(5, 1, 11, 40));
    EXPECT_EQ(U(1).seats[0].rider, kOwn);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(SeatCommandsTest, AlightingLeavesTheComplementOfTheSlot) {
    Dispatch(Ride(5, 2, 1, 20, 20));
    EXPECT_FALSE(U(2).statePending) << "a ridden unit owes no resting state";
    GameCommand off = Cmd(202, 5);
    off.iReserve[0] = 2;
    off.iReserve[1] = 1;
    Dispatch(off, 55);
    EXPECT_TRUE(U(2).statePending) << "the unit left behind reports where it comes to rest";
    // ~5 is -6, a value that still tells who sat there, since ~(-6) is 5 again.
    EXPECT_EQ(U(2).seats[1].rider, -6);
    EXPECT_EQ(U(2).seats[1].line, 55);
    const CChar& rider = *command_fakes::Get().chars[5];
    EXPECT_EQ(rider.m_nRideSeat, -1);
    EXPECT_EQ(rider.m_pRideUnit, nullptr);
    EXPECT_EQ(rider.m_nStance, 0);
    EXPECT_EQ(Calls("EngineStop"), (Strings{"EngineStop 2"}));  // a seat of kind 1

    ClearCalls();
    Dispatch(Ride(kOwn, 2, 0, 20, 20));
    off.iSlot = kOwn;
    off.iReserve[1] = 0;
    Dispatch(off);
    EXPECT_EQ(U(2).seats[0].rider, ~kOwn);
    EXPECT_EQ(U(2).localSeat, -1);
    EXPECT_FALSE(U(2).locallyRidden);
    EXPECT_EQ(Calls("AlightSoldier"), (Strings{"AlightSoldier 2 3"}));
    EXPECT_FALSE(command_fakes::Get().chars[kOwn]->m_bSeated);

    ClearCalls();
    // The alighting above set the flag and nothing in the fake clears it, so it is reset by hand
    // to judge the two refused seats alone.
    U(2).statePending = false;
    off.iReserve[1] = -1;  // a seat the unit has no record of
    Dispatch(off);
    off.iReserve[1] = 11;
    Dispatch(off);
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(U(2).statePending);
}

}  // namespace
