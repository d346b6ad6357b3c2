#include "net/session/NetProgramState.h"
#include "net/session/PacketHandlerTable.h"
#include "net/session/ServerPackets.h"

namespace {

struct CKnownRow {
    int id;
    bool ignored;  // known and without effect: DoNothing, whatever the handler set holds
};

// Every packet the client knows, in registration order. Rows are found first to last, so the
// order stays as it is.
constexpr CKnownRow kServerPacketRows[] = {
    {0x2100, false},  // HandleAddressInfo
    {0x3000, false},  // HandlePeerAlive
    {0x4200, true},   // ignored
    {0x4201, true},   // ignored
    {0x4210, true},   // ignored
    {0x4220, true},   // ignored
    {0x3100, false},  // HandleCharState
    {0x3200, false},  // HandleUnitState
    {0x3201, false},  // HandleUnitStateEx
    {0x3400, false},  // HandleFireShot
    {0x3401, false},  // HandleGameEvent
    {0x3402, false},  // HandlePeerBlock
    {0x3600, false},  // HandlePeerEcho
    {0x6011, false},  // HandlePlayerInfo
    {0x6100, false},  // HandleHello
    {0x6200, false},  // HandleLogin
    {0x7001, false},  // HandleChannel
    {0x6300, false},  // HandleServerNotice
    {0x6400, false},  // HandlePing
    {0x7100, false},  // HandleUserList
    {0x7110, false},  // HandleUserInfo
    {0x7200, false},  // HandleRoomList
    {0x7210, false},  // HandleRoomUpdate
    {0x7300, false},  // HandleCreateRoom
    {0x7310, false},  // HandleJoinRoom
    {0x7320, false},  // HandleQuickJoin
    {0x7360, false},  // HandleClanQuickJoin
    {0x7330, false},  // HandleRoomEntry
    {0x7340, false},  // HandleExitRoom
    {0x7341, false},  // HandleKickPlayer
    {0x7350, false},  // HandleInvitation
    {0x7400, false},  // HandleChat
    {0x7530, false},  // HandleGameCommand
    {0x7500, false},  // HandleRoomMembers
    {0x7501, false},  // HandleObserver
    {0x7510, false},  // HandleGameDataInfo
    {0x7531, false},  // HandleCountdown
    {0x7540, false},  // HandleRoundTimes
    {0x7541, false},  // HandleHealthState
    {0x7550, false},  // HandleScoreBoard
    {0x7560, false},  // HandleGameResult
    {0x7520, false},  // HandleBomb
    {0x7600, false},  // HandleShopResult
    {0x7700, false},  // HandleItemList
    {0x7512, false},  // HandleEquipResult
    {0x7450, false},  // HandleMemberQuery
    {0x8100, false},  // HandleCodeResult
    {0x8200, false},  // HandlePromotion
    {0x9900, false},  // HandleServerCheck
    {0x7800, false},  // HandleItemResult
    {0x7900, false},  // HandleItemExpired
};

// Every in-game command id the server relays, in registration order.
constexpr CKnownRow kGameCommandRows[] = {
    {50, false},  {51, false},  {52, false},  {53, false},  {54, false},  {55, false},  {56, false},
    {57, true},   {58, false},  {100, false}, {101, false}, {102, false}, {105, false}, {103, false},
    {104, false}, {150, false}, {151, false}, {152, false}, {153, false}, {154, false}, {155, false},
    {156, false}, {157, false}, {158, false}, {400, true},  {401, true},  {200, false}, {201, false},
    {202, false}, {203, true},  {300, true},  {403, false}, {500, false},
};

}  // namespace

int DoNothing(CClientSession*, const char*, int, int, int, int, int) {
    return 0;
}

int DoNothingCommand(CClientSession*, int, int16_t, int16_t, GameCommand*, int) {
    return 0;
}

ServerPacketHandler FindServerPacketHandler(const CPacketHandlerSet* pSet, int nOpcode) {
    if (pSet == nullptr || pSet->serverPackets == nullptr) return nullptr;
    for (int i = 0; i < pSet->serverPacketCount; ++i)
        if (pSet->serverPackets[i].opcode == nOpcode) return pSet->serverPackets[i].handler;
    return nullptr;
}

GameCommandHandler FindGameCommandHandler(const CPacketHandlerSet* pSet, int nCommand) {
    if (pSet == nullptr || pSet->gameCommands == nullptr) return nullptr;
    for (int i = 0; i < pSet->gameCommandCount; ++i)
        if (pSet->gameCommands[i].command == nCommand) return pSet->gameCommands[i].handler;
    return nullptr;
}

CServerPacketTable::CServerPacketTable() : CServerPacketTable(g_NetProgramState.handlers) {}

CServerPacketTable::CServerPacketTable(const CPacketHandlerSet* pSet) {
    for (const CKnownRow& row : kServerPacketRows) {
        const ServerPacketHandler handler = row.ignored ? &DoNothing : FindServerPacketHandler(pSet, row.id);
        if (handler != nullptr) (void)Add(row.id, 1, handler, 0, 0);
    }
}

CGameCommandTable::CGameCommandTable() : CGameCommandTable(g_NetProgramState.handlers) {}

CGameCommandTable::CGameCommandTable(const CPacketHandlerSet* pSet) {
    for (const CKnownRow& row : kGameCommandRows) {
        const GameCommandHandler handler =
            row.ignored ? &DoNothingCommand : FindGameCommandHandler(pSet, row.id);
        if (handler != nullptr) (void)Add(row.id, 1, handler, 0, 0);
    }
}

CGameCommandTable::~CGameCommandTable() = default;
