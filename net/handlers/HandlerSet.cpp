/*
 * Ties the opcodes of server lines to the functions that handle them and joins that table with the
 * in-game command bindings in one constant set. NetPacketHandlers lends the set out by reference,
 * while InstallPacketHandlers stores its address in the global program state, where sessions find
 * it. The install therefore has to come before the first session is made. Nothing here reads a
 * packet or changes the set after it is built.
 */
#include "net/handlers/HandlerSet.h"

#include "net/commands/GameCommandHandlers.h"
#include "net/handlers/AccountHandlers.h"
#include "net/handlers/GameStateHandlers.h"
#include "net/handlers/ItemList.h"
#include "net/handlers/LobbyHandlers.h"
#include "net/handlers/PeerHandlers.h"
#include "net/handlers/ScoreHandlers.h"
#include "net/handlers/ShopHandlers.h"
#include "net/session/NetProgramState.h"
#include "net/session/PacketHandlerTable.h"

#include <iterator>

namespace {

// The table's order is the session's (ServerPacketTable.cpp); this list only names functions.
// The fuzz targets' seeds pick rows by their place here: new rows go at the end.
constexpr CServerPacketBinding kServerPackets[] = {
    {0x2100, &HandleAddressInfo},    //
    {0x3000, &HandlePeerAlive},      //
    {0x3402, &HandlePeerBlock},      //
    {0x3600, &HandlePeerEcho},       //
    {0x6011, &HandlePlayerInfo},     //
    {0x6100, &HandleHello},          //
    {0x6200, &HandleLogin},          //
    {0x7001, &HandleChannel},        //
    {0x6300, &HandleServerNotice},   //
    {0x6400, &HandlePing},           //
    {0x7100, &HandleUserList},       //
    {0x7110, &HandleUserInfo},       //
    {0x7200, &HandleRoomList},       //
    {0x7210, &HandleRoomUpdate},     //
    {0x7400, &HandleChat},           //
    {0x7530, &HandleGameCommand},    //
    {0x9900, &HandleServerCheck},    //
    {0x7300, &HandleCreateRoom},     //
    {0x7310, &HandleJoinRoom},       //
    {0x7320, &HandleQuickJoin},      //
    {0x7360, &HandleClanQuickJoin},  //
    {0x7330, &HandleRoomEntry},      //
    {0x7340, &HandleExitRoom},       //
    {0x7341, &HandleKickPlayer},     //
    {0x7350, &HandleInvitation},     //
    {0x7500, &HandleRoomMembers},    //
    {0x7501, &HandleObserver},       //
    {0x3100, &HandleCharState},      //
    {0x3400, &HandleFireShot},       //
    {0x7531, &HandleCountdown},      //
    {0x7550, &HandleScoreBoard},     //
    {0x7560, &HandleGameResult},     //
    {0x8100, &HandleCodeResult},     //
    {0x8200, &HandlePromotion},      //
    {0x7700, &HandleItemList},       //
    {0x7512, &HandleEquipResult},    //
    {0x7510, &HandleGameDataInfo},   //
    {0x7540, &HandleRoundTimes},     //
    {0x7541, &HandleHealthState},    //
    {0x7520, &HandleBomb},           //
    {0x7600, &HandleShopResult},     //
    {0x7800, &HandleItemResult},     //
    {0x7900, &HandleItemExpired},    //
    {0x7450, &HandleMemberQuery},    //
    {0x3401, &HandleGameEvent},      //
    {0x3200, &HandleUnitState},      //
    {0x3201, &HandleUnitStateEx},    //
};

// The row count is computed from the array itself, so a row added above is counted without a
// second edit. The command bindings bring their own count from the same source as their list.
const CPacketHandlerSet kHandlers{kServerPackets, static_cast<int>(std::size(kServerPackets)),
                                  GameCommandBindings(), GameCommandBindingCount()};

}  // namespace

// Refers to the same object that InstallPacketHandlers points to; it lasts as long as the program,
// so a caller may keep the reference.
const CPacketHandlerSet& NetPacketHandlers() {
    return kHandlers;
}

// Only the address is stored. A repeated call writes the same pointer again and changes nothing.
void InstallPacketHandlers() {
    g_NetProgramState.handlers = &kHandlers;
}
