// The session as the application object and the game keys see it: each answer read from a
// session with no connection, set up as the room handlers leave it, and the answers without one.
#include "game/app/AppOwners.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/RoomRecords.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The initial values are overwritten by Ask; the table of cases fills the fields by position, so a
// new field has to be added to each row in the same order.
struct SessionAnswers {
    bool session = false;
    bool spectating = false;
    int localSlot = -1;
    int playerLimit = 0;
    int roomMode = 0;
    int roomNumber = -1;
    int ping = 0;
    bool creator = false;
};

// Takes every answer in one go from whatever g_pClientSession points to at that moment, so a test
// has to set the pointer first.
SessionAnswers Ask() {
    SessionAnswers a;
    a.session = Owners::HasSession();
    a.spectating = Owners::IsSpectating();
    a.localSlot = Owners::GetLocalSlot();
    a.playerLimit = Owners::GetRoomPlayerLimit();
    a.roomMode = Owners::GetRoomMode();
    a.roomNumber = Owners::GetRoomNumber();
    a.ping = Owners::GetPingMilliseconds();
    a.creator = Owners::IsRoomCreator();
    return a;
}

class SessionOwnersTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAllSlots(nullptr); }
    void TearDown() override {
        // The pointer goes first, since a test's session lives on its stack and is already gone.
        // The slots and the login's grade are globals too and would otherwise carry over into the
        // next test.
        g_pClientSession = nullptr;
        ResetAllSlots(nullptr);
        g_LoginRecord.grade = 0;
    }
};

TEST_F(SessionOwnersTest, EachAnswerComesFromTheSessionsRecords) {
    struct Case {
        const char* name;
        std::function<void(CClientSession&)> setUp;
        SessionAnswers expected;
    };
    // A session without a room answers with 32 players, mode 2, and -1 for slot and number. Rows
    // that leave a field alone expect these same values, so a change of a default shows up in
    // several rows.
    const Case cases[] = {
        {"fresh session, no room", [](CClientSession&) {}, {true, false, -1, 32, 2, -1, 0, false}},
        {"player in room 7, slot 5, a 16-player room of mode 1",
         [](CClientSession& s) {
             s.SetRoom(7, 5, 0);
             s.room.playerLimit = 16;
             s.room.roomKind = 1;
             s.pingMs = 140;
         },
         {true, false, 5, 16, 1, 7, 140, false}},
        {"observer on entry 33 of the offline room",
         [](CClientSession& s) {
             // Entry 33 lies past the 32 player slots. Spectating is expected because the observer
             // mark is set on the next line.
             s.SetRoom(999, 33, 0);
             s.observer = 1;
             s.room.roomKind = 0;
         },
         {true, true, 33, 32, 0, 999, 0, false}},
        {"room master of a room: the creator mark stays clear",
         [](CClientSession& s) {
             // The own slot and the master slot are both 0, yet the creator answer stays false:
             // being room master alone does not set it.
             s.SetRoom(3, 0, 0);
             s.room.masterSlot = 0;
         },
         {true, false, 0, 32, 2, 3, 0, false}},
        {"left the room", [](CClientSession& s) {
             // Entering first gives slot and number real values, so the -1 expected for both shows
             // that leaving cleared them.
             s.SetRoom(4, 2, 0);
             s.LeaveRoom();
         },
         {true, false, -1, 32, 2, -1, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case keeps one row's settings out of the next.
        CClientSession session;
        c.setUp(session);
        g_pClientSession = &session;
        const SessionAnswers a = Ask();
        // Cleared before the checks, because the session ends with this pass of the loop and the
        // answers are already copied.
        g_pClientSession = nullptr;
        EXPECT_EQ(a.session, c.expected.session);
        EXPECT_EQ(a.spectating, c.expected.spectating);
        EXPECT_EQ(a.localSlot, c.expected.localSlot);
        EXPECT_EQ(a.playerLimit, c.expected.playerLimit);
        EXPECT_EQ(a.roomMode, c.expected.roomMode);
        EXPECT_EQ(a.roomNumber, c.expected.roomNumber);
        EXPECT_EQ(a.ping, c.expected.ping);
        EXPECT_EQ(a.creator, c.expected.creator);
    }
}

TEST_F(SessionOwnersTest, WithoutASessionEveryAnswerIsNone) {
    const SessionAnswers a = Ask();
    EXPECT_FALSE(a.session);
    EXPECT_FALSE(a.spectating);
    EXPECT_EQ(a.localSlot, -1);
    // Without a session the limit is 0, unlike the 32 of a session that is in no room.
    EXPECT_EQ(a.playerLimit, 0);
    EXPECT_EQ(a.roomNumber, -1);
    // Nothing to mark and nothing to send: none of these may reach a missing session.
    Owners::MarkOwnUserRecord();
    const int values[4] = {1, 2, 3, 4};
    Owners::SendGameCommand(157, 0, 0);
    Owners::SendLeaveCommand(0, values);
    Owners::SendLockOnEvent(3, 0, 5, 1, CVector3(1.0f, 2.0f, 3.0f));
}

// Only the room's player slots count, and a slot counts while its record holds a place.
TEST_F(SessionOwnersTest, ASlotIsOccupiedWhileItsRecordHoldsAPlace) {
    g_RoomSlots[4].slotIndex = 4;
    // The first observer record holds place 32, so the false expected for slot 32 comes from the
    // range and not from an empty record. Slots -1 and 40 try both sides outside the range.
    g_ObserverSlots[0].slotIndex = 32;
    struct Case {
        int slot;
        bool occupied;
    };
    for (const Case& c : {Case{4, true}, Case{5, false}, Case{-1, false}, Case{32, false}, Case{40, false}}) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(Owners::IsSlotOccupied(c.slot), c.occupied);
    }
}

TEST_F(SessionOwnersTest, TheOwnRecordIsMarkedAndTheUserLevelIsTheLogins) {
    CClientSession session;
    // Starting from 0 makes sure that the 1 checked below was written by the mark.
    session.ownSlot.statB = 0;
    g_pClientSession = &session;
    Owners::MarkOwnUserRecord();
    EXPECT_EQ(session.ownSlot.statB, 1);
    g_LoginRecord.grade = 5;
    EXPECT_EQ(Owners::GetUserLevel(), 5);
}

}  // namespace
