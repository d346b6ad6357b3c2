// The room settings panel on the recording renderer, with a real session whose lobby connection
// reaches a loopback server: the allowed-map search, the master's arrows as the server receives
// them, the rows and lists by channel type and game mode, the room's lines, leaving the room, the
// network's answers into the panel, and frames drawn after the session went away.
#include <kv/testing/FakeClock.h>
#include <kv/testing/LoopbackPeers.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/RoomScreens.h"
#include "net/services/CommandServices.h"
#include "net/services/LobbyScreens.h"
#include "net/services/RoomDialogs.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "screens/lobby/RoomLobbyDlg.h"
#include "screens/lobby/RoomSettingPanel.h"
#include "screens/lobby/RoomSettingSteps.h"
#include "screens/lobby/tests/LobbyTestSupport.h"
#include "ui/console/Console.h"
#include "ui/panels/tests/ChatTestSupport.h"

namespace {

using Lines = std::vector<std::string>;

// The six maps of the shipped list: kind numbers 0, 1, 2, 0, 3, 3 and sizes 24, 24, 24, 16, 8, 8.
std::vector<MapRecord> ShippedMaps() {
    // The position in this list, not the kind number, is the map index that the panel keeps and
    // command 51 carries. The searches and picture cells expected further down are tied to this
    // order, so a moved entry changes their results.
    return {{0, "Montana", 24}, {1, "Havana", 24}, {2, "Ohara", 24},
            {0, "Ravello", 16}, {3, "MARIEN", 8},  {3, "Velruf", 8}};
}

// The setting command as the lobby server reads it: slot, room, type 2, the command, flag 1, not
// extended, the value and seven zero reserves.
std::string SettingLine(int nSlot, int nRoom, int nCommand, int nValue) {
    // The comparison is on the exact text, including the blank before the line end. For example
    // slot 3, room 17, command 51 and value 1 give "30000 3 17 2 51 1 0 1 0 0 0 0 0 0 0 \n"; 30000
    // is 0x7530 in decimal.
    return "30000 " + std::to_string(nSlot) + " " + std::to_string(nRoom) + " 2 " + std::to_string(nCommand) +
           " 1 0 " + std::to_string(nValue) + " 0 0 0 0 0 0 0 \n";
}

// The own slot and the room have different numbers, so a line that swaps the two fields fails the
// comparison.
constexpr int kOwnSlot = 3;
constexpr int kRoom = 17;

// Fixture with a hidden panel and a session whose lobby connection ends in a stream the test
// reads. A case sets the channel type and the room's values, clicks through OnCommand, then
// compares the lines from Sent() and the panel's indices. Nothing answers the requests here, so an
// index that moves was moved by the panel itself or by the test.
class RoomSettingPanelTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the rest builds on it.
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(chat_test::LoadEnglishTexts());
        m_savedMaps = g_MapList;
        g_MapList = ShippedMaps();
        // The starting channel type; cases about type 1 or 3 set their own. With type 2 the round
        // arrows send nothing.
        g_ChannelType = 2;
        ASSERT_EQ(m_panel.Create(&m_renderer), 1);
        // Cases start hidden without a fade. Those that need the lists and rows of a shown panel
        // call SetState themselves after choosing channel type and game mode.
        m_panel.SetStateImmediate(CGUIWindow::kStateHidden);
        g_pRoomSettingPanel = &m_panel;

        ASSERT_TRUE(m_server.IsListening());
        ASSERT_TRUE(m_session.lobby.Open("127.0.0.1", static_cast<short>(m_server.Port())));
        // The accept takes the connection that the Open above has just made, so the two cannot
        // change places.
        m_lobby = m_server.Accept();
        ASSERT_TRUE(m_lobby.IsOpen());
        m_session.SetRoom(kRoom, kOwnSlot, 0);
        m_session.room.roomKind = 0;  // the game mode
        m_session.room.optionB = 0;   // the room kind
        g_pClientSession = &m_session;
    }
    void TearDown() override {
        // These globals point at members of the fixture or at objects of a single case. They are
        // cleared here so that nothing in a later test reaches an object that is gone.
        g_pClientSession = nullptr;
        g_pRoomSettingPanel = nullptr;
        g_pRoomLobbyDlg = nullptr;
        g_pConsole = nullptr;
        g_ChannelType = -1;
        g_MapList = m_savedMaps;
        LobbyBoxFixture::TearDown();
    }

    // Reading consumes: a second call returns only what was sent since the first. That is why a
    // check for no lines can directly follow a check for some.
    Lines Sent() { return chat_test::ReceivedLines(m_session, m_lobby); }
    // Goes straight to the panel's command handler, so neither the hidden state nor a disabled
    // arrow holds the click back. The handler must return 0 even when it decides to send nothing.
    void Click(int nId) { EXPECT_EQ(m_panel.OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0), 0); }
    // The room lobby beside the panel, whose header bar the panel's layout switches; it starts with
    // the bar in the state the case names, so a switch the panel leaves out shows.
    void AttachLobby(bool bHeaderBar) {
        ASSERT_EQ(m_roomLobby.Create(&m_renderer), 1);
        m_roomLobby.ShowHeaderBar(bHeaderBar);
        ASSERT_EQ(m_roomLobby.IsHeaderBarShown(), bHeaderBar);
        g_pRoomLobbyDlg = &m_roomLobby;
    }
    static std::string Text(const char* szId) { return GetScriptString(szId); }

    CRoomSettingPanel m_panel;
    CRoomLobbyDlg m_roomLobby;
    std::vector<MapRecord> m_savedMaps;
    platform::testing::FakeClock m_clock;
    platform::testing::CTestTcpServer m_server;
    platform::testing::CTestStream m_lobby;
    // Declared after the server and the accepted stream, so it is destroyed before them and its
    // connection closes while the other end still exists.
    CClientSession m_session;
};

// ---- the allowed maps ----

struct MapWalk {
    const char* szWhat;
    std::vector<MapRecord> maps;
    // The first two are the room kind and the game mode. In the table nDrawn makes a difference
    // only for kind 3 with mode 1, where 8 and 9 lead to different positions.
    int nRoomKind, nGameMode, nDrawn, nFrom, nStep;
    std::vector<int> expected;  // the positions found one after the other; -1: none
};

// Walks the search by feeding each position found into the next call, which tests skipping,
// wrapping and the end in one list. With kind 0 from position 0 it finds 1, passes over 2 to find
// 3, then passes over 4 and 5 and wraps to 0.
TEST(RoomSettingMapSearch, WalksTheAllowedEntriesAndEndsWhenThereAreNone) {
    const std::vector<MapRecord> six = ShippedMaps();
    const std::vector<MapRecord> one = {{0, "Montana", 24}};
    // An index outside the list is first brought to an end and then tested there. From 45
    // backwards with kind 1 that end is position 0, which is not allowed, so the search wraps to 5
    // and goes down to 2. From -1 backwards with kind 0 it begins at 5 and stops at 3.
    const MapWalk walks[] = {
        {"kind 0 forwards skips kinds 2 and 3 and wraps", six, 0, 0, 0, 0, 1, {1, 3, 0, 1}},
        {"kind 0 backwards wraps the other way", six, 0, 0, 0, 0, -1, {3, 1, 0, 3}},
        {"kind 1 cycles its two maps", six, 1, 0, 0, 0, 1, {1, 2, 1, 2}},
        {"kind 1 backwards", six, 1, 0, 0, 0, -1, {2, 1, 2}},
        {"kind 3, mode 0: small maps of kind 3", six, 3, 0, 0, 0, 1, {4, 5, 4}},
        {"kind 3, mode 1, 8 players: every map of kind 3", six, 3, 1, 8, 0, 1, {4, 5, 4}},
        {"kind 3, mode 1, 9 players: positions 1 and 5", six, 3, 1, 9, 0, 1, {1, 5, 1}},
        {"kind 3, mode 1, 9 players backwards", six, 3, 1, 9, 0, -1, {5, 1, 5}},
        {"kind 2 allows nothing", six, 2, 0, 0, 0, 1, {-1}},
        {"kind 7 allows nothing", six, 7, 1, 0, 3, -1, {-1}},
        {"kind 3 with mode 5 allows nothing", six, 3, 5, 0, 0, 1, {-1}},
        {"an empty list", {}, 0, 0, 0, 0, 1, {-1}},
        {"a list of one entry", one, 0, 0, 0, 0, 1, {0, 0}},
        {"a list of one entry backwards", one, 0, 0, 0, 0, -1, {0}},
        {"from -1 forwards", six, 0, 0, 0, -1, 1, {0}},
        {"from -1 backwards: below the first is the last", six, 0, 0, 0, -1, -1, {3}},
        {"from past the list forwards", six, 0, 0, 0, 6, 1, {0}},
        {"from 29 backwards: still past the list, so the first", six, 0, 0, 0, 29, -1, {0}},
        {"from 45 backwards: the first, then on from the last", six, 1, 0, 0, 45, -1, {2}},
        {"from the largest index forwards, without overflow", six, 0, 0, 0, INT_MAX, 1, {0}},
        {"from the smallest index backwards, without overflow", six, 0, 0, 0, INT_MIN, -1, {3}},
        {"a step other than one finds nothing", six, 0, 0, 0, 0, 2, {-1}},
    };
    for (const MapWalk& w : walks) {
        std::vector<int> found;
        int nAt = w.nFrom;
        for (std::size_t i = 0; i < w.expected.size(); ++i) {
            nAt = CRoomSettingPanel::FindAllowedMap(w.maps, nAt, w.nStep, w.nRoomKind, w.nGameMode, w.nDrawn);
            found.push_back(nAt);
            // A failed search must not become the next start: -1 is a valid start that leads to
            // the first or last allowed map, so the walk would go on after its end.
            if (nAt < 0) break;
        }
        EXPECT_EQ(found, w.expected) << w.szWhat;
    }
    // The table's last row: positions 6 and 10 would be allowed but do not exist.
    EXPECT_FALSE(CRoomSettingPanel::IsMapAllowed(six, 6, 3, 1, 9));
    // Position -1 has no entry either, so the range has to be checked at both ends before an entry
    // is read.
    EXPECT_FALSE(CRoomSettingPanel::IsMapAllowed(six, -1, 0, 0, 0));
}

// ---- the master's arrows ----

TEST_F(RoomSettingPanelTest, TheMapArrowsSendTheNextAllowedMapAndLeaveTheIndex) {
    m_panel.m_nMapIndex = 0;
    Click(CRoomSettingPanel::kNextMapId);
    Click(CRoomSettingPanel::kPrevMapId);
    // Both clicks start from index 0: forwards gives 1, backwards wraps past 5 and 4 to 3. Had the
    // first click moved the index to 1, the second would have sent 0.
    EXPECT_EQ(Sent(), (Lines{SettingLine(kOwnSlot, kRoom, 51, 1), SettingLine(kOwnSlot, kRoom, 51, 3)}));
    EXPECT_EQ(m_panel.m_nMapIndex, 0) << "the relayed command moves the index, not the arrow";

    // A room kind without maps, and a list of none, send nothing.
    for (int nKind : {2, 7}) {
        m_session.room.optionB = nKind;
        Click(CRoomSettingPanel::kNextMapId);
        Click(CRoomSettingPanel::kPrevMapId);
    }
    m_session.room.optionB = 3;
    // Room kind 3 does have maps, but none for game mode 5, so here the mode alone stops the
    // arrow.
    m_session.room.roomKind = 5;
    Click(CRoomSettingPanel::kNextMapId);
    m_session.room.optionB = 0;
    g_MapList.clear();
    Click(CRoomSettingPanel::kNextMapId);
    EXPECT_EQ(Sent(), Lines{});

    // From an index the server sent outside the list, the search starts over at an end.
    g_MapList = ShippedMaps();
    // The step must not be added to this value unchecked, as the sum would overflow an int. The
    // search starts at the first entry, which kind 0 allows, hence the 0 sent.
    m_panel.m_nMapIndex = INT_MAX;
    Click(CRoomSettingPanel::kNextMapId);
    EXPECT_EQ(Sent(), Lines{SettingLine(kOwnSlot, kRoom, 51, 0)});
}

// An arrow works out the new index from the panel's, writes it to the room record's ruleB and
// sends it with command 55. The panel's own index stays as it was.
TEST_F(RoomSettingPanelTest, TheKillLimitArrowsWrapWriteTheRoomFirstAndActOnlyInModesOneAndTwo) {
    ASSERT_EQ(m_panel.GetKillLimitList().size(), 6u);
    struct Case {
        int nMode, nIndex, nId;
        int nSent;  // -1: nothing
    };
    // The list has six entries, so valid indices are 0 to 5. From 99 forwards the result is 0 and
    // backwards it is 5, the last entry; the map search differs there, as 29 backwards gives its
    // first entry. From -7 forwards the result is still below zero and becomes 5.
    const Case cases[] = {
        {1, 5, CRoomSettingPanel::kNextKillLimitId, 0},  {1, 0, CRoomSettingPanel::kPrevKillLimitId, 5},
        {2, 2, CRoomSettingPanel::kNextKillLimitId, 3},  {2, 2, CRoomSettingPanel::kPrevKillLimitId, 1},
        {1, 99, CRoomSettingPanel::kNextKillLimitId, 0}, {1, 99, CRoomSettingPanel::kPrevKillLimitId, 5},
        {1, -7, CRoomSettingPanel::kNextKillLimitId, 5}, {0, 2, CRoomSettingPanel::kNextKillLimitId, -1},
        {3, 2, CRoomSettingPanel::kPrevKillLimitId, -1}, {-3, 2, CRoomSettingPanel::kNextKillLimitId, -1},
    };
    for (const Case& c : cases) {
        m_panel.m_nModeIndex = c.nMode;
        m_panel.m_nKillLimitIndex = c.nIndex;
        // 42 is no index of the list, so it shows whether an arrow that sends nothing has written
        // to the record all the same.
        m_session.room.ruleB = 42;
        Click(c.nId);
        const Lines expected = c.nSent < 0 ? Lines{} : Lines{SettingLine(kOwnSlot, kRoom, 55, c.nSent)};
        EXPECT_EQ(Sent(), expected) << c.nMode << " " << c.nIndex << " " << c.nId;
        EXPECT_EQ(m_session.room.ruleB, c.nSent < 0 ? 42 : c.nSent) << "the room record holds the new index";
        EXPECT_EQ(m_panel.m_nKillLimitIndex, c.nIndex);
    }
    // An empty list (channel type 1 in another game mode) has no index to send.
    g_ChannelType = 1;
    // Channel type and game mode must be set before SetState, which chooses the lists from them.
    m_session.room.roomKind = 4;
    (void)m_panel.SetState(CGUIWindow::kStateShown);
    ASSERT_TRUE(m_panel.GetKillLimitList().empty());
    // Set after SetState, which picks a mode index of its own. With mode 1 the arrows would act,
    // so only the empty list keeps them from sending.
    m_panel.m_nModeIndex = 1;
    Click(CRoomSettingPanel::kNextKillLimitId);
    Click(CRoomSettingPanel::kPrevKillLimitId);
    EXPECT_EQ(Sent(), Lines{});
}

TEST_F(RoomSettingPanelTest, TheRoundArrowsActInChannelTypeOneWithGameModeZeroOnly) {
    ASSERT_EQ(m_panel.GetRoundList().size(), 5u);
    // Set without a SetState call: the arrows look at the channel type at the moment of the click.
    g_ChannelType = 1;
    m_panel.m_nRoundIndex = 4;
    Click(CRoomSettingPanel::kNextRoundId);
    m_panel.m_nRoundIndex = 0;
    Click(CRoomSettingPanel::kPrevRoundId);
    m_panel.m_nRoundIndex = 2;
    Click(CRoomSettingPanel::kNextRoundId);
    // The five entries wrap at both ends: 4 forwards gives 0, 0 backwards gives 4, and 2 forwards
    // gives 3.
    EXPECT_EQ(Sent(), (Lines{SettingLine(kOwnSlot, kRoom, 53, 0), SettingLine(kOwnSlot, kRoom, 53, 4),
                             SettingLine(kOwnSlot, kRoom, 53, 3)}));
    EXPECT_EQ(m_panel.m_nRoundIndex, 2);

    m_session.room.roomKind = 1;
    Click(CRoomSettingPanel::kNextRoundId);
    // Game mode 0 is restored before the channel type changes, so each of the two conditions is
    // seen to fail alone.
    m_session.room.roomKind = 0;
    g_ChannelType = 2;
    Click(CRoomSettingPanel::kNextRoundId);
    // The mode and time arrows never send.
    for (int nId : {712, 713, 718, 719}) Click(nId);
    EXPECT_EQ(Sent(), Lines{});
}

TEST_F(RoomSettingPanelTest, WithoutASessionNoArrowAndNotTheCloseButtonSendsAnything) {
    // With type 1, game mode 0 and mode index 1 the map, kill-limit and round arrows would all
    // send, so the missing session is the only thing that stops them.
    g_ChannelType = 1;
    m_panel.m_nModeIndex = 1;
    g_pClientSession = nullptr;
    for (int nId = CRoomSettingPanel::kPrevMapId; nId <= CRoomSettingPanel::kNextTimeId; ++nId) Click(nId);
    Click(CBaseDlg::kCloseButtonId);
    EXPECT_EQ(Sent(), Lines{});
    // The session object still exists although the global is null, so its record can be checked
    // for a stray write; 2 is the value it had before the clicks.
    EXPECT_EQ(m_session.room.ruleB, 2) << "nothing written either";
}

// ---- leaving the room ----

TEST_F(RoomSettingPanelTest, TheCloseButtonLeavesAsAnObserverOrAsAPlayer) {
    CConsole console;
    g_pConsole = &console;
    // Slot 33 takes the observer's way out, request 29488 (0x7330) with the room number. The own
    // slot 3 takes the player's, request 29504 (0x7340) without fields.
    m_session.ownSlot.slotIndex = 33;
    Click(CBaseDlg::kCloseButtonId);
    m_session.ownSlot.slotIndex = kOwnSlot;
    Click(CBaseDlg::kCloseButtonId);
    EXPECT_EQ(Sent(), (Lines{"29488 0 " + std::to_string(kRoom) + " NULL \n", "29504 \n"}));
    EXPECT_EQ(console.GetLineCount(), 0);

    // The exit request cannot go out: the console says so, and the panel stays.
    m_session.lobby.Close();
    // Closing the connection first makes the send fail, which is what leads to the console line;
    // the two successful exits above wrote none.
    Click(CBaseDlg::kCloseButtonId);
    ASSERT_EQ(console.GetLineCount(), 1);
    EXPECT_STREQ(console.GetLine(0), "ExitRoom error");
}

// ---- lists, rows and indices ----

TEST_F(RoomSettingPanelTest, ChannelTypeOneGameModeOnePutsTheShortKillLimitsInTheRoundRowsPlace) {
    g_ChannelType = 1;
    m_session.room.roomKind = 1;
    ASSERT_NO_FATAL_FAILURE(AttachLobby(false));
    (void)m_panel.SetState(CGUIWindow::kStateShown);
    EXPECT_EQ(m_panel.GetModeList(), (std::vector<std::string>{Text("m181_3"), Text("m951_1")}));
    EXPECT_EQ(m_panel.m_nModeIndex, 0);
    EXPECT_EQ(m_panel.GetKillLimitLabel().IsVisible(), 0) << "SetState hides the kill-limit row";
    // SetState fills the lists, but the rows are placed and shown by the frame. Before this call
    // the kill-limit row is still hidden.
    Frame();
    CRectangle rc;
    ASSERT_EQ(m_panel.GetKillLimitLabel().GetRect(&rc), 1);
    EXPECT_EQ(rc.left, 23);
    // 442 is the upper row place and 505 the lower one. The box lies 22 below its label and the
    // arrow 28 below, so here they are at 464 and 470.
    EXPECT_EQ(rc.top, 442);
    ASSERT_EQ(m_panel.GetKillLimitBox().GetRect(&rc), 1);
    EXPECT_EQ(rc.top, 464);
    ASSERT_EQ(m_panel.GetArrow(CRoomSettingPanel::kNextKillLimitId)->GetRect(&rc), 1);
    EXPECT_EQ(rc.left, 160);
    EXPECT_EQ(rc.top, 470);
    EXPECT_EQ(m_panel.GetKillLimitLabel().IsVisible(), 1);
    EXPECT_EQ(m_panel.GetArrow(CRoomSettingPanel::kPrevKillLimitId)->IsVisible(), 1);
    const std::string unit = Text("m701");
    EXPECT_EQ(m_panel.GetKillLimitList(),
              (std::vector<std::string>{"10" + unit, "15" + unit, "20" + unit, "25" + unit, "30" + unit}));
    EXPECT_EQ(m_panel.GetRoundLabel().IsVisible(), 0);
    EXPECT_EQ(m_panel.GetRoundBox().IsVisible(), 0);
    EXPECT_EQ(m_panel.GetArrow(CRoomSettingPanel::kNextRoundId)->IsVisible(), 0);
    EXPECT_TRUE(m_roomLobby.IsHeaderBarShown()) << "the lobby shows its header bar";

    // Game mode 0: the kill-limit row goes down and away, the round row comes back.
    m_session.room.roomKind = 0;
    // No SetState between the two layouts: the frame alone notices the new game mode, moves the
    // rows and goes from the five short limits back to six.
    Frame();
    ASSERT_EQ(m_panel.GetKillLimitLabel().GetRect(&rc), 1);
    EXPECT_EQ(rc.top, 505);
    EXPECT_EQ(m_panel.GetKillLimitLabel().IsVisible(), 0);
    EXPECT_EQ(m_panel.GetKillLimitList().size(), 6u);
    EXPECT_EQ(m_panel.GetRoundLabel().IsVisible(), 1);
    EXPECT_EQ(m_panel.GetArrow(CRoomSettingPanel::kPrevRoundId)->IsVisible(), 1);
    EXPECT_FALSE(m_roomLobby.IsHeaderBarShown()) << "the lobby shows its team headers";
}

TEST_F(RoomSettingPanelTest, OtherChannelTypesKeepTheKillLimitRowHighAndTheRoundRowHiddenEvenWhileHidden) {
    g_ChannelType = 3;
    // Starts with the header bar on, the opposite of what is expected, so the check below fails if
    // the hidden panel's frame does not switch it.
    ASSERT_NO_FATAL_FAILURE(AttachLobby(true));
    ASSERT_EQ(m_panel.IsVisible(), 0);
    Frame();
    CRectangle rc;
    ASSERT_EQ(m_panel.GetKillLimitLabel().GetRect(&rc), 1);
    EXPECT_EQ(rc.top, 442);
    EXPECT_EQ(m_panel.GetRoundLabel().IsVisible(), 0);
    EXPECT_FALSE(m_roomLobby.IsHeaderBarShown()) << "the hidden panel's frame gives the lobby its team headers";

    // Shown, the mode index decides the kill-limit row: 2 and 4 show it, 3 hides it.
    (void)m_panel.SetState(CGUIWindow::kStateShown);
    EXPECT_EQ(m_panel.m_nModeIndex, 2);
    EXPECT_EQ(m_panel.GetModeList().size(), 3u);
    // The order matters, as indices 0 and 1 are expected to keep what the step before them left: 0
    // follows 4 and stays shown, 1 follows 3 and stays hidden. Sorting the pairs would change the
    // expected values.
    for (const auto& [nMode, nShown] : {std::pair{3, 0}, std::pair{4, 1}, std::pair{0, 1}, std::pair{3, 0},
                                        std::pair{1, 0}, std::pair{2, 1}}) {
        m_panel.m_nModeIndex = nMode;
        Frame();
        EXPECT_EQ(m_panel.GetKillLimitLabel().IsVisible(), nShown) << nMode;
        EXPECT_EQ(m_panel.GetArrow(CRoomSettingPanel::kNextKillLimitId)->IsVisible(), nShown) << nMode;
    }
    EXPECT_EQ(m_panel.GetTimeLabel().IsVisible(), 0);
    EXPECT_EQ(m_panel.GetTimeBox().IsVisible(), 0);
}

// Hiding cuts the mode list to one text and selects it. ResetSelection sets map, round and time
// the same way in all cases, while mode and kill limit depend on channel type, game mode and
// session.
TEST_F(RoomSettingPanelTest, SetStateAndResetSelectionFollowTheChannelTypeAndGameMode) {
    (void)m_panel.SetState(CGUIWindow::kStateHidden);
    EXPECT_EQ(m_panel.GetModeList(), std::vector<std::string>{Text("m181")});
    EXPECT_EQ(m_panel.m_nModeIndex, 0);

    struct Case {
        int nChannel, nGameMode;
        bool bSession;
        int nMode, nKill;  // expected after ResetSelection from mode 7, kill limit 9
    };
    // Type 1 needs a session: game mode 0 sets only the mode index, game mode 1 sets mode 1 and
    // kill limit 2, and mode 5 or no session leaves 7 and 9 alone. The other channel types get 2
    // and 4, even without a session.
    const Case cases[] = {
        {1, 0, true, 0, 9}, {1, 1, true, 1, 2}, {1, 5, true, 7, 9},   {1, 0, false, 7, 9},
        {2, 0, true, 2, 4}, {3, 1, true, 2, 4}, {-1, 0, false, 2, 4}, {7, 1, true, 2, 4},
    };
    for (const Case& c : cases) {
        g_ChannelType = c.nChannel;
        m_session.room.roomKind = c.nGameMode;
        // A marker that only type 1 with game mode 1 and a session may clear to 0.
        m_session.ownSlot.roundStats.value5 = 6;
        g_pClientSession = c.bSession ? &m_session : nullptr;
        // The starting values differ from the ones the reset gives (map 0, round 2, time 0), so a
        // field that it skips is noticed.
        m_panel.m_nMapIndex = 5;
        m_panel.m_nModeIndex = 7;
        m_panel.m_nKillLimitIndex = 9;
        m_panel.m_nRoundIndex = 1;
        m_panel.m_nTimeIndex = 3;
        m_panel.ResetSelection();
        EXPECT_EQ(m_panel.m_nMapIndex, 0) << c.nChannel << " " << c.nGameMode;
        EXPECT_EQ(m_panel.m_nModeIndex, c.nMode) << c.nChannel << " " << c.nGameMode;
        EXPECT_EQ(m_panel.m_nKillLimitIndex, c.nKill) << c.nChannel << " " << c.nGameMode;
        EXPECT_EQ(m_panel.m_nRoundIndex, 2);
        EXPECT_EQ(m_panel.m_nTimeIndex, 0);
        EXPECT_EQ(m_session.ownSlot.roundStats.value5,
                  c.nChannel == 1 && c.nGameMode == 1 && c.bSession ? 0 : 6);
    }
}

TEST_F(RoomSettingPanelTest, OnlyTheMastersArrowsAreEnabledAndTheTimeRowNever) {
    // The master's pass comes first, so the second has to switch the arrows off again and not
    // merely find them off.
    for (bool bMaster : {true, false}) {
        m_panel.EnableMasterControls(bMaster);
        // Relies on the arrows' ids being consecutive, from the map pair to the round pair; the
        // time pair follows and is checked separately.
        for (int nId = CRoomSettingPanel::kPrevMapId; nId <= CRoomSettingPanel::kNextRoundId; ++nId)
            EXPECT_EQ(m_panel.GetArrow(nId)->IsEnabled(), bMaster ? 1 : 0) << nId;
        EXPECT_EQ(m_panel.GetArrow(CRoomSettingPanel::kPrevTimeId)->IsEnabled(), 0);
        EXPECT_EQ(m_panel.GetArrow(CRoomSettingPanel::kNextTimeId)->IsEnabled(), 0);
        EXPECT_EQ(m_panel.GetTimeLabel().IsEnabled(), 0);
        EXPECT_EQ(m_panel.GetTimeBox().IsEnabled(), 0);
    }
    // 709 and 720 lie just outside the range of arrow ids, and the lookup answers null there, so a
    // caller with a foreign id has to check.
    EXPECT_EQ(m_panel.GetArrow(709), nullptr);
    EXPECT_EQ(m_panel.GetArrow(720), nullptr);
}

TEST_F(RoomSettingPanelTest, ListsAreFilledAtCreationAndAgainOnATextureReload) {
    const std::string kill = Text("m701"), round = Text("m705");
    EXPECT_EQ(m_panel.GetModeList(),
              (std::vector<std::string>{Text("m181_3"), Text("m951_1"), Text("m181")}));
    EXPECT_EQ(m_panel.GetKillLimitList(),
              (std::vector<std::string>{"30" + kill, "50" + kill, "100" + kill, "150" + kill, "200" + kill,
                                        "300" + kill}));
    EXPECT_EQ(m_panel.GetRoundList(),
              (std::vector<std::string>{Text("m702"), "3" + round, "5" + round, "7" + round, "9" + round}));
    EXPECT_EQ(m_panel.GetTimeList(), std::vector<std::string>{"3" + Text("m703")});
    EXPECT_EQ(m_panel.GetArrow(CRoomSettingPanel::kNextMapId)->GetToolTipText(), Text("m209"));

    // Indices other than the first, so a reload that reset the selection would show.
    m_panel.m_nMapIndex = 4;
    m_panel.m_nKillLimitIndex = 1;
    m_panel.LoadTextures(&m_renderer);
    // The mode list is not simply made again: m951_1, present after creation, is missing now. The
    // other lists keep their sizes, 6 and not 12 for the kill limits, so the reload empties them
    // before filling.
    EXPECT_EQ(m_panel.GetModeList(), (std::vector<std::string>{Text("m181_3"), Text("m181")}));
    EXPECT_EQ(m_panel.GetKillLimitList().size(), 6u);
    EXPECT_EQ(m_panel.GetRoundList().size(), 5u);
    EXPECT_EQ(m_panel.GetTimeList().size(), 1u);
    EXPECT_EQ(m_panel.m_nMapIndex, 4);
    EXPECT_EQ(m_panel.m_nKillLimitIndex, 1);
    // A null text must be survived. Only the last entry is checked afterwards, so this does not
    // tell whether the null added one.
    m_panel.AddTimeText(nullptr);
    m_panel.AddTimeText("6");
    EXPECT_EQ(m_panel.GetTimeList().back(), "6");
}

// ---- what the room box and the map show ----

TEST_F(RoomSettingPanelTest, TheMapPictureAndNameFollowTheMapListAndTheCellTable) {
    struct Case {
        int nMap;
        bool bPicture;
        int u, v;
    };
    // The cells cannot be calculated from the position: 1 to 3 run along v 102 in steps of 147,
    // while 4 and 5 lie at v 408 with u 0 and 294. The indices without a picture lie on both sides
    // of the list.
    const Case cases[] = {{0, true, 0, 0},   {1, true, 0, 102},   {2, true, 147, 102},   {3, true, 294, 102},
                          {4, true, 0, 408}, {5, true, 294, 408}, {-1, false, 0, 0},     {6, false, 0, 0},
                          {29, false, 0, 0}, {45, false, 0, 0},   {INT_MAX, false, 0, 0}};
    for (const Case& c : cases) {
        m_panel.m_nMapIndex = c.nMap;
        int nSlot = -1, u = -1, v = -1;
        ASSERT_EQ(m_panel.GetMapPicture(nSlot, u, v), c.bPicture) << c.nMap;
        if (!c.bPicture) continue;
        EXPECT_EQ(nSlot, 0) << c.nMap;
        EXPECT_EQ(u, c.u) << c.nMap;
        EXPECT_EQ(v, c.v) << c.nMap;
    }
    // A longer map list names its seventh map but has no picture for it.
    g_MapList.push_back({3, "Seventh", 8});
    m_panel.m_nMapIndex = 6;
    int nSlot = 0, u = 0, v = 0;
    EXPECT_FALSE(m_panel.GetMapPicture(nSlot, u, v));
}

// One lines object is passed to all the calls, so text left over from an earlier call would be
// caught. The session is handed in as an argument.
TEST_F(RoomSettingPanelTest, TheRoomLinesShowTheLockAndThePasswordOnlyToTheMaster) {
    CRoomInfo& room = m_session.room;
    std::strcpy(room.title, "Night fight");
    room.playerLimit = 16;
    room.locked = 0;
    room.clanMatchId = -1;
    CRoomSettingPanel::CRoomLines lines;
    m_panel.GetRoomLines(&m_session, lines);
    EXPECT_STREQ(lines.szNumber, "17");
    EXPECT_STREQ(lines.szTitle, "Night fight");
    EXPECT_EQ(std::string(lines.szLimit), Text("m706") + " 16 " + Text("m305_1"));
    EXPECT_STREQ(lines.szPassword, "");
    EXPECT_FALSE(lines.bMatch);
    EXPECT_EQ(std::string(lines.szMatch), Text("m973"));

    room.locked = 1;
    room.clanMatchId = 5;
    std::strcpy(room.password, "s3cret");
    room.masterSlot = kOwnSlot;
    m_panel.GetRoomLines(&m_session, lines);
    EXPECT_EQ(std::string(lines.szLimit), Text("m706") + " 16 " + Text("m305_1") + " " + Text("m707"));
    EXPECT_EQ(std::string(lines.szPassword), Text("m215") + "s3cret");
    EXPECT_TRUE(lines.bMatch);
    EXPECT_EQ(std::string(lines.szMatch), Text("m974"));

    room.masterSlot = 0;
    m_panel.GetRoomLines(&m_session, lines);
    // The stars match the length: six bytes in "s3cret", six stars.
    EXPECT_EQ(std::string(lines.szPassword), Text("m215") + "******");

    // 99 bytes ending in a lone lead byte: as many stars, and the title's copy stays terminated.
    std::string lone(98, 'p');
    lone += '\xB0';
    std::strcpy(room.password, lone.c_str());
    std::strcpy(room.title, lone.c_str());
    m_panel.GetRoomLines(&m_session, lines);
    EXPECT_EQ(std::string(lines.szPassword), Text("m215") + std::string(99, '*'));
    EXPECT_LT(std::strlen(lines.szTitle), sizeof lines.szTitle);

    // The lines are still filled from the call above, so without a session the limit and the
    // password have to be emptied, not just skipped.
    m_panel.GetRoomLines(nullptr, lines);
    EXPECT_STREQ(lines.szLimit, "");
    EXPECT_STREQ(lines.szPassword, "");
}

TEST_F(RoomSettingPanelTest, FramesGoOnWhileTheSessionIsDeletedDuringTheFade) {
    g_ChannelType = 1;
    m_session.room.locked = 1;
    // A session on the heap in place of the fixture's, so that it can really be destroyed while
    // the panel still draws.
    auto pSession = std::make_unique<CClientSession>();
    pSession->SetRoom(kRoom, kOwnSlot, 0);
    pSession->room.roomKind = 0;
    pSession->room.locked = 1;
    g_pClientSession = pSession.get();
    (void)m_panel.SetState(CGUIWindow::kStateShown);
    // Set after SetState, which would overwrite the mode index. No index lies within its list, so
    // the frame has to check the range before it looks up a text or picture.
    m_panel.m_nMapIndex = -1;
    m_panel.m_nModeIndex = -3;
    m_panel.m_nKillLimitIndex = 64;
    m_panel.m_nRoundIndex = INT_MIN;
    m_panel.m_nTimeIndex = INT_MAX;
    Frame();
    // The logout: the panel fades out while the session is already gone.
    (void)m_panel.SetState(CGUIWindow::kStateHidden);
    // The global is cleared before the object is deleted, so the frames that follow find null and
    // not a freed session.
    g_pClientSession = nullptr;
    pSession.reset();
    // A hide through SetState is a fade that needs frames; after ten the panel must be gone.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(m_panel.IsVisible(), 0);
    Click(CBaseDlg::kCloseButtonId);
    Click(CRoomSettingPanel::kNextMapId);
    EXPECT_EQ(Sent(), Lines{});
}

// ---- the network's answers ----

TEST_F(RoomSettingPanelTest, TheNetworkWritesTheIndicesShowsAndHidesThePanel) {
    // Five different values, so a setter that wrote to the wrong index would be noticed.
    // SetPanelRuleA is the one that reaches the round index.
    CommandScreens::SetPanelMap(4);
    CommandScreens::SetPanelMode(1);
    CommandScreens::SetPanelRuleA(3);
    CommandScreens::SetPanelTime(2);
    CommandScreens::SetPanelKill(5);
    EXPECT_EQ(m_panel.m_nMapIndex, 4);
    EXPECT_EQ(m_panel.m_nModeIndex, 1);
    EXPECT_EQ(m_panel.m_nRoundIndex, 3);
    EXPECT_EQ(m_panel.m_nTimeIndex, 2);
    EXPECT_EQ(m_panel.m_nKillLimitIndex, 5);
    EXPECT_EQ(RoomDialogs::GetRoomSettingPanel(), &m_panel);

    // The room shown: SetState(5) and the reset first, then the room's own values win.
    g_ChannelType = 3;
    // The arguments are game mode, map, round, kill limit and time. For type 3 the reset alone
    // would leave mode 2, map 0, round 2, kill limit 4 and time 0; the five values here all differ
    // from those, so a reset that ran last would show.
    RoomSettingSteps::ShowForRoom(1, 2, 4, 0, 1);
    EXPECT_EQ(m_panel.IsVisible(), 1);
    EXPECT_EQ(m_panel.GetModeList().size(), 3u);
    EXPECT_EQ(m_panel.m_nModeIndex, 1);
    EXPECT_EQ(m_panel.m_nMapIndex, 2);
    EXPECT_EQ(m_panel.m_nRoundIndex, 4);
    EXPECT_EQ(m_panel.m_nKillLimitIndex, 0);
    EXPECT_EQ(m_panel.m_nTimeIndex, 1);
    RoomSettingSteps::EnableMasterControls(false);
    EXPECT_EQ(m_panel.GetArrow(CRoomSettingPanel::kNextMapId)->IsEnabled(), 0);
    RoomSettingSteps::EnableMasterControls(true);
    EXPECT_EQ(m_panel.GetArrow(CRoomSettingPanel::kNextMapId)->IsEnabled(), 1);

    HideRoomSettingPanel();
    // The list changes at once, while the panel stays visible until the frames below have finished
    // the fade.
    EXPECT_EQ(m_panel.GetModeList(), std::vector<std::string>{Text("m181")});
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(m_panel.IsVisible(), 0);

    // Before the UI manager made the panel (or after it deleted it) nothing happens.
    g_pRoomSettingPanel = nullptr;
    CommandScreens::SetPanelMap(1);
    RoomSettingSteps::ShowForRoom(0, 0, 0, 0, 0);
    RoomSettingSteps::EnableMasterControls(true);
    HideRoomSettingPanel();
    EXPECT_EQ(RoomDialogs::GetRoomSettingPanel(), nullptr);
    // Still the 2 from ShowForRoom, neither the 1 nor the 0 of the calls made while the pointer
    // was null.
    EXPECT_EQ(m_panel.m_nMapIndex, 2);
}

}  // namespace
