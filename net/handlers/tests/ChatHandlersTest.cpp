// Chat routing, the relayed command path and the room-level game start and end.
#include "engine/services/fake/ConsoleSeamsFake.h"
#include "game/leveldata/LevelData.h"
#include "game/tables/ItemTable.h"
#include "net/commands/GameCommand.h"
#include "net/handlers/tests/HandlerFixture.h"
#include "net/services/LobbyScreens.h"
#include "net/session/RoomRecords.h"
#include "physics/world/PhysicWorld.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Feeds lobby lines to the session by message number and compares what the fakes recorded, in
// order, with what each line should cause. Chat arrives as 0x7400 and relayed commands as 0x7530,
// where type 1 drives the room itself (game start, round start and end, game over) and type 2 goes
// to a row of the command table. The room slots, level flag, world pointer and call log are shared
// state, so a test that delivers several lines clears the log between them. The seats set up here
// decide chat colours, whisper matching and who dies at a round's end.
class ChatHandlersTest : public HandlerFixture {
protected:
    void SetUp() override {
        HandlerFixture::SetUp();
        std::snprintf(m_session.ownSlot.profile.nickname, kProfileTextBytes, "me");
        // Room 4: the player in slot 0 (team 0), "mate" in slot 1 (team 0), "foe" in slot 9 (team 1).
        m_session.SetRoom(4, 0, 0);
        Seat(0, "me", 0);
        Seat(1, "mate", 0);
        Seat(9, "foe", 1);
        m_session.room.roomKind = 0;
    }
    static void Seat(int nSlot, const char* szNick, int nTeam) {
        g_RoomSlots[nSlot].slotIndex = nSlot;
        g_RoomSlots[nSlot].team = nTeam;
        std::snprintf(g_RoomSlots[nSlot].profile.nickname, kProfileTextBytes, "%s", szNick);
    }
    // Fields are split at spaces, so the message must hold none; 0x1D stands for a space inside
    // it. The target always fills its field, even when the kind ignores it, or the message would
    // move up one place.
    void Chat(int nKind, const std::string& sender, const std::string& target, const std::string& message) {
        Deliver(0x7400, "1 5 " + sender + " " + std::to_string(nKind) + " 6 " + target + " " + message + " ");
    }
};

// The world is set for the whole table, so the level flag alone separates lobby chat from game
// chat.
TEST_F(ChatHandlersTest, RoutingByKindLevelAndTeam) {
    CPhysicWorld world;
    g_pPhysicWorld = &world;
    struct Case {
        const char* name;
        int kind;
        bool levelLoaded;
        int roomKind;
        const char* sender;
        // The complete log expected for the case; an empty list means the line is dropped.
        std::vector<std::string> calls;
    };
    // The text names "mate", so a line from "mate" is shown as it came. When the sender differs,
    // the line is rebuilt from the sender field: "foe" is padded to ten characters, then come " >>
    // ", the text and a closing space.
    const std::string said = "mate\x1D>>\x1Dhello";  // as the client sends a chat line
    // Before the level, room chat is white for everyone. In game the sender's seat picks the
    // colour: own team blue, other team red, and grey for both when the room kind is 1. "ghost"
    // has no seat, hence no team, and is dropped.
    const Case cases[] = {
        {"system line", 1, false, 0, "mate", {"SystemMessage >> hello"}},
        {"second system line", 2, true, 0, "mate", {"SystemMessage >> hello"}},
        {"room list chat", 3, false, 0, "mate", {"RoomListChat mate >> hello"}},
        {"room chat before the level", 4, false, 0, "foe", {"ChatLine 255 255 255 foe        >> hello "}},
        {"team mate in game", 4, true, 0, "mate", {"ChatLine 153 204 255 mate >> hello"}},
        {"other team in game", 8, true, 0, "foe", {"ChatLine 255 64 64 foe        >> hello "}},
        {"training room in game", 4, true, 1, "foe", {"ChatLine 173 173 173 foe        >> hello "}},
        {"unknown sender in game", 4, true, 0, "ghost", {}},
        {"team chat in game", 5, true, 0, "mate", {"ChatLine 153 204 255 mate >> hello"}},
        {"team chat outside the game", 5, false, 0, "mate", {}},
        {"announcement", 7, false, 0, "mate", {"Announce " + T("m26") + "|mate >> hello"}},
        {"unknown kind", 9, true, 0, "mate", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session_fakes::Calls().clear();
        g_bLevelLoaded = c.levelLoaded;
        m_session.room.roomKind = c.roomKind;
        Chat(c.kind, c.sender, "NULL", said);
        EXPECT_EQ(Calls(), c.calls);
    }
}

TEST_F(ChatHandlersTest, WhispersAndFailures) {
    // The own nickname as sender makes this the echo of an own whisper: the line shows the
    // target's name with a fixed text, not the message.
    Chat(6, "me", "mate", "me\x1D>>\x1Dpsst");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ChatLine 255 178 0 mate" + T("m25")}));
    session_fakes::Calls().clear();
    // Here the own nickname is the target, so the message is shown and the sender's name is passed
    // on as well.
    Chat(6, "mate", "me", "mate\x1D>>\x1Dpsst");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ChatLine 64 255 64 mate >> psst", "Whisper mate"}));
    session_fakes::Calls().clear();
    Chat(6, "mate", "foe", "mate\x1D>>\x1Dpsst");  // between two others
    EXPECT_TRUE(Calls().empty());

    // A first field other than 1 is a result code. 95040 reports the named player in red, while
    // its neighbour 95041 stays silent.
    Deliver(0x7400, "95040 foe ");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ChatLine 255 64 64 foe" + T("m27")}));
    session_fakes::Calls().clear();
    Deliver(0x7400, "95041 foe ");
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ChatHandlersTest, RebuiltLineIsCutAtItsBuffer) {
    const std::string longText(600, 'x');
    // The name in the text differs from the sender, which forces the rebuild; a matching name
    // would not take that path.
    Chat(3, "mate", "NULL", "other\x1D>>\x1D" + longText);
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    const std::string prefix = "RoomListChat mate       >> ";
    ASSERT_EQ(calls[0].rfind(prefix, 0), 0u) << calls[0];
    // The rebuilt line, name and padding included, keeps kProfileTextBytes - 1 characters, leaving
    // one byte for the terminator.
    EXPECT_EQ(calls[0].size(), std::strlen("RoomListChat ") + kProfileTextBytes - 1);
}

struct Spied {
    int calls = 0;
    int room = 0, senderId = 0, senderSlot = 0, line = 0, command = 0;
};
// Global because a command row holds a plain function pointer, which can't carry a test's own
// state.
Spied g_spied;

int Spy(CClientSession*, int nRoom, int16_t nSenderId, int16_t nSenderSlot, GameCommand* pCommand,
        int nLine) {
    // The new record is built in full before it is assigned, so the old call count is still there
    // to be raised.
    g_spied = Spied{g_spied.calls + 1, nRoom, nSenderId, nSenderSlot, nLine, pCommand->iCommand};
    return 0;
}

// Builds result, sender slot 7, room 4, type, command, two zeros and eight values. Relayed(1, 1,
// 4, "2 0 0 0 0 0 0 0 ") thus carries map index 2 as its first value. A tail must end with a
// space, like the default.
std::string Relayed(int nResult, int nType, int nCommand, const std::string& tail = "0 0 0 0 0 0 0 0 ") {
    return std::to_string(nResult) + " 7 4 " + std::to_string(nType) + " " + std::to_string(nCommand) +
           " 0 0 " + tail;
}

TEST_F(ChatHandlersTest, RelayedCommandsWaitForTheWorldExceptTheRespawn) {
    g_spied = Spied{};
    for (int id : {103, 150, 500, 101, 58}) {
        // Add is called just for ids that have no row yet.
        if (m_session.gameCommands.Find(id) < 0) {
            ASSERT_TRUE(m_session.gameCommands.Add(id, 1, &Spy));
        }
    }
    struct Case {
        int command;
        bool levelLoaded;
        bool world;
        bool dispatched;
    };
    // 103 needs both the level and the world, and each is taken away in turn. 150, 101 and 58 pass
    // with neither; 500 is held back although the world is there.
    const Case cases[] = {
        {103, false, false, false}, {103, true, false, false}, {103, false, true, false},
        {103, true, true, true},    {150, false, false, true}, {500, false, true, false},
        {101, false, false, true},  {58, false, false, true},
    };
    CPhysicWorld world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        g_bLevelLoaded = c.levelLoaded;
        g_pPhysicWorld = c.world ? &world : nullptr;
        const int nBefore = g_spied.calls;
        Deliver(0x7530, Relayed(1, 2, c.command), 321);
        EXPECT_EQ(g_spied.calls, nBefore + (c.dispatched ? 1 : 0));
        if (c.dispatched) {
            EXPECT_EQ(g_spied.room, 4);
            EXPECT_EQ(g_spied.senderId, 0);
            EXPECT_EQ(g_spied.senderSlot, 7);
            EXPECT_EQ(g_spied.line, 321);
            EXPECT_EQ(g_spied.command, c.command);
        }
    }
    // Other results and types, and a text that does not fit, reach no row.
    const int nBefore = g_spied.calls;
    Deliver(0x7530, Relayed(2, 2, 150));
    Deliver(0x7530, Relayed(1, 3, 150));
    // Twenty values stand between the header and the text here. With its terminator a text of 31
    // characters takes 32 bytes and is passed on; one character more drops the whole command, not
    // just the text.
    const std::string extras = "0 0 0 0 0 0 0 0 1 2 3 4 0 0 0 0 0 0 0 0 ";
    Deliver(0x7530, "1 7 4 2 150 0 1 " + extras + std::string(32, 'w') + " ");
    Deliver(0x7530, Relayed(1, 2, 402));  // no row
    EXPECT_EQ(g_spied.calls, nBefore);
    Deliver(0x7530, "1 7 4 2 150 0 1 " + extras + std::string(31, 'w') + " ");  // fits: passed on
    EXPECT_EQ(g_spied.calls, nBefore + 1);
    EXPECT_TRUE(Calls().empty());
    Deliver(0x7530, "96140 ");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"MessageBox " + T("m774")}));
}

TEST_F(ChatHandlersTest, GameStartLoadsTheMapOfAValidIndex) {
    room_fakes::Get().mapNames[2] = "Harbour";
    m_session.room.masterSlot = 1;
    // Set beforehand to show that the start clears it: afterwards the master's slot 1 is the ready
    // one.
    g_RoomSlots[0].ready = 1;
    Deliver(0x7530, Relayed(1, 1, 4, "2 0 0 0 0 0 0 0 "));
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "Highlight 0 0", "Highlight 1 1", "Highlight 9 0", "SetStateImmediate RoomLobby 0",
                           "SetStateImmediate RoomSettingPanel 0", "SetStateImmediate OptionDlg 0",
                           "RunFrame", "HideLevelPanel"}));
    EXPECT_EQ(g_RoomSlots[1].ready, 1);
    EXPECT_EQ(g_RoomSlots[0].ready, 0);
    EXPECT_EQ(m_session.room.mapIndex, 2);
    const std::vector<std::string>& steps = fake::ConsoleSteps();
    // Searched for rather than compared as a list, so other loading steps may come in between.
    EXPECT_NE(std::find(steps.begin(), steps.end(), "PrepareLoadingScreen Harbour"), steps.end());
    EXPECT_NE(std::find(steps.begin(), steps.end(), "StartLoadingThread"), steps.end());

    fake::ResetConsoleSeams();
    session_fakes::Calls().clear();
    // Only index 2 was given a name. The refused start must leave no loading step behind and keep
    // the earlier map index.
    Deliver(0x7530, Relayed(1, 1, 4, "7 0 0 0 0 0 0 0 "));  // no map 7
    EXPECT_TRUE(fake::ConsoleSteps().empty());
    EXPECT_EQ(m_session.room.mapIndex, 2);
}

TEST_F(ChatHandlersTest, GameOverRestoresTheLobbyAndTheRules) {
    CRoomInfo& room = m_session.room;
    struct Case {
        int roomKind;
        int ruleA;
    };
    for (const Case c : {Case{0, 3}, Case{1, 0}}) {
        SCOPED_TRACE(c.roomKind);
        fake::ResetConsoleSeams();
        session_fakes::Calls().clear();
        room.roomKind = c.roomKind;
        // 7 differs from every value expected below, so a field the handler failed to restore
        // would show.
        room.ruleA = 7;
        room.ruleB = 7;
        room.ruleC = 7;
        room.mode = 7;
        room.mapIndex = 7;
        Deliver(0x7530, Relayed(1, 1, 9));
        EXPECT_EQ(Calls(), (std::vector<std::string>{"RoomLobbyAfterGame"}));
        EXPECT_EQ(fake::ConsoleSteps(), (std::vector<std::string>{"ClearGameData", "CharData::Clear"}));
        EXPECT_EQ(room.ruleA, c.ruleA);
        EXPECT_EQ(room.ruleB, 2);
        EXPECT_EQ(room.ruleC, 0);
        EXPECT_EQ(room.mode, 4);
        EXPECT_EQ(room.mapIndex, 0);
    }
}

}  // namespace

namespace {

// Adds what a round needs to the seated room: a loaded level, sides, soldiers in the three seats
// and a weapon to respawn with. Channel type 1 is the one in which a round start asks for a
// respawn.
class RoundCommandTest : public ChatHandlersTest {
protected:
    void SetUp() override {
        ChatHandlersTest::SetUp();
        g_bLevelLoaded = true;
        g_ChannelType = 1;
        m_session.room.playerLimit = 16;
        m_session.ownSlot.profile.playerId = 77;
        g_RoomSlots[0].sideTeam = 0;
        g_RoomSlots[1].sideTeam = 0;
        g_RoomSlots[9].sideTeam = 1;
        for (int i : {0, 1, 9}) lobby_fakes::Get().soldiers[i] = true;
        // Branch 0's equipment: its first weapon is DA02.
        for (CEquipSlot& slot : m_session.equipment[0]) slot = CEquipSlot{};
        m_session.equipment[0][2].used = 1;
        m_session.equipment[0][2].item = g_ItemTable.FindItem("DA02");
        ASSERT_NE(m_session.equipment[0][2].item, nullptr);
        // Empties the log so that the tests can compare it from its first entry.
        session_fakes::Calls().clear();
    }
    // Control point nArea owned by the team, with nSpawns spawns of ids nArea * 100 + i.
    static void Point(int nArea, int nTeam, int nSpawns) {
        room_fakes::SetSpawnPoints(nArea, nSpawns);
        LevelData::ControlPoints[static_cast<std::size_t>(nArea)]->team = nTeam;
    }
};

// Point 0 belongs to the other team and point 1 to the own one, so the request must name a spawn
// of point 1.
TEST_F(RoundCommandTest, RoundStartSendsTheRespawnAtTheOwnTeamsPoint) {
    Point(0, 1, 2);
    Point(1, 0, 3);
    Deliver(0x7530, Relayed(1, 1, 5));
    const std::string sent = Sent();
    const int nWeapon = g_ItemTable.FindItem("DA02")->Index;
    bool bGolden = false;
    // Any of the point's three spawns may be picked, so each of the ids 100 to 102 is accepted.
    for (int id : {100, 101, 102})
        bGolden |= sent == "30000 0 4 2 150 0 0 " + std::to_string(id) + " 0 " + std::to_string(nWeapon) +
                               " 0 0 0 0 0 \n";
    EXPECT_TRUE(bGolden) << sent;
    const std::vector<std::string> calls = Calls();
    ASSERT_GE(calls.size(), 7u);
    EXPECT_EQ(
        std::vector<std::string>(calls.begin(), calls.begin() + 6),
        (std::vector<std::string>{"FreePreview EquipGrid", "SetState EquipGrid 0", "SetState SpawnMapWnd 0",
                                  "ResetGameRound", "HideReadyBanner", "HideTeamRoster"}));
    EXPECT_EQ(calls.back(), "ShowHud 0");
    EXPECT_EQ(room_fakes::Get().chosenArea, 1);  // the own side's point is chosen at the end
}

TEST_F(RoundCommandTest, RoundStartWithoutLinkedSpawnsSendsNothing) {
    // The own team holds the point, but it has no spawn to name in a request.
    Point(0, 0, 0);
    Deliver(0x7530, Relayed(1, 1, 5));
    EXPECT_EQ(Sent(10), "");
    g_bLevelLoaded = false;
    // Now spawns exist and the missing level alone stops the command, before it touches the
    // screens.
    Point(0, 0, 3);
    session_fakes::Calls().clear();
    Deliver(0x7530, Relayed(1, 1, 5));
    EXPECT_EQ(Sent(10), "");
    EXPECT_TRUE(Calls().empty());
}

TEST_F(RoundCommandTest, RoundStartOutsideTheObjectiveChannelClosesTheRound) {
    g_ChannelType = 2;
    // The values are the winner, 1, and then 4 and 6, which land in teamStats 8 and 9.
    Deliver(0x7530, Relayed(1, 1, 5, "1 4 6 0 0 0 0 0 "));
    EXPECT_EQ(m_session.room.teamStats[8], 4);
    EXPECT_EQ(m_session.room.teamStats[9], 6);
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("RoundResult 1 ", 0), 0u);
    EXPECT_NE(calls[0].find(" shown"), std::string::npos);
    EXPECT_EQ(calls[1], "StopLoopingSounds");
    EXPECT_EQ(Sent(10), "");
}

TEST_F(RoundCommandTest, RoundEndWinsOrLosesAndTheLosersDie) {
    struct Case {
        int winner;
        std::string local, banner;
        std::vector<std::string> killed;
    };
    // Slots 0 and 1 are on side 0, slot 9 on side 1. When side 1 wins, slot 0 loses too but is not
    // in the kill list: the own soldier is handled by the "LocalSoldier loss" call.
    const Case cases[] = {{0, "LocalSoldier win", "ReadyBanner win", {"KillSoldier 9"}},
                          {1, "LocalSoldier loss", "ReadyBanner loss", {"KillSoldier 1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winner);
        session_fakes::Calls().clear();
        Deliver(0x7530, Relayed(1, 1, 6, std::to_string(c.winner) + " 0 0 0 0 0 0 0 "));
        EXPECT_EQ(m_session.roundOver, 1);
        std::vector<std::string> calls = Calls();
        ASSERT_EQ(calls.size(), 7u + c.killed.size()) << ::testing::PrintToString(calls);
        EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
                  (std::vector<std::string>{"FreePreview EquipGrid", "SetState EquipGrid 0",
                                            "SetState SpawnMapWnd 0"}));
        EXPECT_EQ(calls[3].rfind("RoundResult " + std::to_string(c.winner) + " ", 0), 0u);
        EXPECT_EQ(calls[4], "StopLoopingSounds");
        EXPECT_EQ(calls[5], c.local);
        EXPECT_EQ(calls[6], c.banner);
        EXPECT_EQ(std::vector<std::string>(calls.begin() + 7, calls.end()), c.killed);
    }
}

}  // namespace
