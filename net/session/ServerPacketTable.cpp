#include "net/session/ServerPackets.h"
#include "net/session/PacketHandlerTable.h"

namespace {

struct CServerPacketRow {
    int opcode;
    ServerPacketHandler handler;  // null until its handler exists: the opcode is then dropped
};

// Every packet the client knows, in registration order. Rows are found first to last, so the
// order stays as it is; a handler family fills its rows in place.
constexpr CServerPacketRow kServerPacketRows[] = {
    {0x2100, nullptr},     // HandleAddressInfo
    {0x3000, nullptr},     // HandlePeerAlive
    {0x4200, &DoNothing},  //
    {0x4201, &DoNothing},  //
    {0x4210, &DoNothing},  //
    {0x4220, &DoNothing},  //
    {0x3100, nullptr},     // HandleCharState
    {0x3200, nullptr},     // HandleUnitState
    {0x3201, nullptr},     // HandleUnitStateEx
    {0x3400, nullptr},     // HandleFireShot
    {0x3401, nullptr},     // HandleGameEvent
    {0x3402, nullptr},     // HandlePeerBlock
    {0x3600, nullptr},     // HandlePeerEcho
    {0x6011, nullptr},     // HandlePlayerInfo
    {0x6100, nullptr},     // HandleHello
    {0x6200, nullptr},     // HandleLogin
    {0x7001, nullptr},     // HandleChannel
    {0x6300, nullptr},     // HandleServerNotice
    {0x6400, nullptr},     // HandlePing
    {0x7100, nullptr},     // HandleUserList
    {0x7110, nullptr},     // HandleUserInfo
    {0x7200, nullptr},     // HandleRoomList
    {0x7210, nullptr},     // HandleRoomUpdate
    {0x7300, nullptr},     // HandleCreateRoom
    {0x7310, nullptr},     // HandleJoinRoom
    {0x7320, nullptr},     // HandleQuickJoin
    {0x7360, nullptr},     // HandleClanQuickJoin
    {0x7330, nullptr},     // HandleRoomEntry
    {0x7340, nullptr},     // HandleExitRoom
    {0x7341, nullptr},     // HandleKickPlayer
    {0x7350, nullptr},     // HandleInvitation
    {0x7400, nullptr},     // HandleChat
    {0x7530, nullptr},     // HandleGameCommand
    {0x7500, nullptr},     // HandleRoomMembers
    {0x7501, nullptr},     // HandleObserver
    {0x7510, nullptr},     // HandleGameDataInfo
    {0x7531, nullptr},     // HandleCountdown
    {0x7540, nullptr},     // HandleRoundTimes
    {0x7541, nullptr},     // HandleHealthState
    {0x7550, nullptr},     // HandleScoreBoard
    {0x7560, nullptr},     // HandleGameResult
    {0x7520, nullptr},     // HandleBomb
    {0x7600, nullptr},     // HandleShopResult
    {0x7700, nullptr},     // HandleItemList
    {0x7512, nullptr},     // HandleEquipResult
    {0x7450, nullptr},     // HandleMemberQuery
    {0x8100, nullptr},     // HandleCodeResult
    {0x8200, nullptr},     // HandlePromotion
    {0x9900, nullptr},     // HandleServerCheck
    {0x7800, nullptr},     // HandleItemResult
    {0x7900, nullptr},     // HandleItemExpired
};

}  // namespace

int DoNothing(CClientSession*, const char*, int, int, int, int, int) {
    return 0;
}

CServerPacketTable::CServerPacketTable() {
    for (const CServerPacketRow& row : kServerPacketRows)
        if (row.handler != nullptr) (void)Add(row.opcode, 1, row.handler, 0, 0);
}
