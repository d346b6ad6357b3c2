// The session's account parsers, its timers and its text counters.
#include "game/tables/ItemTable.h"
#include "net/keys/SessionKeys.h"
#include "net/session/LoginRecord.h"
#include "net/session/NetProgramState.h"
#include "net/session/tests/PeerTestSupport.h"
#include "net/session/tests/SessionFixture.h"

#include <kv/testing/LoopbackPeers.h>
#include <kv/text/Ansi.h>

#include <cstring>
#include <string>

using platform::testing::CTestStream;
using platform::testing::CTestTcpServer;
using platform::testing::CTestUdpSocket;

namespace {

// Feeds account texts to CClientSession's parsers and second counts to its timers, then compares
// the public fields, globals and recorded calls they leave behind. The equipment tests parse an
// item list first, because a field such as "I3" binds to the record at position 3 of that list.
// The timer tests put loopback sockets in the places of the lobby server, the host and a room
// member, and have to mark the peer session as joined before UpdateTimers acts at all. What the
// interface would show is read back from session_fakes.
std::string Repeat(const std::string& position, int n) {
    std::string s;
    // The comma goes in front of each position but the first, so Repeat("x", 3) gives "x,x,x" and
    // a count of zero gives an empty text.
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + position;
    return s;
}

class ClientSessionTest : public SessionFixture {
protected:
    // Constructed with the fixture object, so before SetUp runs; state that depends on data loaded
    // there has to be built again inside the test.
    CClientSession m_session;
};

TEST_F(ClientSessionTest, ResetForgetsTheChosenServerAndTheRoomListPaging) {
    // What the server list stores when it connects, and the flag of an opened lobby connection.
    m_session.serverIndex = 23;
    // The fields get distinct nonzero values, because a zero after Reset proves nothing if the
    // field was zero before.
    m_session.specialServer = 1;
    m_session.serverStatus = 2;
    m_session.channelKind = 3;
    // The room list's paging of the last server.
    m_session.roomListPage = 4;
    m_session.roomListOrdered = 1;
    m_session.roomListBackwards = 1;
    // This flag is a global and not a member, so Reset has to reach outside the session object to
    // clear it.
    g_bLobbyConnectStarted = true;
    m_session.Reset();
    EXPECT_EQ(m_session.roomListPage, 0);
    EXPECT_EQ(m_session.roomListOrdered, 0);
    EXPECT_EQ(m_session.roomListBackwards, 0);
    EXPECT_EQ(m_session.serverIndex, 0);
    EXPECT_EQ(m_session.specialServer, 0);
    EXPECT_EQ(m_session.serverStatus, 0);
    EXPECT_EQ(m_session.channelKind, 0);
    EXPECT_FALSE(g_bLobbyConnectStarted);
}

TEST_F(ClientSessionTest, ItemListTable) {
    struct Case {
        const char* name;
        std::string text;
        int records, owned, defaults;
        float rate1, rate2;
    };
    // The rows also fix the limits: 35 default items give 35 records but a default count of 30,
    // and 60 owned positions stop at 50 records with an owned count of 30. Emptied positions and
    // unknown codes count nowhere, a blank after the comma does no harm, and a code without any
    // dash fields still makes a record.
    const Case cases[] = {
        {"one owned item", "BA01-1-5-06123118-0-1-0-0-0", 1, 1, 0, 0.0f, 0.0f},
        {"an emptied position", "^", 0, 0, 0, 0.0f, 0.0f},
        {"an unknown code", "ZZ99-1-5", 0, 0, 0, 0.0f, 0.0f},
        {"a code outside the table's letters", "S001-1-5", 0, 0, 0, 0.0f, 0.0f},
        {"two CD01", "CD01-1-1,CD01-1-1", 2, 2, 0, 0.6f, 0.0f},
        {"CE01 and CE02", "CE01-1-1, CE02-1-1", 2, 2, 0, 0.0f, 0.5f},
        {"35 default items", Repeat("DB01-1-1", 35), 35, 0, 30, 0.0f, 0.0f},
        {"60 positions", Repeat("BA01-1-1", 60), 50, 30, 0, 0.0f, 0.0f},
        {"a position of 600 characters", "BA01-1-1-" + std::string(600, '7'), 1, 1, 0, 0.0f, 0.0f},
        {"missing dash fields", "BA01", 1, 1, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session per row, so that counts and bonus rates of the row before cannot add to
        // this one.
        CClientSession session;
        session.ParseItemList(c.text.c_str(), -1);
        EXPECT_EQ(session.itemRecordCount, c.records);
        EXPECT_EQ(session.ownedItemCount, c.owned);
        EXPECT_EQ(session.defaultItemCount, c.defaults);
        // The rates are floats, so they are compared with a tolerance; 0.6 has no exact binary
        // form.
        EXPECT_NEAR(session.bonusRate1, c.rate1, 1e-5);
        EXPECT_NEAR(session.bonusRate2, c.rate2, 1e-5);
    }
}

TEST_F(ClientSessionTest, ItemFieldsByKind) {
    // The fields run code, kind, amount, expiry, then one slot value for each branch. The expiry
    // reads as two digits each for year, month, day and hour, so 06123118 is 2006-12-31 at 18
    // hours. In the second position kind 9 is followed directly by the expiry.
    m_session.ParseItemList(
        "BA01-1-5-06123118-0-1-0-0-0,CB01-9-07010203-1-2-3-4-5,CB03-2-7-0601010-0-0-0-0-0-11-12,"
        "CB01-1-300-061231180",
        -1);
    // A borrowed pointer: the session owns the record, and a later ParseItemList may free it.
    const CAccountItem* p = m_session.itemRecords[0].get();
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->item->Code, "BA01");
    EXPECT_EQ(p->kind, 1);
    EXPECT_EQ(p->amount, 5);
    EXPECT_EQ(p->expiry.year, 2006);
    EXPECT_EQ(p->expiry.month, 12);
    EXPECT_EQ(p->expiry.day, 31);
    EXPECT_EQ(p->expiry.hour, 18);
    EXPECT_EQ(p->expiryCopy.day, 31);
    const int slots0[] = {0, 1, 0, 0, 0};
    // The text's 0-1-0-0-0 is spread over the branches, one value each, and lands at index 1 of
    // the branch's pair; here just branch 1 gets a 1.
    for (int b = 0; b < kEquipBranches; ++b) EXPECT_EQ(p->slots[b][1], slots0[b]) << b;

    p = m_session.itemRecords[1].get();  // kind 9 has no amount
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->amount, 0);
    EXPECT_EQ(p->expiry.year, 2007);
    EXPECT_EQ(p->expiry.hour, 3);
    EXPECT_EQ(p->slots[4][1], 5);

    p = m_session.itemRecords[2].get();  // kind 2 carries two extras; a 7-digit expiry is none
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->expiry.year, 0);
    EXPECT_EQ(p->extra1, 11);
    EXPECT_EQ(p->extra2, 12);

    p = m_session.itemRecords[3].get();  // a 9-digit expiry is none as well
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->expiry.year, 0);
    // The amount is kept in a byte and wraps: 300 - 256 = 44.
    EXPECT_EQ(p->amount, static_cast<BYTE>(300));
}

TEST_F(ClientSessionTest, UnknownCodeKeepsTheOldRecordAndTheSkippedPositionIsFreed) {
    m_session.ParseItemList("BA01-1-1,CD01-1-1", -1);
    const CAccountItem* pOld = m_session.itemRecords[0].get();
    // The second argument names a position to skip, where -1 skips none. Position 0 has an unknown
    // code, so its old record stays; position 1 is skipped although CD01 is a known code, so its
    // record goes. Neither is counted, which leaves a count of 0 beside a record that still
    // exists.
    m_session.ParseItemList("ZZ99-1-1,CD01-1-1", 1);
    EXPECT_EQ(m_session.itemRecords[0].get(), pOld);
    EXPECT_EQ(m_session.itemRecords[1], nullptr);
    EXPECT_EQ(m_session.itemRecordCount, 0);
}

TEST_F(ClientSessionTest, FindAccountItemSeesPastEmptyPositions) {
    m_session.ParseItemList("^,^,CD01-1-1", -1);
    // The count is not an upper bound for the index: one record exists, yet it sits at position 2.
    // A search that stopped after itemRecordCount entries would miss it.
    EXPECT_EQ(m_session.itemRecordCount, 1);
    EXPECT_EQ(m_session.FindAccountItem("CD01"), 2);
    EXPECT_EQ(m_session.FindAccountItem("CD02"), -1);
}

TEST_F(ClientSessionTest, EquipmentFields) {
    // Three emptied positions push CD01 to index 3 and BA01 to index 4, so "I3" finds a record
    // below while "I2" names an empty position.
    m_session.ParseItemList("^,^,^,CD01-1-1,BA01-1-1", -1);
    struct Case {
        const char* field;
        BYTE used;
        char kind;
        BYTE isDefault;
    };
    // DB01 and DA01 are both accepted with kind 'D', but just DB01 counts as default equipment
    // here. Unknown codes, positions without a record and texts that are not numbers leave the
    // slot unused.
    const Case cases[] = {
        {"DB01", 1, 'D', 1}, {"DA01", 1, 'D', 0}, {"DZ99", 0, 0, 0}, {"I3", 1, 'I', 0},
        {"I77", 0, 0, 0},    {"Ixy", 0, 0, 0},    {"I2", 0, 0, 0},   {"hello", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Starting from a filled slot shows that a refused field empties it; on an untouched slot
        // the check would pass without any work done.
        m_session.ParseEquipment("DR01", 0);  // a known state first
        m_session.ParseEquipment(c.field, 0);
        const CEquipSlot& slot = m_session.equipment[0][0];
        EXPECT_EQ(slot.used, c.used);
        EXPECT_EQ(slot.kind, c.kind);
        // For an unused slot the default flag is left unchecked, so nothing here may be read as a
        // promise about its value.
        if (c.used) {
            EXPECT_EQ(m_session.equipmentIsDefault[0][0], c.isDefault);
        }
    }
    // Binding works in both directions: the slot points at the record, and the record marks the
    // branch in equippedIn. Clearing the slot with "^" below has to undo both.
    m_session.ParseEquipment("I3", 1);
    const CEquipSlot& owned = m_session.equipment[1][0];
    EXPECT_EQ(owned.detail, 3);
    EXPECT_EQ(owned.owned, m_session.itemRecords[3].get());
    EXPECT_STREQ(owned.code, "I3");
    EXPECT_EQ(m_session.itemRecords[3]->equippedIn[1], 1);

    m_session.ParseEquipment("S", 1);  // left as it is
    EXPECT_EQ(m_session.equipment[1][0].owned, m_session.itemRecords[3].get());
    m_session.ParseEquipment("^", 1);
    EXPECT_EQ(m_session.equipment[1][0].used, 0);
    EXPECT_EQ(m_session.itemRecords[3]->equippedIn[1], 0);

    m_session.ParseEquipment("DB01", 0);
    m_session.ParseEquipment("^", 5);  // no such branch: nothing changes
    m_session.ParseEquipment("^", -1);
    EXPECT_TRUE(m_session.HasEquippedItem(0, 0));
    EXPECT_FALSE(m_session.HasEquippedItem(5, 0));
    // Indexes outside the grid answer false instead of reading past the arrays, on the slot side
    // as well as the branch side.
    EXPECT_FALSE(m_session.HasEquippedItem(0, 8));
    EXPECT_FALSE(m_session.HasEquippedItem(-1, 0));

    // The search covers just the branch the equipment grid shows. DB01 sits in slot 0 of branch 0,
    // so it is found there and gives -1 once the grid shows branch 1.
    session_fakes::SetEquipGridBranch(0);
    EXPECT_EQ(m_session.FindEquipSlotByCode("DB01"), 0);
    session_fakes::SetEquipGridBranch(1);
    EXPECT_EQ(m_session.FindEquipSlotByCode("DB01"), -1);
    session_fakes::SetEquipScreensPresent(false);  // no grid: the branch it starts on
    EXPECT_EQ(m_session.FindEquipSlotByCode("DB01"), 0);
}

// Equipment that points at item records never keeps a record the next list frees or replaces
// (the sanitizer build sees any read of a freed one).
TEST_F(ClientSessionTest, ReparsingTheListUnbindsTheEquipment) {
    m_session.ParseItemList("BA01-1-1,CD01-1-1", -1);
    m_session.ParseEquipment("I0,I1", 2);
    ASSERT_EQ(m_session.equipment[2][1].owned, m_session.itemRecords[1].get());
    // The new list is shorter: position 0 gets another record and position 1 loses its own. Both
    // slots must let go of their pointers, even the one whose position is filled again.
    m_session.ParseItemList("CD02-1-1", -1);
    EXPECT_EQ(m_session.equipment[2][0].used, 0);
    EXPECT_EQ(m_session.equipment[2][0].owned, nullptr);
    EXPECT_EQ(m_session.equipment[2][1].owned, nullptr);
    EXPECT_EQ(m_session.itemRecords[1], nullptr);
    // The same text now binds differently: "I0" finds the CD02 record, while "I1" names a position
    // without a record and leaves its slot unused.
    m_session.ParseEquipment("I0,I1", 2);
    EXPECT_EQ(m_session.equipment[2][0].owned, m_session.itemRecords[0].get());
    EXPECT_EQ(m_session.equipment[2][1].used, 0);
    EXPECT_EQ(m_session.FindAccountItem("CD02"), 0);
}

TEST_F(ClientSessionTest, SlotFlagsAndDefaultEquipment) {
    // The flags start at slot 4, since the first four slots are open in any case. T,T,F,T
    // therefore sets slots 4 to 7 to 1,1,0,1, and blanks around a letter are ignored.
    m_session.ParseSlotFlags("T, T ,F,T");
    const BYTE expected[kEquipSlots] = {1, 1, 1, 1, 1, 1, 0, 1};
    for (int i = 0; i < kEquipSlots; ++i) EXPECT_EQ(m_session.slotOpen[i], expected[i]) << i;
    // An empty text closes slots 4 to 7 again, so flags from the previous text do not survive.
    m_session.ParseSlotFlags("");
    for (int i = 0; i < kEquipSlots; ++i) EXPECT_EQ(m_session.slotOpen[i], i < 4 ? 1 : 0) << i;

    m_session.InitDefaultEquipment();  // the session above was made before the table was loaded
    const char* szBranch4[] = {"DA02", "DB01", "DJ01", "DL01"};
    for (int s = 0; s < 4; ++s) {
        ASSERT_EQ(m_session.defaultEquipment[4][s].used, 1) << s;
        EXPECT_STREQ(m_session.defaultEquipment[4][s].code, szBranch4[s]);
    }
    EXPECT_EQ(m_session.defaultEquipment[4][4].used, 0);
}

TEST_F(ClientSessionTest, ShopRecordsAreBounded) {
    // After the count, a record is seven head numbers, one word of text and seven values, followed
    // by groups of four numbers. The seventh value tells how many groups follow: 1 in the first
    // record, 9 in the second. Misreading it would shift the start of the next record.
    m_session.ParseShopRecords(
        "2 1 2 3 4 5 6 7 first 1 1 1 1 1 1 1 10 11 12 13 "
        "8 8 8 8 8 8 8 second 2 2 2 2 2 2 9 "
        "1 1 1 1 2 2 2 2 3 3 3 3 4 4 4 4 5 5 5 5 6 6 6 6 7 7 7 7 8 8 8 8 9 9 9 9");
    ASSERT_EQ(g_nCashItemCount, 2);
    EXPECT_STREQ(g_CashItemEntries[0].text, "first");
    EXPECT_EQ(g_CashItemEntries[0].groups[0][3], 13);
    EXPECT_EQ(g_CashItemEntries[1].values[6], 9);
    EXPECT_EQ(g_CashItemEntries[1].groups[4][0], 5);

    // Announces and delivers 150 records without groups. The table takes 100, and a head of 99 in
    // the last entry shows that the first ones are kept in order.
    std::string many = "150";
    for (int i = 0; i < 150; ++i) many += " " + std::to_string(i) + " 0 0 0 0 0 0 t 0 0 0 0 0 0 0";
    m_session.ParseShopRecords(many.c_str());
    EXPECT_EQ(g_nCashItemCount, 100);
    EXPECT_EQ(g_CashItemEntries[99].head[0], 99);

    // A negative count and a text that starts without a number both give an empty table, replacing
    // the count of the call before.
    m_session.ParseShopRecords("-5 1 2");
    EXPECT_EQ(g_nCashItemCount, 0);
    m_session.ParseShopRecords("2147483647 1 2 3");  // a huge count ends with the text
    EXPECT_EQ(g_nCashItemCount, 1);
    m_session.ParseShopRecords("x y z");
    EXPECT_EQ(g_nCashItemCount, 0);
}

// Timers need a joined peer session; a direct member sees the heartbeats, the host the own
// address, and the lobby server the pings.
class SessionTimersTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ASSERT_TRUE(m_server.IsListening());
        // The connect can finish before Accept is called, as the listening socket queues it. The
        // cast keeps the port's 16 bits, though a port above 32767 turns negative: 50000 becomes
        // -15536.
        ASSERT_TRUE(m_session.lobby.Open("127.0.0.1", static_cast<short>(m_server.Port())));
        m_lobby = m_server.Accept();
        ASSERT_TRUE(m_lobby.IsOpen());
    }
    // The peer socket opened toward the host (which stays silent, so the join times out on the
    // fake clock), then taken as joined with a direct member in slot 3.
    void JoinAndAddMember() {
        m_session.ownSlot.profile.idNumber = 9;
        m_session.peers.m_nOwnId = 1;
        m_session.SetRoom(5, 0, 0);
        // 10060 is Winsock's time-out error. The frames this attempt sent are drained straight
        // after, so that later counts at the host do not include them.
        ASSERT_EQ(m_session.peers.JoinHost("127.0.0.1", static_cast<short>(m_host.Port()), 1, 9, true, 40),
                  10060);
        (void)peer_test::Drain(m_host);
        m_session.peers.m_nTableSize = 40;
        m_session.peers.joined = 1;
        m_member.Set(7, 5, 3, 0);
        m_member.state = kPeerDirect;
        m_member.realAddress = peer_test::Address(m_memberSocket.Port());
        m_member.lastHeard = timeGetTime();
        ASSERT_EQ(m_session.peers.AddPeer(3, &m_member), 1);
    }
    int PingsAtServer() {
        // XOR with the same key undoes itself, so this gives back the plain text the session sent.
        // Reading also consumes it: a call counts the pings since the previous call.
        const std::string bytes = Xor(m_lobby.ReceiveBytes(4096, 20), kClientKey);
        int n = 0;
        // Moves one character past each match before searching on. "25600 1 \n" twice in a row
        // matches at 0 and 9 and gives 2; with nothing received the first search already ends the
        // loop.
        for (std::size_t at = 0; (at = bytes.find("25600 ", at)) != std::string::npos; ++at) ++n;
        return n;
    }

    CTestTcpServer m_server;
    CTestStream m_lobby;
    CTestUdpSocket m_host;
    CTestUdpSocket m_memberSocket;
    CPeerInfo m_member;
    // As the last member it is destroyed first, so the sockets and m_member, whose address was
    // given to AddPeer, outlive it.
    CClientSession m_session;
};

TEST_F(SessionTimersTest, NothingHappensBeforeTheJoin) {
    // A valid own slot, so that the missing join is what holds the heartbeat back.
    m_session.ownSlot.slotIndex = 0;
    // Seconds at which a joined session would send a heartbeat, an address or a ping, show a
    // message, or post the close.
    for (DWORD now : {1u, 5u, 10u, 3601u, 36001u}) EXPECT_FALSE(m_session.UpdateTimers(now));
    EXPECT_EQ(PingsAtServer(), 0);
    EXPECT_TRUE(session_fakes::CallsStartingWith("SystemMessage").empty());
    EXPECT_EQ(TakePostedCloses(), 0);
}

TEST_F(SessionTimersTest, HeartbeatPingAndAddressOnTheirSeconds) {
    JoinAndAddMember();
    int nHeartbeats = 0;
    int nAddresses = 0;
    int nPings = 0;
    for (DWORD now = 1; now <= 12; ++now) {
        // Three passes within one second must act like one; timers that fired per call would
        // triple the counts below.
        for (int pass = 0; pass < 3; ++pass) (void)m_session.UpdateTimers(now);
        // Renewed by hand, as the member's socket sends nothing that could show it is alive.
        m_member.lastHeard = timeGetTime();
        for (const std::string& f : peer_test::Drain(m_memberSocket)) {
            EXPECT_EQ(f.size(), 28u);
            // Bytes 14 and 15 hold the command, low byte first, here 0x0030. The explicit length
            // of 2 is needed because the second byte is zero and would otherwise end the string.
            EXPECT_EQ(f.substr(14, 2), std::string("\x30\x00", 2));
            ++nHeartbeats;
        }
        const auto atHost = peer_test::Drain(m_host);
        for (const std::string& f : atHost) {
            EXPECT_EQ(f.size(), 44u);
            EXPECT_EQ(f.substr(14, 2), std::string("\x21\x00", 2));
        }
        nAddresses += static_cast<int>(atHost.size());
        const int nPingsNow = PingsAtServer();
        EXPECT_EQ(nPingsNow, now == 10 ? 1 : 0) << now;
        nPings += nPingsNow;
    }
    EXPECT_EQ(nHeartbeats, 12);
    EXPECT_EQ(nAddresses, 2);  // seconds 5 and 10
    EXPECT_EQ(nPings, 1);
    EXPECT_TRUE(session_fakes::CallsStartingWith("SystemMessage").empty());

    // An own slot outside the room's places sends no heartbeat.
    m_session.ownSlot.slotIndex = 32;
    (void)m_session.UpdateTimers(13);
    EXPECT_TRUE(peer_test::Drain(m_memberSocket).empty());
}

TEST_F(SessionTimersTest, PlayTimeMessagesAndTheTenthHour) {
    JoinAndAddMember();
    // In the interface's language (English here).
    const std::string hour = "SystemMessage You have played for an hour.";
    const std::string three = "SystemMessage You have played for three hours. Please take a break.";
    const std::string ten = "SystemMessage You have played for ten hours. ";
    struct Step {
        DWORD now;
        std::vector<std::string> messages;
        int closes;
    };
    // Each repeating message needs more than its interval since it last appeared: 7201 - 3601 is
    // exactly 3600 and stays silent, 7202 brings the hour message. At 10801 just 3599 seconds have
    // passed since then, so the three-hour message comes alone. The jump to 36000 shows each
    // message once, not once per missed hour. The tenth hour posts a single close and is not
    // repeated a second later.
    const Step steps[] = {
        {3600, {}, 0},
        {3601, {hour}, 0},
        {7201, {}, 0},
        {7202, {hour}, 0},
        {10801, {three}, 0},
        {10803, {hour}, 0},
        {36000, {hour, three}, 0},
        {36001, {ten}, 1},
        {36002, {}, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        // Clears the recorded calls but not the session: the next step depends on when the earlier
        // messages appeared.
        session_fakes::Reset();
        (void)m_session.UpdateTimers(step.now);
        EXPECT_EQ(session_fakes::CallsStartingWith("SystemMessage"), step.messages);
        EXPECT_EQ(TakePostedCloses(), step.closes);
    }
}

TEST_F(SessionTimersTest, SendTextCountsWhatWentOut) {
    char szLine[] = "25600 1 \n";
    ASSERT_TRUE(m_session.SendText(szLine, 9));
    EXPECT_EQ(m_session.tcpBytesSent, 9);
    EXPECT_EQ(m_session.bytesSent, 9);
    EXPECT_EQ(Xor(m_lobby.ReceiveBytes(9), kClientKey), "25600 1 \n");
    m_lobby.Reset();
    // The peer is gone: a send fails at the latest on the second try and counts nothing more.
    bool bFailed = false;
    // The first send after the peer closes may still be taken by the local TCP stack. The limit
    // keeps the test from looping forever if no send ever fails.
    for (int i = 0; i < 50 && !bFailed; ++i) {
        char szMore[] = "25600 2 \n";
        bFailed = !m_session.SendText(szMore, 9);
    }
    EXPECT_TRUE(bFailed);
    // Compared with each other and not with 9, because a send accepted before the failure rightly
    // counts and may have raised both to 18.
    EXPECT_EQ(m_session.tcpBytesSent, m_session.bytesSent);
    char szEmpty[] = "";
    EXPECT_FALSE(m_session.SendText(szEmpty, 0));
}

}  // namespace
