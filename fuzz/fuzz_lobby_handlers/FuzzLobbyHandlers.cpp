// Input: byte 0 picks one of the lobby opcodes the handlers know (the rows of the handler set
// from 0x6000 up), byte 1 the session's room and list state, the rest is the line after the
// opcode (cut at a NUL). The line goes through DispatchPacket as a lobby line. The clock is a
// fake one, so the login's joins of a silent host do not wait.
#include "net/handlers/HandlerSet.h"
#include "net/session/ClientSession.h"
#include "net/session/NetProgramState.h"
#include "net/session/PacketHandlerTable.h"

#include <kv/testing/FakeClock.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 2) return 0;
    static platform::testing::FakeClock clock;
    const CPacketHandlerSet& set = NetPacketHandlers();
    std::vector<int> opcodes;
    for (int i = 0; i < set.serverPacketCount; ++i)
        if (set.serverPackets[i].opcode >= 0x6000) opcodes.push_back(set.serverPackets[i].opcode);
    if (opcodes.empty()) return 0;
    const int nOpcode = opcodes[pData[0] % opcodes.size()];
    std::string line;
    for (size_t i = 2; i < nSize && pData[i] != 0; ++i) line.push_back(static_cast<char>(pData[i]));

    g_NetProgramState.handlers = &set;
    auto session = std::make_unique<CClientSession>();
    g_NetProgramState.handlers = nullptr;
    const uint8_t byState = pData[1];
    session->roomListOrdered = byState & 1;
    session->userListPage = (byState >> 1) & 3;
    session->roomListPage = (byState >> 3) & 3;
    if ((byState & 0x20) != 0) session->SetRoom(byState >> 6, 0, 0);
    const int r = session->requests.DispatchPacket(line.data(), static_cast<int>(line.size()), nOpcode, 0, 0,
                                                   0, byState, kDeliveryLine);
    ResetAllSlots(nullptr);
    return r == 123456789 ? 1 : 0;
}
