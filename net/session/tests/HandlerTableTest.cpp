// The handler table's rows and DispatchPacket's two delivery kinds.
#include "net/session/tests/SessionFixture.h"

#include <string>

namespace {

// Registers recording handlers in a session's packet table and checks which row a packet reaches,
// with which arguments, and what gets counted. Record writes its arguments into the shared g_seen,
// and its return value passes back through DispatchPacket, so a test sees both the chosen row and
// the delivered data. SetUp clears g_seen and adds the rows anew for each test, so the tests do
// not depend on their order.
struct Seen {
    int row = -1;
    std::string data;
    int length = 0, senderId = 0, room = 0, senderIndex = 0, extra = 0;
    int calls = 0;
};
// Global because the table takes plain function pointers, which have no room for a test object.
Seen g_seen;

template <int kRow>
int Record(CClientSession*, const char* pData, int nLength, int nSenderId, int nRoom, int nSenderIndex,
           int nExtra) {
    g_seen.row = kRow;
    g_seen.data.assign(pData, static_cast<std::size_t>(nLength));
    g_seen.length = nLength;
    g_seen.senderId = nSenderId;
    g_seen.room = nRoom;
    g_seen.senderIndex = nSenderIndex;
    g_seen.extra = nExtra;
    ++g_seen.calls;
    // Differs for each row and is never negative, so it cannot be mistaken for a refusal: row 1
    // gives 41.
    return 40 + kRow;
}

class HandlerTableTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        g_seen = Seen{};
        m_nBase = m_session.serverPackets.count;  // behind the rows the session registers itself
        ASSERT_TRUE(m_session.serverPackets.Add(0x7310, 1, &Record<0>));
        ASSERT_TRUE(m_session.serverPackets.Add(0x3100, 1, &Record<1>));
        // Repeats the first row's opcode. Find returns the earliest match, so this handler must
        // never run.
        ASSERT_TRUE(m_session.serverPackets.Add(0x7310, 1, &Record<2>));
    }
    CClientSession m_session;
    int m_nBase = 0;
};

TEST_F(HandlerTableTest, RowsKeepTheirOrderAndTheTableItsSize) {
    EXPECT_EQ(m_session.serverPackets.Find(0x7310), m_nBase);
    EXPECT_EQ(m_session.serverPackets.Find(0x3100), m_nBase + 1);
    EXPECT_EQ(m_session.serverPackets.Find(0x4202), -1);
    CPacketHandlerTable table;
    // Fills every row, so the next Add has to fail without changing count or becoming findable.
    for (int i = 0; i < kHandlerTableRows; ++i) ASSERT_TRUE(table.Add(i, 1, &Record<0>)) << i;
    EXPECT_FALSE(table.Add(999, 1, &Record<1>));
    EXPECT_EQ(table.count, kHandlerTableRows);
    EXPECT_EQ(table.Find(999), -1);
    // One past the last row and -1 are the nearest invalid rows on either side; both give -1
    // instead of a call.
    EXPECT_EQ(table.Call(kHandlerTableRows, nullptr, "", 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(table.Call(-1, nullptr, "", 0, 0, 0, 0, 0), -1);
}

TEST_F(HandlerTableTest, LobbyLineIsCopiedTerminatedReadAndCounted) {
    const std::string line = "17 abc NULL";
    // The length 6 cuts the text to "17 abc", so " NULL" must not show up in the stored line.
    EXPECT_EQ(m_session.requests.DispatchPacket(line.data(), 6, 0x17310, 0, 0, 0, 99, kDeliveryLine), 40);
    EXPECT_EQ(g_seen.row, 0);  // the low 16 bits find the earlier 0x7310 row
    EXPECT_EQ(g_seen.extra, 99);
    const CLineRecord& received = *m_session.lobby.m_lineRecords[0];
    EXPECT_STREQ(received.m_szText, "17 abc");
    EXPECT_EQ(received.m_nFirstValue, 17);
    EXPECT_EQ(m_session.tcpBytesReceived, 6);
    EXPECT_EQ(m_session.bytesReceived, 6);
    EXPECT_EQ(m_session.udpBytesReceived, 0);
}

TEST_F(HandlerTableTest, PeerPayloadIsCountedAndPassedAsItCame) {
    const std::string payload("\x01\x00\x02", 3);
    EXPECT_EQ(m_session.requests.DispatchPacket(payload.data(), 3, 0x3100, 7, 5, 3, 1234, kDeliveryPeer), 41);
    EXPECT_EQ(g_seen.data, payload);
    EXPECT_EQ(g_seen.senderId, 7);
    EXPECT_EQ(g_seen.room, 5);
    EXPECT_EQ(g_seen.senderIndex, 3);
    // Peer deliveries add to the UDP count and line deliveries to the TCP count.
    EXPECT_EQ(m_session.udpBytesReceived, 3);
    EXPECT_EQ(m_session.tcpBytesReceived, 0);
}

TEST_F(HandlerTableTest, RefusedPacketsChangeNothing) {
    struct Case {
        const char* name;
        int opcode;
        int length;
        int kind;
    };
    const std::string big(kTextLineBytes + 10, '7');
    const Case cases[] = {
        {"unknown opcode", 0x4202, 4, kDeliveryLine},
        {"unknown peer command", 0x3999, 4, kDeliveryPeer},
        {"a line longer than the receiving buffer", 0x7310, kTextLineBytes, kDeliveryLine},
        {"a negative length", 0x7310, -1, kDeliveryLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(m_session.requests.DispatchPacket(big.data(), c.length, c.opcode, 0, 0, 0, 0, c.kind), 0);
        // Nothing resets g_seen or the counters between cases, so a side effect of one refused
        // packet also fails the cases after it.
        EXPECT_EQ(g_seen.calls, 0);
        EXPECT_EQ(m_session.bytesReceived, 0);
    }
    // The longest line that fits is taken whole.
    EXPECT_EQ(
        m_session.requests.DispatchPacket(big.data(), kTextLineBytes - 1, 0x7310, 0, 0, 0, 0, kDeliveryLine),
        40);
    // One byte of the buffer belongs to the terminator, so kTextLineBytes - 1 characters fit and
    // kTextLineBytes do not.
    EXPECT_EQ(std::string(m_session.lobby.m_lineRecords[0]->m_szText).size(),
              static_cast<std::size_t>(kTextLineBytes - 1));
}

}  // namespace
