// Input: byte 0 sets the room (bit 0 channel type 1 or 2, bits 1-2 room kind 0, 1, 4 or 2, bit 3
// observer, bit 4 equipment at start), the rest is the relayed 0x7530 line after the opcode (its
// result code first), cut at a NUL. The line goes through DispatchPacket as the lobby connection
// would deliver it, against a world with a loaded level, the soldiers' models, 3 units of 11 seats,
// 32 soldiers, 2 bomb sites and 3 control points; then the same record goes through the training
// room's dispatch. The generated item table is loaded once.
#include "game/datakey/DataTableKey.h"
#include "game/leveldata/LevelData.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "net/commands/GameCommand.h"
#include "net/commands/GameCommandHandlers.h"
#include "net/commands/tests/fakes/CommandWorldFake.h"
#include "net/handlers/HandlerSet.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/NetProgramState.h"
#include "net/session/tests/fakes/RoomServicesFake.h"
#include "net/session/tests/fakes/SessionScreensFake.h"
#include "physics/world/PhysicWorld.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "tools/kvcontent/formats/KeyedLineWriter.h"

#include <kv/testing/FakeClock.h>
#include <kv/testing/TempInstallTree.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

bool LoadItemsOnce() {
    static const bool bLoaded = [] {
        platform::testing::TempInstallTree tree;
        std::string stored;
        if (!formats::WriteKeyedLines(formats::ItemTableLines(formats::DemoItemTable()), kDataTableKey,
                                      stored) ||
            !tree.WriteFile("Data/items.bin", stored))
            return false;
        return LoadDataByScriptFile((tree.WindowsRoot() + "\\Data\\items.bin").c_str(), kDataScriptItems,
                                    kDataTableKey) == 1;
    }();
    return bLoaded;
}

void BuildWorld() {
    command_fakes::Reset();
    room_fakes::Reset();
    session_fakes::Reset();
    command_fakes::AddUnits(3);
    command_fakes::Get().units[1].name = "TANK_DemoTank";
    command_fakes::Get().units[2].kind = 4;
    command_fakes::Get().units[2].name = "HEL_DemoHeli";
    for (int i = 0; i < 32; ++i) command_fakes::AddChar(i, {10.0f * i, 0.0f, 0.0f});
    command_fakes::Get().localChar = 3;
    command_fakes::Get().localPlayer = 3;
    command_fakes::Get().localPlayerUnit = 1;
    for (int i = 0; i < 3; ++i) room_fakes::SetSpawnPoints(i, 2);
    for (const auto& pSpawn : room_fakes::Get().spawns) g_PlayerSpawns.push_back(pSpawn.get());
    g_BombSites = {new BombSite, new BombSite};
    g_bLevelLoaded.store(1);
}

void ClearWorld() {
    for (BombSite* p : g_BombSites) delete p;
    g_BombSites.clear();
    g_PlayerSpawns.clear();
    g_bLevelLoaded.store(0);
    command_fakes::Reset();
    room_fakes::Reset();
    ResetAllSlots(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 1 || !LoadItemsOnce()) return 0;
    static platform::testing::FakeClock clock;
    static CPhysicWorld world;
    std::string line;
    for (size_t i = 1; i < nSize && pData[i] != 0; ++i) line.push_back(static_cast<char>(pData[i]));

    const uint8_t byRoom = pData[0];
    g_NetProgramState.handlers = &NetPacketHandlers();
    auto session = std::make_unique<CClientSession>();
    g_NetProgramState.handlers = nullptr;
    g_pClientSession = session.get();
    g_pPhysicWorld = &world;
    BuildWorld();
    g_ChannelType = (byRoom & 1) != 0 ? 1 : 2;
    const int kKinds[4] = {0, 1, 4, 2};
    session->SetRoom(12, 3, 0);
    session->room.roomKind = kKinds[(byRoom >> 1) & 3];
    session->room.playerLimit = 16;
    session->observer = (byRoom & 8) != 0 ? 1 : 0;
    command_fakes::Get().equipAtStart = (byRoom & 16) != 0;
    for (int i = 0; i < 32; ++i) {
        g_RoomSlots[i].slotIndex = i;
        g_RoomSlots[i].team = i < 8 ? 0 : 1;
        g_RoomSlots[i].sideTeam = g_RoomSlots[i].team;
    }

    int r = session->requests.DispatchPacket(line.data(), static_cast<int>(line.size()), 0x7530, 0, 0, 0,
                                             7000, kDeliveryLine);

    // The same record, as the training room would apply it.
    CTextPacket packet;
    int nResult = 0;
    const char* pPos = packet.ReadInt(line.c_str(), nResult);
    GameCommand command;
    if (ReadGameCommand(packet, pPos, command)) {
        session->offlineMode = 1;
        session->SetRoom(999, 0, 0);
        r += ApplyCommandLocally(session.get(), &command) ? 1 : 0;
    }

    ClearWorld();
    g_pPhysicWorld = nullptr;
    g_pClientSession = nullptr;
    g_ChannelType = -1;
    return r == 123456789 ? 1 : 0;
}
