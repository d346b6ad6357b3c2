// Input: byte 0 picks one of the lobby opcodes the handlers know (the rows of the handler set
// from 0x6000 up) by its remainder, and the game's world by its quotient q: from 1 on a loaded
// level with a physics world, for q = 2 and from 4 on two control points and two bomb sites (the
// second armed), from 3 on three physics units; the local soldier is dead. Byte 1 the session's room and list
// state, the rest is the line after the opcode (cut at a NUL). The line goes through DispatchPacket as a
// lobby line. The clock is a fake one, so the login's joins of a silent host do not wait.
#include "game/leveldata/LevelData.h"
#include "net/handlers/HandlerSet.h"
#include "net/handlers/tests/fakes/LobbyScreensFake.h"
#include "net/session/ClientSession.h"
#include "net/session/NetProgramState.h"
#include "net/session/PacketHandlerTable.h"
#include "net/session/tests/fakes/RoomServicesFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "physics/world/PhysicWorld.h"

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
    const std::size_t nWorld = pData[0] / opcodes.size();
    static CPhysicWorld world;
    static BombSite sites[2];
    lobby_fakes::Reset();
    room_fakes::Reset();
    g_BombSites.clear();
    g_nBombTime = kBombTimeSeconds;
    session_fakes::Calls().clear();
    g_bLevelLoaded = nWorld >= 1;
    g_pPhysicWorld = nWorld >= 1 ? &world : nullptr;
    if (nWorld == 2 || nWorld >= 4) {
        room_fakes::SetSpawnPoints(0, 1);
        room_fakes::SetSpawnPoints(1, 2);
        sites[0] = BombSite{};
        sites[1] = BombSite{};
        sites[1].flag = 1;
        g_BombSites = {&sites[0], &sites[1]};
    }
    lobby_fakes::Get().unitCount = nWorld >= 3 ? 3 : 0;
    lobby_fakes::Get().localLife = 0;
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
    g_BombSites.clear();
    room_fakes::Reset();
    g_pPhysicWorld = nullptr;
    return r == 123456789 ? 1 : 0;
}
