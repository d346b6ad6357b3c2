#include "net/handlers/HandlerSet.h"

#include "net/handlers/LobbyHandlers.h"
#include "net/handlers/PeerHandlers.h"
#include "net/session/NetProgramState.h"
#include "net/session/PacketHandlerTable.h"

#include <iterator>

namespace {

// The table's order is the session's (ServerPacketTable.cpp); this list only names functions.
constexpr CServerPacketBinding kServerPackets[] = {
    {0x2100, &HandleAddressInfo}, {0x3000, &HandlePeerAlive},   {0x3402, &HandlePeerBlock},
    {0x3600, &HandlePeerEcho},    {0x6011, &HandlePlayerInfo},  {0x6100, &HandleHello},
    {0x6200, &HandleLogin},       {0x7001, &HandleChannel},     {0x6300, &HandleServerNotice},
    {0x6400, &HandlePing},        {0x7100, &HandleUserList},    {0x7110, &HandleUserInfo},
    {0x7200, &HandleRoomList},    {0x7210, &HandleRoomUpdate},  {0x7400, &HandleChat},
    {0x7530, &HandleGameCommand}, {0x9900, &HandleServerCheck},
};

constexpr CPacketHandlerSet kHandlers{kServerPackets, static_cast<int>(std::size(kServerPackets)), nullptr,
                                      0};

}  // namespace

const CPacketHandlerSet& NetPacketHandlers() {
    return kHandlers;
}

void InstallPacketHandlers() {
    g_NetProgramState.handlers = &kHandlers;
}
