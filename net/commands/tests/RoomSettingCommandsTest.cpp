// Commands 50 to 58: ready marks, the panel's settings and slot changes.
#include "net/commands/tests/CommandFixture.h"
#include "net/session/RoomSlots.h"

#include <kv/text/Ansi.h>

namespace {

using RoomSettingCommandsTest = CommandFixture;
using Strings = std::vector<std::string>;

// The shape shared by the commands that carry one value; command 56 needs two and has its own
// builder below.
GameCommand Setting(int nCommand, int nSlot, int nValue) {
    GameCommand c = CommandFixture::Cmd(nCommand, nSlot);
    c.bFlag = 1;
    c.iReserve[0] = nValue;
    return c;
}

TEST_F(RoomSettingCommandsTest, ReadyMarksAnyPlaceOfTheRoomAndNothingOutside) {
    UnloadLevel();  // the lobby's commands need no level
    // Any value but 0 means ready: the slot stores 1, while the panel is handed the 5 as it came.
    Dispatch(Setting(50, 4, 5));
    EXPECT_EQ(g_RoomSlots[4].ready, 1);
    // Numbers from 32 on are observer places, so 33 is g_ObserverSlots[1].
    Dispatch(Setting(50, 33, 0));
    EXPECT_EQ(g_ObserverSlots[1].ready, 0);
    // 40 lies past the observers and -1 before the players; neither may reach a slot or the panel.
    Dispatch(Setting(50, 40, 1));
    Dispatch(Setting(50, -1, 1));
    EXPECT_EQ(Calls(), (Strings{"Highlight 4 5", "Highlight 33 0"}));
}

TEST_F(RoomSettingCommandsTest, PanelSettingsReachTheRoomAndThePanel) {
    Dispatch(Setting(51, 0, 6));
    Dispatch(Setting(52, 0, 1));
    Dispatch(Setting(53, 0, 2));
    Dispatch(Setting(55, 0, 30));
    Dispatch(Setting(58, 0, 1));
    EXPECT_EQ(m_session.room.mapIndex, 6);
    EXPECT_EQ(m_session.room.roomKind, 1);
    EXPECT_EQ(m_session.room.ruleA, 2);
    // Each command makes one call, in the order sent. The 30 of command 55 and the 1 of command 58
    // are checked only here.
    EXPECT_EQ(Calls(), (Strings{"PanelMap 6", "PanelMode 1", "PanelRuleA 2", "PanelKill 30", "Hold 1"}));
}

TEST_F(RoomSettingCommandsTest, TimeLimitsAddTheirLineOrAnEmptyOne) {
    // The lines in the interface's language (English here).
    const char* const lines[] = {"3 min", "5 min", "6 min", "10 min", "15 min"};
    for (int i = 0; i < 5; ++i) {
        ClearCalls();
        Dispatch(Setting(54, 0, i));
        EXPECT_EQ(m_session.room.ruleC, i);
        EXPECT_EQ(Calls(), (Strings{std::string("TimeLine ") + lines[i], "PanelTime " + std::to_string(i)}));
    }
    ClearCalls();
    // An index without a text is still stored and shown on the panel; only its line stays empty.
    Dispatch(Setting(54, 0, 7));
    EXPECT_EQ(m_session.room.ruleC, 7);
    EXPECT_EQ(Calls(), (Strings{"TimeLine ", "PanelTime 7"}));
}

// The mover's old place is the sender's slot, the new one is in iReserve[1], and iReserve[2] names
// the room's master after the move.
GameCommand SlotClick(int nFrom, int nTo, int nMaster) {
    GameCommand c = CommandFixture::Cmd(56, nFrom);
    c.bFlag = 1;
    c.iReserve[1] = nTo;
    c.iReserve[2] = nMaster;
    return c;
}

TEST_F(RoomSettingCommandsTest, TheOwnPlayerMovesToTheSecondTeam) {
    // With 32 places, slot 20 lies in the second half and so belongs to team 1.
    m_session.room.playerLimit = 32;
    g_RoomSlots[kOwn].profile.playerId = 77;
    g_RoomSlots[kOwn].ready = 1;
    // A registered peer makes the move cover the connection data too: the entry must follow to
    // slot 20 with its player id.
    ASSERT_GE(m_session.peers.AddPeer(kOwn, &g_RoomSlots[kOwn].peer), 0);
    Dispatch(SlotClick(kOwn, 20, 0));
    EXPECT_EQ(m_session.ownSlot.slotIndex, 20);
    EXPECT_EQ(m_session.ownSlot.roomNumber, kRoom);
    const CRoomPlayerSlot& moved = g_RoomSlots[20];
    EXPECT_STREQ(moved.profile.nickname, "P3");
    EXPECT_EQ(moved.slotIndex, 20);
    EXPECT_EQ(moved.team, 1);
    EXPECT_EQ(moved.peer.slotIndex, 20);
    EXPECT_EQ(moved.peer.playerId, 77);
    // The place left behind must be cleared, or the player would be in the room twice.
    EXPECT_EQ(g_RoomSlots[kOwn].slotIndex, -1);  // reset
    EXPECT_EQ(g_RoomSlots[kOwn].profile.nickname[0], '\0');
    EXPECT_EQ(m_session.room.masterSlot, 0);
    // Becoming master also marks slot 0 ready, which causes the last highlight.
    EXPECT_EQ(g_RoomSlots[0].ready, 1);
    // The own move switches the layout to the new team first. Slot 20 is highlighted with 1
    // because the ready mark moved along.
    EXPECT_EQ(Calls(), (Strings{"Layout 1", "Highlight 20 1", "Highlight 0 1"}));
}

TEST_F(RoomSettingCommandsTest, AnObserverTakesAPlayerSlot) {
    std::snprintf(g_ObserverSlots[1].profile.nickname, sizeof g_ObserverSlots[1].profile.nickname, "Watcher");
    // A master of -1 means none, so no master is marked ready. Someone else is moving, so there is
    // no layout change either.
    Dispatch(SlotClick(33, 6, -1));
    EXPECT_STREQ(g_RoomSlots[6].profile.nickname, "Watcher");
    EXPECT_EQ(g_RoomSlots[6].team, 0);
    EXPECT_EQ(g_ObserverSlots[1].profile.nickname[0], '\0');
    EXPECT_EQ(m_session.ownSlot.slotIndex, kOwn);
    EXPECT_EQ(m_session.room.masterSlot, -1);
    EXPECT_EQ(Calls(), (Strings{"Highlight 6 0"}));
}

TEST_F(RoomSettingCommandsTest, SlotChangesOutsideTheRoomChangeNothing) {
    struct Case {
        int from, to, master;
    };
    // Two bad targets, two bad sources, then three bad masters with a valid move. 32 is refused as
    // a target because it is an observer place, and -2 as a master because only -1 stands for
    // none.
    const Case cases[] = {{3, 32, 0}, {3, -1, 0}, {40, 5, 0},     {-1, 5, 0},
                          {3, 5, 32}, {3, 5, -2}, {3, 5, 1 << 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.to << " " << c.master);
        Dispatch(SlotClick(c.from, c.to, c.master));
        EXPECT_EQ(m_session.ownSlot.slotIndex, kOwn);
        // The bad masters matter most here: they must be refused before the move, or P3 would
        // already sit in place 5.
        EXPECT_STREQ(g_RoomSlots[kOwn].profile.nickname, "P3");
        EXPECT_STREQ(g_RoomSlots[5].profile.nickname, "P5");
        EXPECT_EQ(m_session.room.masterSlot, -1);
    }
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
