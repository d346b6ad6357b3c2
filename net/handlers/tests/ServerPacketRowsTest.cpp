// The session's server-packet table as the program makes it, with this library's handlers.
#include "net/handlers/HandlerSet.h"
#include "net/session/PacketHandlerTable.h"
#include "net/session/ServerPackets.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every packet the client knows, in registration order.
const std::vector<int> kRows = {
    0x2100, 0x3000, 0x4200, 0x4201, 0x4210, 0x4220, 0x3100, 0x3200, 0x3201, 0x3400, 0x3401, 0x3402, 0x3600,
    0x6011, 0x6100, 0x6200, 0x7001, 0x6300, 0x6400, 0x7100, 0x7110, 0x7200, 0x7210, 0x7300, 0x7310, 0x7320,
    0x7360, 0x7330, 0x7340, 0x7341, 0x7350, 0x7400, 0x7530, 0x7500, 0x7501, 0x7510, 0x7531, 0x7540, 0x7541,
    0x7550, 0x7560, 0x7520, 0x7600, 0x7700, 0x7512, 0x7450, 0x8100, 0x8200, 0x9900, 0x7800, 0x7900,
};
TEST(ServerPacketRowsTest, EveryKnownPacketHasItsRowInOrder) {
    ASSERT_EQ(kRows.size(), 51u);
    const CPacketHandlerSet& set = NetPacketHandlers();
    const CServerPacketTable table(&set);
    const std::vector<int>& expected = kRows;
    std::vector<int> registered;
    for (int i = 0; i < table.count; ++i) registered.push_back(table.entries[i].opcode);
    EXPECT_EQ(registered, expected);
    for (int i = 0; i < table.count; ++i) {
        const CPacketHandlerEntry& row = table.entries[i];
        SCOPED_TRACE(row.opcode);
        const bool bIgnored = row.opcode >= 0x4200 && row.opcode <= 0x4220;
        EXPECT_EQ(row.handler, bIgnored ? &DoNothing : FindServerPacketHandler(&set, row.opcode));
        EXPECT_EQ(row.flag, 1);
    }
    // Every handler of the set has its row: none is bound to an opcode the table does not know.
    for (int i = 0; i < set.serverPacketCount; ++i)
        EXPECT_GE(table.Find(set.serverPackets[i].opcode), 0) << set.serverPackets[i].opcode;
}

}  // namespace
