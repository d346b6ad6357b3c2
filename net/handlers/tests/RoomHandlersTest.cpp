// Creating, joining, observing and leaving rooms, kicks, invitations, members and observers.
#include "engine/services/fake/ConsoleSeamsFake.h"
#include "net/handlers/tests/HandlerFixture.h"
#include "net/session/LoginRecord.h"
#include "net/session/RoomRecords.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A room block: own slot, room number, value, state, master, title, locked, limit, extra, map,
// rules A B C, kind, mode, flag, option B, option flag, option C, clan match id.
std::string RoomBlock(int nOwn, int nState, int nMap = 2, int nMaster = 0, int nKind = 0) {
    // The room number is 12 in every block, which is what the tests compare with. RoomBlock(3, 1)
    // gives "3 12 7 1 0 Title 0 16 0 2 1 2 0 0 4 1 0 0 0 -1 "; the "1 2 0" after the map comes
    // back in the expected ShowRoom call. The result code is not part of the block, so callers put
    // it in front.
    return std::to_string(nOwn) + " 12 7 " + std::to_string(nState) + " " + std::to_string(nMaster) +
           " Title 0 16 0 " + std::to_string(nMap) + " 1 2 0 " + std::to_string(nKind) + " 4 1 0 0 0 -1 ";
}

// A member record: id, player id, slot, ready, team, weapon, flag, branch, health, nickname, mark,
// guild numbers, icons, equipment count, premium, three statistics, exp, unit, seat, addresses.
std::string Member(int nSlot, const std::string& nick, int nReady = 1) {
    return "100 " + std::to_string(200 + nSlot) + " " + std::to_string(nSlot) + " " + std::to_string(nReady) +
           " 0 5 1 2 1000 " + nick + " 0 -1 -1 0 0 3 0 0 0 0 900 -1 -1 167772161 5350 3232235521 6000 ";
}

// Adds to the fixture a named map, an own player and a probe on RunFrame. The probe notes how many
// console steps existed when the frame was drawn, which lets a test check the order of two
// separately recorded logs.
class RoomHandlersTest : public HandlerFixture {
protected:
    void SetUp() override {
        HandlerFixture::SetUp();
        // Only map 2 is given a name here; the join test uses map 9 as the unknown one. The name
        // returns in the console step that MapLoaded looks for.
        room_fakes::Get().mapNames[2] = "Harbour";
        // Exit and invitation lines that carry id 77 therefore concern the own player.
        m_session.ownSlot.profile.playerId = 77;
        m_session.peers.m_nTableSize = 40;  // as the login's join of the host leaves it
        std::snprintf(m_session.ownSlot.profile.nickname, kProfileTextBytes, "me");
        // Draw the frame, and see what the console has run by then.
        room_fakes::Get().onRunFrame = [this] { m_nStepsAtFrame = fake::ConsoleSteps().size(); };
    }
    bool MapLoaded() const {
        const auto& steps = fake::ConsoleSteps();
        return std::find(steps.begin(), steps.end(), "PrepareLoadingScreen Harbour") != steps.end();
    }
    // 99 means that no frame has been drawn yet; zero could not serve, since it is the value the
    // join test expects.
    std::size_t m_nStepsAtFrame = 99;
};

TEST_F(RoomHandlersTest, JoinShowsTheRoomAndLoadsARunningGameAfterOneFrame) {
    struct Case {
        const char* name;
        int state, map, kind;
        bool loads;
        std::vector<std::string> tail;  // the calls after the room is shown
    };
    // State 2 is the running game: it closes the room panels and draws a frame, while state 1
    // stops after the lobby reset. Kind 1 differs only in the argument of ShowHud. The unknown map
    // goes through the same screen calls as a known one, so only MapLoaded tells them apart.
    const Case cases[] = {
        {"waiting room", 1, 2, 0, false, {"ResetRoomLobbyState"}},
        {"running game",
         2,
         2,
         0,
         true,
         {"ResetRoomLobbyState", "SetStateImmediate RoomLobby 0", "SetStateImmediate RoomSettingPanel 0",
          "SetStateImmediate OptionDlg 0", "HideLevelPanel", "RunFrame", "ShowHud 0"}},
        {"running training game",
         2,
         2,
         1,
         true,
         {"ResetRoomLobbyState", "SetStateImmediate RoomLobby 0", "SetStateImmediate RoomSettingPanel 0",
          "SetStateImmediate OptionDlg 0", "HideLevelPanel", "RunFrame", "ShowHud 1"}},
        {"running game of an unknown map",
         2,
         9,
         0,
         false,
         {"ResetRoomLobbyState", "SetStateImmediate RoomLobby 0", "SetStateImmediate RoomSettingPanel 0",
          "SetStateImmediate OptionDlg 0", "HideLevelPanel", "RunFrame", "ShowHud 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both logs and the probe are shared by the cases. Without this reset, an earlier
        // PrepareLoadingScreen step would make MapLoaded true for the unknown map.
        fake::ResetConsoleSeams();
        session_fakes::Calls().clear();
        m_nStepsAtFrame = 99;
        Deliver(0x7310, "1 " + RoomBlock(3, c.state, c.map, 0, c.kind));
        EXPECT_EQ(m_session.ownSlot.roomNumber, 12);
        EXPECT_EQ(m_session.ownSlot.slotIndex, 3);
        EXPECT_EQ(g_RoomSlots[3].slotIndex, 3);
        // The own slot is 3 and the master slot 0, hence MasterMode 0. For the waiting room the
        // last line reads "ShowRoom 0 2 1 2 0 team 0".
        std::vector<std::string> expected = {
            "Highlight 3 0", "MasterMode 0",
            "ShowRoom " + std::to_string(c.kind) + " " + std::to_string(c.map) + " 1 2 0 team 0"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(Calls(), expected);
        EXPECT_EQ(MapLoaded(), c.loads);
        if (c.loads) {
            EXPECT_EQ(m_nStepsAtFrame, 0u) << "the frame is drawn before the map command runs";
        }
    }
}

TEST_F(RoomHandlersTest, JoinRefusalsAndAnOwnSlotOutsideTheSlots) {
    struct Case {
        int opcode;
        std::string line;
        std::vector<std::string> calls;
    };
    // The same code can end differently per command: 94120 shows m17 for both 0x7310 and 0x7320,
    // but only 0x7310 also blinks the room list. Slot 45 lies behind the players (0 to 31) and the
    // observers (32 to 39), so that join is turned down with the general message m19 although its
    // result is 1. A bare 1 is silent for 0x7320, yet brings m19 for 0x7360.
    const Case cases[] = {
        {0x7310, "94030 ", {"HidePasswordBox", "MessageBox " + T("m18"), "RoomListBlink"}},
        {0x7310, "94120 ", {"HidePasswordBox", "MessageBox " + T("m17"), "RoomListBlink"}},
        {0x7310, "99999 ", {"HidePasswordBox", "MessageBox " + T("m19"), "RoomListBlink"}},
        {0x7310, "1 " + RoomBlock(45, 1), {"HidePasswordBox", "MessageBox " + T("m19"), "RoomListBlink"}},
        {0x7320, "1 ", {}},
        {0x7320, "94120 ", {"HidePasswordBox", "MessageBox " + T("m17")}},
        {0x7320, "94060 ", {"HidePasswordBox", "MessageBox " + T("m14")}},
        {0x7360, "94130 ", {"HidePasswordBox", "MessageBox " + T("m978")}},
        {0x7360, "93030 ", {"HidePasswordBox", "MessageBox " + T("m980")}},
        {0x7360, "1 ", {"HidePasswordBox", "MessageBox " + T("m19")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        session_fakes::Calls().clear();
        Deliver(c.opcode, c.line);
        EXPECT_EQ(Calls(), c.calls);
        // Holds for the successful result with slot 45 too: the block must not leave a
        // half-entered room behind.
        EXPECT_EQ(m_session.ownSlot.roomNumber, -1);
        EXPECT_EQ(m_session.room.roomNumber, -1);
    }
}

// The room list points at its pages after a refused join, but not while a reconnect rejoins.
TEST_F(RoomHandlersTest, ARefusedJoinBlinksTheRoomListOnlyWithoutAReconnectKey) {
    // The login record is global, so it is put back at the end for the tests that follow.
    const CLoginRecord saved = g_LoginRecord;
    // Only -1 stands for no key; 0 counts as a key and suppresses the blink just as 77 does.
    for (const int64_t nKey : {int64_t{-1}, int64_t{0}, int64_t{77}}) {
        SCOPED_TRACE(nKey);
        g_LoginRecord.reconnectKey = nKey;
        session_fakes::Calls().clear();
        Deliver(0x7310, "94030 ");
        const std::vector<std::string> calls = Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "RoomListBlink"), nKey == -1 ? 1 : 0);
    }
    g_LoginRecord = saved;
}

TEST_F(RoomHandlersTest, CreateTakesTheRoomAsMasterOrShowsTheFailure) {
    m_session.premiumFlag = 1;
    // Own slot and master slot are both 0, which gives MasterMode 1. Unlike after a join, ShowRoom
    // carries "keep" and the highlight comes last.
    Deliver(0x7300, "1 " + RoomBlock(0, 1));
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"MasterMode 1", "ShowRoom 0 2 1 2 0 team 0 keep", "Highlight 0 0"}));
    EXPECT_EQ(g_RoomSlots[0].premium, 1);
    EXPECT_STREQ(m_session.room.title, "Title");
    struct Case {
        int result;
        const char* id;
    };
    // The failures follow the successful creation with no reset of the session between them, so
    // the own room number has to be -1 even then. A code without a text of its own, here 90000,
    // shows no box but still brings back the lists.
    for (const Case c :
         {Case{92010, "m977"}, Case{93090, "m975"}, Case{94060, "m976"}, Case{90000, nullptr}}) {
        SCOPED_TRACE(c.result);
        session_fakes::Calls().clear();
        Deliver(0x7300, std::to_string(c.result) + " ");
        std::vector<std::string> expected;
        if (c.id != nullptr) expected.push_back("MessageBox " + T(c.id));
        expected.push_back("ShowRoomAndUserLists");
        EXPECT_EQ(Calls(), expected);
        EXPECT_EQ(m_session.ownSlot.roomNumber, -1);
    }
}

TEST_F(RoomHandlersTest, MembersFillTheirSlotsAndOutsideIndexesAreSkipped) {
    Deliver(0x7310, "1 " + RoomBlock(0, 1));
    session_fakes::Calls().clear();
    // The record for index 32 stands in the middle on purpose: bob is read correctly only if the
    // skipped record is consumed to its last field. Index 32 would be observer entry 0, and a
    // member line must not fill that either.
    Deliver(0x7500, "3 " + Member(5, "alice") + Member(32, "watcher") + Member(9, "bob", 0));
    EXPECT_STREQ(g_RoomSlots[5].profile.nickname, "alice");
    EXPECT_EQ(g_RoomSlots[5].profile.playerId, 205);
    EXPECT_EQ(g_RoomSlots[5].roundStats.ridingUnit, -1);
    EXPECT_EQ(g_RoomSlots[5].exp, 900);
    EXPECT_EQ(winsock::ntohl(g_RoomSlots[5].peer.publicAddress.sin_addr.s_addr), 167772161u);
    EXPECT_EQ(winsock::ntohs(g_RoomSlots[5].peer.privateAddress.sin_port), 6000);
    // Compares pointers: the peer table refers to the info inside the room slot and holds no copy,
    // so a change to the slot's addresses is seen through the table as well.
    EXPECT_EQ(m_session.peers.GetPeer(5), &g_RoomSlots[5].peer);
    EXPECT_TRUE(m_session.peers.IsPeer(205, 5));
    EXPECT_STREQ(g_RoomSlots[9].profile.nickname, "bob");
    for (const CRoomPlayerSlot& o : g_ObserverSlots) EXPECT_STRNE(o.profile.nickname, "watcher");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Highlight 0 0", "Highlight 5 1", "Highlight 9 0"}));
}

TEST_F(RoomHandlersTest, ObserversUseTheEntriesBehindThePlayers) {
    Deliver(0x7310, "1 " + RoomBlock(0, 1));
    // After the result come 1 for entering, the observer entry, the player id and the two
    // addresses. Entries count from 0 behind the 32 player slots, so entry 3 is index 35 in the
    // peer table.
    Deliver(0x7501, "1 1 3 300 167772161 5350 3232235521 6000 ");
    EXPECT_EQ(g_ObserverSlots[3].slotIndex, 35);
    EXPECT_TRUE(m_session.peers.IsPeer(300, 35));
    Deliver(0x7501, "1 1 8 301 1 2 3 4 ");  // entry 40: none
    // Adding 32 to -40 still gives a negative index, -8, so a check of the upper bound alone would
    // let it through.
    Deliver(0x7501, "1 1 -40 302 1 2 3 4 ");
    EXPECT_FALSE(m_session.peers.IsPeer(301, 40));
    // With 0 in the second field the observer leaves; the line then ends after the id, without
    // addresses.
    Deliver(0x7501, "1 0 3 300 ");
    EXPECT_EQ(g_ObserverSlots[3].slotIndex, -1);
    EXPECT_EQ(m_session.peers.GetPeer(35), nullptr);
}

TEST_F(RoomHandlersTest, AnotherPlayersExitThatMakesUsMasterSwitchesMasterModeOn) {
    Deliver(0x7310, "1 " + RoomBlock(3, 1, 2, 0));
    Deliver(0x7500, "1 " + Member(0, "boss"));
    session_fakes::Calls().clear();
    // Player 200 leaves slot 0 and the fifth field names slot 3, our own, as the new master. The
    // chat line uses the nickname "me" from SetUp.
    Deliver(0x7340, "1 200 0 0 3 0 0 ");
    EXPECT_EQ(m_session.room.masterSlot, 3);
    EXPECT_EQ(g_RoomSlots[0].slotIndex, -1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"RemoveMines 0", "ChatLine 0 255 0 me" + T("m891"),
                                                 "DeleteSoldier 0", "MasterMode 1"}));
    session_fakes::Calls().clear();
    // MasterMode 1 is sent again although nothing changed; only the chat line depends on a change
    // of master. Slot 7 was never filled here, and its mines and soldier are removed all the same.
    Deliver(0x7340, "1 201 7 0 3 0 0 ");  // the master stays: no line
    EXPECT_EQ(Calls(), (std::vector<std::string>{"RemoveMines 7", "DeleteSoldier 7", "MasterMode 1"}));
}

TEST_F(RoomHandlersTest, OwnExitLeavesTheRoomAndKeepsTheMoney) {
    Deliver(0x7310, "1 " + RoomBlock(3, 2));
    m_session.roundRunning = 1;
    // Joining with state 2 has already logged map loading steps, which would otherwise mix with
    // those of the exit.
    fake::ResetConsoleSeams();
    session_fakes::Calls().clear();
    // The id 77 makes this the own exit. The last two fields are the new experience and money;
    // 98765432109 does not fit into 32 bits, so a narrower read would show. Both values must
    // survive in the own slot while room slot 3 is emptied.
    Deliver(0x7340, "1 77 3 0 0 4200 98765432109 ");
    EXPECT_EQ(m_session.ownSlot.roomNumber, -1);
    EXPECT_EQ(m_session.room.roomNumber, -1);
    EXPECT_EQ(g_RoomSlots[3].slotIndex, -1);
    EXPECT_EQ(m_session.ownSlot.exp, 4200);
    EXPECT_EQ(m_session.ownSlot.ridoz, 98765432109LL);
    EXPECT_EQ(m_session.roundRunning, 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ClearMines", "LeaveRoomAsPlayer", "ClearCameraShake"}));
    EXPECT_EQ(fake::ConsoleSteps(), (std::vector<std::string>{"ClearGameData", "CharData::Clear"}));
}

TEST_F(RoomHandlersTest, KicksAndObservingEntries) {
    // The second 1 means entering as an observer, and the room block follows it. Own slot 33 is
    // observer entry 1, since 33 - 32 = 1.
    Deliver(0x7330, "1 1 " + RoomBlock(33, 1));
    EXPECT_EQ(m_session.observer, 1);
    EXPECT_EQ(g_ObserverSlots[1].slotIndex, 33);
    session_fakes::Calls().clear();
    Deliver(0x7341, "1 5 ");  // someone else
    Deliver(0x7341, "1 45 ");
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Sent(5), "");
    // The kick names our own slot, so the client shows m20 and sends 29504, which is 0x7340, the
    // exit command. The kick by itself does not take the client out of the room as far as the
    // expected calls show.
    Deliver(0x7341, "1 33 ");
    EXPECT_EQ(Sent(), "29504 \n");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"MessageBox " + T("m20")}));

    session_fakes::Calls().clear();
    // A 0 in the second field ends observing, and no room block follows.
    Deliver(0x7330, "1 0 ");
    EXPECT_EQ(m_session.observer, 0);
    EXPECT_EQ(m_session.ownSlot.roomNumber, -1);
    EXPECT_EQ(g_ObserverSlots[1].slotIndex, -1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"LeaveRoomAsObserver"}));
}

TEST_F(RoomHandlersTest, InvitationsAreShownOnlyWhenTheScreensAllow) {
    // The password holds the control byte 0x1D in its middle. The escape ends before the "w",
    // which is no hex digit, so the literal needs no split. The expected call shows the sender and
    // room 12, but not the password.
    const std::string invitation = "1 0 1 2 88 host 0 -1 -1 guild 0 0 100 note 12 pass\x1Dword ";
    Deliver(0x7350, invitation);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Invitation " + T("m875") + " 0 12|host" + T("m22")}));
    session_fakes::Calls().clear();
    lobby_fakes::Get().invitationAllowed = false;  // e.g. the room creation screen is open
    Deliver(0x7350, invitation);
    EXPECT_TRUE(Calls().empty());
    // Invitations are still disallowed at this point, yet the line with 1 in its second field
    // brings up its message box: the screen check holds back only the invitation itself.
    Deliver(0x7350, "1 1 1 2 77 me 0 -1 -1 guild 0 0 100 note 12 NULL ");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"MessageBox " + T("m21")}));
    session_fakes::Calls().clear();
    // The same 93020 is sent in both modes, so the silence comes from offlineMode and not from an
    // unknown code.
    m_session.offlineMode = 1;
    Deliver(0x7350, "93020 ");
    EXPECT_TRUE(Calls().empty());
    m_session.offlineMode = 0;
    Deliver(0x7350, "93020 ");
    Deliver(0x7350, "93030 ");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"MessageBox " + T("m24"), "MessageBox " + T("m23")}));
}

}  // namespace
