// The command table's rows, the sending rules of the command record (damage reports, the hits the
// room never sees, the "skip" note) and what happens to reserved and unknown commands.
#include "net/commands/GameCommandHandlers.h"
#include "net/commands/tests/CommandFixture.h"
#include "net/handlers/tests/fakes/LobbyScreensFake.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ServerPackets.h"

#include <kv/crt/Rand.h>

#include <algorithm>

namespace {

using CommandTableTest = CommandFixture;

TEST_F(CommandTableTest, TheTableHoldsTheThirtyThreeRowsInOrder) {
    struct Row {
        int id;
        GameCommandHandler handler;
    };
    // Rows are compared by index, so the order counts as well as the content: 105 stands before
    // 103, and 400 and 401 before 200. Two pairs share a handler, 103 with 104 and 152 with 153.
    const Row golden[] = {
        {50, &HandleCmdReady},         {51, &HandleCmdMapSelect},     {52, &HandleCmdGameMode},
        {53, &HandleCmdRoomOption},    {54, &HandleCmdTimeLimit},     {55, &HandleCmdKillLimit},
        {56, &HandleCmdChangeSlot},    {57, &DoNothingCommand},       {58, &HandleCmdHold},
        {100, &HandleCmdSelectBranch}, {101, &HandleCmdPlayerHealth}, {102, &HandleCmdUnitRepair},
        {105, &HandleCmdAmmoSupply},   {103, &HandleCmdHit},          {104, &HandleCmdHit},
        {150, &HandleCmdPlayerRegen},  {151, &HandleCmdUnitRegen},    {152, &HandleCmdPlayerDeath},
        {153, &HandleCmdPlayerDeath},  {154, &HandleCmdPlayerDown},   {155, &HandleCmdChangeWeapon},
        {156, &HandleCmdBombState},    {157, &HandleCmdPlayerDie},    {158, &HandleCmdUnitDestroyed},
        {400, &DoNothingCommand},      {401, &DoNothingCommand},      {200, &HandleCmdRide},
        {201, &HandleCmdChangeSeat},   {202, &HandleCmdAlight},       {203, &DoNothingCommand},
        {300, &DoNothingCommand},      {403, &HandleCmdGameGo},       {500, &HandleCmdDamage},
    };
    const CGameCommandTable& table = m_session.gameCommands;
    // Must stop the test on a mismatch, since the loop below reads 33 entries.
    ASSERT_EQ(table.count, 33);
    for (int i = 0; i < 33; ++i) {
        SCOPED_TRACE(golden[i].id);
        EXPECT_EQ(table.entries[i].opcode, golden[i].id);
        EXPECT_EQ(table.entries[i].flag, 1);
        EXPECT_EQ(table.entries[i].reserved1, 0);
        EXPECT_EQ(table.entries[i].reserved2, 0);
        EXPECT_EQ(table.entries[i].handler, golden[i].handler);
    }
}

TEST_F(CommandTableTest, ReservedCommandsDoNothingAndTheOfflineStartHasNoRow) {
    const CRoomInfo roomBefore = m_session.room;
    for (int id : {57, 203, 300, 400, 401, 402}) {
        SCOPED_TRACE(id);
        GameCommand c = Cmd(id, kOwn);
        // Non-zero arguments, so a handler that acted on its fields would have something to act
        // on.
        for (int& v : c.iReserve) v = 1;
        const int nResult = Dispatch(c);
        // The reserved ids have a row with DoNothingCommand, which gives 0; 402 has no row at all,
        // which gives -1.
        EXPECT_EQ(nResult, id == 402 ? -1 : 0);
    }
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(m_session.room.mode, roomBefore.mode);
    EXPECT_EQ(Sent(), "");
}

TEST_F(CommandTableTest, SendDamageBuildsTheExtendedReport) {
    // Damage of zero or below is refused before anything goes out, whatever the kind.
    EXPECT_FALSE(SendDamage(&m_session, 0, 2, 1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_FALSE(SendDamage(&m_session, -5, 4, 1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(Sent(), "");
    ASSERT_TRUE(SendDamage(&m_session, 120, 2, 1.0f, 2.0f, 3.0f, 4.0f));
    // After the flags 0 and 1 come the eight reserve values: 1, the kind 2, the own slot 3, the
    // damage 120 and four zeros. The four floats passed in do not appear for kind 2; the extra
    // fields stay zero.
    EXPECT_EQ(Sent(), "30000 3 12 2 500 0 1 1 2 3 120 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n");
    ASSERT_TRUE(SendDamage(&m_session, 1, 4, 0.5f, -1.0f, 0.0f, 12.25f));
    // Kind 4 does carry its floats, in the first four float fields: 0.5, -1, 0 and 12.25.
    EXPECT_EQ(Sent(), "30000 3 12 2 500 0 1 1 4 3 1 0 0 0 0 0 0 0 0 0.5000 -1.0000 0 12.2500 0 0 0 0 \n");
}

TEST_F(CommandTableTest, HitsTheRoomMustNotSeeAreNotSent) {
    struct Case {
        const char* name;
        int channel;
        int roomKind;
        int optionC;
        int victim;
        const char* code;
        bool sent;
    };
    // Slot 3 is own, 5 a team-mate, 10 an enemy. Every gun ('D') is of the first group.
    const Case cases[] = {
        {"training channel, own slot", 1, 1, 0, kOwn, "DB01", false},
        {"training channel, team-mate", 1, 1, 1, 5, "DB01", true},
        {"no friendly fire, team-mate", 2, 0, 1, 5, "DB01", false},
        {"no friendly fire, own slot", 2, 0, 1, kOwn, "DA01", false},
        {"no friendly fire, enemy", 2, 0, 1, 10, "DB01", true},
        {"friendly fire, own slot", 2, 0, 0, kOwn, "DG01", false},
        {"friendly fire, team-mate", 2, 0, 0, 5, "DB01", true},
        {"bomb channel, other kind, own slot", 1, 0, 0, kOwn, "DN01", false},
        {"vehicle weapon on own slot", 2, 0, 0, kOwn, "FA01", true},
        {"unknown code on own slot", 2, 0, 1, kOwn, "DZ99", true},
        {"victim outside the room", 2, 0, 1, 4000, "DB01", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_ChannelType = c.channel;
        m_session.room.roomKind = c.roomKind;
        m_session.room.optionC = c.optionC;
        GameCommand hit = Cmd(103, kOwn);
        hit.bExtended = 1;
        hit.iReserve[1] = c.victim;
        hit.iReserve[2] = kOwn;
        std::snprintf(hit.szText, sizeof hit.szText, "%s", c.code);
        // A hit that is held back still reports success, so only the sent text tells the two
        // outcomes apart.
        EXPECT_TRUE(m_session.requests.SendGameCommand(&hit));
        // Sent() takes the text it returns, so each case starts with an empty line.
        EXPECT_EQ(!Sent().empty(), c.sent);
    }
}

TEST_F(CommandTableTest, SkipIsNotedOnEverySecondOccasion) {
    g_ChannelType = 2;
    const int nSends = 40;
    // Predicts the sender's draws: the same seed and one draw per send, where a draw divisible by
    // 4 is an occasion. If the sender drew more or fewer numbers per command, this count would no
    // longer match.
    kv_srand(7);
    int nOccasions = 0;
    for (int i = 0; i < nSends; ++i) nOccasions += kv_rand() % 4 == 0 ? 1 : 0;
    // With fewer than three occasions, noting every second one could hardly be told from noting
    // just the first.
    ASSERT_GE(nOccasions, 3);
    auto skips = [] {
        const auto lines = ConsoleLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), "skip"));
    };
    struct Case {
        const char* code;
        int extra1;
        int expected;
    };
    // The first occasion is noted, the second not, the third again, hence the rounding up: 5
    // occasions give (5 + 1) / 2 = 3 notes.
    const Case cases[] = {
        {"DB01", 1, (nOccasions + 1) / 2},  // a light gun with the flag: noted
        {"DB01", 0, 0},                     // without the flag never
        {"DG01", 1, 0},                     // second letter G never
        {"DN01", 1, 0},                     // beyond I never
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The count carries over between sends, so it goes back to zero to make the first occasion
        // of each case a noted one.
        m_session.skipCount = 0;
        // The console keeps the lines of earlier cases, so only the difference counts.
        const int nBefore = skips();
        // Same seed as the prediction above, so both see the same series.
        kv_srand(7);
        for (int i = 0; i < nSends; ++i) {
            GameCommand hit = Cmd(103, kOwn);
            hit.bExtended = 1;
            // An enemy slot, so the rules on own and team hits stay out of the way.
            hit.iReserve[1] = 10;
            hit.iReserve[2] = kOwn;
            hit.iExtra[1] = c.extra1;
            std::snprintf(hit.szText, sizeof hit.szText, "%s", c.code);
            ASSERT_TRUE(m_session.requests.SendGameCommand(&hit));  // sent all the same
        }
        EXPECT_EQ(skips() - nBefore, c.expected);
        (void)Sent();
    }
}

}  // namespace
