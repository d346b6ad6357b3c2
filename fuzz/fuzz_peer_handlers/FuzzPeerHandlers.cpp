// Input: byte 0 picks one of the peer commands the handlers know (the rows of the handler set
// below 0x6000) and whether the level (and a physics world) counts as loaded, bytes 1 to 6 the sender id,
// room and slot index (16 bits each, little-endian; an odd sender id makes the player an observer who
// watches the sender), the rest is the payload. It goes through DispatchPacket
// as a peer payload, against recording soldiers in most slots and a world of two units (a car and an
// aeroplane, each with a driver's seat and a gun seat).
#include "game/leveldata/LevelData.h"
#include "net/commands/tests/fakes/CommandWorldFake.h"
#include "net/handlers/HandlerSet.h"
#include "net/handlers/tests/fakes/LobbyScreensFake.h"
#include "net/session/ClientSession.h"
#include "net/session/NetProgramState.h"
#include "net/session/PacketHandlerTable.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/records/PhysicInfo.h"
#include "physics/records/RideSeatInfo.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/unit/tests/PlainUnit.h"
#include "physics/world/PhysicWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The world the inputs drive; its units keep whatever state earlier inputs left, as in a game.
CPhysicWorld& FuzzWorld() {
    static CPhysicWorld* s_pWorld = [] {
        auto* pWorld = new CPhysicWorld();  // lives as long as the process
        (void)pWorld->Init(nullptr, nullptr);
        for (int nKind : {kUnitCar, kUnitAirplane}) {
            auto* pUnit = new unit_test::CTestUnit(pWorld, nKind);
            pUnit->Info = std::make_unique<CPhysicInfo>();
            auto pBody = std::make_unique<CPhysicBodyInfo>();
            std::snprintf(pBody->m_szName, sizeof pBody->m_szName, "%s", "Gun");
            pUnit->Info->m_bodies.push_back(std::move(pBody));
            for (const char* szBody : {"None", "Gun"}) {
                auto pSeat = std::make_unique<CRideSeatInfo>();
                std::snprintf(pSeat->m_szWeaponBody, sizeof pSeat->m_szWeaponBody, "%s", szBody);
                pUnit->Info->m_seats.push_back(std::move(pSeat));
            }
            if (!pWorld->AddUnit(pUnit)) delete pUnit;
        }
        return pWorld;
    }();
    return *s_pWorld;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    if (nSize < 7) return 0;
    const CPacketHandlerSet& set = NetPacketHandlers();
    std::vector<int> commands;
    for (int i = 0; i < set.serverPacketCount; ++i)
        if (set.serverPackets[i].opcode < 0x6000) commands.push_back(set.serverPackets[i].opcode);
    if (commands.empty()) return 0;
    const int nCommand = commands[(pData[0] & 0x7F) % commands.size()];
    g_bLevelLoaded = (pData[0] & 0x80) != 0;
    g_pPhysicWorld = g_bLevelLoaded ? &FuzzWorld() : nullptr;
    auto value = [&](size_t i) { return static_cast<int16_t>(pData[i] | (pData[i + 1] << 8)); };

    g_NetProgramState.handlers = &set;
    auto session = std::make_unique<CClientSession>();
    g_NetProgramState.handlers = nullptr;
    session->SetRoom(value(3), 1, 0);
    command_fakes::Reset();
    for (int i = 0; i < 32; ++i) {
        lobby_fakes::Get().soldiers[i] = i % 3 != 2;  // most slots have a soldier
        if (i % 3 != 2) (void)command_fakes::AddChar(i, {});
    }
    command_fakes::Get().localIndex = value(5);  // an observer watches the sender
    session->observer = (value(1) & 1) != 0 ? 1 : 0;
    lobby_fakes::Get().applied.clear();
    const int r = session->requests.DispatchPacket(reinterpret_cast<const char*>(pData + 7),
                                                   static_cast<int>(nSize - 7), nCommand, value(1), value(3),
                                                   value(5), 0, kDeliveryPeer);
    ResetAllSlots(nullptr);
    g_bLevelLoaded = false;
    g_pPhysicWorld = nullptr;
    return r == 123456789 ? 1 : 0;
}
