// The countdown lines, the score board and the round result.
#include "net/handlers/tests/HandlerFixture.h"
#include "net/session/RoomRecords.h"
#include "net/session/tests/fakes/SessionScreensFake.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Delivers server lines for the countdown (0x7531), the score board (0x7550) and the round result
// (0x7560), then checks what they leave in m_session.room, the global g_RoomSlots and the recorded
// screen calls. SetUp puts the session in a room with 3 as its own slot, and the expectations
// depend on that. The call record lives in shared fakes and keeps growing, so a test that compares
// the whole list clears it before the next delivery. ResultLine builds the long result line so
// that a case states just the wins, the players and the master.
class ScoreHandlersTest : public HandlerFixture {
protected:
    void SetUp() override {
        HandlerFixture::SetUp();
        m_session.SetRoom(4, 3, 0);
        // Slots 3 and 5 are the two occupied ones. The nickname p5 comes back in the new-master
        // notice, so the text here and the expected notices must agree.
        for (int i : {3, 5}) {
            g_RoomSlots[i].slotIndex = i;
            std::snprintf(g_RoomSlots[i].profile.nickname, kProfileTextBytes, "p%d", i);
        }
    }
    // The expected record of a chat line: three colour components, then the text.
    static std::string Blue(const std::string& text) { return "ChatLine 153 204 255 " + text; }
    static std::string Red(const std::string& text) { return "ChatLine 255 64 64 " + text; }
};

TEST_F(ScoreHandlersTest, CountdownLines) {
    struct Case {
        long long clanMatch;
        int seconds;
        std::vector<std::string> lines;
    };
    // A clan match id of 0 still gives the ordinary red and blue lines, while 12 gives the clan
    // texts. There 45 is shown as seconds, but 180 is shown as 3, that is 180 / 60 minutes. In the
    // ordinary form the count is blue at 13 and red at 10 and 7.
    const Case cases[] = {
        {-1, 15, {Red(T("m31")), Blue(T("m32") + " 15 !")}},
        {-1, 20, {Blue(T("m29")), Blue(T("m30")), Red(T("m31")), Blue(T("m32") + " 20 !")}},
        {-1, 10, {Red(T("m31")), Red(T("m32") + " 10 !")}},
        {0, 7, {Red(T("m32") + " 7 !")}},
        {-1, 13, {Blue(T("m32") + " 13 !")}},
        {12, 45, {Blue("45" + T("m777"))}},
        {12, 180, {Blue(T("m775") + " 3" + T("m776"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        session_fakes::Calls().clear();
        m_session.room.clanMatchId = c.clanMatch;
        Deliver(0x7531, "1 " + std::to_string(c.seconds) + " ");
        EXPECT_EQ(Calls(), c.lines);
    }
}

TEST_F(ScoreHandlersTest, ScoreBoardStoresTheValuesAndOpens) {
    // After the result 1, the values 2 3 40 50 go to teamStats 8, 9, 6 and 7, and the next 2 is
    // the player count. Slot 5 follows with five scores, then slot 77 with five ones, which must
    // not keep the window from opening.
    Deliver(0x7550, "1 2 3 40 50 2 5 11 12 13 14 15 77 1 1 1 1 1 ");
    EXPECT_EQ(m_session.room.teamStats[8], 2);
    EXPECT_EQ(m_session.room.teamStats[9], 3);
    EXPECT_EQ(m_session.room.teamStats[6], 40);
    EXPECT_EQ(m_session.room.teamStats[7], 50);
    const CRoundStats& s = g_RoomSlots[5].roundStats;
    // The scores are listed in the order of the line, C D E B A, so the expected vector reads just
    // like the input.
    EXPECT_EQ((std::vector<int>{s.scoreC, s.scoreD, s.scoreE, s.scoreB, s.scoreA}),
              (std::vector<int>{11, 12, 13, 14, 15}));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ShowScoreBoard"}));

    // No players: the team values are stored and the window still opens.
    session_fakes::Calls().clear();
    Deliver(0x7550, "0 6 7 8 9 0 ");
    EXPECT_EQ(m_session.room.teamStats[8], 6);
    EXPECT_EQ(m_session.room.teamStats[7], 9);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ShowScoreBoard"}));

    // Another result changes nothing; a huge count ends at the line's end.
    session_fakes::Calls().clear();
    Deliver(0x7550, "2 1 1 1 1 0 ");
    EXPECT_TRUE(Calls().empty());
    Deliver(0x7550, "1 1 1 1 1 1000000 5 1 2 3 4 5 ");
    // The single record present is still applied whole: scoreA is the last of its five values, 5.
    EXPECT_EQ(g_RoomSlots[5].roundStats.scoreA, 5);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ShowScoreBoard"}));
}

// The players text is a count followed by records of slot, C, D, E, B, earned, A and experience.
// The master slot comes after them, so a count larger than the records present makes the reader
// take the master as a slot.
std::string ResultLine(int winA, int winB, int nMaster,
                       const std::string& players = "1 3 1 2 3 4 9000000000 6 777 ") {
    return "1 " + std::to_string(winA) + " " + std::to_string(winB) + " 10 11 12 13 14 15 " + players +
           std::to_string(nMaster) + " ";
}

TEST_F(ScoreHandlersTest, GameResultStoresHighlightsAndOpensTheWindow) {
    // Both start with values that the result has to replace, and the old master 3 is also the own
    // slot.
    m_session.room.masterSlot = 3;
    m_session.roundRunning = 1;
    Deliver(0x7560, ResultLine(1, 2, 5));
    const CRoomInfo& room = m_session.room;
    // 10 to 13 fill entries 0 to 3, 14 and 15 go to entries 6 and 7, and the two wins to 8 and 9.
    // Entries 4 and 5 get nothing from the line and stay 0.
    EXPECT_EQ((std::vector<int>(room.teamStats, room.teamStats + 10)),
              (std::vector<int>{10, 11, 12, 13, 0, 0, 14, 15, 1, 2}));
    const CRoundStats& s = g_RoomSlots[3].roundStats;
    EXPECT_EQ((std::vector<int>{s.scoreC, s.scoreD, s.scoreE, s.scoreB, s.scoreA}),
              (std::vector<int>{1, 2, 3, 4, 6}));
    // Nine billion does not fit 32 bits, so a narrower read or field would show here.
    EXPECT_EQ(s.earned, 9000000000LL);
    EXPECT_EQ(g_RoomSlots[3].exp, 777);
    EXPECT_EQ(m_session.ownSlot.exp, 777);  // the own slot's experience follows
    EXPECT_EQ(room.masterSlot, 5);
    EXPECT_EQ(room.previousMaster, 3);
    EXPECT_EQ(m_session.roundRunning, 0);
    std::vector<std::string> calls = Calls();
    // The size is asserted first because the iterator range and the indexes below would otherwise
    // run past a short list.
    ASSERT_EQ(calls.size(), 7u) << ::testing::PrintToString(calls);
    // The new master is marked and announced before the old one loses the mark. MasterMode is 0
    // because the own slot 3 is no longer the master.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 5),
              (std::vector<std::string>{"Highlight 5 1", "SystemMessage p5" + T("m891"), "Highlight 3 0",
                                        "MasterMode 0", "HideReadyBanner"}));
    // rfind with position 0 tests for a prefix; the rest of the entry is left unchecked apart from
    // the winner word.
    EXPECT_EQ(calls[5].rfind("GameResult ", 0), 0u);
    EXPECT_NE(calls[5].find(" winner"), std::string::npos);  // B 2 >= A 1
    EXPECT_EQ(calls[6], "StopLoopingSounds");
}

TEST_F(ScoreHandlersTest, GameResultMasterAndWinnerCases) {
    struct Case {
        const char* name;
        int winA, winB, oldMaster, newMaster;
        int storedMaster;
        std::vector<std::string> first;  // the calls before the ready banner
        const char* winner;
    };
    // B at least equal to A gives winner, so 4:4 and 0:1 win and 5:4 loses. An old or new master
    // of none simply drops its highlight call from the list.
    const Case cases[] = {
        {"same master ends un-highlighted, and no notice tells him he is the master now",
         4,
         4,
         3,
         3,
         3,
         {"Highlight 3 1", "Highlight 3 0", "MasterMode 1"},
         " winner"},
        {"master beyond the slots is none", 5, 4, 5, 40, -1, {"Highlight 5 0", "MasterMode 0"}, " loser"},
        {"no master before",
         0,
         1,
         -1,
         5,
         5,
         {"Highlight 5 1", "SystemMessage p5" + T("m891"), "MasterMode 0"},
         " winner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session_fakes::Calls().clear();
        m_session.room.masterSlot = c.oldMaster;
        Deliver(0x7560, ResultLine(c.winA, c.winB, c.newMaster));
        EXPECT_EQ(m_session.room.masterSlot, c.storedMaster);
        const std::vector<std::string> calls = Calls();
        // Three calls follow the listed ones: the ready banner, the result and the sound stop. The
        // result is therefore at first.size() + 1.
        ASSERT_EQ(calls.size(), c.first.size() + 3) << ::testing::PrintToString(calls);
        EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + static_cast<long>(c.first.size())),
                  c.first);
        EXPECT_NE(calls[c.first.size() + 1].find(c.winner), std::string::npos);
    }
}

TEST_F(ScoreHandlersTest, GameResultSkipsUnknownSlotsAndIgnoresOtherResults) {
    // Slot 40 is read and skipped and slot 5 after it is still applied.
    Deliver(0x7560, ResultLine(0, 0, 3, "2 40 1 1 1 1 1 1 1 5 1 2 3 4 5 6 88 "));
    // All seven values after slot 40 have to be consumed, or the record of slot 5 would start at
    // the wrong field. Read in step, its 6 is scoreA and its 88 the experience.
    EXPECT_EQ(g_RoomSlots[5].exp, 88);
    EXPECT_EQ(g_RoomSlots[5].roundStats.scoreA, 6);
    EXPECT_EQ(m_session.room.masterSlot, 3);
    // A count of a million ends at the line's end; the master's field is read as a slot there.
    Deliver(0x7560, ResultLine(0, 0, 31, "1000000 5 1 2 3 4 5 6 99 "));
    EXPECT_EQ(g_RoomSlots[5].exp, 99);
    // The 31 was consumed as a slot, so the read for the master finds nothing left and yields 0.
    EXPECT_EQ(m_session.room.masterSlot, 0);
    session_fakes::Calls().clear();
    m_session.room.masterSlot = 3;
    Deliver(0x7560, "3 1 2 3 4 5 6 7 8 0 5 ");
    // The refused line carries 1 as the first win, so the 0 left by the previous result shows that
    // nothing was stored.
    EXPECT_EQ(m_session.room.teamStats[8], 0);
    EXPECT_TRUE(Calls().empty());
}

}  // namespace
