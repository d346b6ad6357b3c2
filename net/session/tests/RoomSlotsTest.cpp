// Taking and emptying the room's places, and the guild-mark picture addresses.
#include "net/session/RoomSlots.h"
#include "net/session/SessionEndpoints.h"
#include "net/session/tests/SessionFixture.h"

#include <kv/win32/Time.h>

#include <cstdio>
#include <string>

namespace {

// Puts one client into room 5 with own id 11 and a 16-player limit, the numbers that the tests
// expect back from the slots. The peer table of 40 covers player places 0 to 31 and observer
// places 32 to 39, so observer index n lands in g_ObserverSlots[n - 32].
class RoomSlotsTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // The base SetUp leaves the endpoints alone, so a mark address set by an earlier test has
        // to be wiped here and again in TearDown.
        g_SessionEndpoints = CSessionEndpoints{};
        m_session.peers.m_nTableSize = 40;
        m_session.peers.m_nOwnId = 11;
        m_session.SetRoom(5, -1, 0);
        m_session.room.playerLimit = 16;
        std::snprintf(m_session.ownSlot.profile.nickname, sizeof m_session.ownSlot.profile.nickname, "me");
    }
    void TearDown() override {
        g_SessionEndpoints = CSessionEndpoints{};
        SessionFixture::TearDown();
    }
    CClientSession m_session;
};

TEST_F(RoomSlotsTest, OwnSlotTeamsInASixteenPlayerRoom) {
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(TakeOwnSlot(&m_session, i, i % 2));
        const CRoomPlayerSlot& slot = g_RoomSlots[i];
        // The own team comes from the index and the player limit: with 16 players, 0 to 7 give
        // team 0 and 8 to 15 give team 1.
        EXPECT_EQ(slot.team, i < 8 ? 0 : 1);
        EXPECT_EQ(slot.slotIndex, i);
        EXPECT_EQ(slot.ready, i % 2);
        EXPECT_STREQ(slot.profile.nickname, "me");
        // An exact match is possible because the fixture's fake clock stands still during the
        // test.
        EXPECT_EQ(slot.joinTime, static_cast<int>(timeGetTime()));
        EXPECT_EQ(slot.peer.playerId, 11);
        EXPECT_EQ(slot.peer.roomNumber, 5);
        EXPECT_EQ(slot.peer.slotIndex, i);
        EXPECT_EQ(slot.peer.team, slot.team);
        EXPECT_EQ(m_session.ownSlot.slotIndex, i);
        // The peer table points at the peer inside the global slot, not at a copy, so the
        // addresses are compared.
        EXPECT_EQ(m_session.peers.GetPeer(i), &slot.peer);
    }
}

TEST_F(RoomSlotsTest, ObserverIndexesAndRefusedIndexes) {
    // 35 - 32 = 3, hence observer slot 3, and an observer gets team 2 whatever the player limit
    // is.
    ASSERT_TRUE(TakeOwnSlot(&m_session, 35, 0));
    EXPECT_EQ(g_ObserverSlots[3].slotIndex, 35);
    EXPECT_EQ(g_ObserverSlots[3].team, 2);
    EXPECT_EQ(m_session.peers.GetPeer(35), &g_ObserverSlots[3].peer);
    EXPECT_EQ(g_RoomSlots[3].slotIndex, -1);  // never player slot 3

    // 40 is the first index past the last observer place, -1 lies below the range and 1000 far
    // above it. All three calls must refuse them.
    for (int bad : {40, -1, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(TakeOwnSlot(&m_session, bad, 1));
        EXPECT_FALSE(SetPeerSlot(&m_session, 3, 5, bad, 0));
        EXPECT_FALSE(ClearSlot(&m_session, bad));
        // A refused index must leave the place taken before it untouched.
        EXPECT_EQ(m_session.ownSlot.slotIndex, 35);
    }
    // The fixture starts the slots at -1, so this shows that neither the observer's place nor a
    // refused call wrote into a player slot.
    for (const CRoomPlayerSlot& slot : g_RoomSlots) EXPECT_EQ(slot.slotIndex, -1);
    EXPECT_EQ(RoomSlotAt(39), &g_ObserverSlots[7]);
    EXPECT_EQ(RoomSlotAt(40), nullptr);
}

TEST_F(RoomSlotsTest, PeerSlotsRegisterAndClear) {
    // The arguments are player id, room, slot and team. A peer's team is taken as given: slot 4
    // would be team 0 by the own-slot rule, yet 1 is stored.
    ASSERT_TRUE(SetPeerSlot(&m_session, 21, 5, 4, 1));
    EXPECT_EQ(m_session.peers.GetPeer(4), &g_RoomSlots[4].peer);
    EXPECT_EQ(g_RoomSlots[4].peer.playerId, 21);
    EXPECT_EQ(g_RoomSlots[4].peer.team, 1);
    EXPECT_EQ(g_RoomSlots[4].joinTime, static_cast<int>(timeGetTime()));
    EXPECT_TRUE(m_session.peers.IsPeer(21, 4));

    ASSERT_TRUE(SetPeerSlot(&m_session, 22, 5, 33, 2));
    EXPECT_EQ(m_session.peers.GetPeer(33), &g_ObserverSlots[1].peer);
    // Only a player place gets a join time; the observer's stays 0 although the clock is not at 0.
    EXPECT_EQ(g_ObserverSlots[1].joinTime, 0);

    // Moves health off its start value, so the 1000 expected below proves that clearing resets the
    // round stats too.
    g_RoomSlots[4].roundStats.health = 10;
    ASSERT_TRUE(ClearSlot(&m_session, 4));
    EXPECT_EQ(m_session.peers.GetPeer(4), nullptr);
    EXPECT_EQ(g_RoomSlots[4].peer.playerId, -1);
    EXPECT_EQ(g_RoomSlots[4].roundStats.health, 1000);
    ASSERT_TRUE(ClearSlot(&m_session, 33));
    EXPECT_EQ(m_session.peers.GetPeer(33), nullptr);
}

// A player's mark picks the store by parity: odd goes to Data02, even to Data01. A room's mark
// uses Data01 even when odd. The folder before the file name is the mark divided by 2^24, so 5
// gives 0 and 33554437 gives 2.
TEST_F(RoomSlotsTest, MarkAddresses) {
    const std::string base = "http://marks.test/store";
    const std::string tail = "/TlqExported/GuildMark/268435459/";
    struct Case {
        const char* name;
        const char* base;
        bool room;
        int mark;
        std::string url;
        bool download;
    };
    // A mark of 0 or less gives an empty address and no download. With a base that is neither http
    // nor https, the address is still written but without the base, and nothing is downloaded.
    const Case cases[] = {
        {"odd player mark", base.c_str(), false, 5, base + "/Data02" + tail + "0/5.jpg", true},
        {"even player mark", base.c_str(), false, 6, base + "/Data01" + tail + "0/6.jpg", true},
        {"room mark", base.c_str(), true, 5, base + "/Data01" + tail + "0/5.jpg", true},
        {"https", "https://m.test", false, 6, "https://m.test/Data01" + tail + "0/6.jpg", true},
        {"mark 0", base.c_str(), false, 0, "", false},
        {"negative mark", base.c_str(), false, -3, "", false},
        {"negative room mark", base.c_str(), true, -3, "", false},
        {"above 2^24", base.c_str(), false, (1 << 25) + 5, base + "/Data02" + tail + "2/33554437.jpg", true},
        {"empty base", "", false, 5, "/Data02" + tail + "0/5.jpg", false},
        {"file base", "file:///x/", false, 5, "/Data02" + tail + "0/5.jpg", false},
        {"ftp base", "ftp://x/", true, 5, "/Data01" + tail + "0/5.jpg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the recorded calls, so the download check below sees this case alone.
        session_fakes::Reset();
        std::snprintf(g_SessionEndpoints.guildMarkBase, sizeof g_SessionEndpoints.guildMarkBase, "%s",
                      c.base);
        std::string url;
        if (c.room) {
            CRoomInfo room;
            room.markIdB = c.mark;
            // The old text must be replaced in each case, also by an empty address when the mark
            // is refused.
            std::snprintf(room.markUrlB, sizeof room.markUrlB, "stale");
            // Index 1 selects the B side. The result is true for the negative mark as well, so it
            // tells that the side exists, not that a download began.
            ASSERT_TRUE(FetchRoomMark(room, 1));
            url = room.markUrlB;
            EXPECT_EQ(std::string(room.markB.markUrl), url);
            EXPECT_EQ(room.markB.guildMarkId, c.mark);
            // Fetching side B must leave side A's address empty.
            EXPECT_STREQ(room.markUrlA, "");
        } else {
            CPlayerProfile profile;
            profile.guildMarkId = c.mark;
            std::snprintf(profile.markUrl, sizeof profile.markUrl, "stale");
            FetchSlotMark(profile);
            url = profile.markUrl;
        }
        EXPECT_EQ(url, c.url);
        const auto downloads = session_fakes::CallsStartingWith("DownloadClanMark");
        EXPECT_EQ(downloads, c.download ? std::vector<std::string>{"DownloadClanMark " + c.url}
                                        : std::vector<std::string>{});
    }
}

TEST_F(RoomSlotsTest, RoomMarkOfAThirdClanIsRefused) {
    std::snprintf(g_SessionEndpoints.guildMarkBase, sizeof g_SessionEndpoints.guildMarkBase, "http://m.test");
    CRoomInfo room;
    // Both sides have usable marks, so the refusals below can come only from the side index.
    room.markIdA = 5;
    room.markIdB = 6;
    EXPECT_FALSE(FetchRoomMark(room, 2));
    EXPECT_FALSE(FetchRoomMark(room, -1));
    EXPECT_STREQ(room.markUrlA, "");
    EXPECT_STREQ(room.markUrlB, "");
    // A refused index must not copy the id either: markA stays at -1 although markIdA is 5.
    EXPECT_EQ(room.markA.guildMarkId, -1);
    EXPECT_TRUE(session_fakes::CallsStartingWith("DownloadClanMark").empty());
}

TEST_F(RoomSlotsTest, TakingAPlayerSlotFetchesItsMark) {
    std::snprintf(g_SessionEndpoints.guildMarkBase, sizeof g_SessionEndpoints.guildMarkBase, "http://m.test");
    // Mark 8 is even and below 2^24, which gives Data01 and folder 0 in the expected address.
    m_session.ownSlot.profile.guildMarkId = 8;
    ASSERT_TRUE(TakeOwnSlot(&m_session, 2, 0));
    EXPECT_EQ(session_fakes::CallsStartingWith("DownloadClanMark"),
              std::vector<std::string>{
                  "DownloadClanMark http://m.test/Data01/TlqExported/GuildMark/268435459/0/8.jpg"});
    // Without this the download for place 2 would still be in the record and the empty check would
    // fail. The profile keeps mark 8, so only the observer place can explain the missing download.
    session_fakes::Reset();
    ASSERT_TRUE(TakeOwnSlot(&m_session, 34, 0));  // an observer shows no mark
    EXPECT_TRUE(session_fakes::CallsStartingWith("DownloadClanMark").empty());
}

}  // namespace
