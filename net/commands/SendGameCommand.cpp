// CRequestSender::SendGameCommand lives with the command record it writes.
#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"
#include "game/tables/ItemTable.h"
#include "net/commands/GameCommand.h"
#include "net/commands/GameCommandHandlers.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RequestSender.h"
#include "net/session/RoomSlots.h"
#include "ui/console/Console.h"

#include <kv/crt/Rand.h>
#include <kv/win32/Message.h>

#include <cassert>
#include <cstring>

namespace {

constexpr int kPlayerHit = 103;
constexpr int kDamage = 500;
constexpr LPARAM kGameLogChannel = 0x8CB;

// A hit the room must not see: shots of the first group of weapons on oneself, or on a team-mate
// where the room forbids friendly fire. The decision is the sender's, so the rule stays here.
bool IsSuppressedHit(const CClientSession& s, const GameCommand& c, const ItemData* pItem) {
    const bool bFirstGroup = pItem != nullptr && pItem->Code[0] == 'D' && pItem->Code[1] <= 'i';
    if (!bFirstGroup) return false;
    const int nOwn = s.ownSlot.slotIndex;
    const int nVictim = c.iReserve[1];
    if (g_ChannelType == 1 && s.room.roomKind == 1) return nVictim == nOwn;
    if (s.room.optionC == 1) {
        const CRoomPlayerSlot* pVictim =
            nVictim >= 0 && nVictim < kRoomSlots ? &g_RoomSlots[nVictim] : nullptr;
        const CRoomPlayerSlot* pOwn = RoomSlotAt(nOwn);
        return pVictim != nullptr && pOwn != nullptr && pVictim->team == pOwn->team;
    }
    return nVictim == nOwn;
}

// Now and then a hit of the first team with a light gun is noted in the game log, and every
// other time on the console too.
void NoteSkip(CClientSession& s, const GameCommand& c, const ItemData* pItem) {
    const CRoomPlayerSlot* pOwn = RoomSlotAt(s.ownSlot.slotIndex);
    if (pOwn == nullptr || pOwn->team != 0 || pItem == nullptr) return;
    const char cType = pItem->Code[1];
    if (pItem->Code[0] != 'D' || cType > 'I' || cType == 'E' || cType == 'G' || c.iExtra[1] == 0) return;
    if (kv_rand() % 4 != 0) return;
    char szSkip[] = "skip";
    if (g_hMainWnd != nullptr)
        (void)SendMessageA(g_hMainWnd, WM_LOG_MESSAGE, reinterpret_cast<WPARAM>(szSkip), kGameLogChannel);
    ++s.skipCount;
    if (s.skipCount % 2 == 1 && g_pConsole != nullptr) (void)g_pConsole->AddLine(szSkip, true);
}

}  // namespace

bool CRequestSender::SendGameCommand(const GameCommand* pCommand) {
    if (session == nullptr || pCommand == nullptr) return false;
    KV_ASSERT_THREAD(session->thread);
    if (session->offlineMode != 0) {
        // The training room applies its own commands; the handlers may fill in values.
        GameCommand local = *pCommand;
        (void)ApplyCommandLocally(session, &local);
        return true;
    }
    if (pCommand->iCommand == kPlayerHit) {
        const ItemData* pItem = g_ItemTable.FindItem(pCommand->szText);
        if (IsSuppressedHit(*session, *pCommand, pItem)) return true;
        NoteSkip(*session, *pCommand, pItem);
    }
    // A record the server cannot place, or whose text would arrive cut, is refused.
    if (pCommand->iRoom == -1 || pCommand->iSlot == -1 || pCommand->iType == 0 || pCommand->iCommand == 0)
        return false;
    if (strnlen(pCommand->szText, sizeof pCommand->szText) >= sizeof pCommand->szText) return false;
    assert(!building && "request builders must not be nested");
    building = true;
    CLineRecord& out = *session->lobby.m_lineRecords[1];
    bool bOk = out.m_packet.Begin(out.m_szText, kGameCommandOpcode) == 0 &&
               WriteGameCommand(out.m_packet, out.m_szText, *pCommand) == 0 &&
               out.m_packet.End(out.m_szText) == 0;
    if (bOk) bOk = session->SendText(out.m_szText, static_cast<int>(std::strlen(out.m_szText)));
    building = false;
    return bOk;
}

bool SendDamage(CClientSession* pSession, int nAmount, int nKind, float x, float y, float z, float fValue) {
    if (pSession == nullptr || nAmount < 1) return false;
    GameCommand c;
    c.iSenderId = pSession->ownSlot.profile.playerId;
    c.iRoom = pSession->ownSlot.roomNumber;
    c.iSlot = pSession->ownSlot.slotIndex;
    c.iType = kGameCommandInGame;
    c.iCommand = kDamage;
    c.bExtended = 1;
    c.iReserve[0] = 1;
    c.iReserve[1] = nKind;
    c.iReserve[2] = pSession->ownSlot.slotIndex;
    c.iReserve[3] = nAmount;
    if (nKind == 4) {
        c.fExtra[0] = x;
        c.fExtra[1] = y;
        c.fExtra[2] = z;
        c.fExtra[3] = fValue;
    }
    return pSession->requests.SendGameCommand(&c);
}
