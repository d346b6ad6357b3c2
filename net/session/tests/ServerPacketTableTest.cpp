// The server-packet table's registrations and what the dispatcher does with the ignored opcodes.
#include "net/session/ServerPackets.h"
#include "net/session/tests/SessionFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Every opcode the client knows, in the order the table must register them.
const std::vector<int> kOrder = {
    0x2100, 0x3000, 0x4200, 0x4201, 0x4210, 0x4220, 0x3100, 0x3200, 0x3201, 0x3400, 0x3401, 0x3402, 0x3600,
    0x6011, 0x6100, 0x6200, 0x7001, 0x6300, 0x6400, 0x7100, 0x7110, 0x7200, 0x7210, 0x7300, 0x7310, 0x7320,
    0x7360, 0x7330, 0x7340, 0x7341, 0x7350, 0x7400, 0x7530, 0x7500, 0x7501, 0x7510, 0x7531, 0x7540, 0x7541,
    0x7550, 0x7560, 0x7520, 0x7600, 0x7700, 0x7512, 0x7450, 0x8100, 0x8200, 0x9900, 0x7800, 0x7900,
};

using ServerPacketTableTest = SessionFixture;

// The table may hold fewer rows than kOrder, but those it has must keep that relative order.
TEST_F(ServerPacketTableTest, RowsFollowTheFixedOrder) {
    CServerPacketTable table;
    // Four is the least possible, since the four ignored opcodes checked at the end need a row
    // each.
    ASSERT_GE(table.count, 4);
    ASSERT_LE(table.count, static_cast<int>(kOrder.size()));
    std::size_t at = 0;
    for (int i = 0; i < table.count; ++i) {
        SCOPED_TRACE(i);
        const CPacketHandlerEntry& row = table.entries[i];
        // The search starts just behind the previous match, so a repeated or misplaced opcode is
        // not found. After 0x4200 at position 2 the search begins at 3, and a following 0x3000 at
        // position 1 would fail.
        const auto it = std::find(kOrder.begin() + static_cast<std::ptrdiff_t>(at), kOrder.end(), row.opcode);
        ASSERT_NE(it, kOrder.end()) << "opcode " << row.opcode << " out of order or unknown";
        at = static_cast<std::size_t>(it - kOrder.begin()) + 1;
        EXPECT_EQ(row.flag, 1);
        EXPECT_EQ(row.reserved1, 0);
        EXPECT_EQ(row.reserved2, 0);
        EXPECT_NE(row.handler, nullptr);
    }
    // Ignored opcodes still need a row with a handler that does nothing; without one they would
    // count as unknown.
    for (int opcode : {0x4200, 0x4201, 0x4210, 0x4220}) {
        const int nRow = table.Find(opcode);
        ASSERT_GE(nRow, 0) << opcode;
        EXPECT_EQ(table.entries[nRow].handler, &DoNothing);
    }
}

TEST_F(ServerPacketTableTest, IgnoredOpcodesAreAcceptedAndTheUnknownDropped) {
    CClientSession session;
    // Eight characters, so an accepted packet raises bytesReceived by 8.
    const std::string line = "0 7 text";
    struct Case {
        int opcode;
        int kind;
        bool accepted;
    };
    // 0x14200 is accepted like 0x4200, with which it shares the low 16 bits. 0x4202 lies between
    // registered opcodes but has no row, so both delivery kinds must drop it.
    const Case cases[] = {
        {0x4200, kDeliveryLine, true},  {0x4201, kDeliveryPeer, true},  {0x4210, kDeliveryLine, true},
        {0x4220, kDeliveryPeer, true},  {0x14200, kDeliveryLine, true}, {0x4202, kDeliveryLine, false},
        {0x4202, kDeliveryPeer, false},
    };
    // The fixture may already have written console lines, so the count is compared with this start
    // value instead of 0.
    const std::size_t nConsole = ConsoleLines().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opcode);
        // One session serves all the cases and its byte count keeps growing, so each case measures
        // from its own start.
        const int nReceived = session.bytesReceived;
        const int r = session.requests.DispatchPacket(line.data(), static_cast<int>(line.size()), c.opcode, 0,
                                                      0, 0, 0, c.kind);
        if (c.accepted) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(session.bytesReceived, nReceived + static_cast<int>(line.size()));
        } else {
            EXPECT_LT(r, 0);
            EXPECT_EQ(session.bytesReceived, nReceived);
        }
    }
    // Neither kind leaves a trace: no screen call, no console line.
    EXPECT_TRUE(session_fakes::Calls().empty());
    EXPECT_EQ(ConsoleLines().size(), nConsole);
}

}  // namespace
