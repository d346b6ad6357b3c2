// The user list and room list pages and their single-row updates.
#include "net/handlers/tests/HandlerFixture.h"
#include "net/session/RoomRecords.h"

#include <string>

namespace {

// The user fields in their order: id, player id, nickname, mark, guild, guild numbers, icons, exp.
std::string User(int nId, const std::string& nick, int nMark = 0) {
    return std::to_string(nId) + " " + std::to_string(nId + 1000) + " " + nick + " " + std::to_string(nMark) +
           " guild 5 6 1 2 " + std::to_string(nId * 10) + " ";
}

// The room fields after the room number: value, state, master, title, locked, limit, extra, map,
// rules A B C, kind, mode, flag, option B, option flag, option C, clan match id.
std::string Room(const std::string& title, int nLimit = 16, long long nClan = -1) {
    return "7 1 0 " + title + " 1 " + std::to_string(nLimit) + " 0 3 1 2 0 0 4 1 0 1 0 " +
           std::to_string(nClan) + " ";
}

using LobbyListHandlersTest = HandlerFixture;

TEST_F(LobbyListHandlersTest, UserPageRowsFollowTheIndexAndThePage) {
    m_session.userListPage = 5;
    g_UserListRows[4].exp = 99;
    Deliver(0x7100, "0 2 ");  // no users: page and rows stay
    EXPECT_EQ(m_session.userListPage, 5);
    EXPECT_EQ(g_UserListRows[4].exp, 99);

    Deliver(0x7100,
            "3 2 23 " + User(23, "alice") + "35 " + User(35, "off\x1Dpage") + "20 " + User(20, "bob"));
    EXPECT_EQ(m_session.userListPage, 2);
    EXPECT_EQ(g_UserListRows[4].exp, 0);  // every row was reset first
    EXPECT_STREQ(g_UserListRows[3].profile.nickname, "alice");
    EXPECT_EQ(g_UserListRows[3].profile.extraNumber, 23);
    EXPECT_EQ(g_UserListRows[3].profile.playerId, 1023);
    EXPECT_EQ(g_UserListRows[3].profile.iconB, 2);
    EXPECT_EQ(g_UserListRows[3].exp, 230);
    EXPECT_STREQ(g_UserListRows[0].profile.nickname, "bob");  // read on behind the skipped user
    for (const CRoomPlayerSlot& row : g_UserListRows)
        EXPECT_STRNE(row.profile.nickname, "off page") << "index 35 lies off page 2";
}

TEST_F(LobbyListHandlersTest, HugeCountsStopAtTheEndOfTheLine) {
    Deliver(0x7100, "2147483647 0 3 " + User(3, "only"));
    EXPECT_STREQ(g_UserListRows[3].profile.nickname, "only");
    Deliver(0x7200, "2147483647 0 0 5 " + Room("lone"));
    EXPECT_STREQ(g_RoomListRows[5].title, "lone");
    m_session.roomListOrdered = 1;  // rows counted back from the count: all off the page
    Deliver(0x7200, "2147483647 0 1 5 " + Room("lone"));
    for (const CRoomInfo& row : g_RoomListRows) EXPECT_EQ(row.roomNumber, -1);
}

TEST_F(LobbyListHandlersTest, UserInfoChangesOneRowOfTheShownPage) {
    m_session.userListPage = 1;
    Deliver(0x7100, "1 1 12 " + User(12, "carol"));
    ASSERT_STREQ(g_UserListRows[2].profile.nickname, "carol");
    struct Case {
        const char* name;
        std::string line;
        const char* nick;  // what row 2 holds afterwards
    };
    const Case cases[] = {
        {"another page", "0 2 1 12 " + User(12, "dave"), "carol"},
        {"row -1", "1 -1 1 12 " + User(12, "dave"), "carol"},
        {"row past the page", "1 10 1 12 " + User(12, "dave"), "carol"},
        {"changed", "1 2 1 12 " + User(12, "erin"), "erin"},
        {"gone", "1 2 0 ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Deliver(0x7110, c.line);
        EXPECT_STREQ(g_UserListRows[2].profile.nickname, c.nick);
    }
}

TEST_F(LobbyListHandlersTest, RoomPageByNumberOrInAnswerOrder) {
    Deliver(0x7200, "2 1 0 9 " + Room("first") + "10 " + Room("second"));
    EXPECT_EQ(m_session.roomListPage, 1);
    EXPECT_EQ(g_RoomListRows[1].roomNumber, 9);
    EXPECT_STREQ(g_RoomListRows[1].title, "first");
    EXPECT_EQ(g_RoomListRows[1].locked, 1);
    EXPECT_EQ(g_RoomListRows[1].playerLimit, 16);
    EXPECT_EQ(g_RoomListRows[1].mapIndex, 3);
    EXPECT_EQ(g_RoomListRows[1].mode, 4);
    EXPECT_EQ(g_RoomListRows[1].optionFlag, 1);
    EXPECT_EQ(g_RoomListRows[2].roomNumber, 10);

    Deliver(0x7200, "0 ");  // no rooms: the page is left empty
    for (const CRoomInfo& row : g_RoomListRows) EXPECT_EQ(row.roomNumber, -1);

    m_session.roomListOrdered = 1;
    Deliver(0x7200, "3 0 1 40 " + Room("a") + "41 " + Room("b") + "42 " + Room("c"));
    EXPECT_STREQ(g_RoomListRows[2].title, "a");  // the order flag puts the first room last
    EXPECT_STREQ(g_RoomListRows[1].title, "b");
    EXPECT_STREQ(g_RoomListRows[0].title, "c");
    EXPECT_EQ(g_RoomListRows[2].roomNumber, 40);
}

TEST_F(LobbyListHandlersTest, RoomsOutsideTheRowsAreReadAndSkipped) {
    // Page 0: room 8 lies past the rows; ordered mode keeps at most 8; clan parts are read past.
    Deliver(0x7200, "3 0 0 8 " + Room("off") + "2 " + Room("clan", 16, 77) + "31 32 3 " + Room("after"));
    EXPECT_STREQ(g_RoomListRows[2].title, "clan");
    EXPECT_EQ(g_RoomListRows[2].clanMatchId, 77);
    EXPECT_EQ(g_RoomListRows[2].markIdA, 31);
    EXPECT_EQ(g_RoomListRows[2].markIdB, 32);
    EXPECT_STREQ(g_RoomListRows[3].title, "after");
    for (const CRoomInfo& row : g_RoomListRows) EXPECT_STRNE(row.title, "off");

    m_session.roomListOrdered = 1;
    std::string line = "10 0 0 ";
    for (int k = 0; k < 10; ++k) line += std::to_string(k) + " " + Room("r" + std::to_string(k));
    Deliver(0x7200, line);
    EXPECT_STREQ(g_RoomListRows[7].title, "r7");
    EXPECT_STREQ(g_RoomListRows[0].title, "r0");
}

TEST_F(LobbyListHandlersTest, RoomUpdates) {
    Deliver(0x7200, "1 1 0 9 " + Room("listed"));
    ASSERT_STREQ(g_RoomListRows[1].title, "listed");

    Deliver(0x7210, "20 1 " + Room("off page"));  // room 20 is not on page 1
    for (const CRoomInfo& row : g_RoomListRows) EXPECT_STRNE(row.title, "off page");

    Deliver(0x7210, "9 1 " + Room("renamed", 8));
    EXPECT_STREQ(g_RoomListRows[1].title, "renamed");
    EXPECT_EQ(g_RoomListRows[1].playerLimit, 8);
    EXPECT_EQ(g_RoomListRows[1].roomNumber, 9);

    Deliver(0x7210, "9 2 ");  // closed
    EXPECT_EQ(g_RoomListRows[1].roomNumber, -1);
    EXPECT_EQ(g_RoomListRows[1].masterSlot, -1);
    EXPECT_EQ(g_RoomListRows[1].clanMatchId, -1);
    EXPECT_STREQ(g_RoomListRows[1].title, "");

    // Inside room 9: only the room's title, lock, password and limit change; the list stays.
    Deliver(0x7200, "1 1 0 10 " + Room("other"));
    m_session.SetRoom(9, 0, 0);
    m_session.room.mapIndex = 5;
    Deliver(0x7210, "9 new\x1Dtitle 1 secret 24 ");
    EXPECT_STREQ(m_session.room.title, "new title");
    EXPECT_EQ(m_session.room.locked, 1);
    EXPECT_STREQ(m_session.room.password, "secret");
    EXPECT_EQ(m_session.room.playerLimit, 24);
    EXPECT_EQ(m_session.room.mapIndex, 5);
    Deliver(0x7210, "10 1 " + Room("ignored"));  // another room while in one
    EXPECT_STREQ(g_RoomListRows[2].title, "other");
    for (const std::string& c : Calls()) EXPECT_EQ(c.find("secret"), std::string::npos) << c;
}

TEST_F(LobbyListHandlersTest, OrderedUpdateFindsTheRowByNumberAndReadsClanNames) {
    m_session.roomListOrdered = 1;
    Deliver(0x7200, "2 0 0 40 " + Room("a") + "41 " + Room("b"));
    Deliver(0x7210, "41 1 " + Room("b2", 16, 5) + "red blue ");
    EXPECT_STREQ(g_RoomListRows[1].title, "b2");
    EXPECT_STREQ(g_RoomListRows[1].clanNames[0], "red");
    EXPECT_STREQ(g_RoomListRows[1].clanNames[1], "blue");
    Deliver(0x7210, "43 1 " + Room("none"));  // no row holds room 43
    for (const CRoomInfo& row : g_RoomListRows) EXPECT_STRNE(row.title, "none");
}

}  // namespace
